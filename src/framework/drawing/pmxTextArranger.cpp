#include "pmxTextArranger.h"

#include <algorithm>

#include "Canvas.h"
#include "Graphics.h"
#include "pmxTextSettings.h"
#include "pmxVisualContext.h"

namespace {

const QChar CR = QLatin1Char('\r');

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
    if (DoWrap && !font)
        return;
    FFitHeight = 0;
    textLines.clear();

    // Each leading CR LF is a line of one blank.
    auto takeLeadingBreaks = [&] {
        while (!s.isEmpty() && s.at(0) == CR) {
            textLines.append(QStringLiteral(" "));
            s.remove(0, 2);
        }
    };
    auto widthOf = [&](const QString &text) { return MeasureText(*font, text).cx; };

    takeLeadingBreaks();
    if (!DoWrap) {
        textLines.append(s);
    } else {
        int indent = Fimage ? Fimage->Width() + 5 : 0;
        while (!s.isEmpty()) {
            // Positions below are 0-based: `i` is the index of the line's
            // last character.
            QString line = s.left(1);
            qsizetype i = 0;
            qsizetype lastBlank = -1;
            while (i + 1 < s.size() && s.at(i + 1) != CR && indent + widthOf(line) < width) {
                if (s.at(i) == QLatin1Char(' '))
                    lastBlank = i;
                line += s.at(i + 1);
                ++i;
            }
            if (indent + widthOf(line) < width || i == 0) {
                // The text or the paragraph ended, or one character alone is
                // wider than the box: the line is taken as it is.
                s.remove(0, line.size());
                if (!s.isEmpty() && s.at(0) == CR)
                    s.remove(0, 2);
            } else if (lastBlank >= 0) {
                line = s.left(lastBlank + 1);
                s.remove(0, lastBlank + 1);
            } else {
                line.chop(1);
                s.remove(0, line.size());
            }
            textLines.append(line);
            indent = 0;
            takeLeadingBreaks();
        }
    }
    const int lineHeight = font ? MeasureText(*font, QStringLiteral("A")).cy : 0;
    FFitHeight = int(textLines.size()) * lineHeight;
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
