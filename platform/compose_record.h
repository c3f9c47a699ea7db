// An opt-in record of the compositions a running show makes, replayed by
// bench/compose_replay.cpp to time the composition on the show's own frames: with
// YOV_COMPOSE_RECORD naming a file, a surface table writes there the calls it composes from
// YOV_COMPOSE_RECORD_AFTER seconds after it was made (120 by default: the busy scenes then
// have all their trains), 4,000 of them, and each source surface's pixels once, before the
// first call that reads it. Without the variable nothing is opened and a composition pays
// one test of a null pointer.
//
// The file is a run of records of 64-bit numbers: a source, 1, id, width, height, stride and
// then its rows, top first, width pixels each; a call, 2, time (steady clock, ns), x, y,
// width, height, fill, the count of pieces, and for each piece its source's id, the offset of
// its first pixel from the source's top row, x, y, width, height, keyed and key.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/raster.h"
#include "platform/surface_compose.h"

namespace plat {

class ComposeRecord {
public:
    // A record of the file YOV_COMPOSE_RECORD names, null without it.
    static std::unique_ptr<ComposeRecord> FromEnvironment();
    ~ComposeRecord();

    // Whether the calls are recorded now.
    bool Wanted();
    // Before a call: a source it reads, written at its first use.
    void Source(std::uint32_t id, const PixelAccess& pixels);
    // A call, with each piece's source id and the offset of its first pixel in the source.
    void Call(int x, int y, int width, int height, std::uint32_t fill, const std::vector<ComposePiece>& pieces,
              const std::vector<std::uint32_t>& sources, const std::vector<std::ptrdiff_t>& offsets);

private:
    ComposeRecord(std::FILE* file, double afterSeconds);
    std::FILE* file_;
    std::chrono::steady_clock::time_point from_;
    long calls_ = 0;
    std::vector<std::uint32_t> written_;
};

}  // namespace plat
