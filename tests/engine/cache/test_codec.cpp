// The picture bit code and the zlib form: exact bits of small cases, round trips of many
// kinds of palette picture, and damaged data refused without reading past its end.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/cache/bit_cursor.h"
#include "engine/cache/codec.h"
#include "engine/pictures/current_picture.h"
#include "picture_fixture.h"

namespace lvk {
namespace {

using testing::Load;
using testing::MakePlain;
using testing::PlainPicture;
using testing::Scramble;
using testing::Take;

// An independent writer of the expected bit stream: values least significant bit first.
struct BitList {
    // One entry per bit, each 0 or 1, in the order the bits were put.
    std::vector<int> bits;
    // Appends the n lowest bits of v, lowest first, and returns the list so calls chain; put(3, 6)
    // appends 0, 1, 1.
    BitList& put(int n, uint32_t v) {
        for (int i = 0; i < n; ++i) bits.push_back((v >> i) & 1);
        return *this;
    }
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out((bits.size() + 7) / 8, 0);
        // Bit i lands in byte i / 8 at position i % 8, so the first bit put is the lowest bit of
        // the first byte. The size rounds up, so 13 bits give 2 bytes, and the unused high bits of
        // the last byte stay zero.
        for (size_t i = 0; i < bits.size(); ++i) out[i / 8] |= static_cast<uint8_t>(bits[i] << (i % 8));
        return out;
    }
};

// A failed encode is recorded but the test goes on. The code is copied out of CodeBuffer because
// later encodes and decodes in the same test reuse it.
std::vector<uint8_t> Encoded() {
    const CurrentPicture& c = CurPic();
    EXPECT_EQ(EncodePicture(), 0);
    return std::vector<uint8_t>(c.CodeBuffer, c.CodeBuffer + c.CodeLength);
}

// Decodes from a block of exactly the code's size, so that a read past its end is an
// AddressSanitizer error.
int32_t DecodeExact(const std::vector<uint8_t>& code, size_t* consumed = nullptr) {
    // The copy has exactly the code's length, so the decoder's input has no slack after the last
    // byte.
    std::vector<uint8_t> exact(code);
    return DecodePicture(exact.data(), exact.size(), consumed);
}

TEST(BitsFor, Widths) {
    struct Case {
        uint32_t v;
        int bits;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {255, 8}, {256, 9}, {65535, 16}, {65536, 17}};
    for (auto c : cases) EXPECT_EQ(BitsFor(c.v), c.bits) << c.v;
}

TEST(BitCursor, ReaderNeverPassesTheEnd) {
    // 24 bits in all.
    const uint8_t data[3] = {0xFF, 0x0F, 0xA5};
    BitReader r;
    r.SetBitCursor(data, 3);
    // The first 12 bits, lowest first, are all 8 bits of 0xFF and the low nibble of 0x0F.
    EXPECT_EQ(r.GetBits(12), 0xFFFu);
    // The high nibble of 0x0F gives 0 in the low half, and the low nibble of 0xA5 gives 5 in the
    // high half, so the value is 0x50. After this read, 20 of 24 bits are used.
    EXPECT_EQ(r.GetBits(8), 0x50u);
    EXPECT_FALSE(r.Overrun());
    // A read longer than what is left yields 0 rather than the 4 remaining bits, and it sets the
    // overrun flag.
    EXPECT_EQ(r.GetBits(5), 0u);  // only 4 bits left
    EXPECT_TRUE(r.Overrun());
}

TEST(BitCode, FourEqualPixelsAreOneRun) {
    Load(MakePlain(4, 1, 0, [](int, int) { return uint8_t{1}; }));
    // The palette is set after Load, so these two entries and the count replace whatever the
    // fixture stored.
    CurPic().Palette.Entries[0] = {0, 0, 0, 0};
    CurPic().Palette.Entries[1] = {255, 255, 255, 0};
    CurPic().Palette.Count = 2;
    // P, K, table (0, 255), palette indices (W = 1), R = 1 and the length 4 (L = 4),
    // one run code P + 0 (C = 2), the index 1 (E = 2).
    BitList want;
    want.put(8, 2).put(8, 2).put(8, 0).put(8, 255);
    // Each entry is written as three W-bit indices into the component table, and the fourth field
    // is not coded. Entry 0 is 0, 0, 0; entry 1 is 1, 1, 1.
    want.put(1, 0).put(1, 0).put(1, 0).put(1, 1).put(1, 1).put(1, 1);
    // Codes of P and up mark runs, and codes below P are literal palette indices. In all three
    // exact-bit tests, C equals BitsFor(P + R): BitsFor(3) = 2 here, BitsFor(7) = 3 and BitsFor(4)
    // = 3 below.
    want.put(4, 1).put(4, 4).put(2, 2).put(2, 1);
    EXPECT_EQ(Encoded(), want.bytes());
}

TEST(BitCode, AlternatingPairsThenLiteral) {
    const uint8_t row[9] = {0, 1, 0, 1, 0, 1, 0, 1, 5};
    PlainPicture p = MakePlain(9, 1, 6, [&](int x, int) { return row[x]; });
    // Only the first component varies, and it equals the index, so entry i is coded as the table
    // indices i, 0, 0.
    for (int i = 0; i < 6; ++i) p.palette[i] = PaletteEntry{static_cast<uint8_t>(i), 0, 0, 0};
    Load(p);
    // Components 0..5 in order (K = 6, W = 3); L = 5; one run length 9 + 4 = 13;
    // C = BitsFor(1 + 6) = 3, E = BitsFor(6) = 3.
    BitList want;
    want.put(8, 6).put(8, 6);
    for (int v = 0; v < 6; ++v) want.put(8, static_cast<uint32_t>(v));
    for (int i = 0; i < 6; ++i) want.put(3, static_cast<uint32_t>(i)).put(3, 0).put(3, 0);
    // R = 1 and the run length 13, each in L = 5 bits.
    want.put(5, 1).put(5, 13);
    want.put(3, 6).put(3, 0).put(3, 1);  // run code, the pair 0, 1
    want.put(3, 5);                      // literal 5
    EXPECT_EQ(Encoded(), want.bytes());
}

TEST(BitCode, TwoEqualPixelsAreTwoLiterals) {
    PlainPicture p = MakePlain(2, 1, 4, [](int, int) { return uint8_t{3}; });
    // Components 0, 10, 20 and 30 make a table of K = 4, so each palette index takes W = 2 bits.
    for (int i = 0; i < 4; ++i) p.palette[i] = PaletteEntry{static_cast<uint8_t>(10 * i), 0, 0, 0};
    Load(p);
    // K = 4 (0, 10, 20, 30), W = 2; L = 3; R = 0; C = BitsFor(4) = 3.
    BitList want;
    want.put(8, 4).put(8, 4);
    for (int v : {0, 10, 20, 30}) want.put(8, static_cast<uint32_t>(v));
    for (int i = 0; i < 4; ++i) want.put(2, static_cast<uint32_t>(i)).put(2, 0).put(2, 0);
    // R = 0 in L = 3 bits, then the pixel index 3 twice as literals, since no run is defined.
    want.put(3, 0).put(3, 3).put(3, 3);
    EXPECT_EQ(Encoded(), want.bytes());
}

struct RoundTripCase {
    const char* name;
    PlainPicture picture;
};

std::vector<RoundTripCase> RoundTripCases() {
    // A fixed seed makes every call build the same pictures, so both round-trip tests cover the
    // same data.
    std::mt19937 rng(7);
    auto random = [&](int colours) {
        return [&rng, colours](int, int) { return static_cast<uint8_t>(rng() % colours); };
    };
    auto runs = [&](int colours) {
        // Runs of 1 to 40 pixels, restarting at every row.
        return [&rng, colours, left = 0, value = uint8_t{0}, lastY = -1](int, int y) mutable {
            // A new run starts when the last one is used up or when y differs from the previous
            // call's row. Its length is 1 to 40, and its value is below colours.
            if (left == 0 || y != lastY) {
                left = 1 + static_cast<int>(rng() % 40);
                value = static_cast<uint8_t>(rng() % colours);
                lastY = y;
            }
            --left;
            return value;
        };
    };
    // The value alternates 3 and 7 along x, and the phase flips every three rows. One is added in
    // every second 50-pixel band, so values stay within 3, 4, 7 and 8, all below the palette's 9
    // entries.
    auto dither = [](int x, int y) { return static_cast<uint8_t>(((x + y / 3) % 2 == 0 ? 3 : 7) + (x / 50 % 2)); };

    std::vector<RoundTripCase> cases;
    cases.push_back({"one_pixel", MakePlain(1, 1, 1, [](int, int) { return uint8_t{0}; })});
    // A single pixel that uses the last index of a full 256-entry palette.
    cases.push_back({"one_pixel_of_256_entries", MakePlain(1, 1, 256, [](int, int) { return uint8_t{255}; })});
    cases.push_back({"two_colours_odd_width", MakePlain(13, 7, 2, random(2))});
    cases.push_back({"one_bit_runs", MakePlain(37, 11, 2, runs(2))});
    cases.push_back({"four_bit_random", MakePlain(33, 9, 16, random(16))});
    cases.push_back({"four_bit_runs", MakePlain(99, 5, 16, runs(16))});
    cases.push_back({"eight_bit_random", MakePlain(101, 17, 256, random(256))});
    cases.push_back({"eight_bit_runs", MakePlain(203, 20, 200, runs(200))});
    cases.push_back(
        {"all_256_colours_used", MakePlain(256, 3, 256, [](int x, int) { return static_cast<uint8_t>(x); })});
    cases.push_back({"255_colours_used", MakePlain(255, 2, 255, [](int x, int) { return static_cast<uint8_t>(x); })});
    cases.push_back({"dithered_areas", MakePlain(150, 12, 9, dither)});
    cases.push_back(
        {"row_end_alternation", MakePlain(4, 2, 2, [](int x, int) { return static_cast<uint8_t>(x % 2); })});
    cases.push_back(
        {"five_wide_alternation", MakePlain(5, 3, 2, [](int x, int) { return static_cast<uint8_t>(x % 2); })});
    cases.push_back({"vertical_stripes", MakePlain(3, 40, 3, [](int x, int) { return static_cast<uint8_t>(x); })});
    cases.push_back({"one_column", MakePlain(1, 50, 5, random(5))});
    cases.push_back({"long_row", MakePlain(5001, 2, 7, runs(7))});
    // As wide as the pictures' bound lets a picture be (lumvatek/picture_limits.h).
    cases.push_back({"widest_row", MakePlain(static_cast<int>(kLvMaxPictureSide), 1, 3,
                                             [](int x, int) { return static_cast<uint8_t>(x < 10000 ? 1 : x % 3); })});
    // Every component value 0..255 occurs: a component table of 256 values.
    PlainPicture all = MakePlain(64, 4, 128, random(128));
    // Red takes the even values 0..254 and green the odd ones 1..255, so together they cover all
    // 256 component values.
    for (int i = 0; i < 128; ++i)
        all.palette[i] = PaletteEntry{static_cast<uint8_t>(2 * i), static_cast<uint8_t>(2 * i + 1), 0, 0};
    cases.push_back({"256_component_values", all});
    PlainPicture both = MakePlain(256, 2, 256, [](int x, int) { return static_cast<uint8_t>(x); });
    // Red and green each run through all 256 values. Blue wraps modulo 256, as i * 7 is cast to a
    // byte.
    for (int i = 0; i < 256; ++i)
        both.palette[i] =
            PaletteEntry{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7), 0};
    cases.push_back({"256_entries_and_256_values", both});
    return cases;
}

