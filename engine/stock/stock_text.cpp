// LoadStockAscii: a stock text file read line by line in two parts, everything found handed
// to the program's six procedures in file order; LSetAuth registers authors meanwhile.
#include <algorithm>
#include <cstring>
#include <new>

#include "engine/base/arena.h"
#include "engine/base/events.h"
#include "engine/base/memory.h"
#include "engine/base/recovery.h"
#include "engine/stock/stock_codes.h"
#include "engine/stock/stock_format.h"
#include "engine/stock/stock_index.h"
#include "engine/stock/stock_text_load.h"

namespace lvk {
namespace {

// The load in progress, if any. LSetAuth reaches it through this, and LoadStockAscii uses it to
// refuse a second load.
StockTextLoad*& Running() {
    static StockTextLoad* running = nullptr;
    return running;
}

// The line block holds a four-byte length prefix followed by the UTF-16 units that Text returns.
constexpr size_t kLineBlockBytes = 32776;
constexpr int32_t kBucketCount = 4096;

// p sits on '$'. "DESC" and then a blank must follow, so "$DESCX" is an ordinary key line; the
// length check covers all six bytes read.
bool IsDescHeader(const uint8_t* p, const uint8_t* end) {
    return end - p >= 6 && std::memcmp(p + 1, "DESC", 4) == 0 && IsBlank(p[5]);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Line buffer

StockLineBuffer::~StockLineBuffer() {
    if (block_ != nullptr) MemFree(block_, kTagFreeStkLine);
}

bool StockLineBuffer::Allocate() {
    block_ = static_cast<uint8_t*>(MemAlloc(kLineBlockBytes, kTagStkLine));
    // The units start after the int32 length prefix that Text fills in.
    units_ = block_ != nullptr ? reinterpret_cast<char16_t*>(block_ + sizeof(int32_t)) : nullptr;
    return block_ != nullptr;
}

void StockLineBuffer::Overflow() { RaiseError(kErrStkTextLong); }

// Copies each byte as one unit, except the escape byte, whose four hex digits give one UTF-16
// unit: escape then "00E9" puts 0x00E9. Fewer than four bytes left, or a non-hex digit, raises
// -11222.
void StockLineBuffer::PutDecoded(const uint8_t* p, const uint8_t* end) {
    while (p < end) {
        const uint8_t c = *p++;
        if (c != kEscapeByte) {
            Put(c);
            continue;
        }
        if (end - p < 4) RaiseError(kErrStkEscape);
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = plat::hexDigitValue(p[i]);
            if (h < 0) RaiseError(kErrStkEscape);
            value = value * 16 + h;
        }
        p += 4;
        Put(static_cast<char16_t>(value));
    }
}

const char16_t* StockLineBuffer::Text() {
    // The prefix is the length in bytes (5 units store 10), and the zero after the last unit lets
    // the procedures read the text as a terminated string.
    const int32_t bytes = length_ * 2;
    std::memcpy(block_, &bytes, sizeof bytes);
    units_[length_] = 0;
    return units_;
}

// ---------------------------------------------------------------------------------------
// The load

StockTextLoad::StockTextLoad(const char* fileName, const StockCallbacks& callbacks)
    : fileName_(fileName), cb_(callbacks) {}

StockTextLoad::~StockTextLoad() {
    window_.Close();
    // sortedAuthors_ comes from MemAlloc, not from the arena, so it is freed on its own.
    if (sortedAuthors_ != nullptr) MemFree(sortedAuthors_, kTagFreeStkAuthTable);
    // The author list, the file records and the buckets go with the arena.
    ArenaFreeAll();
}

// Errors raised here and below come back as codes through the RecoveryPoint in LoadStockAscii.
int32_t StockTextLoad::Run() {
    if (!line_.Allocate()) RaiseError(kErrStkLineBuffer);
    if (window_.Open(fileName_) != 0) RaiseError(kErrStkOpen);
    folder_ = StockFolderBytes(fileName_);
    folderText_ = StockFolderText(folder_);
    buckets_ = static_cast<FileRecord**>(ArenaAlloc(kBucketCount * sizeof(FileRecord*), kTagStkBuckets));
    window_.CountLine();
    const int32_t stock = StockPart();
    // The description part runs only when StockPart returned 0, that is, when a key line's
    // procedure asked to move on.
    return stock != 0 ? stock : DescriptionPart();
}

// 0 when the description part follows, else the load's result.
int32_t StockTextLoad::StockPart() {
    // Each turn handles one line from Pos to end; *end is 0 only at the end of the file, which
    // ends the part.
    for (;;) {
        const uint8_t* end = window_.LineEnd();
        const uint8_t* p = SkipBlanks(window_.Pos(), end);
        if (p < end) {
            if (*p == '$') {
                line_.Clear();
                line_.PutDecoded(p, end);
                const int32_t r = cb_.onStockKeyLine != nullptr ? cb_.onStockKeyLine(line_.Text(), window_.Line()) : 0;
                // An odd result ends the load with 1. An even nonzero result moves to the
                // description part, unless this was the last line, where it also ends with 1. Zero
                // carries on.
                if ((r & 1) != 0 || (r != 0 && *end == 0)) return 1;
                if (r != 0) {
                    window_.NextLine(end);
                    return 0;
                }
            } else if (*p != '#' && *p != ';' && *p != '*' && *p != '/') {
                ParseEntry(p, end);
                ++entryNumber_;
                // A nonzero answer from the entry procedure stops the load with -1.
                if (cb_.onStockEntry != nullptr && cb_.onStockEntry(entryNumber_, &entry_) != 0) return -1;
            }
        }
        if (*end == 0) return 1;
        // Each stop check is weighted by the bytes of the line just handled.
        if (LongWorkStopped(sinceStopAsked_, static_cast<uint64_t>(end - window_.Pos()) + 1)) return -1;
        window_.NextLine(end);
    }
}

int32_t StockTextLoad::DescriptionPart() {
    for (;;) {
        const uint8_t* end = window_.LineEnd();
        const uint8_t* p = SkipBlanks(window_.Pos(), end);
        if (p < end) {
            if (*p == '$') {
                // A new '$' line first hands over the open description; a nonzero answer from that
                // procedure ends the load with -1.
                if (descOpen_ && !FinishDescription(false)) return -1;
                if (IsDescHeader(p, end)) {
                    DescHeader(p, end);
                } else {
                    line_.Clear();
                    line_.PutDecoded(p, end);
                    if (cb_.onDescKeyLine != nullptr && cb_.onDescKeyLine(line_.Text(), window_.Line()) != 0) return 1;
                }
            } else if (*p == '%') {
                PercentLine(p, end);
            } else {
                if (!descOpen_) RaiseError(kErrStkTextLine);
                // The "%%" mark separates the '%' lines before it from the text after it;
                // FinishDescription adds it when no text came.
                if (!descHasText_) line_.Put("%%\r");
                descHasText_ = true;
                line_.PutDecoded(p, end);
                line_.Put("\r\n");
            }
        }
        if (*end == 0) {
            // The last description is handed over, but its procedure's answer cannot change the
            // result.
            if (descOpen_) FinishDescription(true);
            return 1;
        }
        if (LongWorkStopped(sinceStopAsked_, static_cast<uint64_t>(end - window_.Pos()) + 1)) return -1;
        window_.NextLine(end);
    }
}

void StockTextLoad::DescHeader(const uint8_t* p, const uint8_t* end) {
    ++descNumber_;
    std::u16string name;
    // Skips "$DESC" and its blank. Names are split at commas and blanks; each must be in the stock
    // index, and its link is reported before the next name is read.
    p = SkipBlanks(p + 6, end);
    for (;;) {
        name.clear();
        while (p<end&& * p> ' ' && *p != ',') {
            char16_t unit;
            p += LenientUnit(p, end, unit);
            name += unit;
        }
        const int32_t index = LookStock(name);
        if (index == 0) RaiseError(kErrStkDescName);
        if (cb_.onStockLink != nullptr) cb_.onStockLink(index, descNumber_);
        p = SkipBlanks(p, end);
        if (p == end) break;
        if (*p != ',') RaiseError(kErrStkDescSyntax);
        // Blanks after the comma are taken as the writer of the line meant them.
        p = SkipBlanks(p + 1, end);
    }
    line_.Clear();
    descOpen_ = true;
    descHasText_ = false;
}

void StockTextLoad::PercentLine(const uint8_t* p, const uint8_t* end) {
    // '%' lines belong only to an open description, and only before its text; after a text line
    // they raise -11220.
    if (!descOpen_ || descHasText_) RaiseError(kErrStkPercentLine);
    while (p<end&& * p> ' ') {
        char16_t unit;
        p += LenientUnit(p, end, unit);
        // The keyword is upper-cased and then separated from its value by exactly one space: "%key
        // v" becomes "%KEY v".
        line_.Put(UpperAscii(unit));
    }
    line_.Put(u' ');
    line_.PutDecoded(SkipBlanks(p, end), end);
    line_.Put(u'\r');
}

bool StockTextLoad::FinishDescription(bool lastOfFile) {
    // A nonzero answer from the procedure stops the load, unless this is the last description of
    // the file.
    if (!descHasText_) line_.Put("%%\r");
    descOpen_ = false;
    const int32_t r = cb_.onDescText != nullptr ? cb_.onDescText(descNumber_, line_.Text()) : 0;
    return lastOfFile || r == 0;
}

// Appends to the arena list in call order. Any sorted table is dropped together with its count and
// cached position, and MemFree's result is passed back.
int32_t StockTextLoad::AddAuthor(uint32_t code, int16_t number) {
    auto* node = static_cast<AuthorNode*>(ArenaAlloc(sizeof(AuthorNode), kTagStkAuthor));
    *node = AuthorNode{nullptr, code, number};
    if (authorsTail_ != nullptr)
        authorsTail_->next = node;
    else
        authorsHead_ = node;
    authorsTail_ = node;
    ++authorCount_;
    if (sortedAuthors_ == nullptr) return 0;
    const int32_t r = MemFree(sortedAuthors_, kTagFreeStkAuthTable);
    sortedAuthors_ = nullptr;
    sortedCount_ = 0;
    lastAuthor_ = -1;
    return r;
}

}  // namespace lvk

using namespace lvk;

LvResult LoadStockAscii(const char* file, LvStockLineProc onStockKeyLine, LvStockFileProc onStockFile,
                        LvStockEntryProc onStockEntry, LvStockLineProc onDescKeyLine, LvStockLinkProc onStockLink,
                        LvDescTextProc onDescText, int32_t* lineCountOut) noexcept {
    // One load at a time: a procedure of the program that starts another one is refused.
    if (Running() != nullptr) return kErrStkWorkBlock;
    const StockCallbacks callbacks{onStockKeyLine, onStockFile, onStockEntry, onDescKeyLine, onStockLink, onDescText};
    // Built without throwing; a failed allocation, or a window that cannot be allocated, returns
    // -10011.
    StockTextLoad* load = new (std::nothrow) StockTextLoad(file, callbacks);
    if (load == nullptr) return kErrStkWorkBlock;
    if (!load->AllocateWindow()) {
        delete load;
        return kErrStkWorkBlock;
    }
    // Set before Run so that LSetAuth calls made from within the procedures find this load, and
    // cleared before the load is deleted.
    Running() = load;
    // Any error raised during Run comes back as a result instead of escaping this noexcept
    // function.
    const int32_t result = RecoveryPoint(kErrStkLineBuffer, [&]() -> int32_t { return load->Run(); });
    const int32_t line = load->Line();
    Running() = nullptr;
    delete load;
    // The line count is reported for every outcome except a failed open.
    if (result != kErrStkOpen && lineCountOut != nullptr) *lineCountOut = line;
    return result;
}

LvResult LSetAuth(const char* authorCode, int32_t authorNumber) noexcept {
    StockTextLoad* load = Running();
    if (load == nullptr) return -1;
    uint32_t code = 0;
    // Packs the code's bytes big-endian into one number ("AB" gives 0x4142); beyond four
    // characters, the earliest ones shift out.
    for (const char* p = authorCode != nullptr ? authorCode : ""; *p != 0; ++p)
        code = code * 256 + static_cast<uint8_t>(*p);
    // Arena failures in AddAuthor come back as codes rather than escaping.
    return RecoveryPoint(kErrArenaChunk,
                         [&]() -> int32_t { return load->AddAuthor(code, static_cast<int16_t>(authorNumber)); });
}
