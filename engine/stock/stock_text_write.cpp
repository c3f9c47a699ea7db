// SaveStock: the program's shared arrays written as a stock text file, key lines first,
// then the entries with their categories, then the description part.
//
// Texts go out with the 0x87 escape wherever a character would otherwise not read back as
// itself: above 255, U+0087, control characters, and the field separators and edge blanks
// of entry lines and "$DESC" headers, which the reader would take as syntax.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/events.h"
#include "engine/base/recovery.h"
#include "engine/stock/stock_codes.h"
#include "engine/stock/stock_file_out.h"
#include "engine/stock/stock_format.h"
#include "engine/stock/stock_index.h"
#include "lumvatek/exports.h"

namespace lvk {
namespace {

// Appends a field of an entry line or a "$DESC" header: units the reader would take as
// syntax (the characters of special, blanks at either end, a first character of first)
// are escaped as well.
void AppendField(std::string& out, std::u16string_view text, std::u16string_view special,
                 std::u16string_view first = {}) {
    // lead and trail bound the text without its edge blanks. In "  ab " lead is 2 and trail is 4,
    // so units 0, 1 and 4 are escaped. In an all-blank text lead equals its size, so every unit is
    // escaped.
    size_t lead = 0;
    while (lead < text.size() && text[lead] == u' ') ++lead;
    size_t trail = text.size();
    while (trail > lead && text[trail - 1] == u' ') --trail;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A unit of first counts only in position 0. Units not taken as syntax go through
        // AppendStockText, which applies the general escapes.
        const bool syntax = i < lead || i >= trail || special.find(c) != std::u16string_view::npos ||
                            (i == 0 && first.find(c) != std::u16string_view::npos);
        if (syntax)
            AppendHexEscape(out, c);
        else
            AppendStockText(out, text.substr(i, 1));
    }
}

// The first entry the reader's index gives for a "$DESC" name: keys are the names (and the
// parts before a "~") with "~" as unit 31, and a query's letters are upper-cased; of equal
// keys the lowest entry wins.
int32_t FirstKeyedEntry(const StockTable<StockEntry>& stock, int32_t count, std::u16string_view query) {
    // The query is keyed the way the index keys names: "~" becomes unit 31 and ASCII letters are
    // upper-cased. Stored names are compared with only "~" mapped.
    std::u16string q(query);
    for (char16_t& c : q) {
        if (c == u'~') c = 31;
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    }
    // Entries are scanned in order, so the first match is the lowest number. For query "rose" the
    // key is "ROSE": an entry named "ROSE~RED" fails on its full length of 8 but matches on its
    // part before "~", of length 4. A result of 0 means no entry matched.
    for (int32_t j = 1; j <= count; ++j) {
        const std::u16string& name = stock[j].Name;
        const size_t tilde = name.find(u'~');
        const auto sameKey = [&](size_t length) {
            if (length != q.size()) return false;
            for (size_t k = 0; k < length; ++k)
                if ((name[k] == u'~' ? char16_t{31} : name[k]) != q[k]) return false;
            return true;
        };
        if (sameKey(name.size()) || (tilde != std::u16string::npos && sameKey(tilde))) return j;
    }
    return 0;
}

std::string Narrow(std::u16string_view text) {
    std::string s;
    // Used only for the error message: units outside printable ASCII become "?".
    for (char16_t c : text) s += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    return s;
}

std::u16string Widen(const char* bytes) {
    std::u16string s;
    // Each byte becomes the unit of the same value, one unit per byte.
    for (const char* p = bytes; *p != 0; ++p) s += static_cast<char16_t>(static_cast<uint8_t>(*p));
    return s;
}

class StockTextWriter {
public:
    StockTextWriter(int32_t version, int32_t background, const LvArrayDesc* fileNames)
        : version_(version), background_(background), fileNames_(fileNames) {
        // The writer reads every array from the shared state, so without it the save raises.
        if (shared_ == nullptr) RaiseError(kErrStkOutBuffer);
        // Capped at kLanguageSlots - 1 because LanguagePairs walks slots 0 through languageCount_.
        languageCount_ = std::min(languages_.Last(shared_->LanguageCount), kLanguageSlots - 1);
    }

