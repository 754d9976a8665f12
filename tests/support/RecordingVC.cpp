/*
 * Turns drawing calls into lines of text that tests can compare. A drawing call joins its name and
 * arguments into one line and passes it to add(), with rectangles and colours written by
 * pmxRectText and pmxColorText so that they read alike. Questions about clipping and visibility
 * leave no line. SetClipRect and ResetClipRect do both jobs: they are logged, and they change
 * FClips, which together with FVisible decides what clippingArea, fullyVisible and visible answer.
 */
#include "RecordingVC.h"

#include <algorithm>

using namespace tarveno;

QString pmxRectText(const TRect &r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

QString pmxColorText(TColor c)
{
    // Eight hex digits padded with zeros, so 0xFF reads "$000000FF"; the unsigned cast keeps a
    // minus sign out.
    return QStringLiteral("$%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper();
}

RecordingVC::RecordingVC(const TRect &visible) : FVisible(visible) {}

QStringList RecordingVC::calls(const QString &op) const
{
    QStringList out;
    for (const QString &l : log)
        if (l.section(QLatin1Char(' '), 0, 0) == op)
            out.append(l);
    return out;
}

int RecordingVC::indexOf(const QString &prefix, int from) const
{
    // A negative `from` searches from the start, and one past the end finds nothing. Passing the
    // last hit plus one checks that calls came in a given order.
    for (int i = std::max(from, 0); i < log.size(); ++i)
        if (log.at(i).startsWith(prefix))
            return i;
    return -1;
}

void RecordingVC::outline() { add(QStringLiteral("outline")); }

TRect RecordingVC::clippingArea()
{
    // Worked out at each call, because setVisibleArea may change FVisible while clips are in
    // force. The top clip is enough, as SetClipRect has already cut it to those below. A visible
    // area of 0 0 800 600 and a clip of 700 0 900 100 give 700 0 800 100.
    TRect r = FVisible;
    if (!FClips.empty())
        IntersectRect(r, r, FClips.back());
    return r;
}

void RecordingVC::setDrawingColor(TColor clr) { add(QStringLiteral("setDrawingColor ") + pmxColorText(clr)); }
void RecordingVC::setPenStyle(TPenStyle ps) { add(QStringLiteral("setPenStyle %1").arg(int(ps))); }
void RecordingVC::setPenWidth(int pw) { add(QStringLiteral("setPenWidth %1").arg(pw)); }
void RecordingVC::drawLine(int x1, int y1, int x2, int y2)
{
    add(QStringLiteral("drawLine %1 %2 %3 %4").arg(x1).arg(y1).arg(x2).arg(y2));
}
// Both short forms go through the four-number overload, so a line is recorded the same way
// whichever one the drawer calls.
void RecordingVC::drawLine(TPoint a, TPoint b) { drawLine(a.X, a.Y, b.X, b.Y); }
void RecordingVC::drawLine(const TRect &c) { drawLine(c.Left, c.Top, c.Right, c.Bottom); }
void RecordingVC::FillArea(const TRect &area, TColor color, TBrushStyle BrushStyle)
{
    add(QStringLiteral("FillArea ") + pmxRectText(area) + QLatin1Char(' ') + pmxColorText(color) +
        QStringLiteral(" %1").arg(int(BrushStyle)));
}
TRect RecordingVC::centerText(const TRect &area, const QString &text, bool)
{
    add(QStringLiteral("centerText ") + pmxRectText(area) + QLatin1Char(' ') + text);
    // Gives back the area it was passed, not the bounds of the text.
    return area;
}
void RecordingVC::centerTextVertical(const TRect &area, const QString &text)
{
    add(QStringLiteral("centerTextVertical ") + pmxRectText(area) + QLatin1Char(' ') + text);
}
void RecordingVC::setFont(const QString &name, int size, TColor color, bool bold, bool italic, bool underlined,
                          int height)
{
    // The style letters run together as one word: bold and underlined give "BU". With no style set
    // that word is empty and two spaces stand before the height.
    add(QStringLiteral("setFont %1 %2 %3 %4%5%6 %7")
            .arg(name)
            .arg(size)
            .arg(pmxColorText(color))
            .arg(bold ? QStringLiteral("B") : QString())
            .arg(italic ? QStringLiteral("I") : QString())
            .arg(underlined ? QStringLiteral("U") : QString())
            .arg(height));
}
void RecordingVC::textOutOriented(int x, int y, const QString &text, int angle)
{
    // The text is joined on after the arg() calls, so a "%1" inside it is kept as it is.
    add(QStringLiteral("textOutOriented %1 %2 %3 ").arg(x).arg(y).arg(angle) + text);
}
void RecordingVC::fillBounds(const TRect &outer, const TRect &inner, TColor color, TBrushStyle)
{
    // The brush style is not recorded here, unlike in FillArea.
    add(QStringLiteral("fillBounds ") + pmxRectText(outer) + QLatin1Char(' ') + pmxRectText(inner) +
        QLatin1Char(' ') + pmxColorText(color));
}
void RecordingVC::drawRect(const TRect &rect, TPenStyle style, TColor color)
{
    add(QStringLiteral("drawRect ") + pmxRectText(rect) + QStringLiteral(" %1 ").arg(int(style)) +
        pmxColorText(color));
}
void RecordingVC::saveArea(const TRect &rect) { add(QStringLiteral("saveArea ") + pmxRectText(rect)); }
void RecordingVC::restoreArea() { add(QStringLiteral("restoreArea")); }
bool RecordingVC::fullyVisible(const TRect &rect)
{
    const TRect c = clippingArea();
    // Shared edges count as inside: in a clipping area of 0 0 800 600, a right edge of 800 passes
    // and 801 fails.
    return rect.Left >= c.Left && rect.Top >= c.Top && rect.Right <= c.Right && rect.Bottom <= c.Bottom;
}
bool RecordingVC::visible(const TRect &rect)
{
    TRect r;
    return IntersectRect(r, rect, clippingArea());
}
void RecordingVC::startBuffering() { add(QStringLiteral("startBuffering")); }
void RecordingVC::displayBuffer() { add(QStringLiteral("displayBuffer")); }
void RecordingVC::drawVertArrow(int x, int y1, int y2)
{
    add(QStringLiteral("drawVertArrow %1 %2 %3").arg(x).arg(y1).arg(y2));
}
void RecordingVC::drawHorzArrow(int y, int x1, int x2)
{
    add(QStringLiteral("drawHorzArrow %1 %2 %3").arg(y).arg(x1).arg(x2));
}
void RecordingVC::drawGraphic(int x, int y, const TGraphic *) { add(QStringLiteral("drawGraphic %1 %2").arg(x).arg(y)); }
void RecordingVC::stretchGraphic(const TRect &Rect, const TGraphic *)
{
    add(QStringLiteral("stretchGraphic ") + pmxRectText(Rect));
}
void RecordingVC::drawTriangle(int x, int y, int size, int direction)
{
    add(QStringLiteral("drawTriangle %1 %2 %3 %4").arg(x).arg(y).arg(size).arg(direction));
}
void RecordingVC::drawPolygon(const TPointArray &PA, TColor color)
{
    QString s = QStringLiteral("drawPolygon");
    // Points are written as "x,y" words with the colour last, as in "drawPolygon 0,0 10,0 5,8
    // $000000FF".
    for (const TPoint &p : PA)
        s += QStringLiteral(" %1,%2").arg(p.X).arg(p.Y);
    add(s + QLatin1Char(' ') + pmxColorText(color));
}
TRect RecordingVC::SetClipRect(const TRect &Rect)
{
    TRect r = Rect;
    // Cutting to the top entry before pushing keeps each entry inside the one below it, which
    // clippingArea and GetClipRect rely on.
    if (!FClips.empty())
        IntersectRect(r, Rect, FClips.back());
    FClips.push_back(r);
    // Logs the rectangle as asked for, while the caller gets the cut one. With 0 0 100 100 in
    // force, pushing 50 50 200 200 logs those numbers but returns 50 50 100 100.
    add(QStringLiteral("SetClipRect ") + pmxRectText(Rect));
    return r;
}
TRect RecordingVC::ResetClipRect()
{
    // Logged even when the stack is empty, so an unmatched reset still shows in the log.
    add(QStringLiteral("ResetClipRect"));
    if (!FClips.empty())
        FClips.pop_back();
    // Returns the clip now in force, or -1 in all four fields when none is left; GetClipRect gives
    // a default TRect in that case.
    return FClips.empty() ? TRect(-1, -1, -1, -1) : FClips.back();
}
TRect RecordingVC::GetClipRect() { return FClips.empty() ? TRect() : FClips.back(); }
void RecordingVC::drawPixel(int x, int y, TColor color)
{
    add(QStringLiteral("drawPixel %1 %2 ").arg(x).arg(y) + pmxColorText(color));
}
void RecordingVC::gradientFill(const TRect &rect, TColor a, TColor b, bool)
{
    add(QStringLiteral("gradientFill ") + pmxRectText(rect) + QLatin1Char(' ') + pmxColorText(a) + QLatin1Char(' ') +
        pmxColorText(b));
}
// The parameter is `add_` because `add` would hide the member function called below.
void RecordingVC::brighten(const TRect &rect, TColor add_, bool)
{
    add(QStringLiteral("brighten ") + pmxRectText(rect) + QLatin1Char(' ') + pmxColorText(add_));
}
void RecordingVC::Draw3dFrame(const TRect &Arect, TColor AColor)
{
    add(QStringLiteral("Draw3dFrame ") + pmxRectText(Arect) + QLatin1Char(' ') + pmxColorText(AColor));
}
void RecordingVC::DrawPattern(const TRect &area, TColor bk, TColor pattern, TBrushStyle)
{
    add(QStringLiteral("DrawPattern ") + pmxRectText(area) + QLatin1Char(' ') + pmxColorText(bk) + QLatin1Char(' ') +
        pmxColorText(pattern));
}
void RecordingVC::DrawRessourceLabelRect(const TRect &ARect, TColor AColor)
{
    add(QStringLiteral("DrawRessourceLabelRect ") + pmxRectText(ARect) + QLatin1Char(' ') + pmxColorText(AColor));
}
