/*
 * Writes the presented-rectangles log one frame per add call and reads it back with Read, both
 * through the same little-endian helpers. FromEnvironment builds at most one log per process, and
 * the constructor writes the 16-byte head: the magic and the origin time. Each add then appends a
 * 12-byte frame head and 8 bytes per rectangle, flushing at most about once a second. Read takes
 * the head, then walks frames until the file ends, keeping the whole frames of a file that was cut
 * short.
 */
#include "program/ui/presented_rects_log.h"

#include <time.h>

#include <array>
#include <cstring>
#include <memory>

namespace yov {

namespace {

constexpr char kMagic[8] = {'Y', 'O', 'V', 'R', 'E', 'C', 'T', '1'};
// A log written during a measured run is flushed about once a second: a program stopped
// hard loses at most that much, and a write a frame would add to what is measured.
constexpr uint64_t kFlushNs = 1'000'000'000;

// Low byte first, so that put16(out, 0x1234) appends 0x34, then 0x12.
void put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// The low half goes first, so that 0x12345678 becomes the bytes 78 56 34 12, which is the order le
// reads back.
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Sizes and positions are kept to what a uint16 holds: -5 becomes 0, and 70000 becomes 65535.
uint16_t clamp16(int v) { return static_cast<uint16_t>(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); }

// Builds the value from the last byte down, so that the bytes {0x34, 0x12} with bytes = 2 give
// 0x1234.
uint64_t le(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

}  // namespace

uint64_t MonotonicNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
}

PresentedRectsLog* PresentedRectsLog::FromEnvironment() {
    // A function-local static is built once, on the first call, so every later call returns the
    // same pointer, null included; the file stays open until static destruction closes it.
    static const std::unique_ptr<PresentedRectsLog> log = []() -> std::unique_ptr<PresentedRectsLog> {
        const char* path = std::getenv("YOV_PRESENT_LOG");
        if (path == nullptr || *path == '\0') return nullptr;
        auto opened = std::make_unique<PresentedRectsLog>(path);
        if (!opened->isOpen()) {
            std::fprintf(stderr, "yov: YOV_PRESENT_LOG: cannot write %s\n", path);
            return nullptr;
        }
        return opened;
    }();
    return log.get();
}

PresentedRectsLog::PresentedRectsLog(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) return;
    // A 64 KiB buffer, written out in full, keeps the per-frame fwrite calls from reaching the
    // disk until a flush.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
    originNs_ = flushedNs_ = MonotonicNs();
    std::string head(kMagic, sizeof(kMagic));
    // The origin goes out as two 32-bit halves, low half first, which together are the 8-byte
    // little-endian value that Read takes with le(head + 8, 8).
    put32(head, static_cast<uint32_t>(originNs_ & 0xFFFFFFFFu));
    put32(head, static_cast<uint32_t>(originNs_ >> 32));
    std::fwrite(head.data(), 1, head.size(), file_);
    // The head at once: it says when the first frame was presented, which a measuring script
    // waits for.
    std::fflush(file_);
}

PresentedRectsLog::~PresentedRectsLog() {
    if (file_ != nullptr) std::fclose(file_);
}

void PresentedRectsLog::add(const QSize& window, std::span<const QRect> rects) {
    if (file_ == nullptr) return;
    const uint64_t now = MonotonicNs();
    std::string out;
    out.reserve(12 + 8 * rects.size());
    // The frame time is in whole milliseconds: 2,500,000,000 ns after the origin is written as
    // 2500.
    put32(out, static_cast<uint32_t>((now - originNs_) / 1'000'000));
    put16(out, clamp16(window.width()));
    put16(out, clamp16(window.height()));
    // A frame takes 12 + 8 × count bytes, so 3 rectangles make 36 bytes.
    put32(out, static_cast<uint32_t>(rects.size()));
    for (const QRect& r : rects) {
        put16(out, clamp16(r.x()));
        put16(out, clamp16(r.y()));
        put16(out, clamp16(r.width()));
        put16(out, clamp16(r.height()));
    }
    std::fwrite(out.data(), 1, out.size(), file_);
    // The first frame is compared with the constructor's flush time, so a frame within the first
    // second stays buffered.
    if (now - flushedNs_ >= kFlushNs) {
        std::fflush(file_);
        flushedNs_ = now;
    }
}

bool PresentedRectsLog::Read(const std::string& path, Contents& contents, std::string& error) {
    contents = Contents{};
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        error = path + ": cannot open";
        return false;
    }
    std::array<unsigned char, 16> head{};
    if (std::fread(head.data(), 1, head.size(), file.get()) != head.size() ||
        std::memcmp(head.data(), kMagic, sizeof(kMagic)) != 0) {
        error = path + ": not a log of presented rectangles (no \"YOVRECT1\" head)";
        return false;
    }
    // Bytes 8 to 15 of the head hold the origin in nanoseconds.
    contents.originNs = le(head.data() + 8, 8);
    for (;;) {
        const long at = std::ftell(file.get());
        std::array<unsigned char, 12> frameHead{};
        const size_t got = std::fread(frameHead.data(), 1, frameHead.size(), file.get());
        // A file that ends exactly at a frame boundary is a complete log.
        if (got == 0) return true;
        if (got != frameHead.size()) return true;  // cut short: the whole frames stand
        Frame frame;
        frame.ms = static_cast<uint32_t>(le(frameHead.data(), 4));
        frame.window =
            QSize(static_cast<int>(le(frameHead.data() + 4, 2)), static_cast<int>(le(frameHead.data() + 6, 2)));
        const uint64_t count = le(frameHead.data() + 8, 4);
        // No window has more rectangles than pixels: a larger count is not a log's.
        if (count > static_cast<uint64_t>(frame.window.width()) * static_cast<uint64_t>(frame.window.height())) {
            error = path + ": frame at byte " + std::to_string(at) + " claims " + std::to_string(count) +
                    " rectangles in a window of " + std::to_string(frame.window.width()) + " x " +
                    std::to_string(frame.window.height());
            return false;
        }
        frame.rects.reserve(static_cast<size_t>(count));
        for (uint64_t i = 0; i < count; ++i) {
            std::array<unsigned char, 8> r{};
            // A rectangle cut short ends the read, and the unfinished frame is dropped while the
            // frames before it are kept.
            if (std::fread(r.data(), 1, r.size(), file.get()) != r.size()) return true;
            frame.rects.emplace_back(static_cast<int>(le(r.data(), 2)), static_cast<int>(le(r.data() + 2, 2)),
                                     static_cast<int>(le(r.data() + 4, 2)), static_cast<int>(le(r.data() + 6, 2)));
        }
        contents.frames.push_back(std::move(frame));
    }
}

}  // namespace yov
