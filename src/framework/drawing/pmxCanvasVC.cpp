/*
 * Draws lines, text, fills, gradients and arrows on a borrowed TCanvas and keeps the state a view
 * needs around them: a visible area, a stack of clip rectangles, one saved area and an off-screen
 * buffer. Between startBuffering and displayBuffer, Fcanvas points at the buffer, so the same
 * drawing methods work on either target. Clips nest: SetClipRect pushes a rectangle and
 * ResetClipRect goes back to the one before. Pen and brush belong to the canvas and are shared by
 * the methods, and several of them leave a changed colour or style behind, so a caller sets what
 * it needs before drawing.
 */
#include "pmxCanvasVC.h"

#include <QColor>
#include <QPainter>

#include "Conversions.h"
#include "Graphics.h"

#include <algorithm>
#include <cmath>

using namespace tarveno;

namespace {

// Triangle base of an arrow head: twice the base constant.
constexpr int kArrowSize = 2 * 4;

} // namespace

// The sentinel at the bottom of the stack means "no clip"; with it there, SetClipRect can read
// back() without checking for an empty stack.
TPMXCanvasVC::TPMXCanvasVC(TCanvas *c) : Fcanvas(c) { ClipRectStack.push_back(ClipSentinel); }

TPMXCanvasVC::~TPMXCanvasVC() = default;

// Draws the two diagonals of the clip box in black, not its border. The pen stays black
// afterwards.
void TPMXCanvasVC::outline()
{
    const TRect r = GetClipRect();
    Fcanvas->Pen.Color = clBlack;
    Fcanvas->MoveTo(r.Left, r.Top);
    Fcanvas->LineTo(r.Right, r.Bottom);
    Fcanvas->MoveTo(r.Right, r.Top);
    Fcanvas->LineTo(r.Left, r.Bottom);
}

// The canvas's clip box cut down to the visible area. Nothing is normalised when the two do not
// meet: a clip of 0..100 and an area of 150..200 give Left 150 and Right 100, which callers must
// read as empty.
TRect TPMXCanvasVC::clippingArea()
{
    TRect r = Fcanvas->ClipRect();
    const TRect &a = FvisibleArea;
    r.Left = std::max(r.Left, a.Left);
    r.Top = std::max(r.Top, a.Top);
    r.Right = std::min(r.Right, a.Right);
    r.Bottom = std::min(r.Bottom, a.Bottom);
    return r;
}

TRect TPMXCanvasVC::getVisibleArea()
{
    // A negative right or bottom edge is raised to 1 and stored, so this getter can change
    // FvisibleArea for later calls.
    if (FvisibleArea.Right < 0)
        FvisibleArea.Right = 1;
    if (FvisibleArea.Bottom < 0)
        FvisibleArea.Bottom = 1;
    return FvisibleArea;
}

void TPMXCanvasVC::setDrawingColor(TColor clr) { Fcanvas->Pen.Color = clr; }
void TPMXCanvasVC::setPenStyle(TPenStyle ps) { Fcanvas->Pen.Style = ps; }
void TPMXCanvasVC::setPenWidth(int pw) { Fcanvas->Pen.Width = pw; }

void TPMXCanvasVC::drawLine(int x1, int y1, int x2, int y2)
{
    Fcanvas->MoveTo(x1, y1);
    // With a transparent background the gaps of a dashed or dotted pen show what lies below.
    Fcanvas->SetBkMode(TRANSPARENT);
    Fcanvas->LineTo(x2, y2);
}

void TPMXCanvasVC::drawLine(TPoint topLeft, TPoint bottomRight)
{
    drawLine(topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y);
}

void TPMXCanvasVC::drawLine(const TRect &corners)
{
    drawLine(corners.Left, corners.Top, corners.Right, corners.Bottom);
}

