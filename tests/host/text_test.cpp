// SPDX-License-Identifier: MIT
// Text in the built-in font: glyph pixels on the baseline, the pen after
// the text, the background box of image text, two-byte codes, characters
// the font lacks, and glyph blits with character records of their own.
#include "draw_fixture.h"

namespace {

class Text : public DrawTest {
protected:
    GCPtr gc = nullptr;
    void SetUp() override {
        DrawTest::SetUp();
        start(16, 16);
        gc = gcWith(kWhite);
        x15host::GCValues v;
        v.background = kRed;
        x15host::changeGC(gc, GCBackground, v);
    }
    void TearDown() override {
        x15host::freeGC(gc);
        DrawTest::TearDown();
    }
    DrawablePtr rootDrawable() { return &root()->drawable; }
};

TEST_F(Text, PolyTextDrawsGlyphsAndReturnsThePen) {
    const FontPtr f = x15host::builtinFont();
    EXPECT_EQ(gc->font, f) << "every GC starts with the built-in font";
    EXPECT_EQ(FONTASCENT(f), 11);
    EXPECT_EQ(FONTDESCENT(f), 2);
    int end = 0;
    ASSERT_EQ(x15host::polyText8(rootDrawable(), gc, 1, 12, "Hi", &end), Success);
    EXPECT_EQ(end, 13);
    EXPECT_EQ(screenPicture(kRGBW), kHiAt1x12);
}

TEST_F(Text, TwoByteCodesAndMissingCharacters) {
    int end = 0;
    // Row 0 holds the font; 0x0148 ('H' in row 1) and 0x01 are not in it and
    // show as the default character, a space that still moves the pen.
    ASSERT_EQ(x15host::polyText16(rootDrawable(), gc, -5, 12, {0x0148, 'H', 'i'}, &end), Success);
    EXPECT_EQ(end, 13);
    ASSERT_EQ(x15host::polyText8(rootDrawable(), gc, 20, 12, std::string("\x01", 1), &end), Success);
    EXPECT_EQ(end, 26);
    EXPECT_EQ(screenPicture(kRGBW), kHiAt1x12);
}

// The box runs from the font's ascent above the baseline to its descent
// below, over the characters' widths.
TEST_F(Text, ImageTextFillsItsBoxWithTheBackground) {
    ASSERT_EQ(x15host::imageText8(rootDrawable(), gc, 2, 12, "T"), Success);
    Picture expected(16, "................");
    for (int y = 1; y < 14; ++y) expected[size_t(y)] = "..rrrrrr........";
    expected[5] = "..#####r........";
    for (int y = 6; y < 12; ++y) expected[size_t(y)] = "..rr#rrr........";
    EXPECT_EQ(screenPicture(kRGBW), expected);
    ASSERT_EQ(x15host::imageText16(rootDrawable(), gc, 2, 12, {'T'}), Success);
    EXPECT_EQ(screenPicture(kRGBW), expected);
}

// A 2 x 3 glyph with left bearing 1, ascent 2 and descent 1, advancing 4.
TEST_F(Text, GlyphBltUsesTheRecordsMetrics) {
    static char bits[] = {char(0x80), 0, 0, 0, char(0x40), 0, 0, 0, char(0xC0), 0, 0, 0};
    CharInfoRec ci{{1, 3, 4, 2, 1, 0}, bits};
    ASSERT_EQ(x15host::polyGlyphBlt(rootDrawable(), gc, 3, 5, {&ci, &ci}), Success);
    EXPECT_EQ(screenPicture(0, 3, 12, 3, kRGBW), (Picture{"....#...#...", ".....#...#..", "....##..##.."}));
    ASSERT_EQ(x15host::imageGlyphBlt(rootDrawable(), gc, 10, 14, {&ci}), Success);
    EXPECT_EQ(screenPicture(8, 2, 8, 1, kRGBW)[0], "........");
    EXPECT_EQ(screenPicture(8, 3, 8, 1, kRGBW)[0], "#.rrrr..") << "the box spans the font's ascent";
    EXPECT_EQ(screenPicture(8, 12, 8, 4, kRGBW), (Picture{"..r#rr..", "..rr#r..", "..r##r..", "..rrrr.."}));
}

}  // namespace
