// Moving parts, doors, stock-font texts and placed pictures of a vehicle description: the
// chain they make, their frames by golden pixels, and their refusals.
#include <gtest/gtest.h>

#include "engine_fake.h"
#include "lumvatek/shared.h"
#include "program/scene/vehicle_items.h"
#include "vehicle_picture_fixture.h"

namespace {

using vehicle_test::VehiclePictureTest;

// Eight pixels wide and four rows high, one letter per pixel. Every golden picture below is
// compared against these rows, so a pixel that a door, text or picture leaves alone keeps its
// letter from here.
const std::vector<std::string> kBase = {
    "gggggggg",
    "gggggggg",
    "gbbggbbg",
    "yyyyyyyy",
};

// Follows the NextSlot links from first until a link of 0. The walk stops at 50 entries, so a
// chain that loops back ends the test instead of hanging it. A first of 0 gives an empty list.
std::vector<int32_t> Slots(int32_t first) {
    std::vector<int32_t> out;
    for (int32_t s = first; s != 0 && out.size() < 50; s = yov::pictureSlots()[s].NextSlot) out.push_back(s);
    return out;
}

// A lamp given only its position gets one slot with step delay 20 and two frames. The dark frame
// is the base under the lamp: at (4,1), columns 4–5 of rows 1 and 2 read "gg" and "gb".
TEST_F(VehiclePictureTest, LampWithoutParametersIsTwoByTwoBlinking) {
    Base(kBase);
    Build(u"[FL:4,1]");
    const std::vector<int32_t> chain = Slots(Part().FirstSlot);
    ASSERT_EQ(chain.size(), 1u);
    const yov::PictureSlot& s = yov::pictureSlots()[chain[0]];
    EXPECT_EQ(s.Name, u"|ON:C|OFF:E");
    EXPECT_EQ(s.StepDelay, 20);
    EXPECT_EQ(s.State, yov::kSlotAtRest) << "OFF, the default, ends";
    EXPECT_EQ(s.PosX, 4);
    EXPECT_EQ(s.PosY, 1);
    EXPECT_EQ(Frame(chain[0], 0), (std::vector<std::string>{"ww", "ww"})) << "lit";
    EXPECT_EQ(Frame(chain[0], 1), (std::vector<std::string>{"gg", "gb"})) << "dark: the picture itself";
}

// The starred label is where the slot starts. AnimPC must point at the second program, and the
// cell just before it must hold 255, which closes the first program.
TEST_F(VehiclePictureTest, TwoProgramLabelsShareOneProgramArray) {
    Base(kBase);
    Build(u"[FL:1,1;R=(UP=0,1;*DOWN=1,0)]");
    const yov::PictureSlot& s = yov::pictureSlots()[Part().FirstSlot];
    ASSERT_EQ(s.Name.substr(0, 7), u"|UP:P0|");
    const size_t at = s.Name.find(u"|DOWN:P");
    ASSERT_NE(at, std::u16string::npos);
    // Adding 7 skips the seven characters of "|DOWN:P". stoi reads the digits and stops at the
    // first character that is not a digit.
    const int second = std::stoi(std::string(s.Name.begin() + static_cast<long>(at) + 7, s.Name.end()));
    EXPECT_GT(second, 0) << "after the first program";
    EXPECT_EQ(s.State, yov::kSlotProgram);
    EXPECT_EQ(s.AnimPC, second);
    ASSERT_GE(s.AnimProgram.size(), static_cast<size_t>(second) + 1);
    EXPECT_EQ(s.AnimProgram[static_cast<size_t>(second) - 1], 255) << "the first program ends before the second";
}

// The program fails on the X, so the error is reported and the slot's program array is left empty
// rather than half filled.
TEST_F(VehiclePictureTest, ABadProgramLeavesNoProgram) {
    Base(kBase);
    EXPECT_EQ(BuildError(u"[FL:1,1;R=*RUN=0,X]"), u"Error in animation program");
    EXPECT_TRUE(yov::pictureSlots()[Part().FirstSlot].AnimProgram.empty());
}

// name becomes the instance's test name. posX is the slot's expected X. frames holds the expected
// rows of each frame, and its size must equal LastFrame + 1.
struct DoorCase {
    const char* name;
    std::u16string description;
    int32_t posX;
    std::vector<std::vector<std::string>> frames;
};

class Doors : public VehiclePictureTest, public ::testing::WithParamInterface<DoorCase> {};

// Each door makes exactly one slot. Every frame is checked row by row against the case's golden
// pixels.
TEST_P(Doors, OpenFrameByFrame) {
    Base(kBase);
    AddPicture("LEAF", {"rc", "rc"});
    Build(GetParam().description);
    const std::vector<int32_t> chain = Slots(Part().FirstSlot);
    ASSERT_EQ(chain.size(), 1u);
    const yov::PictureSlot& s = yov::pictureSlots()[chain[0]];
    EXPECT_EQ(s.Name, u"|DOOR: ");
    EXPECT_EQ(s.PosX, GetParam().posX);
    ASSERT_EQ(s.LastFrame + 1u, GetParam().frames.size());
    for (size_t k = 0; k < GetParam().frames.size(); ++k)
        EXPECT_EQ(Frame(chain[0], static_cast<int>(k)), GetParam().frames[k]) << "frame " << k;
}

// With a 2-pixel leaf at X=3, an inner door stays in the leaf's own box starting at column 3. An
// outer door's slot starts at column 1 and is four wide. For example, OuterLeft frame 0 row 0 is
// "gg" from base columns 1–2 followed by the leaf "rc".
INSTANTIATE_TEST_SUITE_P(
    Kinds, Doors,
    ::testing::Values(
        DoorCase{"InnerLeft", u"[DIL:C=LEAF;X=3;Y=1;N=3]", 3, {{"rc", "rc"}, {"ck", "ck"}, {"kk", "kk"}}},
        DoorCase{"InnerRight", u"[DIR:C=LEAF;X=3;Y=1;N=3]", 3, {{"rc", "rc"}, {"kr", "kr"}, {"kk", "kk"}}},
        DoorCase{"InnerDouble", u"[DID:C=LEAF;X=3;Y=1;N=2]", 3, {{"rc", "rc"}, {"kk", "kk"}}},
        // An outer door slides over the wall beside it, which shows where the leaf is not.
        DoorCase{"OuterLeft", u"[DOL:C=LEAF;X=3;Y=1;N=3]", 1, {{"ggrc", "bbrc"}, {"grcg", "brcg"}, {"rcgg", "rcgg"}}},
        DoorCase{"OuterLeftMirrored", u"[DOLM:C=LEAF;X=3;Y=1;N=2]", 1, {{"ggcr", "bbcr"}, {"crgg", "crgg"}}},
        DoorCase{"ColourDoor", u"[DIR:C=#FF0000;X=2;Y=0;W=2;H=2;N=2]", 2, {{"rr", "rr"}, {"kk", "kk"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two refusals are checked. An outer-left door at X=0 is refused, and the description is echoed in
// the message. A mask three columns wide is refused against a two-column leaf.
TEST_F(VehiclePictureTest, DoorOutsideThePartIsRefused) {
    Base(kBase);
    AddPicture("LEAF", {"rc", "rc"});
    EXPECT_EQ(BuildError(u"[DOL:C=LEAF;X=0;Y=1]"), u"DOL:C=LEAF;X=0;Y=1 does not fit into the picture");
    AddPicture("HOLE", {"rcc", "rcc"});
    EXPECT_EQ(BuildError(u"[DIL:C=LEAF;M=HOLE;X=3;Y=1]"), u"Different sizes for door and mask");
}

// Each door's frames fill more than half a strip of its class, so 257 doors ask for more
// strips than the engine has. The engine refuses the buffer (it used to end the process) and
// the vehicle is refused by name; what it took goes back with its release. Strips another
// test of the process still holds are not free: the doors get those that are.
TEST_F(VehiclePictureTest, DoorsBeyondTheEnginesStripsRefuseTheVehicleByName) {
    yov::programState().Shared.PictureHeight = 6;  // classes of 2, 4, 6 and 9 rows: small strips
    // The base is 80 pixels wide. With X=40, each outer door's slot starts at column 0 and covers
    // all 80 columns.
    Base({std::string(80, 'g'), std::string(80, 'y')});
    // Giving the part a stock entry is what puts the name COACH into the refusal message.
    Part().StockIndex = AddEntry(u"COACH", stockFile_, u"COACH");
    // The classes of this height reach the engine with the first buffer asked for, and other
    // classes' buffers are dropped then: one taken and given back first, so that what is held
    // before the build is counted in the classes the doors use.
    LvHandle first = yov::AllocDrawBuffer(1, 2, 0, 0);
    // This buffer is taken only to bring the classes of this height into the engine. It is
    // released at once, so the counts read next include it.
    ASSERT_NE(first, 0u);
    yov::FreeDrawBuffer(first);
    int32_t stripsBefore = 0, buffersBefore = 0;
    yov::lv::GetBufferCounts(&stripsBefore, &buffersBefore);
    std::u16string description;
    // Each door is 40 wide and slides over 40 more pixels of wall, so its strip is 80 pixels wide.
    // With 32 frames that makes 80 × 32 = 2560 by 2 pixels, the size named in the refusal.
    for (int i = 0; i < 257; ++i) description += u"[DOL:C=#FF0000;X=40;Y=0;W=40;H=2;N=32]";
    // The marks are taken before the build, so that ReleaseToMark gives back exactly what the
    // refused build took.
    const int32_t slotMark = yov::pictureSlots().StackCount;
    const int32_t partMark = yov::picParts().StackCount;
    EXPECT_EQ(BuildError(description), u"No buffer of 2560 x 2 pixels for COACH: all 256 buffer strips are in use");
    int32_t strips = 0, buffers = 0;
    yov::lv::GetBufferCounts(&strips, &buffers);
    EXPECT_EQ(strips, 256) << "refused only with every strip in use";
    // One door to a strip: each strip unused at the start took one, and a strip that was in
    // use took one only where it still had room.
    EXPECT_GE(buffers - buffersBefore, 256 - stripsBefore);
    // No more than one new buffer per strip.
    EXPECT_LE(buffers - buffersBefore, 256);
    yov::ReleaseToMark(partMark, slotMark);
    yov::lv::GetBufferCounts(&strips, &buffers);
    EXPECT_EQ(buffers, buffersBefore) << "every door's buffer went back";
}

// DA takes its frame layout from the picture's DOOR section. A picture without one is refused.
// With the section, the frames are cut two pixels wide from "rcwb", and the step delay is the
// section's last value, 9.
TEST_F(VehiclePictureTest, DoorAnimationNeedsItsSection) {
    Base(kBase);
    AddPicture("STRIP", {"rcwb"}, u"[DOOR:2,2,1,2,0,0,2,9]");
    AddPicture("BARE", {"rcwb"});
    EXPECT_EQ(BuildError(u"[DA:P=BARE;Y=0]"), u"Missing door parameters for DA");
    Build(u"[DA:P=STRIP;Y=1]");
    const int32_t slot = Part().FirstSlot;
    ASSERT_NE(slot, 0);
    EXPECT_EQ(yov::pictureSlots()[slot].Name, u"|DOOR: ");
    EXPECT_EQ(yov::pictureSlots()[slot].StepDelay, 9);
    EXPECT_EQ(Frame(slot, 0), (std::vector<std::string>{"rc"}));
    EXPECT_EQ(Frame(slot, 1), (std::vector<std::string>{"wb"}));
}

// PAN sets the frames from the stock entry: W=2 and SX=2 cut "r_c_w_" into "r_", "c_" and "w_".
// T=7 becomes the step delay, and the slot name comes from the ANIM section. The slot starts at
// frame 0.
TEST_F(VehiclePictureTest, PantographTakesFramesAndRulesFromItsStockEntry) {
    Base(kBase);
    AddPicture("PANTO", {"r_c_w_"}, u"[PAN:W=2;H=1;N=3;SX=2;T=7][ANIM:PAN,*PAN=B]");
    Build(u"[ET:PANTO,4,0]");
    const std::vector<int32_t> chain = Slots(Part().FirstSlot);
    ASSERT_EQ(chain.size(), 1u);
    const yov::PictureSlot& s = yov::pictureSlots()[chain[0]];
    EXPECT_EQ(s.Name, u"|PAN:B");
    EXPECT_EQ(s.StepDelay, 7);
    EXPECT_EQ(s.PosX, 4);
    EXPECT_EQ(s.AnimFrame, 0) << "lowered";
    EXPECT_EQ(Frame(chain[0], 0), (std::vector<std::string>{"r_"}));
    EXPECT_EQ(Frame(chain[0], 2), (std::vector<std::string>{"w_"}));
}

// Five pantographs are one more than the four that are allowed.
TEST_F(VehiclePictureTest, MoreThanFourPantographsAreRefused) {
    Base(kBase);
    AddPicture("PANTO", {"rc"}, u"[PAN:W=1;H=1;N=2]");
    EXPECT_EQ(BuildError(u"[E:PANTO,0,0][E:PANTO,1,0][E:PANTO,2,0][E:PANTO,3,0][E:PANTO,4,0]"),
              u"Too many pantograph elements");
}

// Three builds of two pantographs each make six in all. None is refused, so the count starts again
// with each vehicle.
TEST_F(VehiclePictureTest, ThePantographLimitCountsEachVehicleAlone) {
    Base(kBase);
    AddPicture("PANTO", {"rc"}, u"[PAN:W=1;H=1;N=2]");
    for (int vehicle = 1; vehicle <= 3; ++vehicle) {
        EXPECT_EQ(BuildError(u"[E:PANTO,0,0][E:PANTO,2,0]"), u"") << "vehicle " << vehicle;
    }
}

// EM cuts the base roof into one slot at X and one at X2. The first frame is the base at (1,2):
// "gbbggbbg" columns 1–2 give "bb". The positional form with a height of -1 is refused.
TEST_F(VehiclePictureTest, PantographCopiesCutTheRoofIntoTwoSlots) {
    Base(kBase);
    Build(u"[EM:X=1;Y=2;W=2;H=1;X2=5]");
    const std::vector<int32_t> chain = Slots(Part().FirstSlot);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(yov::pictureSlots()[chain[0]].Name, u"|PAN: ");
    EXPECT_EQ(Frame(chain[0], 0), (std::vector<std::string>{"bb"}));
    EXPECT_EQ(yov::pictureSlots()[chain[1]].PosX, 5);
    EXPECT_EQ(BuildError(u"[EM:1,2,2,-1]"), u"Negative height");
}

// NT goes to both ends, NTL only to the left end and NTR only to the right. Each name is
// upper-cased and bounded by commas.
TEST_F(VehiclePictureTest, EndNamesGoToTheirEnds) {
    Base(kBase);
    Build(u"[NT:T=cab][NTL:T=buf][NTR:T=hook]");
    EXPECT_EQ(Part().LeftStates, u",CAB,BUF,");
    EXPECT_EQ(Part().RightStates, u",CAB,HOOK,");
}

// FONTPIC holds two glyphs, each two columns wide. PLATE's FONT section makes it a font over them.
// NOFONT has a section, but not a font section.
class Fonts : public VehiclePictureTest {
protected:
    void SetUp() override {
        VehiclePictureTest::SetUp();
        Base(kBase);
        AddPicture("FONTPIC", {"w_ww", "_w_w"});
        AddPicture("PLATE", {"w"}, u"[FONT:FONTPIC]A:2,B:2");
        AddPicture("NOFONT", {"w"}, u"[B:0,0,1,1]");
    }
};

// A's glyph is "w_"/"_w" and B's is "ww"/"_w". White glyph pixels take the text colour and "_"
// leaves the base. D=1 puts one column between the glyphs, so A starts at column 1 and B at column
// 4.
TEST_F(Fonts, TextIsDrawnGlyphByGlyphInTheTextColour) {
    Build(u"[T:A=PLATE;X=1;Y=1;T=AB;C=#FF0000;D=1]");
    EXPECT_EQ(Picture(), (std::vector<std::string>{"gggggggg", "grggrrgg", "gbrggrbg", "yyyyyyyy"}));
}

// A two-by-two glyph with a border of 1 makes a white box of 4 by 4 at (0,0). The red glyph is
// drawn at (1,1) inside it.
TEST_F(Fonts, ABackgroundFillsTheTextBoxAndItsBorder) {
    Build(u"[T:A=PLATE;X=0;Y=0;T=A;C=#FF0000/#FFFFFF;B=1]");
    EXPECT_EQ(Picture(), (std::vector<std::string>{"wwwwgggg", "wrwwgggg", "wwrwgbbg", "wwwwyyyy"}));
}

// A placement without text draws nothing. Given T=B, the same placement draws "bb"/"_b" in blue at
// (0,0).
TEST_F(Fonts, PlacementKeptForALaterText) {
    Build(u"[TD:X=0;Y=0;C=#0000FF;D=0][TX:PLATE][TDT:PLATE]");
    EXPECT_EQ(Picture(), kBase) << "no text yet";
    Build(u"[TD:X=0;Y=0;T=B;C=#0000FF;D=0][TX:PLATE]");
    EXPECT_EQ(Picture()[0], "bbgggggg");
    EXPECT_EQ(Picture()[1], "gbgggggg");
}

// Two refusals: a font name with no picture at all, and a picture that is not a font.
TEST_F(Fonts, UnknownFontsAreRefused) {
    EXPECT_EQ(BuildError(u"[T:A=MISSING;T=A]"), u"ABC MISSING not found");
    EXPECT_EQ(BuildError(u"[T:A=NOFONT;T=A]"), u"Picture NOFONT not an ABC");
}

// D names LOAD with CRATE at (5,0). P names SPOT at (1,1) with no picture. [LOAD] then draws CRATE
// at (5,0), and [SPOT:P=CRATE] draws it at (1,1), where row 2 column 2 turns "r".
TEST_F(VehiclePictureTest, NamedPicturesArePlacedWhereTheirKeyStands) {
    Base(kBase);
    AddPicture("CRATE", {"rr", "_r"});
    Build(u"[D:N=LOAD;P=CRATE;X=5;Y=0][P:N=SPOT;X=1;Y=1][LOAD][SPOT:P=CRATE]");
    EXPECT_EQ(Picture(), (std::vector<std::string>{"gggggrrg", "grrgggrg", "gbrggbbg", "yyyyyyyy"}));
    EXPECT_EQ(yov::vehicleBuild().NamedCount, 2);
}

// Names P0 to P10 make eleven; the message is matched only in part.
TEST_F(VehiclePictureTest, AnEleventhNamedPictureIsRefused) {
    Base(kBase);
    std::u16string d;
    for (int i = 0; i < 11; ++i) d += u"[P:N=P" + picref_test::u16(std::to_string(i)) + u"]";
    EXPECT_NE(BuildError(d).find(u"More than ten named pictures"), std::u16string::npos);
}

// R=3 draws DOT three times, one column apart, from X=1, which fills columns 1–3.
TEST_F(VehiclePictureTest, OverlayRepeatsSideBySide) {
    Base(kBase);
    AddPicture("DOT", {"c"});
    Build(u"[O:P=DOT;X=1;Y=0;R=3]");
    EXPECT_EQ(Picture()[0], "gcccgggg");
}

// The engine's expansion of a stock pattern: the one name inside its brackets.
class BracketNameEngine : public engine_test::EngineFake {
public:
    // Every bracket in the pattern is removed. The array is grown to hold index 1 and the name is
    // written there. The call returns 1, or -1 when there is no array or it cannot grow.
    LvResult ExpandS(const char16_t* pattern, LvArrayDesc* strings, int32_t, int16_t*) override {
        std::u16string name(pattern);
        std::erase(name, u'[');
        std::erase(name, u']');
        auto* out = SharedArray<LvString>::fromDesc(strings);
        if (out == nullptr || !out->redim(1)) return -1;
        (*out)[1] = name;
        return 1;
    }
};

// A stand-in for the stock picture loader: the description becomes a new part of its own
// on the canvas and is built there.
class Placed : public VehiclePictureTest, public yov::PlacedPictureLoader {
protected:
    void SetUp() override {
        VehiclePictureTest::SetUp();
        Base(kBase);
    }
    // A new part is made whose source lies right of the base, two columns wide. It is painted with
    // transparent rows 0–1 and "c" rows 2–3, and is made current before any build of its
    // description. Names without a description are painted only. The new part's index is returned.
    int32_t load(std::u16string_view name) override {
        const int32_t part = yov::AllocPicPart(0);
        yov::PicPart& p = yov::picParts()[part];
        p.SrcX = width_;  // the second variant's room on the canvas
        p.Width = 2;
        p.PartHeight = height_;
        // The tests check that the outer build puts part_ back as the current part afterwards.
        yov::picParts().CurPart = part;
        vehicle_test::PaintRows(yov::currentCanvas().pictureDc, yov::currentCanvas().maskDc, width_, 0,
                                {"__", "__", "cc", "cc"});
        const auto it = descriptions_.find(std::u16string(name));
        if (it != descriptions_.end()) Build(it->second);
        return part;
    }

    // Installs this fixture as the loader for as long as the fixture lives.
    yov::ScopedInstall<yov::PlacedPictureLoader> useLoader_{*this};
    std::map<std::u16string, std::u16string> descriptions_;
    BracketNameEngine expansion_;
};

// CAR's white lamp sits at (0,2) of the placed part, which is put at X=3. The part's "cc" rows
// show at columns 3–4 of row 2. The lamp's slot joins the carrier's chain at X 3 + 0, owned by
// part_.
TEST_F(Placed, AVehicleInsideAVehicleBringsItsMovingParts) {
    descriptions_[u"CAR"] = u"[FL:0,2,1,1,#FFFFFF]";
    Build(u"[O:P=[CAR];X=3;Y=0]");
    EXPECT_EQ(Picture()[2], "gbbccbbg");
    const std::vector<int32_t> chain = Slots(Part().FirstSlot);
    ASSERT_EQ(chain.size(), 1u) << "the carried lamp belongs to the carrier";
    EXPECT_EQ(yov::pictureSlots()[chain[0]].OwnerPart, part_);
    EXPECT_EQ(yov::pictureSlots()[chain[0]].PosX, 3);
    EXPECT_EQ(yov::picParts().CurPart, part_);
}

// Placing itself recurses until it is refused. Afterwards the depth must be back at 0 and part_
// current again.
TEST_F(Placed, ADescriptionPlacingItselfStops) {
    descriptions_[u"SELF"] = u"[O:P=[SELF];X=0;Y=0]";
    EXPECT_NE(BuildError(u"[O:P=[SELF];X=0;Y=0]").find(u"too deeply"), std::u16string::npos);
    EXPECT_EQ(yov::vehicleBuild().PlacedDepth, 0);
    EXPECT_EQ(yov::picParts().CurPart, part_);
}

// Each level places TWICE twice, repeated twice, so the number placed grows faster than the depth.
// Either limit may stop it first, and the count may overrun the total by at most one.
TEST_F(Placed, RepeatedOverlaysAtEveryDepthStopAtTheirTotal) {
    descriptions_[u"TWICE"] = u"[O:P=[TWICE];X=0;Y=0;R=2][O:P=[TWICE];X=0;Y=0;R=2]";
    const std::u16string error = BuildError(u"[O:P=[TWICE];X=0;Y=0;R=2]");
    EXPECT_TRUE(error.find(u"too deeply") != std::u16string::npos ||
                error.find(u"Too many pictures") != std::u16string::npos)
        << std::string(error.begin(), error.end());
    EXPECT_LE(yov::vehicleBuild().PlacedCount, yov::kMaxPlacedPictures + 1);
}

}  // namespace