void TPMXCanvasVC::FillArea(const TRect &area, TColor color, TBrushStyle BrushStyle)
{
    const TBrush old = Fcanvas->Brush;
    Fcanvas->Brush.Color = color;
    Fcanvas->Brush.Style = BrushStyle;
    // Rectangle also draws an outline, so the pen takes the fill colour to leave no visible
    // border. The brush is put back at the end, while the pen keeps this colour.
    Fcanvas->Pen.Color = color;
    Fcanvas->SetBkMode(TRANSPARENT);
    Fcanvas->Rectangle(area);
    Fcanvas->Brush.Color = old.Color;
    Fcanvas->Brush.Style = old.Style;
}

// Returns the rectangle the text takes up, which may be larger than the area: text 120 wide in an
// area of 0..100 starts at x = -10. With aTransparent false the background mode stays as the
// caller left it.
TRect TPMXCanvasVC::centerText(const TRect &area, const QString &text, bool aTransparent)
{
    const int w = Fcanvas->TextWidth(text);
    const int h = Fcanvas->TextHeight(text);
    const int x = (area.Left + area.Right - w) / 2;
    const int y = (area.Top + area.Bottom - h) / 2;
    if (aTransparent)
        Fcanvas->SetBkMode(TRANSPARENT);
    Fcanvas->TextOut(x, y, text);
    return TRect(x, y, x + w, y + h);
}

void TPMXCanvasVC::centerTextVertical(const TRect &area, const QString &text)
{
    const int w = Fcanvas->TextWidth(text);
    const int h = Fcanvas->TextHeight(text);
    // Turned by 90 degrees, the text runs upwards from its origin, so the height centres it across
    // and the width is added to start it low. In an area 20 wide and 100 high, text of 40 by 10
    // starts at (5, 70) and ends near y = 30.
    textOutOriented((area.Left + area.Right - h) / 2, (area.Top + area.Bottom + w) / 2, text, 90);
}

void TPMXCanvasVC::setFont(const QString &name, int size, TColor color, bool bold, bool italic,
                           bool underlined, int height)
{
    Fcanvas->Brush.Style = bsClear;
    TFont &f = Fcanvas->Font;
    f.SetSize(size);
    f.Color = color;
    f.Name = name;
    // A nonzero height overrides the one that SetSize has just given; zero asks for the height
    // belonging to the size.
    if (height != 0) {
        f.Height = height;
    } else {
        // The height the size has on the screen; every target measures at the
        // screen's resolution, so text keeps its scale on paper.
        TFont screen;
        screen.SetSize(size);
        f.Height = screen.Height;
    }
    f.Style.Set(fsBold, bold);
    f.Style.Set(fsItalic, italic);
    f.Style.Set(fsUnderline, underlined);
}

void TPMXCanvasVC::textOutOriented(int x, int y, const QString &text, int angle)
{
    const TFont previous = Fcanvas->Font;
    // Orientation counts tenths of a degree, so 90 becomes 900. The whole font is put back below,
    // but the brush stays clear.
    Fcanvas->Font.Orientation = angle * 10;
    Fcanvas->Brush.Style = bsClear;
    Fcanvas->TextOut(x, y, text);
    Fcanvas->Font = previous;
}

void TPMXCanvasVC::setVisibleArea(const TRect &area) { FvisibleArea = area; }

void TPMXCanvasVC::fillBounds(const TRect &outer, const TRect &inner, TColor color, TBrushStyle BrushStyle)
{
    // The upper and lower strips span the full width and the side strips the full height, so the
    // four corners are painted twice.
    FillArea(TRect(outer.Left, outer.Top, outer.Right, inner.Top), color, BrushStyle);
    FillArea(TRect(outer.Left, inner.Bottom, outer.Right, outer.Bottom), color, BrushStyle);
    FillArea(TRect(outer.Left, outer.Top, inner.Left, outer.Bottom), color, BrushStyle);
    FillArea(TRect(inner.Right, outer.Top, outer.Right, outer.Bottom), color, BrushStyle);
}

