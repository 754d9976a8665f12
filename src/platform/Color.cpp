/*
 * Converts colour values to plain RGB, to text and to hue, luminance and saturation, and back.
 * Reading text picks a path by the first letter: c leads to the name table, anything else straight
 * to the number parser. Writing text searches the same names and falls back to hexadecimal.
 * ColorAdjustLuma chains the rest: it resolves the colour, converts it to HLS, shifts the
 * luminance and converts back. The only state kept between calls is the list of ready-made name
 * strings, built on first use.
 */
#include "Color.h"

#include <utility>
#include <vector>

#include "Exceptions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

namespace tarveno {

namespace {

// Indexed by the low byte of a system colour.
constexpr std::array<TColor, 31> kSystemColors = {
    RGB(200, 200, 200), // clScrollBar
    RGB(0, 0, 0),       // clBackground
    RGB(153, 180, 209), // clActiveCaption
    RGB(191, 205, 219), // clInactiveCaption
    RGB(240, 240, 240), // clMenu
    RGB(255, 255, 255), // clWindow
    RGB(100, 100, 100), // clWindowFrame
    RGB(0, 0, 0),       // clMenuText
    RGB(0, 0, 0),       // clWindowText
    RGB(0, 0, 0),       // clCaptionText
    RGB(180, 180, 180), // clActiveBorder
    RGB(244, 247, 252), // clInactiveBorder
    RGB(171, 171, 171), // clAppWorkSpace
    RGB(51, 153, 255),  // clHighlight
    RGB(255, 255, 255), // clHighlightText
    RGB(240, 240, 240), // clBtnFace
    RGB(160, 160, 160), // clBtnShadow
    RGB(109, 109, 109), // clGrayText
    RGB(0, 0, 0),       // clBtnText
    RGB(0, 0, 0),       // clInactiveCaptionText
    RGB(255, 255, 255), // clBtnHighlight
    RGB(105, 105, 105), // cl3DDkShadow
    RGB(227, 227, 227), // cl3DLight
    RGB(0, 0, 0),       // clInfoText
    RGB(255, 255, 225), // clInfoBk
    RGB(0, 0, 0),       // 25: no colour
    RGB(0, 102, 204),   // clHotLight
    RGB(185, 209, 234), // clGradientActiveCaption
    RGB(215, 228, 242), // clGradientInactiveCaption
    RGB(51, 153, 255),  // clMenuHighlight
    RGB(240, 240, 240), // clMenuBar
};

struct ColorName {
    TColor color;
    const char *name;
};

// Order matters for ColorToString: the first name of a value wins.
constexpr ColorName kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
    // Accepted when read, never written.
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
};

// Every name starts with "cl", so a text that does not is a number.
constexpr bool namesStartWithCl()
{
    for (const ColorName &entry : kColorNames)
        if (entry.name[0] != 'c' || entry.name[1] != 'l')
            return false;
    return true;
}
// IdentToColor decides by the first letter whether to search the names, so an entry without the
// prefix could be written but not read back. The build stops instead.
static_assert(namesStartWithCl());

// `text` spelt as the ASCII `name` of length `n`, without regard to case.
bool asciiEqualIgnoringCase(const QString &text, const char *name, std::size_t n)
{
    // Equal lengths are required first, which keeps name[i] in bounds below and stops "clRe" from
    // matching "clRed".
    if (std::size_t(text.size()) != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t t = text[qsizetype(i)].unicode();
        const char16_t a = t >= u'A' && t <= u'Z' ? char16_t(t + 32) : t;
        const char c = name[i] >= 'A' && name[i] <= 'Z' ? char(name[i] + 32) : name[i];
        if (a != char16_t(c))
            return false;
    }
    return true;
}

// Leaves `color` untouched when nothing matches. The text is compared untrimmed, so a blank before
// or after a name prevents a match.
bool nameToColor(const QString &text, TColor &color)
{
    // A plan stores most colours by name, a few hundred thousand of them:
    // an ASCII text is matched letter by letter. Any other goes through
    // Unicode case folding, under which a few other letters equal ASCII
    // ones (the Kelvin sign is a 'k').
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    for (const ColorName &entry : kColorNames) {
        const bool same = ascii ? asciiEqualIgnoringCase(text, entry.name, std::char_traits<char>::length(entry.name))
                                : text.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0;
        if (same) {
            color = entry.color;
            return true;
        }
    }
    return false;
}

// Gives 0 to 15, or -1 for any other character. The caller also compares the result with its base,
// so 'a' gives 10 and is refused in a decimal number.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Decimal within the 32-bit signed range; hexadecimal up to 8 digits, where
// values past 0x7FFFFFFF wrap to negative as 32-bit colours do.
bool numberToColor(const QString &input, TColor &color)
{
    const QStringView text = QStringView(input).trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == QLatin1Char('0')
               && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // A sign or prefix without digits ends here, as does blank text: "", "-", "$" and "0x" are all
    // refused.
    if (i >= text.size())
        return false;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = hexDigit(text[i]);
        if (d < 0 || d >= base)
            return false;
        value = value * std::uint64_t(base) + std::uint64_t(d);
        // Checking after each digit keeps `value` within 32 bits, so the next multiplication
        // cannot overflow 64 bits however long the text is. Leading zeros do not count towards the
        // limit.
        if (value > 0xFFFFFFFFull)
            return false;
    }
    if (base == 10) {
        // The negative side reaches one further, as in two's complement: "-2147483648" is
        // accepted, "2147483648" is not.
        if (value > (negative ? 0x80000000ull : 0x7FFFFFFFull))
            return false;
        color = negative ? TColor(-std::int64_t(value)) : TColor(value);
        return true;
    }
    // A minus sign negates modulo 2^32, so "-$1" gives 0xFFFFFFFF, the same colour as "-1".
    const std::uint32_t bits = std::uint32_t(value);
    color = TColor(negative ? std::uint32_t(0u - bits) : bits);
    return true;
}

