// Long reads ask the program whether to go on (event 215) and stop when it says so: a false
// conditional and a "/*" comment that span a script (one GetTtLine reads them whole), the sort
// of many "$" macros, a stock's comment lines and description texts (which reach none of the
// program's procedures), the index of a large stock, a picture library's file. Each is read twice: with a program that
// answers "go on" it reads to its end, asked once per stretch; with one that answers "stop"
// at its first question it ends there with its stopped code, long before the end. Threads
// other than the one that registered the callback never ask.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "engine/base/events.h"
#include "engine/pictures/resource.h"
#include "engine/script/timetable_reader.h"
#include "lumvatek/exports.h"
#include "stock_fixture.h"
#include "tt_fixture.h"

namespace {

// The program as long work meets it: counts the questions and answers them.
struct AskingProgram {
    static AskingProgram*& current() {
        static AskingProgram* p = nullptr;
        return p;
    }
    static int32_t onEvent(DllEventRec* r) {
        AskingProgram* p = current();
        if (p == nullptr || r == nullptr || r->Code != lv_event::kLongWork) return 0;
        ++p->asked;
        return p->stop ? 1 : 0;
    }
    explicit AskingProgram(bool stopping) : stop(stopping) {
        current() = this;
        lvk::SetEventCallback(&AskingProgram::onEvent);
    }
    ~AskingProgram() {
        lvk::SetEventCallback(nullptr);
        current() = nullptr;
    }
    AskingProgram(const AskingProgram&) = delete;
    AskingProgram& operator=(const AskingProgram&) = delete;

    bool stop;
    int asked = 0;
};

constexpr size_t kSpan = 4u << 20;  // 64 stretches
constexpr int kStretches = static_cast<int>(kSpan / lvk::kLongWorkStretch);

std::string lines(size_t bytes, const std::string& line) {
    std::string s;
    s.reserve(bytes + line.size());
    while (s.size() < bytes) s += line;
    return s;
}

class LongScriptWork : public tt_test::ReaderTest<::testing::Test> {
protected:
    // Reads the text; the last result (a line's length, or the code that ended the reading).
    static int32_t readAll(const std::string& text) {
        tt_test::LvText source(tt_test::U(text));
        if (OpenTtFile("long", 1, source.get()) != 0) return -2;
        return tt_test::ReadAll(1024, 10).code;
    }
};

TEST_F(LongScriptWork, AFalseConditionalAndACommentStopWithinAStretch) {
    const std::string body = lines(kSpan, "C=E40,WAGON_BOX;V=5\n");
    for (const std::string& text : {"{0?\n" + body + "}\nlast\n", "x /*\n" + body + "*/\nlast\n"}) {
        {
            AskingProgram goingOn(false);
            EXPECT_EQ(readAll(text), -1) << "read to its end";
            EXPECT_GE(goingOn.asked, kStretches / 2) << "asked on the way";
        }
        FinishTtRead();
        InitTtRead();
        {
            AskingProgram stopping(true);
            EXPECT_EQ(readAll(text), lvk::tt::kErrReadingStopped);
            EXPECT_EQ(stopping.asked, 1);
        }
        FinishTtRead();
        InitTtRead();
    }
}

TEST_F(LongScriptWork, SortingManyMacrosStops) {
    MacIni();
    constexpr int kMacros = 200000;
    for (int i = kMacros; i > 0; --i) {
        tt_test::LvText name(tt_test::U("M" + std::to_string(i)));
        tt_test::LvText value(u"WAGON_BOX");
        ASSERT_EQ(DefMac(name.get(), value.get()), 0);
    }
    {
        AskingProgram stopping(true);
        EXPECT_EQ(SortMac(), lvk::tt::kErrReadingStopped);
        EXPECT_EQ(stopping.asked, 1);
    }
    {
        AskingProgram goingOn(false);
        EXPECT_EQ(SortMac(), kMacros) << "sorted whole after all";
        EXPECT_GE(goingOn.asked, 1);
    }
    MacFree();
}

TEST_F(LongScriptWork, OnlyTheThreadThatRegisteredAsks) {
    const std::string text = "{0?\n" + lines(kSpan, "C=E40\n") + "}\n";
    AskingProgram stopping(true);
    int32_t result = 0;
    std::thread([&] { result = readAll(text); }).join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(stopping.asked, 0);
}

class LongStockWork : public stock_test::StockFixture {};

TEST_F(LongStockWork, CommentLinesAndDescriptionTextsStop) {
    const std::string head = "$IMGY 60\r\n$STOCKCNT 1\r\nE40;;G;f;t\r\n";
    const std::string comments = head + lines(kSpan, "# a comment line of the stock\r\n") + "$ENDSTOCK\r\n";
    const std::string texts = head + "$ENDSTOCK\r\n" + lines(kSpan, "$DESC E40\r\nA line of the description.\r\n");
    for (const std::string& stock : {comments, texts}) {
        {
            AskingProgram goingOn(false);
            EXPECT_GE(LoadTextBytes(stock), 0) << "read to its end";
            EXPECT_GE(goingOn.asked, kStretches / 2) << "asked on the way";
        }
        ResetTables();
        {
            AskingProgram stopping(true);
            EXPECT_EQ(LoadTextBytes(stock), -1) << "stopped, as when a procedure asks to stop";
            EXPECT_EQ(stopping.asked, 1);
        }
        ResetTables();
    }
}

TEST(LongStockIndexWork, IndexingAMillionEntriesStops) {
    constexpr int32_t kEntries = 200000;
    SharedArray<StockEntry> stock;
    ASSERT_TRUE(stock.redim(kEntries));
    for (int32_t i = 1; i <= kEntries; ++i) stock[i].Name = u"WAGON_" + tt_test::U(std::to_string(kEntries - i));
    {
        AskingProgram stopping(true);
        PrepareLookStock(stock.desc(), kEntries);
        EXPECT_EQ(GetStockSortIdx(-1), 0) << "no index";
        EXPECT_EQ(stopping.asked, 1);
    }
    {
        AskingProgram goingOn(false);
        PrepareLookStock(stock.desc(), kEntries);
        EXPECT_EQ(GetStockSortIdx(-1), kEntries);
    }
    PrepareLookStock(nullptr, 0);
}

TEST(LongLibraryWork, APictureLibrarysFileStops) {
    // Not a library at all: read whole, it is refused as no program file.
    const std::string path = stock_test::WriteFile("long.dll", std::string(kSpan * 8, '\0'));
    LvHandle module = 0;
    {
        AskingProgram goingOn(false);
        EXPECT_EQ(OpenLib32(path.c_str(), &module), -lvk::kWinBadExeFormat - 40000);
    }
    {
        AskingProgram stopping(true);
        EXPECT_EQ(OpenLib32(path.c_str(), &module), -lvk::kWinOperationAborted - 40000);
        EXPECT_EQ(stopping.asked, 1);
    }
    EXPECT_EQ(module, 0u);
}

}  // namespace
