// Sections of a script read by the program's reader: the layout of a section's lines, the
// picks of each sequence mode on the program's one random sequence, limits and finishing,
// items that never fit, the stored start lines, and pools with their nested pools.
#include <algorithm>
#include <string>
#include <vector>

#include "script_fixture.h"
#include "show_fixture.h"
#include "platform/numbers.h"
#include "program/core/settings/settings.h"
#include "program/core/texts/number_text.h"
#include "program/core/texts/program_error.h"
#include "program/core/params/param_table.h"
#include "program/show/main_loop.h"
#include "program/show/sections.h"
#include "program/trains/show_queues.h"
#include "program/trains/pool_resolution.h"
#include "program/trains/train_start_state.h"

namespace {

using namespace yov;

// Every check reads the same scene script through ReadScene and runs the root block, then the
// section, with RunSect. Block and item indices therefore match across the re-reads done inside
// one check.
class Sections : public show_test::ShowTestOn<script_test::ScriptTest> {
protected:
    // Registers the message texts for a missing pool, for too deep pool nesting and for the place
    // suffix. The pool errors checked at the end compare whole descriptions built from them.
    void SetUp() override {
        ShowTestOn::SetUp();
        auto& t = core_test::defaultTexts();
        t[u"PNFO"] = u"Pool %1 not found";
        t[u"POCY"] = u"Too many nested POOL access";
        t[u"IFI"] = u"in %1 line %2";
    }
    // Reads the fixture scene and starts its root over a scene of 800 x 600.
    void ReadScene(const std::string& seq = "Q", const std::string& limit = "") {
        const std::string path = write("scene.ttt", {"$SECTION Y=0;DY=250;AB=10;VH=20;BL=10;MS=10;SEQ=" + seq + limit,
                                                     "C=A",
                                                     "C=B",
                                                     "C=C",
                                                     "$POOL N=A;AP=[AX=1]",
                                                     "V=1",
                                                     "$ENDPOOL",
                                                     "$POOL N=B;AP=[BX=2]",
                                                     "V=2;POOL=C",
                                                     "$ENDPOOL",
                                                     "$POOL N=C;SEQ=F",
                                                     "W=3",
                                                     "W=4",
                                                     "$ENDPOOL",
                                                     "$LINE L=2,4",
                                                     "C=L1",
                                                     "$ENDLINE",
                                                     "$LINE",
                                                     "C=L2",
                                                     "$ENDLINE",
                                                     "$ENDSECTION"});
        ASSERT_TRUE(read(path)) << reported();
        // The section takes its width from the root block, so the 800 set here comes back as the
        // section's width.
        sectRec(1).Width = 800;
        root = AddTimedEvent(event_kind::kRoot, 1, 0, 0, 600);
    }
    // Returns the first block of type section, or 0 if the script has none.
    int32_t Section() const {
        for (int32_t i = 1; i <= ScriptBlockCount(); ++i) {
            if (sectRec(i).Type == sect_type::kSection) return i;
        }
        return 0;
    }
    // Item 0 stands for no pick and prints as "-".
    std::string Text(int32_t item) const { return item == 0 ? "-" : core_test::utf8(scriptItem(item).Text); }
    // Band tops come in Active order. Callers that compare them as a set must sort them first.
    std::vector<int32_t> TrainTops() const {
        std::vector<int32_t> tops;
        for (int32_t t : Active()) tops.push_back(trains().at(t).BandTop);
        return tops;
    }
    int32_t root = 0;
};

TEST_F(Sections, ASectionLaysOutItsLinesThenStartsItsItems) {
    ReadScene();
    RunSect(1);
    const int32_t s = Section();
    // Running the root only starts the section. The section's geometry comes from Y=0 and DY=250,
    // and the root moves on to its next item.
    ASSERT_EQ(sectRec(s).RunState, sect_state::kStart);
    EXPECT_EQ(sectRec(s).Top, 0);
    EXPECT_EQ(sectRec(s).Height, 250);
    EXPECT_EQ(sectRec(s).Width, 800);
    EXPECT_EQ(sectRec(1).RunState, sect_state::kNextItem);
    RunSect(s);
    // 5 lines of 40 with a pitch of 52: the listed lines 2 and 4, then the default from line 5.
    std::vector<int32_t> lineTops;
    // Only trains waiting for a line are the laid-out lines; the started item has a state of its
    // own.
    for (int32_t t : Active()) {
        if (trains().at(t).State == train_state::kAwaitLine) lineTops.push_back(trains().at(t).BandTop);
    }
    EXPECT_EQ(lineTops, (std::vector<int32_t>{52, 156, 208}));
    const std::vector<int32_t> active = Active();
    const auto oneShot = std::find_if(active.begin(), active.end(),
                                      [](int32_t t) { return trains().at(t).State == train_state::kStarting; });
    ASSERT_NE(oneShot, active.end()) << "and one item as a one-shot train";
    // The item runs as a one-shot train, flagged as finishing from its start.
    EXPECT_NE(trains().at(*oneShot).Flags & train_flag::kFinishing, 0);
    EXPECT_EQ(sectRec(s).RunState, sect_state::kNextItem);
}

// The expected tops fit count = (height + space) / (line + space), capped by maxLines, and pitch =
// (height − line) / (count − 1), truncated. For example, (200 + 10) / 50 = 4 lines and (200 − 40)
// / 3 = 53.
TEST_F(Sections, LayoutOfLinesOverTheHeight) {
    struct Case {
        const char* name;
        int32_t height, b, space, maxLines;
        std::vector<int32_t> tops;
    };
    const std::vector<Case> cases = {
        {"four lines, pitch 53", 200, 40, 10, 0, {0, 53, 106, 159}},
        {"at most two, pitch 160", 200, 40, 10, 2, {0, 160}},
        {"one line", 60, 40, 10, 0, {0}},
        {"no room", 30, 40, 10, 0, {}},
        {"nothing to divide by", 200, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh set-up and is torn down at the end, so no trains or blocks
        // carry over to the next case.
        SetUp();
        ReadScene();
        const int32_t s = Section();
        SectRec& r = sectRec(s);
        // With the layers above and below at zero, the line height is just the vehicle height b.
        r.LayerAbove = 0;
        r.VehicleHeight = c.b;
        r.LayerBelow = 0;
        r.MinSpace = c.space;
        r.MaxLines = c.maxLines;
        // The section's height is read from its DY text, so the case height is written back as
        // decimal text.
        r.DYText = decimal(c.height);
        // Items after LastPlain refer to line blocks, with the block number in their text after
        // two characters. Clearing each block's LineId drops its listed lines, such as L=2,4.
        for (int32_t i = r.LastPlain + 1; i <= r.Last; ++i)
            sectRec(static_cast<int32_t>(plat::val(scriptItem(i).Text.substr(2)))).LineId.clear();
        r.Last = r.LastPlain + 1;   // only the default line block
        r.First = r.LastPlain + 1;  // and no items of its own
        RunSect(1);
        RunSect(s);
        // Sorted because only the set of tops is checked.
        std::vector<int32_t> tops = TrainTops();
        std::sort(tops.begin(), tops.end());
        EXPECT_EQ(tops, c.tops) << c.name;
        TearDown();
    }
}

TEST_F(Sections, PicksOfEachSequenceMode) {
    ReadScene();
    const int32_t s = Section();
    const int32_t first = sectRec(s).First;
    // Resets every piece of sequence state, including each item's LastPick, so that each mode
    // starts from before the first item. It then joins the letters of n picks.
    auto picks = [&](uint8_t mode, int n) {
        SectRec& r = sectRec(s);
        r.SequenceMode = mode;
        r.CurrentLine = first - 1;
        r.RemainingInCycle = 0;
        r.PickCounter = 0;
        r.LimitCount = 0;
        r.Flags &= ~sect_flag::kFinishing;
        for (int32_t m = first; m <= r.LastPlain; ++m) scriptItem(m).LastPick = 0;
        std::string got;
        for (int i = 0; i < n; ++i) got += Text(PickSectLine(s)).substr(2);
        return got;
    };
    EXPECT_EQ(picks(1, 7), "ABCABCA");
    EXPECT_EQ(picks(2, 4), "ABCA");

    // Random sequence over A, B, C: each once per cycle; the last of a cycle (picked one pick
    // ago, with a third of 1) is no candidate at the start of the next.
    programRandom().seed(77);
    // A twin generator with the same seed must yield the program's draws in the same order. The
    // expected string depends on one nextIndex call per pick, over the current candidates.
    plat::Random twin(77);
    std::string want;
    {
        std::vector<char> used;
        char last = 0;
        for (int cycle = 0; cycle < 4; ++cycle) {
            std::vector<char> left{'A', 'B', 'C'};
            for (int k = 0; k < 3; ++k) {
                std::vector<char> cand;
                for (char c : left) {
                    // Only the first pick of a cycle excludes the letter that ended the previous
                    // cycle.
                    if (!(k == 0 && c == last)) cand.push_back(c);
                }
                const char c = cand[static_cast<size_t>(twin.nextIndex(static_cast<int32_t>(cand.size())))];
                left.erase(std::find(left.begin(), left.end(), c));
                want += c;
                last = c;
            }
        }
    }
    const std::string got = picks(3, 12);
    EXPECT_EQ(got, want);
    // Each cycle of three must hold A, B and C once each, and must not begin with the letter that
    // ended the cycle before it.
    for (int cycle = 0; cycle < 4; ++cycle) {
        std::string part = got.substr(static_cast<size_t>(cycle * 3), 3);
        std::sort(part.begin(), part.end());
        EXPECT_EQ(part, "ABC") << cycle;
        if (cycle > 0) {
            EXPECT_NE(got[static_cast<size_t>(cycle * 3)], got[static_cast<size_t>(cycle * 3 - 1)]);
        }
    }

    programRandom().seed(3);
    twin.seed(3);
    want.clear();
    // With no item running, each pick is the first draw over all three items.
    for (int i = 0; i < 6; ++i) want += static_cast<char>('A' + twin.nextIndex(3));
    EXPECT_EQ(picks(4, 6), want) << "random: the first draw of an item not running";
    // Marks all three items as running for the next pick.
    for (int32_t m = first; m < first + 3; ++m) scriptItem(m).RunMark = -9;
    programRandom().seed(4);
    twin.seed(4);
    int32_t tenth = 0;
    // The expected pick is the twin's tenth draw, so with every item marked running nine draws are
    // passed over.
    for (int i = 0; i < 10; ++i) tenth = twin.nextIndex(3);
    EXPECT_EQ(picks(4, 1), std::string(1, static_cast<char>('A' + tenth))) << "all running: the tenth draw";
}

TEST_F(Sections, ALimitedSectionFinishesAndEndsWhenItsBandsAreEmpty) {
    // LC=2 limits the section to two started items.
    ReadScene("C", ";LC=2");
    RunSect(1);
    const int32_t s = Section();
    sectRec(s).Last = sectRec(s).LastPlain;  // no line blocks
    RunSect(s);
    RunSect(s);
    EXPECT_EQ(Active().size(), 2u);
    RunSect(s);
    // The third run starts nothing more; it flags the section as finishing and waits for its bands
    // to empty.
    EXPECT_NE(sectRec(s).Flags & sect_flag::kFinishing, 0) << "two items started, then no more";
    EXPECT_EQ(sectRec(s).RunState, sect_state::kWaitingForRoom);
    // The event is saved now so that it can be checked after the section has ended.
    const int32_t event = sectRec(s).Event;
    // Active() returns a copy, so trains can be removed inside the loop. A removal may wake the
    // section, which must then be run to see that its bands are empty.
    for (int32_t t : Active()) {
        RemoveTrain(t);
        if (sectRec(s).RunState == kSectWoken) RunSect(s);
    }
    EXPECT_EQ(sectRec(s).RunState, sect_state::kEnded);
    // Ending frees the section's queue event and clears its in-use flag.
    EXPECT_EQ(runQueue().at(event).Kind, event_kind::kFree);
    EXPECT_EQ(sectRec(s).Flags & sect_flag::kInUse, 0);
}

// The train table holds 255 records; a line finding none waits, says so once with its line,
// and starts when a train of anyone's ends (its own bands may never end).
TEST_F(Sections, ALineFindingTheTrainTableFullWaitsForAnyTrainToEnd) {
    ReadScene("C");
    RunSect(1);
    const int32_t s = Section();
    sectRec(s).Last = sectRec(s).LastPlain;  // no line blocks
    std::vector<int32_t> others;
    while (TrainRecordsLeft() > 0) others.push_back(NewTrainRec(train_flag::kDependent));
    RunSect(s);
    EXPECT_EQ(sectRec(s).RunState, sect_state::kWaitingForRoom);
    EXPECT_EQ(Active().size(), 0u);
    RunSect(s);  // woken by nothing: still waiting, and nothing more logged
    const std::string log = readFile(logPath());
    const std::string said = "The show runs at most 255 trains, paths and scenes at once: the train line in ";
    ASSERT_NE(log.find(said), std::string::npos) << log;
    // A second search, starting after the first hit, must find nothing, so the message was logged
    // once.
    EXPECT_EQ(log.find(said, log.find(said) + 1), std::string::npos) << "once: " << log;
    EXPECT_NE(log.find(" waits for one to end"), std::string::npos) << log;
    // Freeing any record, here one that is not the section's, wakes the waiting line.
    RemoveTrain(others.back());
    EXPECT_EQ(sectRec(s).RunState, kSectWoken) << "a freed record wakes it";
    RunSect(s);
    EXPECT_EQ(Active().size(), 1u) << "and its line starts";
}

TEST_F(Sections, ItemsThatNeverFitEndTheWalk) {
    for (const bool withBand : {false, true}) {
        SetUp();
        ReadScene("C");
        RunSect(1);
        const int32_t s = Section();
        SectRec& r = sectRec(s);
        r.Last = r.LastPlain;
        // A vehicle height of 999 cannot fit in the 250 high section.
        for (int32_t m = r.First; m <= r.LastPlain; ++m) scriptItem(m).Text = u"VH=999";
        // With a train already on the section's event, the section waits for room. Without one,
        // nothing could ever make room, so the walk ends.
        if (withBand) Train(sectRec(s).Event, 0, 10);
        RunSect(s);
        EXPECT_EQ(sectRec(s).RunState, withBand ? sect_state::kWaitingForRoom : sect_state::kEnded) << withBand;
        TearDown();
    }
}

TEST_F(Sections, StoredStartLinesAreReadBack) {
    ReadScene("C");
    const int32_t s = Section();
    sectRec(s).LimitCount = 0;
    // In cycle mode, the second pick is the item just after the first one.
    const int32_t b = PickSectLine(s) + 1;
    EXPECT_EQ(PickSectLine(s), b);
    const std::u16string stored = SectionLinesText();
    // The stored start lines are saved under the key L, where the next read looks for them.
    SaveRegString(u"L", stored);
    ReadScene("C");
    sectRec(s).LimitCount = 0;
    // The re-read sets CurrentLine one before the stored line, so the next pick returns it. The
    // same s is valid because the script is unchanged.
    EXPECT_EQ(sectRec(s).CurrentLine, b - 1);
    EXPECT_EQ(PickSectLine(s), b) << "the next show goes on with the stored line";
}

TEST_F(Sections, PoolsGiveTheirLinesBehindTheStartsOwn) {
    ReadScene();
    const int32_t t = NewTrainRec(static_cast<int16_t>(train_flag::kDependent));
    struct Case {
        const char16_t* line;
        int16_t result;
        int32_t depth;
        const char16_t* v;
        const char16_t* w;
    };
    // Pool names match regardless of case ("a" finds A). The start's own V=9 stays ahead of pool
    // A's V=1. A then B counts depth 3 with the nested C, and gives A's V and C's first W. An
    // empty POOL resolves nothing.
    for (const Case& c :
         {Case{u"POOL=a;V=9", 0, 1, u"9", u""}, Case{u"POOL=A,B", 0, 3, u"1", u"3"}, Case{u"POOL=", 0, 0, u"", u""}}) {
        // PoolDepth accumulates, so it is reset before each resolution.
        trains().at(t).PoolDepth = 0;
        paramTable().ParseParams(c.line);
        const std::u16string pools = paramTable().GetParam(u"POOL", u"");
        EXPECT_EQ(ResolvePool(t, pools), c.result) << core_test::utf8(c.line);
        EXPECT_EQ(trains().at(t).PoolDepth, c.depth) << core_test::utf8(c.line);
        EXPECT_EQ(paramTable().GetParam(u"V", u""), c.v) << core_test::utf8(c.line);
        EXPECT_EQ(paramTable().GetParam(u"W", u""), c.w) << core_test::utf8(c.line);
    }
    EXPECT_EQ(paramTable().GetParam(u"AX", u""), u"") << "nothing left of an earlier start";
    paramTable().ParseParams(u"POOL=A,B");
    trains().at(t).PoolDepth = 0;
    ResolvePool(t, paramTable().GetParam(u"POOL", u""));
    EXPECT_EQ(paramTable().GetParam(u"AX", u""), u"1");
    EXPECT_EQ(paramTable().GetParam(u"BX", u""), u"2");
    // Pool C in order F moves on from W=3 to W=4 between two resolutions.
    EXPECT_EQ(paramTable().GetParam(u"W", u""), u"4") << "pool C goes on in order";

    // A pool error names the line that named the pools: here the section's first, the
    // scene's second line.
    const int32_t naming = sectRec(Section()).First;
    const std::string place = " in " + folder() + "/scene.ttt line 2";
    auto failure = [&](const char16_t* line) {
        trains().at(t).PoolDepth = 0;
        // The error place comes from the start's current line, set here to the section's first
        // item.
        trainStart().CurLine = naming;
        paramTable().ParseParams(line);
        try {
            ResolvePool(t, paramTable().GetParam(u"POOL", u""));
        } catch (const ProgramError& e) {
            return core_test::utf8(e.description());
        }
        return std::string();
    };
    EXPECT_EQ(failure(u"POOL=NOSUCH"), "Pool NOSUCH not found" + place);
    // Five pools deep is allowed and the sixth fails, leaving the depth at 5.
    EXPECT_EQ(failure(u"POOL=A,A,A,A,A,A"), "Too many nested POOL access" + place);
    EXPECT_EQ(trains().at(t).PoolDepth, 5);
    EXPECT_EQ(failure(u"POOL=B,B,B"), "Too many nested POOL access in " + folder() + "/scene.ttt line 9")
        << "nested pools count too, named by the pool line that named the last";
}

TEST_F(Sections, ASceneBuildsItsPathsAndReleasesThemWhenItEnds) {
    // The scene is 100 high and holds one path item, with a rail offset of 10, a vehicle height of
    // 20, 5 above and 5 below, and one waypoint.
    const std::string path = write(
        "scene.ttt", {"$SCENE Y=0;DY=100", "$PATH Y=10;VH=20;AB=5;BL=5;WP=A=<50", "C=X", "$ENDPATH", "$ENDSCENE"});
    ASSERT_TRUE(read(path)) << reported();
    sectRec(1).Width = 800;
    AddTimedEvent(event_kind::kRoot, 1, 0, 0, 600);
    RunSect(1);
    int32_t scene = 0;
    for (int32_t i = 1; i <= ScriptBlockCount(); ++i) {
        if (sectRec(i).Type == sect_type::kScene) scene = i;
    }
    ASSERT_NE(scene, 0);
    // A scene keeps its head train record in CurrentLine, and that record links to its path
    // trains.
    const int32_t t0 = sectRec(scene).CurrentLine;
    ASSERT_TRUE(trains().valid(t0));
    const TrainRec& head = trains().at(t0);
    EXPECT_NE(head.Flags & train_flag::kSceneRecord, 0);
    EXPECT_NE(head.BufferRedraw[0] & 16, 0) << "the scene is drawn again on the page";
    EXPECT_EQ(head.DependentCount, 1);
    const int32_t tp = head.NextLinked;
    ASSERT_TRUE(trains().valid(tp));
    const TrainRec& p = trains().at(tp);
    EXPECT_EQ(p.MasterTrain, t0);
    EXPECT_EQ(p.State, train_state::kAwaitLine);
    EXPECT_EQ(p.BandTop, 100 - 10 - 20 - 5) << "the rail line 10 above the scene's bottom";
    EXPECT_EQ(p.PointCount, 1);
    // The path's one point lies at 400 on the 800-wide scene.
    EXPECT_EQ(p.Points[1].Position, 400);
    EXPECT_EQ(Active().size(), 2u);
    const int32_t pathSect = p.Sect;

    // Forcing the end state makes the next run release the scene's path and its own record.
    sectRec(scene).RunState = sect_state::kSceneEnds;
    RunSect(scene);
    EXPECT_TRUE(Active().empty());
    EXPECT_EQ(sectRec(scene).RunState, sect_state::kEnded);
    EXPECT_EQ(sectRec(pathSect).Flags & sect_flag::kInUse, 0) << "the path's block ended";

    // A scene item that is no path is left out and logged with its line; the scene runs.
    const int32_t first = sectRec(scene).First;
    // The path item is replaced by a plain item.
    scriptItem(first).Text = u"C=X";
    // The root retries its first item, with finishing cleared, so that it starts the scene again.
    sectRec(1).RunState = sect_state::kRetryItem;
    sectRec(1).CurrentLine = sectRec(1).First;
    sectRec(1).Flags &= ~sect_flag::kFinishing;
    EXPECT_NO_THROW(RunSect(1));
    EXPECT_EQ(Active().size(), 1u) << "the scene's record, without the path it no longer has";
    EXPECT_NE(readFile(logPath()).find("A scene runs its paths only: the train line in "), std::string::npos)
        << readFile(logPath());
}

}  // namespace
