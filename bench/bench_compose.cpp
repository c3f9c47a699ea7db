// A frame of the busy scene's kind composed on a 1920 x 1080 page: seventy dirty rectangles a
// frame, each a train of four vehicles (keyed pictures with transparent corners, roof edges and
// wheel gaps) over the scene's picture, under another train of the same track for most of its
// length, a quarter of them also under the train of the track above. Two ways: one Compose call
// a rectangle, and the fill and one copy a piece that the compositor made before, each frame
// started with cold caches. "x_copies" is the first's time per frame divided by the second's in
// the same run.
#include "platform/surfaces.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace plat;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::uint32_t kKey = 0x100010;
constexpr int kVehicleWidth = 60;
constexpr int kVehicleHeight = 34;

struct Scene {
    SurfaceTable table;
    SurfaceId page = 0;
    SurfaceId picture = 0;
    std::vector<SurfaceId> vehicles;
    // Per rectangle: its place and its layers, bottom first.
    struct Rect {
        int x, y, w, h;
        std::vector<ComposeLayer> layers;
    };
    std::vector<Rect> rects;

    static void Paint(SurfaceTable& t, SurfaceId id, std::mt19937& random, bool vehicle) {
        PixelAccess a;
        AccessPixels(GetCurrentBitmap(t.Dc(id)), a);
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                std::uint32_t v = (random() & 0x3F3F3F) + 0x204060;
                // A vehicle's outline: its roof's corners, the gap under it between the wheels,
                // and a column of coupling at each end.
                if (vehicle && ((y < 4 && (x < 6 - y || x >= a.width - 6 + y)) || (y >= a.height - 4 && x % 15 > 10) ||
                                x < 1 || x >= a.width - 1)) {
                    v = kKey;
                }
                std::memcpy(a.topRow + a.stride * y + 4 * x, &v, 4);
            }
        }
    }

    Scene() {
        std::mt19937 random(7);
        int32_t error = 0;
        page = table.Create(kWidth, kHeight, 0, &error);
        picture = table.Create(kWidth, kHeight, kKey, &error);
        Paint(table, picture, random, false);
        for (int i = 0; i < 16; ++i) {
            vehicles.push_back(table.Create(kVehicleWidth, kVehicleHeight, kKey, &error));
            Paint(table, vehicles.back(), random, true);
        }
        // Seventy trains on sixteen tracks 40 rows apart: a dirty rectangle of four vehicles and
        // the two columns they left, a quarter of them under a train of the track above.
        for (int i = 0; i < 70; ++i) {
            Rect r;
            const int track = i % 16;
            r.x = static_cast<int>(random() % (kWidth - 4 * kVehicleWidth - 4));
            r.y = 300 + track * 40;
            r.w = 4 * kVehicleWidth + 2;
            r.h = kVehicleHeight;
            r.layers.push_back({picture, r.x, r.y, r.w, r.h, r.x, r.y, 0});
            for (int v = 0; v < 4; ++v) {
                r.layers.push_back({vehicles[static_cast<size_t>((i + v) % 16)], r.x + 2 + v * kVehicleWidth, r.y,
                                    kVehicleWidth, kVehicleHeight, 0, 0, SURFACE_SRCCOLORKEY});
            }
            // Two trains of one track meet: another train over this one, 100 columns on.
            for (int v = 0; v < 4; ++v) {
                const int left = r.x + 100 + v * kVehicleWidth;
                const int width = std::min(kVehicleWidth, r.x + r.w - left);
                if (width <= 0) break;
                r.layers.push_back({vehicles[static_cast<size_t>((i + v + 9) % 16)], left, r.y, width, kVehicleHeight,
                                    0, 0, SURFACE_SRCCOLORKEY});
            }
            if (i % 4 == 0) {
                // The train above reaches 6 rows into this one.
                for (int v = 0; v < 3; ++v) {
                    r.layers.push_back({vehicles[static_cast<size_t>((i + v + 5) % 16)], r.x + 30 + v * kVehicleWidth,
                                        r.y - kVehicleHeight + 6, kVehicleWidth, kVehicleHeight, 0, 0,
                                        SURFACE_SRCCOLORKEY});
                }
            }
            rects.push_back(std::move(r));
        }
    }

    void Compose() {
        for (const Rect& r : rects) {
            table.Compose(page, r.x, r.y, r.w, r.h, 0x123456, r.layers.data(), static_cast<int>(r.layers.size()));
        }
    }
    void Copies() {
        for (const Rect& r : rects) {
            // The first, opaque piece without key, every other with it, each cut to the rectangle.
            for (std::size_t i = 0; i < r.layers.size(); ++i) {
                const ComposeLayer& l = r.layers[i];
                const int top = std::max(l.y, r.y);
                const int bottom = std::min(l.y + l.height, r.y + r.h);
                table.Blt(page, l.x, top, l.width, bottom - top, l.source, l.srcX, l.srcY + top - l.y,
                          i == 0 ? 0 : SURFACE_SRCCOLORKEY);
            }
        }
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

// The show draws a frame every 20 ms while the X server, the window system and other programs
// run: its pictures are no longer in the caches when the next frame comes. Reading a buffer
// larger than the caches between frames puts the benchmark's frame in the same place.
void Evict() {
    static std::vector<std::uint8_t> big(std::size_t{64} << 20, 1);
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < big.size(); i += 64) sum += big[i];
    benchmark::DoNotOptimize(sum);
}

double g_copiesNs = 0;

// Nanoseconds a frame of `draw`, with cold caches before each (the eviction is not timed).
template <typename Draw>
double TimeFrames(benchmark::State& state, Draw draw) {
    double ns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Evict();
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        draw();
        benchmark::ClobberMemory();
        ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
    }
    return ns / static_cast<double>(state.iterations());
}

void BM_FrameByCopies(benchmark::State& state) {
    Scene& s = scene();
    g_copiesNs = TimeFrames(state, [&] { s.Copies(); });
}
BENCHMARK(BM_FrameByCopies)->Unit(benchmark::kMicrosecond);

void BM_FrameComposed(benchmark::State& state) {
    Scene& s = scene();
    const double ns = TimeFrames(state, [&] { s.Compose(); });
    if (g_copiesNs > 0) state.counters["x_copies"] = ns / g_copiesNs;
}
BENCHMARK(BM_FrameComposed)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
