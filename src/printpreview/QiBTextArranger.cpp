#include "QiBTextArranger.h"

using namespace tarveno;

namespace {

// Line breaks of every origin (CR LF from stored profiles, LF from edit
// controls, a lone CR) become one LF, so the wrapping sees one kind.
QString normalizedBreaks(const QString &text)
{
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

} // namespace

TQiBTextArranger::TQiBTextArranger() = default;
TQiBTextArranger::~TQiBTextArranger() = default;

void TQiBTextArranger::wordWrapText(const QString &text, int width)
{
    if (!FFont)
        return;
    textLines.clear();
    const QChar lineBreak = QLatin1Char('\n');
    const QString s = normalizedBreaks(text);
    const auto lineWidth = [this](const QString &line) { return MeasureText(*FFont, line).cx; };

    qsizetype pos = 0; // start of what is still to be arranged
    const qsizetype size = s.size();
    for (;;) {
        // Each leading break stands for an empty line, kept as one blank.
        while (pos < size && s[pos] == lineBreak) {
            textLines << QStringLiteral(" ");
            ++pos;
        }
        if (pos >= size)
            break;

        QString line(s[pos]);
        qsizetype next = pos + 1;
        qsizetype breakLength = 0; // length of the line up to and including its last blank
        while (next < size && s[next] != lineBreak && lineWidth(line) < width) {
            if (line.back() == QLatin1Char(' '))
                breakLength = line.size();
            line += s[next];
            ++next;
        }

        if (lineWidth(line) < width) {
            // Ended at the end of the text or before a break, which goes too.
            pos = next;
            if (pos < size && s[pos] == lineBreak)
                ++pos;
        } else if (breakLength > 0) {
            line.truncate(breakLength);
            pos += breakLength;
        } else {
            // One character too many; but a line always takes one, or a
            // character wider than the width would never be consumed.
            if (line.size() > 1)
                line.chop(1);
            pos += line.size();
        }
        textLines << line;
    }
}

void TQiBTextArranger::drawText(TCanvas &canvas, const TRect &rect)
{
    if (!FFont)
        return;
    const TFont savedFont = canvas.Font;
    const TBrush savedBrush = canvas.Brush;
    const int savedBkMode = canvas.GetBkMode();
    const TColor savedBkColor = canvas.GetBkColor();

    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = FColor;
    canvas.FillRect(rect);
    canvas.Font = *FFont;
    // The band is filled already; no text box in some other background
    // colour that the canvas may still hold.
    canvas.SetBkMode(TRANSPARENT);

    const int lineHeight = canvas.TextHeight(QStringLiteral("A"));
    const int rectWidth = rect.Right - rect.Left;
    const int rectHeight = rect.Bottom - rect.Top;
    const int textHeight = lineHeight * int(textLines.size());
    int top = 0;
    if (FVAlign == 1)
        top = rectHeight - textHeight;
    else if (FVAlign == 2)
        top = (rectHeight - textHeight) / 2;

    for (int i = 0; i < textLines.size(); ++i) {
        const QString &line = textLines[i];
        int left = 0;
        if (FHAlign == 1)
            left = rectWidth - canvas.TextWidth(line);
        else if (FHAlign == 2)
            left = (rectWidth - canvas.TextWidth(line)) / 2;
        canvas.TextOut(rect.Left + left, rect.Top + top + i * lineHeight, line);
    }

    // Overflow is marked for the screen only; paper gets the text as it is.
    if (textHeight > rectHeight && !canvas.IsPrinter()) {
        canvas.Brush.Style = bsDiagCross;
        canvas.Brush.Color = TColor(~ColorToRGB(FColor) & 0xFFFFFF);
        canvas.SetBkMode(TRANSPARENT);
        canvas.FillRect(rect);
    }

    canvas.Font = savedFont;
    canvas.Brush = savedBrush;
    canvas.SetBkMode(savedBkMode);
    canvas.SetBkColor(savedBkColor);
}

int TQiBTextArranger::getTextHeight() const
{
    if (!FFont)
        return 0;
    return MeasureText(*FFont, QStringLiteral("A")).cy * int(textLines.size());
}
