/*
 * Feeds the binary stock reader its bytes through one window buffer. Open takes the file, Start
 * allocates the window and reads the first block, and StartCompressed turns that block into zlib
 * input and from then on inflates into a fresh window. Byte and Take serve bytes from pos_ to end_
 * and call Refill when short. Refill slides the unread tail to the front before reading or
 * inflating more. RemainingBound, ExpectStreamEnd and BytesAfterStream check, after the fields,
 * that the sizes and the end of the file agree with what was read.
 */
#include "engine/stock/stock_bin_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/base/byte_source.h"
#include "engine/base/memory.h"
#include "engine/base/recovery.h"
#include "engine/stock/stock_codes.h"

namespace lvk {
namespace {

// Two bytes of each block are never filled with data: kCapacity leaves room for the zero that
// Refill writes at end_.
constexpr size_t kBlockBytes = 135170;
constexpr size_t kCapacity = kBlockBytes - 2;
// ReadPlain and Inflate read at most this much at a time, so in compressed mode the input buffer,
// a former window of kBlockBytes, always holds one read.
constexpr size_t kReadStep = 128 * 1024;
// Take refuses larger runs outright. After a Refill the window keeps the unread tail and fills to
// kCapacity, so it can always supply such a run unless the data has ended.
constexpr size_t kMaxTake = 4096;
// zlib's deflate never does better than about 1032 to 1; pending output of the inflater
// (its 32 KiB window) is allowed for on top.
constexpr uint64_t kInflateRatio = 1032;
constexpr uint64_t kInflatePending = 64 * 1024;

// Maps a zlib result to the reader's error code; every path raises, so callers need no code after
// it.
[[noreturn]] void RaiseZlib(int r) {
    switch (r) {
    case Z_DATA_ERROR: RaiseError(kErrBinZData);
    case Z_STREAM_ERROR: RaiseError(kErrBinZStream);
    case Z_MEM_ERROR: RaiseError(kErrBinZMemory);
    case Z_BUF_ERROR: RaiseError(kErrBinZBuffer);
    default: RaiseError(kErrBinZOther);
    }
}

// Reads up to n bytes; 0 at the end of the file. A failing read raises -11802.
size_t ReadSome(int fd, uint8_t* to, size_t n) {
    // EINTR only retries the same read; a short count is returned as it is, and callers loop
    // themselves.
    for (;;) {
        const ssize_t got = ::read(fd, to, n);
        if (got >= 0) return static_cast<size_t>(got);
        if (errno != EINTR) RaiseError(kErrBinRead);
    }
}

}  // namespace

// inflateEnd runs only when inflateInit succeeded, since zStarted_ is set after it.
StockBinInput::~StockBinInput() {
    if (zStarted_) inflateEnd(&z_);
    if (input_ != nullptr) MemFree(input_, kTagFreeBinZInput);
    fd_.reset();
    if (window_ != nullptr) MemFree(window_, kTagFreeBinWindow);
}

// On failure fd_ stays empty, and the errno is handed back instead of raised.
int StockBinInput::Open(const char* name) {
    int fd = -1;
    uint64_t size = 0;
    if (const int err = OpenForReading(name, fd, size); err != 0) return err;
    fd_.reset(fd);
    fileSize_ = size;
    return 0;
}

void StockBinInput::Start() {
    window_ = static_cast<uint8_t*>(MemAlloc(kBlockBytes, kTagBinWindow));
    if (window_ == nullptr) RaiseError(kErrBinWindow);
    Refill();
}

void StockBinInput::StartCompressed() {
    // The block read so far holds the first compressed bytes; it becomes the input buffer.
    uint8_t* output = static_cast<uint8_t*>(MemAlloc(kBlockBytes, kTagBinZWindow));
    if (output == nullptr) RaiseError(kErrBinZWindow);
    input_ = window_;
    window_ = output;
    // A zeroed z_stream leaves zalloc, zfree and opaque null, so inflateInit uses zlib's default
    // allocator.
    z_ = z_stream{};
    z_.next_in = input_ + pos_;
    z_.avail_in = static_cast<uInt>(end_ - pos_);
    // Whether the plain read had already reached the end of the file carries over to the
    // compressed input; the window's own eof_ starts afresh, since nothing has been inflated yet.
    inputEof_ = eof_;
    pos_ = end_ = 0;
    eof_ = false;
    compressed_ = true;
    const int r = inflateInit(&z_);
    if (r != Z_OK) RaiseZlib(r);
    zStarted_ = true;
    Refill();
}

uint8_t StockBinInput::SlowByte() {
    Refill();
    // Byte comes here only when pos_ has caught up with end_, so a window still empty after Refill
    // means the data has ended.
    if (pos_ >= end_) RaiseError(kErrBinShort);
    return window_[pos_++];
}

const uint8_t* StockBinInput::Take(size_t n) {
    // Example: with 10 bytes left and n = 300, Refill moves those 10 to the front and fills up to
    // kCapacity, so only a real end of data leaves fewer than n.
    if (end_ - pos_ < n) {
        if (n > kMaxTake) RaiseError(kErrBinShort);
        Refill();
        if (end_ - pos_ < n) RaiseError(kErrBinShort);
    }
    const uint8_t* p = window_ + pos_;
    pos_ += n;
    return p;
}

void StockBinInput::Refill() {
    // Once eof_ is set nothing more can come, and the unread bytes stay where they are.
    if (eof_) return;
    const size_t keep = end_ - pos_;
    // Sliding the unread tail to the front keeps a field that straddles the old end in one piece
    // for Take.
    if (pos_ > 0) std::memmove(window_, window_ + pos_, keep);
    pos_ = 0;
    end_ = keep;
    if (compressed_)
        Inflate();
    else
        ReadPlain();
    // This zero sits past the data, in the spare byte after kCapacity.
    window_[end_] = 0;
}

void StockBinInput::ReadPlain() {
    // Loops until the window is full or the file ends, so a short read does not leave the window
    // half filled.
    while (end_ < kCapacity) {
        const size_t got = ReadSome(fd_.get(), window_ + end_, std::min(kReadStep, kCapacity - end_));
        if (got == 0) {
            eof_ = true;
            return;
        }
        end_ += got;
        fileRead_ += got;
    }
}

void StockBinInput::Inflate() {
    while (end_ < kCapacity) {
        // More compressed bytes are read only once zlib has used all it had; after the end of the
        // file, inflation goes on with what zlib still holds.
        if (z_.avail_in == 0 && !inputEof_) {
            const size_t got = ReadSome(fd_.get(), input_, kReadStep);
            fileRead_ += got;
            inputEof_ = got == 0;
            z_.next_in = input_;
            z_.avail_in = static_cast<uInt>(got);
        }
        z_.next_out = window_ + end_;
        z_.avail_out = static_cast<uInt>(kCapacity - end_);
        const int r = inflate(&z_, Z_SYNC_FLUSH);
        // avail_out counts down from the room given, so the new end is the capacity less what is
        // left.
        end_ = kCapacity - z_.avail_out;
        // Zeros inflate a thousandfold: a small file could feed counts without end.
        if (z_.total_out > kMaxStockBody) RaiseError(kErrBinBodyLarge);
        if (r == Z_STREAM_END) {
            eof_ = true;
            return;
        }
        if (r == Z_BUF_ERROR && z_.avail_in == 0) {
            // No progress without more input: at the end of the file the stream is cut.
            if (inputEof_) return;
            continue;
        }
        if (r != Z_OK) RaiseZlib(r);
    }
}

// Example: a plain file of 1,000 bytes with 600 read and 100 of them still buffered gives 100 +
// 400 = 500.
uint64_t StockBinInput::RemainingBound() const {
    const uint64_t buffered = end_ - pos_;
    const uint64_t unread = fileSize_ > fileRead_ ? fileSize_ - fileRead_ : 0;
    if (!compressed_) return buffered + unread;
    // Example: 10 unread bytes and no pending input give 10 × 1032 + 65536, capped by what
    // kMaxStockBody still allows after total_out.
    const uint64_t inflatable = (unread + z_.avail_in) * kInflateRatio + kInflatePending;
    const uint64_t allowed = kMaxStockBody > z_.total_out ? kMaxStockBody - z_.total_out : 0;
    return buffered + std::min(inflatable, allowed);
}

// Counts raw bytes left in the compressed input and the file, stopping at n + 1, so a caller can
// tell exactly n from more than n without reading the whole rest.
size_t StockBinInput::BytesAfterStream(uint8_t* out, size_t n) {
    size_t have = 0;
    while (have <= n) {
        if (z_.avail_in == 0) {
            if (inputEof_) break;
            const size_t got = ReadSome(fd_.get(), input_, kReadStep);
            inputEof_ = got == 0;
            z_.next_in = input_;
            z_.avail_in = static_cast<uInt>(got);
            continue;
        }
        const size_t take = std::min<size_t>(z_.avail_in, n + 1 - have);
        // Only the first n bytes are copied; the extra one is counted, not stored.
        if (have < n) std::memcpy(out + have, z_.next_in, std::min(take, n - have));
        have += take;
        z_.next_in += take;
        z_.avail_in -= static_cast<uInt>(take);
    }
    return have;
}

void StockBinInput::ExpectStreamEnd() {
    // Bytes still in the window mean the fields ended before the inflated body did.
    if (pos_ < end_) RaiseError(kErrBinBodyEnd);
    // Refill inflates again: any further output lands in the window, and eof_ is set only when
    // zlib reports Z_STREAM_END, which it does after checking the stream's check value.
    Refill();
    if (pos_ < end_) RaiseError(kErrBinBodyEnd);
    if (!eof_) RaiseError(kErrBinShort);
}

}  // namespace lvk
