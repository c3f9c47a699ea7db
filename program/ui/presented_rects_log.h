// A record of what a show window put on screen, frame by frame: the rectangles of each
// repaint that presenting asked for, with the time of the repaint. It is how the floor of
// the show's presentation (bench/present_floor, tools/present_figures.py) presents exactly
// the pixels the show presented, and what both sides' presented pixels a frame are counted
// from. Nothing is recorded unless asked for: the environment variable YOV_PRESENT_LOG names
// the file, read once, at the first repaint.
//
// The file, all numbers little-endian:
//   "YOVRECT1", then the origin: CLOCK_MONOTONIC nanoseconds (uint64);
//   a frame: milliseconds since the origin (uint32), the window's width and height (uint16
//   each), the count of rectangles (uint32), then each rectangle as x, y, width, height
//   (uint16 each), in the window's pixels, not overlapping one another.
#pragma once

#include <QRegion>
#include <QSize>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace yov {

class PresentedRectsLog {
public:
    // The log YOV_PRESENT_LOG names, made at the first call; null when the variable is not
    // set or the file cannot be written (said once on stderr).
    static PresentedRectsLog* FromEnvironment();

    explicit PresentedRectsLog(const std::string& path);
    ~PresentedRectsLog();
    PresentedRectsLog(const PresentedRectsLog&) = delete;
    PresentedRectsLog& operator=(const PresentedRectsLog&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // One frame: the area of a window of the given size that was repainted now.
    void add(const QSize& window, const QRegion& area) { add(window, {area.begin(), area.end()}); }
    void add(const QSize& window, std::span<const QRect> rects);

    struct Frame {
        uint32_t ms = 0;  // since the origin
        QSize window;
        std::vector<QRect> rects;
    };
    struct Contents {
        uint64_t originNs = 0;  // CLOCK_MONOTONIC
        std::vector<Frame> frames;
    };
    // The frames of a log; false with a reason naming the file and the place when it is not
    // one. A log cut short (a program that did not end cleanly) keeps its whole frames.
    static bool Read(const std::string& path, Contents& contents, std::string& error);

private:
    std::FILE* file_ = nullptr;
    uint64_t originNs_ = 0;
    uint64_t flushedNs_ = 0;
};

// CLOCK_MONOTONIC in nanoseconds, the log's clock.
uint64_t MonotonicNs();

}  // namespace yov
