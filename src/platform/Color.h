#pragma once

#include "tarveno_export.h"
// Colours as 0x00BBGGRR: the low byte is red. A value with the high bit set
// (0x80000000 | index) names a system colour, resolved through one fixed
// table so that screen and paper agree on every machine.

#include <QString>
#include <cstdint>

namespace tarveno {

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

// The fixed system-colour table (the Windows 7 default scheme, as RGB):
//   clScrollBar 200,200,200          clBackground 0,0,0
//   clActiveCaption 153,180,209      clInactiveCaption 191,205,219
//   clMenu 240,240,240               clWindow 255,255,255
//   clWindowFrame 100,100,100        clMenuText, clWindowText, clCaptionText 0,0,0
//   clActiveBorder 180,180,180       clInactiveBorder 244,247,252
//   clAppWorkSpace 171,171,171       clHighlight 51,153,255
//   clHighlightText 255,255,255      clBtnFace 240,240,240
//   clBtnShadow 160,160,160          clGrayText 109,109,109
//   clBtnText 0,0,0                  clInactiveCaptionText 0,0,0
//   clBtnHighlight 255,255,255       cl3DDkShadow 105,105,105
//   cl3DLight 227,227,227            clInfoText 0,0,0
//   clInfoBk 255,255,225             index 25 0,0,0
//   clHotLight 0,102,204             clGradientActiveCaption 185,209,234
//   clGradientInactiveCaption 215,228,242
//   clMenuHighlight 51,153,255       clMenuBar 240,240,240
// Indexes past the table resolve to black.
//
// Resolves system colours through the fixed table; other values are masked
// to their low three bytes. clNone and clDefault resolve to white.
TARVENO_EXPORT TColor ColorToRGB(TColor color);

// The colour's name ("clRed", "clBtnFace", "clNone") when it has one, else
// "$" and eight hexadecimal digits ("$00123456"). Colours with two names
// (clSilver/clLtGray, clGray/clDkGray) give the first.
TARVENO_EXPORT QString ColorToString(TColor color);
// Reads a colour name (case-insensitive; clLtGray and clDkGray included) or
// a 32-bit number: decimal, "$" or "0x" hexadecimal, with an optional sign
// and surrounding blanks ("$00FF0000", "255", "0x80000005", "-1").
// Raises EConvertError ("'text' is not a valid integer value") for any
// other text.
TARVENO_EXPORT TColor StringToColor(const QString &text);
// As StringToColor, answering false (and leaving `color` alone) instead of
// raising.
TARVENO_EXPORT bool IdentToColor(const QString &ident, TColor &color);

// HLS on the shell's integer scale: hue, luminance and saturation 0..240.
// Grey has saturation 0 and hue 160. Conversions round as the classic
// integer algorithm does, so RGB -> HLS -> RGB can be off by one per channel.
constexpr int HLSMAX = 240;
TARVENO_EXPORT void ColorRGBToHLS(TColor rgb, int &hue, int &luminance, int &saturation);
TARVENO_EXPORT TColor ColorHLSToRGB(int hue, int luminance, int saturation);

// Changes the luminance of a colour, keeping hue and saturation. `n` is in
// tenths of a percent of the luminance range (1000 = the whole 0..240).
// With `fScale` false the luminance moves by n/1000 of the range. With
// `fScale` true the change is scaled to the room left: a positive n moves
// n/1000 of the way to white (L + (240 - L) * n / 1000), a negative n
// n/1000 of the way to black (L + L * n / 1000). The result is clamped to
// 0..240. n = 0 answers the colour unchanged. System colours are resolved
// first.
TARVENO_EXPORT TColor ColorAdjustLuma(TColor rgb, int n, bool fScale);

} // namespace tarveno
