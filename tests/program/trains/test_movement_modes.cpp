// The movement modes at a train's start: which word picks which mode, the units each builds
// and how, the parameters it reads with their defaults, its step texts, where its units stop
// and which unit carries the train. The line is 1000 wide and runs to the right unless it
// says otherwise, so a missing "P" puts the front of what stops at 850.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "modes_fixture.h"
#include "platform/codepage.h"
#include "program/core/texts/program_error.h"
#include "program/scene/script_reader.h"
#include "program/show/object_steps.h"

namespace {

using namespace yov;
using modes_test::ModeLine;

// Shares ModeLine's 1000-wide line and its train start with every test below, and adds nothing of
// its own.
class MovementModes : public ModeLine {};

// The words a script names its modes with, as the script language has them (upper-cased by the
// train start), and the first state of each mode's program: the start's wait uses it up, and
// the state after it sets the train going (NONE only waits).
TEST_F(MovementModes, EveryWordPicksItsModeAndEveryFirstStateStartsAPhase) {
    using M = MovementMode;
    // Several modes answer to more than one word: ECHANGE and SYSTEM_CHANGE also pick ECHG, XBACK
    // and TERMINUS_ARRIVE pick HEAD, and the empty word picks SIMPLE as THROUGH does.
    const std::map<std::u16string, M> words = {
        {u"", M::Simple},
        {u"M0", M::None},
        {u"NONE", M::None},
        {u"M1", M::Simple},
        {u"SIMPLE", M::Simple},
        {u"THROUGH", M::Simple},
        {u"M2", M::Follow},
        {u"FOLLOW", M::Follow},
        {u"M3", M::Stop},
        {u"STOP", M::Stop},
        {u"M4", M::Back},
        {u"BACK", M::Back},
        {u"M5", M::Cut},
        {u"CUT", M::Cut},
        {u"M14", M::Cut2},
        {u"CUT2", M::Cut2},
        {u"M6", M::Change},
        {u"CHANGE", M::Change},
        {u"M7", M::Open},
        {u"OPEN", M::Open},
        {u"M8", M::Unit},
        {u"UNIT", M::Unit},
        {u"M9", M::Put},
        {u"PUT", M::Put},
        {u"M10", M::Get},
        {u"GET", M::Get},
        {u"M11", M::Echg},
        {u"ECHG", M::Echg},
        {u"ECHANGE", M::Echg},
        {u"SYSTEM_CHANGE", M::Echg},
        {u"M12", M::Head},
        {u"HEAD", M::Head},
        {u"XBACK", M::Head},
        {u"TERMINUS_ARRIVE", M::Head},
        {u"M13", M::Push},
        {u"PUSH", M::Push},
        {u"TERMINUS_DEPART", M::Push},
        {u"M15", M::Turn},
        {u"TURN", M::Turn},
        {u"M16", M::Rcut},
        {u"RCUT", M::Rcut},
    };
    for (const auto& [word, mode] : words) {
        // The word is streamed as UTF-8, so a failing entry names itself.
        EXPECT_EQ(SelectMovementMode(word), mode) << plat::utf16ToUtf8(word);
    }
    // The loop checks each of these numbers against FirstProgramState and against the phase table,
    // at the state and at the one after it.
    const std::map<M, uint8_t> firstStates = {
        {M::None, 14}, {M::Simple, 12}, {M::Follow, 9}, {M::Stop, 16},  {M::Back, 20},  {M::Cut, 24},
        {M::Cut2, 31}, {M::Change, 41}, {M::Open, 54},  {M::Unit, 60},  {M::Put, 70},   {M::Get, 80},
        {M::Echg, 89}, {M::Head, 101},  {M::Push, 109}, {M::Turn, 117}, {M::Rcut, 132},
    };
    for (const auto& [mode, first] : firstStates) {
        // The trace carries the state number, because one loop covers every mode.
        SCOPED_TRACE(int(first));
        EXPECT_EQ(FirstProgramState(mode), first);
        EXPECT_EQ(FindPhase(first).Op, PhaseOp::End);
        EXPECT_EQ(FindPhase(static_cast<uint8_t>(first + 1)).Op, mode == M::None ? PhaseOp::Wait : PhaseOp::Go);
    }
}

TEST_F(MovementModes, AnUnknownWordRaisesUtcWithTheScriptLine) {
    SceneScript& s = scriptReader().S;
    // File index 0 stays empty, so member 2's FileIndex of 1 names demo.ttt, and FileCount is 1 to
    // match.
    s.FileNames = {u"", u"demo.ttt"};
    s.FileCount = 1;
    s.Members.resize(3);
    s.Members[2].FileIndex = 1;
    s.Members[2].Line = 17;
    trainStart().CurLine = 2;
    try {
        SelectMovementMode(u"FLY");
        // FAIL returns from the test when nothing is thrown, so the checks in the catch run only
        // for a raised ProgramError.
        FAIL() << "no error";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.number(), 6002);
        const std::string text = plat::utf16ToUtf8(e.description());
        EXPECT_THAT(text, ::testing::HasSubstr("FLY"));
        EXPECT_THAT(text, ::testing::HasSubstr("17"));
    }
    // A lower-case word is upper-cased by the train start before it is compared.
    EXPECT_THROW(SelectMovementMode(u"stop"), ProgramError);
}