void TPMXCanvasVC::drawRect(const TRect &rect, TPenStyle style, TColor color)
{
    Fcanvas->Brush.Style = bsClear;
    const TPenStyle oldStyle = Fcanvas->Pen.Style;
    const TColor oldColor = Fcanvas->Pen.Color;
    Fcanvas->Pen.Color = color;
    Fcanvas->Pen.Style = style;
    Fcanvas->Rectangle(rect);
    Fcanvas->Pen.Style = oldStyle;
    Fcanvas->Pen.Color = oldColor;
}

void TPMXCanvasVC::saveArea(const TRect &rect)
{
    // The old canvas draws on FSavedImage, so it has to go before that image is replaced.
    savedArea.reset();
    TRect r = rect;
    r.Right += 10;
    const int w = r.Width(), h = r.Height();
    // At the canvas's pixel ratio, so that putting it back keeps every pixel.
    FSavedImage = Fcanvas->BlankImageLike(w + 1, h + 1, QImage::Format_RGB32);
    savedArea = std::make_unique<TCanvas>(&FSavedImage);
    savedArea->CopyRect(TRect(0, 0, w, h), *Fcanvas, r);
    savedArea->Release();
    // The widened rectangle is kept, so restoreArea puts back the 10 extra units on the right as
    // well. The saved copy survives a restore and can be put back again until the next saveArea.
    savedRect = r;
}

void TPMXCanvasVC::restoreArea()
{
    if (!savedArea)
        return;
    Fcanvas->CopyRect(savedRect, *savedArea, TRect(0, 0, savedRect.Width(), savedRect.Height()));
}

bool TPMXCanvasVC::fullyVisible(const TRect &rect)
{
    const TRect &a = FvisibleArea;
    return rect.Left >= a.Left && rect.Right <= a.Right && rect.Top >= a.Top && rect.Bottom <= a.Bottom;
}

bool TPMXCanvasVC::visible(const TRect &rect)
{
    // An empty or inverted rectangle is never visible. For others the comparisons below include
    // the edges, so one that merely touches the visible area counts as visible.
    if (rect.Left >= rect.Right || rect.Top >= rect.Bottom)
        return false;
    const TRect &a = FvisibleArea;
    return rect.Left <= a.Right && rect.Right >= a.Left && rect.Top <= a.Bottom && rect.Bottom >= a.Top;
}

void TPMXCanvasVC::startBuffering()
{
    if (zBuffer) {
        // Nested start: drop the first drawing, keep the real target.
        Fcanvas = bufferedCanvas;
        zBuffer.reset();
    }
    const TRect area = getVisibleArea();
    // The size comes from the right and bottom edges, not from width and height, so that a point
    // has the same coordinates in the buffer as on the target. A visible area of (100, 50) to
    // (400, 300) needs a buffer of 400 by 300.
    const QSize size(std::max(0, area.Right), std::max(0, area.Bottom));
    // At the target's pixel ratio: on a scaled screen the chart is drawn at
    // the screen's own pixels.
    const qreal ratio = Fcanvas ? Fcanvas->DevicePixelRatio() : 1.0;
    if (FBufferImage.deviceIndependentSize().toSize() != size || FBufferImage.devicePixelRatio() != ratio)
        FBufferImage = size.isEmpty() || !Fcanvas ? QImage()
                                                  : Fcanvas->BlankImageLike(size.width(), size.height(), QImage::Format_RGB888);
    // The image is reused while size and pixel ratio stay the same, so the previous drawing has to
    // be wiped each time.
    FBufferImage.fill(Qt::white);
    zBuffer = std::make_unique<TCanvas>(&FBufferImage);
    bufferedCanvas = Fcanvas;
    Fcanvas = zBuffer.get();
}

void TPMXCanvasVC::displayBuffer()
{
    if (!zBuffer)
        return;
    const TRect area = getVisibleArea();
    // The painter on the buffer ends first, so that what it drew is read.
    zBuffer->Release();
    bufferedCanvas->CopyRect(area, *zBuffer, area);
    Fcanvas = bufferedCanvas;
    bufferedCanvas = nullptr;
    zBuffer.reset();
}

