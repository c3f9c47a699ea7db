/*
 * Keeps the shared translation table and reads texts from it. AllocLangText appends an entry and
 * marks the table unsorted. FindLangText sorts entries 1..count again when the table is unsorted
 * or the count has changed since the last sort, then searches them by binary search. LookupText
 * splits an ending off the default, finds the key, picks the current language's text through
 * PickLangText and puts the ending back. GetText removes ampersands, FormatText fills the "%n"
 * placeholders, and the error helpers build keys "E<number>" around the engine's own texts.
 */
#include "program/core/texts/lang_texts.h"

#include <algorithm>
#include <charconv>
#include <new>

#include "platform/text.h"
#include "program/core/binding/engine_calls.h"
#include "program/core/texts/number_text.h"
#include "program/core/state/program_state.h"
#include "program/core/texts/access_marks.h"

namespace yov {

namespace {

constexpr size_t kMaxKeyLength = 10;

// The entries 1..count that really exist: the engine writes the count itself.
int32_t usableTextCount() {
    // Index 0 is never an entry, so the count is capped at length − 1: a count of 50 with an array
    // of length 40 gives 39.
    const ProgramState& st = programState();
    return std::clamp(st.Shared.LangTextCount, 0, std::max(0, st.Arrays.LangTexts.length() - 1));
}

int32_t currentLanguage() {
    const uint8_t lang = programState().Shared.CurrentLanguage;
    // A language index beyond the slots falls back to 0, the general text.
    return lang < kLanguageSlots ? lang : 0;
}

std::u16string expandEscapes(std::u16string_view t) {
    std::u16string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        // A lone backslash at the end is copied as it is.
        if (t[i] != u'\\' || i + 1 >= t.size()) {
            out += t[i];
            continue;
        }
        switch (t[i + 1]) {
        case u'n': out += u"\r\n"; break;
        case u't': out += u'\t'; break;
        case u',': out += u';'; break;
        case u'\\': out += u'\\'; break;
        case u'<': out += u'('; break;
        case u'>': out += u')'; break;
        case u'+': out += u'{'; break;
        case u'-': out += u'}'; break;
        // An unknown escape keeps its backslash, and the loop then reads the next character
        // normally: "\q" stays "\q", while "a\,b" becomes "a;b".
        default: out += t[i]; continue;  // the next character is read as any other
        }
        ++i;
    }
    return out;
}

}  // namespace

int32_t AllocLangText() {
    ProgramState& st = programState();
    SharedState& sh = st.Shared;
    const int32_t n = sh.LangTextCount + 1;
    // Grows when the new index passes the recorded allocation or would not fit the array; the new
    // capacity is at least 10 more than before: allocation 20 and count 20 give n = 21 and
    // capacity 30.
    if (n > sh.LangTextAlloc || n >= st.Arrays.LangTexts.length()) {
        const int32_t capacity = std::max(sh.LangTextAlloc + 10, n);
        // On failure the count is left unchanged.
        if (!st.Arrays.LangTexts.redim(capacity)) throw std::bad_alloc();
        sh.LangTextAlloc = capacity;
    }
    sh.LangTextCount = n;
    st.log.LangTextsSorted = 0;
    return n;
}

void SortLangTexts() {
    ProgramState& st = programState();
    const int32_t count = usableTextCount();
    // Stable like the exchange sort it stands for, so equal keys keep their order.
    if (count > 1) {
        std::stable_sort(st.Arrays.LangTexts.begin() + 1, st.Arrays.LangTexts.begin() + 1 + count,
                         [](const LangTextEntry& a, const LangTextEntry& b) { return a.Key < b.Key; });
    }
    st.log.LangTextsSorted = 1;
    // The count recorded here lets FindLangText notice entries added or removed without
    // AllocLangText.
    st.log.LangTextsSortedCount = st.Shared.LangTextCount;
}

void InvalidateLangTexts() { programState().log.LangTextsSorted = 0; }

int32_t FindLangText(std::u16string_view key) {
    ProgramState& st = programState();
    // A count changed without AllocLangText (the engine's binary reader) also needs a sort.
    if (st.log.LangTextsSorted == 0 || st.log.LangTextsSortedCount != st.Shared.LangTextCount) SortLangTexts();
    int32_t lo = 1;
    int32_t hi = usableTextCount();
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const std::u16string_view k = st.Arrays.LangTexts[mid].Key;
        if (k == key) return mid;
        if (key < k)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    // 0 can mean "not found" because index 0 is never an entry.
    return 0;
}

std::u16string LookupText(std::u16string_view key, std::u16string_view defaultText, int32_t flags) {
    // An empty key gives an empty text, not the default.
    if (key.empty()) return {};
    if (key.front() == u'=') return std::u16string(key.substr(1));
    if (key.size() > kMaxKeyLength) return std::u16string(key);
    std::u16string def(defaultText);
    // Without a default from the caller, the engine's English text is the default.
    if (def.empty()) def = engine_calls::defaultText(key);

    std::u16string stem = def;
    std::u16string suffix;
    if ((flags & kTextNoSplit) == 0) {
        const auto len = static_cast<int64_t>(def.size());
        int64_t p = plat::inStr(def, u":");
        // A colon counts only as the last or next-to-last character: for "Name:" or "Name: " the
        // stem is "Name" and the suffix is ":" or ": ".
        if (p != len && p != len - 1) p = 0;
        // " ..." and TAB count wherever they first appear: "Save as ..." splits into "Save as" and
        // " ...".
        if (p == 0) p = plat::inStr(def, u" ...");
        if (p == 0) p = plat::inStr(def, u"\t");
        if (p > 0) {
            stem = plat::left(def, p - 1);
            suffix = plat::mid(def, p);
        }
    }

    const int32_t i = FindLangText(key);
    // Without a translation the default comes back, or only its stem under kTextStemOnly.
    if (i == 0) return (flags & kTextStemOnly) != 0 ? stem : def;
    std::u16string text = PickLangText(programState().Arrays.LangTexts[i].Texts, stem, u"");
    if ((flags & kTextStemOnly) == 0) text += suffix;
    // Also converts "\n" found in the suffix or in a fallback, which expandEscapes never saw.
    return plat::replace(text, u"\\n", u"\r\n");
}

