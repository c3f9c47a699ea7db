// Part animations on the wheel: doors and pantographs of composed pictures found by their
// tags, the members an address picks, delays, and rescheduling a train's running animations.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "program/core/pictures/anim_pools.h"
#include "program/scene/picture_slot.h"
#include "program/show/anim_wheel.h"
#include "program/show/part_anims.h"
#include "program/show_data/show_state.h"
#include "program/trains/train_records.h"
#include "program/trains/train_picture.h"
#include "slot_chain_fixture.h"

namespace {

using namespace yov;

// Fixture for part animations on shared global state. Each test begins with an empty part pool,
// slot table and wheel, and no train pictures. `train` is a plain record owned by the fixture and
// entered in no train table; `Member` appends to its 1-based member list.
class PartAnims : public ::testing::Test {
protected:
    TrainRec train;

    // Loops call this again before each case to clear the global pools. It does not clear `train`,
    // so those loops reset the record themselves.
    void SetUp() override {
        picParts() = PicPartPool{};
        pictureSlots() = PictureSlotTable{};
        animWheel() = AnimWheelState{};
        ResetTrainPictures();
        train.Width = 800;
    }
    void TearDown() override {
        ResetTrainPictures();
        picParts() = PicPartPool{};
        pictureSlots() = PictureSlotTable{};
        animWheel() = AnimWheelState{};
    }

