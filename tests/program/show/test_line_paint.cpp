// The line painter's pieces and dirty rectangles: a picture new on a page, the trail of a
// moving one, running phases, animation frames drawn into a vehicle once per phase and shown
// on each page once, the foreground over the trains, and the way text taken down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/core/pictures/anim_pools.h"
#include "program/scene/picture_slot.h"
#include "program/show_data/display_state.h"
#include "program/show/frame_paint.h"
#include "program/show/line_paint.h"
#include "program/show_data/display_state.h"
#include "program/trains/line_area.h"
#include "program/trains/train_picture.h"
#include "show_fixture.h"

namespace {

using namespace yov;

// Arbitrary handle numbers, kept distinct so that each paint or blit op's source, mask and
// destination can be told apart in the checks below.
constexpr int32_t kPartDc = 501;
constexpr int32_t kPartMask = 502;
constexpr int32_t kFrameDc = 601;

using ShowTest = show_test::ShowTest;

class LinePaint : public ShowTest {
protected:
    void SetUp() override {
        ShowTest::SetUp();
        ResetTrainPictures();
        pictureSlots() = PictureSlotTable{};
        programState().run.BatchMode = 0;
        displayState().DrawBits = draw_bits::kVehicles;
        displayState().Frame = Compositor{};
        displayState().Frame.MakeBlitLists(false);
        line = NewTrainRec(static_cast<int16_t>(train_flag::kMoving));
        TrainRec& r = trains().at(line);
        r.Width = 400;
        r.VehicleHeight = 40;
        r.AboveBase = 60;
        r.BelowBase = 10;
        r.OriginY = 100;
    }
    void TearDown() override {
        displayState().Frame = Compositor{};
        pictureSlots() = PictureSlotTable{};
        ResetTrainPictures();
        ShowTest::TearDown();
    }

    // A one-vehicle picture at x, 50 wide and 30 high.
    int32_t Picture(int32_t x, uint8_t runFrames = 0, uint8_t pixelsPerFrame = 3) {
        TrainPictureTable& t = trainPictures();
        // The tables are indexed from 1, so two entries hold the single picture in entry 1.
        t.Entries.resize(2);
        t.Count = t.Alloc = 1;
        t[1] = TrainPicture{};
        const int32_t part = AllocPicPart(static_cast<uint8_t>(line));
        PicPart& q = picParts()[part];
        q.DC = kPartDc;
        q.MaskDC = kPartMask;
        // The part's image starts at source column 10 and row 5; the tests expect paint ops to
        // carry 10 as SourceX and 5 as SourceYBase minus Top.
        q.SrcX = 10;
        q.PartY = 5;
        q.Width = 50;
        q.PartHeight = 30;
        q.Flags = part_flag::kMasked;
        // Running phases come from RunFrames and PixelsPerFrame; with RunFrames 0 each test sees a
        // single paint op whose source stays at column 10.
        q.RunFrames = runFrames;
        q.ExtraFrames = runFrames;
        q.PixelsPerFrame = pixelsPerFrame;
        q.OwnerPicture = 1;
        t[1].FirstPart = part;
        t[1].X = x;
        t[1].Width = 50;
        t[1].Height = 30;
        // No page has painted the picture yet, so the first paint on any page draws it whole
        // rather than only its trail.
        t[1].PaintedX.fill(kNeverPainted);
        // Member 1 of the line points at picture 1, the only picture the painter will find.
        trains().at(line).Members[1] = 1;
        trains().at(line).MemberCount = 1;
        return part;
    }

