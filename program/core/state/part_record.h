// The shape of a folder's record in the program object (`<folder>_part.h`) and the Program's
// hold on it (program.h).
//
// A record derives from PartRecord: never copied, so that what points into it (a seam's object
// in force, a window's registration) stays valid while it lives. Its constructor and destructor
// are declared in the record and defined in `<folder>_part.cpp`, where the types it holds by
// pointer are complete; the header only names them, so the state below sees nothing above it.
//
// The Program holds each record in a HeldPart: made with it, bottom layer first, as the
// Program declares them, and ended with it, top layer first. A record is reached through the
// Program while it ends, so that what it owns (a window, say) may still find it as it goes.
#pragma once

#include <type_traits>

namespace yov {

class PartRecord {
public:
    PartRecord(const PartRecord&) = delete;
    PartRecord& operator=(const PartRecord&) = delete;

protected:
    PartRecord() = default;
    ~PartRecord() = default;
};

template <class Record>
class HeldPart {
public:
    // Instantiated where the Program is made and ended (program/program.cpp), which sees every
    // record's declaration.
    HeldPart() : record_(new Record) { static_assert(std::is_base_of_v<PartRecord, Record>); }
    ~HeldPart() {
        delete record_;
        record_ = nullptr;
    }
    HeldPart(const HeldPart&) = delete;
    HeldPart& operator=(const HeldPart&) = delete;

    Record* operator->() const { return record_; }
    Record& operator*() const { return *record_; }

private:
    Record* record_;
};

}  // namespace yov
