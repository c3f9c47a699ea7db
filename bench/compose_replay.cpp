// Times the composition on a show's own frames: replays a record of a running show's
// compositions (YOV_COMPOSE_RECORD, platform/compose_record.h; tools/paint_figures.py
// --record makes one) the way the show makes them. Frame after frame (calls less than 4 ms
// apart form one), each after a pause as long as the show's steps leave (18 ms: the caches
// are no longer the frame's when it comes) into a page shared the way the show window's is,
// which a thread on another processor then copies out as the X server does.
//
//   compose_replay RECORD [--repeats 7] [--pause-ms 18] [--reader-cpu N]
//
// Each repeat replays every frame twice, alternating: once composed, once by the floor, a
// copy of each rectangle from its bottom piece (the scene's picture), the least a frame can
// cost that reads the scene and writes the page. Printed: the nanoseconds a composed pixel
// of both, median and range of the repeats, their ratio, and a checksum of the page, the
// same for builds that compose alike.
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/surface_compose.h"

namespace {

using plat::ComposePiece;

struct Source {
    std::int64_t width = 0, height = 0;
    std::uint8_t* pixels = nullptr;  // rows of width pixels
};
struct Call {
    std::int64_t time = 0, x = 0, y = 0, width = 0, height = 0, fill = 0;
    std::vector<ComposePiece> pieces;
};

// Memory of 2 MiB pages where the kernel gives them, as the picture pool's.
std::uint8_t* LargePageMemory(std::size_t bytes) {
    constexpr std::size_t kLarge = std::size_t{2} << 20;
    bytes = (bytes + kLarge - 1) & ~(kLarge - 1);
    void* m = ::mmap(nullptr, bytes + kLarge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    const auto at = (reinterpret_cast<std::uintptr_t>(m) + kLarge - 1) & ~(kLarge - 1);
    ::madvise(reinterpret_cast<void*>(at), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<std::uint8_t*>(at);
}

bool Read(std::FILE* f, std::int64_t* v, std::size_t n) { return std::fread(v, sizeof *v, n, f) == n; }

struct Record {
    std::vector<Call> calls;
    std::vector<std::pair<std::size_t, std::size_t>> frames;  // [first, end) of calls
    std::int64_t width = 0, height = 0;                       // the page: what the calls reach
};

// Reads the record at path into r; false, with what is wrong and where said, for a record
// that cannot be replayed. Nothing read is trusted: every piece must lie inside its call's
// rectangle and inside its source, as the show's pieces do.
bool Load(const char* path, Record& r) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "%s: cannot be opened\n", path);
        return false;
    }
    constexpr std::int64_t kSide = 16384;  // the largest surface side
    const auto within = [](std::int64_t v, std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; };
    std::map<std::int64_t, Source> sources;
    std::int64_t tag = 0;
    // A show ended before its last call leaves a record cut short: the whole records before
    // the cut are replayed.
    bool cut = false;
    const char* wrong = nullptr;
    while (!cut && wrong == nullptr && Read(f, &tag, 1)) {
        if (tag == 1) {
            std::int64_t h[3];
            if (!Read(f, h, 3)) {
                cut = true;
            } else if (!within(h[1], 1, kSide) || !within(h[2], 1, kSide)) {
                wrong = "a source's size is beyond any surface's";
            } else {
                const auto count = static_cast<std::size_t>(h[1] * h[2]);
                Source s{h[1], h[2], LargePageMemory(count * 4)};
                if (s.pixels == nullptr) {
                    wrong = "no memory for a source";
                } else if (std::fread(s.pixels, 4, count, f) != count) {
                    cut = true;
                } else {
                    sources[h[0]] = s;
                }
            }
        } else if (tag == 2) {
            std::int64_t h[7];
            if (!Read(f, h, 7)) {
                cut = true;
                break;
            }
            Call c{h[0], h[1], h[2], h[3], h[4], h[5], {}};
            if (!within(c.x, 0, kSide) || !within(c.y, 0, kSide) || !within(c.width, 1, kSide - c.x) ||
                !within(c.height, 1, kSide - c.y) || !within(h[6], 0, 100000)) {
                wrong = "a call's rectangle or piece count is beyond any surface's";
                break;
            }
            for (std::int64_t i = 0; i < h[6] && wrong == nullptr; ++i) {
                std::int64_t p[9];  // source, column, row, x, y, width, height, keyed, key
                if (!Read(f, p, 9)) {
                    cut = true;
                    break;
                }
                const auto s = sources.find(p[0]);
                if (s == sources.end()) {
                    wrong = "a piece's source is not in the record before it";
                } else if (!within(p[3], c.x, c.x + c.width) || !within(p[4], c.y, c.y + c.height) ||
                           !within(p[5], 0, c.x + c.width - p[3]) || !within(p[6], 0, c.y + c.height - p[4]) ||
                           !within(p[1], 0, s->second.width - p[5]) || !within(p[2], 0, s->second.height - p[6])) {
                    wrong = "a piece lies outside its call's rectangle or its source";
                } else {
                    ComposePiece q;
                    q.stride = static_cast<std::ptrdiff_t>(s->second.width) * 4;
                    q.source = s->second.pixels + p[2] * q.stride + p[1] * 4;
                    q.x = static_cast<int>(p[3]);
                    q.y = static_cast<int>(p[4]);
                    q.width = static_cast<int>(p[5]);
                    q.height = static_cast<int>(p[6]);
                    q.keyed = p[7] != 0;
                    q.key = static_cast<std::uint32_t>(p[8]);
                    c.pieces.push_back(q);
                }
            }
            if (cut || wrong != nullptr) break;
            r.width = std::max(r.width, c.x + c.width);
            r.height = std::max(r.height, c.y + c.height);
            r.calls.push_back(std::move(c));
        } else {
            wrong = "a record of an unknown kind";
        }
    }
    std::fclose(f);
    if (wrong != nullptr) {
        std::fprintf(stderr, "%s: call %zu: %s; not replayed\n", path, r.calls.size() + 1, wrong);
        return false;
    }
    if (r.calls.empty()) {
        std::fprintf(stderr, "%s: no whole call of a composition\n", path);
        return false;
    }
    if (cut) std::fprintf(stderr, "%s: cut short after %zu calls; those are replayed\n", path, r.calls.size());
    std::size_t first = 0;
    for (std::size_t i = 1; i <= r.calls.size(); ++i) {
        if (i == r.calls.size() || r.calls[i].time - r.calls[i - 1].time > 4'000'000) {
            r.frames.emplace_back(first, i);
            first = i;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: compose_replay RECORD [--repeats N] [--pause-ms N] [--reader-cpu N]\n");
        return 2;
    }
    int repeats = 7, pauseMs = 18, readerCpu = -1;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (name == "--repeats") repeats = std::max(1, value);
        if (name == "--pause-ms") pauseMs = std::max(0, value);
        if (name == "--reader-cpu") readerCpu = value;
    }
    Record r;
    if (!Load(argv[1], r)) return 1;
    // The page, shared as the show window's is with the X server, and the server's copy.
    const auto bytes = static_cast<std::size_t>(r.width * r.height * 4);
    const int fd = ::memfd_create("compose-replay-page", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(bytes)) != 0) return 1;
    auto* page = static_cast<std::uint8_t*>(::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    if (page == MAP_FAILED) return 1;
    std::vector<std::uint8_t> screen(bytes);
    const std::ptrdiff_t stride = r.width * 4;
    std::atomic<int> asked{0}, copied{0};
    std::atomic<bool> stop{false};
    std::size_t frame = 0;
    std::thread server([&] {
        if (readerCpu >= 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(readerCpu, &set);
            pthread_setaffinity_np(pthread_self(), sizeof set, &set);
        }
        int seen = 0;
        while (!stop.load()) {
            if (asked.load() == seen) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                continue;
            }
            seen = asked.load();
            for (std::size_t i = r.frames[frame].first; i < r.frames[frame].second; ++i) {
                const Call& c = r.calls[i];
                for (std::int64_t y = c.y; y < c.y + c.height; ++y) {
                    std::memcpy(screen.data() + y * stride + c.x * 4, page + y * stride + c.x * 4,
                                static_cast<std::size_t>(c.width * 4));
                }
            }
            copied.store(seen);
        }
    });
    plat::ComposeWork work;
    const plat::PixelRows rows{page, stride, static_cast<int>(r.width), static_cast<int>(r.height)};
    std::int64_t pixels = 0;
    for (const Call& c : r.calls) pixels += c.width * c.height;
    // Nanoseconds a pixel of one replay of every frame, composed or by the floor.
    const auto replay = [&](bool floor) {
        double ns = 0;
        for (frame = 0; frame < r.frames.size(); ++frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            const auto begin = std::chrono::steady_clock::now();
            for (std::size_t i = r.frames[frame].first; i < r.frames[frame].second; ++i) {
                const Call& c = r.calls[i];
                if (!floor) {
                    plat::ComposeRect(rows, static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.width),
                                      static_cast<int>(c.height), static_cast<std::uint32_t>(c.fill), c.pieces.data(),
                                      static_cast<int>(c.pieces.size()), work);
                    continue;
                }
                const ComposePiece* bottom = c.pieces.empty() ? nullptr : &c.pieces.front();
                for (std::int64_t y = c.y; y < c.y + c.height; ++y) {
                    std::uint8_t* d = page + y * stride + c.x * 4;
                    if (bottom == nullptr || y < bottom->y || y >= bottom->y + bottom->height) continue;
                    std::memcpy(d, bottom->source + (y - bottom->y) * bottom->stride + (c.x - bottom->x) * 4,
                                static_cast<std::size_t>(std::min<std::int64_t>(c.width, bottom->width) * 4));
                }
            }
            ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
            const int n = asked.fetch_add(1) + 1;
            while (copied.load() != n) std::this_thread::yield();
        }
        return ns / static_cast<double>(pixels);
    };
    std::vector<double> composed, floors;
    std::uint64_t checksum = 0;
    for (int k = 0; k < repeats; ++k) {
        floors.push_back(replay(true));
        composed.push_back(replay(false));
        checksum = 0;
        for (std::size_t i = 0; i < bytes; i += 4)
            checksum = checksum * 31 + page[i] + (page[i + 1] << 8) + (page[i + 2] << 16);
    }
    stop = true;
    server.join();
    std::vector<double> ratios;
    for (int k = 0; k < repeats; ++k) ratios.push_back(composed[k] / floors[k]);
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const auto range = [](const std::vector<double>& v) {
        return std::to_string(*std::min_element(v.begin(), v.end())).substr(0, 5) + "-" +
               std::to_string(*std::max_element(v.begin(), v.end())).substr(0, 5);
    };
    std::printf("%zu calls in %zu frames, %lld px a frame; %d repeats, %d ms between frames\n", r.calls.size(),
                r.frames.size(), static_cast<long long>(pixels / static_cast<std::int64_t>(r.frames.size())), repeats,
                pauseMs);
    std::printf("composed  %.2f ns/px [%s]\nfloor     %.2f ns/px [%s]\nratio     %.2f [%s]\nchecksum  %016llx\n",
                median(composed), range(composed).c_str(), median(floors), range(floors).c_str(), median(ratios),
                range(ratios).c_str(), static_cast<unsigned long long>(checksum));
    return 0;
}
