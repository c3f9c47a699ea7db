// The program and the engine library it opens by name share one platform library: what is
// process-wide by nature exists once in the process. A bitmap the engine made lies in the
// program's raster table, the engine's pictures take the program's picture pool, and what one
// side sets (the row loops, the fast paths, the priority class) the other reads.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/mmtimer.h"
#include "platform/picture_pool.h"
#include "platform/priority.h"
#include "platform/raster.h"
#include "platform/raster_rop.h"
#include "platform/raster_rows.h"
#include "platform/registry.h"
#include "program/core/binding/engine_binding.h"

namespace {

namespace eb = yov::engine_binding;
using plat::raster::PicturePool;

// The function the engine library's own look-up finds under the name of the program's
// function: what the engine's calls of that name reach. Null when the engine finds none.
template <class F>
F* EngineSide(F* programSide) {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(programSide), &info) == 0 || info.dli_sname == nullptr) return nullptr;
    yov::lv::GetDDCaps();  // the engine opened by name, as the program opens it
    void* engine = ::dlopen(eb::loadedLibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (engine == nullptr) return nullptr;
    void* address = ::dlsym(engine, info.dli_sname);
    ::dlclose(engine);
    return reinterpret_cast<F*>(address);
}

std::string LibraryOf(const void* address) {
    Dl_info info{};
    return ::dladdr(address, &info) != 0 && info.dli_fname != nullptr ? std::string(info.dli_fname) : std::string();
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A DirectDraw layer of the engine's for one test, its surfaces gone with it.
class EngineSurfaces {
public:
    EngineSurfaces() { EXPECT_EQ(yov::lv::InitDDraw(1), 0); }
    ~EngineSurfaces() {
        for (LvHandle& s : surfaces_) yov::lv::DeleteSurface(&s);
        yov::lv::CloseDDraw();
    }
    LvHandle Make(int width, int height) {
        const LvHandle s = yov::lv::CreateSurface(width, height, 0, 0);
        if (s != 0) surfaces_.push_back(s);
        return s;
    }
    void DeleteAll() {
        for (LvHandle& s : surfaces_) yov::lv::DeleteSurface(&s);
        surfaces_.clear();
    }

private:
    std::vector<LvHandle> surfaces_;
};

struct ProcessWide {
    const char* what;
    void* programSide;
};

TEST(OnePlatform, TheEngineReachesEveryProcessWideObjectInThePlatformLibrary) {
    const ProcessWide cases[] = {
        {"raster table", reinterpret_cast<void*>(&plat::CreateCompatibleDC)},
        {"picture pool", reinterpret_cast<void*>(&PicturePool::Shared)},
        {"row loops", reinterpret_cast<void*>(&plat::raster::UseRowLevel)},
        {"fast paths", reinterpret_cast<void*>(&plat::raster::SetFastPathsEnabled)},
        {"priority class", reinterpret_cast<void*>(&plat::SetProcessPriorityClass)},
        {"timer periods", reinterpret_cast<void*>(&plat::TimeBeginPeriod)},
        {"timer tick source", reinterpret_cast<void*>(&plat::SetTickSourceFactory)},
        {"settings store", reinterpret_cast<void*>(&plat::Registry::current)},
    };
    for (const ProcessWide& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(EndsWith(LibraryOf(c.programSide), "/libyov_platform.so")) << LibraryOf(c.programSide);
        EXPECT_EQ(EngineSide(c.programSide), c.programSide);
    }
}

TEST(OnePlatform, ABitmapTheEngineMadeIsInTheProgramsRasterTable) {
    EngineSurfaces engine;
    const LvHandle surface = engine.Make(64, 32);
    ASSERT_NE(surface, 0u);
    // R and B alike, so the surface's pixel value and the raster's colour read the same.
    const uint32_t grey = 0x00408040;
    ASSERT_EQ(yov::lv::FillSurface(surface, 0, 0, 64, 32, grey, 0, 0), 0);
    const plat::HDC dc{yov::lv::GetDDC(surface)};
    ASSERT_TRUE(dc);

    plat::BitmapDesc desc{};
    ASSERT_TRUE(plat::GetObject(plat::GetCurrentBitmap(dc), desc));
    EXPECT_EQ(desc.width, 64);
    EXPECT_EQ(desc.height, 32);
    EXPECT_EQ(plat::GetPixel(dc, 63, 31), grey);
    EXPECT_EQ(yov::lv::ReleaseDDC(surface, dc.id), 0);
}

TEST(OnePlatform, TheEnginesPicturesComeFromAndGoBackToTheProgramsPool) {
    PicturePool& pool = PicturePool::Shared();
    const size_t before = pool.BlockCount();
    {
        EngineSurfaces engine;
        // Room for at least two blocks' worth beyond what the blocks held so far can take.
        const int pictures = static_cast<int>(PicturePool::kBlockBytes / (256 * 256 * 4) * (before + 2));
        for (int i = 0; i < pictures; ++i) ASSERT_NE(engine.Make(256, 256), 0u) << i;
        EXPECT_GE(pool.BlockCount(), before + 2);
        auto shared = EngineSide(&PicturePool::Shared);
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(shared().BlockCount(), pool.BlockCount());
        engine.DeleteAll();
        // Wholly free blocks go back, all but the last.
        EXPECT_LE(pool.BlockCount(), std::max<size_t>(before, 1));
    }
}

TEST(OnePlatform, WhatOneSideSetsTheOtherReads) {
    using plat::raster::RowLevel;
    auto engineUseRowLevel = EngineSide(&plat::raster::UseRowLevel);
    auto engineFastPaths = EngineSide(&plat::raster::FastPathsEnabled);
    auto engineSetClass = EngineSide(&plat::SetProcessPriorityClass);
    ASSERT_NE(engineUseRowLevel, nullptr);
    ASSERT_NE(engineFastPaths, nullptr);
    ASSERT_NE(engineSetClass, nullptr);

    const RowLevel level = plat::raster::CurrentRowLevel();
    ASSERT_TRUE(engineUseRowLevel(RowLevel::Plain));
    EXPECT_EQ(plat::raster::CurrentRowLevel(), RowLevel::Plain);
    plat::raster::UseRowLevel(level);

    plat::raster::SetFastPathsEnabled(false);
    EXPECT_FALSE(engineFastPaths());
    plat::raster::SetFastPathsEnabled(true);
    EXPECT_TRUE(engineFastPaths());

    // Raising the class is refused to an ordinary user; then the class stays Normal on both sides.
    const bool raised = engineSetClass(plat::PriorityClass::High);
    EXPECT_EQ(plat::NiceForThreadPriority(plat::kThreadPriorityNormal), raised ? -10 : 0);
    EXPECT_TRUE(plat::SetProcessPriorityClass(plat::PriorityClass::Normal));
}

}  // namespace
