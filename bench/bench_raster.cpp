// The raster's hot paths on a full-HD 32-bit frame, each beside a plain memcpy of the same bytes
// measured in the same run: bytes_per_second shows both, and "x_memcpy" is the operation's time
// per frame divided by memcpy's. The operations that go through the row loops run with each
// level of them ("rows:0" the plain loops, 1 the 16-byte vectors, 2 the 32-byte ones, skipped
// where the processor has no AVX2).
#include "platform/raster.h"
#include "platform/raster_rows.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using namespace plat;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::size_t kFrameBytes = std::size_t{kWidth} * kHeight * 4;

struct Frame {
    explicit Frame(int bpp) {
        DibInfo info{};
        info.header.width = kWidth;
        info.header.height = -kHeight;
        info.header.bitCount = static_cast<std::uint16_t>(bpp);
        info.colors[1] = RgbQuad{255, 255, 255, 0};
        bitmap = CreateDIBSection(HDC{}, &info, DIB_RGB_COLORS, nullptr);
        dc = CreateCompatibleDC(HDC{});
        old = SelectObject(dc, bitmap);
        AccessPixels(bitmap, pixels);
    }
    ~Frame() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    HBITMAP bitmap, old;
    HDC dc;
    PixelAccess pixels;
};

// A scene-like picture: colour bands, a quarter of it in the key colour, and a mask that is
// opaque where the picture is not the key colour (long runs, as vehicle pictures have).
const COLORREF kKey = RGB(243, 0, 243);

void Paint(Frame& picture, Frame& mask) {
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(picture.pixels.topRow + picture.pixels.stride * y);
        std::uint8_t* bits = mask.pixels.topRow + mask.pixels.stride * y;
        for (int x = 0; x < kWidth; ++x) {
            const bool transparent = ((x / 37 + y / 23) % 4) == 0;
            row[x] = transparent ? 0xF300F3u : static_cast<std::uint32_t>((x * 7 + y * 3) & 0xFFFFFF);
            if (!transparent) {
                bits[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
            }
        }
    }
}

struct Fixture {
    Fixture() : picture(32), mask(1), scene(32), memcpySource(kFrameBytes, 1), memcpyTarget(kFrameBytes, 0) {
        Paint(picture, mask);
    }
    Frame picture, mask, scene;
    std::vector<std::uint8_t> memcpySource, memcpyTarget;
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

double SecondsPerMemcpy(Fixture& f) {
    // The best of several batches, so that a busy machine disturbs the reference least.
    constexpr int kBatches = 8;
    constexpr int kReps = 10;
    double best = 1e9;
    for (int b = 0; b < kBatches; ++b) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kReps; ++i) {
            std::memcpy(f.memcpyTarget.data(), f.memcpySource.data(), kFrameBytes);
            benchmark::ClobberMemory();
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kReps);
    }
    return best;
}

template <class Op>
void RunBeside(benchmark::State& state, Op op) {
    Fixture& f = Shared();
    const double memcpySeconds = SecondsPerMemcpy(f);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        op(f);
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFrameBytes));
    state.counters["x_memcpy"] = (seconds / static_cast<double>(state.iterations())) / memcpySeconds;
    state.counters["memcpy_GBps"] = static_cast<double>(kFrameBytes) / memcpySeconds / 1e9;
}

// Runs op with the row loops of the level the benchmark's argument names.
template <class Op>
void RunAtLevel(benchmark::State& state, Op op) {
    const auto level = static_cast<plat::raster::RowLevel>(state.range(0));
    if (!plat::raster::UseRowLevel(level)) {
        state.SkipWithError("the processor cannot run these row loops");
        return;
    }
    RunBeside(state, op);
    plat::raster::UseRowLevel(plat::raster::BestRowLevel());
}

void BM_Memcpy(benchmark::State& state) {
    RunBeside(state, [](Fixture& f) { std::memcpy(f.memcpyTarget.data(), f.memcpySource.data(), kFrameBytes); });
}

void BM_SrcCopy(benchmark::State& state) {
    RunAtLevel(state, [](Fixture& f) { BitBlt(f.scene.dc, 0, 0, kWidth, kHeight, f.picture.dc, 0, 0, SRCCOPY); });
}

// The masked copy as the frame code does it with a premasked picture: clear under the mask,
// then OR the picture in, in one pass.
void BM_MaskedCopy(benchmark::State& state) {
    RunAtLevel(state,
               [](Fixture& f) { MaskedPaint(f.scene.dc, 0, 0, kWidth, kHeight, f.mask.dc, f.picture.dc, 0, 0); });
}

// The same as two copies, each a pass over the frame.
void BM_MaskedCopyTwoPasses(benchmark::State& state) {
    RunAtLevel(state, [](Fixture& f) {
        BitBlt(f.scene.dc, 0, 0, kWidth, kHeight, f.mask.dc, 0, 0, ROP_DST_AND_NOT_SRC);
        BitBlt(f.scene.dc, 0, 0, kWidth, kHeight, f.picture.dc, 0, 0, SRCPAINT);
    });
}

void BM_ColourKeyCopy(benchmark::State& state) {
    RunAtLevel(state, [](Fixture& f) {
        TransparentBlt(f.scene.dc, 0, 0, kWidth, kHeight, f.picture.dc, 0, 0, kWidth, kHeight, kKey);
    });
}

void BM_PatCopyFill(benchmark::State& state) {
    RunBeside(state, [](Fixture& f) { PatBlt(f.scene.dc, 0, 0, kWidth, kHeight, BLACKNESS); });
}

void BM_MirroredCopy(benchmark::State& state) {
    RunAtLevel(state, [](Fixture& f) {
        StretchBlt(f.scene.dc, kWidth - 1, 0, -kWidth, kHeight, f.picture.dc, 0, 0, kWidth, kHeight, SRCCOPY);
    });
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SrcCopy)->ArgName("rows")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskedCopy)->ArgName("rows")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskedCopyTwoPasses)->ArgName("rows")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourKeyCopy)->ArgName("rows")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatCopyFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirroredCopy)->ArgName("rows")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
