// LoadStockBin: a binary stock file ("StkB0" plain, "StkZ0" with a zlib body, versions 0
// to 4) decoded straight into the program's shared arrays, which are re-dimensioned and
// whose texts are written in place.
//
// Counts come from the file: each is checked against what the rest of the file can hold
// before anything is sized for it, and the arrays grow with the records actually read. A
// load that fails sets the counts it wrote back to 0, so nothing half-read passes for a
// stock.
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "engine/base/byte_source.h"
#include "engine/base/events.h"
#include "engine/base/recovery.h"
#include "engine/stock/stock_bin_input.h"
#include "engine/stock/stock_codes.h"
#include "engine/stock/stock_format.h"
#include "lumvatek/exports.h"

namespace lvk {
namespace {

// The header's version digit may be 0 to 9; a digit above this raises kErrBinVersion in Run.
constexpr int kMaxVersion = 4;
// A picture height outside 30 to 300 is not refused: Run clamps it and logs the change, so a
// stored 20 becomes 30 and a stored 500 becomes 300.
constexpr int32_t kMinPictureHeight = 30;
constexpr int32_t kMaxPictureHeight = 300;
// Filler sizes a table to at most this many records before reading, then grows by at least this
// many, so a large count costs memory only as its records arrive.
constexpr int32_t kGrowStep = 1024;

// One load of one file: Run reads the tables in a fixed order into the shared arrays, and after a
// failure Undo uses what the load recorded in written_ and sized_ to reset it.
class StockBinLoad {
public:
    // savedHeight_ is taken here, before Run can change PictureHeight, so Undo can restore it;
    // shared must not be null, which LoadStockBin checks.
    StockBinLoad(const char* file, SharedState* shared)
        : file_(file), shared_(shared), savedHeight_(shared->PictureHeight) {}

    // Errors inside are raised with RaiseError, not returned; only a file that fails to open is
    // returned as kErrBinOpen. On success it returns 0 and stores the colour in colourOut when
    // that is not null.
    int32_t Run(bool stopAfterLibraries, int32_t* colourOut);
    // After a failure: the counts this load wrote go back to 0, the tables it sized give
    // back their memory, the picture height goes back.
    void Undo();
    // The log line of a failure: the file, the place and the reason.
    void Report(int32_t code) const;

private:
    int32_t Number();
    // A count of records of at least minBytes each that the rest of the file must hold.
    int32_t Count(int32_t minBytes);
    // The place reports name: a table and the record in hand (0: its count).
    void Enter(const char* table) {
        table_ = table;
        // Record 0 makes Report leave out "record n", so a failure on the count itself names only
        // the table.
        record_ = 0;
    }
    // A table of n + 1 records of T must fit, with the tables before it, in kMaxStockTables.
    template <class T>
    void Budget(int32_t n, SharedTable which) {
        // The total runs over all tables, since it is never reset. Each table takes n + 1 records
        // because records are numbered from 1. Example: n = 1000 of 40-byte records adds 40,040
        // bytes.
        tableBytes_ += (static_cast<uint64_t>(n) + 1) * sizeof(T);
        if (tableBytes_ > kMaxStockTables) RaiseError(kErrBinTables);
        // The table is listed before Filler sizes it, so Undo also frees a table whose sizing
        // failed partway.
        sized_[sizedCount_++] = which;
    }
    // Values that name nothing in the tables are kept, but said once per kind.
    void CheckReferences() const;
    void Text(LvString& field);
    // The fewest bytes a number or an empty text takes: one byte in the variable form of version 3
    // and later, two bytes in the fixed form before it. The Count minimums are built from it.
    int32_t TextBytes() const { return version_ >= 3 ? 1 : 2; }

