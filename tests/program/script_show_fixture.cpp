/*
 * Runs the whole program for show tests and inspects what it leaves behind. Scratch and RunInChild
 * give each test its own temporary config, runtime and TMP folders. RunInChild also reruns one
 * test alone in an offscreen Qt child process, so process-wide state never outlives it. The file
 * helpers write scripts, stock and bitmaps under Folder(), which reads TMP, so Scratch or the
 * child's environment must be in place first. RunScript puts the script and stock paths into the
 * registry and calls Main. It drives it with a stepped clock and a blitting engine, counting and
 * observing each presented frame until a stop. The train, vehicle and log helpers then read the
 * result.
 */
#include "frame_step_stand_ins.h"
#include "immediate_blit_engine.h"
#include "process_end_stand_ins.h"
#include "stepped_clock.h"
#include "script_show_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "platform/config_folder.h"
#include "platform/raster.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/pictures/anim_pools.h"
#include "program/core/settings/settings.h"
#include "program/core/state/program_state.h"
#include "program/core/startup/service_window.h"
#include "program/core/startup/startup.h"
#include "program/scene/script_reader.h"
#include "program/show/sections.h"
#include "program/show_data/display_state.h"
#include "program/show/frame_step.h"
#include "program/show_data/show_state.h"
#include "program/trains/train_records.h"
#include "program/trains/picture_file.h"
#include "program/trains/train_picture.h"
#include "program/ui/program_wiring.h"

namespace road {

namespace {

// Set in the child to the full name of the test it runs.
const char* const kChildTest = "YOV_ROAD_CHILD";

// Gives "Suite.Name", the same form that --gtest_filter takes, or an empty string outside a test.
std::string currentTestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info == nullptr ? std::string() : std::string(info->test_suite_name()) + "." + info->name();
}

// Ends the child as soon as its test ends, with the test's result: nothing of the program's
// process-wide state (its threads, windows, the engine) needs to come down in order.
class EndWithTheTest : public ::testing::EmptyTestEventListener {
    // Flushes every C stream, then _Exit skips destructors and atexit handlers. The exit code, 0
    // on pass and 1 otherwise, is what the parent's exitCode check reads.
    void OnTestEnd(const ::testing::TestInfo& info) override {
        std::fflush(nullptr);
        std::_Exit(info.result()->Passed() ? 0 : 1);
    }
};

// Gives an empty string when the file cannot be opened.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

struct Scratch::Folders {
    QTemporaryDir home;
    // The variables as they were, each with whether it was set.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> before;

