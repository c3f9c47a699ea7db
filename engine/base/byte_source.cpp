/*
 * Implements the byte sources and file helpers declared in byte_source.h. Memory reads copy from a
 * caller's block after a bounds check, and file reads go through pread on a descriptor opened by a
 * name resolved as scene scripts spell it. ReadWholeFile builds on FileSource, reading in pieces
 * and asking between them whether to stop.
 */
#include "engine/base/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/base/events.h"
#include "platform/paths.h"
#include "platform/regular_file.h"

namespace lvk {

bool MemorySource::ReadAt(uint64_t offset, void* dst, size_t n) {
    if (!Has(offset, n)) return false;
    // With n of zero nothing is copied, so an empty read at Size() succeeds even on a null block.
    if (n > 0) std::memcpy(dst, data_ + offset, n);
    return true;
}

FileSource::~FileSource() {
    if (fd_ >= 0) ::close(fd_);
}

int FileSource::Open(const char* name) {
    // The old descriptor is closed and the size zeroed first, so an old file's size never pairs
    // with a new descriptor.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    size_ = 0;
    return OpenForReading(name, fd_, size_);
}

int OpenForReading(const char* name, int& fdOut, uint64_t& sizeOut) {
    if (name == nullptr || *name == 0) return ENOENT;
    return plat::openRegularFile(ResolveForOpening(name), fdOut, sizeOut);
}

bool FileSource::ReadAt(uint64_t offset, void* dst, size_t n) {
    return fd_ >= 0 && Has(offset, n) && ReadFullyAt(fd_, offset, dst, n);
}

bool ReadFullyAt(int fd, uint64_t offset, void* dst, size_t n) {
    auto* p = static_cast<uint8_t*>(dst);
    while (n > 0) {
        // pread leaves the file position alone. Short reads continue from where they stopped, and
        // 0 bytes (end of file) fails instead of looping.
        ssize_t got = ::pread(fd, p, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        offset += static_cast<uint64_t>(got);
        n -= static_cast<size_t>(got);
    }
    return true;
}

std::string ResolveForOpening(const char* name) {
    std::string found = plat::resolvePath(name);
    return found.empty() ? std::string(name) : found;
}

std::string ResolveForWriting(const char* name) {
    std::string where = plat::resolveForCreate(name);
    return where.empty() ? std::string(name) : where;
}

int ReadWholeFile(const char* name, std::vector<uint8_t>& out, uint64_t maxBytes) {
    out.clear();
    FileSource f;
    if (int err = f.Open(name); err != 0) return err;
    // Whatever maxBytes says, files of 2 GiB or more are refused.
    if (f.Size() > maxBytes || f.Size() >= (uint64_t{1} << 31)) return EFBIG;
    out.resize(static_cast<size_t>(f.Size()));
    // In pieces, asking between them whether to go on: a library may be a gigabyte.
    constexpr size_t kPiece = size_t{16} << 20;
    uint64_t sinceStopAsked = 0;
    for (size_t at = 0; at < out.size(); at += kPiece) {
        // For example, a 40 MiB file is read as 16, 16 and 8 MiB, with three checks.
        if (LongWorkStopped(sinceStopAsked, kLongWorkStretch)) {
            out.clear();
            return ECANCELED;
        }
        if (!f.ReadAt(at, out.data() + at, std::min(kPiece, out.size() - at))) {
            out.clear();
            return EIO;
        }
    }
    return 0;
}

void ReleaseLargeBlock(std::vector<uint8_t>& block) {
    constexpr size_t kKept = size_t{16} << 20;
    // Swapping with an empty vector frees the storage. Blocks of up to 16 MiB are kept for reuse.
    if (block.capacity() > kKept) std::vector<uint8_t>().swap(block);
}

}  // namespace lvk
