// Every scene bundled with the program (data/demo and the collection in data/scenes) runs as a
// user runs it: read from its file where it lies, beside its stock and pictures, and shown
// for a minute. What a viewer sees is checked: the error log exactly as expected (empty, or
// for the collection's scene with a broken line, that line's entries and nothing else), the
// trains of every block of the script still coming in the last 20 seconds, a line that starts
// snow snowing, and, where a scene has them, the labels on the lines, the doors open at the
// stop and shut on the move, the posts standing in front of the trains, the waiting
// passengers taken away, falling snow coming and going, snow settling, and the lamps of a
// level crossing lighting and going dark.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "program/scene/scene_records.h"
#include "program/scene/script_reader.h"
#include "program/trains/section_table.h"
#include "program/trains/train_picture.h"
#include "program/trains/train_records.h"
#include "script_show_fixture.h"

namespace {

constexpr int kFrames = 3000;     // a minute of 20 ms frames
constexpr int kLateFrame = 2000;  // the last 20 s
constexpr int kLookEvery = 3;     // frames between two looks at the pixels
// A bundled scene names no seed (it runs differently at every show); the test gives one.
constexpr int32_t kSeed = 62;

// Colours of the pictures (tools/demo_art), 0x00BBGGRR.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
// An open doorway: as the show draws it behind an inner door, and as the vehicle pictures
// have it behind an outer one.
const std::set<uint32_t> kDoorway = {Rgb(32, 32, 32), Rgb(28, 26, 30)};
const std::set<uint32_t> kPassengers = {Rgb(70, 60, 120), Rgb(150, 40, 40), Rgb(60, 100, 70)};  // their coats
const std::set<uint32_t> kForegroundPost = {Rgb(58, 74, 64), Rgb(92, 110, 98)};
const uint32_t kFlake = Rgb(255, 255, 255);
const uint32_t kLyingSnow = Rgb(236, 240, 246);
const uint32_t kCrossingLamp = Rgb(255, 48, 16);  // the scripts' [FL:...;C=#FF3010]
const uint32_t kBlack = 0;                        // the labels' paper unless a script gives one

enum Feature : unsigned {
    kLabels = 1,
    kDoors = 2,
    kPassengersTaken = 4,
    kInFront = 8,
    kFallingSnow = 16,
    kSettlingSnow = 32,
    kCrossingLamps = 64,
};

struct Scene {
    std::string name;    // the test's
    std::string folder;  // data/demo or data/scenes
    std::string file;
    unsigned features = 0;
    std::vector<std::string> mustRun = {};      // texts of script lines whose trains must come
    std::vector<std::string> neverRun = {};     // and of lines whose trains must not
    std::set<uint32_t> labelPapers = {kBlack};  // the labels' papers: each of them, and none else
    std::vector<std::pair<std::u16string, int32_t>> options = {};
    // The one line of the scene that cannot start, and what its log entry says.
    const char* brokenLine = nullptr;
    const char* brokenEntry = nullptr;
};
void PrintTo(const Scene& s, std::ostream* os) { *os << s.file; }

const char* const kDemo = YOV_DEMO_DATA;
const char* const kCollection = YOV_SCENE_DATA;

// What each bundled scene shows besides what every one must; a scene of the folders that the
// table does not name runs with the checks of every scene.
const std::vector<Scene> kKnown = {
    {.name = "Demo", .folder = kDemo, .file = "demo.ttt", .features = kLabels | kDoors},
    {.name = "Snow", .folder = kDemo, .file = "snow.ttt", .features = kLabels | kDoors | kFallingSnow},
    {.name = "Busy", .folder = kDemo, .file = "busy.ttt"},
    {.name = "MainLine",
     .folder = kCollection,
     .file = "main_line.ttt",
     .features = kLabels | kDoors | kPassengersTaken | kInFront,
     .mustRun = {"M=RCUT", "M=FOLLOW", "M=UNIT"}},
    {.name = "Junction",
     .folder = kCollection,
     .file = "junction.ttt",
     .features = kLabels | kDoors | kInFront,
     .mustRun = {"POOL=BRANCH", "M=CHANGE", "M=UNIT"}},
    {.name = "Terminus",
     .folder = kCollection,
     .file = "terminus.ttt",
     .features = kLabels | kDoors,
     .mustRun = {"M=BACK", "M=HEAD", "M=PUSH"}},
    {.name = "Winter",
     .folder = kCollection,
     .file = "winter.ttt",
     .features = kLabels | kDoors | kFallingSnow | kSettlingSnow,
     .mustRun = {"Snow plough"}},
    {.name = "FreightYard",
     .folder = kCollection,
     .file = "freight_yard.ttt",
     .features = kLabels | kInFront,
     .mustRun = {"M=PUT", "POOL=MIXED", "M=ECHG"}},
    {.name = "Tramway",
     .folder = kCollection,
     .file = "tramway.ttt",
     .features = kLabels | kDoors | kPassengersTaken | kInFront,
     .mustRun = {"C=TRAM,TRAM", "M=FOLLOW"},
     .labelPapers = {Rgb(236, 190, 40)}},
    {.name = "HillsWithItsDefaultOptions",
     .folder = kCollection,
     .file = "hills.ttt",
     .features = kLabels,
     .mustRun = {"TX=Freight", "V=12;TX=Express"},
     .neverRun = {"Rush-hour"}},
    {.name = "HillsWithPassengerTrainsOnly",
     .folder = kCollection,
     .file = "hills.ttt",
     .features = kLabels,
     .mustRun = {"Rush-hour", "V=12;TX=Express"},
     .neverRun = {"TX=Freight", "TX=Trip freight"},
     .options = {{u"FREIGHT", 0}, {u"RUSH", 1}}},
    {.name = "BranchLineWithABrokenLine",
     .folder = kCollection,
     .file = "branch_line.ttt",
     .features = kLabels | kDoors,
     .mustRun = {"M=STOP", "3*WAGON_BOX", "TX=Express", "TX=Two railcars"},
     .brokenLine = "COACH_C",
     .brokenEntry = "Picture COACH_C not found"},
    {.name = "CountryHalt",
     .folder = kCollection,
     .file = "country_halt.ttt",
     .features = kLabels | kInFront | kCrossingLamps,
     .mustRun = {"M=FOLLOW", "M=BACK"}},
    {.name = "Depot",
     .folder = kCollection,
     .file = "depot.ttt",
     .features = kLabels,
     .mustRun = {"M=CUT2", "M=TURN"},
     .labelPapers = {kBlack, Rgb(90, 16, 48)}},
};

// The table's scenes, and every other script of the two folders.
std::vector<Scene> BundledScenes() {
    std::vector<Scene> scenes = kKnown;
    for (const char* folder : {kDemo, kCollection}) {
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            const std::string file = e.path().filename().string();
            if (e.path().extension() != ".ttt") continue;
            if (std::none_of(kKnown.begin(), kKnown.end(), [&](const Scene& s) { return file == s.file; }))
                scenes.push_back({.name = e.path().stem().string(), .folder = folder, .file = file});
        }
    }
    return scenes;
}

