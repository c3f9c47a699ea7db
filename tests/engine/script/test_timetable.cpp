// Logical lines out of physical ones: comments, "$" lines, strings, continuations,
// "%" macros and conditionals against options.
#include <gtest/gtest.h>

#include <utility>

#include "tt_fixture.h"

using namespace tt_test;

namespace {

// Checks how the timetable reader turns physical text into logical lines. Each case sets named
// options with SetTtOption, opens a text source with OpenTtFile, then drains it with the fixture's
// ReadAll or with direct GetTtLine calls. The table-driven cases compare every produced line and
// the code that ends the read. The other tests cover every condition operator, options changed
// between lines, the name limits of SetTtOption, InitTtRead dropping options and macros, and the
// value and line number reported for each line.
struct OptionSetting {
    const char* name;
    int32_t value;
};

// One table row. Options are applied in order before the text is opened, and lines lists the
// logical lines in the order GetTtLine yields them.
struct LineCase {
    const char* name;
    const char* text;
    std::vector<OptionSetting> options;
    std::vector<std::string> lines;
    // The default -1 is what GetTtLine returns at end of input. No row here overrides it, so every
    // case must read to the end without an error.
    int32_t code = -1;  // how the reading ends
};

// The parameterized fixture is also used by the plain TEST_F tests below, which never call
// GetParam.
class TimetableLines : public ReaderTest<::testing::TestWithParam<LineCase>> {};

TEST_P(TimetableLines, ReadsAsExpected) {
    const LineCase& c = GetParam();
    for (const OptionSetting& o : c.options) {
        LvText name(U(o.name));
        // The name "=" is accepted as an option; the DefaultOptionValue case shows that it sets
        // the value an unset option reads as.
        ASSERT_EQ(SetTtOption(name.get(), o.value), 0);
    }
    LvText text(U(c.text));
    // The 7 is the value GetTtLine hands back with every line of this source, as
    // ValueAndLineOfEachLine shows with 42.
    ASSERT_EQ(OpenTtFile("script.ttt", 7, text.get()), 0);
    const ReadResult r = ReadAll();
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.code, c.code);
}

