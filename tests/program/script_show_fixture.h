// The road a user's scene script takes, whole: the script's text written to a scratch folder,
// the whole program run on it as a user would (WireProgram, the settings "Conf01" and
// "Stock01", Main with "/w": ReadScript into the scene model, RunShow, the sections, the train
// starts, motion and painting), for a number of presented frames. Only what lies below the
// program is the test's: the clock moves on by exactly 20 ms for each presented frame, each
// presented batch of blits is copied at once onto the show's DC (no blit thread, no timer),
// and only the main loop's full steps run (steps from inside long work would come as often as
// the loader thread's timing makes them). With "$RANDOMIZE n" in the script the run repeats
// exactly.
//
// These fixed 20 ms steps are the deterministic single-step run: the show's own single-step
// key mode (ShowState::StepMode) holds every train start and wait, so it cannot run a script.
//
// Each such test runs in the test binary's own process, on the fresh program object the test
// main makes for it, in a scratch folder of its own. A test body starts with
//
//     const road::Scratch scratch;
//
// A test that needs a screen of its own size runs in a child copy of the test program instead
// (RunInChild): the screens come from the platform, which the process chooses once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace road {

// The test's scratch folder, in place for the Scratch's lifetime: TMP (where the error log
// goes), the settings' folder (YOV_CONFIG_HOME) and XDG_RUNTIME_DIR point into it and no
// XSCREENSAVER_WINDOW is set; each is put back after.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

private:
    struct Folders;
    std::unique_ptr<Folders> folders_;
};

// In a child copy of the test program, run as "if (road::RunInChild(...)) return;": true in
// the parent, after the child ran the current test (its failures are the parent's). The child
// has its own scratch folder and the offscreen platform.
// timeoutMs: how long the child may take before it is killed and the test fails. A screen
// size gives the child's offscreen platform one screen of that size (else its default one).
bool RunInChild(int timeoutMs = 180000, int screenWidth = 0, int screenHeight = 0);

// The test's scratch folder (also its TMP, where the error log goes), with a trailing "/".
std::string Folder();
// Writes a file of the scratch folder and returns its full path.
std::string WriteFile(const std::string& name, const std::string& text);
// "$RANDOMIZE seed" and "$STOCK" naming the demo's stock (whose pictures stay in the demo's
// folder), the head of a test script.
std::string DemoHead(int seed);
// The full name of a picture of the demo's folder, for BG= and the like.
std::string DemoFile(const std::string& name);
// Writes a picture of the scratch folder: a 24-bit BMP of width x height in one colour
// (0x00BBGGRR, as the raster's pixels read), and returns its full path.
std::string WriteSolidBmp(const std::string& name, int width, int height, uint32_t colour);
// A stock of the scratch folder: the demo's stock with `entries` (stock lines, each ended by
// "\n") added to its entries, the demo's pictures copied beside it. Returns its full path,
// for "$STOCK" (ScriptHead) or RunOptions::stock.
std::string WriteDemoStockWith(const std::string& name, const std::string& entries);
// "$RANDOMIZE seed" and "$STOCK" naming the given stock file.
std::string ScriptHead(int seed, const std::string& stock);
// A full path as a picture list of a script names it: "/" is an operator of the pattern
// language there, so the folders are separated by "\".
std::string PictureName(const std::string& path);

// One presented frame, as it is on the show's DC.
struct Frame {
    int number = 0;       // 1 for the first presented frame
    int64_t clockMs = 0;  // the program's clock after it
    int32_t dc = 0;       // 0 for a flipped frame, which reaches the show window only
    int32_t width = 0;
    int32_t height = 0;
    uint32_t Pixel(int32_t x, int32_t y) const;
    bool SavePng(const std::string& path) const;
};

// A copy of a frame's pixels (0x00BBGGRR), for tests that read many of them.
struct Pixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> px;
    explicit Pixels(const Frame& f);
    // 0xFFFFFFFF outside the frame.
    uint32_t at(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height ? px[static_cast<size_t>(y) * width + x] : 0xFFFFFFFFu;
    }
};

struct RunOptions {
    std::string stock;  // "Stock01"; empty: the demo's stock
    // Further settings stored before the start, as the settings dialog would.
    std::vector<std::pair<std::u16string, std::u16string>> settings;
    std::u16string commandLine = u"/w";
    // The script's options (its $OPT keys) as the settings dialog stores them: 0 off, 1 on.
    std::vector<std::pair<std::u16string, int32_t>> scriptOptions;
    // A seed for the show's random numbers, as "$RANDOMIZE" gives one, for a script that
    // names none (a bundled scene runs differently at every show); 0: the script's own.
    int32_t randomSeed = 0;
    // The clock lets the show sleep through the steps of a still or creeping scene, as the
    // program's own clock does (RestWhileStill); the clock still moves by 20 ms a frame and
    // by what the show slept.
    bool restsWhenStill = false;
    // A batch of blits is drawn at the engine's next timer tick, 20 ms on, when the show waits
    // for it (its next step, or a rest), as the engine's blit thread draws it: a step that
    // finds no batch pending takes no time. Without it each batch is drawn at once and the
    // clock moves 20 ms with it.
    bool batchesAtTimerTicks = false;
};

struct Run {
    int frames = 0;     // presented frames
    int exitCode = -1;  // what the program's own end asked for (-1: it did not end)
    std::string log;    // the error log's text
};

// Runs the scene script of the scratch folder (or the one of a full path, beside its own stock
// and pictures) for `frames` presented frames (then asks the
// show to stop, as Esc would), calling `observer` after each; the train records, the run
// queue and the section records are the program's own (yov::trains(), yov::runQueue(),
// yov::sectRec()). Once per test.
Run RunScript(const std::string& scriptName, int frames, const std::function<void(const Frame&)>& observer = {},
              const RunOptions& options = {});

// The error log's text as it stands (also during a run).
std::string ErrorLog();

// What the tests look at in a frame.
// The active train records that have member pictures on their line now.
std::vector<int32_t> TrainsWithPictures();
// The text of the script line a train record runs ("" for none).
std::string LineText(int32_t train);
// The names of the stock entries of a train's vehicles, member by member, each member's from
// left to right along the line (a train running right has its front vehicle last).
std::vector<std::string> VehicleNames(int32_t train);
// The error log's lines holding `text`.
int CountLogLines(const std::string& log, const std::string& text);

}  // namespace road