std::string SceneFile(const Scene& s, const std::string& file) { return s.folder + "/" + file; }

// The script block a train runs in: the block itself, not a copy the show made of it.
int32_t BlockOf(int32_t train) {
    int32_t sect = yov::trains().at(train).Sect;
    if (sect > yov::ScriptBlockCount() && yov::sectRec(sect).Template > 0) sect = yov::sectRec(sect).Template;
    return sect;
}

// The script's blocks that hold train lines of their own (not only other blocks).
std::set<int32_t> BlocksWithTrainLines() {
    std::set<int32_t> blocks;
    for (int32_t b = 1; b <= yov::ScriptBlockCount(); ++b) {
        const yov::SectRec& s = yov::sectRec(b);
        for (int32_t m = std::max(s.First, 1); m <= s.LastPlain; ++m) {
            const std::u16string& text = yov::scriptItem(m).Text;
            if (!text.empty() && text.front() != u'$') blocks.insert(b);
        }
    }
    return blocks;
}

std::string BlockName(int32_t block) {
    const yov::SectRec& s = yov::sectRec(block);
    std::ostringstream out;
    out << "block " << block << " (kind " << int{s.Type} << ", first line "
        << (s.First >= 1 ? yov::scriptReader().PlaceOf(s.First).Line : 0) << ")";
    return out.str();
}

