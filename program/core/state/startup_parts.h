// What start-up asks of the program's data above the core: the numeric settings of the show,
// the recent-file lists, and the stock file. program/ui implements it and the program's start-up
// installs it (`UseProgramParts`); the core alone has this object itself, which reads and
// stores nothing.
#pragma once

#include <string>
#include <vector>

#include "program/core/state/program.h"

namespace yov {

// The recent lists by number, as the lists themselves count them.
inline constexpr int kScriptRecentList = 0;
inline constexpr int kStockRecentList = 1;

class StartupParts {
public:
    virtual ~StartupParts() = default;
    // Adds each name in turn at the top of a recent list (0 scene scripts, 1 stock files);
    // says why of each name that is no file to read and was not added.
    virtual std::vector<std::u16string> addRecentFiles(int /*list*/, const std::vector<std::u16string>& /*names*/) {
        return {};
    }
    // The stock file to load (SetStockName), and its loading (LoadStock).
    virtual void setStockName(const std::u16string& /*name*/) {}
    virtual void loadStock() {}
};

template <>
inline StartupParts*& Installed<StartupParts>() {
    return program().startupParts.current;
}
inline StartupParts& startupParts() { return *program().startupParts.current; }

}  // namespace yov