void TPMXCanvasVC::drawVertArrow(int x, int y1, int y2)
{
    Fcanvas->MoveTo(x, y1);
    Fcanvas->LineTo(x, y2);
    // Direction 2 points the head down and 0 up; with y1 equal to y2 it points up. The tip lies
    // exactly on the end of the line.
    drawTriangle(x, y2, kArrowSize, y1 < y2 ? 2 : 0);
}

void TPMXCanvasVC::drawHorzArrow(int y, int x1, int x2)
{
    Fcanvas->MoveTo(x1, y);
    Fcanvas->LineTo(x2, y);
    drawTriangle(x2, y, kArrowSize, x1 < x2 ? 1 : 3);
}

void TPMXCanvasVC::drawGraphic(int x, int y, const TGraphic *G)
{
    if (G)
        Fcanvas->Draw(x, y, *G);
}

void TPMXCanvasVC::stretchGraphic(const TRect &Rect, const TGraphic *G)
{
    if (G)
        Fcanvas->StretchDraw(Rect, *G);
}

// Returns the tip (x, y) and the two base corners; directions 0 to 3 point up, right, down and
// left. One factor is 1 or -1 along the axis of the arrow, and the other, found to be 0, becomes
// 0.5 for half the base. For (50, 50), size 8 and direction 1, fx is 1 and fy 0.5, so the corners
// are (42, 46) and (42, 54).
TPointArray TPMXCanvasVC::TrianglePoints(int x, int y, int size, int direction)
{
    double fy = ((direction + 1) % 2) * (direction - 1);
    double fx = (direction % 2) * (2 - direction);
    if (fy == 0)
        fy = 0.5;
    if (fx == 0)
        fx = 0.5;
    TPointArray pts(3);
    pts[0] = TPoint(x, y);
    pts[1] = TPoint(RoundToInt(x - size * fx), RoundToInt(y - size * fy));
    if (fx == 0.5)
        pts[2] = TPoint(RoundToInt(x + size * fx), RoundToInt(y - size * fy));
    else
        pts[2] = TPoint(RoundToInt(x - size * fx), RoundToInt(y + size * fy));
    return pts;
}

void TPMXCanvasVC::drawTriangle(int x, int y, int size, int direction)
{
    Fcanvas->Brush.Style = bsSolid;
    Fcanvas->Brush.Color = Fcanvas->Pen.Color;
    Fcanvas->Polygon(TrianglePoints(x, y, size, direction));
}

void TPMXCanvasVC::drawPolygon(const TPointArray &PA, TColor color)
{
    const TBrush old = Fcanvas->Brush;
    Fcanvas->Brush.Style = bsSolid;
    Fcanvas->Brush.Color = color;
    Fcanvas->Polygon(PA);
    Fcanvas->Brush.Style = old.Style;
    Fcanvas->Brush.Color = old.Color;
}

int TPMXCanvasVC::TextWidth(const QString &Text) { return Fcanvas->TextWidth(Text); }
int TPMXCanvasVC::TextHeight(const QString &Text) { return Fcanvas->TextHeight(Text); }

void TPMXCanvasVC::selectClip(const TRect &logical)
{
    // The canvas takes its clip in device units, while the stack keeps logical ones.
    Fcanvas->SelectClipRect(Fcanvas->LPtoDP(logical));
}

TRect TPMXCanvasVC::SetClipRect(const TRect &Rect)
{
    const TRect previous = ClipRectStack.back();
    // The sentinel is pushed without touching the canvas's clip. The next real rectangle is then
    // not cut by the ones below it.
    if (Rect == ClipSentinel) {
        ClipRectStack.push_back(ClipSentinel);
        return previous;
    }
    TRect r = Rect;
    // A nested clip can only shrink the outer one, so a child cannot draw outside its parent's
    // area.
    if (previous != ClipSentinel)
        IntersectRect(r, Rect, previous);
    ClipRectStack.push_back(r);
    selectClip(r);
    return previous;
}