// A train's band: the screen row of its line y (upwards from the rail, the vehicles in rows 0
// to the vehicle height), the screen column of line x, and what its member pictures do.
struct Band {
    const yov::TrainRec& r;
    int32_t row(int32_t y) const { return r.OriginY - 1 - y; }
    int32_t column(int32_t x) const { return r.OriginX + x; }
    const yov::TrainPicture& member(int m) const { return yov::trainPictures()[r.Members[static_cast<size_t>(m)]]; }
    bool covered(int32_t x) const {
        for (int m = 1; m <= r.MemberCount; ++m)
            if (x >= member(m).X && x < member(m).X + member(m).Width) return true;
        return false;
    }
    bool painted() const {
        for (int m = 1; m <= r.MemberCount; ++m)
            if (member(m).PaintedX[0] == yov::kNeverPainted) return false;
        return r.MemberCount > 0;
    }
    bool standing() const {
        for (int m = 1; m <= r.MemberCount; ++m)
            if (member(m).Speed != 0) return false;
        return true;
    }
    bool moving() const {
        for (int m = 1; m <= r.MemberCount; ++m)
            if (member(m).Speed < 1) return false;
        return true;
    }
    // Pixels of the colours in line rows [y0, y1) of the columns under the members (or of
    // the columns no member covers).
    int count(const road::Pixels& px, const std::set<uint32_t>& colours, int32_t y0, int32_t y1,
              bool underMembers) const {
        int n = 0;
        for (int32_t x = 0; x < r.Width; ++x) {
            if (covered(x) != underMembers) continue;
            for (int32_t y = y0; y < y1; ++y) n += colours.count(px.at(column(x), row(y))) != 0;
        }
        return n;
    }
};

// What was seen over the run.
struct Seen {
    std::map<int32_t, int> lateTrains;  // per block: frames with its trains in the last 20 s
    std::set<std::string> lines;        // texts of the lines whose trains were on the scene
    std::set<std::string> snowingLines;
    std::map<uint32_t, int> labelPapers;  // looks at a label, by its paper's colour
    int doorsOpen = 0, doorsOpenOnTheMove = 0;
    int passengersWaiting = 0, passengersTaken = 0;
    int inFront = 0;
    std::map<int32_t, bool> snowingOn;  // per train record: snow seen falling on its band
    int snowing = 0, snowOver = 0;
    int settledFirst = -1, settledLast = -1;  // lying snow in the first and the last look
    int lampsLit = 0, lampsDark = 0;
};