    // The earlier value is recorded before the change, so the destructor can put it back. A
    // nullopt value unsets the variable.
    void set(const char* name, const std::optional<QByteArray>& value) {
        before.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
};

// The run folder is made readable by its owner only, as XDG_RUNTIME_DIR requires. TMP points into
// the temporary home, so Folder() writes there. The registry is reopened on the new config folder.
Scratch::Scratch() : folders_(std::make_unique<Folders>()) {
    QTemporaryDir& home = folders_->home;
    EXPECT_TRUE(home.isValid());
    QDir(home.path()).mkpath("run");
    QDir(home.path()).mkpath("config");
    ::chmod(QFile::encodeName(home.filePath("run")).constData(), 0700);
    folders_->set("YOV_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    folders_->set("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath("run")));
    folders_->set("TMP", QFile::encodeName(home.path()));
    folders_->set("TEMP", std::nullopt);
    folders_->set("TMPDIR", std::nullopt);
    folders_->set("XSCREENSAVER_WINDOW", std::nullopt);
    plat::Registry::current().reopen(plat::configFolder());
}

Scratch::~Scratch() {
    // Undoing in reverse order means a variable set twice ends with the value it had before the
    // first set.
    for (auto it = folders_->before.rbegin(); it != folders_->before.rend(); ++it) {
        if (it->second)
            qputenv(it->first, *it->second);
        else
            qunsetenv(it->first);
    }
    plat::Registry::current().reopen(plat::configFolder());
}

// Returns false inside the child for its own test, so the test body goes on running there. Returns
// true in the parent once the child has been judged, and the caller should then return.
bool RunInChild(int timeoutMs, int screenWidth, int screenHeight) {
    const std::string test = currentTestName();
    if (const char* role = std::getenv(kChildTest); role != nullptr && test == role) {
        // Appended last, so it hears of the test's end before the result printer, which has
        // shown every failure by then.
        ::testing::UnitTest::GetInstance()->listeners().Append(new EndWithTheTest);
        return false;
    }
    QTemporaryDir home;
    EXPECT_TRUE(home.isValid());
    // Returning true makes the caller skip the body; the failed expectation already reports it.
    if (!home.isValid()) return true;
    QDir(home.path()).mkpath("run");
    QDir(home.path()).mkpath("config");
    ::chmod(QFile::encodeName(home.filePath("run")).constData(), 0700);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("YOV_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    env.insert("TMP", home.path());
    env.remove("TEMP");
    env.remove("TMPDIR");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // A size is given only through an offscreen config file describing a single screen at 96 dpi.
    if (screenWidth > 0 && screenHeight > 0) {
        const QString config = home.filePath("screen.json");
        QFile file(config);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QString("{\"windowFrameMargins\": false, \"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": "
                               "0, \"width\": %1, "
                               "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                           .arg(screenWidth)
                           .arg(screenHeight)
                           .toUtf8());
        }
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
    }
    env.remove("XSCREENSAVER_WINDOW");
    env.insert(kChildTest, QString::fromStdString(test));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter runs only this test in the child, and kChildTest tells it that it is the child.
    child.start(QCoreApplication::applicationFilePath(), {QString::fromStdString("--gtest_filter=" + test)});
    const bool ended = child.waitForFinished(timeoutMs);
    // After the timeout the child is killed, with up to 5 s for it to end, so its output can still
    // be read.
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    const std::string out = child.readAll().toStdString();
    EXPECT_TRUE(ended) << "the child did not end within " << timeoutMs << " ms\n" << out;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out;
    EXPECT_EQ(child.exitCode(), 0) << out;
    return true;
}

// Ends with a slash; falls back to "/tmp/" when TMP is unset.
std::string Folder() {
    const char* tmp = std::getenv("TMP");
    return std::string(tmp != nullptr ? tmp : "/tmp") + "/";
}

// Overwrites any existing file. The path is returned even when writing fails.
std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = Folder() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string DemoHead(int seed) { return ScriptHead(seed, DemoFile("demo.stk")); }

std::string ScriptHead(int seed, const std::string& stock) {
    return "$RANDOMIZE " + std::to_string(seed) + "\n$STOCK " + stock + "\n";
}

// The demo's GIF pictures are copied next to the new stock. The entries go just before
// "$ENDSTOCK". When that marker is missing, the expectation fails and the text is written
// unchanged.
std::string WriteDemoStockWith(const std::string& name, const std::string& entries) {
    namespace fs = std::filesystem;
    for (const fs::directory_entry& e : fs::directory_iterator(YOV_DEMO_DATA)) {
        if (e.path().extension() == ".gif")
            fs::copy_file(e.path(), Folder() + e.path().filename().string(), fs::copy_options::overwrite_existing);
    }
    std::string text = readAll(DemoFile("demo.stk"));
    const size_t end = text.find("$ENDSTOCK");
    EXPECT_NE(end, std::string::npos) << "the demo's stock ends its entries";
    if (end != std::string::npos) text.insert(end, entries);
    return WriteFile(name, text);
}

std::string DemoFile(const std::string& name) { return std::string(YOV_DEMO_DATA) + "/" + name; }

// Writes a 24-bit BMP with a 54-byte header: 14 bytes of file header and 40 of info. Rows are
// padded to four bytes; a width of 5 gives 15 bytes, padded to 16. colour holds red in its low
// byte, so its bytes are written from high to low as blue, green, red.
std::string WriteSolidBmp(const std::string& name, int width, int height, uint32_t colour) {
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const uint32_t imageBytes = static_cast<uint32_t>(rowBytes * height);
    std::string b;
    auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    b += "BM";
    put(54 + imageBytes, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(static_cast<uint32_t>(width), 4);
    put(static_cast<uint32_t>(height), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(imageBytes, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            b.push_back(static_cast<char>((colour >> 16) & 0xFF));  // blue, green, red
            b.push_back(static_cast<char>((colour >> 8) & 0xFF));
            b.push_back(static_cast<char>(colour & 0xFF));
        }
        b.append(static_cast<size_t>(rowBytes - width * 3), '\0');
    }
    return WriteFile(name, b);
}

std::string PictureName(const std::string& path) {
    std::string name = path;
    for (char& c : name)
        if (c == '/') c = '\\';
    return name;
}

uint32_t Frame::Pixel(int32_t x, int32_t y) const { return plat::GetPixel(plat::HDC::FromValue(dc), x, y); }

bool Frame::SavePng(const std::string& path) const { return yov::SaveDcAsPng(dc, width, height, path); }

// Pixels start as 0xFFFFFFFF, and negative sizes count as 0. The fast path needs a 32-bit bitmap
// at least as large as the frame. It turns memory order B,G,R,0, read as 0x00RRGGBB, into
// 0x00BBGGRR, the same layout as WriteSolidBmp's colour. Otherwise each pixel is read through
// Pixel.
Pixels::Pixels(const Frame& f) : width(std::max(f.width, 0)), height(std::max(f.height, 0)) {
    px.assign(static_cast<size_t>(width) * height, 0xFFFFFFFFu);
    const plat::HDC dc = plat::HDC::FromValue(f.dc);
    plat::PixelAccess a;
    if (plat::AccessPixels(plat::GetCurrentBitmap(dc), a) && a.bitsPerPixel == 32 && a.width >= width &&
        a.height >= height) {
        for (int32_t y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(a.topRow + y * a.stride);
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t bgr = row[x];  // blue, green, red, 0 in memory
                px[static_cast<size_t>(y) * width + x] = (bgr & 0xFF00u) | (bgr >> 16 & 0xFFu) | (bgr & 0xFFu) << 16;
            }
        }
        return;
    }
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) px[static_cast<size_t>(y) * width + x] = f.Pixel(x, y);
}