    // A door of two frames on the part, standing on frame `frame`.
    int32_t Door(int32_t part, uint8_t frame) {
        PictureSlotTable& t = pictureSlots();
        t.Slots.resize(2);
        t.Count = t.Alloc = 1;
        PictureSlot& s = t[1];
        s = PictureSlot{};
        s.PosX = 20;
        s.PosY = 4;
        s.FrameWidth = 8;
        s.FrameHeight = 20;
        s.OwnerPart = part;
        s.LastFrame = 1;
        // The two frames sit side by side in the frame picture, at source columns 0 and 8, each 8
        // wide.
        s.Frames = {SlotFrame{0, 0, kFrameDc, 0, 0, 0}, SlotFrame{0, 0, kFrameDc, 0, 8, 0}};
        s.LayerTable.fill(0);
        s.PageFrame.fill(0);
        s.ShowFrame = frame;
        picParts()[part].FirstSlot = 1;
        // The tests expect this mask to stay set until every page has shown the changed frame, and
        // then to read 0.
        picParts()[part].PhaseMask = 1;
        return 1;
    }

    void Paint(uint8_t page = 0) {
        // Page 0 gets bit 1 and page 1 gets bit 2; the screen rect is set again before each paint
        // from the line's own origin and extents.
        showState().PageIndex = page;
        showState().PageBit = static_cast<uint8_t>(1u << page);
        const TrainRec& r = trains().at(line);
        displayState().Frame.SetScreenRect(r.OriginX, r.OriginY, r.Width, r.AboveBase, r.BelowBase);
        PaintLine(line, 0);
    }
    static std::vector<DirtyRect> Dirty() { return displayState().Frame.dirtyRects(); }
    static std::vector<PaintOp> Ops() {
        const Compositor& c = displayState().Frame;
        // Paint ops are counted from index 1, so the copy skips entry 0 and takes exactly
        // paintOpCount entries.
        return {c.paintOps().begin() + 1, c.paintOps().begin() + 1 + c.paintOpCount()};
    }