std::u16string CurrentLanguageCode() {
    const ProgramState& st = programState();
    const uint8_t lang = st.Shared.CurrentLanguage;
    // Language 0, or a language without an entry, has no code.
    return lang != 0 && st.Arrays.Languages.has(lang) ? st.Arrays.Languages[lang].Code : std::u16string();
}

std::u16string GetText(std::u16string_view key, std::u16string_view defaultText, int32_t flags) {
    // Only the low eight flag bits reach LookupText.
    return StripAmpersands(LookupText(key, defaultText, flags & 0xFF));
}

FormatArg::FormatArg(int32_t n) : text_(decimal(n)) {}
FormatArg::FormatArg(int64_t n) : text_(decimal(n)) {}
FormatArg::FormatArg(double v) {
    char buffer[32];
    // to_chars without a format gives the shortest text that reads back to the same value: 0.5
    // becomes "0.5". Thirty-two characters hold any double in this form.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    text_ = plat::widen(std::string_view(buffer, static_cast<size_t>(r.ptr - buffer)));
}

std::u16string FormatText(std::u16string_view key, std::span<const FormatArg> params) {
    std::u16string s = GetText(key);
    // A key without text gives the parameters joined by blanks: {5, "x"} gives "5 x".
    if (s.empty()) {
        for (size_t i = 0; i < params.size(); ++i) {
            if (i > 0) s += u' ';
            s += params[i].text();
        }
        return s;
    }
    size_t from = 0;
    while (true) {
        const size_t p = s.find(u'%', from);
        // A "%" at the very end, or none at all, ends the filling.
        if (p == std::u16string::npos || p + 1 >= s.size()) break;
        const char16_t c = s[p + 1];
        // "%0", "%%" or "%a" stay in the text; the search goes on after the "%".
        if (c < u'1' || c > u'9') {
            from = p + 1;
            continue;
        }
        const auto k = static_cast<size_t>(c - u'1');
        // Go on after what was inserted, so a parameter holding "%2" is never filled itself.
        if (k >= params.size()) {
            // A placeholder without a parameter is removed: "%1 of %3" with {"a", "b"} gives "a of
            // ".
            s.erase(p, 2);
            from = p;
        } else {
            s.replace(p, 2, params[k].text());
            from = p + params[k].text().size();
        }
    }
    return s;
}

std::u16string FormatText(std::u16string_view key, std::initializer_list<FormatArg> params) {
    return FormatText(key, std::span<const FormatArg>(params.begin(), params.size()));
}

std::u16string GetErrorNumberText(int32_t number, std::u16string_view item, int32_t line) {
    const std::u16string engineText = engine_calls::numberedText(number);
    // The engine's numbered text is the default of key "E<number>" (e.g. "E53"), taken without its
    // ending.
    const std::u16string text = GetText(u"E" + decimal(number), engineText, kTextStemOnly);
    // E1 is used without an item, E2 with an item and no line, E3 with both.
    if (item.empty()) return FormatText(u"E1", {number, text});
    if (line == 0) return FormatText(u"E2", {number, text, item});
    return FormatText(u"E3", {number, text, item, line});
}

std::u16string EngineErrorText(int32_t result, std::u16string_view item, int32_t line) {
    // Engine results are negative, so -53 reads text 53; INT32_MIN stays as it is because negating
    // it would overflow.
    const int32_t number = result < 0 && result != INT32_MIN ? -result : result;
    return GetErrorNumberText(number, item, line);
}

std::u16string EngineReasonText(int32_t result) {
    const int32_t number = result < 0 && result != INT32_MIN ? -result : result;
    const std::u16string text = GetText(u"E" + decimal(number), engine_calls::numberedText(number), kTextStemOnly);
    // The engine's stand-in for a number it has no text for.
    if (text.empty() || (text.rfind(u"Error ", 0) == 0 && plat::trim(text.substr(6)) == decimal(number))) return {};
    return text;
}

std::u16string PickLangText(const LvString (&texts)[kLanguageSlots], std::u16string_view fallback1,
                            std::u16string_view fallback2) {
    std::u16string_view t = texts[currentLanguage()];
    // An empty or "\" text in the current language falls back to the general text; a "\" there as
    // well returns fallback1 with its escapes unexpanded.
    if (t.empty() || t == u"\\") {
        t = texts[0];
        if (t == u"\\") return std::u16string(fallback1);
    }
    std::u16string result = expandEscapes(t);
    if (result.empty()) result = fallback1;
    if (result.empty()) result = fallback2;
    if (result.empty()) {
        // The language count is capped to the slots, so a count written by the engine cannot read
        // past the array.
        const int32_t count = std::clamp(programState().Shared.LanguageCount, 0, kLanguageSlots - 1);
        for (int32_t i = 1; i <= count; ++i) {
            // The first text found among languages 1..count is returned without its escapes
            // expanded.
            if (!texts[i].empty()) return texts[i];
        }
    }
    return result;
}

}  // namespace yov
