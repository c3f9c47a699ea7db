/*
 * Counts each painted frame in the display state's tally and, when YOV_PAINT_TALLY names a
 * non-empty path, rewrites that file on every 50th frame with the whole tally as one text line.
 * NotePaintedFrame reads the variable once, bumps the frame count, sets the timed flag and calls
 * writeTally, which formats the line through PaintTallyLine.
 */
#include "program/show/paint_tally.h"

#include <cstdio>
#include <cstdlib>

#include "program/show_data/display_state.h"

namespace yov {

namespace {

constexpr uint64_t kFramesPerWrite = 50;

// Written whole to a side file and renamed, so a reader never sees half a line.
void writeTally(const char* path, const PaintTally& t) {
    const std::string temporary = std::string(path) + ".part";
    std::FILE* f = std::fopen(temporary.c_str(), "w");
    if (f == nullptr) return;
    const std::string line = PaintTallyLine(t);
    const bool written = std::fputs(line.c_str(), f) >= 0;
    // The rename runs only when both the write and the close succeeded; otherwise the ".part" file
    // is left behind and the tally file keeps its last complete line.
    if (std::fclose(f) == 0 && written) std::rename(temporary.c_str(), path);
}

}  // namespace

std::string PaintTallyLine(const PaintTally& t) {
    // Ten 64-bit values of at most 20 digits each, plus their names and spaces, fit well within
    // 400 bytes.
    char text[400];
    std::snprintf(text, sizeof text,
                  "frames=%llu rects=%llu dirty=%llu fill=%llu opaque=%llu clear=%llu keyed=%llu composed=%llu "
                  "calls=%llu compose_ns=%llu\n",
                  static_cast<unsigned long long>(t.frames), static_cast<unsigned long long>(t.rects),
                  static_cast<unsigned long long>(t.dirtyPixels), static_cast<unsigned long long>(t.fillPixels),
                  static_cast<unsigned long long>(t.opaqueCopies), static_cast<unsigned long long>(t.clearCopies),
                  static_cast<unsigned long long>(t.keyedPixels), static_cast<unsigned long long>(t.composedPixels),
                  static_cast<unsigned long long>(t.calls), static_cast<unsigned long long>(t.composeNs));
    return text;
}

void NotePaintedFrame() {
    // Read once, at the first call; an empty variable counts the same as an unset one.
    static const char* const path = [] {
        const char* p = std::getenv("YOV_PAINT_TALLY");
        return p != nullptr && *p != 0 ? p : nullptr;
    }();
    PaintTally& t = displayState().Frame.tally;
    ++t.frames;
    // Set on every frame, so it always mirrors whether a tally file is in use.
    t.timed = path != nullptr;
    if (path != nullptr && t.frames % kFramesPerWrite == 0) writeTally(path, t);
}

}  // namespace yov