    // A vehicle part with slots of the given names, each of four frames at 5 wheel ticks.
    int32_t Vehicle(std::u16string name, const std::vector<std::u16string>& slotNames) {
        // Slots are numbered across calls in the order they are made. Tests rely on this when they
        // read slots 1, 2, ... back, e.g. the first vehicle's door is slot 1.
        const int32_t part = show_test::PartWithSlots(slotNames);
        picParts()[part].Name = std::move(name);
        return part;
    }
    // A member picture of the vehicles, moving in dir at x.
    int32_t Member(std::u16string name, const std::vector<int32_t>& parts, int16_t dir, int32_t x) {
        // Chains the parts in list order through NextPart; the last part keeps whatever NextPart
        // it already had.
        for (size_t i = 0; i + 1 < parts.size(); ++i) picParts()[parts[i]].NextPart = parts[i + 1];
        TrainPictureTable& pictures = trainPictures();
        TrainPicture p;
        p.FirstPart = parts.front();
        p.Dir = dir;
        p.X = x;
        p.Width = 200;
        p.MotionState = 4;
        p.SourceName = std::move(name);
        pictures.Entries.push_back(p);
        // Count is raised after the push, so the first picture is 1. Members starts at index 1
        // too, with index 0 unused.
        const int32_t picture = ++pictures.Count;
        train.Members[++train.MemberCount] = picture;
        return picture;
    }
    uint8_t Mode(int32_t slot) { return pictureSlots()[slot].State; }
};

// The left member stands at x 10 running -1, the right at 300 running 1. Each has vehicles A then
// B, so door slots 1, 2 belong to the left member and 3, 4 to the right.
TEST_F(PartAnims, DoorsOpenOnTheAddressedMembers) {
    struct Case {
        std::u16string_view action;
        std::vector<uint8_t> modes;  // of the door slots 1 (left member) to 4 (right member)
    };
    const Case cases[] = {
        {u"OPEN", {2, 2, 2, 2}},
        {u"CL.OPEN", {2, 2, 0, 0}},
        {u"CR.OPEN", {0, 0, 2, 2}},
        {u"<OPEN", {2, 2, 0, 0}},
        {u"2.OPEN", {0, 2, 0, 2}},
        {u"B.OPEN", {0, 2, 0, 2}},
        {u"RIGHT.1.OPEN", {0, 0, 2, 0}},
        {u"NOBODY.OPEN", {0, 0, 0, 0}},
        {u"[RANDOM_ANIMATION:A=OPEN;P=100]", {2, 2, 2, 2}},
        {u"[OPEN", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The fixture's TearDown runs only once at the end of the test, so each case clears the
        // pools here and resets the train on the next lines.
        SetUp();
        train = TrainRec{};
        train.Width = 800;
        const int32_t a = Vehicle(u"A", {u"x|DOOR:"});
        const int32_t b = Vehicle(u"B", {u"x|DOOR:"});
        const int32_t a2 = Vehicle(u"A", {u"x|DOOR:"});
        const int32_t b2 = Vehicle(u"B", {u"x|DOOR:"});
        Member(u"LEFT", {a, b}, -1, 10);
        Member(u"RIGHT", {a2, b2}, 1, 300);
        // This takes a whole action list, unlike DoAction, so the bracketed random-animation entry
        // and the unclosed "[OPEN" go through the list parser.
        DoActionList(train, c.action);
        std::vector<uint8_t> got;
        for (int32_t s = 1; s <= 4; ++s) got.push_back(Mode(s));
        EXPECT_EQ(got, c.modes) << std::string(c.action.begin(), c.action.end());
    }
}

// One member of two vehicles, each with two pantograph slots. PFU and @1 pick different slots for
// dir 1 and dir -1, so which end is front follows the direction. PHU and PTU each reach a single
// end slot.
TEST_F(PartAnims, PantographsByWordAndDirection) {
    struct Case {
        std::u16string_view action;
        int16_t dir;
        std::vector<uint8_t> modes;  // pantographs 1, 2 of vehicle 1, then 1, 2 of vehicle 2
    };
    const Case cases[] = {
        {u"PU", 1, {2, 2, 2, 2}},    {u"PFU", 1, {0, 2, 0, 2}},    {u"PFU", -1, {2, 0, 2, 0}},
        {u"@1.PU", 1, {0, 0, 2, 2}}, {u"@1.PU", -1, {2, 2, 0, 0}}, {u"PHU", 1, {0, 0, 0, 2}},
        {u"PTU", 1, {2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SetUp();
        train = TrainRec{};
        train.Width = 800;
        const int32_t v1 = Vehicle(u"E1", {u"a|PAN:", u"b|PAN:"});
        const int32_t v2 = Vehicle(u"E2", {u"a|PAN:", u"b|PAN:"});
        Member(u"LOCO", {v1, v2}, c.dir, 100);
        DoAction(train, c.action);
        std::vector<uint8_t> got;
        for (int32_t s = 1; s <= 4; ++s) got.push_back(Mode(s));
        EXPECT_EQ(got, c.modes) << std::string(c.action.begin(), c.action.end()) << " dir " << c.dir;
    }
}

// Every slot from PartWithSlots steps every 5 wheel ticks. A case that starts must therefore
// report longest as 5 times its frame count, e.g. 3 frames give 15. A case that does not start
// leaves State 0 and is skipped.
TEST_F(PartAnims, FramesToRunAndTheLongestTime) {
    struct Case {
        uint8_t mode;
        uint8_t frame;
        bool starts;
        uint8_t frames;
    };
    const Case cases[] = {
        {2, 0, true, 3}, {2, 2, true, 2}, {2, 3, false, 0},  {3, 0, false, 0},
        {3, 3, true, 3}, {3, 1, true, 2}, {4, 1, true, 100}, {9, 2, true, 4},
    };
    for (const Case& c : cases) {
        SetUp();
        const int32_t part = Vehicle(u"V", {u"|DOOR:"});
        PictureSlot& s = pictureSlots()[1];
        s.AnimFrame = c.frame;
        int32_t longest = 0;
        StartPictureAnim(1, c.mode, longest, 0, 1, u"");
        EXPECT_EQ(s.State != 0, c.starts) << int(c.mode) << "/" << int(c.frame);
        if (!c.starts) continue;
        EXPECT_EQ(s.FrameCount, c.frames);
        EXPECT_EQ(longest, 5 * c.frames);
        // One started slot counts once on its owning part and once on the wheel.
        EXPECT_EQ(picParts()[part].AnimCount, 1);
        EXPECT_EQ(animWheel().AnimScheduled, 1);
    }
}

TEST_F(PartAnims, DelaysPlaceTheSlotOnTheWheelOrTheFarList) {
    struct Case {
        std::u16string_view delay;
        int32_t place;  // -1 far list
        int32_t dueCount;
    };
    // With the wheel at place 50: no delay and the unreadable "x" both land at 50. "1" lands at
    // 150. "1.6" wraps round to place 10. "20" is too far for the wheel and goes to the far list
    // with a due count.
    const Case cases[] = {{u"", 50, 0}, {u"1", 150, 0}, {u"1.6", 10, 0}, {u"20", -1, 1350}, {u"x", 50, 0}};
    for (const Case& c : cases) {
        SetUp();
        Vehicle(u"V", {u"|DOOR:"});
        // The places in the cases are measured from this position, not from 0.
        animWheel().AnimWheelPos = 50;
        int32_t longest = 0;
        StartPictureAnim(1, 2, longest, 0, 1, c.delay);
        const std::string name(c.delay.begin(), c.delay.end());
        if (c.place < 0) {
            EXPECT_EQ(animWheel().AnimOverflow, 1) << name;
            EXPECT_EQ(pictureSlots()[1].DueCount, c.dueCount) << name;
        } else {
            // The wheel entry holds the slot number, here slot 1.
            EXPECT_EQ(animWheel().AnimWheel[static_cast<size_t>(c.place)], 1) << name;
        }
    }
}

TEST_F(PartAnims, AnimationTimeIsRoundedUpToSeconds) {
    // Slot 1 keeps its 5 ticks per frame while slot 2 gets 40. The longer slot sets the answer:
    // 1.2 s, rounded up to 2.
    const int32_t v = Vehicle(u"V", {u"|DOOR:", u"|DOOR:"});
    pictureSlots()[2].StepDelay = 40;  // 3 frames x 40 ticks = 1.2 s
    const int32_t picture = Member(u"M", {v}, 1, 0);
    EXPECT_EQ(AnimateParts(picture, u"OPEN", u"", 0, 0, 0, 1, u""), 2);
    // No slot is tagged LAMP, so nothing starts and no time is needed.
    EXPECT_EQ(AnimateParts(picture, u"LAMP:SIDEWAYS", u"", 0, 0, 0, 1, u""), 0);
}

// The door slot is running forward and the lamp slot on the train's FgPart has state 4. Once the
// train is started, only the door is rescheduled.
TEST_F(PartAnims, RescheduleSkipsTheTrainPartsOfATrainOnTheScene) {
    const int32_t v = Vehicle(u"V", {u"|DOOR:"});
    const int32_t fg = Vehicle(u"FG", {u"|LAMP:"});
    Member(u"M", {v}, 1, 0);
    train.FgPart = fg;
    pictureSlots()[1].State = 2;
    pictureSlots()[2].State = 4;
    train.Flags = train_flag::kStarted;
    ScheduleObjectAnims(train);
    EXPECT_EQ(animWheel().AnimScheduled, 1);
    EXPECT_EQ(animWheel().AnimWheel[1], 1);
    train.Flags = 0;
    // The wheel is emptied between the two calls so the second count is not added to the first.
    animWheel() = AnimWheelState{};
    ScheduleObjectAnims(train);
    EXPECT_EQ(animWheel().AnimScheduled, 2);
}

TEST_F(PartAnims, TemporaryBackgroundOrderResetsItsSpan) {
    // TgPieces is 1-based: three entries for two pieces, index 0 unused. The span runs from piece
    // 1's Left to the last piece's Right, here 40 to 400.
    train.TgPieces.resize(3);
    train.TgPieceCount = 2;
    train.TgPieces[1].Left = 40;
    train.TgPieces[2].Right = 400;
    DoAction(train, u"[TGA]");
    EXPECT_NE(train.Flags & train_flag::kTbgAfterTrains, 0);
    EXPECT_EQ(train.TbgFrom, 40);
    EXPECT_EQ(train.TbgTo, 400);
    EXPECT_EQ(train.TbgBufferTo[0], 400);
    EXPECT_EQ(train.BufferRedraw[0] & 0x50, 0x50);
    // Without brackets, TGB clears the order flag that [TGA] set.
    DoAction(train, u"TGB");
    EXPECT_EQ(train.Flags & train_flag::kTbgAfterTrains, 0);
}

}  // namespace