    // Re-dimensions a table to upperBound as its records arrive.
    template <class T>
    class Filler {
    public:
        // Length counts slot 0, hence the - 1. Example: a table of 10 records and a count of
        // 50,000 starts at 1024 records; with a count of 100 it starts at 100; a table already at
        // 2000 with a count of 100 shrinks to 100.
        Filler(SharedTable which, int32_t upperBound, int32_t code) : table_(which), last_(upperBound), code_(code) {
            const int32_t have = table_.Length() - 1;
            Redim(have >= last_ ? last_ : std::min(last_, std::max(have, kGrowStep)));
        }
        // Growth takes the larger of i + 1024 and twice the current size, capped at the count.
        // Example: 1024 records and i = 1025 give 2049. The int64 arithmetic keeps the doubling
        // from overflowing.
        T& operator[](int32_t i) {
            const int32_t have = table_.Length() - 1;
            if (i > have) {
                const int64_t grown = std::max<int64_t>(int64_t{i} + kGrowStep, int64_t{2} * have);
                Redim(static_cast<int32_t>(std::min<int64_t>(last_, grown)));
            }
            return table_[i];
        }
        // The table ends with exactly as many records as the count, whether growth stopped short
        // of it or went past it.
        void Finish() {
            if (table_.Length() - 1 != last_) Redim(last_);
        }

    private:
        // A false result and any exception both become RaiseError(code_), so a sizing failure
        // takes the same recovery path, and then Undo, as a read failure.
        void Redim(int32_t upperBound) {
            bool ok = false;
            try {
                ok = table_.Redim(upperBound);
            } catch (...) {}
            if (!ok) RaiseError(code_);
        }
        StockTable<T> table_;
        int32_t last_;
        int32_t code_;
    };

    // Each reader below records its table name with Enter, sets tableCode_, checks its count with
    // Count, then Budget and Filler. It writes the shared counts before reading any record and
    // lists them in written_.
    void Languages();
    void Texts();
    void Authors();
    void Libraries();
    void Categories();
    void Files();
    void Entries();
    void DescKeys();
    void DescValues();
    void DescTexts();

