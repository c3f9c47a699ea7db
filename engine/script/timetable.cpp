// The timetable reader's exports: the lexical layer of the scene script.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/byte_source.h"
#include "engine/base/engine_state.h"
#include "engine/base/recovery.h"
#include "engine/script/source_store.h"
#include "engine/script/timetable_reader.h"
#include "lumvatek/exports.h"

using namespace lvk;
using namespace lvk::tt;

namespace {

// Clears the reader's option list, macro indexes and the nesting and expansion state; the stores
// themselves are left to the callers.
void ResetState(Reader& r) {
    r.options = nullptr;
    r.optionIndex.clear();
    r.macros.clear();
    r.defaultOption = -1;
    r.conditionDepth = 0;
    r.skipDepth = 0;
    r.definitionDepth = 0;
    r.noExpansion = false;
    r.skipping = false;
    r.argumentSource = nullptr;
    r.macroWork = 0;
    r.sourceUnits = 0;
}

// Scripts written on Windows spell their includes with "\" and in any case. A folder is
// refused here: opened as a stream it would read as an empty script.
FILE* OpenForReading(const char* name) {
    int fd = -1;
    uint64_t size = 0;
    if (lvk::OpenForReading(name, fd, size) != 0) return nullptr;
    // The descriptor is closed if no stream can be made on it, so it does not outlive the failure.
    FILE* f = ::fdopen(fd, "rb");
    if (f == nullptr) ::close(fd);
    return f;
}

}  // namespace

LvResult InitTtRead() noexcept {
    Reader& r = R();
    // Files still open from an earlier reading are closed rather than lost.
    DropAllSources();
    ResetState(r);
    // Rewind keeps the stores' memory for the next reading, where FinishTtRead frees it all.
    r.definitions.Rewind();
    SourceStore().Rewind();
    return 0;
}

LvResult FinishTtRead() noexcept {
    Reader& r = R();
    DropAllSources();
    r.options = nullptr;
    r.optionIndex.clear();
    r.macros.clear();
    r.definitions.FreeAll();
    SourceStore().FreeAll();
    return 0;
}

LvResult SetTtOption(const char16_t* name, int32_t value) noexcept {
    return RecoveryPoint(-11613, [&]() -> int32_t {
        const int32_t length = LvTextLength(name);
        // An empty name gives -11601 and one over kMaxName units gives -11602.
        if (length <= 0) return -11601;
        if (length > kMaxName) return -11602;
        Reader& r = R();
        // The name "=" alone sets the value that conditions give to names no option defines; it
        // starts at -1, which makes such names an error.
        if (length == 1 && name[0] == u'=') {
            r.defaultOption = value;
            return 0;
        }
        const std::u16string_view key(name, static_cast<size_t>(length));
        if (auto* o = const_cast<Option*>(FindOption(key))) {
            o->value = value;
            return 0;
        }
        // A new option copies its name just past the record, goes to the head of the list and is
        // indexed under that stored copy, not the caller's buffer.
        auto* o = r.definitions.New<Option>(kTagOption, key.size() * sizeof(char16_t));
        std::memcpy(o + 1, key.data(), key.size() * sizeof(char16_t));
        o->nameLength = static_cast<uint8_t>(key.size());
        o->value = value;
        o->next = r.options;
        r.options = o;
        r.optionIndex.emplace(NameOf(o), o);
        return 0;
    });
}

LvResult OpenTtFile(const char* name, int32_t value, const char16_t* text) noexcept {
    FILE* file = nullptr;
    if (text == nullptr) {
        // With text given, the script is read from that memory and name only labels it.
        file = OpenForReading(name);
        if (file == nullptr) return -1;
    }
    const int32_t result = RecoveryPoint(-11613, [&]() -> int32_t {
        // The name is cut to kMaxSourceName bytes.
        const size_t nameBytes = name == nullptr ? 0 : std::min(std::strlen(name), kMaxSourceName);
        Source* s = NewSource(text == nullptr ? kFile : kText, nameBytes, kTagFileSource);
        if (nameBytes > 0) std::memcpy(s + 1, name, nameBytes);
        s->nameLength = static_cast<uint32_t>(nameBytes);
        s->line = 1;
        s->callerValue = value;
        if (text == nullptr) {
            s->file = file;
        } else {
            s->pos = text;
            s->end = text + LvTextLength(text);
        }
        LinkSource(s);
        // Once linked the stream belongs to the source; file left set means the source was never
        // made, and it is closed below.
        file = nullptr;
        // The shared count stops at 255.
        if (SharedState* shared = Shared(); shared != nullptr && shared->OpenSources < 255) ++shared->OpenSources;
        return 0;
    });
    if (file != nullptr) std::fclose(file);
    return result;
}

