/*
 * Checks the colour functions against tables of exact results: a TColor is resolved to plain RGB,
 * written as text and read back, and made lighter or darker through its hue, luma and saturation.
 * Red sits in the low byte, so clBlue is $00FF0000, and values such as $8000000F are system
 * colours, which are resolved before any calculation. The expected numbers include the integer
 * rounding, so a formula that is off by one step fails here.
 */
#include "Color.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

using namespace tarveno;

TEST(Color, ColorToRGBResolvesSystemColoursThroughTheFixedTable)
{
    // No input is refused: an index past the table gives black, and clNone and clDefault give
    // white.
    struct Case {
        TColor in;
        TColor out;
    } cases[] = {
        {clBtnFace, RGB(240, 240, 240)},
        {clWindow, RGB(255, 255, 255)},
        {clWindowText, RGB(0, 0, 0)},
        {clHighlight, RGB(51, 153, 255)},
        {clBtnShadow, RGB(160, 160, 160)},
        {clInfoBk, RGB(255, 255, 225)},
        {clMenuBar, RGB(240, 240, 240)},
        {TColor(0x80000000u | 200), clBlack}, // past the table
        {clRed, clRed},
        {TColor(0x12345678), TColor(0x345678)}, // high byte dropped
        {clNone, clWhite},
        {clDefault, clWhite},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColorToRGB(c.in), c.out) << std::hex << c.in;
}

TEST(Color, ColorToStringAndBack)
{
    // Each row is checked in both directions, so an alias cannot stand here: clLtGray would be
    // written as clSilver. A value without a name is written as $ and eight hex digits.
    struct Case {
        TColor color;
        const char *text;
    } cases[] = {
        {clBlack, "clBlack"},
        {clRed, "clRed"},
        {clBlue, "clBlue"},
        {clSilver, "clSilver"}, // also clLtGray: the first name wins
        {clGray, "clGray"},
        {clWhite, "clWhite"},
        {clMoneyGreen, "clMoneyGreen"},
        {clMedGray, "clMedGray"},
        {clBtnFace, "clBtnFace"},
        {cl3DDkShadow, "cl3DDkShadow"},
        {clMenuHighlight, "clMenuHighlight"},
        {clNone, "clNone"},
        {clDefault, "clDefault"},
        {TColor(0x00123456), "$00123456"},
        {TColor(0x00ABCDEF), "$00ABCDEF"},
        {TColor(0x80000019), "$80000019"}, // system index without a name
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ColorToString(c.color), QString::fromLatin1(c.text));
        EXPECT_EQ(StringToColor(QString::fromLatin1(c.text)), c.color) << c.text;
    }
}

