/*
 * Writes a binary trace of compositing calls to a file named by the environment: each picture's
 * pixels once per id, then each call's area, fill and pieces, with the column and row where each
 * piece's picture was placed. Recording starts after a delay (120 seconds unless given) and ends
 * after 4000 calls. A caller takes Begin, which clears the gathered positions, then calls Piece
 * for each piece in order, then Call with the pieces in that same order.
 */
#include "platform/compose_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace plat {

namespace {
constexpr long kCalls = 4000;
constexpr double kDefaultAfterSeconds = 120;

// Each value is written as a 64-bit integer in native byte order, so every field in the file takes
// eight bytes.
void Put(std::FILE* f, std::initializer_list<std::int64_t> values) {
    for (const std::int64_t v : values) std::fwrite(&v, sizeof v, 1, f);
}
}  // namespace

std::unique_ptr<ComposeRecord> ComposeRecord::FromEnvironment() {
    const char* path = std::getenv("YOV_COMPOSE_RECORD");
    if (path == nullptr || *path == '\0') return nullptr;
    // Opened without waiting and only as a regular file: a FIFO given for it would hold the
    // show at its start until something read it.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return nullptr;
    struct stat st {};
    std::FILE* f = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::fdopen(fd, "wb") : nullptr;
    if (f == nullptr) {
        ::close(fd);
        return nullptr;
    }
    // atof gives 0 for text that is not a number, so such a value starts recording at once.
    const char* after = std::getenv("YOV_COMPOSE_RECORD_AFTER");
    return std::unique_ptr<ComposeRecord>(
        new ComposeRecord(f, after != nullptr ? std::atof(after) : kDefaultAfterSeconds));
}

ComposeRecord::ComposeRecord(std::FILE* file, double afterSeconds)
    : file_(file),
      from_(std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                   std::chrono::duration<double>(afterSeconds))) {}

ComposeRecord::~ComposeRecord() { std::fclose(file_); }

ComposeRecord* ComposeRecord::Begin() {
    // A null result tells the caller to record nothing for this call.
    if (calls_ >= kCalls || std::chrono::steady_clock::now() < from_) return nullptr;
    where_.clear();
    return this;
}

void ComposeRecord::Piece(std::uint32_t id, const PixelAccess& pixels, int column, int row) {
    where_.push_back({id, column, row});
    // The pixels of an id are written only the first time it is seen; later uses name it by id
    // alone.
    if (std::find(written_.begin(), written_.end(), id) != written_.end()) return;
    written_.push_back(id);
    Put(file_, {1, id, pixels.width, pixels.height});
    for (int y = 0; y < pixels.height; ++y) {
        // Each row is width four-byte pixels, so a 10 x 2 picture adds 80 bytes after its four
        // header values.
        std::fwrite(pixels.topRow + pixels.stride * y, 4, static_cast<std::size_t>(pixels.width), file_);
    }
}

void ComposeRecord::Call(int x, int y, int width, int height, std::uint32_t fill,
                         const std::vector<ComposePiece>& pieces) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    Put(file_, {2, std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(), x, y, width, height, fill,
                static_cast<std::int64_t>(pieces.size())});
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const ComposePiece& p = pieces[i];
        // where_[i] pairs with pieces[i], so Call needs one Piece per piece, in order, since
        // Begin.
        const Where& w = where_[i];
        Put(file_, {w.id, w.column, w.row, p.x, p.y, p.width, p.height, p.keyed ? 1 : 0, p.key});
    }
    // The file is whole once the last call is in: a show ended by a signal writes no more.
    if (++calls_ == kCalls) std::fflush(file_);
}

}  // namespace plat
