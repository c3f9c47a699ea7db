/*
 * Tests the BMP reader against the files of a BMP test suite and against small files built in
 * memory by Bmp::Bytes. The checks cover result codes, row order, run-length escapes, palettes
 * built from true-colour pixels and size bounds. Read turns a Bmp into bytes and hands them to
 * ReadBmpFile. Rows and Rgb then read back the shared current picture from CurPic, so each check
 * must come after the read it inspects. The bound tests rely on that shared state to show that a
 * refused file leaves the earlier picture in place.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/byte_source.h"
#include "engine/pictures/current_picture.h"
#include "engine/pictures/picture_decoders.h"
#include "lumvatek/exports.h"
#include "rgb_picture.h"

namespace lvk {
namespace {

namespace fs = std::filesystem;
using testing::CurrentAsRgb;
using testing::FirstDifference;
using testing::ReadPng;
using testing::RgbPicture;

// Root of the BMP test suite under the test data directory; tests append a subdirectory and a file
// name to it.
const std::string kSuite = std::string(YOV_TEST_DATA) + "/bmpsuite/";

// A BMP file of our own: headers, colour table (blue, green, red, 0 per entry), pixels.
struct Bmp {
    // The defaults give a 1 x 1, 8-bit, uncompressed picture with no colour table and no pixel
    // bytes; each test changes only the fields it needs.
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bits = 8;
    uint32_t compression = 0;
    // Written to the info header's colour count field. The tests leave it 0, so the length of the
    // table sets how many entries the palette gets.
    uint32_t coloursUsed = 0;
    std::vector<uint32_t> table;  // 0xRRGGBB
    // Pixel bytes exactly as stored after the table, row padding included; nothing is added or
    // checked here.
    std::vector<uint8_t> pixels;

    // Lays out a 14-byte file header and a 40-byte info header, then the table and the pixels. The
    // pixel offset is therefore 54 plus 4 bytes per table entry: a 7-entry table puts the pixels
    // at 82. Fields that are not written, such as the image size and the resolutions, stay zero.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> f(54 + 4 * table.size());
        const uint32_t offset = static_cast<uint32_t>(f.size());
        f[0] = 'B';
        f[1] = 'M';
        // The file size counts headers, table and pixel bytes; for example, 54 + 0 + 4 = 58 for a
        // 1 x 1 picture with no table.
        PutLe32(&f[2], offset + static_cast<uint32_t>(pixels.size()));
        PutLe32(&f[10], offset);
        // An info header size of 40; HeaderFaultsHaveTheirCodes patches this field to 12 and 108.
        PutLe32(&f[14], 40);
        PutLe32(&f[18], static_cast<uint32_t>(width));
        PutLe32(&f[22], static_cast<uint32_t>(height));
        PutLe16(&f[26], 1);
        PutLe16(&f[28], bits);
        PutLe32(&f[30], compression);
        PutLe32(&f[46], coloursUsed);
        for (size_t i = 0; i < table.size(); ++i) {
            // Each entry is stored blue, green, red, and the fourth byte keeps the zero the vector
            // was created with.
            f[54 + 4 * i] = static_cast<uint8_t>(table[i]);
            f[55 + 4 * i] = static_cast<uint8_t>(table[i] >> 8);
            f[56 + 4 * i] = static_cast<uint8_t>(table[i] >> 16);
        }
        f.insert(f.end(), pixels.begin(), pixels.end());
        return f;
    }
};

// Serialises b and returns the reader's code; on success the picture is in the current picture.
int32_t Read(const Bmp& b) {
    std::vector<uint8_t> f = b.Bytes();
    return ReadBmpFile(f.data(), f.size());
}

// Concatenates the first Width bytes of each row from row 0, the top, downwards. That is one byte
// per pixel, so it suits palette pictures, whose bytes are indices.
std::vector<uint8_t> Rows() {
    const CurrentPicture& c = CurPic();
    std::vector<uint8_t> out;
    for (int y = 0; y < c.Header.Height; ++y) out.insert(out.end(), c.Row(y), c.Row(y) + c.Header.Width);
    return out;
}

// Packs an entry as 0xRRGGBB so it compares directly with Bmp table values.
uint32_t Rgb(const PaletteEntry& e) { return (uint32_t{e.Red} << 16) | (e.Green << 8) | e.Blue; }

// Good files of the suite: what the reader makes of each, and the picture it must equal.
struct SuiteCase {
    const char* file;
    int32_t result;
    const char* reference;  // PNG of the same picture, "" for a refused file
    int tolerance;          // 5-bit components are widened by a shift, not scaled
};

// Each row names a file under the g subdirectory. An empty reference skips the picture comparison,
// as for pal8nonsquare.bmp, which is read with 0 but not compared.
const SuiteCase kGood[] = {
    {"pal1.bmp", 0, "pal1.png", 0},
    {"pal1bg.bmp", 0, "pal1bg.png", 0},
    {"pal1wb.bmp", 0, "pal1.png", 0},
    {"pal4.bmp", 0, "pal4.png", 0},
    {"pal4gs.bmp", 0, "pal4gs.png", 0},
    {"pal4rle.bmp", 0, "pal4.png", 0},
    {"pal8-0.bmp", 0, "pal8.png", 0},
    {"pal8.bmp", 0, "pal8.png", 0},
    {"pal8gs.bmp", 0, "pal8gs.png", 0},
    {"pal8nonsquare.bmp", 0, "", 0},
    {"pal8os2.bmp", kErrBmpCoreHeader, "", 0},
    {"pal8rle.bmp", 0, "pal8.png", 0},
    {"pal8topdown.bmp", 0, "pal8.png", 0},
    {"pal8v4.bmp", kErrBmpInfoOther, "", 0},
    {"pal8v5.bmp", kErrBmpInfoOther, "", 0},
    {"pal8w124.bmp", 0, "pal8w124.png", 0},
    {"pal8w125.bmp", 0, "pal8w125.png", 0},
    {"pal8w126.bmp", 0, "pal8w126.png", 0},
    {"rgb16-565.bmp", kErrBmp16Compression, "", 0},
    {"rgb16-565pal.bmp", kErrBmpTableLarge, "", 0},
    {"rgb16.bmp", 0, "rgb16.png", 7},
    {"rgb16bfdef.bmp", kErrBmp16Compression, "", 0},
    {"rgb24.bmp", 0, "rgb24.png", 0},
    {"rgb24pal.bmp", 0, "rgb24.png", 0},
    {"rgb32.bmp", 0, "rgb24.png", 0},
    {"rgb32bf.bmp", kErrBmp32Compression, "", 0},
    {"rgb32bfdef.bmp", kErrBmp32Compression, "", 0},
};

TEST(BmpSuite, GoodFilesMatchTheirReferencePictures) {
    for (const SuiteCase& c : kGood) {
        SCOPED_TRACE(c.file);
        // ASSERT ends the test at the first file whose code differs, so no later file is compared
        // with a picture left over from an earlier one.
        ASSERT_EQ(LoadBmpFile((kSuite + "g/" + c.file).c_str()), c.result);
        // Refused files and files without a reference stop here, and no pixels are compared.
        if (*c.reference == 0) continue;
        RgbPicture want;
        ASSERT_TRUE(ReadPng(kSuite + "g/" + c.reference, want));
        // The test expects FirstDifference to report no difference beyond the file's tolerance.
        EXPECT_EQ(FirstDifference(CurrentAsRgb(), want, c.tolerance), "");
    }
}

// Walks every .bmp in the three subdirectories, including files the reader refuses. It checks only
// that the code is 0 or lies between -10898 and -10801.
TEST(BmpSuite, EveryFileIsReadOrRefusedWithItsOwnCode) {
    size_t seen = 0;
    for (const char* set : {"g", "q", "b"}) {
        for (const auto& entry : fs::directory_iterator(kSuite + set)) {
            if (entry.path().extension() != ".bmp") continue;
            SCOPED_TRACE(entry.path().string());
            ++seen;
            int32_t r = LoadBmpFile(entry.path().c_str());
            EXPECT_TRUE(r == 0 || (r <= -10801 && r >= -10898)) << r;
            if (r == 0) {
                const CurrentPicture& p = CurPic();
                // A successful read must leave a non-empty picture whose palette fits in 256
                // entries.
                EXPECT_GT(p.Header.Width, 0);
                EXPECT_GT(p.Header.Height, 0);
                EXPECT_LE(p.Palette.Count, 256);
            }
        }
    }
    // Keeps the test from passing with few or no files checked, as with an incomplete suite.
    EXPECT_GT(seen, 80u);
}

TEST(BmpSuite, BadFilesAreRefused) {
    const std::pair<const char*, int32_t> kBad[] = {
        {"badbitcount.bmp", kErrBmpBitCount}, {"badheadersize.bmp", kErrBmpInfoOther}, {"badwidth.bmp", kErrBmpSize},
        {"reallybig.bmp", kErrBmpSize},       {"shortfile.bmp", kErrBmpPixels},
    };
    for (auto [file, code] : kBad) {
        SCOPED_TRACE(file);
        EXPECT_EQ(LoadBmpFile((kSuite + "b/" + file).c_str()), code);
    }
}

TEST(BmpReader, MissingFileIsRefused) {
    // A missing path, an empty path and a null pointer all give the open code.
    EXPECT_EQ(LoadBmpFile("/nonexistent/picture.bmp"), kErrBmpOpen);
    EXPECT_EQ(LoadBmpFile(""), kErrBmpOpen);
    EXPECT_EQ(LoadBmpFile(nullptr), kErrBmpOpen);
}

TEST(BmpReader, RowsGoBottomUpUnlessTheHeightIsNegative) {
    Bmp b;
    b.width = 3;
    b.height = 2;
    b.table = {0x000000, 0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666};
    // Width 3 at 8 bits takes 3 bytes per row, padded with one zero to a multiple of 4. The first
    // file row is the bottom of the picture.
    b.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
    ASSERT_EQ(Read(b), 0);
    // Rows lists the top row first, so the second file row (4, 5, 6) comes out before the first.
    EXPECT_EQ(Rows(), (std::vector<uint8_t>{4, 5, 6, 1, 2, 3}));
    // Count is the 7 entries of the table, though only indices 1 to 6 occur in the pixels.
    EXPECT_EQ(CurPic().Palette.Count, 7);
    // A negative height stores the rows top first, so the same bytes come out in file order.
    b.height = -2;
    ASSERT_EQ(Read(b), 0);
    EXPECT_EQ(Rows(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(BmpReader, RunsContinueOnTheNextRow) {
    Bmp b;
    b.width = 3;
    b.height = 2;
    b.compression = 1;
    b.table.assign(8, 0);
    // RLE8: a run of 5 pixels of index 7, then the end-of-picture escape 0, 1. The bottom row
    // takes three of them, and the other two continue at the start of the row above, whose last
    // pixel stays 0.
    b.pixels = {5, 7, 0, 1};
    ASSERT_EQ(Read(b), 0);
    EXPECT_EQ(Rows(), (std::vector<uint8_t>{7, 7, 0, 7, 7, 7}));
}

TEST(BmpReader, RleEscapes) {
    struct Case {
        const char* name;
        uint16_t bits;
        uint32_t compression;
        std::vector<uint8_t> data;
        int32_t result;
        std::vector<uint8_t> rows;  // top row first, width 4, height 2
    };
    // Traces, with the file's first row at the bottom. In "end of row", 1, 3 puts one 3, the
    // escape 0, 0 moves to the start of the row above, and 2, 4 fills two 4s there. In "delta", 0,
    // 2, 1, 1 moves one pixel right and one row up before 1, 9. A delta that lands on x 4 (the
    // width) or on row 2 of 2 is refused. A 3-byte literal is followed by one pad byte to keep an
    // even length.
    const Case cases[] = {
        {"end of row", 8, 1, {1, 3, 0, 0, 2, 4, 0, 1}, 0, {4, 4, 0, 0, 3, 0, 0, 0}},
        {"delta moves up a bottom-up file", 8, 1, {0, 2, 1, 1, 1, 9, 0, 1}, 0, {0, 9, 0, 0, 0, 0, 0, 0}},
        {"delta past the width", 8, 1, {0, 2, 4, 0}, kErrBmpDelta, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"delta past the last row", 8, 1, {0, 2, 0, 2}, kErrBmpDelta, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"literal padded to even", 8, 1, {0, 3, 1, 2, 3, 0, 1, 6, 0, 1}, 0, {0, 0, 0, 0, 1, 2, 3, 6}},
        {"rle4 nibbles", 4, 2, {5, 0x12, 0, 1}, 0, {1, 0, 0, 0, 1, 2, 1, 2}},
        {"rle4 literal", 4, 2, {0, 3, 0x34, 0x50, 0, 1}, 0, {0, 0, 0, 0, 3, 4, 5, 0}},
        {"data ends without escape", 8, 1, {2, 6}, 0, {0, 0, 0, 0, 6, 6, 0, 0}},
        {"literal cut short", 8, 1, {0, 5, 1, 2}, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"rle8 in a 4-bit file", 4, 1, {}, kErrBmp4Compression, {}},
        {"rle4 in an 8-bit file", 8, 2, {}, kErrBmp8Compression, {}},
    };
    // All cases share a 16-entry black table, which is enough for 4-bit indices. In "rle4 nibbles"
    // a run alternates its two nibbles, 1, 2, 1, 2, then wraps to 1 on the next row. "literal cut
    // short" is accepted with nothing of its two bytes drawn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bmp b;
        b.width = 4;
        b.height = 2;
        b.bits = c.bits;
        b.compression = c.compression;
        b.table.assign(16, 0);
        b.pixels = c.data;
        ASSERT_EQ(Read(b), c.result);
        // Cases refused for a compression that does not match the bit count have no rows to
        // compare.
        if (!c.rows.empty()) {
            EXPECT_EQ(Rows(), c.rows);
        }
    }
}

TEST(BmpReader, OneBitPicturesKeepTheFilesColours) {
    Bmp b;
    b.width = 10;
    b.height = 1;
    b.bits = 1;
    b.table = {0x0000FF, 0x00FF00};
    b.pixels = {0xA5, 0xC0, 0xFF, 0xFF};  // bytes 3 and 4 are row padding
    ASSERT_EQ(Read(b), 0);
    // 0xA5 gives the bits 1, 0, 1, 0, 0, 1, 0, 1, and the top two bits of 0xC0 give 1, 1. Each bit
    // is an index, taken most significant bit first, and the rest of 0xC0 lies past the 10th
    // pixel.
    EXPECT_EQ(Rows(), (std::vector<uint8_t>{1, 0, 1, 0, 0, 1, 0, 1, 1, 1}));
    // The palette keeps both file entries in file order rather than building one from the pixels.
    EXPECT_EQ(CurPic().Palette.Count, 2);
    EXPECT_EQ(Rgb(CurPic().Palette.Entries[0]), 0x0000FFu);
    EXPECT_EQ(Rgb(CurPic().Palette.Entries[1]), 0x00FF00u);
}

TEST(BmpReader, FourBitRowsTakeTheHighNibbleFirst) {
    Bmp b;
    b.width = 5;
    b.height = 1;
    b.bits = 4;
    b.table.assign(16, 0);
    // 0x5F gives 5 for the fifth pixel; its low nibble lies past the width, and 0xFF pads the
    // 3-byte row to 4.
    b.pixels = {0x12, 0x34, 0x5F, 0xFF};
    ASSERT_EQ(Read(b), 0);
    EXPECT_EQ(Rows(), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

// Pixels of width 1 and one row per colour, in 24 bits.
Bmp Colours24(int count, std::vector<uint32_t> table = {}) {
    Bmp b;
    b.width = 1;
    b.height = count;
    b.bits = 24;
    b.table = std::move(table);
    // Each pixel is blue i, green 7 and red 9, so file row i has the colour 0x0907ii, and the
    // fourth byte pads the row to 4. Since i is cut to a byte, counts above 256 repeat colours.
    for (int i = 0; i < count; ++i) b.pixels.insert(b.pixels.end(), {static_cast<uint8_t>(i), 7, 9, 0});
    return b;
}

TEST(BmpReader, TwoHundredFiftyFiveColoursStayAPalettePicture) {
    ASSERT_EQ(Read(Colours24(255)), 0);
    // 255 distinct colours are kept as a palette picture, with flags 0 and one entry per colour.
    EXPECT_EQ(CurPic().Header.Flags, 0);
    EXPECT_EQ(CurPic().Palette.Count, 255);
    // First appearance order: the bottom row comes first.
    EXPECT_EQ(Rgb(CurPic().Palette.Entries[0]), 0x090700u + 0);
    // Row 254 is the bottom row, which was read first, so it holds index 0.
    EXPECT_EQ(CurPic().Row(254)[0], 0);

    // One more colour, 256 in all, turns the picture into true colour with an empty palette.
    ASSERT_EQ(Read(Colours24(256)), 0);
    EXPECT_EQ(CurPic().Header.Flags, kPicTrueColour);
    EXPECT_EQ(CurPic().Palette.Count, 0);
    // True-colour rows hold 4 bytes per pixel (blue, green, red, then a fourth byte), and row 0
    // comes from file row 255.
    const uint8_t* top = CurPic().Row(0);
    EXPECT_EQ(top[0], 255);  // blue of the last file row
    EXPECT_EQ(top[1], 7);
    EXPECT_EQ(top[2], 9);
    EXPECT_EQ(top[3], 0);
}

TEST(BmpReader, AColourTableDoesNotRecolourTrueColourPixels) {
    // Four white table entries in a 24-bit file: the palette is still built from the three pixel
    // colours in order of first appearance, and the table is not used.
    ASSERT_EQ(Read(Colours24(3, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF})), 0);
    EXPECT_EQ(CurPic().Palette.Count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Rgb(CurPic().Palette.Entries[i]), 0x090700u + i);
}

TEST(BmpReader, SixteenBitsAreFiveFiveFive) {
    Bmp b;
    b.width = 2;
    b.height = 1;
    b.bits = 16;
    b.pixels = {0x1F, 0x7C, 0xE0, 0x03};  // 0x7C1F magenta, 0x03E0 green
    ASSERT_EQ(Read(b), 0);
    // The 5-bit values are shifted left by 3, so 0x1F becomes 0xF8. 0x7C1F has red and blue at
    // 0x1F and green at 0, which gives 0xF800F8.
    EXPECT_EQ(Rgb(CurPic().Palette.Entries[0]), 0xF800F8u);
    EXPECT_EQ(Rgb(CurPic().Palette.Entries[1]), 0x00F800u);
}

TEST(BmpReader, ThirtyTwoBitsWithManyColoursAreCopiedTopRowFirst) {
    Bmp b;
    b.width = 300;
    b.height = 2;
    b.bits = 32;
    b.coloursUsed = 0;
    b.table = {0x123456};
    // Blue i & 0xFF, green i >> 8 and red 1 give 600 distinct colours, far past 255, so the
    // picture stays true colour.
    for (int i = 0; i < 600; ++i)
        b.pixels.insert(b.pixels.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 1, 0xAB});
    ASSERT_EQ(Read(b), 0);
    EXPECT_EQ(CurPic().Header.Flags, kPicTrueColour);
    // The file is bottom-up, so row 0 is the second file row, whose first pixel is i = 300: blue
    // 44 and green 1. The fourth byte, 0xAB, is kept as stored.
    const uint8_t* top = CurPic().Row(0);
    EXPECT_EQ(top[0], 300 & 0xFF);
    EXPECT_EQ(top[1], 1);
    EXPECT_EQ(top[3], 0xAB);

    // With every byte 0x40 there is one colour, so the same header now gives a 1-entry palette
    // picture; the 1-entry table in the file adds nothing.
    b.pixels.assign(600 * 4, 0x40);
    ASSERT_EQ(Read(b), 0);
    EXPECT_EQ(CurPic().Header.Flags, 0);
    EXPECT_EQ(CurPic().Palette.Count, 1);
}

TEST(BmpReader, SizesAndLengthsAreChecked) {
    struct Case {
        const char* name;
        int32_t width, height;
        uint16_t bits;
        size_t pixelBytes;
        int32_t result;
    };
    // Sides of 65536 are refused, while 65535 passes that check and meets the picture bound
    // instead. The most negative height, which int32_t cannot negate, gets the size code. At 8
    // bits, width 3 needs 4-byte rows, but the last row may drop its padding, so 4 + 3 = 7 bytes
    // are enough. For 65535 x 65535 the bound is reported before the missing bytes, while 4096 x
    // 4096 is within the bound and fails on length.
    const Case cases[] = {
        {"width over 16 bits", 65536, 1, 8, 65536, kErrBmpSize},
        {"height over 16 bits", 4, 65536, 8, 4, kErrBmpSize},
        {"negative width", -4, 1, 8, 4, kErrBmpSize},
        {"zero height", 4, 0, 8, 4, kErrBmpSize},
        {"most negative height", 4, INT32_MIN, 8, 4, kErrBmpSize},
        {"rows missing", 4, 3, 8, 8, kErrBmpPixels},
        {"last row without padding", 3, 2, 8, 7, 0},
        {"huge rows of a small file", 65535, 65535, 32, 16, kErrPictureTooLarge},
        {"rows missing of a picture within the bound", 4096, 4096, 32, 16, kErrBmpPixels},
        {"bit count 32 with colour count 0", 1, 1, 32, 4, 0},
        {"bit count 2", 4, 1, 2, 4, kErrBmpBitCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bmp b;
        b.width = c.width;
        b.height = c.height;
        b.bits = c.bits;
        // Every case carries one table entry, so the pixel offset is 58 in all of them.
        b.table = {0x010203};
        b.pixels.assign(c.pixelBytes, 0);
        EXPECT_EQ(Read(b), c.result);
    }
}

// A run-length picture needs no more bytes than its end mark: its header alone may claim
// 65535 x 65535 pixels (4 GiB of work buffer), which the reader refuses before taking any.
TEST(BmpReader, PicturesBeyondTheBoundAreRefusedBeforeTheirBuffer) {
    struct Case {
        const char* name;
        int32_t width, height;
        int32_t result;
    };
    // The bound allows sides up to 16384 and an area up to 4096 x 4096 = 16777216 pixels. So 16384
    // x 1 and 4096 x 4096 pass, while 16385 x 1, 4097 x 4096 and 1 x 30000 fail. A negative height
    // is refused just like the positive one.
    const Case cases[] = {
        {"65535 x 65535", 65535, 65535, kErrPictureTooLarge},
        {"65535 x 65535 top down", 65535, -65535, kErrPictureTooLarge},
        {"a side past 16384", 16385, 1, kErrPictureTooLarge},
        {"1 x 30000", 1, 30000, kErrPictureTooLarge},
        {"an area past 16 Mpixels", 4097, 4096, kErrPictureTooLarge},
        {"16384 wide", 16384, 1, 0},
        {"4096 x 4096", 4096, 4096, 0},
    };
    // A default 1 x 1 8-bit picture with one padded row of index 1. It is read before each case,
    // so a refusal can be compared with a known earlier state.
    Bmp small;
    small.pixels.assign(4, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Read(small), 0);
        // The buffer size left by the small picture is the baseline that a refused case must not
        // change.
        const size_t before = CurPic().PictureBufferSize;
        Bmp b;
        b.width = c.width;
        b.height = c.height;
        b.compression = 1;
        b.table = {0x010203};
        // With RLE8 the file can be just headers, a table and this mark, whatever size its header
        // claims.
        b.pixels = {0, 1};  // the end mark
        EXPECT_EQ(Read(b), c.result);
        if (c.result != 0) {
            EXPECT_EQ(CurPic().PictureBufferSize, before) << "no buffer taken for a refused picture";
            EXPECT_EQ(CurPic().Header.Width, 1) << "the last picture stays whole";
        }
    }
}

TEST(BmpReader, HeaderFaultsHaveTheirCodes) {
    // A default Bmp gives 54 bytes of headers with no table or pixels, and 3 zero bytes bring it
    // to 57. Cases that keep more bytes are grown with zeros by the resize below.
    std::vector<uint8_t> good = Bmp{}.Bytes();
    good.resize(good.size() + 3);
    struct Case {
        const char* name;
        size_t keep;                                     // bytes of the file kept
        std::vector<std::pair<size_t, uint32_t>> patch;  // 32-bit fields changed
        int32_t result;
    };
    // 10 bytes cannot hold the 14-byte file header; 16 bytes end two bytes into the info size
    // field at 14; 40 bytes cut the 40-byte info header. An offset of 1082 gives a 1028-byte
    // table, more than 256 entries of 4, and an offset below 54 gets the same code. Offset 58 with
    // 56 bytes cuts the table, and offset 56 leaves 2 bytes, not a whole entry. Offset 1078 with
    // 58 bytes is a whole 1024-byte table that the file does not hold.
    const Case cases[] = {
        {"short file header", 10, {}, kErrBmpFileHeader},
        {"no info size", 16, {}, kErrBmpInfoSize},
        {"core header", 58, {{14, 12}}, kErrBmpCoreHeader},
        {"version 4 header", 58, {{14, 108}}, kErrBmpInfoOther},
        {"short info header", 40, {}, kErrBmpInfoHeader},
        {"table over 1024 bytes", 58, {{10, 54 + 1028}}, kErrBmpTableLarge},
        {"offset inside the header", 58, {{10, 50}}, kErrBmpTableLarge},
        {"table cut", 56, {{10, 58}}, kErrBmpTable},
        {"table not whole entries", 62, {{10, 56}}, kErrBmpTableSize},
        {"pixels past the end", 58, {{10, 54 + 1024}}, kErrBmpTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> f = good;
        // Patches are applied before the cut, and both offsets, 10 and 14, lie within the 57
        // bytes.
        for (auto [at, v] : c.patch) PutLe32(&f[at], v);
        f.resize(c.keep);
        EXPECT_EQ(ReadBmpFile(f.data(), f.size()), c.result);
    }
    std::vector<uint8_t> f = good;
    // Changing only the first signature byte of an otherwise valid file gives the type code.
    f[0] = 'X';
    EXPECT_EQ(ReadBmpFile(f.data(), f.size()), kErrBmpType);
}

TEST(QuantizeTrueColour, ReservesEntryZeroForAllBitsSet) {
    // Sets up the current picture by hand as 3 x 1 with flags cleared; GrowPictureBuffer must
    // succeed before the pixels are quantized into it.
    CurrentPicture& p = CurPic();
    p.Header.Width = 3;
    p.Header.Height = 1;
    p.Header.Flags = 0;
    ASSERT_EQ(GrowPictureBuffer(), 0);
    // Three 4-byte pixels: all bytes 0xFF, then (1, 1, 1) with a fourth byte of 0, then white with
    // a fourth byte of 0.
    const uint8_t pixels[] = {0xFF, 0xFF, 0xFF, 0xFF, 1, 1, 1, 0, 0xFF, 0xFF, 0xFF, 0};
    ASSERT_EQ(QuantizeTrueColour(kQuantKeyEntry | kQuantTopDown, pixels), 0);
    EXPECT_EQ(p.Palette.Count, 3);
    // The pixel with all 32 bits set maps to entry 0. The white pixel with a zero fourth byte
    // counts as a different colour and takes entry 2, and the test expects entry 0 to read
    // 0x010101.
    EXPECT_EQ(p.Row(0)[0], 0);
    EXPECT_EQ(p.Row(0)[1], 1);  // (1, 1, 1) but not all bits set: an entry of its own
    EXPECT_EQ(p.Row(0)[2], 2);
    EXPECT_EQ(Rgb(p.Palette.Entries[0]), 0x010101u);
}

}  // namespace
}  // namespace lvk
