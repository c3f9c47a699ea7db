// The "$" macro table: records in a chunk store of their own and an array of their
// addresses that grows 256 at a time.
#include "engine/script/macros.h"

#include <algorithm>
#include <cstring>

#include "engine/base/chunk_store.h"
#include "engine/base/engine_state.h"
#include "engine/base/events.h"
#include "engine/base/memory.h"
#include "engine/base/recovery.h"
#include "engine/script/timetable_reader.h"
#include "lumvatek/exports.h"

namespace lvk {
namespace {

constexpr int32_t kGrowth = 256;
// A name may take 256 bytes, that is 128 UTF-16 units, which still fits the one-byte nameLength
// set in DefMac.
constexpr int32_t kMaxNameBytes = 256;
constexpr int kMaxLookName = 128;

// The records array holds the store's definitions in the order they were made until Sort orders it
// by name. The sorted flag turns false with every definition, and lastFound keeps the index, in
// that array, of LookMacro's last hit.
struct MacroTable {
    ChunkStore store{35063, 35064, -12303, 4096};
    MacroDefinition** records = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    bool sorted = true;
    int32_t lastFound = -1;
};

MacroTable& Table() {
    static MacroTable* table = new MacroTable;  // never destroyed, as the reader's stores
    return *table;
}

void PublishCount() {
    if (SharedState* shared = Shared()) shared->MacroCount = Table().count;
}

// Names compare by length, then by their bytes in memory order (low byte first).
int CompareNames(std::u16string_view a, std::u16string_view b) {
    // Length decides first, so "B" sorts before "AB".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        // Example: 0x0141 against 0x0042 compares the low bytes 0x41 and 0x42, so 0x0141 sorts
        // first though it is the larger number.
        const int lowA = a[i] & 0xFF, lowB = b[i] & 0xFF;
        if (lowA != lowB) return lowA < lowB ? -1 : 1;
        return (a[i] >> 8) < (b[i] >> 8) ? -1 : 1;
    }
    return 0;
}

// A million definitions take a while to sort: the sort asks now and then whether to go on,
// and a stop leaves the table unsorted (a permutation of its records, sorted again when next
// looked up).
void Sort() {
    MacroTable& t = Table();
    uint64_t sinceStopAsked = 0;
    std::sort(t.records, t.records + t.count, [&](const MacroDefinition* a, const MacroDefinition* b) {
        if (LongWorkStopped(sinceStopAsked)) RaiseError(tt::kErrReadingStopped);
        const int c = CompareNames(a->Name(), b->Name());
        // Equal names fall back to definition number, so each run of one name is in the order it
        // was defined.
        return c != 0 ? c < 0 : a->number < b->number;
    });
    // Flag 2 marks a record followed by one of the same name, and flag 1 one preceded by it: three
    // records named X get 2, 3 and 1.
    for (int32_t i = 0; i < t.count; ++i) t.records[i]->flags = 0;
    for (int32_t i = 1; i < t.count; ++i) {
        if (t.records[i - 1]->Name() != t.records[i]->Name()) continue;
        t.records[i - 1]->flags |= 2;
        t.records[i]->flags |= 1;
    }
    t.sorted = true;
}

void FreeTable() {
    MacroTable& t = Table();
    t.store.FreeAll();
    MemFree(t.records, 35069);
    t.records = nullptr;
    t.capacity = 0;
    t.count = 0;
    t.sorted = true;
    t.lastFound = -1;
}

}  // namespace