TRect TPMXCanvasVC::ResetClipRect()
{
    if (ClipRectStack.size() <= 1)
        return ClipSentinel; // the sentinel is never popped
    ClipRectStack.pop_back();
    const TRect top = ClipRectStack.back();
    if (top == ClipSentinel) {
        Fcanvas->SelectNoClip();
        return top;
    }
    // The stored rectangle is mapped again with the mapping in force now. This branch returns
    // device units, unlike SetClipRect, which returns the logical rectangle.
    const TRect device = Fcanvas->LPtoDP(top);
    Fcanvas->SelectClipRect(device);
    return device;
}

TRect TPMXCanvasVC::GetClipRect()
{
    TRect box;
    Fcanvas->GetClipRgnBox(box);
    return box;
}

void TPMXCanvasVC::drawPixel(int x, int y, TColor color) { Fcanvas->SetPixels(x, y, color); }

void TPMXCanvasVC::gradientFill(const TRect &rect, TColor startColor, TColor endColor, bool horizontal)
{
    const int first = horizontal ? rect.Left : rect.Top;
    const int last = (horizontal ? rect.Right : rect.Bottom) - 1;
    if (last < first)
        return;
    // The colours run over the whole rectangle, but only the lines that can
    // be drawn (the clip box, in logical units) are drawn: a bar far wider
    // than the window costs what is visible of it.
    const TRect box = Fcanvas->ClipRect();
    const int from = std::max(first, horizontal ? box.Left : box.Top);
    const int to = std::min(last, (horizontal ? box.Right : box.Bottom) - 1);
    const double steps = std::max(1.0, double(last) - double(first));
    const double r0 = GetRValue(startColor), g0 = GetGValue(startColor), b0 = GetBValue(startColor);
    const double dr = (GetRValue(endColor) - r0) / steps;
    const double dg = (GetGValue(endColor) - g0) / steps;
    const double db = (GetBValue(endColor) - b0) / steps;
    // Where the mapping shrinks (a chart fitted onto a page), several lines
    // land on one device line and the last of them covers the others: a
    // solid pen one pixel wide draws only that one, which leaves the same
    // pixels.
    const bool solid = Fcanvas->Pen.Style == psSolid && Fcanvas->penIsThin();
    const auto deviceLine = [&](int k) {
        return horizontal ? Fcanvas->LPtoDP(TPoint(k, rect.Top)).X : Fcanvas->LPtoDP(TPoint(rect.Left, k)).Y;
    };
    int device = solid && from <= to ? deviceLine(from) : 0;
    for (int k = from; k <= to; ++k) {
        if (solid && k < to) {
            const int next = deviceLine(k + 1);
            const bool covered = next == device;
            device = next;
            if (covered)
                continue;
        }
        // Counted from the rectangle's start and not from the first visible line, so the colours
        // do not shift when the clip changes.
        const double i = double(k) - double(first);
        Fcanvas->Pen.Color = RGB(RoundToInt(r0 + i * dr), RoundToInt(g0 + i * dg), RoundToInt(b0 + i * db));
        if (horizontal) {
            Fcanvas->MoveTo(k, rect.Top);
            Fcanvas->LineTo(k, rect.Bottom);
        } else {
            Fcanvas->MoveTo(rect.Left, k);
            Fcanvas->LineTo(rect.Right, k);
        }
    }
}

