// The engine's messages for the user (event 206) while an object of this class lives: what
// the program would write to its error log.
#pragma once

#include <string>
#include <vector>

#include "engine/base/events.h"
#include "lumvatek/shared.h"

namespace engine_test {

class EngineMessages {
public:
    EngineMessages() {
        Lines().clear();
        lvk::SetEventCallback(&OnEvent);
    }
    ~EngineMessages() { lvk::SetEventCallback(nullptr); }
    EngineMessages(const EngineMessages&) = delete;
    EngineMessages& operator=(const EngineMessages&) = delete;

    const std::vector<std::string>& lines() const { return Lines(); }
    void clear() { Lines().clear(); }
    // All lines in one text, for a look for a word.
    std::string text() const {
        std::string all;
        for (const std::string& l : Lines()) all += l + "\n";
        return all;
    }

private:
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static int32_t OnEvent(DllEventRec* rec) {
        if (rec->Code == 206) {
            std::string s;
            for (char16_t c : LvTextString(rec->Text1)) s += c < 128 ? static_cast<char>(c) : '?';
            Lines().push_back(s);
        }
        return 0;
    }
};

}  // namespace engine_test