// A few rows need a trace. In AndAndReadsBothSides, B must be set even though A is 0. Without it
// the read would stop with the not-set error, and the false condition leaves one empty line. In
// DefaultLetters, y, t, J, d and i select their digits and the others do not, giving "13579".
const LineCase kLineCases[] = {
    {"LastLineWithoutLineFeed", "abc", {}, {"abc"}},
    {"EmptyLines", "\n\na\n", {}, {"", "", "a"}},
    {"OnlyBlanksIsNoLine", "   ", {}, {}},
    {"TrailingBlanksAfterLastLineFeed", "a\n  \t", {}, {"a"}},
    {"BlankLineInsideStillALine", "a\n  \nb\n", {}, {"a", "", "b"}},
    {"LeadingBlanksDropped", "   a  b \n", {}, {"a  b "}},
    {"Continuation", "a \\\n   b\n", {}, {"a b"}},
    {"ContinuationTrimsTrailingBlanks", "a   \\\nb\n", {}, {"a b"}},
    {"BackslashOtherwiseKept", "a\\b\\{\n", {}, {"a\\b\\{"}},
    {"TabIsBlankAndCrDropped", "a\tb\r\n", {}, {"a b"}},
    {"PercentPercent", "50%%\n", {}, {"50%"}},
    {"PercentDigit", "a%1b\n", {}, {"a%1b"}},
    {"PercentAtEnd", "a%", {}, {"a%"}},
    {"CommentLines",
     "# one\n* two\n/ three\n; four\n   # five\n",
     {},
     {"# one", "* two", "/ three", "; four", "# five"}},
    {"CommentLineKeepsMacrosAndBraces", "# %DEF(A=1) {x} %%\n", {}, {"# %DEF(A=1) {x} %%"}},
    {"InfoLineVerbatim", "$INFO a /* b */ {c}\n", {}, {"$INFO a /* b */ {c}"}},
    {"InfoAnyCase", "$info  x\n", {}, {"$info  x"}},
    {"DollarLineProcessed", "$SECT a /* b */\n", {}, {"$SECT a "}},
    {"DollarWordAlone", "$END\nx\n", {}, {"$END", "x"}},
    {"BlockComment", "a/*x*/b\n", {}, {"ab"}},
    {"BlockCommentAcrossLines", "a/* x\ny */b\n", {}, {"ab"}},
    {"BlockCommentToEnd", "ab /* never closed\n", {}, {"ab "}},
    {"SlashKept", "a/b\n", {}, {"a/b"}},
    {"SlashAtEnd", "a/", {}, {"a/"}},
    {"String", "x=\"a /* b */ {c}\" y\n", {}, {"x=\"a /* b */ {c}\" y"}},
    {"StringEscapedQuote", "\"a\\\"b\"\n", {}, {"\"a\\\"b\""}},
    {"StringJoinsLines", "\"a\\\nb\"\n", {}, {"\"ab\""}},
    // Macros.
    {"DefinitionYieldsNothing", "%DEF(A=hello)\n%A world\n", {}, {"", "hello world"}},
    {"DefinitionKeywords", "%define(A=1)%DEFMAC(B=2)%Def(C=3)%A%B%C\n", {}, {"123"}},
    {"SemicolonEndsName", "%DEF(A=1)%A;2\n", {}, {"12"}},
    {"OtherTerminatorKept", "%DEF(A=1)%A-2\n", {}, {"1-2"}},
    {"UnknownNameDropsTerminator", "x%FOO;y%BAR z\n", {}, {"xyz"}},
    {"UnknownNameAtLineEndJoinsLines", "x%FOO\ny\n", {}, {"xy"}},
    {"ExpandedAtDefinition", "%DEF(A=1)%DEF(B=%A%A)%DEF(A=2)%B\n", {}, {"11"}},
    {"StarredExpandedAtUse", "%DEF(A=1)%*DEF(B=%A%A)%DEF(A=2)%B\n", {}, {"22"}},
    {"Arguments", "%*DEF(M(x,y)=<%x|%y>)%M(1,2)\n", {}, {"<1|2>"}},
    {"ArgumentsWithParentheses", "%*DEF(M(x,y)=[%x;%y])%M((a,b),c)\n", {}, {"[(a,b)c]"}},
    {"MissingArgumentYieldsNothing", "%*DEF(M(x,y)=[%x%y;])%M(1)\n", {}, {"[1]"}},
    {"EmptyParameterEntriesSkipped", "%*DEF(M(,x,,y,)=%x%y)%M(1,2)\n", {}, {"12"}},
    {"ParameterOfOuterMacro", "%*DEF(I(y)=<%y>)%*DEF(O(x)=%I(%x))%O(7)\n", {}, {"<7>"}},
    {"InnerParameterHidesOuter", "%*DEF(I(x)=<%x>)%*DEF(O(x)=%I(8)%x)%O(7)\n", {}, {"<8>7"}},
    {"FirstOfTwoParametersOfOneName", "%*DEF(M(x,x)=%x)%M(1,2)\n", {}, {"1"}},
    {"ParameterGoneWithItsBody", "%*DEF(I(y)=%y)%*DEF(O=%I(5)%y)%O\n", {}, {"5"}},
    {"NestedMacroInArgument", "%DEF(A=a)%*DEF(M(x)=[%x])%M(%A;)\n", {}, {"[a]"}},
    {"BodyAcrossLines", "%*DEF(M=a\nb)%M\n", {}, {"a", "b"}},
    {"ParameterAtEndOfBody", "%*DEF(M(x)=<%x)%M(1)\n", {}, {"<1"}},
    {"MacroAtEndOfBody", "%DEF(A=a)%*DEF(M=<%A)%M;\n", {}, {"<a"}},
    {"NewestDefinitionWins", "%DEF(A=1)%DEF(A=2)%A\n", {}, {"2"}},
    {"SelfReferenceMeansEarlierDefinition", "%DEF(A=1)%DEF(A=<%A>)%A\n", {}, {"<1>"}},
    {"MacroNamesCaseSensitive", "%DEF(A=1)%a;x\n", {}, {"x"}},
    {"DefinitionInSkippedTextTakesEffect", "{0?%DEF(A=1)}%A\n", {{"=", 0}}, {"1"}},
    // Conditionals.
    {"ThenPart", "{X?yes?no}\n", {{"X", 1}}, {"yes"}},
    {"ElsePart", "{X?yes?no}\n", {{"X", 0}}, {"no"}},
    {"FalseWithoutElse", "a{X?yes}b\n", {{"X", 0}}, {"ab"}},
    {"BareCondition", "a{X}b\n", {{"X", 5}}, {"ab"}},
    {"DefaultAfterEquals", "{X=1?a}\n", {}, {"a"}},
    {"DefaultLetters", "{A=y?1}{B=N?2}{C=t?3}{D=o?4}{E=J?5}{F=h?6}{G=d?7}{H=f?8}{I=i?9}\n", {}, {"13579"}},
    {"SetOptionBeatsDefault", "{X=1?a?b}\n", {{"X", 0}}, {"b"}},
    {"DefaultOptionValue", "{X?a?b}\n", {{"=", 1}}, {"a"}},
    {"AndAndReadsBothSides", "{A&&B?x}\n", {{"A", 0}, {"B", 1}}, {""}},
    {"ConditionSpansLines", "a{X?b\nc?d\ne}f\n", {{"X", 1}}, {"ab", "cf"}},
    {"SkippedTextSpansLines", "a{X?b\nc?d\ne}f\n", {{"X", 0}}, {"ad", "ef"}},
    {"NestedConditionalsSkipped", "{X?{Y?a?b}?c}\n", {{"X", 0}, {"Y", 1}}, {"c"}},
    {"NestedConditionalsTaken", "{X?{Y?a?b}?c}\n", {{"X", 1}, {"Y", 0}}, {"b"}},
    {"StringInSkippedText", "{X?\"?}\"?c}\n", {{"X", 0}}, {"c"}},
    {"OptionNamesCaseSensitive", "{x=0?a?b}\n", {{"X", 1}}, {"b"}},
    {"MacroInCondition", "%DEF(C=X>1)%*DEF(T=yes){%C?%T?no}\n", {{"X", 2}}, {"yes"}},
};

