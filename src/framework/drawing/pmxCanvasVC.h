#pragma once

#include "tarveno_export.h"
// The drawing surface on a platform canvas: the chart control's buffer image,
// a print-preview page bitmap or the printer's canvas.
//
// State each operation leaves on the canvas drawn on now (callers rely on it):
//   - setFont, drawRect and textOutOriented leave the brush style clear;
//   - FillArea leaves the pen in the fill colour (brush restored);
//   - drawTriangle leaves a solid brush in the pen colour;
//   - Draw3dFrame leaves the pen 1 pixel wide in its darkest colour;
//   - DrawRessourceLabelRect leaves the pen width 1;
//   - gradientFill and brighten leave the pen in the last line's colour;
//   - outline leaves the pen black.
//
// Clip stack: the bottom item is the sentinel (-1, -1, -1, -1), "no clip".
// Items are kept in logical units and converted to device units each time
// they are selected, so they survive a change of the mapping between a push
// and the pop below it. A ResetClipRect with only the sentinel left does
// nothing and answers the sentinel.
//
// Buffering: between startBuffering and displayBuffer everything is drawn into
// a 24-bit bitmap of the visible area's size (white, with its own, default
// canvas state), then copied to the target in one go. A second startBuffering
// before displayBuffer throws the first buffer's drawing away and starts anew
// on the same target. The bitmap's memory is kept for the next buffering of
// the same size: new memory for a whole screen costs more than the paint.
//
// clippingArea is the canvas's clip box in logical units (the whole device
// when no clip region is set), cut to the visible area; GetClipRect is the
// clip region's box in device units, (0, 0, 0, 0) without one.
//
// brighten reads pixels back. On a canvas that cannot be read back (a printer)
// it lays a translucent white over the area instead, its opacity the
// strongest channel of `add` (out of 255), so paper shows the emphasis the
// screen shows; the pen is left as it was there.

#include "pmxVisualContext.h"

#include <QImage>

#include <memory>

class TBitmap;

class TARVENO_EXPORT TPMXCanvasVC : public TPMXVisualContext {
public:
    static constexpr TRect ClipSentinel{-1, -1, -1, -1};

    // The canvas is not owned and must outlive the context (or be replaced
    // through SetCanvas).
    explicit TPMXCanvasVC(TCanvas *c);
    ~TPMXCanvasVC() override;
    TPMXCanvasVC(const TPMXCanvasVC &) = delete;
    TPMXCanvasVC &operator=(const TPMXCanvasVC &) = delete;

    TCanvas *Canvas() const { return Fcanvas; }
    TCanvas *canvas() const override { return Fcanvas; }
    void SetCanvas(TCanvas *c) { Fcanvas = c; }
    TRect VisibleArea() { return getVisibleArea(); }
    void SetVisibleArea(const TRect &area) { setVisibleArea(area); }

    void outline() override;
    TRect clippingArea() override;
    TRect getVisibleArea() override;
    void setDrawingColor(TColor clr) override;
    void setPenStyle(TPenStyle ps) override;
    void setPenWidth(int pw) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawLine(TPoint topLeft, TPoint bottomRight) override;
    void drawLine(const TRect &corners) override;
    void FillArea(const TRect &area, TColor color, TBrushStyle BrushStyle) override;
    TRect centerText(const TRect &area, const QString &text, bool aTransparent) override;
    void centerTextVertical(const TRect &area, const QString &text) override;
    void setFont(const QString &name, int size, TColor color, bool bold, bool italic, bool underlined,
                 int height) override;
    void textOutOriented(int x, int y, const QString &text, int angle) override;
    void setVisibleArea(const TRect &area) override;
    void fillBounds(const TRect &outer, const TRect &inner, TColor color, TBrushStyle BrushStyle) override;
    void drawRect(const TRect &rect, TPenStyle style, TColor color) override;
    void saveArea(const TRect &rect) override;
    void restoreArea() override;
    bool fullyVisible(const TRect &rect) override;
    bool visible(const TRect &rect) override;
    void startBuffering() override;
    void displayBuffer() override;
    void drawVertArrow(int x, int y1, int y2) override;
    void drawHorzArrow(int y, int x1, int x2) override;
    void drawGraphic(int x, int y, const TGraphic *G) override;
    void stretchGraphic(const TRect &Rect, const TGraphic *G) override;
    void drawTriangle(int x, int y, int size, int direction) override;
    void drawPolygon(const TPointArray &PA, TColor color) override;
    int TextWidth(const QString &Text) override;
    int TextHeight(const QString &Text) override;
    TRect SetClipRect(const TRect &Rect) override;
    TRect ResetClipRect() override;
    TRect GetClipRect() override;
    void drawPixel(int x, int y, TColor color) override;
    void gradientFill(const TRect &rect, TColor startColor, TColor endColor, bool horizontal) override;
    void brighten(const TRect &rect, TColor add, bool horizontal) override;
    void Draw3dFrame(const TRect &Arect, TColor AColor) override;
    void DrawPattern(const TRect &area, TColor BKcolor, TColor patternColor, TBrushStyle BrushStyle) override;
    void DrawRessourceLabelRect(const TRect &ARect, TColor AColor) override;

    // The triangle's three corners, tip first (what drawTriangle fills).
    static TPointArray TrianglePoints(int x, int y, int size, int direction);
    // Items on the clip stack, sentinel included.
    int ClipStackDepth() const { return int(ClipRectStack.size()); }
    bool IsBuffering() const { return zBuffer != nullptr; }

private:
    void selectClip(const TRect &logical);

    std::vector<TRect> ClipRectStack;
    TCanvas *Fcanvas = nullptr;
    TRect FvisibleArea;
    // The canvas on FBufferImage while buffering.
    std::unique_ptr<TCanvas> zBuffer;
    QImage FBufferImage;
    TCanvas *bufferedCanvas = nullptr;
    // The area under an outline (saveArea), on an image at the canvas's
    // pixel ratio, and the canvas that reads it.
    QImage FSavedImage;
    std::unique_ptr<TCanvas> savedArea;
    TRect savedRect;
};
