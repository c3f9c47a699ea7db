// One presented frame of the demo scene, at 1920 x 1080 and at 3840 x 2160: the frame step
// (trains moved, lines composed, blit records made), the composition list run, the batch
// drawn into the window's screen DC and handed to the show window's presenter, which copies
// what changed into its frame; and the same frame flipped by a chain of three pages, as the
// default full-screen show presents it. The demo's two trains change the same pixels on
// either screen, so a frame should cost about the same: after the runs, one line per way
// gives the 4K frame's median CPU time over the 1080p one (the aim: within 1.5).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <map>
#include <vector>

#include "tests/program/demo_scene_fixture.h"
#include "tests/program/engine_fake.h"
#include "tests/program/stepped_clock.h"
#include "platform/codepage.h"
#include "platform/perf_counter.h"
#include "platform/raster.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/pictures/anim_pools.h"
#include "program/core/pictures/canvas_memdc.h"
#include "program/core/state/program_state.h"
#include "program/core/texts/number_text.h"
#include "program/show_data/display_state.h"
#include "program/show/frame_step.h"
#include "program/show_data/show_state.h"
#include "program/trains/train_records.h"
#include "program/trains/area_painting.h"
#include "program/show_data/display_state.h"
#include "program/trains/picture_file.h"
#include "program/trains/train_picture.h"
#include "program/ui/show_presenter.h"
#include "lumvatek/exports.h"
#include "lumvatek/window_ops.h"

