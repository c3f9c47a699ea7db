/*
 * Turns a picture file into a 32-bit picture DC and a 1-bit mask DC, and writes a DC's rectangle
 * back out as a PNG. LoadPictureFile empties its output first. Decode then opens the path as a
 * plain file and checks both the header's size and the decoded size against the picture bound. The
 * ARGB pixels are then copied into bottom-up rows, with a mask bit set for each pixel whose alpha
 * is 128 or more. SaveDcAsPng reads the DC pixel by pixel into an RGB32 image.
 */
#include "program/trains/picture_file.h"

#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstring>

#include "lumvatek/picture_limits.h"
#include "platform/regular_file.h"

namespace yov {

namespace {
// Call-site codes passed to CreateMemoryDC, one for each of the two DCs.
constexpr int32_t kSitePicture = 29011;
constexpr int32_t kSiteMask = 29012;
// What the toolkit may allocate for one decoded picture, in MiB: the bound's pixels at 4 bytes
// each, and a little for the decoder's own rows.
constexpr int kDecodeLimitMiB = static_cast<int>((kLvMaxPicturePixels * 4) >> 20) + 16;

// Zero or negative sides fail here before the shared bound is asked.
bool Allowed(const QSize& size) {
    return size.width() >= 1 && size.height() >= 1 && LvPictureSizeAllowed(size.width(), size.height());
}

// Decodes a plain file, opened without waiting on what the name designates.
PictureFileLoad Decode(const std::string& path, QImage& image) {
    int fd = -1;
    uint64_t bytes = 0;
    if (plat::openRegularFile(path, fd, bytes) != 0) return PictureFileLoad::Unreadable;
    QFile file;
    // Until the QFile has taken the descriptor it must be closed by hand; after a successful open,
    // AutoCloseHandle closes it on every later return.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return PictureFileLoad::Unreadable;
    }
    // Checked after the open, so the QFile closes the descriptor on this return too.
    if (bytes > static_cast<uint64_t>(kLvMaxPictureFileBytes)) return PictureFileLoad::TooLarge;
    QImageReader reader(&file);
    reader.setAllocationLimit(kDecodeLimitMiB);
    // The header's size where the format tells it; the allocation limit holds for the others.
    const QSize said = reader.size();
    // A format that gives no size in its header passes here; its decode is held by the allocation
    // limit and the check after the read.
    if (said.isValid() && !Allowed(said)) return PictureFileLoad::TooLarge;
    if (!reader.read(&image)) return PictureFileLoad::Unreadable;
    return Allowed(image.size()) ? PictureFileLoad::Loaded : PictureFileLoad::TooLarge;
}

}  // namespace

void FreeLoadedPicture(LoadedPicture& picture) {
    DeleteCanvasDC(picture.dcs);
    picture.width = 0;
    picture.height = 0;
}

PictureFileLoad LoadPictureFile(const std::string& path, LoadedPicture& out) {
    // Freeing first means every failure below returns with out at 0 x 0.
    FreeLoadedPicture(out);
    if (path.empty()) return PictureFileLoad::Unreadable;
    QImage image;
    if (const PictureFileLoad r = Decode(path, image); r != PictureFileLoad::Loaded) return r;
    // ARGB32 makes each scan line a row of QRgb words whose alpha qAlpha can read.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const int32_t w = image.width();
    const int32_t h = image.height();
    CreateMemoryDC(w, h, 32, out.dcs.picture, plat::BLACKNESS, kSitePicture);
    CreateMemoryDC(w, h, 1, out.dcs.mask, plat::BLACKNESS, kSiteMask);
    auto* pixels = static_cast<uint8_t*>(out.dcs.picture.bits);
    auto* mask = static_cast<uint8_t*>(out.dcs.mask.bits);
    // Both DCs are dropped if either has no bits, and width and height stay 0.
    if (pixels == nullptr || mask == nullptr) {
        DeleteCanvasDC(out.dcs);
        return PictureFileLoad::Unreadable;
    }
    // Mask rows are padded to 32 bits; for example w = 33 gives (64 / 32) * 4 = 8 bytes.
    const size_t maskStride = static_cast<size_t>((w + 31) / 32) * 4;
    for (int32_t r = 0; r < h; ++r) {
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(r));
        // Both DIB sections are bottom-up.
        uint8_t* row = pixels + static_cast<size_t>(h - 1 - r) * static_cast<size_t>(w) * 4;
        uint8_t* maskRow = mask + static_cast<size_t>(h - 1 - r) * maskStride;
        for (int32_t c = 0; c < w; ++c) {
            const QRgb p = src[c];
            if (qAlpha(p) < 128) continue;  // stays black and clear
            row[c * 4 + 0] = static_cast<uint8_t>(qBlue(p));
            row[c * 4 + 1] = static_cast<uint8_t>(qGreen(p));
            row[c * 4 + 2] = static_cast<uint8_t>(qRed(p));
            // The leftmost pixel is the high bit; for example c = 10 sets 0x20 in byte 1.
            maskRow[c / 8] = static_cast<uint8_t>(maskRow[c / 8] | (0x80 >> (c % 8)));
        }
    }
    out.width = w;
    out.height = h;
    return PictureFileLoad::Loaded;
}

bool SaveDcAsPng(int32_t dc, int32_t width, int32_t height, const std::string& path) {
    // An empty rectangle writes no file.
    if (width < 1 || height < 1) return false;
    QImage image(width, height, QImage::Format_RGB32);
    const plat::HDC source = plat::HDC::FromValue(dc);
    for (int32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int32_t x = 0; x < width; ++x) {
            const plat::COLORREF c = plat::GetPixel(source, x, y);
            row[x] = qRgb(plat::GetRValue(c), plat::GetGValue(c), plat::GetBValue(c));
        }
    }
    return image.save(QString::fromStdString(path), "PNG");
}

}  // namespace yov