Run RunScript(const std::string& scriptName, int frames, const std::function<void(const Frame&)>& observer,
              const RunOptions& options) {
    yov::WireProgram();
    yov::programState().road.ProgramKey = u"Software\\Vantrel\\Yov";
    // A path starting with '/' is used as it is; any other name is taken inside Folder().
    const std::string script = !scriptName.empty() && scriptName.front() == '/' ? scriptName : Folder() + scriptName;
    yov::SaveRegString(u"Conf01", plat::utf8ToUtf16(script));
    yov::SaveRegString(u"Stock01", plat::utf8ToUtf16(options.stock.empty() ? DemoFile("demo.stk") : options.stock));
    for (const auto& [name, value] : options.settings) yov::SaveRegString(name, value);
    for (const auto& [key, value] : options.scriptOptions) yov::SaveRegNumber(key, value, u"\\Option");
    // The reader keeps a seed from one read to the next; the script's own "$RANDOMIZE" wins.
    if (options.randomSeed != 0) yov::scriptReader().S.RandomSeed = options.randomSeed;

    // The injected clock and presentation, for this run.
    struct FixtureClock : program_test::SteppedClock {
        bool rests = false;
        bool restsWhenStill() override { return rests; }
    };
    FixtureClock clock;
    clock.pumpsEvents = true;
    clock.rests = options.restsWhenStill;
    int presented = 0;
    program_test::MainLoopStepsOnly mainLoopSteps;
    // Every presentation advances the clock by 20 ms, even past the frame count. Only the first
    // frames presentations are counted and observed, and the last of them asks the program to
    // stop.
    const auto shown = [&clock, &presented, frames, &observer](int32_t dc) {
        clock.ms += 20;
        if (presented >= frames) return;
        ++presented;
        if (observer) {
            const yov::DisplayState& d = yov::displayState();
            observer(Frame{presented, clock.ms, dc, d.SceneWidth, d.SceneHeight});
        }
        if (presented >= frames) yov::programState().run.StopRequest = 1;
    };
    // A flip is pending for a refresh period of the real clock, which this clock does not
    // follow: the flip itself waits out the period, and the frame reaches the show window.
    struct SteppedEngine : engine_test::ImmediateBlitEngine {
        std::function<void(int32_t)> shown;
        bool atTimerTicks = false;
        bool pending = false;  // a batch handed over, drawn at the next wait for it
        int32_t pendingDc = 0;
        LvResult CanFlip() override { return 0; }
        // A successful flip counts as a presented frame, with no DC.
        LvResult Flip() override {
            const LvResult r = next().Flip();
            if (r == 0) shown(0);
            return r;
        }
        LvResult CheckBlt(int32_t*) override { return pending ? 1 : 0; }
        // A batch held for the timer tick is presented when the program waits for it. CheckBlt
        // reports it busy until then.
        LvResult WaitBlt(int32_t*) override {
            if (pending) {
                pending = false;
                shown(pendingDc);
            }
            return 0;
        }
    };
    SteppedEngine engine;
    engine.shown = shown;
    engine.atTimerTicks = options.batchesAtTimerTicks;
    engine.onBatch = [&engine](int32_t, const BlitOp*, LvHandle batchDc) {
        if (engine.atTimerTicks) {
            engine.pending = true;
            engine.pendingDc = static_cast<int32_t>(batchDc);
        } else {
            engine.shown(static_cast<int32_t>(batchDc));
        }
    };

    Run run;
    QEventLoop ending;
    program_test::RecordedProcessEnds processEnds;
    processEnds.onEnd = [&run, &ending](int32_t code) {
        run.exitCode = code;
        ending.quit();
    };
    const yov::MainResult result = yov::Main(options.commandLine);
    // If Main keeps running and no process end has been recorded yet, this waits for one, or for
    // 30 s. When Main returns at once, its own exit code is taken.
    if (result.keepRunning && run.exitCode < 0) {
        QTimer::singleShot(30000, &ending, &QEventLoop::quit);
        ending.exec();
    } else if (!result.keepRunning) {
        run.exitCode = result.exitCode;
    }
    run.frames = presented;
    run.log = ErrorLog();
    return run;
}

