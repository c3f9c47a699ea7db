// The picture cache in a mapped file: creating and resetting files, keeping pictures
// across opens and processes, growing the entry area, mode 2 leaving its file alone,
// and damaged files refused without being touched.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/cache/cache.h"
#include "engine/cache/cache_image.h"
#include "engine/cache/codec.h"
#include "engine/pictures/current_picture.h"
#include "engine_messages.h"
#include "picture_fixture.h"

namespace lvk {
namespace {

namespace fs = std::filesystem;
using testing::Load;
using testing::MakePlain;
using testing::PlainPicture;
using testing::Scramble;
using testing::Take;

// Every size check in this file is in whole multiples of this unit.
constexpr size_t MiB = 0x100000;

// A small deterministic picture for each i: by default 5+i%9 wide, 2+i%6 high, with 2+i%40
// colours; for example i=3 gives 8 by 5 with 5 colours. i+100 is also passed to MakePlain, and a
// given size makes it square.
PlainPicture Numbered(int i, int size = 0) {
    const int colours = 2 + i % 40;
    return MakePlain(
        size ? size : 5 + i % 9, size ? size : 2 + i % 6, colours,
        [i, colours](int x, int y) { return static_cast<uint8_t>((x / 2 + y * 5 + i) % colours); },
        static_cast<uint32_t>(i + 100));
}

// A square of 256 colours whose pixels come from a linear congruential sequence seeded by i, so
// equal i gives equal pictures. The tests use it where the data must outgrow the first MiB.
PlainPicture Noise(int i, int size) {
    uint32_t state = static_cast<uint32_t>(i) * 2654435761u + 1;
    return MakePlain(size, size, 256, [&state](int, int) {
        // Each pixel is the low eight bits of (state >> 16), that is bits 16 to 23 of the next
        // state.
        state = state * 1103515245u + 12345u;
        return static_cast<uint8_t>(state >> 16);
    });
}

// Makes the picture current under the name and adds it; the tests treat a result above 0 as the
// entry's offset, 16 for the first entry.
int32_t Add(const PlainPicture& p, const std::string& name) {
    Load(p, name);
    return AddPictureToCache();
}

// Selects the entry of that name and compares it with the picture.
::testing::AssertionResult Holds(const std::string& name, const PlainPicture& want) {
    // An offset of 0 means no entry has that name.
    int32_t off = CacheFind(name.data(), name.size());
    if (off == 0) return ::testing::AssertionFailure() << name << " not found";
    Scramble();
    if (int32_t r = SelectCacheEntry(off); r != 0) return ::testing::AssertionFailure() << name << ": " << r;
    if (!(Take() == want)) return ::testing::AssertionFailure() << name << " differs";
    return ::testing::AssertionSuccess();
}

// A missing or unreadable file yields an empty vector.
std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncates first, so shorter content fully replaces the old file.
void WriteAll(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs body in a child process; its result is the child's exit status (0 = all good).
int InChild(const std::function<int()>& body) {
    // Flushing before fork keeps buffered output from being written by both processes.
    fflush(nullptr);
    pid_t pid = fork();
    // _exit returns the child's result without running exit handlers or the test framework's
    // teardown in the child.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal reports 200 plus the signal number, for example 211 for signal
    // 11, so it can never pass as 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

class FileCache : public ::testing::Test {
protected:
    void SetUp() override {
        // A cache left open by an earlier test is closed before this test picks its file.
        CloseCache();
        // The folder name holds the process id and the test's name, so runs and tests never share
        // a file.
        dir_ = fs::temp_directory_path() / ("yov-cache-test-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "pictures.tca").string();
    }
    void TearDown() override {
        CloseCache();
        fs::remove_all(dir_);
    }

    // A closed cache file holding Numbered(0..n-1) under "p0".."p(n-1)".
    void MakeFile(int n) {
        // Mode 3 creates a missing file, as the first test shows.
        ASSERT_EQ(OpenCache(3, file_.c_str()), 0);
        for (int i = 0; i < n; ++i) ASSERT_GT(Add(Numbered(i), "p" + std::to_string(i)), 0);
        CloseCache();
    }

    fs::path dir_;
    std::string file_;
};

TEST_F(FileCache, MissingFileBecomesAnEmptyCacheOfOneMiB) {
    ASSERT_EQ(OpenCache(3, file_.c_str()), 0);
    EXPECT_EQ(fs::file_size(file_), MiB);
    CloseCache();
    std::vector<uint8_t> bytes = ReadAll(file_);
    ASSERT_EQ(bytes.size(), MiB);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "TCA2");
    // The header fields are little-endian: at 4 the list end (16, right after the 16-byte header),
    // at 8 the entry-area end, at 12 the data end, which equals the area end while no data exists.
    EXPECT_EQ(Le32(&bytes[4]), 16u);
    EXPECT_EQ(Le32(&bytes[8]), 0x4000u);
    EXPECT_EQ(Le32(&bytes[12]), 0x4000u);
    EXPECT_EQ(bytes[30], 0);
}

TEST_F(FileCache, ANameSpelledAsOnWindowsIsMadeInItsFolder) {
    fs::create_directories(dir_ / "Stock");
    // A stock file names its cache with "\" and in capitals; the folder exists as "Stock".
    const std::string windowsName = (dir_ / "STOCK").string() + "\\DEMO.TCA";
    ASSERT_EQ(OpenCache(3, windowsName.c_str()), 0);
    EXPECT_GT(Add(Numbered(1), "p"), 0);
    CloseCache();
    EXPECT_TRUE(fs::exists(dir_ / "Stock" / "DEMO.TCA"));
    EXPECT_FALSE(fs::exists(windowsName)) << "no file named with a backslash";
    // Mode 2 with a different spelling of the folder and name reaches the file made above.
    ASSERT_EQ(OpenCache(2, ((dir_ / "stock").string() + "\\demo.tca").c_str()), 0) << "read back in any case";
    EXPECT_NE(CacheFirstEntry(), 0);
    CloseCache();
    EXPECT_LT(OpenCache(3, (dir_ / "nowhere\\x.tca").string().c_str()), 0) << "a folder that does not exist";
}

TEST_F(FileCache, OtherFilesAreResetToAnEmptyCache) {
    // An empty file, a truncated magic, an older "TCA1" magic and a foreign format each become a
    // new "TCA2" cache in mode 3.
    for (const char* content : {"", "TCA", "TCA1 and more bytes than a header", "GIF89a......................"}) {
        SCOPED_TRACE(content);
        WriteAll(file_, std::vector<uint8_t>(content, content + std::strlen(content)));
        ASSERT_EQ(OpenCache(3, file_.c_str()), 0);
        EXPECT_EQ(CacheFirstEntry(), 0);
        EXPECT_GT(Add(Numbered(1), "new"), 0);
        CloseCache();
        std::vector<uint8_t> bytes = ReadAll(file_);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "TCA2");
    }
}

TEST_F(FileCache, PicturesSurviveReopening) {
    MakeFile(6);
    ASSERT_EQ(OpenCache(3, file_.c_str()), 0);
    for (int i = 5; i >= 0; --i) EXPECT_TRUE(Holds("p" + std::to_string(i), Numbered(i)));
    ASSERT_GT(Add(Numbered(6), "p6"), 0);
    CloseCache();
    // Mode 4 also reads the pictures written in modes 3.
    ASSERT_EQ(OpenCache(4, file_.c_str()), 0);
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(Holds("p" + std::to_string(i), Numbered(i)));
}

TEST_F(FileCache, WrittenByOneProcessReadByAnother) {
    const std::string file = file_;
    int status = InChild([&] {
        if (OpenCache(3, file.c_str()) != 0) return 1;
        for (int i = 0; i < 20; ++i)
            if (Add(Numbered(i, 30 + i), "child" + std::to_string(i)) <= 0) return 2;
        CloseCache();
        return 0;
    });
    ASSERT_EQ(status, 0);
    // The child's pictures, of sizes 30 to 49, are read back in both file modes.
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(OpenCache(mode, file_.c_str()), 0);
        for (int i = 0; i < 20; ++i) EXPECT_TRUE(Holds("child" + std::to_string(i), Numbered(i, 30 + i)));
        CloseCache();
    }
}

TEST_F(FileCache, OneWriterAtATime) {
    ASSERT_EQ(OpenCache(3, file_.c_str()), 0);
    Add(Numbered(1), "p1");
    const std::string file = file_;
    int status = InChild([&] {
        CloseCache();  // the parent's cache, inherited: not this process's business
        // While the parent holds the file in mode 3, the child's mode-3 open fails with the
        // platform code EWOULDBLOCK offset by 60000.
        if (OpenCache(3, file.c_str()) != -EWOULDBLOCK - 60000) return 1;
        return 0;
    });
    EXPECT_EQ(status, 0);
}

TEST_F(FileCache, EndOfDataRoundsTheMappingUpToWholeMiB) {
    // The header sets the data end at 2.5 MiB, so opening maps 3 MiB and grows the file to match.
    std::vector<uint8_t> bytes(MiB * 5 / 2, 0);
    std::memcpy(bytes.data(), "TCA2", 4);
    PutLe32(&bytes[4], 16);
    PutLe32(&bytes[8], 0x4000);
    PutLe32(&bytes[12], static_cast<uint32_t>(MiB * 5 / 2));
    WriteAll(file_, bytes);
    ASSERT_EQ(OpenCache(3, file_.c_str()), 0);
    size_t mapped = 0;
    ASSERT_NE(CacheMappedImage(&mapped), nullptr);
    EXPECT_EQ(mapped, 3 * MiB);
    EXPECT_EQ(fs::file_size(file_), 3 * MiB);
}

TEST_F(FileCache, DataAreaGrowsByMappingMore) {
    ASSERT_EQ(OpenCache(3, file_.c_str()), 0);
    // Forty 200 by 200 noise pictures push the data past the first MiB; the mapping must grow and
    // stay a whole number of MiB.
    for (int i = 0; i < 40; ++i) ASSERT_GT(Add(Noise(i, 200), "noise" + std::to_string(i)), 0) << i;
    size_t mapped = 0;
    CacheMappedImage(&mapped);
    EXPECT_GT(mapped, MiB);
    EXPECT_EQ(mapped % MiB, 0u);
    for (int i = 0; i < 40; i += 7) EXPECT_TRUE(Holds("noise" + std::to_string(i), Noise(i, 200)));
}

TEST_F(FileCache, FullEntryAreaMovesTheFirstPictureToTheEnd) {
    ASSERT_EQ(OpenCache(3, file_.c_str()), 0);
    // Names of 240 letters and a number make each entry large, so the entry area fills after few
    // pictures.
    auto name = [](int i) { return std::string(240, 'x') + std::to_string(i); };
    // The first picture is large enough to make room for one more entry by itself.
    auto picture = [](int i) { return i == 0 ? Noise(0, 40) : Numbered(i); };
    ASSERT_EQ(Add(picture(0), name(0)), 16);
    // The first entry's data length is how much the entry area must grow once its data moves.
    const uint32_t firstLength = Le32(CacheMappedImage(nullptr) + 16 + kEntLength);
    int i = 1;
    for (;; ++i) {
        const uint8_t* image = CacheMappedImage(nullptr);
        const uint32_t areaEnd = Le32(image + 8), dataEnd = Le32(image + 12);
        // The test's estimate of the room one more entry takes: list end, 16 bytes, the name, and
        // 16 bytes more, against the area end.
        const bool fits = Le32(image + 4) + 16 + name(i).size() + 16 <= areaEnd;
        ASSERT_GT(Add(picture(i), name(i)), 0);
        // When it does not fit, the area end was still 0x4000, the first entry's data now starts
        // at the old data end, and the area end grew by that data's length.
        if (!fits) {
            image = CacheMappedImage(nullptr);
            EXPECT_EQ(areaEnd, 0x4000u);
            EXPECT_EQ(Le32(image + 16 + kEntLocation), dataEnd);
            EXPECT_EQ(Le32(image + 8), areaEnd + firstLength);
            break;
        }
        // The loop gives up after 200 pictures if the area never fills.
        ASSERT_LT(i, 200);
    }
    CloseCache();
    ASSERT_EQ(OpenCache(3, file_.c_str()), 0);
    for (int k = 0; k <= i; ++k) EXPECT_TRUE(Holds(name(k), picture(k))) << k;
}

TEST_F(FileCache, ModeTwoReadsTheFileAndLeavesItAlone) {
    // In mode 2 additions live only in memory; CleanCache must drop the two new entries, leave the
    // five from the file, and leave the file's bytes untouched.
    MakeFile(5);
    const std::vector<uint8_t> before = ReadAll(file_);
    ASSERT_EQ(OpenCache(2, file_.c_str()), 0);
    EXPECT_TRUE(Holds("p3", Numbered(3)));
    ASSERT_GT(Add(Numbered(10), "m10"), 0);
    ASSERT_GT(Add(Numbered(11), "m11"), 0);
    EXPECT_TRUE(Holds("m10", Numbered(10)));
    CleanCache();
    size_t n = 0;
    for (int32_t off = CacheFirstEntry(); off != 0; off = CacheNextEntry(off)) ++n;
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(CacheFind("m10", 3), 0);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Holds("p" + std::to_string(i), Numbered(i)));
    CloseCache();
    EXPECT_EQ(ReadAll(file_), before);
}

TEST_F(FileCache, ModeTwoOnOtherFiles) {
    // Mode 2 on a missing file fails with ENOENT offset by 60000 and creates nothing.
    EXPECT_EQ(OpenCache(2, file_.c_str()), -ENOENT - 60000);
    EXPECT_FALSE(fs::exists(file_)) << "mode 2 creates nothing";
    const std::vector<uint8_t> notACache = {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // On an empty or foreign file, mode 2 starts an empty cache in memory and still leaves the
    // file as it was.
    for (const auto& content : {std::vector<uint8_t>{}, notACache}) {
        WriteAll(file_, content);
        ASSERT_EQ(OpenCache(2, file_.c_str()), 0);
        EXPECT_EQ(CacheFirstEntry(), 0);
        ASSERT_GT(Add(Numbered(2), "in memory"), 0);
        EXPECT_TRUE(Holds("in memory", Numbered(2)));
        CloseCache();
        EXPECT_EQ(ReadAll(file_), content);
    }
}

TEST_F(FileCache, FreeCacheEmptiesTheFile) {
    MakeFile(3);
    ASSERT_EQ(OpenCache(3, file_.c_str()), 0);
    // After FreeCache, a reopened file is empty and the next picture lands at offset 16 again.
    EXPECT_NE(FreeCache(), 0);
    EXPECT_EQ(CacheFind("p1", 2), 0);
    CloseCache();
    ASSERT_EQ(OpenCache(3, file_.c_str()), 0);
    EXPECT_EQ(CacheFirstEntry(), 0);
    ASSERT_EQ(Add(Numbered(7), "again"), 16);
    EXPECT_TRUE(Holds("again", Numbered(7)));
}

// Damaged files, each made from a good file of three pictures. Every one is refused in
// both file modes and stays byte for byte as it was.
TEST_F(FileCache, DamagedFilesAreRefusedAndKept) {
    MakeFile(3);
    const std::vector<uint8_t> good = ReadAll(file_);
    const uint32_t listEnd = Le32(&good[4]), areaEnd = Le32(&good[8]), dataEnd = Le32(&good[12]);
    // The first entry begins right after the 16-byte header; the second follows the first's 16
    // fixed bytes and its 2-byte name "p0", so it begins at 34.
    const uint32_t e0 = 16, e1 = 16 + 16 + 2;
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        int32_t want;
    } cases[] = {
        {"list_end_inside_header", [](auto& b) { PutLe32(&b[4], 8); }, kErrCacheHeader},
        {"list_end_at_area_end", [&](auto& b) { PutLe32(&b[4], areaEnd); }, kErrCacheHeader},
        {"area_end_past_data_end", [&](auto& b) { PutLe32(&b[8], dataEnd + 1); }, kErrCacheHeader},
        {"data_end_past_the_file", [&](auto& b) { PutLe32(&b[12], static_cast<uint32_t>(b.size()) + 1); },
         kErrCacheHeader},
        {"data_end_beyond_2_GiB", [](auto& b) { PutLe32(&b[12], 0xFFFFFFF0u); }, kErrCacheHeader},
        {"cut_inside_the_data", [&](auto& b) { b.resize(dataEnd - 5); }, kErrCacheHeader},
        {"list_end_inside_an_entry", [&](auto& b) { PutLe32(&b[4], listEnd - 3); }, kErrCacheEntry},
        {"name_length_0_inside_the_list", [&](auto& b) { b[e1 + kEntNameLength] = 0; }, kErrCacheEntry},
        {"name_past_the_list", [&](auto& b) { b[e0 + kEntNameLength] = 255; }, kErrCacheEntry},
        {"data_inside_the_entry_area", [&](auto& b) { PutLe32(&b[e0 + kEntLocation], 64); }, kErrCacheEntry},
        {"data_past_data_end", [&](auto& b) { PutLe32(&b[e1 + kEntLength], dataEnd); }, kErrCacheEntry},
        {"data_length_wraps", [&](auto& b) { PutLe32(&b[e1 + kEntLength], 0xFFFFFFFFu); }, kErrCacheEntry},
        {"empty_data", [&](auto& b) { PutLe32(&b[e0 + kEntLength], 0); }, kErrCacheEntry},
        {"zero_width", [&](auto& b) { PutLe16(&b[e1 + kEntWidth], 0); }, kErrCacheEntry},
        {"zero_height", [&](auto& b) { PutLe16(&b[e0 + kEntHeight], 0); }, kErrCacheEntry},
        {"true_colour_entry", [&](auto& b) { b[e0 + kEntFlags] |= kPicTrueColour; }, kErrCacheEntry},
        {"no_end_mark", [&](auto& b) { b[listEnd + kEntNameLength] = 7; }, kErrCacheEntry},
        {"cut_to_10_bytes", [&](auto& b) { b.resize(10); }, kErrCacheHeader},
    };
    engine_test::EngineMessages messages;
    // Each damage is tried in both file modes: the open must fail with the case's code, leave no
    // cache open, leave the file unchanged and log one line that starts with the path.
    for (const Case& c : cases) {
        for (int mode : {2, 3}) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            std::vector<uint8_t> bad = good;
            c.damage(bad);
            WriteAll(file_, bad);
            messages.clear();
            EXPECT_EQ(OpenCache(mode, file_.c_str()), c.want);
            EXPECT_FALSE(CacheIsOpen());
            EXPECT_EQ(ReadAll(file_), bad);
            // The log says which file, where in it and why, beside the code.
            ASSERT_EQ(messages.lines().size(), 1u);
            const std::string& line = messages.lines()[0];
            EXPECT_EQ(line.rfind(file_ + ": ", 0), 0u) << line;
            EXPECT_NE(line.find(c.want == kErrCacheHeader ? "header: " : "entry at "), std::string::npos) << line;
        }
    }
}

