/*
 * Grows, fills and resets the 1-based shared tables a stock load writes. Each array has a count
 * and an alloc in SharedState, the alloc being the upper bound it was last sized to. appendRecord
 * adds records one after another, coverIndex takes indexes chosen by the reader, and
 * AllocateForHint sizes a table ahead when a count is known. ResetStockTables and
 * InitStockSections empty everything before a load. After a text load, ShrinkStockTables,
 * CheckStockFiles and ResetDescTables trim the tables, link files to library infos and size the
 * description state.
 */
#include "program/stock_data/stock_tables.h"

#include <algorithm>
#include <new>

#include "lumvatek/shared.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "program/core/pictures/anim_pools.h"
#include "program/core/settings/split_file_path.h"
#include "program/core/state/program_state.h"
#include "program/core/params/descriptions.h"
#include "program/core/texts/lang_texts.h"
#include "program/stock_data/stock_state.h"

namespace yov {

namespace {

constexpr int32_t kDefaultPictureHeight = 58;
// How far the stock and description-text arrays grow past an index the reader asks for, so that
// following indexes fit without another redim.
constexpr int32_t kStockGrowth = 1000;
constexpr int32_t kDescTextGrowth = 100;

template <class T>
void redimOrThrow(SharedArray<T>& a, int32_t upperBound) {
    if (!a.redim(upperBound)) throw std::bad_alloc();
}

// Appends one fresh record: records past the count may still hold an earlier load's values.
template <class T>
int32_t appendRecord(SharedArray<T>& a, int32_t& count, int32_t& alloc, int32_t step) {
    // A negative count counts as empty, so the first record is 1. With count 5, alloc 5 and step
    // 5: i is 6, upper is max(5, 5) + 5 = 10, and alloc becomes 10. Because of max(alloc, i - 1),
    // an alloc below the count still gives an upper bound of at least i.
    const int32_t i = std::max(count, 0) + 1;
    // has(i) is checked as well, since alloc can disagree with the array's real bounds.
    if (i > alloc || !a.has(i)) {
        const int32_t upper = std::max(alloc, i - 1) + step;
        redimOrThrow(a, upper);
        alloc = upper;
    }
    a[i] = T{};
    count = i;
    return i;
}

template <class T>
void allocateAtLeast(SharedArray<T>& a, int32_t& alloc, int32_t n) {
    // Only grows: a hint below the current size leaves the array as it is.
    if (n <= alloc && a.has(n)) return;
    redimOrThrow(a, n);
    alloc = n;
}

template <class T>
bool coverIndex(SharedArray<T>& a, int32_t& count, int32_t& alloc, int32_t index, int32_t step) {
    // Failures return false rather than throw, so the reader's procedure can note a fault and go
    // on.
    if (index < 1) return false;
    if (index > alloc || !a.has(index)) {
        // The first test keeps index + step from overflowing. For index 1500 and step 1000, the
        // array is sized to 2500.
        if (index > INT32_MAX - step || !a.redim(index + step)) return false;
        alloc = index + step;
    }
    // The count jumps to the index; records between the old count and the index are not reset
    // here.
    count = std::max(count, index);
    return true;
}

}  // namespace

int32_t AddStockFile() {
    ProgramState& st = programState();
    return appendRecord(st.Arrays.StockFiles, st.Shared.StockFileCount, st.Shared.StockFileAlloc, 5);
}

int32_t AddAuthor() {
    ProgramState& st = programState();
    return appendRecord(st.Arrays.Authors, st.Shared.AuthorCount, st.Shared.AuthorAlloc, 5);
}

int32_t AddLibInfo() {
    ProgramState& st = programState();
    return appendRecord(st.Arrays.LibInfos, st.Shared.LibInfoCount, st.Shared.LibInfoAlloc, 3);
}

int32_t AddCategory() {
    ProgramState& st = programState();
    return appendRecord(st.Arrays.Categories, st.Shared.CategoryCount, st.Shared.CategoryAlloc, 5);
}

int32_t AddDescKey() {
    ProgramState& st = programState();
    return appendRecord(st.Arrays.DescKeys, st.Shared.DescKeyCount, st.Shared.DescKeyAlloc, 10);
}

int32_t AddDescValue() {
    ProgramState& st = programState();
    return appendRecord(st.Arrays.DescValues, st.Shared.DescValueCount, st.Shared.DescValueAlloc, 10);
}

int32_t AddDescText() {
    ProgramState& st = programState();
    return appendRecord(st.Arrays.DescTexts, st.Shared.DescTextCount, st.Shared.DescTextAlloc, kDescTextGrowth);
}

void AllocateForHint(StockTable table, double n) {
    // Also turns away NaN and values below one; large hints are cut to kMaxCountHint.
    if (!(n >= 1)) return;
    const int32_t want = static_cast<int32_t>(std::min<double>(n, kMaxCountHint));
    ProgramState& st = programState();
    SharedArrays& a = st.Arrays;
    SharedState& sh = st.Shared;
    switch (table) {
    case StockTable::Entries: allocateAtLeast(a.Stock, sh.StockAlloc, want); break;
    case StockTable::Authors: allocateAtLeast(a.Authors, sh.AuthorAlloc, want); break;
    case StockTable::LibInfos: allocateAtLeast(a.LibInfos, sh.LibInfoAlloc, want); break;
    case StockTable::Categories: allocateAtLeast(a.Categories, sh.CategoryAlloc, want); break;
    case StockTable::Texts: allocateAtLeast(a.LangTexts, sh.LangTextAlloc, want); break;
    case StockTable::DescKeys: allocateAtLeast(a.DescKeys, sh.DescKeyAlloc, want); break;
    case StockTable::DescValues: allocateAtLeast(a.DescValues, sh.DescValueAlloc, want); break;
    case StockTable::DescTexts: allocateAtLeast(a.DescTexts, sh.DescTextAlloc, want); break;
    }
}

bool EnsureStockEntry(int32_t index) {
    ProgramState& st = programState();
    return coverIndex(st.Arrays.Stock, st.Shared.StockCount, st.Shared.StockAlloc, index, kStockGrowth);
}

bool EnsureDescText(int32_t number) {
    ProgramState& st = programState();
    return coverIndex(st.Arrays.DescTexts, st.Shared.DescTextCount, st.Shared.DescTextAlloc, number, kDescTextGrowth);
}

void ResetStockTables() {
    ProgramState& st = programState();
    SharedState& sh = st.Shared;
    SharedArrays& a = st.Arrays;
    sh.StockCount = 0;
    // The entry array is shrunk to one record. The other tables keep their memory and only lose
    // their counts, since appendRecord clears each record it reuses.
    redimOrThrow(a.Stock, 1);
    sh.StockAlloc = 1;
    if (sh.CategoryAlloc <= 0 || a.Categories.length() == 0) {
        redimOrThrow(a.Categories, 1);
        sh.CategoryAlloc = 1;
    }
    sh.StockFileCount = 0;
    sh.CategoryCount = 0;
    sh.AuthorCount = 0;
    sh.LibInfoCount = 0;
    sh.PictureHeight = kDefaultPictureHeight;
    // Description texts are dropped entirely; coverIndex rebuilds them from index 1.
    a.DescTexts.redim(-1);
    sh.DescTextCount = 0;
    sh.DescTextAlloc = 0;

    sh.DescValueCount = 0;
    sh.BuiltinDescKeys = kLastBuiltinDescKey;
    if (sh.DescKeyAlloc < kLastBuiltinDescKey || !a.DescKeys.has(kLastBuiltinDescKey)) {
        redimOrThrow(a.DescKeys, kLastBuiltinDescKey);
        sh.DescKeyAlloc = kLastBuiltinDescKey;
    }
    // User keys added with AddDescKey follow the built-in ones, starting at kLastBuiltinDescKey +
    // 1.
    sh.DescKeyCount = kLastBuiltinDescKey;
    for (int32_t k = 0; k <= kLastBuiltinDescKey; ++k) {
        DescKeyEntry& key = a.DescKeys[k];
        key = DescKeyEntry{};
        key.Key = kBuiltinDescKeyNames[static_cast<size_t>(k)];
        key.Flags = kBuiltinKeyFlags;
        key.FirstValue = 1;  // values read before the first key of the file belong to the last built-in
    }

    StockState& ss = stockState();
    ss.Background = 0;
    ss.CategoryNumber = 0;
    ss.LoadedName.clear();
    programState().scene.StockIndexBuilt = false;
}

void InitStockSections() {
    ProgramState& st = programState();
    SharedArrays& a = st.Arrays;
    st.Shared.LanguageCount = 0;
    // Slots 0 to kLanguageSlots - 1; slot 0 is the general language, and the stock's languages
    // follow from 1.
    if (a.Languages.length() < kLanguageSlots) redimOrThrow(a.Languages, kLanguageSlots - 1);
    a.Languages[0] = LanguageEntry{};
    a.Languages[0].Code = u"N";
    a.Languages[0].Names[0] = u"General";
    st.Shared.LangTextCount = 0;
    InvalidateLangTexts();
    ResetStockTables();
    ClearPicturePools();
}

void CheckStockFiles() {
    ProgramState& st = programState();
    SharedArrays& a = st.Arrays;
    // Bounded by the array too, in case the count runs past it.
    const int32_t files = std::min(st.Shared.StockFileCount, a.StockFiles.upperBound());
    const int32_t libs = std::min(st.Shared.LibInfoCount, a.LibInfos.upperBound());
    for (int32_t i = 1; i <= files; ++i) {
        StockFileEntry& f = a.StockFiles[i];
        // These kinds keep their whole path as name and are never matched to a library info.
        if (f.Kind < kPictureKinds && (programState().tables.PicKindClass[f.Kind] & 1) != 0) continue;
        f.Name = StockFileName(f.Kind, f.Path);
        // The first library info whose key equals the name, ignoring case, wins. With no match,
        // LibInfo keeps its value.
        for (int32_t l = 1; l <= libs; ++l) {
            if (plat::equalsNoCase(a.LibInfos[l].Key, f.Name)) {
                f.LibInfo = static_cast<int16_t>(l);
                break;
            }
        }
    }
}

void ResetDescTables() {
    const ProgramState& st = programState();
    // One slot per key from 0 to the count.
    const int32_t count = std::max(st.Shared.DescKeyCount, 0);
    const size_t size = static_cast<size_t>(count) + 1;
    DescriptionState& ds = descriptionState();
    ds.DescItems.assign(size, std::u16string());
    ds.DescItemLevel.assign(size, -1);
    ds.DescItemSource.assign(size, 0);
    ds.DescKeyPosition.assign(size, 0);
    // User keys are numbered from 1 after the built-in ones, which keep position 0. With 7
    // built-ins and 10 keys, keys 8, 9 and 10 get 1, 2 and 3.
    for (int32_t k = st.Shared.BuiltinDescKeys + 1, position = 1; k <= count; ++k, ++position)
        ds.DescKeyPosition[static_cast<size_t>(k)] = position;
}

void ShrinkStockTables() {
    ProgramState& st = programState();
    SharedState& sh = st.Shared;
    SharedArrays& a = st.Arrays;
    // The alloc follows only a redim that succeeded; on failure the larger array and its alloc
    // stay.
    if (a.Stock.redim(std::max(sh.StockCount, 0))) sh.StockAlloc = std::max(sh.StockCount, 0);
    if (a.StockFiles.redim(std::max(sh.StockFileCount, 0))) sh.StockFileAlloc = std::max(sh.StockFileCount, 0);
    // The stock windows write a closing category after the last one, as the binary reader
    // leaves room for.
    const int32_t closing = std::max(sh.CategoryCount, 0) + 2;
    // Only grows: with 4 categories the upper bound becomes at least 6.
    if (a.Categories.upperBound() < closing && a.Categories.redim(closing)) sh.CategoryAlloc = closing;
}

std::u16string StockFileName(uint8_t kind, std::u16string_view path) {
    // For other kinds the name is the file name plus extension that splitPathText takes from the
    // path.
    if (kind < kPictureKinds && (programState().tables.PicKindClass[kind] & 1) != 0) return std::u16string(path);
    const PathSplit parts = splitPathText(path);
    return parts.name + parts.ext;
}

}  // namespace yov