namespace {

constexpr int32_t kVehicleHeight = demo_scene::kVehicleHeight;

int32_t NoEvents(DllEventRec*) noexcept { return 0; }

struct Scene {
    yov::MaskedPicture sceneDc;
    yov::MaskedPicture compositionDc;
    yov::MaskedPicture screenDc;
    std::vector<yov::LoadedPicture> vehicles;
    plat::HBRUSH brush;
};

yov::FramePresenter* g_presenter = nullptr;
std::vector<LvRect> g_changed;
std::map<std::string, double> g_medians;

void StartEngine() {
    yov::ProgramState& st = yov::programState();
    SharedArrays& a = st.Arrays;
    yov::lv::InitDLL(0, &NoEvents, nullptr, &st.Shared, a.Stock.desc(), a.StockFiles.desc(), a.Authors.desc(),
                     a.LibInfos.desc(), a.Categories.desc(), a.Languages.desc(), a.LangTexts.desc(), a.DescKeys.desc(),
                     a.DescValues.desc(), a.DescTexts.desc());
    yov::lv::OpenCache(1, "memory");
    st.Shared.PictureHeight = kVehicleHeight;
    st.scene.StockDir = plat::utf8ToUtf16(YOV_DEMO_DATA);
    setenv("YOV_BUILTIN_DIR", YOV_DEMO_DATA "/../builtin", 1);
}

void BuildScene(Scene& s, int32_t kWidth, int32_t kHeight) {
    yov::CreateCanvasDC(kWidth, kHeight, s.sceneDc, 32, 0, plat::BLACKNESS, 0);
    yov::CreateCanvasDC(kWidth, kHeight, s.compositionDc, 32, 0, plat::BLACKNESS, 0);
    yov::CreateCanvasDC(kWidth, kHeight, s.screenDc, 32, 0, plat::BLACKNESS, 0);
    const plat::COLORREF sky = plat::RGB(166, 202, 234);
    s.brush = plat::CreateSolidBrush(sky);
    yov::DisplayState& d = yov::displayState();
    d.SceneDC = s.sceneDc.picture.dc;
    d.BackgroundColour = sky;

    const int32_t scene = demo_scene::SceneRecord(kWidth, kHeight);
    demo_scene::Train(demo_scene::Path(scene, 140), {"e40.gif", "coach_a.gif", "coach_b.gif", "coach_a.gif"},
                      s.vehicles);
    demo_scene::Train(demo_scene::Path(scene, 50),
                      {"diesel.gif", "wagon_box.gif", "wagon_tank.gif", "wagon_box.gif", "wagon_tank.gif"}, s.vehicles);

    d.SceneWidth = kWidth;
    d.SceneHeight = kHeight;
    d.DrawBits = yov::draw_bits::kVehicles | yov::draw_bits::kGdiCommon;
    d.Frame.MakeBlitLists(false);
    d.Frame.frame.compositionDc = s.compositionDc.picture.dc.Value();
    yov::ShowState& ss = yov::showState();
    d.BackBrush = s.brush;
    ss.StepMode = 1;
    yov::programState().run.RunFlags = yov::run_flag::kFramesDrawn;

    // The clock and the movers stay in place for the process: the scene is the benchmark's.
    static program_test::FrameCountClock clock;
    static demo_scene::SlidingTrains movers;
    movers.width = kWidth;
    static yov::ScopedInstall<yov::FrameMovers> useMovers{movers};
}

// The calling thread's CPU time: a flip's wait for the display is no cost.
double ThreadMicros() { return static_cast<double>(plat::ThreadCpuNanos()) / 1e3; }

void Record(benchmark::State& state, const std::string& name, std::vector<double>& micros) {
    std::sort(micros.begin(), micros.end());
    if (micros.empty()) return;
    const double median = micros[micros.size() / 2];
    state.counters["median_us"] = median;
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    g_medians[name + "/" + std::to_string(state.range(0)) + "/" + std::to_string(state.range(1))] = median;
}

// GDI drawing: the batch into the screen DC, then the presenter.
// The engine with its blit thread's work done at once: nothing is pending, and a batch is
// drawn and presented when it is handed over, as the blit thread does at its tick.
struct BlitAtOnceEngine final : engine_test::EngineFake {
    LvResult CheckBlt(int32_t*) override { return 0; }
    LvResult WaitBlt(int32_t*) override { return 0; }
    LvResult BatchBlt(int32_t count, const BlitOp* records, LvHandle dc) override {
        next().DoBlt(count, records, dc);
        g_changed.clear();
        for (int32_t i = 0; i < count; ++i) {
            if (records[i].DestDC == 0 || records[i].DestDC == static_cast<int32_t>(dc))
                g_changed.push_back(LvRect{records[i].X, records[i].Y, records[i].Width, records[i].Height});
        }
        if (g_presenter != nullptr && !g_changed.empty()) {
            g_presenter->present(plat::HDC::FromValue(static_cast<int32_t>(dc)), g_changed.data(),
                                 static_cast<int32_t>(g_changed.size()));
        }
        return 0;
    }
};

void BM_PresentedDemoFrame(benchmark::State& state) {
    BlitAtOnceEngine engine;
    const int32_t width = static_cast<int32_t>(state.range(0));
    const int32_t height = static_cast<int32_t>(state.range(1));
    StartEngine();
    Scene s;
    BuildScene(s, width, height);
    yov::ShowState& ss = yov::showState();
    ss.Display.ShowDC = s.screenDc.picture.dc;
    yov::FramePresenter presenter(nullptr);
    g_presenter = &presenter;
    // Once round the scene first: every pixel the trains pass has been touched, so the frames
    // measured pay for drawing, not for the memory's first use.
    for (int32_t i = 0; i < (width + 2000) / 6; ++i) {
        ss.StepCountdown = 1;
        yov::CheckStep(yov::kFullStep);
    }
    std::vector<double> micros;
    micros.reserve(1 << 16);
    for (auto _ : state) {
        ss.StepCountdown = 1;
        const double start = ThreadMicros();
        yov::CheckStep(yov::kFullStep);
        micros.push_back(ThreadMicros() - start);
    }
    Record(state, "BM_PresentedDemoFrame", micros);
    g_presenter = nullptr;
    // The next size starts from an empty scene: the trains of this one would run on in it.
    for (yov::LoadedPicture& v : s.vehicles) yov::FreeLoadedPicture(v);
    yov::ResetTrainTable();
    yov::ResetTrainPictures();
    yov::ClearPicturePools();
    yov::displayState().Frame = yov::Compositor{};
    yov::displayState().SceneDC = {};
    yov::displayState().BackgroundColour = 0;
    yov::lv::CloseCache();
    yov::lv::CloseDLL();
}
BENCHMARK(BM_PresentedDemoFrame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

// The same two trains flipped: a chain of three pages, each frame drawn on the back page
// (the background under the trains' old and new places, the trains over it) and flipped,
// the presenter taking what the flip hands over.
void BM_FlippedDemoFrame(benchmark::State& state) {
    const int32_t width = static_cast<int32_t>(state.range(0));
    const int32_t height = static_cast<int32_t>(state.range(1));
    StartEngine();
    // A screen of that size, so that the mode is offered.
    static int32_t screenW = 0, screenH = 0;
    screenW = width;
    screenH = height;
    LvWindowOps ops{};
    ops.size = sizeof(LvWindowOps);
    ops.screenMetrics = [](void*, int32_t* w, int32_t* h, int32_t* menuHeight) {
        *w = screenW;
        *h = screenH;
        *menuHeight = 20;
        return 0;
    };
    yov::lv::SetWindowOps(&ops);
    yov::FramePresenter presenter(nullptr);
    presenter.install();
    yov::lv::InitDDraw(1);
    if (yov::lv::SetDisplayMode(width, height, 32, 1000) != 0) state.SkipWithError("mode refused");
    yov::lv::CreatePrimary(2);
    const LvHandle scene = yov::lv::CreateSurface(width, height, 0, 0);
    const LvHandle train = yov::lv::CreateSurface(1000, kVehicleHeight, 0, 0);
    yov::lv::FillSurface(scene, 0, 0, width, height, 0xA6CAEA, 0, 0);
    yov::lv::FillSurface(train, 0, 0, 1000, kVehicleHeight, 0x804020, 0, 0);
    for (int page = 0; page < 3; ++page) {
        yov::lv::DDBlt(0, 0, 0, width, height, scene, 0, 0, 0, 0);
        yov::lv::Flip();
    }
    const int32_t rails[] = {height - 140, height - 50};
    int32_t x = 0;
    std::vector<double> micros;
    micros.reserve(1 << 16);
    for (auto _ : state) {
        const double start = ThreadMicros();
        // The page last drew the trains three frames ago, 6 pixels a frame.
        for (const int32_t rail : rails) {
            yov::lv::DDBlt(0, x - 18, rail - kVehicleHeight, 1018, kVehicleHeight, scene, x - 18, rail - kVehicleHeight,
                           0, 0);
            yov::lv::DDBlt(0, x, rail - kVehicleHeight, 1000, kVehicleHeight, train, 0, 0, 0, 0);
        }
        yov::lv::Flip();
        micros.push_back(ThreadMicros() - start);
        x = x + 6 > width ? -1000 : x + 6;
    }
    Record(state, "BM_FlippedDemoFrame", micros);
    LvHandle surfaces[] = {scene, train};
    for (LvHandle& h : surfaces) yov::lv::DeleteSurface(&h);
    yov::lv::CloseDDraw();
    presenter.uninstall();
    yov::lv::SetWindowOps(nullptr);
    yov::lv::CloseCache();
    yov::lv::CloseDLL();
}
// A flip waits for the display's step; the mode's rate of 1000 Hz keeps that out of the figure.
BENCHMARK(BM_FlippedDemoFrame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const char* name : {"BM_PresentedDemoFrame", "BM_FlippedDemoFrame"}) {
        const std::string base = name;
        const auto hd = g_medians.find(base + "/1920/1080");
        const auto uhd = g_medians.find(base + "/3840/2160");
        if (hd != g_medians.end() && uhd != g_medians.end() && hd->second > 0)
            std::printf("%s: 3840 x 2160 over 1920 x 1080, median frame: %.2f\n", name, uhd->second / hd->second);
    }
    benchmark::Shutdown();
    return 0;
}