    int32_t line = 0;
};

// Arguments follow the rect's left, bottom, right, top order, with bottom below top.
bool Same(const DirtyRect& r, int32_t left, int32_t bottom, int32_t right, int32_t top) {
    return r.Left == left && r.Bottom == bottom && r.Right == right && r.Top == top;
}

TEST_F(LinePaint, APictureNewOnAPageIsDrawnWholeAndAMovedOneMarksItsTrail) {
    Picture(100);
    Paint();
    ASSERT_EQ(Ops().size(), 1u);
    const PaintOp op = Ops()[0];
    EXPECT_EQ(op.Left, 100);
    EXPECT_EQ(op.Right, 150);
    EXPECT_EQ(op.Top, 30);
    EXPECT_EQ(op.SourceDC, kPartDc);
    EXPECT_EQ(op.MaskDC, kPartMask);
    EXPECT_EQ(op.SourceX, 10);
    EXPECT_EQ(op.SourceYBase - op.Top, 5) << "its top row is the part's first";
    EXPECT_EQ(op.Transparent, 1);
    ASSERT_EQ(Dirty().size(), 1u);
    // The picture spans columns 100 to 150 and rows 0 to 30, its height above the rail.
    EXPECT_TRUE(Same(Dirty()[0], 100, 0, 150, 30));
    EXPECT_EQ(trainPictures()[1].PaintedX[0], 100);

    struct Case {
        const char* what;
        int32_t x;
        std::vector<std::vector<int32_t>> dirty;  // newest first
    } cases[] = {
        {"standing", 100, {}},
        {"5 to the right", 105, {{100, 0, 105, 30}, {105, 0, 155, 30}}},
        {"7 to the left", 98, {{148, 0, 155, 30}, {98, 0, 148, 30}}},
    };
    for (const Case& c : cases) {
        trainPictures()[1].X = c.x;
        Paint();
        const std::vector<DirtyRect> dirty = Dirty();
        ASSERT_EQ(dirty.size(), c.dirty.size()) << c.what;
        for (size_t i = 0; i < dirty.size(); ++i) {
            EXPECT_TRUE(Same(dirty[i], c.dirty[i][0], c.dirty[i][1], c.dirty[i][2], c.dirty[i][3])) << c.what << i;
        }
    }
}

TEST_F(LinePaint, ANewPictureDrawnOnEveryPageQueuesItsLineForTheNextObjectStep) {
    // With FlipCount 1 the test paints pages 0 and 1, and the picture only leaves motion state 3
    // once both have drawn it.
    showState().FlipCount = 1;
    Picture(100);
    trainPictures()[1].MotionState = 3;
    Paint(0);
    EXPECT_EQ(trainPictures()[1].MotionState, 3) << "page 1 has not drawn it";
    EXPECT_EQ(showState().Lists.StepHead, 0);
    Paint(1);
    EXPECT_EQ(trainPictures()[1].MotionState, 2);
    EXPECT_EQ(showState().Lists.StepHead, line);
}

TEST_F(LinePaint, RunningPhasesChangeEveryFewPixelsAndRunBackwardsWithTheDirectionBit) {
    const int32_t part = Picture(0, 3, 8);
    struct Case {
        int32_t x;
        int32_t phase;
        int32_t backwards;
    } cases[] = {{0, 0, 3}, {7, 0, 3}, {8, 1, 2}, {16, 2, 1}, {24, 3, 0}, {32, 0, 3}};
    for (const Case& c : cases) {
        for (bool back : {false, true}) {
            picParts()[part].Flags = static_cast<uint8_t>(part_flag::kMasked | (back ? part_flag::kBackwards : 0));
            trainPictures()[1].X = c.x;
            Paint();
            ASSERT_EQ(Ops().size(), 1u);
            // Each phase cell is a part-width of 50 further along the source, starting at column
            // 10.
            EXPECT_EQ(Ops()[0].SourceX, 10 + 50 * (back ? c.backwards : c.phase)) << c.x << (back ? " backwards" : "");
        }
    }
}

TEST_F(LinePaint, WholeTrainDrawingComposesThePhaseCellsInTheTrainBufferAndShowsTheBuffer) {
    displayState().DrawBits = draw_bits::kWholeTrains;
    const int32_t part = Picture(8, 3, 8);  // phase 1
    TrainPicture& pic = trainPictures()[1];
    pic.BufferDC = 901;
    pic.BufferMaskDC = 902;
    // The cell is composed into the picture's buffer at column 40, row 2, and the buffer is then
    // shown in place of the part.
    pic.BufferX = 40;
    pic.BufferY = 2;
    picParts()[part].OffsetX = 0;
    Paint();
    const BlitList& list = displayState().Frame.compositionList;
    ASSERT_EQ(list.count, 1);
    const BlitOp& cell = list.records[1];
    EXPECT_EQ(cell.DestDC, 901);
    EXPECT_EQ(cell.BackDC, 902);
    EXPECT_EQ(cell.X, 40);
    EXPECT_EQ(cell.Y, 2);
    EXPECT_EQ(cell.SourceDC, kPartDc);
    EXPECT_EQ(cell.SourceX, 10 + 50) << "the cell of phase 1";
    ASSERT_EQ(Ops().size(), 1u);
    EXPECT_EQ(Ops()[0].SourceDC, 901) << "the train is shown from its buffer";
    EXPECT_EQ(Ops()[0].SourceX, 40);
    // At x 12, 12 divided by 8 is still phase 1, so no second cell may be composed; at 16 the
    // phase is 2 and the cell comes from 10 plus 100.
    pic.X = 12;  // still phase 1: nothing to compose again
    Paint();
    EXPECT_EQ(list.count, 1);
    pic.X = 16;  // phase 2
    Paint();
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.records[2].SourceX, 10 + 100);
}