void TPMXCanvasVC::brighten(const TRect &rect, TColor add, bool horizontal)
{
    if (!Fcanvas->CanReadPixels()) {
        // A printer cannot be read back: a translucent white of the same
        // strength gives paper the emphasis the screen shows.
        const int strength = std::max({GetRValue(add), GetGValue(add), GetBValue(add)});
        if (strength <= 0 || rect.IsEmpty())
            return;
        if (QPainter *p = Fcanvas->Painter())
            p->fillRect(TRectToQRect(Fcanvas->LPtoDP(rect)), QColor(255, 255, 255, std::min(255, strength)));
        return;
    }
    // Each channel stops at 255, so 200 plus 100 gives 255 instead of spilling over.
    auto sum = [add](TColor c) {
        return RGB(std::min(255, GetRValue(c) + GetRValue(add)), std::min(255, GetGValue(c) + GetGValue(add)),
                   std::min(255, GetBValue(c) + GetBValue(add)));
    };
    // Only what can be drawn: the pixels outside are not on the device.
    TRect area;
    if (!IntersectRect(area, rect, Fcanvas->ClipRect()))
        return;
    if (horizontal) {
        for (int x = area.Left; x < area.Right; ++x) {
            // One pixel supplies the colour for its whole line, which suits a fill that changes
            // along one axis, as gradientFill's does.
            Fcanvas->Pen.Color = sum(Fcanvas->Pixels(x, rect.Top));
            Fcanvas->MoveTo(x, rect.Top);
            Fcanvas->LineTo(x, rect.Bottom);
        }
    } else {
        for (int y = area.Top; y < area.Bottom; ++y) {
            Fcanvas->Pen.Color = sum(Fcanvas->Pixels(rect.Left, y));
            Fcanvas->MoveTo(rect.Left, y);
            Fcanvas->LineTo(rect.Right, y);
        }
    }
}

void TPMXCanvasVC::Draw3dFrame(const TRect &Arect, TColor AColor)
{
    const TColor light = ColorAdjustLuma(AColor, 100, true);
    const TColor middle = ColorAdjustLuma(AColor, 60, true);
    const TColor dark = ColorAdjustLuma(AColor, 0, true);
    const TBrush old = Fcanvas->Brush;

    Fcanvas->Pen.Color = light;
    Fcanvas->MoveTo(Arect.Left, Arect.Top + 1);
    Fcanvas->LineTo(Arect.Right, Arect.Top + 1);

    const int height = Arect.Bottom - Arect.Top;
    gradientFill(TRect(Arect.Left, Arect.Top + 2, Arect.Right, Arect.Top + RoundToInt(height * 0.65)), middle,
                 dark, false);

    Fcanvas->Brush.Style = bsSolid;
    Fcanvas->Brush.Color = dark;
    // Painted after the gradient and over its lower end. With a height of 40 the gradient covers
    // offsets 2 to 26 and this fill starts at 20, so the blend is cut off before it reaches the
    // dark colour.
    Fcanvas->FillRect(TRect(Arect.Left, Arect.Top + RoundToInt(height / 2.0), Arect.Right, Arect.Bottom));

    Fcanvas->Pen.Width = 1;
    Fcanvas->Pen.Color = dark;
    // A clear brush keeps the border from covering the fills drawn above.
    Fcanvas->Brush.Style = bsClear;
    Fcanvas->Rectangle(Arect);

    Fcanvas->Brush.Style = old.Style;
    Fcanvas->Brush.Color = old.Color;
}

void TPMXCanvasVC::DrawPattern(const TRect &area, TColor BKcolor, TColor patternColor, TBrushStyle BrushStyle)
{
    const TBrush old = Fcanvas->Brush;
    Fcanvas->Brush.Style = bsSolid;
    // A solid style needs just this one fill in the pattern colour. Hatched styles get the
    // background here and their lines on top; a style not listed below leaves the plain
    // background.
    Fcanvas->Brush.Color = BrushStyle == bsSolid ? patternColor : BKcolor;
    Fcanvas->FillRect(area);

    switch (BrushStyle) {
    case bsHorizontal:
    case bsVertical:
    case bsFDiagonal:
    case bsBDiagonal:
    case bsCross:
    case bsDiagCross:
        Fcanvas->Brush.Style = BrushStyle;
        Fcanvas->Brush.Color = patternColor;
        Fcanvas->Rectangle(area);
        break;
    default:
        break;
    }
    Fcanvas->Brush.Color = old.Color;
    Fcanvas->Brush.Style = old.Style;
}

void TPMXCanvasVC::DrawRessourceLabelRect(const TRect &ARect, TColor AColor)
{
    Fcanvas->Pen.Color = AColor;
    Fcanvas->Pen.Width = 2;
    drawRect(ARect, psSolid, AColor);
    // The width goes to 1 whatever it was before, and the pen keeps AColor, since drawRect
    // restores the colour set above.
    Fcanvas->Pen.Width = 1;
}
