/*
 * Tests the GIF reader on files from a test data directory, on cut prefixes of those files, and on
 * small files put together by the Gif builder. LiteralLzw produces compressed data made only of
 * literal codes, placing code size changes and clears where a decoder expects them. Gif writes the
 * header, screen, tables, extensions, images and trailer in the order the caller chains them, and
 * Read hands the bytes to ReadGifFile. Rows and FrameCrc read the results back from the shared
 * current picture, so each check must come after the read it inspects.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/byte_source.h"
#include "engine/pictures/current_picture.h"
#include "engine/pictures/picture_decoders.h"

namespace lvk {
namespace {

namespace fs = std::filesystem;
// Directory of GIF files that the file-wide tests walk or open by name.
const std::string kGifs = std::string(YOV_TEST_DATA) + "/gif/";

// Reads the whole file in binary; a file that cannot be opened gives an empty vector, which the
// reference test rejects.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// LZW codes of literal pixels only, written with the code sizes a decoder uses.
std::vector<uint8_t> LiteralLzw(int minimum, const std::vector<int>& pixels, bool withEnd = true,
                                std::vector<int> extraCodes = {}) {
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    // The clear code is 1 << minimum and the end code is clear + 1. The first table slot is clear
    // + 2, and codes start one bit wider than minimum: minimum 2 gives clear 4, end 5, first slot
    // 6 and 3-bit codes.
    const int clear = 1 << minimum;
    int size = minimum + 1;
    int next = clear + 2;
    bool first = true;
    // Packs each code at the current size, least significant bit first, and flushes whole bytes;
    // acc never holds more than 7 + 12 bits.
    auto put = [&](int code) {
        acc |= static_cast<uint32_t>(code) << bits;
        bits += size;
        while (bits >= 8) {
            out.push_back(static_cast<uint8_t>(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    put(clear);
    for (int p : pixels) {
        // A full 4096-entry table is cleared before the next literal, and the size and slots are
        // reset as a decoder resets them on a clear code.
        if (next == 4096) {
            put(clear);
            size = minimum + 1;
            next = clear + 2;
            first = true;
        }
        put(p);
        // The first code after a clear adds no entry, and each later code adds one. The size grows
        // once next reaches 1 << size, up to 12. With minimum 2, the third pixel makes next 8, so
        // the fourth pixel is written in 4 bits.
        if (!first) {
            ++next;
            if (next == (1 << size) && size < 12) ++size;
        }
        first = false;
    }
    // Extra codes are written raw after the pixels and before the end code, to build invalid
    // streams; they do not advance next.
    for (int c : extraCodes) put(c);
    // With withEnd false the stream has no end code, for tests of data that just stops.
    if (withEnd) put(clear + 1);
    // The last partial byte is flushed with its unused high bits zero.
    if (bits > 0) out.push_back(static_cast<uint8_t>(acc));
    return out;
}

struct Gif {
    std::vector<uint8_t> bytes;

    // Writes the signature and the logical screen. That is the width, the height and a packed byte
    // whose top bit marks a global table and whose low bits give its size, then the background
    // index and aspect byte, both 0. An empty global list writes no table.
    explicit Gif(int width, int height, std::vector<uint32_t> global = {}) {
        for (char c : std::string("GIF89a")) bytes.push_back(static_cast<uint8_t>(c));
        Add16(width);
        Add16(height);
        bytes.push_back(global.empty() ? 0 : static_cast<uint8_t>(0x80 | TableBits(global.size())));
        bytes.push_back(0);
        bytes.push_back(0);
        AddTable(global);
    }
    // Returns the smallest n with 2 << n at least entries, so the table holds 2 << n entries. For
    // example, 4 entries give n 1, and 6 entries give n 2, a table of 8; an empty or 1-entry list
    // gives n 0.
    static int TableBits(size_t entries) {
        int n = 0;
        while ((2u << n) < entries) ++n;
        return n;
    }
    void Add16(int v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void AddTable(const std::vector<uint32_t>& t) {
        if (t.empty()) return;
        const size_t entries = 2u << TableBits(t.size());
        for (size_t i = 0; i < entries; ++i) {
            // Entries are written red, green, blue, and the table is padded with black up to its
            // power-of-two length.
            uint32_t c = i < t.size() ? t[i] : 0;
            bytes.insert(bytes.end(),
                         {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
        }
    }
    // Splits data into sub-blocks of at most 255 bytes, each led by its length, and always closes
    // with a zero-length block; empty data writes only that terminator.
    void SubBlocks(const std::vector<uint8_t>& data) {
        for (size_t i = 0; i < data.size(); i += 255) {
            size_t n = std::min<size_t>(255, data.size() - i);
            bytes.push_back(static_cast<uint8_t>(n));
            bytes.insert(bytes.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
        }
        bytes.push_back(0);
    }
    // A graphic control extension with 4 data bytes: flag bit 0 and the index are set when
    // transparent is 0 or more, the delay is 0, and the terminator follows. A negative argument
    // writes no transparency.
    Gif& Control(int transparent) {
        bytes.insert(bytes.end(), {'!', 0xF9, 4, static_cast<uint8_t>(transparent >= 0 ? 1 : 0), 0, 0,
                                   static_cast<uint8_t>(transparent >= 0 ? transparent : 0), 0});
        return *this;
    }
    // Writes an image descriptor at the given position and size, with bit 0x40 for interlacing and
    // a local table flag and size when local is non-empty. The minimum code size and the
    // sub-blocks of data follow, and minimum must match the value given to LiteralLzw.
    Gif& Image(int left, int top, int width, int height, const std::vector<uint8_t>& lzw, int minimum = 2,
               bool interlaced = false, std::vector<uint32_t> local = {}) {
        bytes.push_back(',');
        Add16(left);
        Add16(top);
        Add16(width);
        Add16(height);
        uint8_t packed = interlaced ? 0x40 : 0;
        if (!local.empty()) packed |= static_cast<uint8_t>(0x80 | TableBits(local.size()));
        bytes.push_back(packed);
        AddTable(local);
        bytes.push_back(static_cast<uint8_t>(minimum));
        SubBlocks(lzw);
        return *this;
    }
    Gif& End() {
        bytes.push_back(';');
        return *this;
    }
    // maxImages 0 reads every image and 1 stops after the first, as LaterImagesDrawOverEarlierOnes
    // shows.
    int32_t Read(int maxImages = 0) const { return ReadGifFile(bytes.data(), bytes.size(), maxImages); }
};

// A 4-entry global table, for which TableBits gives 1.
const std::vector<uint32_t> kFour = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

// Palette indices of each row, top row first, Width bytes per row.
std::vector<uint8_t> Rows() {
    const CurrentPicture& c = CurPic();
    std::vector<uint8_t> out;
    for (int y = 0; y < c.Header.Height; ++y) out.insert(out.end(), c.Row(y), c.Row(y) + c.Header.Width);
    return out;
}

// One reference line: the file, then the width, height, left and top of its first image on the
// screen, and the CRC of that image's RGB pixels.
struct Reference {
    std::string file;
    int width, height, left, top;
    uint32_t crc;
};

// Reads the reference list, skipping blank lines and lines starting with #; each line holds
// whitespace-separated fields in Reference's order, with the CRC in hexadecimal.
std::vector<Reference> References() {
    std::ifstream in(std::string(YOV_TEST_DATA) + "/gif_reference.txt");
    std::vector<Reference> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        Reference r;
        std::string crc;
        s >> r.file >> r.width >> r.height >> r.left >> r.top >> crc;
        r.crc = static_cast<uint32_t>(std::stoul(crc, nullptr, 16));
        out.push_back(r);
    }
    return out;
}

// The CRC-32 of the first image's pixels as RGB, palette entry 0 taken as the marker
// colour where the reader turned it black.
uint32_t FrameCrc(const Reference& r) {
    const CurrentPicture& c = CurPic();
    std::vector<uint8_t> rgb;
    for (int y = r.top; y < r.top + r.height; ++y)
        for (int x = r.left; x < r.left + r.width; ++x) {
            // Only the first image's rectangle is walked, so pixels outside it do not affect the
            // CRC.
            const uint8_t index = c.Row(y)[x];
            PaletteEntry e = c.Palette.Entries[index];
            if (index == 0 && (c.Header.Flags & kPicMarkerZero)) e = PaletteEntry{123, 0, 123, 0};
            rgb.insert(rgb.end(), {e.Red, e.Green, e.Blue});
        }
    // zlib's crc32 started from 0 over red, green, blue for each pixel, row by row.
    return static_cast<uint32_t>(crc32(0, rgb.data(), static_cast<uInt>(rgb.size())));
}

TEST(GifFiles, FirstImagesMatchTheirReferences) {
    const std::vector<Reference> refs = References();
    // Keeps the test from passing with a missing or almost empty reference list.
    ASSERT_GT(refs.size(), 20u);
    for (const Reference& r : refs) {
        SCOPED_TRACE(r.file);
        std::vector<uint8_t> f = FileBytes(kGifs + r.file);
        ASSERT_FALSE(f.empty());
        // maxImages 1 reads only the first image, the one each reference describes.
        const int32_t result = ReadGifFile(f.data(), f.size(), 1);
        // Codes beyond the next free slot before the last pixel are refused; the other
        // readers went on with what they had.
        if (r.file == "artificial-gif_pixel-data-too-much-bad-lzw.gif") {
            EXPECT_EQ(result, 0);
        } else {
            ASSERT_EQ(result, 0);
        }
        const CurrentPicture& c = CurPic();
        // A reference whose rectangle does not fit the picture that was read is skipped, because
        // FrameCrc reads every pixel of the rectangle from the picture.
        if (r.left + r.width > c.Header.Width || r.top + r.height > c.Header.Height) continue;
        EXPECT_EQ(FrameCrc(r), r.crc);
    }
}

TEST(GifFiles, EveryFileIsReadOrRefusedWithItsOwnCode) {
    // Each .gif in the directory is read for all images and for the first only; any code other
    // than 0, kGifEndedEarly or one from -10423 to -10401 fails.
    for (const auto& entry : fs::directory_iterator(kGifs)) {
        if (entry.path().extension() != ".gif") continue;
        SCOPED_TRACE(entry.path().string());
        std::vector<uint8_t> f = FileBytes(entry.path());
        for (int images : {0, 1}) {
            int32_t r = ReadGifFile(f.data(), f.size(), images);
            EXPECT_TRUE(r == 0 || r == kGifEndedEarly || (r <= -10401 && r >= -10423)) << r;
            // Every cut of a file is refused cleanly too.
            for (size_t keep = 0; keep < f.size(); keep += 1 + f.size() / 64) {
                int32_t cut = ReadGifFile(f.data(), keep, images);
                EXPECT_TRUE(cut == 0 || cut == kGifEndedEarly || (cut <= -10401 && cut >= -10423)) << cut;
            }
        }
    }
}

TEST(GifFiles, KnownOutcomes) {
    // Read with every image: a file with no frames or with a zero-width frame still gives 0, while
    // missing or too little pixel data ends early.
    const std::pair<const char*, int32_t> cases[] = {
        {"hippopotamus.interlaced.truncated.gif", kErrGifSubBlockData},
        {"artificial-gif_pixel-data-none.gif", kGifEndedEarly},
        {"artificial-gif_pixel-data-not-enough.gif", kGifEndedEarly},
        {"artificial-gif_no-frames.gif", 0},
        {"artificial-gif_zero-width-frame.gif", 0},
        {"hippopotamus.interlaced.gif", 0},
        {"muybridge.gif", 0},
    };
    for (auto [file, code] : cases) {
        SCOPED_TRACE(file);
        std::vector<uint8_t> f = FileBytes(kGifs + file);
        EXPECT_EQ(ReadGifFile(f.data(), f.size()), code);
    }
    // LoadGifPicture opens the file by path, and a missing file gives the open code.
    EXPECT_EQ(LoadGifPicture("/nonexistent/x.gif"), kErrGifOpen);
}

// The two files hold the same picture, one of them interlaced, and the rows read from each must
// match.
TEST(GifFiles, InterlacedAndPlainCopiesAgree) {
    std::vector<uint8_t> a = FileBytes(kGifs + "hippopotamus.interlaced.gif");
    std::vector<uint8_t> b = FileBytes(kGifs + "hippopotamus.regular.gif");
    ASSERT_EQ(ReadGifFile(a.data(), a.size()), 0);
    std::vector<uint8_t> interlaced = Rows();
    ASSERT_EQ(ReadGifFile(b.data(), b.size()), 0);
    EXPECT_EQ(Rows(), interlaced);
}

TEST(GifReader, InterlacedRowsComeInFourPasses) {
    // Data row k holds the value of the image row it lands on.
    const int order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    std::vector<int> pixels;
    for (int k = 0; k < 10; ++k) pixels.insert(pixels.end(), {order[k], order[k]});
    // 16 entries allow the indices up to 9, with minimum code size 4 (clear code 16).
    std::vector<uint32_t> palette(16, 0);
    Gif g(2, 10, palette);
    g.Image(0, 0, 2, 10, LiteralLzw(4, pixels), 4, true).End();
    ASSERT_EQ(g.Read(), 0);
    std::vector<uint8_t> want;
    for (int y = 0; y < 10; ++y) want.insert(want.end(), {static_cast<uint8_t>(y), static_cast<uint8_t>(y)});
    EXPECT_EQ(Rows(), want);
}

TEST(GifReader, TransparencyAndMarkerColour) {
    // Six entries pad to a table of 8, which is the Count checked below, and entry 0 holds the
    // colour the reader takes as its marker.
    Gif g(2, 1, {0x7B007B, 0xFFFFFF, 0x0, 0x0, 0x0, 0x0});
    g.Control(5).Image(0, 0, 2, 1, LiteralLzw(3, {0, 1}), 3).End();
    ASSERT_EQ(g.Read(), 0);
    const CurrentPicture& c = CurPic();
    // Transparency comes from the control block and the marker flag from entry 0's colour, which
    // the reader then stores as black.
    EXPECT_EQ(c.Header.Flags, kPicTransparent | kPicMarkerZero);
    EXPECT_EQ(c.Header.TransparentIndex, 5);
    EXPECT_EQ(c.Palette.Entries[0].Red, 0);
    EXPECT_EQ(c.Palette.Entries[0].Blue, 0);
    EXPECT_EQ(c.Palette.Count, 8);
}

TEST(GifReader, LastLengthCountsTablesCodeSizesAndSubBlocks) {
    Gif g(2, 1, kFour);
    // Clear, 1, 2 and end are all 3-bit codes here, 12 bits in all, so lzw is 2 bytes.
    std::vector<uint8_t> lzw = LiteralLzw(2, {1, 2});
    g.Control(-1).Image(0, 0, 2, 1, lzw).End();
    ASSERT_EQ(g.Read(), 0);
    // 13, the table, the control's sub-block and terminator, the code size, the data's.
    EXPECT_EQ(CurPic().LastLength, 13u + 12 + (1 + 4) + 1 + 1 + (1 + lzw.size()) + 1);
}

TEST(GifReader, FramesAreClippedToTheScreen) {
    Gif g(3, 2, kFour);
    // The 2 x 2 image at (2, 1) of a 3 x 2 screen shows only its first pixel, at the bottom right;
    // the rest falls off the screen, and pixels not drawn read 0.
    g.Image(2, 1, 2, 2, LiteralLzw(2, {1, 2, 3, 1})).End();
    ASSERT_EQ(g.Read(), 0);
    EXPECT_EQ(Rows(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 1}));
    Gif far(3, 2, kFour);
    // An image wholly off the screen is read without error and draws nothing.
    far.Image(60000, 60000, 2, 2, LiteralLzw(2, {1, 2, 3, 1})).End();
    ASSERT_EQ(far.Read(), 0);
    EXPECT_EQ(Rows(), (std::vector<uint8_t>(6, 0)));
}

TEST(GifReader, LaterImagesDrawOverEarlierOnes) {
    Gif g(2, 1, kFour);
    // The second image, 1 x 1 at x 1, replaces the right-hand pixel with 3.
    g.Image(0, 0, 2, 1, LiteralLzw(2, {1, 1})).Image(1, 0, 1, 1, LiteralLzw(2, {3})).End();
    ASSERT_EQ(g.Read(), 0);
    EXPECT_EQ(Rows(), (std::vector<uint8_t>{1, 3}));
    // With maxImages 1 the second image is not drawn.
    ASSERT_EQ(g.Read(1), 0);
    EXPECT_EQ(Rows(), (std::vector<uint8_t>{1, 1}));
}

TEST(GifReader, LongStreamsFillTheTableAndKeepTwelveBits) {
    // Enough codes to fill the table, which is then cleared and refilled.
    const int width = 300, height = 200;
    // 60000 literal pixels: LiteralLzw writes a clear after every 4091 of them, 14 times here. The
    // reader must therefore handle a full table at 12 bits and its reset.
    std::vector<int> pixels(width * height);
    // The value changes every 7 pixels, cycling through the 4 table indices.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<int>((i / 7) % 4);
    Gif g(width, height, kFour);
    g.Image(0, 0, width, height, LiteralLzw(2, pixels)).End();
    ASSERT_EQ(g.Read(), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ASSERT_EQ(CurPic().Row(y)[x], pixels[y * width + x]);
}

// A logical screen claims its size in four bytes: 65535 x 65535 took 4 GiB of work buffer
// before any image was read. Beyond the pictures' bound the reader refuses the file before
// it takes anything; within it, the buffer is taken with the first image.
TEST(GifReader, ScreensBeyondTheBoundAreRefusedBeforeAnythingIsTaken) {
    // Thirteen bytes of signature and logical screen, with width and height both 0xFFFF and
    // nothing after them. The size code, rather than a code for data that ends, shows that the
    // screen size is judged first.
    const uint8_t issue[] = {'G', 'I', 'F', '8', '9', 'a', 0xff, 0xff, 0xff, 0xff, 0xf7, 0x00, 0x00};
    // Builds a screen of the given size with kFour and one 1 x 1 image in the corner.
    auto screen = [](int w, int h) {
        Gif g(w, h, kFour);
        return g.Image(0, 0, 1, 1, LiteralLzw(2, {1})).End().bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t result;
    };
    // 16384 x 1 and 0 x 0 screens are accepted. A 4096 x 4096 screen within the bound fails only
    // for lacking an image, so the size check alone does not refuse it.
    const Case cases[] = {
        {"65535 x 65535 and nothing else, 13 bytes", std::vector<uint8_t>(std::begin(issue), std::end(issue)),
         kErrPictureTooLarge},
        {"65535 x 65535 with an image", screen(65535, 65535), kErrPictureTooLarge},
        {"1 x 30000", screen(1, 30000), kErrPictureTooLarge},
        {"a side past 16384", screen(16385, 1), kErrPictureTooLarge},
        {"an area past 16 Mpixels", screen(4097, 4096), kErrPictureTooLarge},
        {"within the bound, ending before its image", Gif(4096, 4096, kFour).bytes, kErrGifIntroducer},
        {"16384 x 1", screen(16384, 1), 0},
        {"0 x 0", screen(0, 0), 0},
    };
    Gif small(2, 1, kFour);
    small.Image(0, 0, 2, 1, LiteralLzw(2, {1, 2})).End();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A small valid read before each case sets the buffer size that a refusal is compared
        // with.
        ASSERT_EQ(small.Read(), 0);
        const size_t before = CurPic().PictureBufferSize;
        EXPECT_EQ(ReadGifFile(c.bytes.data(), c.bytes.size()), c.result);
        // After a refusal the buffer must be as the small read left it, while the width is
        // expected to be 0.
        if (c.result != 0) {
            EXPECT_EQ(CurPic().PictureBufferSize, before) << "nothing taken for a file that fails before its image";
            EXPECT_EQ(CurPic().Header.Width, 0) << "no size that no buffer holds";
        }
    }
}

// An image may say 65535 x 65535 pixels in a screen of a few: what falls outside is counted,
// and the screen's pixels are the image's first ones all the same.
TEST(GifReader, AnImageFarLargerThanItsScreenDrawsItsVisibleCorner) {
    const int width = 65535;
    // Rows 0 and 1 of the image are 65535 pixels each, and one more pixel follows before the end
    // code, far short of 65535 x 65535.
    std::vector<int> pixels(2 * width + 1, 0);
    for (int x = 0; x < 3; ++x) {
        pixels[x] = x + 1;          // row 0
        pixels[width + x] = 3 - x;  // row 1
    }
    Gif g(3, 2, kFour);
    g.Image(0, 0, width, 65535, LiteralLzw(2, pixels)).End();
    EXPECT_EQ(g.Read(), kGifEndedEarly) << "the end code comes long before the image's last pixel";
    // Only the 3 x 2 corner falls on the screen: 1, 2, 3 above 3, 2, 1.
    EXPECT_EQ(Rows(), (std::vector<uint8_t>{1, 2, 3, 3, 2, 1}));
}

TEST(GifReader, DamagedFilesHaveTheirCodes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t result;
    };
    // Builds a 2 x 1 screen with kFour and one full-size image from the given data and minimum
    // code size.
    auto image = [](std::vector<uint8_t> lzw, int minimum = 2) {
        Gif g(2, 1, kFour);
        return g.Image(0, 0, 2, 1, lzw, minimum).End().bytes;
    };
    // good is 41 bytes. There are 6 of signature, 7 of screen and 12 of table, the introducer at
    // 25 and 9 descriptor bytes. Then come the code size at 35, the sub-block length at 36, 2 data
    // bytes, the terminator and the trailer.
    const std::vector<uint8_t> good = image(LiteralLzw(2, {1, 2}));
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)); };
    auto with = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> b = good;
        b[at] = v;
        return b;
    };
    // An extension with the unknown label 0x42 and one 2-byte sub-block, placed between the table
    // and the image, which is copied from after starting past its first 25 bytes.
    std::vector<uint8_t> unknownExtension = Gif(2, 1, kFour).bytes;
    unknownExtension.insert(unknownExtension.end(), {'!', 0x42, 2, 9, 9, 0});
    Gif after(2, 1, kFour);
    after.Image(0, 0, 2, 1, LiteralLzw(2, {1, 2})).End();
    unknownExtension.insert(unknownExtension.end(), after.bytes.begin() + 13 + 12, after.bytes.end());
    // A graphic control whose block size is 3 instead of 4, with nothing after it.
    std::vector<uint8_t> shortControl = Gif(2, 1, kFour).bytes;
    shortControl.insert(shortControl.end(), {'!', 0xF9, 3, 1, 0, 0, 0});
    // The screen has no global table, and the image has no local one.
    Gif noTable(2, 1);
    noTable.Image(0, 0, 2, 1, LiteralLzw(2, {1, 2})).End();

    // The cuts follow the layout of good: 5 bytes lack the signature, 10 the screen, 20 the table
    // and 25 everything after it. Likewise 30 bytes cut the descriptor, 35 lack the code size, 36
    // the sub-block length, and 38 keep only one of its 2 data bytes. Code 7 after one pixel and
    // code 6 straight after a clear name table slots not yet filled. Anything after the image's
    // last pixel, even a bad code or a missing end code, is accepted.
    const Case cases[] = {
        {"good", good, 0},
        {"no header", cut(5), kErrGifHeader},
        {"not GIF", with(0, 'J'), kErrGifSignature},
        {"version 88a", with(4, '8'), kErrGifVersion},
        {"no screen", cut(10), kErrGifScreen},
        {"table cut", cut(20), kErrGifColourTable},
        {"no introducer", cut(25), kErrGifIntroducer},
        {"bad introducer", with(25, 'x'), kErrGifBlockType},
        {"descriptor cut", cut(30), kErrGifDescriptor},
        {"no code size", cut(35), kErrGifCodeSize},
        {"no sub-block length", cut(36), kErrGifSubBlockLength},
        {"sub-block cut", cut(38), kErrGifSubBlockData},
        {"no trailer", cut(good.size() - 1), kErrGifIntroducer},
        {"code size 12", image(LiteralLzw(2, {1, 2}), 12), kErrGifCodeSizeLarge},
        {"pixel outside a 4-entry palette", image(LiteralLzw(3, {1, 5}), 3), kErrGifPixel},
        {"code past the next free slot", image(LiteralLzw(2, {1}, true, {7})), kErrGifBadCode},
        {"table code first", image(LiteralLzw(2, {}, true, {6})), kErrGifBadCode},
        {"end code early", image(LiteralLzw(2, {1})), kGifEndedEarly},
        {"data ends early", image(LiteralLzw(2, {1}, false)), kErrGifDataEnded},
        {"bad code after the last pixel", image(LiteralLzw(2, {1, 2, 3}, false, {15})), 0},
        {"no end code after the last pixel", image(LiteralLzw(2, {1, 2}, false)), 0},
        {"unknown extension skipped", unknownExtension, 0},
        {"short graphic control", shortControl, kErrGifControl},
        {"no colour table", noTable.bytes, kErrGifNoColourTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is read whole, with every image.
        EXPECT_EQ(ReadGifFile(c.bytes.data(), c.bytes.size()), c.result);
    }
}

}  // namespace
}  // namespace lvk
