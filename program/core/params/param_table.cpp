/*
 * Keeps the name/value pairs of the parameter set being read, splits a line's ';'-separated items
 * into them, and looks them up by comma-separated alias lists. Pairs sit in parallel 1-based
 * Names/Values vectors up to Top, and the pairs up to Base belong to enclosing sets. WithParams
 * raises Base around a nested set and restores it afterwards, and ExtendBase lets '+', '-' and '#'
 * items reach below Base. Text that starts with '=' is first expanded by the engine into bracketed
 * items, and every syntax error is raised through the shared ParamParser. The same object also
 * keeps the growing list of script items and the stack of open block headers.
 */
#include "program/core/params/param_table.h"

#include <algorithm>
#include <cmath>

#include "lumvatek/shared.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/binding/engine_text.h"
#include "program/core/state/program_state.h"
#include "program/core/state/upper_calls.h"
#include "program/core/texts/lang_texts.h"
#include "program/core/texts/number_text.h"
#include "program/core/params/params_part.h"

namespace yov {
namespace {

// Message number passed with every error this table raises.
constexpr int32_t kErrMessage = 6002;
// Growth steps for the pair, item and block vectors: each grows to max(alloc, count - 1) plus its
// step, sized alloc + 1 for the unused element 0; the first pair makes Alloc 20 and the vectors 21
// long.
constexpr int32_t kPairGrowth = 20;
constexpr int32_t kItemGrowth = 100;
constexpr int32_t kBlockGrowth = 10;
// "*n" asks for train step text n, with n clamped to 0..12.
constexpr int32_t kHighestTrainText = 12;
// ExpandParamText's expansion: the bracketed items as written, no names looked up.
constexpr int32_t kExpandRaw = 0x40000000;

// Positions given to parser_.Look are 1-based, so the end is one past the last character; callers
// take its answer as a 1-based position, 0 when absent and negative on an error.
int32_t EndOf(std::u16string_view text) { return static_cast<int32_t>(text.size()) + 1; }

bool IsListEdge(char16_t c) { return c == u',' || c == u';'; }

}  // namespace

// Element 0 of out stays empty, at most strings.length() - 1 results are copied, and the count
// returned is the number actually copied, which can be below the engine's n.
int32_t ExpandThroughEngine(std::u16string_view pattern, int32_t flags, std::vector<std::u16string>& out) {
    SharedArray<LvString> strings;
    const EngineText text(pattern);
    int16_t direction = -1;  // no direction wanted
    const int32_t n = lv::ExpandS(text.get(), strings.desc(), flags, &direction);
    out.assign(1, std::u16string());
    for (int32_t i = 1; i <= n && i < strings.length(); ++i) out.push_back(strings[i]);
    return n < 0 ? n : static_cast<int32_t>(out.size()) - 1;
}

ParamTable& paramTable() { return *program().params->table; }

void ParamTable::ClearParams() {
    Top = Base;
    parser_.ParamPositionalOnly = 0;
}

void ParamTable::AddParam(std::u16string_view name, std::u16string_view value) {
    if (value.empty()) return;
    ++Top;
    if (Top > Alloc) {
        Alloc = std::max(Alloc, Top - 1) + kPairGrowth;
        Names.resize(static_cast<size_t>(Alloc) + 1);
        Values.resize(static_cast<size_t>(Alloc) + 1);
    }
    Names[static_cast<size_t>(Top)] = name;
    Values[static_cast<size_t>(Top)] = value;
}

void ParamTable::ParseParamItem(std::u16string_view item) {
    // Example: "SPEED=40" gives eq 6, name "SPEED" and value "40"; no '=' makes a flag, and '=' as
    // the first character is a syntax error.
    const int32_t eq = parser_.Look(item, 1, EndOf(item), u'=');
    if (eq < 0) parser_.Raise(kErrMessage, parser_.Text(u"PARMA") + u": " + std::u16string(item));
    std::u16string name;
    std::u16string value;
    if (eq == 0) {
        name = plat::ucase(plat::trim(item));
        if (name.empty()) return;
        value = u"\x01";  // the name is present
    } else if (eq == 1) {
        parser_.Raise(kErrMessage, parser_.Text(u"SYNE"));
    } else {
        name = plat::ucase(plat::trim(item.substr(0, static_cast<size_t>(eq - 1))));
        value = plat::trim(item.substr(static_cast<size_t>(eq)));
    }
    // Upper-cased before evaluation, and the mode suffix is taken from the evaluated name: "LIST+"
    // becomes mode '+' and name "LIST".
    name = parser_.EvalString(name);

    char16_t mode = 0;
    if (!name.empty() && (name.back() == u'-' || name.back() == u'+' || name.back() == u'#')) {
        mode = name.back();
        name.pop_back();
        name = plat::rtrim(name);
    }
    if (name.empty()) parser_.Raise(kErrMessage, parser_.Text(u"SYNE"));

    // A value wholly in parentheses loses them: "(a;b)" becomes "a;b", while "(a)(b)" keeps them
    // because the ')' found is not the last character.
    if (!value.empty() && value.front() == u'(' &&
        parser_.Look(value, 2, EndOf(value), u')') == static_cast<int32_t>(value.size())) {
        value = value.substr(1, value.size() - 2);
    }

    const int32_t last = std::min<int32_t>(Top, static_cast<int32_t>(Names.size()) - 1);
    const int32_t from = mode != 0 && ExtendBase >= 0 && ExtendBase < Base ? ExtendBase : std::max(Base, 0);
    // The first pair with the name wins: '-' puts the value in front, '+' appends, '#' keeps the
    // old value and a plain item replaces it, so "NAME=" empties the pair and GetParam then gives
    // its default.
    for (int32_t i = from + 1; i <= last; ++i) {
        if (Names[static_cast<size_t>(i)] != name) continue;
        std::u16string& old = Values[static_cast<size_t>(i)];
        switch (mode) {
        case u'-': old = value + old; break;
        case u'+': old += value; break;
        case u'#': break;
        default: old = value; break;
        }
        return;
    }
    // AddParam drops an empty value, so an empty item for a name not yet present leaves nothing.
    AddParam(name, value);
}

void ParamTable::ParseParamList(std::u16string_view text) {
    // A leading '=' hands the rest to the engine expansion instead of splitting on ';'.
    if (!text.empty() && text.front() == u'=') {
        ExpandParamText(text.substr(1));
        return;
    }
    if (!parser_.Balanced(text)) parser_.Raise(kErrMessage, parser_.Text(u"PARMA") + u": " + std::u16string(text));
    std::u16string rest(text);
    for (;;) {
        const int32_t p = parser_.Look(rest, 1, EndOf(rest), u';');
        if (p < 0) parser_.Raise(kErrMessage, parser_.Text(u"PARMA") + u": " + std::u16string(text));
        if (p == 0) {
            ParseParamItem(rest);
            return;
        }
        // Example: "A=1;(B=2;C=3)" gives p 4 and item "A=1", and the rest is unwrapped to
        // "B=2;C=3" for the next turn.
        const std::u16string item = rest.substr(0, static_cast<size_t>(p - 1));
        std::u16string next = plat::trim(std::u16string_view(rest).substr(static_cast<size_t>(p)));
        while (!next.empty() && next.front() == u'(' &&
               parser_.Look(next, 2, EndOf(next), u')') == static_cast<int32_t>(next.size())) {
            next = next.substr(1, next.size() - 2);
        }
        ParseParamItem(item);
        rest = std::move(next);
    }
}

void ParamTable::ParseParams(std::u16string_view text) {
    ClearParams();
    ParseParamList(text);
}

std::u16string ParamTable::GetParam(std::u16string_view aliases, std::u16string_view defaultText) {
    // "*3" returns train step text 3 and sets both indexes to -1; without a trainStepText hook it
    // returns "".
    if (!aliases.empty() && aliases.front() == u'*') {
        AliasIndex = -1;
        FoundIndex = -1;
        const int32_t n = std::clamp(plat::clampToInt32(plat::val(aliases.substr(1))), 0, kHighestTrainText);
        return upperCalls().trainStepText != nullptr ? upperCalls().trainStepText(n) : std::u16string();
    }
    const int32_t last = std::min<int32_t>(Top, static_cast<int32_t>(Names.size()) - 1);
    int32_t aliasNumber = 0;
    size_t from = 0;
    for (;;) {
        size_t comma = aliases.find(u',', from);
        if (comma == std::u16string_view::npos) comma = aliases.size();
        // Aliases are compared as written, neither trimmed nor upper-cased, against upper-case
        // names, so pass "SPEED,S", not "speed, s". With only S=40 set, SPEED misses, S matches
        // and AliasIndex becomes 2.
        const std::u16string_view alias = aliases.substr(from, comma - from);
        ++aliasNumber;
        // Only the current set, from Base + 1 on, is searched; ExtendBase plays no part here.
        for (int32_t i = std::max(Base, 0) + 1; i <= last; ++i) {
            if (Names[static_cast<size_t>(i)] != alias) continue;
            // An empty value hides the later ones and gives the default.
            if (Values[static_cast<size_t>(i)].empty()) {
                AliasIndex = 0;
                FoundIndex = 0;
                return std::u16string(defaultText);
            }
            AliasIndex = aliasNumber;
            FoundIndex = i;
            return Values[static_cast<size_t>(i)];
        }
        if (comma >= aliases.size()) break;
        from = comma + 1;
    }
    AliasIndex = 0;
    FoundIndex = 0;
    return std::u16string(defaultText);
}

int32_t ParamTable::Expand(std::u16string_view pattern, int32_t flags) {
    ExpandResult.assign(1, std::u16string());
    const int32_t n = ExpandThroughEngine(pattern, flags, ExpandResult);
    if (n < 0) parser_.Raise(kErrMessage, EngineErrorText(n));
    return std::min<int32_t>(n, static_cast<int32_t>(ExpandResult.size()) - 1);
}

void ParamTable::ExpandParamText(std::u16string_view text) {
    if (text.empty()) return;
    // The macro count goes into the flags together with kExpandRaw.
    const int32_t macros = programState().Shared.MacroCount;
    const int32_t n = Expand(text, macros | kExpandRaw);
    // The items are parsed as they come; keep the strings, the parsing may expand again.
    const std::vector<std::u16string> strings = ExpandResult;
    for (int32_t k = 1; k <= n; ++k) {
        std::u16string s = strings[static_cast<size_t>(k)];
        for (;;) {
            while (!s.empty() && IsListEdge(s.front())) s.erase(0, 1);
            while (!s.empty() && IsListEdge(s.back())) s.pop_back();
            if (s.empty()) break;
            // Each expanded string is a run of bracketed items: "[A=1],[B=2]" gives close 5 and
            // parses "A=1", then erasing "[A=1]" leaves ",[B=2]", whose ',' is stripped on the
            // next turn.
            if (s.front() != u'[') parser_.Raise(kErrMessage, parser_.Text(u"APMB"));
            const int32_t close = parser_.Look(s, 2, EndOf(s), u']');
            if (close <= 0) parser_.Raise(kErrMessage, parser_.Format(u"MISB", s));
            ParseParamItem(std::u16string_view(s).substr(1, static_cast<size_t>(close - 2)));
            s.erase(0, static_cast<size_t>(close));
        }
    }
}

std::u16string ParamTable::ExpandText(std::u16string_view text, int32_t flags) {
    // Empty text returns "" without calling the engine; the results are joined with ','.
    if (text.empty()) return {};
    const int32_t n = Expand(text, flags);
    std::u16string joined;
    for (int32_t k = 1; k <= n; ++k) {
        if (k > 1) joined += u',';
        joined += ExpandResult[static_cast<size_t>(k)];
    }
    return joined;
}

float ParamTable::GetParamNumber(std::u16string_view aliases, int32_t reference) {
    std::u16string s = GetParam(aliases, u"");
    if (s.empty()) {
        // Absent or empty: a reference whose top two bits are 10 means no default and gives 0, and
        // any other reference is returned as the number.
        const bool noDefault = (static_cast<uint32_t>(reference) & 0xC0000000u) == 0x80000000u;
        return noDefault ? 0.0f : static_cast<float>(reference);
    }
    double factor = 1;
    if (s.back() == u'%') {
        // Example: reference 200 with "50%" gives factor 2, so the result is 100.
        factor = static_cast<double>(static_cast<uint32_t>(reference) & 0x0FFFFFFFu) / 100;
        s.pop_back();
    }
    return static_cast<float>(parser_.HoldNumber(factor * parser_.EvalNumber(s).number(), s));
}

float ParamTable::GetParamOrRandom(std::u16string_view aliases, float defaultValue, std::u16string_view fallback) {
    float v = 0;
    try {
        // Reference 0 makes an absent value come back as 0, so the next source is tried.
        v = GetParamNumber(aliases, 0);
    } catch (...) {
        v = 0;
    }
    if (v == 0) v = defaultValue;
    // Errors from evaluating the fallback are not caught here.
    if (v == 0 && !fallback.empty()) v = static_cast<float>(parser_.EvalNumber(fallback).number());
    if (v == 0) v = DefaultSpeed;
    if (v == 0) {
        // For a fraction in [0, 1), r runs from 2 to under 12 and snaps to a whole number within
        // 0.22 of it: 6.1 gives 6, 7.8 gives 8, and 5.5 stays 5.5.
        const double r = 10 * paramDraws().fraction() + 2;
        const double whole = std::floor(r);
        const double f = r - whole;
        v = static_cast<float>(f < 0.22 ? whole : f > 0.78 ? whole + 1 : r);
    }
    return v;
}

void ParamTable::BlankFoundParam() {
    // Does nothing after a miss (0) or a train text (-1).
    if (FoundIndex > 0 && static_cast<size_t>(FoundIndex) < Values.size())
        Values[static_cast<size_t>(FoundIndex)].clear();
}

void ParamTable::WithParams(std::u16string_view text, const std::function<void()>& use) {
    // The destructor puts Base, Top and the positional flag back on every exit, exceptions
    // included, so the pairs parsed above the old Top are no longer searched.
    struct Restore {
        ParamTable& t;
        int32_t base;
        int32_t top;
        uint8_t positionalOnly;
        ~Restore() {
            t.Base = base;
            t.Top = top;
            t.parser_.ParamPositionalOnly = positionalOnly;
        }
    } restore{*this, Base, Top, parser_.ParamPositionalOnly};
    // Raising Base keeps the enclosing pairs out of reach of ClearParams and of plain look-ups.
    Base = Top;
    ParseParams(text);
    use();
}

int32_t ParamTable::AddScriptItem(std::u16string_view text, ScriptPosition at) {
    ++ItemCount;
    if (ItemCount > ItemAlloc) {
        ItemAlloc = std::max(ItemAlloc, ItemCount - 1) + kItemGrowth;
        Items.resize(static_cast<size_t>(ItemAlloc) + 1);
    }
    ScriptItem& item = Items[static_cast<size_t>(ItemCount)];
    // A reused element is reset, so the marks of an earlier read do not carry into the new item.
    item = ScriptItem{};
    item.Text = text;
    item.FileIndex = at.FileIndex;
    item.Line = at.Line;
    return ItemCount;
}

int32_t ParamTable::PushBlock(std::u16string_view text, ScriptPosition at) {
    ++BlockCount;
    if (BlockCount > BlockAlloc) {
        BlockAlloc = std::max(BlockAlloc, BlockCount - 1) + kBlockGrowth;
        Blocks.resize(static_cast<size_t>(BlockAlloc) + 1);
    }
    // The header is itself a script item; the block stack records its item index, which is also
    // returned.
    const int32_t index = AddScriptItem(text, at);
    Blocks[static_cast<size_t>(BlockCount)] = index;
    return index;
}

uint8_t ParamTable::BlockHasKind(std::u16string_view kinds) const {
    if (BlockCount < 1) return 0;
    // header[1] is the kind letter after '$': for "$L3" with kinds "SL" the answer is 2, and it is
    // 0 when no block is open, the header is short or the letter is not listed.
    const std::u16string& header = Items[static_cast<size_t>(Blocks[static_cast<size_t>(BlockCount)])].Text;
    if (header.size() < 2) return 0;
    const size_t at = kinds.find(header[1]);
    return at == std::u16string_view::npos ? 0 : static_cast<uint8_t>(std::min<size_t>(at + 1, 255));
}

void ParamTable::ClearItems() {
    // Only the counts are reset; the storage is kept, and AddScriptItem resets each element it
    // reuses.
    ItemCount = 0;
    BlockCount = 0;
}

void GetLanguageNames(std::vector<std::u16string>& names) {
    const ProgramState& st = programState();
    const int32_t count = std::clamp(st.Shared.LanguageCount, 0, kLanguageSlots - 1);
    names.assign(static_cast<size_t>(count) + 1, std::u16string());
    // Each code is looked up as a single alias in the current set, which leaves AliasIndex and
    // FoundIndex from the last look-up; entries beyond the Languages array stay "".
    for (int32_t i = 0; i <= count && i < st.Arrays.Languages.length(); ++i)
        names[static_cast<size_t>(i)] = paramTable().GetParam(st.Arrays.Languages[i].Code, u"");
}

}  // namespace yov