// Integer a * b / c rounded half away from zero.
int mulDiv(int a, int b, int c)
{
    // The product is formed in 64 bits because two ints can overflow 32. Rounding works on
    // magnitudes and the sign is put back last: 5 * 100 / 1000 gives 1 and 5 * -100 / 1000 gives
    // -1. `c` must not be zero.
    const std::int64_t p = std::int64_t(a) * b;
    const std::int64_t q = (std::llabs(p) * 2 + std::llabs(c)) / (std::llabs(c) * 2);
    return int(((p < 0) != (c < 0)) ? -q : q);
}

constexpr int RGBMAX = 255;
// Evaluates to 160, which is also the hue of pure blue. Only a saturation of 0 tells grey apart.
constexpr int HUE_UNDEFINED = HLSMAX * 2 / 3;

// Gives one channel's level, on the 0..HLSMAX scale, at a position on the hue circle: rising from
// n1 to n2 over 0..40, flat at n2 up to 120, falling back until 160, then flat at n1. A hue
// outside the circle is wrapped by one turn only, which covers the third of a turn ColorHLSToRGB
// adds or subtracts.
int hueToRGB(int n1, int n2, int hue)
{
    if (hue < 0)
        hue += HLSMAX;
    if (hue > HLSMAX)
        hue -= HLSMAX;
    if (hue < HLSMAX / 6)
        return n1 + ((n2 - n1) * hue + HLSMAX / 12) / (HLSMAX / 6);
    if (hue < HLSMAX / 2)
        return n2;
    if (hue < HLSMAX * 2 / 3)
        return n1 + ((n2 - n1) * (HLSMAX * 2 / 3 - hue) + HLSMAX / 12) / (HLSMAX / 6);
    return n1;
}

} // namespace

TColor ColorToRGB(TColor color)
{
    // Tested before the mask below, which would turn clDefault (0x20000000) into black.
    if (color == clNone || color == clDefault)
        return clWhite;
    if (color < 0) {
        // The low byte alone selects the entry and the other bits are ignored, so -1 becomes index
        // 255, past the table, and gives black.
        const unsigned index = unsigned(color) & 0xFFu;
        return index < kSystemColors.size() ? kSystemColors[index] : clBlack;
    }
    return color & 0xFFFFFF;
}