// One mode's start: the script line that SetUpLine gets and all it must leave behind.
struct SetUpCase {
    const char* name;
    std::u16string line;
    std::u16string placed;                // the names PlaceTrain read
    std::vector<std::u16string> made;     // further units: key@member, "m" mirrored
    std::map<int, std::u16string> texts;  // step texts by index
    // A carrier of 0, as for NONE, skips the motion check. Otherwise motion is the MotionState
    // that member must hold.
    int carrier;                          // member with the mode's first motion state
    int16_t motion;
    // The TrainStartKind the train start must hold afterwards.
    uint8_t startKind;
    // Extra checks that the table's fields cannot express. It is nullptr when there are none.
    std::function<void(ModeLine&)> more;
};

// Makes ModeLine's protected members public, so the case lambdas, which get only a ModeLine&, can
// cast to this type and read them.
class ModeSetUp : public ModeLine {
public:
    using ModeLine::couplings;
    using ModeLine::id;
    using ModeLine::paintedBg;
    using ModeLine::rec;
    using ModeLine::unit;
};

TEST_F(MovementModes, EachModeBuildsItsUnitsAndStepTexts) {
    // Builds a check of StopX: want[k] belongs to member k+1, and kAny entries are skipped. For
    // STOP with C=300 the front stops at 850, so StopX is 850 − 300 = 550.
    const auto stops = [](std::vector<int32_t> want) {
        return [want](ModeLine& t) {
            auto& m = static_cast<ModeSetUp&>(t);
            for (size_t k = 0; k < want.size(); ++k) {
                if (want[k] != INT32_MIN) {
                    EXPECT_EQ(m.unit(static_cast<int32_t>(k) + 1).StopX, want[k]) << "member " << k + 1;
                }
            }
        };
    };
    // Marks a member whose stop is not checked, such as GET's second unit.
    constexpr int32_t kAny = INT32_MIN;
    const SetUpCase cases[] = {
        {"NONE waits", u"M=NONE", u"", {}, {{0, u"5"}}, 0, 0, 1, nullptr},
        {"SIMPLE runs through", u"M=;C=300", u"C,A,B,V,D", {}, {}, 1, 6, 2, nullptr},
        {"FOLLOW keeps its compositions",
         u"M=FOLLOW;C=2*100;V=5;A=0.1",
         u"*,A,B,V,D",
         {},
         {{0, u"100\r100\r"}, {1, u"5"}, {2, u"0.1"}, {3, u""}},
         1,
         7,
         3,
         nullptr},
        {"STOP from m3", u"M=m3;C=300", u"C,A,B,V,D", {}, {{0, u"5"}}, 1, 12, 2, stops({550})},
        {"BACK", u"M=BACK;C=300;T=2", u"C,A,B,V,D", {}, {{0, u"2"}}, 1, 12, 2, stops({550})},
        {"OPEN waits 0, 10 and 2 s",
         u"M=OPEN;C=300",
         u"C,A,B,V,D",
         {},
         {{0, u"0"}, {1, u"10"}, {2, u"2"}},
         1,
         12,
         2,
         stops({550})},
        {"CUT with D1 right and D2 left: both go right",
         u"M=CUT;C1=200;C2=200;D1=R;D2=L",
         u"C1,A1,B,V,D",
         {u"C2@2"},
         {{0, u"5"}, {1, u"5"}, {2, u"1"}, {3, u"1"}},
         1,
         12,
         1,
         [](ModeLine& t) {
             auto& m = static_cast<ModeSetUp&>(t);
             // 450 = 850 − 200 − 200 leaves room for the second 200-wide unit before 850. The
             // single coupling has side -1 and joins unit 1 to unit 2.
             EXPECT_EQ(m.unit(1).StopX, 450);
             ASSERT_EQ(m.couplings.size(), 1u);
             EXPECT_EQ(m.couplings[0].side, -1);
             EXPECT_EQ(m.unit(1).CoupledId, m.id(2));
         }},
        {"CUT2 parting keeps its directions",
         u"M=CUT2;C1=200;C2=200;D1=L;D2=R",
         u"C1,A1,B,V,D",
         {u"C2@2"},
         {{2, u"-1"}, {3, u"1"}, {4, u"2"}},
         1,
         12,
         1,
         nullptr},
        {"CHANGE: the old locomotive carries, the new one comes mirrored",
         u"M=CHANGE;C=300;C1=100;C2=120",
         u"C,A2,,V,D",
         {u"C1@2", u"C2@3m"},
         {{0, u"5"}, {1, u"5"}, {2, u"5"}, {3, u"2"}},
         2,
         12,
         1,
         [](ModeLine& t) {
             auto& m = static_cast<ModeSetUp&>(t);
             // 750 = 850 − 100 for the old locomotive C1. The mirrored C2 unit is expected at 750
             // too, and after the change the train's direction is -1.
             EXPECT_EQ(m.unit(2).StopX, 750);
             EXPECT_EQ(m.unit(3).StopX, 750);
             EXPECT_EQ(m.unit(2).CoupledId, m.id(1));
             EXPECT_EQ(m.unit(3).Dir, -1);
             EXPECT_FLOAT_EQ(m.unit(3).Speed, 2);
             EXPECT_FLOAT_EQ(m.unit(2).BrakeRate, 0.3f);
             EXPECT_EQ(trainStart().CurDirection, -1);
         }},
        {"UNIT: the second unit follows and couples",
         u"M=UNIT;C1=200;C2=200",
         u"C1,A,B1,V1,",
         {u"C2@2"},
         {{0, u"5"}, {1, u"5"}, {2, u"1"}, {3, u"2"}},
         1,
         12,
         1,
         stops({650, 450})},
        {"UNIT head on", u"M=UNIT;C1=200;C2=200;D2=V", u"C1,A,B1,V1,", {u"C2@2"}, {}, 1, 12, 1, stops({450, 650})},
        {"PUT",
         u"M=PUT;C=300;C1=200;C2=100",
         u"C,A,B,V,D",
         {u"C1@2", u"C2@3"},
         {{0, u"5"}, {2, u"5"}},
         1,
         12,
         1,
         [](ModeLine& t) {
             auto& m = static_cast<ModeSetUp&>(t);
             // C stops at 550 = 850 − 300. Unit 2 (C1, 200 wide) stops at 350 = 550 − 200 and is
             // coupled to unit 3.
             EXPECT_EQ(m.unit(1).StopX, 550);
             EXPECT_EQ(m.unit(2).StopX, 350);
             EXPECT_EQ(m.unit(2).CoupledId, m.id(3));
         }},
        {"GET", u"M=GET;C=300;C1=200;C2=100", u"C,A,B,V,D", {u"C1@2", u"C2@3"}, {}, 1, 12, 1, stops({550, kAny, 250})},
        {"ECHG: two units face the other way",
         u"M=SYSTEM_CHANGE;C=300;C1=100;C2=80;C3=120",
         u"C1,A2,B,V,D",
         {u"C@4", u"C2@2", u"C3@3"},
         {{3, u"5"}},
         1,
         12,
         1,
         [](ModeLine& t) {
             auto& m = static_cast<ModeSetUp&>(t);
             // C1 (100 wide) stops at 750 = 850 − 100. C2 (80 wide) stops at 850 and C3 at 750;
             // both are turned to Dir -1, while unit 4, made from C, keeps Dir 1.
             EXPECT_EQ(m.unit(1).StopX, 750);
             EXPECT_EQ(m.unit(2).StopX, 850);
             EXPECT_EQ(m.unit(3).StopX, 750);
             EXPECT_EQ(m.unit(2).Dir, -1);
             EXPECT_EQ(m.unit(3).Dir, -1);
             EXPECT_EQ(m.unit(4).Dir, 1);
             EXPECT_FLOAT_EQ(m.unit(2).Speed, 6);
             EXPECT_FLOAT_EQ(m.unit(1).TargetSpeed, 3);
         }},
        {"HEAD: the train carries its locomotive in front",
         u"M=XBACK;C1=100;C=300;C2=120",
         u"C1,A4,B1,V4,D",
         {u"C@2", u"C2@3"},
         {},
         2,
         12,
         1,
         [](ModeLine& t) {
             auto& m = static_cast<ModeSetUp&>(t);
             // C (300 wide) stops at 450 = 850 − 100 − 300, behind the 100-wide locomotive. C2
             // (120 wide) stops at 330 = 450 − 120, and the locomotive's X lies right of C's.
             EXPECT_EQ(m.unit(2).StopX, 450);
             EXPECT_EQ(m.unit(3).StopX, 330);
             EXPECT_EQ(m.unit(2).CoupledId, m.id(1));
             EXPECT_GT(m.unit(1).X, m.unit(2).X);
             EXPECT_FLOAT_EQ(m.unit(3).Speed, 3);
         }},
        {"PUSH: the placed unit is the third member",
         u"M=TERMINUS_DEPART;C=300;C1=100;C2=120",
         u"C2,A4,B3,V3,D",
         {u"C@1", u"C1@2"},
         {},
         1,
         12,
         1,
         [](ModeLine& t) {
             auto& m = static_cast<ModeSetUp&>(t);
             // The picture placed from C2 becomes member 3 with C2's width of 120. Its stop, 430 =
             // 550 − 120, lies behind unit 1's 550 = 850 − 300.
             EXPECT_EQ(m.rec().MemberCount, 3);
             EXPECT_EQ(m.unit(3).Width, 120);
             EXPECT_EQ(m.unit(3).MemberPos, 3);
             EXPECT_EQ(m.unit(1).StopX, 550);
             EXPECT_EQ(m.unit(3).StopX, 430);
             EXPECT_EQ(m.unit(1).CoupledId, m.id(2));
         }},
        {"TURN runs round within its limits",
         u"M=TURN;C1=100;C=300",
         u"C1,A,B,V,D",
         {u"C@2"},
         {{4, u"4"}, {5, u"0.05"}, {6, u"850"}, {7, u"250"}, {9, u"2"}},
         1,
         12,
         1,
         [](ModeLine& t) {
             auto& m = static_cast<ModeSetUp&>(t);
             // 750 = 850 − 100. Step text 10 holds a side chosen at random, so only its range is
             // checked here.
             EXPECT_EQ(m.unit(1).StopX, 750);
             EXPECT_NE(m.rec().Flags & train_flag::kTurned, 0);
             const std::u16string& side = m.rec().StepText[10];
             EXPECT_TRUE(side == u"-1" || side == u"0" || side == u"1") << plat::utf16ToUtf8(side);
         }},
        {"TURN before, with P1 and P2 inside the limits taken as the limits",
         u"M=TURN;C1=100;C=300;BEFORE=x;P1=60;P2=70",
         u"C1,A,B,V,D",
         {u"C@2"},
         {{6, u"850"}, {7, u"250"}, {10, u"1"}},
         1,
         12,
         1,
         nullptr},
        {"TURN behind", u"M=TURN;C1=100;C=300;BEHIND=1", u"C1,A,B,V,D", {u"C@2"}, {{10, u"-1"}}, 1, 12, 1, nullptr},
        {"RCUT slips its second unit",
         u"M=RCUT;C1=100;C2=300;V=10",
         u"C1,A1,,V,D",
         {u"C2@2"},
         {},
         1,
         18,
         1,
         [](ModeLine& t) {
             auto& m = static_cast<ModeSetUp&>(t);
             // 750 = 850 − 100 for C1. With V=10 the two units aim at 11 and 9, one above and one
             // below V.
             EXPECT_EQ(m.unit(1).StopX, 750);
             EXPECT_FLOAT_EQ(m.unit(1).TargetSpeed, 11);
             EXPECT_FLOAT_EQ(m.unit(2).TargetSpeed, 9);
             EXPECT_FLOAT_EQ(m.unit(2).BrakeRate, 0.05f);
         }},
    };
    for (const SetUpCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh line and train, so the fixture is set up and torn down around
        // each case.
        SetUp();
        SetUpLine(c.line);
        // The fixture fills placed and made while SetUpLine runs.
        EXPECT_EQ(placed, c.placed);
        EXPECT_EQ(made, c.made);
        // Only the listed step texts are compared; the others are not checked.
        for (const auto& [k, text] : c.texts) EXPECT_EQ(rec().StepText[static_cast<size_t>(k)], text) << "text " << k;
        if (c.carrier != 0) {
            EXPECT_EQ(unit(c.carrier).MotionState, c.motion);
        }
        EXPECT_EQ(trainStart().TrainStartKind, c.startKind);
        // The member count must equal the Units of the mode's row, so a unit built without a table
        // entry is still caught.
        EXPECT_EQ(rec().MemberCount, movementModeRow(mode).Units);
        // The extra checks run last, while the fixture is still set up.
        if (c.more) c.more(*this);
        TearDown();
    }
}