// Each row's name becomes the test name, so names must be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(Lines, TimetableLines, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every operator of a condition: "{expression?T?F}".
struct ConditionCase {
    // Wrapped as "{expression?T?F}", so the single line read is "T" or "F".
    const char* expression;
    bool expected;
};

class TimetableConditions : public TimetableLines {};

TEST_F(TimetableConditions, EveryOperator) {
    // Among the cases: "5&3==1" is false while "(5&3)==1" is true, because == binds tighter than
    // &, so 5&(3==1) is 5&0. "(2&&3)==-1" shows a true && yields -1. "2147483647+1<0" shows
    // addition wrapping.
    const ConditionCase cases[] = {
        {"1+2*3==7", true},
        {"(1+2)*3==9", true},
        {"7/2==3", true},
        {"-7/2==-3", true},
        {"10-2-3==5", true},
        {"1<2", true},
        {"2<1", false},
        {"2<=2", true},
        {"3<=2", false},
        {"3>2", true},
        {"2>=3", false},
        {"3>=3", true},
        {"1!=1", false},
        {"1!=2", true},
        {"1=1", true},
        {"1==2", false},
        {"!0", false},
        {"!5", true},
        {"!-5==-1", true},
        {"++1", true},
        {"--1==1", true},
        {"-+-1==1", true},
        {"(5&3)==1", true},
        {"5&3==1", false},
        {"(5|2)==7", true},
        {"0|0", false},
        {"2&&0", false},
        {"2&&3==-1", false},
        {"(2&&3)==-1", true},
        {"0||3", true},
        {"0||0", false},
        {"(1<2)==-1", true},
        {"X=1", true},
        {"X==1", false},
        {"Y==1", true},
        {"Y = 1", true},
        {"2147483647+1<0", true},
        {"  1 +  1 == 2 ", true},
        {"Y*3==3", true},
    };
    LvText y(u"Y");
    ASSERT_EQ(SetTtOption(y.get(), 1), 0);
    // Setting "=" to 0 below makes the unset X read as 0 in "X==1", while "X=1" supplies its own
    // default of 1.
    LvText x(u"X0");  // X itself stays unset, so "X=1" takes its default
    ASSERT_EQ(SetTtOption(x.get(), 0), 0);
    LvText def(u"=");
    ASSERT_EQ(SetTtOption(def.get(), 0), 0);
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.expression);
        // Each expression gets a fresh source, read to its end before the next one opens.
        LvText text(U(std::string("{") + c.expression + "?T?F}\n"));
        ASSERT_EQ(OpenTtFile("c", 0, text.get()), 0);
        const ReadResult r = ReadAll();
        // The trailing line feed ends the one line, so any second line or none at all means the
        // condition was misparsed.
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_EQ(r.lines[0], c.expected ? "T" : "F");
    }
}