    // The stock part is written before the description part. The built text is moved out of out_.
    std::string Write() {
        StockPart();
        DescriptionPart();
        return std::move(out_);
    }

private:
    void EndLine() { out_ += "\r\n"; }
    // For example, CountLine("TXTCNT", 3) appends "$TXTCNT 3" followed by CR LF.
    void CountLine(const char* key, int32_t n) {
        out_ += '$';
        out_ += key;
        out_ += ' ';
        out_ += std::to_string(n);
        EndLine();
    }
    void Pair(const char* key, std::u16string_view text) {
        out_ += key;
        out_ += '=';
        AppendStockText(out_, text);
        out_ += ';';
    }
    void TextPair(const char* key, std::u16string_view text) {
        // An empty text writes no pair at all.
        if (!text.empty()) Pair(key, text);
    }
    void NumberPair(const char* key, int32_t n) {
        out_ += key;
        out_ += '=';
        out_ += std::to_string(n);
        out_ += ';';
    }
    void LanguagePairs(const LvString* texts) {
        // Slot 0 is included. A slot with no code, or with no text for that language, is left out.
        for (int32_t j = 0; j <= languageCount_; ++j) {
            const LvString& code = languages_[j].Code;
            if (code.empty() || texts[j].empty()) continue;
            AppendStockText(out_, code);
            out_ += '=';
            AppendStockText(out_, texts[j]);
            out_ += ';';
        }
    }
    // Writes the texts in a fixed order separated by ";", keeping empty ones as empty fields.
    void Positional(const char* keyword, std::initializer_list<const LvString*> texts) {
        out_ += keyword;
        bool firstText = true;
        for (const LvString* t : texts) {
            if (!firstText) out_ += ';';
            firstText = false;
            AppendStockText(out_, *t);
        }
        EndLine();
    }

    void StockPart();
    void EntryLine(int32_t i);
    void DescriptionPart();
    void Description(int32_t d, int32_t firstEntry);
    std::u16string_view DescName(int32_t i) const;