void Look(const Scene& scene, const road::Pixels& px, int32_t t, Seen& seen) {
    const yov::TrainRec& r = yov::trains().at(t);
    const Band band{r};
    if (!band.painted()) return;
    const int32_t vh = r.VehicleHeight;
    if ((scene.features & kLabels) != 0 && r.TextWidth > 0 && (r.TextBuffer != 0 || r.TextSurface != 0)) {
        // The label's paper, left of its text (which begins with a blank); a snow flake may
        // fall on it.
        const int32_t x = r.TextX + 1;
        if (!band.covered(x)) {
            const uint32_t paper = px.at(band.column(x), band.row(r.TextY + r.TextHeight / 2));
            if (paper != kFlake) ++seen.labelPapers[paper];
        }
    }
    if ((scene.features & kDoors) != 0) {
        const int open = band.count(px, kDoorway, 0, vh, true);
        if (open > 20 && band.standing()) ++seen.doorsOpen;
        if (open > 0 && band.moving()) ++seen.doorsOpenOnTheMove;
    }
    if ((scene.features & kPassengersTaken) != 0 && r.TgPieceCount > 0) {
        // Looked at while no train stands in front of them.
        bool clear = true;
        for (int32_t j = 1; j <= r.TgPieceCount && j < static_cast<int32_t>(r.TgPieces.size()); ++j)
            for (int32_t x = r.TgPieces[static_cast<size_t>(j)].Left; x < r.TgPieces[static_cast<size_t>(j)].Right; ++x)
                clear = clear && !band.covered(x);
        if (clear) ++(band.count(px, kPassengers, 0, vh, false) > 0 ? seen.passengersWaiting : seen.passengersTaken);
    }
    if ((scene.features & kInFront) != 0) {
        // A post in front shows over the body of a vehicle (rows 20 to 35 above the rail, where
        // every vehicle of the stock is opaque); one behind shows only above and below it.
        for (int32_t x = 0; x < r.Width; ++x) {
            if (!band.covered(x)) continue;
            int rows = 0;
            for (int32_t y = 20; y < 36; ++y) rows += kForegroundPost.count(px.at(band.column(x), band.row(y))) != 0;
            if (rows == 16) ++seen.inFront;
        }
    }
    if ((scene.features & kFallingSnow) != 0) {
        const int flakes = band.count(px, {kFlake}, 0, r.AboveBase, false) + band.count(px, {kFlake}, 0, vh, true);
        if (flakes > 30) {
            ++seen.snowing;
            seen.snowingOn[t] = true;
        } else if (flakes == 0 && seen.snowingOn[t]) {
            ++seen.snowOver;
        }
    }
    if ((scene.features & kSettlingSnow) != 0 && r.GrowPieceCount > 0) {
        // The share of the rows 3 to 11 above the rail under snow, where no train stands.
        int open = 0;
        for (int32_t x = 0; x < r.Width; ++x) open += band.covered(x) ? 0 : 1;
        if (open > 100) {
            const int settled = band.count(px, {kLyingSnow}, 3, 12, false) * 100 / (9 * open);
            if (seen.settledFirst < 0) seen.settledFirst = settled;
            seen.settledLast = settled;
        }
    }
    if ((scene.features & kCrossingLamps) != 0) {
        const int lit = band.count(px, {kCrossingLamp}, 0, r.AboveBase, false) +
                        band.count(px, {kCrossingLamp}, 0, r.AboveBase, true);
        ++(lit > 0 ? seen.lampsLit : seen.lampsDark);
    }
}

// The log of the scene with a broken line: each attempt at it, one entry and the line it
// stands on, and nothing else; attempts go on to the end of the show.
void CheckBrokenLineLog(const Scene& scene, const std::string& log, int entriesBeforeTheEnd) {
    std::istringstream in(log);
    std::string first, line;
    std::getline(in, first);
    EXPECT_EQ(first.rfind("Rolvane started at ", 0), 0u) << log;
    const std::string from = "  from " + SceneFile(scene, scene.file) + " ";
    int entries = 0, places = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == scene.brokenEntry) {
            ++entries;
        } else if (line.rfind(from, 0) == 0 && places < entries) {
            ++places;
        } else {
            ADD_FAILURE() << "unexpected log line: " << line;
        }
    }
    EXPECT_GE(entries, 3) << "the broken line is tried again and again\n" << log;
    EXPECT_EQ(places, entries) << log;
    EXPECT_GT(entries, entriesBeforeTheEnd) << "and still in the last 20 s\n" << log;
}

class RoadBundledScenes : public ::testing::TestWithParam<Scene> {};