TEST(Color, StringToColorReadsNamesAnyCaseAndNumbers)
{
    // Numbers may have blanks around them, names may not: "  16711680 " is read, " clRed" is
    // rejected in the next test.
    struct Case {
        const char *text;
        TColor color;
    } cases[] = {
        {"clred", clRed},
        {"CLBTNFACE", clBtnFace},
        {"clLtGray", clSilver},
        {"clDkGray", clGray},
        {"cLwHiTe", clWhite},
        {"clBlack", clBlack},
        {"clWindowText", clWindowText},
        {"255", 255},
        {"  16711680 ", clBlue},
        {"$00FF0000", clBlue},
        {"$ff", 255},
        {"0x10", 16},
        {"0XFF00", 0xFF00},
        {"$80000005", clWindow},
        {"-1", TColor(-1)},
        {"-2147483648", TColor(0x80000000u)},
        {"2147483647", TColor(0x7FFFFFFF)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StringToColor(QString::fromLatin1(c.text)), c.color) << c.text;
    // Letters that fold to ASCII ones match as they fold: the Kelvin sign.
    EXPECT_EQ(StringToColor(QStringLiteral("clBlac\u212A")), clBlack);
}

TEST(Color, StringToColorRejectsOtherText)
{
    // The literal with \xc3\xa9 is split before its d because a hex escape takes every hex digit
    // that follows, and d is one.
    for (const char *text : {"", "red", "clRedd", "clRe", "cl", "c", "clRed ", " clRed", "clR\xc3\xa9" "d", "$", "0x", "12a",
                             "$1G", "2147483648", "$100000000", "1.5"}) {
        EXPECT_THROW(StringToColor(QString::fromUtf8(text)), EConvertError) << text;
        // No text in the list means clLime, so finding it afterwards shows that a failed lookup
        // leaves the output alone.
        TColor c = clLime;
        EXPECT_FALSE(IdentToColor(QString::fromUtf8(text), c)) << text;
        EXPECT_EQ(c, clLime);
    }
    try {
        StringToColor(QStringLiteral("blau"));
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'blau' is not a valid integer value"));
    }
}

TEST(Color, RGBToHLSOnTheShellScale)
{
    // All three values run to 240. For RGB(100, 150, 200), L is (100 + 200) * 240 / 510 = 141.2,
    // so 141, and S is 100 * 240 / (510 - 300) = 114.3, so 114. Greys have no hue of their own and
    // report 160, the same as blue.
    struct Case {
        TColor rgb;
        int h, l, s;
    } cases[] = {
        {clRed, 0, 120, 240},
        {clLime, 80, 120, 240},
        {clBlue, 160, 120, 240},
        {clYellow, 40, 120, 240},
        {clWhite, 160, 240, 0},
        {clBlack, 160, 0, 0},
        {RGB(128, 128, 128), 160, 120, 0},
        {RGB(128, 0, 0), 0, 60, 240},
        {RGB(255, 128, 128), 0, 180, 240},
        {RGB(100, 150, 200), 140, 141, 114},
        {clBtnFace, 160, 226, 0}, // system colours are resolved first
    };
    for (const Case &c : cases) {
        // -1 is outside the scale, so an output left unset fails.
        int h = -1, l = -1, s = -1;
        ColorRGBToHLS(c.rgb, h, l, s);
        EXPECT_EQ(h, c.h) << std::hex << c.rgb;
        EXPECT_EQ(l, c.l) << std::hex << c.rgb;
        EXPECT_EQ(s, c.s) << std::hex << c.rgb;
    }
}

TEST(Color, HLSToRGB)
{
    EXPECT_EQ(ColorHLSToRGB(0, 120, 240), clRed);
    EXPECT_EQ(ColorHLSToRGB(80, 120, 240), clLime);
    EXPECT_EQ(ColorHLSToRGB(160, 120, 240), clBlue);
    EXPECT_EQ(ColorHLSToRGB(160, 240, 0), clWhite);
    // With saturation 0 the hue plays no part: 180 * 255 / 240 = 191.25 gives 191 in each channel.
    EXPECT_EQ(ColorHLSToRGB(0, 180, 0), RGB(191, 191, 191));
    EXPECT_EQ(ColorHLSToRGB(0, 180, 240), RGB(255, 128, 128));
    EXPECT_EQ(ColorHLSToRGB(140, 141, 114), RGB(100, 150, 200));
}

TEST(Color, AdjustLumaScaledMovesTowardsWhiteOrBlack)
{
    // Grey 128 has L = 120: +500 goes half the way to 240, -500 half to 0.
    const TColor grey = RGB(128, 128, 128);
    EXPECT_EQ(ColorAdjustLuma(grey, 500, true), RGB(191, 191, 191));  // L 180
    // 60 * 255 / 240 is 63.75 and 63 is expected: for a grey the fraction is dropped, not rounded.
    EXPECT_EQ(ColorAdjustLuma(grey, -500, true), RGB(63, 63, 63));    // L 60
    EXPECT_EQ(ColorAdjustLuma(grey, 100, true), RGB(140, 140, 140));  // L 132
    EXPECT_EQ(ColorAdjustLuma(clBlack, 1000, true), clWhite);
    EXPECT_EQ(ColorAdjustLuma(clWhite, -1000, true), clBlack);
    // Red (L 120): +100 gives L 132, hue and saturation kept.
    EXPECT_EQ(ColorAdjustLuma(clRed, 100, true), RGB(255, 26, 26));
    // A colour light already moves little: L 226 + (240 - 226) / 10 = 227.
    int h, l, s;
    ColorRGBToHLS(ColorAdjustLuma(clBtnFace, 100, true), h, l, s);
    EXPECT_EQ(l, 227);
}

TEST(Color, AdjustLumaUnscaledStepsByTheRange)
{
    // Unscaled, the step is in thousandths of the whole range of 240, wherever the colour stands:
    // 100 adds 24, and 144 * 255 / 240 = 153. A step of 1000 would take L to 360, hence the clamp.
    const TColor grey = RGB(128, 128, 128);
    EXPECT_EQ(ColorAdjustLuma(grey, 100, false), RGB(153, 153, 153)); // L 120 + 24
    EXPECT_EQ(ColorAdjustLuma(grey, -100, false), RGB(102, 102, 102)); // L 96
    EXPECT_EQ(ColorAdjustLuma(grey, 1000, false), clWhite);            // clamped
    EXPECT_EQ(ColorAdjustLuma(grey, -1000, false), clBlack);
}

TEST(Color, AdjustLumaByZeroKeepsTheColourExactly)
{
    // The HLS round trip is lossy; a zero step must not be.
    for (TColor c : {RGB(1, 2, 3), RGB(100, 150, 201), RGB(250, 13, 77), clBtnFace}) {
        // The expected value goes through ColorToRGB because a zero step still resolves a system
        // colour: clBtnFace comes back as RGB(240, 240, 240), not as its index.
        EXPECT_EQ(ColorAdjustLuma(c, 0, true), ColorToRGB(c));
        EXPECT_EQ(ColorAdjustLuma(c, 0, false), ColorToRGB(c));
    }
}
