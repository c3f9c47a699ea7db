// Train pictures composed per second: a 20-vehicle composition drawn onto the canvas and
// chained into one picture, then freed. Vehicles are plain boxes drawn by the benchmark, so
// the figure is the composition's own cost (the vehicle pictures are measured elsewhere).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QtGlobal>

#include <string>
#include <vector>

#include "program/core/pictures/anim_pools.h"
#include "program/core/pictures/canvas.h"
#include "program/core/pictures/canvas_memdc.h"
#include "program/core/state/program_state.h"
#include "program/core/params/param_table.h"
#include "program/show_data/show_state.h"
#include "program/trains/train_records.h"
#include "program/trains/train_picture.h"

namespace {

// Every box is 40 high (also the picture height set below) and 70 wide.
constexpr int32_t kHeight = 40;
constexpr int32_t kVehicleWidth = 70;

// Draws one box at the pen with its bottom at BaseY, records it as a picture part, and advances
// the pen and running length by the box width; the name is ignored.
int32_t DrawBox(std::u16string_view) {
    yov::TrainBuildState& b = yov::trainBuild();
    const yov::CurrentCanvas& c = yov::currentCanvas();
    yov::FillRectColor(c.pictureDc, c.maskDc, b.PenX, b.BaseY - kHeight, kVehicleWidth, kHeight, plat::RGB(120, 30, 30),
                       plat::WHITENESS, 0);
    // The part's index is what loadVehicle returns to the composition.
    const int32_t part = yov::AllocPicPart(1);
    yov::PicPart& p = yov::picParts()[part];
    p.SrcX = b.PenX;
    p.PartY = b.BaseY - kHeight;
    p.Width = kVehicleWidth;
    p.PartHeight = kHeight;
    p.Flags = 1;
    b.PenX += kVehicleWidth;
    b.RunningLength += kVehicleWidth;
    return part;
}

// Splits a comma list with an empty name in slot 0, so names count from 1; e.g. "LOCO,WAGON" gives
// {"", "LOCO", "WAGON"} and returns 2. An empty pattern returns 0, a trailing comma adds no name,
// and a direction of 0 becomes 1.
int32_t SplitNames(std::u16string_view pattern, std::vector<std::u16string>& names, int16_t& dir) {
    names.assign(1, u"");
    size_t start = 0;
    while (start < pattern.size()) {
        size_t comma = pattern.find(u',', start);
        if (comma == std::u16string_view::npos) comma = pattern.size();
        names.emplace_back(pattern.substr(start, comma - start));
        start = comma + 1;
    }
    if (dir == 0) dir = 1;
    return static_cast<int32_t>(names.size()) - 1;
}

// Box vehicles named in a comma list, without plates: the composition alone is measured.
class BoxVehicles : public yov::TrainPictureSources {
public:
    int32_t loadVehicle(std::u16string_view name, int32_t) override { return DrawBox(name); }
    int32_t expand(std::u16string_view pattern, std::vector<std::u16string>& names, int16_t& direction) override {
        return SplitNames(pattern, names, direction);
    }
    std::u16string plateText(int32_t) override { return {}; }
};

void BM_ComposeTwentyVehicles(benchmark::State& state) {
    yov::programState().Shared.PictureHeight = kHeight;
    // Canvas 0 is sized for 20 boxes plus a margin: 20 × 70 + 100 = 1500 wide, 40 + 10 = 50 high.
    yov::UseCanvas(0, 0, 20 * kVehicleWidth + 100, kHeight + 10, 0);
    BoxVehicles boxes;
    // The box sources stay installed only for the scope of this benchmark.
    yov::ScopedInstall<yov::TrainPictureSources> useBoxes(boxes);
    std::u16string composition = u"LOCO";
    // Twenty names: LOCO, then 19 WAGON.
    for (int i = 1; i < 20; ++i) composition += u",WAGON";
    yov::paramTable().ClearParams();
    // The composition is looked up under parameter C, which the loop names.
    yov::paramTable().AddParam(u"C", composition);
    for (auto _ : state) {
        std::u16string name = u"C";
        uint8_t flagged = 1;
        int32_t pic = yov::BuildTrainPicture(name, flagged);
        benchmark::DoNotOptimize(yov::trainPictures()[pic].Width);
        // Freeing the picture and resetting AttemptCount start each iteration from the same state.
        yov::FreeTrainPicture(pic);
        yov::trainPictures().AttemptCount = 0;
    }
    state.SetItemsProcessed(state.iterations());
    // Canvas 0 is the one UseCanvas opened above.
    yov::FreeCanvas(0);
}
BENCHMARK(BM_ComposeTwentyVehicles);

}  // namespace

int main(int argc, char** argv) {
    // Qt gets the offscreen platform unless one is already chosen, and the application exists
    // before the canvas is drawn on.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