LvResult TtFileClose() noexcept {
    if (InnermostFileSource() == nullptr) return -1;
    return RecoveryPoint(-11613, []() -> int32_t {
        // Macro bodies and arguments above the innermost file or text are popped with it.
        for (;;) {
            const uint8_t kind = R().top->kind;
            PopSource();
            if (kind == kFile || kind == kText) return 0;
        }
    });
}

LvResult GetTtLine(char16_t* buffer, int32_t* valueOut, int32_t* lineOut) noexcept {
    Reader& r = R();
    r.out = buffer;
    r.outLength = 0;
    // The capacity is the length of the text already in buffer.
    r.outCapacity = buffer == nullptr ? 0 : LvTextLength(buffer);
    r.noExpansion = false;
    r.skipping = false;
    r.argumentSource = nullptr;
    r.macroUnits = 0;
    // A failure before the line's first character (a macro at its start that never ends)
    // still names the file and line being read.
    if (const Source* f = InnermostFileSource(); f != nullptr) {
        if (valueOut != nullptr) *valueOut = f->callerValue;
        if (lineOut != nullptr) *lineOut = f->line;
    }
    const int32_t result = RecoveryPoint(-11613, [&]() -> int32_t {
        // Past the bound on macro work the macros still open are given up: reading goes on
        // with the script's own text, as after any other failure.
        if (r.macroWorkSpent()) {
            while (r.top != nullptr && (r.top->kind == kMacroBody || r.top->kind == kMacroArg)) PopSource();
        }
        // With no source and nothing pushed back, input is at its end.
        if (r.top == nullptr && r.pushedNoSource == 0) return -1;
        return ReadLine(valueOut, lineOut);
    });
    // The end of all input ends the line in hand.
    if (result == -1 && r.outLength > 0) return r.outLength;
    return result;
}

LvResult GetTtPosition(int32_t level, int32_t* kindOut, char16_t* nameOut, int32_t nameCapacity, int32_t* lineOut,
                       int32_t* columnOut, int32_t* paramIndexOut) noexcept {
    if (level < 0) return -1;
    const Source* s = R().top;
    // Level 0 is the innermost source, and each level is one further out.
    for (int32_t i = 0; i < level && s != nullptr; ++i) s = s->next;
    if (s == nullptr) return -1;

    std::u16string name;
    if (s->kind == kFile || s->kind == kText) {
        const char* bytes = SourceName(s);
        // Each byte of a file's name becomes one unit, as a value from 0 to 255.
        for (uint32_t i = 0; i < s->nameLength; ++i)
            name += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
    } else {
        name = NameOf(s->macro);
    }
    int32_t written = 0;
    if (nameOut != nullptr && nameCapacity > 0) {
        // One unit is kept for the terminating zero: a 10-unit name with capacity 4 writes 3 units
        // and gives 3; no buffer gives 0.
        written = std::min<int32_t>(static_cast<int32_t>(name.size()), nameCapacity - 1);
        std::memcpy(nameOut, name.data(), static_cast<size_t>(written) * sizeof(char16_t));
        nameOut[written] = 0;
    }
    if (kindOut != nullptr) *kindOut = s->kind;
    if (lineOut != nullptr) *lineOut = s->line;
    if (columnOut != nullptr) *columnOut = s->column;
    // Only argument sources report a parameter index; others give 0.
    if (paramIndexOut != nullptr) *paramIndexOut = s->kind == kMacroArg ? s->paramIndex : 0;
    return written;
}