// The option changes after the first line is read and before the second. The second line shows
// "b", so each condition takes the option's value at the time its line is read, not when the file
// is opened.
TEST_F(TimetableLines, OptionsSetBetweenLines) {
    LvText text(u"{X?a?b}\n{X?a?b}\n");
    LvText x(u"X");
    ASSERT_EQ(SetTtOption(x.get(), 1), 0);
    ASSERT_EQ(OpenTtFile("s", 0, text.get()), 0);
    LvText buffer = LvText::Buffer(64);
    int32_t value = 0, line = 0;
    // GetTtLine returns the line's length, 1 here for "a".
    ASSERT_EQ(GetTtLine(buffer.get(), &value, &line), 1);
    EXPECT_EQ(buffer.get()[0], u'a');
    ASSERT_EQ(SetTtOption(x.get(), 0), 0);
    ASSERT_EQ(GetTtLine(buffer.get(), &value, &line), 1);
    EXPECT_EQ(buffer.get()[0], u'b');
    // Both lines are consumed, so the third call reports end of input.
    EXPECT_EQ(GetTtLine(buffer.get(), &value, &line), -1);
}

// The empty name and a null pointer give one code. 128 characters is the longest name taken, and
// 129 gives another code.
TEST_F(TimetableLines, SetTtOptionRefusesBadNames) {
    LvText empty(u"");
    EXPECT_EQ(SetTtOption(empty.get(), 1), -11601);
    EXPECT_EQ(SetTtOption(nullptr, 1), -11601);
    LvText longest(std::u16string(128, u'A'));
    EXPECT_EQ(SetTtOption(longest.get(), 1), 0);
    LvText tooLong(std::u16string(129, u'A'));
    EXPECT_EQ(SetTtOption(tooLong.get(), 1), -11602);
}

TEST_F(TimetableLines, OptionsAndMacrosGoWithInitTtRead) {
    LvText x(u"X");
    ASSERT_EQ(SetTtOption(x.get(), 1), 0);
    LvText first(u"%DEF(A=1)\n");
    ASSERT_EQ(OpenTtFile("s", 0, first.get()), 0);
    ReadAll();
    // The trace shows what InitTtRead dropped. A is no longer defined, so "%A;" vanishes with its
    // ";". X is no longer set, so "X=0" falls back to its default 0 and picks "unset".
    InitTtRead();
    LvText second(u"%A;{X=0?set?unset}\n");
    ASSERT_EQ(OpenTtFile("s", 0, second.get()), 0);
    EXPECT_EQ(ReadAll().lines, std::vector<std::string>{"unset"});
}

TEST_F(TimetableLines, ValueAndLineOfEachLine) {
    // The line is taken when the first character of the logical line has been read.
    LvText text(u"a\n  b\nx/*\n*/c\nd");
    ASSERT_EQ(OpenTtFile("s", 42, text.get()), 0);
    LvText buffer = LvText::Buffer(64);
    std::vector<std::pair<int32_t, int32_t>> seen;
    for (;;) {
        int32_t value = 0, line = 0;
        // Any negative result ends the loop, so an unexpected error would show up as a shorter
        // list rather than a hang.
        if (GetTtLine(buffer.get(), &value, &line) < 0) break;
        seen.emplace_back(value, line);
    }
    const std::vector<std::pair<int32_t, int32_t>> expected = {{42, 1}, {42, 2}, {42, 3}, {42, 5}};
    EXPECT_EQ(seen, expected);
}

}  // namespace