TEST_F(LinePaint, AChangedDoorFrameIsDrawnIntoTheVehicleOnceAndShownOnEachPageOnce) {
    showState().FlipCount = 1;
    const int32_t part = Picture(100);
    Door(part, 1);
    Paint(0);
    const BlitList& list = displayState().Frame.compositionList;
    ASSERT_EQ(list.count, 1);
    const BlitOp& copy = list.records[1];
    EXPECT_EQ(copy.DestDC, kPartDc);
    EXPECT_EQ(copy.BackDC, kPartMask);
    EXPECT_EQ(copy.SourceDC, kFrameDc);
    EXPECT_EQ(copy.SourceX, 8) << "frame 1";
    // The frame goes into the part's own image at its source origin plus the slot's place: column
    // 10 plus 20 and row 5 plus 4.
    EXPECT_EQ(copy.X, 10 + 20);
    EXPECT_EQ(copy.Y, 5 + 4);
    EXPECT_EQ(picParts()[part].PhaseMask, 1) << "page 1 has not shown it yet";
    // The door on the line: 20 from the vehicle's left, 4 rows under its top.
    bool door = false;
    // On the line, the door starts at column 100 plus 20 and is 8 wide; its top lies 4 rows under
    // the vehicle's top 30, at 26, and it is 20 high, so its bottom is at 6.
    for (const DirtyRect& r : Dirty()) door = door || Same(r, 120, 6, 128, 26);
    EXPECT_TRUE(door);

    // Painting page 0 again must neither copy the frame again nor clear the mask, since page 1
    // still owes its showing.
    Paint(0);
    EXPECT_EQ(list.count, 1) << "drawn into the vehicle once";
    Paint(1);
    EXPECT_EQ(list.count, 1);
    door = false;
    for (const DirtyRect& r : Dirty()) door = door || Same(r, 120, 6, 128, 26);
    EXPECT_TRUE(door) << "page 1 shows it";
    EXPECT_EQ(picParts()[part].PhaseMask, 0) << "every page shows it";
}

TEST_F(LinePaint, ASlotShowingNoFrameIsNotCopied) {
    const int32_t part = Picture(100);
    Door(part, kNoFrame);
    Paint(0);
    EXPECT_EQ(displayState().Frame.compositionList.count, 0);
    // An empty frame is recorded in the layer table as well, so that it is not taken for a frame
    // still to copy.
    EXPECT_EQ(pictureSlots()[1].LayerTable[0], kNoFrame);
}

TEST_F(LinePaint, ForegroundPiecesLieOverTheTrainAndAreDirtyOncePerPage) {
    Picture(100);
    TrainRec& r = trains().at(line);
    r.LayerFlags |= layer_flag::kForeground;
    LayerPiece k;
    k.Left = 120;
    k.Right = 180;
    k.Values[piece_value::kTop] = 10;  // band rows 10 to 30: line 10 to 30
    k.Values[piece_value::kHeight] = 20;
    k.Values[piece_value::kBufferX] = 3;
    k.Values[piece_value::kBufferY] = 7;
    k.Values[piece_value::kBufferDC] = 701;
    k.Values[piece_value::kBufferMaskDC] = 702;
    // Pieces are indexed from 1, so entry 0 stays empty and the count is 1.
    r.FgPieces = {LayerPiece{}, k};
    r.FgPieceCount = 1;
    // The foreground-dirty bit for page 0 makes the piece paint now; the paint clears it, so the
    // next unchanged paint marks nothing.
    r.BufferRedraw[0] = page_bit::kFgDirty;
    Paint(0);
    const std::vector<PaintOp> ops = Ops();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[1].SourceDC, 701) << "announced after the train: drawn over it";
    EXPECT_EQ(ops[1].Bottom, 10);
    EXPECT_EQ(ops[1].Top, 30);
    EXPECT_EQ(ops[1].SourceX, 3);
    EXPECT_EQ(ops[1].SourceYBase - ops[1].Top, 7);
    EXPECT_EQ(trains().at(line).BufferRedraw[0] & page_bit::kFgDirty, 0);
    trainPictures()[1].X = 100;
    Paint(0);
    EXPECT_TRUE(Dirty().empty()) << "nothing changed";
}

