#pragma once
// Colours as 0x00BBGGRR: the low byte is red. A value with the high bit set
// (0x80000000 | index) names a system colour, resolved through one fixed
// table so that screen and paper agree on every machine.

#include <QString>
#include <cstdint>

using TColor = std::int32_t;

constexpr TColor RGB(int r, int g, int b)
{
    return TColor((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(TColor c) { return int(c) & 0xFF; }
constexpr int GetGValue(TColor c) { return (int(c) >> 8) & 0xFF; }
constexpr int GetBValue(TColor c) { return (int(c) >> 16) & 0xFF; }

// Named colours.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// System colours: 0x80000000 | index.
constexpr TColor clSystemColor = TColor(0x80000000u);
constexpr TColor clScrollBar = TColor(0x80000000u | 0);
constexpr TColor clBackground = TColor(0x80000000u | 1);
constexpr TColor clActiveCaption = TColor(0x80000000u | 2);
constexpr TColor clInactiveCaption = TColor(0x80000000u | 3);
constexpr TColor clMenu = TColor(0x80000000u | 4);
constexpr TColor clWindow = TColor(0x80000000u | 5);
constexpr TColor clWindowFrame = TColor(0x80000000u | 6);
constexpr TColor clMenuText = TColor(0x80000000u | 7);
constexpr TColor clWindowText = TColor(0x80000000u | 8);
constexpr TColor clCaptionText = TColor(0x80000000u | 9);
constexpr TColor clActiveBorder = TColor(0x80000000u | 10);
constexpr TColor clInactiveBorder = TColor(0x80000000u | 11);
constexpr TColor clAppWorkSpace = TColor(0x80000000u | 12);
constexpr TColor clHighlight = TColor(0x80000000u | 13);
constexpr TColor clHighlightText = TColor(0x80000000u | 14);
constexpr TColor clBtnFace = TColor(0x80000000u | 15);
constexpr TColor clBtnShadow = TColor(0x80000000u | 16);
constexpr TColor clGrayText = TColor(0x80000000u | 17);
constexpr TColor clBtnText = TColor(0x80000000u | 18);
constexpr TColor clInactiveCaptionText = TColor(0x80000000u | 19);
constexpr TColor clBtnHighlight = TColor(0x80000000u | 20);
constexpr TColor cl3DDkShadow = TColor(0x80000000u | 21);
constexpr TColor cl3DLight = TColor(0x80000000u | 22);
constexpr TColor clInfoText = TColor(0x80000000u | 23);
constexpr TColor clInfoBk = TColor(0x80000000u | 24);
constexpr TColor clHotLight = TColor(0x80000000u | 26);
constexpr TColor clGradientActiveCaption = TColor(0x80000000u | 27);
constexpr TColor clGradientInactiveCaption = TColor(0x80000000u | 28);
constexpr TColor clMenuHighlight = TColor(0x80000000u | 29);
constexpr TColor clMenuBar = TColor(0x80000000u | 30);

// Resolves system colours through the fixed table; other values are masked
// to their low three bytes. clNone and clDefault resolve to white.
TColor ColorToRGB(TColor color);

// "clRed" for a named or system colour, else "$" and eight hexadecimal digits.
QString ColorToString(TColor color);
// Reads a colour name (case-insensitive) or a number ("$00FF0000", "255",
// "0x..."). Raises EConvertError for any other text.
TColor StringToColor(const QString &text);
// As StringToColor, answering false instead of raising.
bool IdentToColor(const QString &ident, TColor &color);

// Changes the luminance of a colour in HLS space (0..240). With
// `percent` true, `luma` is tenths of a percent of the current luminance,
// else an absolute step in the 0..240 scale.
TColor ColorAdjustLuma(TColor rgb, int luma, bool percent);
void ColorRGBToHLS(TColor rgb, int &hue, int &luminance, int &saturation);
TColor ColorHLSToRGB(int hue, int luminance, int saturation);