    int32_t version_;
    int32_t background_;
    const LvArrayDesc* fileNames_;
    SharedState* shared_ = Shared();
    StockTable<StockEntry> stock_{kTableStock};
    StockTable<StockFileEntry> files_{kTableFiles};
    StockTable<AuthorEntry> authors_{kTableAuthors};
    StockTable<LibInfoEntry> libs_{kTableLibInfos};
    StockTable<CategoryEntry> cats_{kTableCategories};
    StockTable<LanguageEntry> languages_{kTableLanguages};
    StockTable<LangTextEntry> texts_{kTableTexts};
    StockTable<DescKeyEntry> keys_{kTableDescKeys};
    StockTable<DescValueEntry> values_{kTableDescValues};
    StockTable<LvString> descs_{kTableDescTexts};
    int32_t languageCount_ = 0;
    std::string out_;
};

void StockTextWriter::StockPart() {
    // $LANG lines start at slot 1; slot 0 appears only among the pairs that LanguagePairs writes.
    for (int32_t i = 1; i <= languageCount_; ++i) {
        const LanguageEntry& l = languages_[i];
        Pair("$LANG K", l.Code);  // a line always starts with its keyword
        LanguagePairs(l.Names);
        TextPair("TR", l.LangTR);
        EndLine();
    }
    const int32_t textCount = texts_.Last(shared_->LangTextCount);
    CountLine("TXTCNT", textCount);
    for (int32_t i = 1; i <= textCount; ++i) {
        Pair("$TXT K", texts_[i].Key);
        LanguagePairs(texts_[i].Texts);
        EndLine();
    }
    CountLine("IMGY", shared_->PictureHeight);
    // The colour holds R in the low byte, then G, then B, so 0xFF8040 writes R=64, G=128 and
    // B=255. A zero background writes no line.
    if (background_ != 0) {
        NumberPair("$BACKGROUND R", background_ & 0xFF);
        NumberPair("G", (background_ >> 8) & 0xFF);
        NumberPair("B", (background_ >> 16) & 0xFF);
        EndLine();
    }
    const int32_t authorCount = authors_.Last(shared_->AuthorCount);
    CountLine("AUTHCNT", authorCount);
    for (int32_t i = 1; i <= authorCount; ++i) {
        const AuthorEntry& a = authors_[i];
        // Formats below 4 use the positional "$AUTH" line, which has no place for X, W, T or F.
        if (version_ < 4) {
            Positional("$AUTH ", {&a.Key, &a.ShortName, &a.Name, &a.Mail, &a.HomePage, &a.Description});
            continue;
        }
        Pair("$AUTHK K", a.Key);
        TextPair("S", a.ShortName);
        TextPair("N", a.Name);
        TextPair("E", a.Mail);
        TextPair("H", a.HomePage);
        TextPair("D", a.Description);
        TextPair("X", a.X);
        // A character field is written only when it holds something other than 0 or a blank. F is
        // a bare flag with no value.
        if (a.W != 0 && a.W != u' ') Pair("W", std::u16string_view(&a.W, 1));
        if (a.T != 0 && a.T != u' ') Pair("T", std::u16string_view(&a.T, 1));
        if (a.FLength != 0) out_ += "F;";
        EndLine();
    }
    const int32_t libCount = libs_.Last(shared_->LibInfoCount);
    CountLine("LIBCNT", libCount);
    for (int32_t i = 1; i <= libCount; ++i) {
        const LibInfoEntry& l = libs_[i];
        if (version_ < 4) {
            Positional("$LIB ", {&l.Key, &l.Name, &l.Author, &l.HomePage, &l.Description});
            continue;
        }
        Pair("$LIBK K", l.Key);
        TextPair("N", l.Name);
        TextPair("A", l.Author);
        TextPair("H", l.HomePage);
        TextPair("D", l.Description);
        EndLine();
    }
    out_ += "$TXTEND\r\n";
    const int32_t catCount = cats_.Last(shared_->CategoryCount);
    const int32_t stockCount = stock_.Last(shared_->StockCount);
    CountLine("CATCNT", catCount);
    CountLine("STOCKCNT", stockCount);

    // Each category goes out just before the first entry at or after its FirstEntry, in category
    // order among those due together. With FirstEntry values 3, 1, 3 and four entries, category 2
    // is written before entry 1, then categories 1 and 3 before entry 3. A category whose
    // FirstEntry lies beyond the last entry is never written.
    std::vector<bool> written(static_cast<size_t>(catCount) + 1, false);
    int32_t firstUnwritten = 1;
    for (int32_t i = 1; i <= stockCount; ++i) {
        for (int32_t c = firstUnwritten; c <= catCount; ++c) {
            if (written[static_cast<size_t>(c)] || cats_[c].FirstEntry > i) continue;
            const CategoryEntry& cat = cats_[c];
            NumberPair("$CAT L", cat.Level);
            TextPair("K", cat.Key);
            TextPair("T", cat.Text);
            LanguagePairs(cat.Names);
            EndLine();
            written[static_cast<size_t>(c)] = true;
        }
        while (firstUnwritten <= catCount && written[static_cast<size_t>(firstUnwritten)]) ++firstUnwritten;
        EntryLine(i);
    }
    out_ += "$ENDSTOCK\r\n\r\n";
}

void StockTextWriter::EntryLine(int32_t i) {
    const StockEntry& e = stock_[i];
    // Besides edge blanks, the name escapes ";" anywhere, and "$", "#", ";", "*" or "/" as its
    // first character.
    AppendField(out_, e.Name, u";", u"$#;*/");
    out_ += ';';
    // Writes two code units, with a blank standing for 0 or blank, then the U position. This gives
    // the reader its three units before "*" or ";".
    for (const char16_t code : {e.TypeLetter, e.WayLetter}) {
        if (code == 0 || code == u' ')
            out_ += ' ';
        else
            AppendField(out_, std::u16string_view(&code, 1), u";*");
    }
    out_ += e.UMark != 0 ? 'U' : ' ';
    // An author number outside the table writes no key, so the reader leaves Author at 0.
    if (e.Author > 0 && e.Author <= authors_.Last(shared_->AuthorCount)) {
        // The reader packs at most four characters, as LSetAuth keeps the last four.
        std::u16string_view key = authors_[e.Author].Key;
        if (key.size() > 4) key.remove_prefix(key.size() - 4);
        out_ += '*';
        // Key units are narrowed to bytes without any escaping.
        for (const char16_t c : key) out_ += static_cast<char>(c);
    }
    out_ += ';';
    // A macro line has no file field, and its text runs to the line end, so only edge blanks need
    // escaping.
    if (e.FileIndex == kMacroFileIndex) {
        out_ += "M;";
        AppendField(out_, e.Text2, u"");
        EndLine();
        return;
    }
    // A file the reader could not take back would make the whole file unreadable.
    const int32_t f = e.FileIndex;
    // The file must be in the file table with a kind that KindLetters knows. fileNames_ must be an
    // array of byte-string pointers that holds a non-null name at index f.
    const char* letters = f >= 1 && f <= files_.Last(shared_->StockFileCount) ? KindLetters(files_[f].Kind) : nullptr;
    const auto* names = fileNames_ != nullptr && fileNames_->elemSize == static_cast<int32_t>(sizeof(const char*))
                            ? static_cast<const char* const*>(fileNames_->data)
                            : nullptr;
    if (letters == nullptr || names == nullptr || f >= fileNames_->length || names[f] == nullptr)
        RaiseError(kErrStkEntryFile);
    out_ += letters;
    out_ += ';';
    // Each name byte becomes one unit, as Widen reads it.
    AppendField(out_, Widen(names[f]), u";");
    out_ += ';';
    AppendField(out_, e.Text2, u";");
    out_ += ';';
    // Text3 runs to the line end when read, so ";" needs no escape here.
    AppendField(out_, e.Text3, u"");
    EndLine();
}

void StockTextWriter::DescriptionPart() {
    const int32_t keyCount = keys_.Last(shared_->DescKeyCount);
    const int32_t valueCount = values_.Last(shared_->DescValueCount);
    const int32_t descCount = descs_.Last(shared_->DescTextCount);
    CountLine("DESCKEYCNT", keyCount);
    CountLine("DESCVALCNT", valueCount);
    CountLine("DESCCNT", descCount);
    for (int32_t k = 1; k <= keyCount; ++k) {
        const DescKeyEntry& key = keys_[k];
        Pair("$DESCKEY K", key.Key);
        LanguagePairs(key.Names);
        TextPair("U", key.Unit);
        TextPair("A", key.Abbrev);
        // Bit 0 of Flags gives S and bit 1 gives L; both pairs are always written.
        out_ += (key.Flags & 1) != 0 ? "S=Y;" : "S=N;";
        out_ += (key.Flags & 2) != 0 ? "L=Y;" : "L=N;";
        EndLine();
        // A FirstValue of 0 means the key has no values. Otherwise the value range is clamped to 1
        // through valueCount. A blank line closes each key block.
        if (key.FirstValue != 0) {
            for (int32_t v = std::max<int32_t>(key.FirstValue, 1); v <= std::min<int32_t>(key.LastValue, valueCount);
                 ++v) {
                const DescValueEntry& value = values_[v];
                Pair("$DESCVALUE K", value.Key);
                TextPair("S", value.S);
                LanguagePairs(value.Names);
                TextPair("A", value.Abbrev);
                EndLine();
            }
        }
        EndLine();
    }

    // The entries of each description, chained through their link fields in entry order.
    const int32_t stockCount = stock_.Last(shared_->StockCount);
    // For each description number, first and last hold the first and last entry linked so far; 0
    // means none yet.
    std::vector<int32_t> first(static_cast<size_t>(descCount) + 1, 0), last(first);
    for (int32_t i = 1; i <= stockCount; ++i) {
        StockEntry& e = stock_[i];
        const int32_t d = e.DescNumber;
        if (d < 1 || d > descCount) continue;
        // This overwrites the shared entries' SaveLink fields, and clearing each one first ends
        // every chain at 0. Entries 2, 5 and 7 with description 4 give first 2, links from 2 to 5
        // and from 5 to 7, and 7 keeps 0. Entries whose DescNumber lies outside 1 through
        // descCount are left alone.
        e.SaveLink = 0;
        if (last[static_cast<size_t>(d)] != 0)
            stock_[last[static_cast<size_t>(d)]].SaveLink = i;
        else
            first[static_cast<size_t>(d)] = i;
        last[static_cast<size_t>(d)] = i;
    }
    for (int32_t d = 1; d <= descCount; ++d) {
        // A description with no entry, or whose text has 3 units or fewer, is not written.
        if (first[static_cast<size_t>(d)] != 0 && descs_[d].size() > 3) Description(d, first[static_cast<size_t>(d)]);
    }
    out_ += "$ENDDESC\r\n";
}

// The name a "$DESC" header gives for entry i. The reader looks it up in the stock's index,
// which takes names of at most 128 characters: a longer one goes out as its part before "~"
// (under which the index files it too) when that part leads the reader back to this entry;
// otherwise the save is refused, since the file would not read back with its descriptions.
std::u16string_view StockTextWriter::DescName(int32_t i) const {
    const std::u16string& name = stock_[i].Name;
    // Names of up to kMaxStockName characters are given whole.
    if (name.size() <= static_cast<size_t>(kMaxStockName)) return name;
    const size_t tilde = name.find(u'~');
    // Requiring tilde > 0 keeps the part from being empty.
    if (tilde != std::u16string::npos && tilde > 0 && tilde <= static_cast<size_t>(kMaxStockName)) {
        const std::u16string_view part(name.data(), tilde);
        if (FirstKeyedEntry(stock_, stock_.Last(shared_->StockCount), part) == i) return part;
    }
    // The message shows at most the first 40 bytes of the name.
    RaiseMessage(
        "SaveStock: entry %d, \"%.40s...\": a name of %d characters has a description, and no part of it "
        "of at most %d that a description line can give",
        static_cast<int>(i), Narrow(name).c_str(), static_cast<int>(name.size()), kMaxStockName);
    RaiseError(kErrStkNameTooLong);
}

void StockTextWriter::Description(int32_t d, int32_t firstEntry) {
    out_ += "$DESC ";
    // Names are separated by ",", and a "," or a blank anywhere in a name is escaped so the reader
    // does not split there.
    for (int32_t i = firstEntry; i != 0; i = stock_[i].SaveLink) {
        if (i != firstEntry) out_ += ',';
        AppendField(out_, DescName(i), u", ");
    }
    EndLine();
    // Attribute lines end in CR, then the separator "%%", then body lines ending in CR LF.
    const std::u16string_view text = descs_[d];
    bool body = false;
    size_t at = 0;
    // Lines end at CR, LF or CR LF. Until the body starts, lines beginning with "%" are attributes
    // written as they stand. A "%%" line starts the body and is itself dropped. Any other line, an
    // empty one included, also starts the body. Empty lines are never written.
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
        const std::u16string_view line = text.substr(at, end - at);
        at = end;
        if (at < text.size() && text[at] == u'\r') ++at;
        if (at < text.size() && text[at] == u'\n') ++at;
        if (!body && line == u"%%") {
            body = true;
            continue;
        }
        if (!body && !line.empty() && line[0] == u'%') {
            AppendStockText(out_, line);
            EndLine();
            continue;
        }
        body = true;
        if (line.empty()) continue;
        // Body lines escape edge blanks and a first "$", "%", tab or blank, so the reader takes
        // each one back as text.
        AppendField(out_, line, u"", u"$%\t ");
        EndLine();
    }
    // A blank line ends the description.
    EndLine();
}

}  // namespace
}  // namespace lvk

using namespace lvk;

LvResult SaveStock(int32_t formatVersion, const char* file, int32_t background, const LvArrayDesc* fileNames) noexcept {
    // The whole text is built before WriteStockFile is called, so an error raised while building
    // it writes nothing.
    return RecoveryPoint(kErrStkOutBuffer, [&]() -> int32_t {
        const std::string text = StockTextWriter(formatVersion, background, fileNames).Write();
        return WriteStockFile(file, text);
    });
}