QString ColorToString(TColor color)
{
    // Plans write a colour text for every element: the names are made once
    // (shared copies cost no allocation) and numbers go through a buffer.
    static const std::vector<std::pair<TColor, QString>> names = [] {
        std::vector<std::pair<TColor, QString>> v;
        for (const ColorName &entry : kColorNames)
            v.emplace_back(entry.color, QString::fromLatin1(entry.name));
        return v;
    }();
    // Values are compared whole, without resolving: clBtnFace gives its own name, while the plain
    // grey it stands for is written as "$00F0F0F0".
    for (const auto &entry : names) {
        if (entry.first == color)
            return entry.second;
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    char text[9];
    text[0] = '$';
    // Unsigned, so the shifts bring in zeros for negative colours. The highest digit comes out
    // first, and the explicit length 9 is needed because `text` has no terminator.
    const auto bits = std::uint32_t(color);
    for (int i = 0; i < 8; ++i)
        text[1 + i] = hex[(bits >> (28 - 4 * i)) & 0xF];
    return QString::fromLatin1(text, 9);
}

// An empty text must be caught before front(), which needs at least one character; the number
// parser then refuses it.
bool IdentToColor(const QString &ident, TColor &color)
{
    // A stored colour is mostly "$" and hex digits: read as a number at
    // once, without comparing it with every name first.
    if (ident.isEmpty() || (ident.front() != QLatin1Char('c') && ident.front() != QLatin1Char('C')))
        return numberToColor(ident, color);
    return nameToColor(ident, color) || numberToColor(ident, color);
}

TColor StringToColor(const QString &text)
{
    TColor color = clBlack;
    if (!IdentToColor(text, color))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return color;
}

void ColorRGBToHLS(TColor rgb, int &hue, int &luminance, int &saturation)
{
    const TColor c = ColorToRGB(rgb);
    const int r = GetRValue(c);
    const int g = GetGValue(c);
    const int b = GetBValue(c);
    const int cMax = std::max({r, g, b});
    const int cMin = std::min({r, g, b});
    // Half the sum of the extremes, scaled to 0..240 and rounded: pure red gives (255 * 240 + 255)
    // / 510 = 120.
    luminance = ((cMax + cMin) * HLSMAX + RGBMAX) / (2 * RGBMAX);
    if (cMax == cMin) {
        saturation = 0;
        hue = HUE_UNDEFINED;
        return;
    }
    // Greys have returned by now, so `delta` is above zero, and so are both saturation divisors:
    // `sum` exceeds 0 and stays below 2 * RGBMAX.
    const int delta = cMax - cMin;
    const int sum = cMax + cMin;
    if (luminance <= HLSMAX / 2)
        saturation = (delta * HLSMAX + sum / 2) / sum;
    else
        saturation = (delta * HLSMAX + (2 * RGBMAX - sum) / 2) / (2 * RGBMAX - sum);
    // Each channel's distance from the largest, scaled to a sixth of the circle (0..40). The
    // largest channel picks the base hue, red 0, green 80 or blue 160, and the other two shift it.
    // Red 255 with blue 128 gives 20 - 40 = -20, which wraps to 220.
    const int rDelta = ((cMax - r) * (HLSMAX / 6) + delta / 2) / delta;
    const int gDelta = ((cMax - g) * (HLSMAX / 6) + delta / 2) / delta;
    const int bDelta = ((cMax - b) * (HLSMAX / 6) + delta / 2) / delta;
    int h;
    if (r == cMax)
        h = bDelta - gDelta;
    else if (g == cMax)
        h = HLSMAX / 3 + rDelta - bDelta;
    else
        h = 2 * HLSMAX / 3 + gDelta - rDelta;
    if (h < 0)
        h += HLSMAX;
    if (h > HLSMAX)
        h -= HLSMAX;
    hue = h;
}

TColor ColorHLSToRGB(int hue, int luminance, int saturation)
{
    if (saturation == 0) {
        // Truncates, so a grey can lose a step on the round trip: 128 has luminance 120, which
        // comes back as 127.
        const int v = luminance * RGBMAX / HLSMAX;
        return RGB(v, v, v);
    }
    int magic2;
    if (luminance <= HLSMAX / 2)
        magic2 = (luminance * (HLSMAX + saturation) + HLSMAX / 2) / HLSMAX;
    else
        magic2 = luminance + saturation - (luminance * saturation + HLSMAX / 2) / HLSMAX;
    // The two levels lie evenly around the luminance: 180 at full saturation gives 240 and 120.
    const int magic1 = 2 * luminance - magic2;
    auto channel = [&](int h) {
        // RGB keeps only eight bits per channel, so without the clamp an out-of-range argument
        // would wrap, 256 becoming 0.
        return std::clamp((hueToRGB(magic1, magic2, h) * RGBMAX + HLSMAX / 2) / HLSMAX, 0, RGBMAX);
    };
    return RGB(channel(hue + HLSMAX / 3), channel(hue), channel(hue - HLSMAX / 3));
}

TColor ColorAdjustLuma(TColor rgb, int n, bool fScale)
{
    const TColor c = ColorToRGB(rgb);
    // Returning early avoids the rounding loss of a trip through HLS.
    if (n == 0)
        return c;
    int h, l, s;
    ColorRGBToHLS(c, h, l, s);
    if (!fScale)
        l += mulDiv(HLSMAX, n, 1000);
    else if (n > 0)
        l += mulDiv(HLSMAX - l, n, 1000);
    else
        l += mulDiv(l, n, 1000);
    // Clamped before converting, since a large `n` can overshoot either end even when scaled. With
    // luminance 120, a scaled 500 gives 180 and -500 gives 60.
    return ColorHLSToRGB(h, std::clamp(l, 0, HLSMAX), s);
}

} // namespace tarveno