TEST_P(RoadBundledScenes, RunAMinuteAsTheirAuthorsMeantThem) {
    const road::Scratch scratch;
    const Scene& scene = GetParam();
    road::RunOptions options;
    options.stock = SceneFile(scene, scene.folder == kDemo ? "demo.stk" : "scenes.stk");
    options.scriptOptions = scene.options;
    options.randomSeed = kSeed;
    Seen seen;
    int entriesBeforeTheEnd = 0;
    const road::Run run = road::RunScript(
        SceneFile(scene, scene.file), kFrames,
        [&](const road::Frame& f) {
            const std::vector<int32_t> trains = road::TrainsWithPictures();
            for (int32_t t : trains) {
                seen.lines.insert(road::LineText(t));
                if ((yov::trains().at(t).Flags & yov::train_flag::kFallingSnow) != 0)
                    seen.snowingLines.insert(road::LineText(t));
                if (f.number >= kLateFrame) ++seen.lateTrains[BlockOf(t)];
            }
            if (scene.brokenEntry != nullptr && f.number == kLateFrame)
                entriesBeforeTheEnd = road::CountLogLines(road::ErrorLog(), scene.brokenEntry);
            if (scene.features == 0 || f.dc == 0 || f.number % kLookEvery != 0) return;
            const road::Pixels px(f);
            for (int32_t t : trains) Look(scene, px, t, seen);
        },
        options);
    ASSERT_EQ(run.frames, kFrames) << run.log;
    if (scene.brokenEntry == nullptr) {
        EXPECT_EQ(run.log, "");
    } else {
        CheckBrokenLineLog(scene, run.log, entriesBeforeTheEnd);
    }

    for (int32_t block : BlocksWithTrainLines())
        EXPECT_GT(seen.lateTrains[block], 0) << BlockName(block) << ": no train in the last 20 s";
    const auto ran = [&](const std::string& text) {
        return std::any_of(seen.lines.begin(), seen.lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    for (const std::string& text : scene.mustRun) EXPECT_TRUE(ran(text)) << "no train of the line with " << text;
    for (const std::string& text : scene.neverRun) EXPECT_FALSE(ran(text)) << "a train of the line with " << text;
    if (scene.brokenLine != nullptr) {
        EXPECT_FALSE(ran(scene.brokenLine));
    }
    for (const std::string& line : seen.lines) {
        if (line.find("[SNOW:") != std::string::npos) {
            EXPECT_EQ(seen.snowingLines.count(line), 1u) << "a line that starts snow snows: " << line;
        }
    }

    if ((scene.features & kLabels) != 0) {
        for (uint32_t paper : scene.labelPapers) EXPECT_GT(seen.labelPapers[paper], 0) << "labels on paper " << paper;
        for (const auto& [paper, looks] : seen.labelPapers)
            EXPECT_EQ(scene.labelPapers.count(paper), 1u) << looks << " looks at a label on paper " << paper;
    }
    if ((scene.features & kDoors) != 0) {
        EXPECT_GT(seen.doorsOpen, 0) << "doors open at the stop";
        EXPECT_EQ(seen.doorsOpenOnTheMove, 0) << "and shut on the move";
    }
    if ((scene.features & kPassengersTaken) != 0) {
        EXPECT_GT(seen.passengersWaiting, 0) << "passengers wait";
        EXPECT_GT(seen.passengersTaken, 0) << "until a train takes them";
    }
    if ((scene.features & kInFront) != 0) {
        EXPECT_GT(seen.inFront, 0) << "a post stands in front of a train";
    }
    if ((scene.features & kFallingSnow) != 0) {
        EXPECT_GT(seen.snowing, 0) << "snow falls";
        EXPECT_GT(seen.snowOver, 0) << "and stops again";
    }
    if ((scene.features & kSettlingSnow) != 0) {
        EXPECT_LT(seen.settledFirst, 20) << "lying snow: bare at first (per cent of the rows)";
        EXPECT_GT(seen.settledLast, 80) << "and covered later";
    }
    if ((scene.features & kCrossingLamps) != 0) {
        EXPECT_GT(seen.lampsLit, 0) << "the crossing's lamps light";
        EXPECT_GT(seen.lampsDark, 0) << "and go dark";
    }
}

INSTANTIATE_TEST_SUITE_P(Road, RoadBundledScenes, ::testing::ValuesIn(BundledScenes()),
                         [](const ::testing::TestParamInfo<Scene>& i) { return i.param.name; });

}  // namespace
