// Stock pictures built per second: a coach with an overlay, two phase pictures and a
// pantograph, from the demo's GIF files each time (no cache) and from the memory cache.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QtGlobal>

#include <string>

#include "platform/codepage.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/pictures/anim_pools.h"
#include "program/core/pictures/canvas.h"
#include "program/core/pictures/canvas_buffers.h"
#include "program/core/pictures/picture_ref.h"
#include "program/core/state/program_state.h"
#include "program/scene/picture_slot.h"
#include "program/scene/stock_picture.h"

namespace {

// Event callback handed to the engine; it returns 0 for every event, so the benchmark reacts to
// none.
int32_t NoEvents(DllEventRec*) noexcept { return 0; }

// Appends an entry at the next stock index and grows the array with four spare slots once the
// index reaches its length; e.g. with length 3 and the count going to 3, the array is redimmed to
// 7.
void AddEntry(const char16_t* name, const char16_t* file) {
    yov::ProgramState& st = yov::programState();
    const int32_t i = ++st.Shared.StockCount;
    if (st.Arrays.Stock.length() <= i) st.Arrays.Stock.redim(i + 4);
    // Resetting the whole entry first clears any picture reference or width left in this slot by
    // an earlier run.
    st.Arrays.Stock[i] = StockEntry{};
    st.Arrays.Stock[i].Name = name;
    st.Arrays.Stock[i].Text2 = file;
    st.Arrays.Stock[i].FileIndex = 1;
}

// Binds the engine to the program's shared state and arrays, then registers one stock file holding
// the four entries the picture pattern names; it must run before any LoadStockPicture call, and
// StopEngine undoes it.
void StartEngine(bool cached) {
    yov::ProgramState& st = yov::programState();
    SharedArrays& a = st.Arrays;
    yov::lv::InitDLL(0, &NoEvents, nullptr, &st.Shared, a.Stock.desc(), a.StockFiles.desc(), a.Authors.desc(),
                     a.LibInfos.desc(), a.Categories.desc(), a.Languages.desc(), a.LangTexts.desc(), a.DescKeys.desc(),
                     a.DescValues.desc(), a.DescTexts.desc());
    st.scene.CacheMode = cached ? 1 : 0;
    // CacheMode and the cache opened here are all that separate the two benchmark arguments.
    if (cached) yov::lv::OpenCache(1, "memory");
    st.Shared.PictureHeight = 60;
    st.Shared.StockFileCount = 1;
    a.StockFiles.redim(4);
    // Stock files are indexed from 1 here, matching the FileIndex of 1 that AddEntry gives every
    // entry.
    a.StockFiles[1].Path = plat::utf8ToUtf16(YOV_DEMO_DATA);
    // The count restarts at 0 so that AddEntry numbers the four entries 1 to 4.
    st.Shared.StockCount = 0;
    for (auto [name, file] : {std::pair{u"COACH_A", u"coach_a.gif"}, std::pair{u"DOOR_A", u"door_a.gif"},
                              std::pair{u"DOOR_B", u"door_b.gif"}, std::pair{u"PANTO", u"panto.gif"}})
        AddEntry(name, file);
    yov::programState().scene.StockIndexBuilt = false;  // the entries are new, as after loading a stock
    yov::ForgetBufferClasses();
    yov::UseCanvas(1, 0x00F0F0F0, 0, 0, 0);
}

void StopEngine() {
    // Pictures are released back to mark 0 before the canvas they were drawn on is freed; cache
    // and engine then close in the reverse order of opening.
    yov::ReleaseToMark(0, 0);
    yov::FreeCanvas(1);
    yov::lv::CloseCache();
    yov::lv::CloseDLL();
}

void BuildStockPictures(benchmark::State& state) {
    // Argument 0 builds from the files, argument 1 from the memory cache.
    const bool cached = state.range(0) != 0;
    StartEngine(cached);
    for (auto _ : state) {
        // Rewinding the canvas fill position starts every iteration from the same canvas state.
        yov::currentCanvas().fillPosition = 0;
        if (!cached) {
            // Each build reads its files again.
            for (int32_t i = 1; i <= yov::programState().Shared.StockCount; ++i) {
                yov::programState().Arrays.Stock[i].PictureRef = 0;
                yov::programState().Arrays.Stock[i].Width = 0;
            }
        }
        // Every name in the pattern must be one of the four entries AddEntry registered.
        benchmark::DoNotOptimize(yov::LoadStockPicture(u"DOOR_B:COACH_A:60:5>PANTO+DOOR_A+<DOOR_B", 0, 0, 0));
        // Frees what the build allocated, so memory does not grow across iterations.
        yov::ReleaseToMark(0, 0);
    }
    // One item per built picture, so the reported rate is pictures per second.
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(cached ? "from the cache" : "from files");
    StopEngine();
}
BENCHMARK(BuildStockPictures)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt gets the offscreen platform unless the caller has already chosen one; the application
    // object must exist before any benchmark draws.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