// The log lives in Folder(); an empty string means none was written.
std::string ErrorLog() { return readAll(Folder() + "Rolvane.err"); }

// Walks the active list, keeping trains that have members and are not scene records. The cap of
// 300 ends a list that loops.
std::vector<int32_t> TrainsWithPictures() {
    std::vector<int32_t> out;
    yov::TrainTable& t = yov::trains();
    for (int32_t i = t.ActiveHead; i != 0 && out.size() < 300; i = t.at(i).NextActive) {
        const yov::TrainRec& r = t.at(i);
        if (r.MemberCount > 0 && (r.Flags & yov::train_flag::kSceneRecord) == 0) out.push_back(i);
    }
    return out;
}

// Empty for a train with no line.
std::string LineText(int32_t train) {
    const int32_t line = yov::trains().at(train).Line;
    if (line < 1) return {};
    return plat::utf16ToUtf8(yov::scriptItem(line).Text);
}

// Members whose picture index is not valid are skipped. A picture with several stock parts adds
// one name per part, in part order. The walk stops after 1000 parts.
std::vector<std::string> VehicleNames(int32_t train) {
    std::vector<std::string> names;
    const yov::TrainRec& r = yov::trains().at(train);
    const SharedArrays& a = yov::programState().Arrays;
    for (int m = 1; m <= r.MemberCount; ++m) {
        const int32_t picture = r.Members[static_cast<size_t>(m)];
        if (!yov::trainPictures().valid(picture)) continue;
        int hops = 0;
        for (int32_t p = yov::trainPictures()[picture].FirstPart; p != 0 && hops < 1000;
             p = yov::picParts()[p].NextPart, ++hops) {
            const int32_t stock = yov::picParts()[p].StockIndex;
            if (stock > 0 && a.Stock.has(stock)) names.push_back(plat::utf16ToUtf8(a.Stock[stock].Name));
        }
    }
    return names;
}

// Counts lines containing text; a line counts once however often the text appears in it.
int CountLogLines(const std::string& log, const std::string& text) {
    std::istringstream in(log);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

}  // namespace road