TEST_F(MovementModes, NonePaintsTheLineWithItsBackgroundUnlessItIsPainted) {
    // With the painted flag cleared, NONE must paint grass.gif once and put T=3 into step text 0.
    rec().Flags &= ~train_flag::kAreaPainted;
    SetUpLine(u"M=NONE;BG=grass.gif;T=3");
    EXPECT_EQ(paintedBg, std::vector<std::u16string>{u"grass.gif"});
    EXPECT_EQ(rec().StepText[0], u"3");
    // The area is as high as one vehicle.
    EXPECT_EQ(rec().AreaHeight, rec().VehicleHeight);
    // Cleared so that painting by the second call can be told apart from the first.
    paintedBg.clear();
    // With the area already marked painted, NONE must not paint again.
    rec().Flags |= train_flag::kAreaPainted;
    SetUpLine(u"M=NONE;BG=grass.gif");
    EXPECT_TRUE(paintedBg.empty());
}

TEST_F(MovementModes, AWeightedModeValuePicksByWeight) {
    int cuts = 0;
    // With weights 2 and 1, 300 picks should give about 200 CUTs. The window of 170 to 230 lets an
    // ordinary random run pass.
    for (int i = 0; i < 300; ++i) {
        // The pick is upper-cased as the train start would do, because SelectMovementMode matches
        // only upper-case words.
        const std::u16string word = plat::ucase(paramParser().PickWeightedAlternative(u"2:CUT|1:SIMPLE"));
        if (SelectMovementMode(word) == MovementMode::Cut) ++cuts;
    }
    EXPECT_GT(cuts, 170);
    EXPECT_LT(cuts, 230);
}