const MacroDefinition* LookMacro(std::u16string_view name, int32_t bound) {
    MacroTable& t = Table();
    // A bound of zero or less, or a name over 128 units, finds nothing.
    if (bound <= 0 || name.size() > static_cast<size_t>(kMaxLookName) || t.count == 0) return nullptr;
    // A definition made after the last sort would otherwise be missed.
    if (!t.sorted) Sort();
    // Only ASCII a to z are raised to capitals before the search.
    char16_t upper[kMaxLookName];
    for (size_t i = 0; i < name.size(); ++i)
        upper[i] = name[i] >= u'a' && name[i] <= u'z' ? static_cast<char16_t>(name[i] - 32) : name[i];
    const std::u16string_view key(upper, name.size());

    MacroDefinition** first = std::lower_bound(
        t.records, t.records + t.count, key,
        [](const MacroDefinition* m, std::u16string_view k) { return CompareNames(m->Name(), k) < 0; });
    // The records from first to end are every definition of the name, lowest number first.
    MacroDefinition** end = first;
    while (end != t.records + t.count && (*end)->Name() == key) ++end;
    if (first == end) return nullptr;
    MacroDefinition** chosen = nullptr;
    // The last with a number below bound wins; failing that, only the first can still match, when
    // its number equals bound. Numbers 3, 7, 9 give 7 for bound 8, 3 for bound 3 and nothing for
    // bound 2.
    for (MacroDefinition** m = first; m != end; ++m)
        if ((*m)->number < bound) chosen = m;
    if (chosen == nullptr && (*first)->number <= bound) chosen = first;
    if (chosen == nullptr) return nullptr;
    t.lastFound = static_cast<int32_t>(chosen - t.records);
    return *chosen;
}

}  // namespace lvk

using namespace lvk;

LvResult MacIni() noexcept {
    MacroTable& t = Table();
    // Unlike MacFree, this keeps the address array and its capacity for the next definitions.
    t.store.Rewind();
    t.count = 0;
    t.sorted = true;
    t.lastFound = -1;
    PublishCount();
    return 0;
}

LvResult DefMac(const char16_t* name, const char16_t* value) noexcept {
    return RecoveryPoint(-12303, [&]() -> int32_t {
        const int32_t nameLength = LvTextLength(name);
        // Counted in bytes: 128 units pass, 129 give -12301.
        if (nameLength * 2 > kMaxNameBytes) return -12301;
        const int32_t valueLength = LvTextLength(value);
        MacroTable& t = Table();
        // One slot beyond count is kept free: from capacity 0 the first definition grows it to
        // 256, and the 256th definition grows it to 512.
        if (t.count + 1 >= t.capacity) {
            const int32_t capacity = t.capacity + kGrowth;
            auto* grown = static_cast<MacroDefinition**>(
                MemRealloc(t.records, static_cast<size_t>(capacity) * sizeof(MacroDefinition*), 36002));
            if (grown == nullptr) return -12303;
            t.records = grown;
            t.capacity = capacity;
        }
        // The name's units are copied just past the record, in space the store allots with it.
        auto* m = t.store.New<MacroDefinition>(34089, static_cast<size_t>(nameLength) * sizeof(char16_t));
        if (nameLength > 0) std::memcpy(m + 1, name, static_cast<size_t>(nameLength) * sizeof(char16_t));
        m->nameLength = static_cast<uint8_t>(nameLength);
        auto* text = static_cast<char16_t*>(t.store.Alloc(static_cast<size_t>(valueLength) * sizeof(char16_t), 34090));
        if (valueLength > 0) std::memcpy(text, value, static_cast<size_t>(valueLength) * sizeof(char16_t));
        m->value = text;
        m->valueBytes = valueLength * 2;
        // Numbers run from 1 in order of definition and are what GetMac looks up.
        m->number = t.count + 1;
        m->sourceValue = tt::R().lastValue;
        m->sourceLine = tt::R().lastLine;
        t.records[t.count++] = m;
        t.sorted = false;
        PublishCount();
        return 0;
    });
}

LvResult GetMac(int32_t number, char16_t** nameOut, char16_t** valueOut) noexcept {
    const MacroTable& t = Table();
    if (t.count == 0) return -2;
    // Since Sort reorders the array by name, the record for a number is searched for; a number of
    // zero or less matches none and gives -2.
    if (number > t.count) return -1;
    for (int32_t i = 0; i < t.count; ++i) {
        const MacroDefinition* m = t.records[i];
        if (m->number != number) continue;
        if (nameOut != nullptr && !LvTextReplace(nameOut, std::u16string(m->Name()))) return -12303;
        if (valueOut != nullptr && !LvTextReplace(valueOut, std::u16string(m->Value()))) return -12303;
        return 0;
    }
    return -2;
}

LvResult SortMac() noexcept {
    return RecoveryPoint(-12303, [] {
        Sort();
        return Table().count;
    });
}

LvResult MacFree() noexcept {
    FreeTable();
    PublishCount();
    return 0;
}