TEST(BitCode, RoundTrips) {
    for (const RoundTripCase& c : RoundTripCases()) {
        SCOPED_TRACE(c.name);
        Load(c.picture);
        std::vector<uint8_t> code = Encoded();
        ASSERT_FALSE(code.empty());
        Scramble();
        size_t consumed = 0;
        ASSERT_EQ(DecodeExact(code, &consumed), 0);
        // The decoder must report that it read the whole code, no more and no less.
        EXPECT_EQ(consumed, code.size());
        EXPECT_EQ(Take(), c.picture);
    }
}

TEST(ZlibForm, RoundTripsAtEveryLevel) {
    for (const RoundTripCase& c : RoundTripCases()) {
        // Each case is compressed at a fast, the default and the strongest zlib level.
        for (int level : {1, 6, 9}) {
            SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(level));
            Load(c.picture);
            ASSERT_EQ(DeflatePicture(level), 0);
            // The record is copied out before Scramble and the inflate run.
            std::vector<uint8_t> code(CurPic().CodeBuffer, CurPic().CodeBuffer + CurPic().CodeLength);
            Scramble();
            ASSERT_EQ(InflatePicture(code.data(), code.size()), 0);
            // LastLength after inflating equals the record's full size.
            EXPECT_EQ(CurPic().LastLength, code.size());
            EXPECT_EQ(Take(), c.picture);
        }
    }
}