// What is no file to map is refused with the platform's code, and the log names it.
TEST_F(FileCache, FilesThatAreNoFilesAreNamed) {
    engine_test::EngineMessages messages;
    // A folder, a named pipe and a link to /dev/zero are paths that open but hold no mappable
    // file.
    const std::string folder = file_ + ".d", pipe = file_ + ".fifo", zero = file_ + ".zero";
    fs::create_directory(folder);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", zero);
    for (const std::string& name : {folder, pipe, zero}) {
        for (int mode : {2, 3}) {
            SCOPED_TRACE(name + " mode " + std::to_string(mode));
            messages.clear();
            // Every such path gives a code at or below -60000 and one log line that starts with
            // its name.
            EXPECT_LE(OpenCache(mode, name.c_str()), -60000);
            EXPECT_FALSE(CacheIsOpen());
            ASSERT_EQ(messages.lines().size(), 1u);
            EXPECT_EQ(messages.lines()[0].rfind(name + ": ", 0), 0u) << messages.lines()[0];
        }
    }
    // The pipe is still a pipe afterwards, so opening it replaced nothing.
    EXPECT_TRUE(fs::is_fifo(pipe));
}

// Coded data that is damaged inside a well-formed file is refused when it is drawn.
TEST_F(FileCache, DamagedPictureDataIsRefusedOnSelection) {
    MakeFile(2);
    std::vector<uint8_t> bytes = ReadAll(file_);
    const uint32_t loc = Le32(&bytes[16 + kEntLocation]);
    bytes[loc + 1] = 0;  // component count: now 256 values, far more than coded
    WriteAll(file_, bytes);
    ASSERT_EQ(OpenCache(3, file_.c_str()), 0);
    CurPic().HeldEntry = 0;
    EXPECT_EQ(SelectCacheEntry(16), kErrCodeDamaged);
    // The second picture is still drawn correctly after the first was refused.
    EXPECT_TRUE(Holds("p1", Numbered(1)));
}

