// An opt-in record of the compositions a running show makes, replayed by
// bench/compose_replay.cpp to time the composition on the show's own frames: with
// YOV_COMPOSE_RECORD naming a file, a surface table writes there the calls it composes from
// YOV_COMPOSE_RECORD_AFTER seconds after it was made (120 by default: the busy scenes then
// have all their trains), 4,000 of them, and each source surface's pixels once, before the
// first call that reads it. Without the variable nothing is opened and a composition pays
// one test of a null pointer.
//
// The file is a run of records of 64-bit numbers: a source, 1, id, width, height and then its
// rows, top first, width pixels each; a call, 2, time (steady clock, ns), x, y, width, height,
// fill, the count of pieces, and for each piece its source's id, the column and row of the
// source that its first pixel comes from, x, y, width, height, keyed and key.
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

    // This record when the call about to be made is recorded, else null.
    ComposeRecord* Begin();
    // For each piece of that call, in order: its source, written at its first use, and the
    // source's column and row of the piece's first pixel.
    void Piece(std::uint32_t id, const PixelAccess& pixels, int column, int row);
    // The call, its pieces as ComposeRect takes them.
    void Call(int x, int y, int width, int height, std::uint32_t fill, const std::vector<ComposePiece>& pieces);

private:
    struct Where {
        std::uint32_t id;
        int column, row;
    };
    ComposeRecord(std::FILE* file, double afterSeconds);
    std::FILE* file_;
    std::chrono::steady_clock::time_point from_;
    long calls_ = 0;
    std::vector<std::uint32_t> written_;
    std::vector<Where> where_;  // the pieces of the call begun
};

}  // namespace plat