TEST_F(MovementModes, TurnsSideIsRandomAQuarterBeforeAQuarterBehindAndHalfNeither) {
    std::map<std::u16string, int> sides;
    for (int i = 0; i < 400; ++i) {
        // Each start begins without the pictures of the one before.
        ResetTrainPictures();
        SetUpLine(u"M=TURN;C1=100;C=300");
        // Step text 10 holds the side: "1", "-1" or "0".
        ++sides[rec().StepText[10]];
    }
    // At a quarter each for "1" and "-1" and half for "0", 400 starts give about 100, 100 and 200,
    // so all three sides appear and "0" leads.
    EXPECT_EQ(sides.size(), 3u);
    EXPECT_GT(sides[u"0"], sides[u"1"]);
    EXPECT_GT(sides[u"0"], sides[u"-1"]);
}

// The start fails with the train start's error for a unit it could not build: a second unit
// whose composition is missing, or a first unit the placement built no picture for.
TEST_F(MovementModes, AUnitThatCannotBeBuiltFailsTheStart) {
    // placesNothing tells the fixture's placement to build no picture for the first unit.
    const struct {
        const char* name;
        const char16_t* line;
        bool placesNothing;
    } cases[] = {
        {"second unit of CUT without C2", u"M=CUT;C1=200", false},
        {"third unit of PUT without C2", u"M=PUT;C=300;C1=100", false},
        {"first unit of STOP not placed", u"M=STOP;C=300", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the pictures left by the case before.
        ResetTrainPictures();
        // Only the STOP case builds nothing at placement; the other two fail on their missing C2.
        placeNothing = c.placesNothing;
        try {
            SetUpLine(c.line);
            // ADD_FAILURE lets the remaining cases run where FAIL would return from the test.
            ADD_FAILURE() << "the start went on";
        } catch (const ProgramError& e) {
            EXPECT_EQ(e.number(), 6002);
            // Every case must fail with the same number and text, whichever unit could not be
            // built.
            EXPECT_EQ(plat::utf16ToUtf8(e.description()), "Train unit not built");
        }
    }
}

}  // namespace