// When the file cannot grow, the append fails with the platform's code and the cache
// stays open with everything it held.
TEST_F(FileCache, AFileThatCannotGrowKeepsTheCacheUsable) {
    const std::string file = file_;
    int status = InChild([&] {
        // With SIGXFSZ ignored, writing past the size limit makes the write fail with EFBIG
        // instead of killing the child.
        signal(SIGXFSZ, SIG_IGN);
        // The one-MiB file limit equals the size of a new cache file, so the first growth of the
        // data area fails.
        rlimit limit{MiB, MiB};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
        if (OpenCache(3, file.c_str()) != 0) return 2;
        int added = 0;
        int32_t r = 0;
        for (; added < 100; ++added) {
            r = Add(Noise(added, 180), "n" + std::to_string(added));
            if (r < 0) break;
        }
        // A failed growth gives EFBIG offset by 70000, unlike the 60000 offset of failed opens.
        if (r != -EFBIG - 70000) return 3;
        // At least five pictures must fit before the limit, and the cache must still be open to
        // read them back.
        if (!CacheIsOpen() || added < 5) return 4;
        for (int i = 0; i < added; ++i)
            if (!Holds("n" + std::to_string(i), Noise(i, 180))) return 5;
        if (Add(Numbered(1), "small") <= 0) return 6;  // a small picture still fits
        if (!Holds("small", Numbered(1))) return 7;
        CloseCache();
        return 0;
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace lvk
