/*
 * Cuts a text into lines that fit a width, keeps them in textLines, and measures or draws those
 * lines. wordWrapText has to run first: drawText, getTextHeight and getTextWidthMAX work on the
 * lines it left and do not wrap again. Wrapping measures with MeasureText, while drawing asks the
 * context for its own text sizes. The font is fetched from the settings in each operation, so a
 * changed font shows at the next drawing, but the line breaks stay until the text is arranged
 * again.
 */
#include "pmxTextArranger.h"

#include <algorithm>

#include "Canvas.h"
#include "Graphics.h"
#include "pmxTextSettings.h"
#include "pmxVisualContext.h"

using namespace tarveno;

namespace {

const QChar CR = QLatin1Char('\r');

// Missing settings and settings without a font both give nullptr, so callers need a single test
// before they measure.
TFont *fontOf(IPMXTextSettings *ts)
{
    return ts ? ts->GetFont() : nullptr;
}

} // namespace

TPMXTextArranger::TPMXTextArranger(IPMXTextSettings *TextSettings) : FTextSettings(TextSettings) {}

TPMXTextArranger::~TPMXTextArranger() = default;

void TPMXTextArranger::wordWrapText(QString s, int width, bool DoWrap)
{
    const TFont *font = fontOf(FTextSettings);
    // widthOf dereferences the font, so wrapping has to stop here, before the old lines and height
    // are cleared. Without wrapping no width is measured, and the text is still arranged with a
    // line height of 0.
    if (DoWrap && !font)
        return;
    FFitHeight = 0;
    textLines.clear();
    // A line height of 15 gives a limit of 32767 / 15 + 1 = 2185 lines; a height of 0 must not be
    // divided by.
    const int lineHeight = font ? MeasureText(*font, QStringLiteral("A")).cy : 0;
    // No row or cell is taller than this; the lines below it are never seen.
    const qsizetype maxLines = lineHeight > 0 ? MaxArrangedHeight / lineHeight + 1 : MaxArrangedHeight;

    // The text is walked by index; `pos` is the start of what is left.
    const qsizetype n = s.size();
    qsizetype pos = 0;
    // Each leading CR LF is a line of one blank.
    auto takeLeadingBreaks = [&] {
        // The character after CR is skipped unread, so a break has to be a CR LF pair.
        while (pos < n && s.at(pos) == CR && textLines.size() < maxLines) {
            textLines.append(QStringLiteral(" "));
            pos += 2;
        }
    };
    auto widthOf = [&](qsizetype from, qsizetype len) { return MeasureText(*font, s.mid(from, len)).cx; };

    takeLeadingBreaks();
    // An empty text gives one empty line here, whereas the wrapping branch gives none.
    if (!DoWrap) {
        textLines.append(pos < n ? s.mid(pos) : QString());
    } else {
        int indent = Fimage ? Fimage->Width() + 5 : 0;
        while (pos < n && textLines.size() < maxLines) {
            // A line grows by one character while it is narrower than the
            // width, and never past the end of its paragraph: its length is
            // the shortest one that is not narrower (found by doubling, then
            // halving), or the whole paragraph.
            qsizetype paraEnd = s.indexOf(CR, pos);
            if (paraEnd < 0)
                paraEnd = n;
            const qsizetype maxLen = std::max<qsizetype>(1, paraEnd - pos);
            // The search below relies on the width not shrinking as characters are added. A line
            // exactly as wide as the box counts as too wide.
            auto fits = [&](qsizetype len) { return indent + widthOf(pos, len) < width; };
            qsizetype len = 1;
            if (fits(1)) {
                qsizetype good = 1, bad = -1;
                // If 11 characters are the first that do not fit, 2, 4 and 8 fit and 16 fails;
                // halving then tries 12, 10 and 11 and ends with bad = 11.
                for (qsizetype probe = 2;; probe *= 2) {
                    const qsizetype p = std::min(probe, maxLen);
                    if (fits(p)) {
                        good = p;
                        if (p == maxLen)
                            break;
                    } else {
                        bad = p;
                        break;
                    }
                }
                if (bad < 0) {
                    len = good;
                } else {
                    while (bad - good > 1) {
                        const qsizetype mid = good + (bad - good) / 2;
                        (fits(mid) ? good : bad) = mid;
                    }
                    len = bad;
                }
            }
            QString line;
            if (len == 1 || fits(len)) {
                // The text or the paragraph ended, or one character alone is
                // wider than the box: the line is taken as it is.
                line = s.mid(pos, len);
                pos += len;
                // The break that ends a line adds no blank line; further ones do: "ab", two breaks
                // and "cd" give "ab", " ", "cd".
                if (pos < n && s.at(pos) == CR)
                    pos += 2;
            } else {
                // The last blank before the character that made it too wide.
                qsizetype lastBlank = -1;
                // The search starts one before the character that overflowed. With len 11 and a
                // blank at offset 6, 7 characters are taken, blank included; with no blank, 10
                // are.
                for (qsizetype k = pos + len - 2; k >= pos; --k)
                    if (s.at(k) == QLatin1Char(' ')) {
                        lastBlank = k;
                        break;
                    }
                const qsizetype take = lastBlank >= 0 ? lastBlank - pos + 1 : len - 1;
                line = s.mid(pos, take);
                pos += take;
            }
            textLines.append(line);
            indent = 0;
            takeLeadingBreaks();
        }
    }
    FFitHeight = int(std::min<qsizetype>(textLines.size(), maxLines) * lineHeight);
}