// A picture of many colours and no runs needs a header far larger than a fixed spare.
TEST(BitCode, ManyColoursNoRunsFitTheCodeBuffer) {
    // The pixels are 0, 100 and 200, with no two alike, so no runs form. Components i, i + 85 and
    // i + 170 wrap modulo 256, and all 256 values occur.
    PlainPicture p = MakePlain(3, 1, 256, [](int x, int) { return static_cast<uint8_t>(x * 100); });
    for (int i = 0; i < 256; ++i)
        p.palette[i] =
            PaletteEntry{static_cast<uint8_t>(i), static_cast<uint8_t>(i + 85), static_cast<uint8_t>(i + 170), 0};
    Load(p);
    std::vector<uint8_t> code = Encoded();
    // The code must be larger than 763 bytes, and it is then decoded from a block of exactly that
    // size.
    EXPECT_GT(code.size(), 760u + 3u);
    Scramble();
    ASSERT_EQ(DecodeExact(code), 0);
    EXPECT_EQ(Take(), p);
}

TEST(Codec, PicturesThatCannotBeCoded) {
    struct Case {
        const char* name;
        int width, height, colours;
        uint8_t flags;
    } cases[] = {
        {"zero_width", 0, 5, 2, 0},
        {"zero_height", 5, 0, 2, 0},
        {"empty_palette", 4, 4, 0, 0},
        {"true_colour", 4, 4, 2, kPicTrueColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every pixel is index 0, so only size, palette and flags decide the refusal.
        PlainPicture p = MakePlain(c.width, c.height, c.colours, [](int, int) { return uint8_t{0}; });
        p.flags = c.flags;
        Load(p);
        EXPECT_EQ(EncodePicture(), kErrCannotCode);
        EXPECT_EQ(DeflatePicture(6), kErrCannotCode);
    }
    // A pixel that points past the palette.
    Load(MakePlain(4, 1, 2, [](int x, int) { return static_cast<uint8_t>(x); }));
    // Indices 2 and 3 lie past a palette of 2 entries.
    EXPECT_EQ(EncodePicture(), kErrCannotCode);
}

TEST(Codec, DecodingNeedsASize) {
    Load(MakePlain(6, 2, 3, [](int x, int) { return static_cast<uint8_t>(x % 3); }));
    std::vector<uint8_t> code = Encoded();
    // First the width alone is zero, then the height alone.
    for (auto [w, h] : {std::pair{0, 2}, std::pair{6, 0}}) {
        CurPic().Header.Width = static_cast<uint16_t>(w);
        CurPic().Header.Height = static_cast<uint16_t>(h);
        // The same bytes are refused by the bit decoder and by the zlib reader while the header's
        // size has a zero side.
        EXPECT_EQ(DecodeExact(code), kErrCodeDamaged);
        EXPECT_EQ(InflatePicture(code.data(), code.size()), kErrZlibForm);
    }
}

TEST(BitCode, EveryTruncationIsRefused) {
    std::mt19937 rng(3);
    // The first 10 columns are index 4, so each row starts with a run; the rest is random below
    // 11.
    PlainPicture p = MakePlain(29, 6, 11, [&](int x, int) { return static_cast<uint8_t>(x < 10 ? 4 : rng() % 11); });
    Load(p);
    std::vector<uint8_t> code = Encoded();
    // Every proper prefix, from 0 bytes to all but the last byte, is decoded from a block of
    // exactly that length. The picture is reloaded before each try.
    for (size_t n = 0; n < code.size(); ++n) {
        Load(p);
        std::vector<uint8_t> cut(code.begin(), code.begin() + static_cast<long>(n));
        EXPECT_EQ(DecodePicture(cut.data(), cut.size(), nullptr), kErrCodeDamaged) << n << " bytes";
    }
}

TEST(BitCode, DamagedBytesNeverEscapeTheBuffers) {
    std::mt19937 rng(11);
    PlainPicture p = MakePlain(40, 8, 20, [&](int, int) { return static_cast<uint8_t>(rng() % 20); });
    Load(p);
    std::vector<uint8_t> code = Encoded();
    int refused = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        std::vector<uint8_t> bad(code);
        // XOR with a value from 1 to 255 always changes the chosen byte.
        bad[rng() % bad.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
        Load(p);
        int32_t r = DecodePicture(bad.data(), bad.size(), nullptr);
        ASSERT_TRUE(r == 0 || r == kErrCodeDamaged) << r;
        refused += r != 0;
        if (r == 0) {
            // A damaged code that is still accepted must yield only indices inside the palette.
            for (uint8_t v : Take().pixels) ASSERT_LT(v, CurPic().Palette.Count);
        }
    }
    // At least one of the 2000 damaged codes is caught.
    EXPECT_GT(refused, 0);
}

TEST(ZlibForm, DamagedRecordsAreRefused) {
    PlainPicture p = MakePlain(30, 5, 4, [](int x, int y) { return static_cast<uint8_t>((x * y) % 4); });
    Load(p);
    ASSERT_EQ(DeflatePicture(6), 0);
    const std::vector<uint8_t> code(CurPic().CodeBuffer, CurPic().CodeBuffer + CurPic().CodeLength);

    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    };
    std::vector<Case> cases;
    // The record's first byte holds the palette entry count, as the two cases below rely on.
    cases.push_back({"count_only", {code[0]}});
    cases.push_back({"last_byte_missing", {code.begin(), code.end() - 1}});
    cases.push_back({"half", {code.begin(), code.begin() + static_cast<long>(code.size() / 2)}});
    std::vector<uint8_t> flipped(code);
    // Bit 6 of the middle byte is flipped.
    flipped[code.size() / 2] ^= 0x40;
    cases.push_back({"flipped_byte", flipped});
    std::vector<uint8_t> checksum(code);
    // Only the record's last byte is changed.
    checksum.back() ^= 1;
    cases.push_back({"wrong_checksum", checksum});
    std::vector<uint8_t> fewer(code);
    fewer[0] = 3;  // one palette entry less than stored: the stream holds a byte too many
    cases.push_back({"stream_too_long", fewer});
    std::vector<uint8_t> more(code);
    more[0] = 5;
    cases.push_back({"stream_too_short", more});
    // Bytes of the same length that are not a zlib stream at all.
    std::vector<uint8_t> garbage(code.size(), 0x77);
    cases.push_back({"not_zlib", garbage});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(p);
        // An exact-size copy, as with DecodeExact.
        std::vector<uint8_t> exact(c.data);
        EXPECT_EQ(InflatePicture(exact.data(), exact.size()), kErrZlibForm);
    }
}

TEST(ZlibForm, LevelsAboveNineAreNine) {
    PlainPicture p = MakePlain(17, 3, 5, [](int x, int) { return static_cast<uint8_t>(x % 5); });
    Load(p);
    ASSERT_EQ(DeflatePicture(9), 0);
    std::vector<uint8_t> nine(CurPic().CodeBuffer, CurPic().CodeBuffer + CurPic().CodeLength);
    // Level 0x1FF must give bytes identical to level 9. The level-9 output was copied first
    // because CodeBuffer is reused.
    ASSERT_EQ(DeflatePicture(0x1FF), 0);
    std::vector<uint8_t> high(CurPic().CodeBuffer, CurPic().CodeBuffer + CurPic().CodeLength);
    EXPECT_EQ(nine, high);
}

}  // namespace
}  // namespace lvk