TEST_F(LinePaint, AWayTextTakenDownComesOffEveryPageThenGoes) {
    showState().FlipCount = 1;
    TrainRec& r = trains().at(line);
    r.Flags = 0;
    r.Event = AddTimedEvent(event_kind::kTrainLine, line, Root(), 0, 100);
    r.LayerFlags = layer_flag::kTextLayer;
    r.TextBuffer = 42;
    r.TextBufferData = {801, 0, 0};
    r.TextX = 30;
    r.TextY = -10;
    r.TextWidth = 70;
    r.TextHeight = 9;
    // The way-text bit is set for pages 0 and 1, so each page must repaint the label or take it
    // down once.
    r.BufferRedraw = {page_bit::kWayText, page_bit::kWayText, 0};
    Paint(0);
    ASSERT_EQ(Ops().size(), 1u);
    EXPECT_EQ(Ops()[0].SourceDC, 801);
    ASSERT_EQ(Dirty().size(), 1u);
    trains().at(line).State = train_state::kAwaitTextLayer;
    // The label is now being taken down: the page gets no paint op, only a dirty rect over where
    // the text stood.
    trains().at(line).BufferRedraw = {page_bit::kWayText, page_bit::kWayText, 0};
    Paint(0);
    EXPECT_TRUE(Ops().empty());
    ASSERT_EQ(Dirty().size(), 1u);
    // The dirty rect is 30 to 100 across, from 30 plus width 70, and -10 up to -1, from -10 plus
    // height 9.
    EXPECT_TRUE(Same(Dirty()[0], 30, -10, 100, -1));
    EXPECT_EQ(trains().at(line).State, train_state::kAwaitTextLayer) << "page 1 still shows it";
    Paint(1);
    // Once page 1 has also dropped the label, the line passes to its run-over state, its buffer is
    // freed and its event falls due.
    EXPECT_EQ(trains().at(line).State, train_state::kRunOver);
    EXPECT_EQ(trains().at(line).TextBuffer, 0);
    EXPECT_EQ(trains().at(line).LayerFlags & layer_flag::kTextLayer, 0) << "the line has no label left to take down";
    EXPECT_EQ(freedBuffers, std::vector<int32_t>{42});
    EXPECT_EQ(Due(), std::vector<int32_t>{trains().at(line).Event}) << "the line's next event is due";
}

TEST_F(LinePaint, ABackgroundAnimationFrameGoesIntoTheScenePictureBandByBand) {
    displayState().SceneDC = plat::HDC(900);
    const int32_t part = trains().at(line).BgPart;
    ASSERT_EQ(picParts()[part].Kind, kBgPartKind);
    const int32_t slot = Door(part, 1);
    PictureSlot& s = pictureSlots()[slot];
    s.PosX = 10;  // a layer's slot: line x, the line y of its bottom
    s.PosY = -5;
    // The frame runs from line row -5 up to 75; the line's area reaches from 10 below the rail to
    // 60 above it.
    s.FrameHeight = 80;  // from below the rail line to above the line's area
    const TrainRec& r = trains().at(line);
    displayState().Frame.SetScreenRect(r.OriginX, r.OriginY, r.Width, r.AboveBase, r.BelowBase);
    WriteFgAnim(line, part, 0);
    const BlitList& list = displayState().Frame.compositionList;
    ASSERT_EQ(list.count, 3);
    struct Band {
        int32_t y, height, sourceY;
    } bands[] = {{100 - 60, 20, 15}, {100 - 40, 40, 35}, {100, 5, 75}};  // above, vehicles, below
    for (int i = 0; i < 3; ++i) {
        const BlitOp& b = list.records[static_cast<size_t>(i) + 1];
        EXPECT_EQ(b.DestDC, 900) << i;
        EXPECT_EQ(b.X, 10) << i;
        EXPECT_EQ(b.Y, bands[i].y) << i;
        EXPECT_EQ(b.Height, bands[i].height) << i;
        EXPECT_EQ(b.SourceY, bands[i].sourceY) << i;
        EXPECT_EQ(b.SourceX, 8) << "frame 1";
    }
    ASSERT_EQ(Dirty().size(), 1u);
    // Its dirty place keeps its bottom at -5 but its top is cut from 75 down to the line's top at
    // 60.
    EXPECT_TRUE(Same(Dirty()[0], 10, -5, 18, 60)) << "its place, cut to the line";
    EXPECT_EQ(picParts()[part].PhaseMask, 0);
    // The scene handle is cleared so that no later test composes into it.
    displayState().SceneDC = {};
}

}  // namespace