void TPMXTextArranger::drawText(TPMXVisualContext &VC, const TRect &Rect, bool ADrawBackground, TColor ATextColor)
{
    const TFont *font = fontOf(FTextSettings);
    if (!font)
        return;
    VC.setFont(font->Name, font->Size(), ATextColor == clDefault ? font->Color : ATextColor,
               font->Style.Contains(fsBold), font->Style.Contains(fsItalic), font->Style.Contains(fsUnderline), 0);
    if (!FTextSettings->GetTransparent() && ADrawBackground)
        VC.FillArea(Rect, FTextSettings->GetColor(), bsSolid);

    const int lh = VC.TextHeight(QStringLiteral("A"));
    const int n = int(textLines.size());
    int voff = 0;
    switch (FTextSettings->GetVAlign()) {
    case 1:
        // Text taller than Rect makes the offset negative, so the lines start above Rect.
        voff = Rect.Height() - n * lh;
        break;
    case 2:
        voff = (Rect.Height() - n * lh) / 2;
        break;
    default:
        break;
    }
    const int halign = FTextSettings->GetHAlign();
    for (int i = 0; i < n; ++i) {
        const QString &line = textLines.at(i);
        const int indent = (i == 0 && Fimage) ? Fimage->Width() + 5 : 0;
        int hoff = 0;
        // Picture and text are aligned as one block. For a width of 100, a text of 40 and a
        // picture of 16 (indent 21), right alignment puts the picture at 39 and the text at 60.
        switch (halign) {
        case 1:
            hoff = Rect.Width() - VC.TextWidth(line) - indent;
            break;
        case 2:
            hoff = (Rect.Width() - VC.TextWidth(line) - indent) / 2;
            break;
        default:
            break;
        }
        hoff += indent;
        if (i == 0 && Fimage) {
            Fimage->SetTransparent(false);
            VC.drawGraphic(Rect.Left + hoff - indent, Rect.Top + voff, Fimage);
        }
        VC.textOutOriented(Rect.Left + hoff, Rect.Top + voff + i * lh, line, 0);
    }
}

void TPMXTextArranger::drawTextwhileFocused(TPMXVisualContext &VC, const TRect &Rect, TColor BGColor1,
                                            TColor BGColor2)
{
    VC.setPenStyle(psSolid);
    VC.gradientFill(Rect, BGColor1, BGColor2, true);
    VC.drawRect(Rect, psSolid, clBlack);
    // The background fill is switched off because it would cover the gradient just drawn.
    drawText(VC, Rect, false, clDefault);
}

int TPMXTextArranger::getTextHeight()
{
    const TFont *font = fontOf(FTextSettings);
    if (!font)
        return 0;
    return MeasureText(*font, QStringLiteral("A")).cy * int(textLines.size());
}

int TPMXTextArranger::getTextWidth(const QString &celltext)
{
    const TFont *font = fontOf(FTextSettings);
    if (!font)
        return 0;
    return MeasureText(*font, QStringLiteral("W") + celltext).cx;
}

int TPMXTextArranger::getTextWidthMAX()
{
    int best = -1;
    for (const QString &line : std::as_const(textLines))
        best = std::max(best, getTextWidth(line));
    return best;
}