    const char* file_;
    SharedState* shared_;
    int32_t savedHeight_;
    StockBinInput in_;
    // Set from the header; it decides the number form, the text form and which optional fields a
    // record has.
    int version_ = 0;
    bool compressed_ = false;
    // Name arrays in records run from index 0 to this count, so each record holds languages_ + 1
    // names.
    int32_t languages_ = 0;
    // The six header bytes, which the trailer must repeat.
    uint8_t header_[6] = {};
    // Path forms 1 and 2 in Files build on this folder, so Run sets it before reading any table.
    std::u16string folder_;
    // Which counts were written, for Undo.
    int32_t* written_[24] = {};
    int writtenCount_ = 0;
    // The code a failure to size the current table's texts is reported with.
    int32_t tableCode_ = kErrBinWindow;
    // Where the reading is, and the last count or length read, for the log.
    const char* table_ = "header";
    int32_t record_ = 0;
    // Report prints this value with kErrBinCount and kErrBinNameLong.
    int64_t lastCount_ = 0;
    uint64_t tableBytes_ = 0;
    SharedTable sized_[16] = {};
    int sizedCount_ = 0;
};

// Before version 3 a number is a little-endian 16-bit value, and 0xF0F0 means a 32-bit value
// follows. From version 3 on, the first byte gives the length: below 0x80 it is the value; 0x80 to
// 0xBF add one byte, 0xC0 to 0xDF two, 0xE0 to 0xEF three, and 0xF0 four, with the low bits of the
// first byte on top. Example: 0x81 0x02 gives (1 << 8) | 2 = 258. Values can come out negative
// after the cast, which Count and Text refuse.
int32_t StockBinLoad::Number() {
    if (version_ < 3) {
        const uint8_t* p = in_.Take(2);
        const uint16_t v = Le16(p);
        if (v != 0xF0F0) return v;
        return static_cast<int32_t>(Le32(in_.Take(4)));
    }
    const uint8_t b = in_.Byte();
    if (b < 0x80) return b;
    int more;
    uint32_t v;
    if (b < 0xC0)
        more = 1, v = b & 0x3Fu;
    else if (b < 0xE0)
        more = 2, v = b & 0x1Fu;
    else if (b < 0xF0)
        more = 3, v = b & 0x0Fu;
    else if (b == 0xF0)
        more = 4, v = 0;
    else
        RaiseError(kErrBinNumber);
    // The following bytes are taken high byte first.
    for (int i = 0; i < more; ++i) v = (v << 8) | in_.Byte();
    return static_cast<int32_t>(v);
}

// The product is taken in 64 bits, so it cannot overflow. Example: a count of 1,000,000 with
// 4-byte records against 100,000 remaining bytes is refused before any table is sized.
int32_t StockBinLoad::Count(int32_t minBytes) {
    const int32_t n = Number();
    lastCount_ = n;
    if (n < 0 || static_cast<uint64_t>(n) * static_cast<uint64_t>(minBytes) > in_.RemainingBound())
        RaiseError(kErrBinCount);
    return n;
}

// Every character takes at least one byte, so a length above the remaining bound is refused at
// once.
void StockBinLoad::Text(LvString& field) {
    const int32_t n = Number();
    lastCount_ = n;
    if (n < 0 || static_cast<uint64_t>(n) > in_.RemainingBound()) RaiseError(kErrBinCount);
    // An empty text leaves the field as the program left it.
    if (n == 0) return;
    // Sized in steps as characters arrive, so a length the data does not back costs little.
    constexpr size_t kStep = 64 * 1024;
    size_t done = 0;
    while (done < static_cast<size_t>(n)) {
        const size_t step = std::min(kStep, static_cast<size_t>(n) - done);
        try {
            field.resize(done + step);
        } catch (const std::bad_alloc&) {
            RaiseError(tableCode_);
        }
        char16_t* out = field.data() + done;
        for (size_t i = 0; i < step; ++i) {
            const uint8_t b = in_.Byte();
            // From version 3 on, byte 1 escapes a 16-bit unit, given high byte first; any other
            // byte is the unit itself. Before version 3 every byte is a unit, so byte 1 is only a
            // character.
            if (b == 1 && version_ >= 3) {
                const uint8_t high = in_.Byte();
                out[i] = static_cast<char16_t>((high << 8) | in_.Byte());
            } else {
                out[i] = b;
            }
        }
        done += step;
    }
}

// The language table keeps its size, so n must be below its length and below kLanguageSlots. Each
// language holds a code, n + 1 names and, from version 3 on, LangTR.
void StockBinLoad::Languages() {
    Enter("languages");
    tableCode_ = kErrBinLanguages;
    StockTable<LanguageEntry> languages(kTableLanguages);
    const int32_t n = Number();
    // The language table is the program's fixed one; it is not re-dimensioned.
    if (n < 0 || n >= languages.Length() || n >= kLanguageSlots) RaiseError(kErrBinLanguages);
    languages_ = n;
    shared_->LanguageCount = n;
    written_[writtenCount_++] = &shared_->LanguageCount;
    for (int32_t i = 1; i <= n; ++i) {
        record_ = i;
        Text(languages[i].Code);
        for (int32_t j = 0; j <= n; ++j) Text(languages[i].Names[j]);
        if (version_ >= 3) Text(languages[i].LangTR);
    }
}

void StockBinLoad::Texts() {
    Enter("texts");
    tableCode_ = kErrBinTexts;
    // Each record holds a key and languages_ + 1 texts. Example: 3 languages in version 3 need at
    // least 5 bytes per record.
    const int32_t n = Count((languages_ + 2) * TextBytes());
    Budget<LangTextEntry>(n, kTableTexts);
    Filler<LangTextEntry> texts(kTableTexts, n, kErrBinTexts);
    shared_->LangTextCount = shared_->LangTextAlloc = n;
    written_[writtenCount_++] = &shared_->LangTextCount;
    written_[writtenCount_++] = &shared_->LangTextAlloc;
    for (int32_t i = 1; i <= n; ++i) {
        record_ = i;
        Text(texts[i].Key);
        for (int32_t j = 0; j <= languages_; ++j) Text(texts[i].Texts[j]);
    }
    texts.Finish();
}

void StockBinLoad::Authors() {
    Enter("authors");
    tableCode_ = kErrBinAuthors;
    // Six texts per author, each at least one length prefix.
    const int32_t n = Count(6 * TextBytes());
    Budget<AuthorEntry>(n, kTableAuthors);
    Filler<AuthorEntry> authors(kTableAuthors, n, kErrBinAuthors);
    shared_->AuthorCount = shared_->AuthorAlloc = n;
    written_[writtenCount_++] = &shared_->AuthorCount;
    written_[writtenCount_++] = &shared_->AuthorAlloc;
    for (int32_t i = 1; i <= n; ++i) {
        record_ = i;
        AuthorEntry& a = authors[i];
        for (LvString* t : {&a.Key, &a.ShortName, &a.Name, &a.Mail, &a.HomePage, &a.Description}) Text(*t);
    }
    authors.Finish();
}

void StockBinLoad::Libraries() {
    Enter("libraries");
    tableCode_ = kErrBinLibInfos;
    const int32_t n = Count(5 * TextBytes());
    Budget<LibInfoEntry>(n, kTableLibInfos);
    Filler<LibInfoEntry> libs(kTableLibInfos, n, kErrBinLibInfos);
    shared_->LibInfoCount = shared_->LibInfoAlloc = n;
    written_[writtenCount_++] = &shared_->LibInfoCount;
    written_[writtenCount_++] = &shared_->LibInfoAlloc;
    for (int32_t i = 1; i <= n; ++i) {
        record_ = i;
        LibInfoEntry& l = libs[i];
        for (LvString* t : {&l.Key, &l.Name, &l.Author, &l.HomePage, &l.Description}) Text(*t);
    }
    libs.Finish();
}

void StockBinLoad::Categories() {
    Enter("categories");
    tableCode_ = kErrBinCategories;
    const int32_t t = TextBytes();
    // Two numbers, a key from version 3, a text from version 4, and languages_ + 1 names. Example:
    // version 4 with 2 languages needs at least 7 bytes per record.
    const int32_t n = Count(2 * t + (version_ >= 3 ? t : 0) + (version_ >= 4 ? t : 0) + (languages_ + 1) * t);
    // Room for the closing category the stock windows add after the last one.
    Budget<CategoryEntry>(n + 2, kTableCategories);
    Filler<CategoryEntry> cats(kTableCategories, n + 2, kErrBinCategories);
    shared_->CategoryCount = shared_->CategoryAlloc = n;
    written_[writtenCount_++] = &shared_->CategoryCount;
    written_[writtenCount_++] = &shared_->CategoryAlloc;
    for (int32_t i = 1; i <= n; ++i) {
        record_ = i;
        CategoryEntry& c = cats[i];
        c.Level = static_cast<int16_t>(Number());
        c.FirstEntry = Number();
        if (version_ >= 3) Text(c.Key);
        if (version_ >= 4) Text(c.Text);
        for (int32_t j = 0; j <= languages_; ++j) Text(c.Names[j]);
    }
    cats.Finish();
}

void StockBinLoad::Files() {
    Enter("stock files");
    tableCode_ = kErrBinFiles;
    // Per record: the kind byte, the path-form byte and the LibInfo number. The path text is not
    // counted because form 1 has none from version 3 on.
    const int32_t n = Count(2 + TextBytes());
    Budget<StockFileEntry>(n, kTableFiles);
    Filler<StockFileEntry> files(kTableFiles, n, kErrBinFiles);
    shared_->StockFileCount = shared_->StockFileAlloc = n;
    written_[writtenCount_++] = &shared_->StockFileCount;
    written_[writtenCount_++] = &shared_->StockFileAlloc;
    LvString rest;
    for (int32_t i = 1; i <= n; ++i) {
        record_ = i;
        StockFileEntry& f = files[i];
        f.Kind = in_.Byte();
        // Path form 0 is a full path; form 1 is the stock folder itself, and before version 3 it
        // carries a number that must be 0; form 2 is a relative path joined to the folder.
        switch (in_.Byte()) {
        case 0: Text(f.Path); break;
        case 1:
            if (version_ < 3 && Number() != 0) RaiseError(kErrBinPathForm);
            f.Path = folder_;
            break;
        case 2:
            rest.clear();
            Text(rest);
            f.Path = JoinStockPath(folder_, rest);
            break;
        default: RaiseError(kErrBinPathForm);
        }
        f.LibInfo = static_cast<int16_t>(Number());
    }
    files.Finish();
}

void StockBinLoad::Entries() {
    Enter("entries");
    tableCode_ = kErrBinEntries;
    const int32_t t = TextBytes();
    // Three texts, three numbers and three code bytes per entry.
    const int32_t n = Count(3 * t + 3 * t + 3);
    Budget<StockEntry>(n, kTableStock);
    Filler<StockEntry> stock(kTableStock, n, kErrBinEntries);
    shared_->StockCount = shared_->StockAlloc = n;
    written_[writtenCount_++] = &shared_->StockCount;
    written_[writtenCount_++] = &shared_->StockAlloc;
    for (int32_t i = 1; i <= n; ++i) {
        record_ = i;
        StockEntry& e = stock[i];
        Text(e.Name);
        // The length is kept in lastCount_ so that Report shows it.
        if (e.Name.size() > kMaxEntryName) {
            lastCount_ = static_cast<int64_t>(e.Name.size());
            RaiseError(kErrBinNameLong);
        }
        const uint8_t* codes = in_.Take(3);
        e.TypeLetter = codes[0];
        e.WayLetter = codes[1];
        e.UMark = codes[2];
        e.FileIndex = static_cast<int16_t>(Number());
        Text(e.Text2);
        Text(e.Text3);
        e.DescNumber = Number();
        e.Author = static_cast<int16_t>(Number());
    }
    stock.Finish();
}

void StockBinLoad::DescKeys() {
    Enter("description keys");
    tableCode_ = kErrBinDescKeys;
    const int32_t t = TextBytes();
    // A key, languages_ + 1 names, a unit, an abbreviation from version 3, two numbers and a flag
    // byte.
    const int32_t n = Count((languages_ + 3 + (version_ >= 3 ? 1 : 0)) * t + 2 * t + 1);
    Budget<DescKeyEntry>(n, kTableDescKeys);
    Filler<DescKeyEntry> keys(kTableDescKeys, n, kErrBinDescKeys);
    shared_->DescKeyCount = shared_->DescKeyAlloc = n;
    written_[writtenCount_++] = &shared_->DescKeyCount;
    written_[writtenCount_++] = &shared_->DescKeyAlloc;
    for (int32_t i = 1; i <= n; ++i) {
        record_ = i;
        DescKeyEntry& k = keys[i];
        Text(k.Key);
        for (int32_t j = 0; j <= languages_; ++j) Text(k.Names[j]);
        Text(k.Unit);
        k.FirstValue = static_cast<int16_t>(Number());
        k.LastValue = static_cast<int16_t>(Number());
        if (version_ >= 3) Text(k.Abbrev);
        k.Flags = in_.Byte();
    }
    keys.Finish();
}

void StockBinLoad::DescValues() {
    Enter("description values");
    tableCode_ = kErrBinDescValues;
    // A key, S, languages_ + 1 names and an abbreviation from version 3.
    const int32_t n = Count((languages_ + 3 + (version_ >= 3 ? 1 : 0)) * TextBytes());
    Budget<DescValueEntry>(n, kTableDescValues);
    Filler<DescValueEntry> values(kTableDescValues, n, kErrBinDescValues);
    shared_->DescValueCount = shared_->DescValueAlloc = n;
    written_[writtenCount_++] = &shared_->DescValueCount;
    written_[writtenCount_++] = &shared_->DescValueAlloc;
    for (int32_t i = 1; i <= n; ++i) {
        record_ = i;
        DescValueEntry& v = values[i];
        Text(v.Key);
        Text(v.S);
        for (int32_t j = 0; j <= languages_; ++j) Text(v.Names[j]);
        if (version_ >= 3) Text(v.Abbrev);
    }
    values.Finish();
}

void StockBinLoad::DescTexts() {
    Enter("description texts");
    tableCode_ = kErrBinDescTexts;
    const int32_t n = Count(TextBytes());
    Budget<LvString>(n, kTableDescTexts);
    Filler<LvString> descs(kTableDescTexts, n, kErrBinDescTexts);
    shared_->DescTextCount = shared_->DescTextAlloc = n;
    written_[writtenCount_++] = &shared_->DescTextCount;
    written_[writtenCount_++] = &shared_->DescTextAlloc;
    for (int32_t i = 1; i <= n; ++i) {
        record_ = i;
        Text(descs[i]);
    }
    descs.Finish();
}

int32_t StockBinLoad::Run(bool stopAfterLibraries, int32_t* colourOut) {
    const int err = in_.Open(file_);
    if (err != 0) return kErrBinOpen;
    // Taken from the file's own path before reading, because Files needs it.
    folder_ = StockFolderText(StockFolderBytes(file_));
    in_.Start();
    if (const size_t have = in_.Buffered(); have < 6) {
        // A short file that does not even begin like a binary stock is left to the text reader.
        const uint8_t* h = in_.Take(have);
        const size_t n = std::min<size_t>(have, 5);
        // Only the bytes present are compared, so a file of "Stk" alone, or an empty one, reports
        // kErrBinShort, while any other short file reports kErrBinHeader.
        const bool begins = std::equal(h, h + n, "StkB0") || std::equal(h, h + n, "StkZ0");
        RaiseError(begins ? kErrBinShort : kErrBinHeader);
    }
    const uint8_t* h = in_.Take(6);
    std::copy(h, h + 6, header_);
    const bool plain = std::equal(h, h + 4, "StkB");
    compressed_ = std::equal(h, h + 4, "StkZ");
    // Accepts "StkB" or "StkZ", then '0', then one digit.
    if ((!plain && !compressed_) || h[4] != '0' || h[5] < '0' || h[5] > '9') RaiseError(kErrBinHeader);
    version_ = h[5] - '0';
    if (version_ > kMaxVersion) RaiseError(kErrBinVersion);
    // The header is read as plain bytes; only what follows it is inflated.
    if (compressed_) in_.StartCompressed();

    Languages();
    Texts();
    Enter("picture height");
    int32_t height = Number();
    if (height < kMinPictureHeight || height > kMaxPictureHeight) {
        const int32_t taken = std::clamp(height, kMinPictureHeight, kMaxPictureHeight);
        RaiseMessage("%s: picture height %d is outside %d to %d, %d taken", file_, static_cast<int>(height),
                     static_cast<int>(kMinPictureHeight), static_cast<int>(kMaxPictureHeight), static_cast<int>(taken));
        height = taken;
    }
    shared_->PictureHeight = height;
    // Three bytes, lowest first: 10, 20 and 30 give 0x1E140A.
    const uint8_t* rgb = in_.Take(3);
    const int32_t colour = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
    Authors();
    Libraries();
    // With stopAfterLibraries only the languages, texts, height, colour, authors and libraries are
    // read; the trailer and the references are not checked.
    if (!stopAfterLibraries) {
        Categories();
        Files();
        Entries();
        DescKeys();
        DescValues();
        DescTexts();
        Enter("end");
        // For a compressed body the stream must end here. Bytes after it are only logged: none, or
        // the six header bytes again, pass without a message.
        if (compressed_) {
            in_.ExpectStreamEnd();
            // No trailer, or the header again: both are stocks the writers made.
            uint8_t trailer[6];
            const size_t after = in_.BytesAfterStream(trailer, 6);
            if (after != 0 && (after != 6 || !std::equal(trailer, trailer + 6, header_)))
                RaiseMessage("%s: end: %s after the compressed body, kept as it is", file_,
                             after > 6 ? "more than six bytes" : "a trailer that is not the header");
        } else {
            // Fewer than six bytes: the file was cut; six others: it was not written whole.
            const uint8_t* trailer = in_.Take(6);
            // Take raises when fewer than six bytes are left, so this comparison only sees six
            // bytes.
            if (!std::equal(trailer, trailer + 6, header_)) RaiseError(kErrBinTrailer);
        }
    }
    if (!stopAfterLibraries) CheckReferences();
    // colourOut is written only when the whole load succeeded.
    if (colourOut != nullptr) *colourOut = colour;
    return 0;
}

// Values outside 0 to the matching count are kept in the entries. Each kind is logged once, with
// how many entries have it and the first one; file index 0x7FFF is exempt.
void StockBinLoad::CheckReferences() const {
    const int32_t count = shared_->StockCount;
    StockTable<StockEntry> stock(kTableStock);
    const int32_t last = stock.Last(count);
    struct Odd {
        const char* what;
        int32_t entry = 0, value = 0, times = 0;
    } odd[] = {{"an author"}, {"a stock file"}, {"a description number"}};
    auto note = [](Odd& o, int32_t entry, int32_t value) {
        // Only the first offending entry and value are kept; later ones are only counted.
        if (o.times++ == 0) o.entry = entry, o.value = value;
    };
    for (int32_t i = 1; i <= last; ++i) {
        const StockEntry& e = stock[i];
        if (e.Author < 0 || e.Author > shared_->AuthorCount) note(odd[0], i, e.Author);
        if (e.FileIndex != 0x7FFF && (e.FileIndex < 0 || e.FileIndex > shared_->StockFileCount))
            note(odd[1], i, e.FileIndex);
        if (e.DescNumber < 0 || e.DescNumber > shared_->DescTextCount) note(odd[2], i, e.DescNumber);
    }
    for (const Odd& o : odd)
        if (o.times > 0)
            RaiseMessage("%s: entries: %d name %s the stock does not hold (the first: entry %d, %d)", file_,
                         static_cast<int>(o.times), o.what, static_cast<int>(o.entry), static_cast<int>(o.value));
}

// The language table was never re-dimensioned, so only its count goes back to 0. Each table listed
// in sized_ is re-dimensioned to 0 through its descriptor, when it has a descriptor and a redim
// function.
void StockBinLoad::Undo() {
    for (int i = 0; i < writtenCount_; ++i) *written_[i] = 0;
    shared_->PictureHeight = savedHeight_;
    for (int i = 0; i < sizedCount_; ++i) {
        LvArrayDesc* d = Binding().arrays[sized_[i]];
        if (d != nullptr && d->redim != nullptr) d->redim(d, 0);
    }
}

// Every code not named here, such as the per-table sizing codes, falls to the default reason.
const char* BinReason(int32_t code) {
    switch (code) {
    case kErrBinRead: return "reading failed";
    case kErrBinShort: return "the data ends early";
    case kErrBinHeader: return "it does not begin like a binary stock";
    case kErrBinVersion: return "a version this reader does not know";
    case kErrBinCount: return "a count or length more than the rest of the file can hold";
    case kErrBinNumber: return "a number that begins with a byte above 0xF0";
    case kErrBinPathForm: return "a path form this reader does not know";
    case kErrBinTrailer: return "the trailer does not repeat the header";
    case kErrBinZData: return "the compressed body is damaged";
    case kErrBinZStream:
    case kErrBinZBuffer:
    case kErrBinZOther: return "the compressed body cannot be inflated";
    case kErrBinZMemory:
    case kErrBinWindow:
    case kErrBinZWindow: return "no memory";
    case kErrBinBodyEnd: return "the compressed body goes on past its last field";
    case kErrBinBodyLarge: return "the compressed body inflates past 128 MiB";
    case kErrBinTables: return "the tables would take more than 256 MiB";
    case kErrBinNameLong: return "an entry name longer than 1,023 characters, which no reader takes";
    default: return "no memory for the table, or too many records";
    }
}

// The count in parentheses appears only for kErrBinCount and kErrBinNameLong; the record number
// appears only once a record has been entered.
void StockBinLoad::Report(int32_t code) const {
    char count[48] = "";
    if (code == kErrBinCount || code == kErrBinNameLong)
        std::snprintf(count, sizeof count, " (%lld)", static_cast<long long>(lastCount_));
    if (record_ > 0)
        RaiseMessage("%s: %s, record %d: %s%s (%d)", file_, table_, static_cast<int>(record_), BinReason(code), count,
                     static_cast<int>(code));
    else
        RaiseMessage("%s: %s: %s%s (%d)", file_, table_, BinReason(code), count, static_cast<int>(code));
}

}  // namespace
}  // namespace lvk

using namespace lvk;

// A stopFlag that is not 0 ends the load after the libraries. Errors raised inside Run come back
// through RecoveryPoint as a negative result, and nothing is thrown past this function.
LvResult LoadStockBin(const char* file, int16_t stopFlag, int32_t* backgroundOut) noexcept {
    SharedState* shared = Shared();
    if (shared == nullptr) return kErrBinLanguages;
    StockBinLoad* load = new (std::nothrow) StockBinLoad(file, shared);
    if (load == nullptr) return kErrBinWindow;
    const int32_t result =
        RecoveryPoint(kErrBinWindow, [&]() -> int32_t { return load->Run(stopFlag != 0, backgroundOut); });
    // Undo runs on every failure, even when nothing had been written yet.
    if (result < 0) {
        load->Undo();
        // A file that is not there or not a stock at all is the caller's to say.
        if (result != kErrBinOpen && result != kErrBinHeader) load->Report(result);
    }
    delete load;
    return result;
}
