// The members each registered window handed over (form_members.h), by window: the program
// object's (windows_part.h). An entry goes when its window is destroyed; the table, when it
// goes, stops listening to the windows that outlive it.
#pragma once

#include <QObject>

#include <unordered_map>

#include "program/core/windows/form_members.h"

namespace yov {

struct FormMemberTable {
    FormMemberTable();
    ~FormMemberTable();
    FormMemberTable(const FormMemberTable&) = delete;
    FormMemberTable& operator=(const FormMemberTable&) = delete;

    struct Entry {
        FormMembers members;
        QMetaObject::Connection destroyed;
    };
    std::unordered_map<const QObject*, Entry> entries;
};

}  // namespace yov
