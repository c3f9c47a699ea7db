// The demo stock's vehicles built from their descriptions with the real engine and pictures:
// doors, pantographs, lamps and the running number come from the descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "program/core/texts/program_error.h"
#include "vehicle_picture_fixture.h"
#include "program/core/startup/engine_events.h"

namespace {

// Demo vehicles are built from their stock descriptions and their slots and pixels are checked.
// SetUp closes the DLL, starts the engine with NoEvents, which returns 0 for every event, opens an
// in-memory cache and reads the demo stock's entries with their descriptions. BuildVehicle draws
// the vehicle's picture onto a canvas twice its width and makes a new part of its size current. It
// then builds the description of each entry with that name. Count and the tests walk the part's
// slot list to count doors, pantographs and lamps, compare frames, and read the running number's
// pixels.
int32_t NoEvents(DllEventRec*) noexcept { return 0; }

class DemoVehicles : public vehicle_test::VehiclePictureTest {
protected:
    void SetUp() override {
        VehiclePictureTest::SetUp();
        yov::ProgramState& st = yov::programState();
        yov::lv::CloseDLL();
        // ASSERT in SetUp ends the test when the engine or cache cannot start.
        ASSERT_EQ(yov::InitEngineOnProgramArrays(&NoEvents, nullptr), 0);
        ASSERT_EQ(yov::lv::OpenCache(1, "memory"), 0);
        pictures_.passOn();
        yov::programState().tables.PicKindExt.fill(std::u16string());  // the names carry theirs
        st.Shared.PictureHeight = 60;
        // The entry lines of the demo stock: name;code;kind;;picture[;description].
        const int32_t file = AddFile(1, picref_test::u16(YOV_DEMO_DATA));
        std::ifstream in(std::string(YOV_DEMO_DATA) + "/demo.stk");
        std::string line;
        // At most 1000 lines are read, so a stock file without $ENDSTOCK still ends.
        for (int n = 0; std::getline(in, line) && n < 1000; ++n) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("$ENDSTOCK", 0) == 0) break;
            if (line.empty() || line[0] == '$' || line[0] == '#') continue;
            std::vector<std::string> f;
            size_t from = 0;
            for (int k = 0; k < 5; ++k) {
                const size_t semi = line.find(';', from);
                // A missing semicolon takes the rest of the line and leaves the later fields
                // empty.
                f.push_back(line.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
                from = semi == std::string::npos ? line.size() : semi + 1;
            }
            const int32_t e = AddEntry(picref_test::u16(f[0]), file, picref_test::u16(f[4]));
            Entry(e).Text3 = picref_test::u16(line.substr(from));
        }
    }
    void TearDown() override {
        yov::lv::CloseCache();
        VehiclePictureTest::TearDown();
    }

    // The vehicle's own picture on the canvas as the current part, its description built.
    void BuildVehicle(const std::u16string& name) {
        std::u16string ref = name;
        yov::OpenPictureRef(ref, 0, 0);
        const yov::PictureRef r = yov::pictureRef();
        width_ = r.PicRefOpenWidth;
        height_ = r.PicRefOpenHeight;
        // The canvas is twice the picture's width; the picture is drawn at 0,0 into both its
        // picture and mask DCs.
        yov::UseCanvas(1, 0, 2 * width_, height_, 0);
        const yov::CurrentCanvas& c = yov::currentCanvas();
        yov::DrawPicturePart(r.PicRefCache, c.pictureDc.id, c.maskDc.id, 0, 0, 0, height_, name, 0);
        // The new part is made current with the picture's size before Build runs.
        part_ = yov::AllocPicPart(0);
        yov::picParts().CurPart = part_;
        Part().Width = width_;
        Part().PartHeight = height_;
        // If no entry has the name, nothing is built and the part has no slots.
        for (int32_t i = 1; i <= yov::programState().Shared.StockCount; ++i)
            if (Entry(i).Name == name) Build(Entry(i).Text3);
    }
    int Count(std::u16string_view slotName) {
        int n = 0;
        // The guard stops the walk after 100 slots, so a list that loops back on itself still
        // ends.
        for (int32_t s = Part().FirstSlot, guard = 0; s != 0 && guard < 100;
             s = yov::pictureSlots()[s].NextSlot, ++guard)
            n += yov::pictureSlots()[s].Name == slotName;
        return n;
    }
};

struct DemoCase {
    const char* name;
    std::u16string vehicle;
    int doors;
    int pantographs;
    int lamps;
};

class DemoParts : public DemoVehicles, public ::testing::WithParamInterface<DemoCase> {};

TEST_P(DemoParts, ComeFromTheDescription) {
    BuildVehicle(GetParam().vehicle);
    EXPECT_EQ(Count(u"|DOOR: "), GetParam().doors);
    EXPECT_EQ(Count(u"|PAN:B"), GetParam().pantographs);
    EXPECT_EQ(Count(u"|ON:C|OFF:E"), GetParam().lamps);
}

INSTANTIATE_TEST_SUITE_P(
    Stock, DemoParts,
    ::testing::Values(DemoCase{"Locomotive", u"E40", 0, 2, 0}, DemoCase{"Shunter", u"DIESEL", 0, 0, 1},
                      DemoCase{"Railcar", u"RAILCAR", 2, 1, 0}, DemoCase{"Coach", u"COACH_A", 2, 0, 0},
                      DemoCase{"RecolouredCoach", u"COACH_A2", 2, 0, 0}, DemoCase{"FirstClass", u"COACH_B", 2, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DemoVehicles, DoorsOpenInFiveFramesAndThePantographRises) {
    BuildVehicle(u"RAILCAR");
    for (int32_t s = Part().FirstSlot, guard = 0; s != 0 && guard < 100; s = yov::pictureSlots()[s].NextSlot, ++guard) {
        const yov::PictureSlot& slot = yov::pictureSlots()[s];
        if (slot.Name == u"|DOOR: ") {
            // LastFrame 4 means five frames, 0 to 4: frame 0 closed, frame 4 open.
            EXPECT_EQ(slot.LastFrame, 4);
            // The railcar's outer doors slide over its wall and open onto its own doorway.
            const uint32_t doorway = plat::RGB(28, 26, 30);
            const std::vector<uint32_t> closed = FrameColours(s, 0), open = FrameColours(s, 4);
            EXPECT_EQ(std::count(closed.begin(), closed.end(), doorway), 0) << "closed";
            EXPECT_GT(std::count(open.begin(), open.end(), doorway), 0) << "open";
            EXPECT_EQ(std::count(open.begin(), open.end(), 0xFFFFFFFFu), 0) << "no hole through the railcar";
        } else if (slot.Name == u"|PAN:B") {
            // Four frames, 0 to 3; the first and last must differ.
            EXPECT_EQ(slot.LastFrame, 3);
            EXPECT_NE(Frame(s, 0), Frame(s, 3)) << "lowered and raised differ";
        }
    }
}

TEST_F(DemoVehicles, TheLocomotiveCarriesItsRunningNumber) {
    BuildVehicle(u"E40");
    const plat::COLORREF cream = plat::RGB(236, 224, 190);
    const plat::HDC dc = yov::currentCanvas().pictureDc;
    // "1" of "140 012": its stem in the middle column of the first cell.
    for (int row = 0; row < 5; ++row) EXPECT_EQ(plat::GetPixel(dc, 35, 39 + row), cream) << "row " << row;
    EXPECT_NE(plat::GetPixel(dc, 34, 39), cream);
}

}  // namespace
