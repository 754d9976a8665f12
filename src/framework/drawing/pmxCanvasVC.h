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

namespace tarveno { class TBitmap; }

class TARVENO_EXPORT TPMXCanvasVC : public TPMXVisualContext {
public:
    static constexpr tarveno::TRect ClipSentinel{-1, -1, -1, -1};

    // The canvas is not owned and must outlive the context (or be replaced
    // through SetCanvas).
    explicit TPMXCanvasVC(tarveno::TCanvas *c);
    ~TPMXCanvasVC() override;
    TPMXCanvasVC(const TPMXCanvasVC &) = delete;
    TPMXCanvasVC &operator=(const TPMXCanvasVC &) = delete;

    tarveno::TCanvas *Canvas() const { return Fcanvas; }
    tarveno::TCanvas *canvas() const override { return Fcanvas; }
    void SetCanvas(tarveno::TCanvas *c) { Fcanvas = c; }
    tarveno::TRect VisibleArea() { return getVisibleArea(); }
    void SetVisibleArea(const tarveno::TRect &area) { setVisibleArea(area); }

    void outline() override;
    tarveno::TRect clippingArea() override;
    tarveno::TRect getVisibleArea() override;
    void setDrawingColor(tarveno::TColor clr) override;
    void setPenStyle(tarveno::TPenStyle ps) override;
    void setPenWidth(int pw) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawLine(tarveno::TPoint topLeft, tarveno::TPoint bottomRight) override;
    void drawLine(const tarveno::TRect &corners) override;
    void FillArea(const tarveno::TRect &area, tarveno::TColor color, tarveno::TBrushStyle BrushStyle) override;
    tarveno::TRect centerText(const tarveno::TRect &area, const QString &text, bool aTransparent) override;
    void centerTextVertical(const tarveno::TRect &area, const QString &text) override;
    void setFont(const QString &name, int size, tarveno::TColor color, bool bold, bool italic, bool underlined,
                 int height) override;
    void textOutOriented(int x, int y, const QString &text, int angle) override;
    void setVisibleArea(const tarveno::TRect &area) override;
    void fillBounds(const tarveno::TRect &outer, const tarveno::TRect &inner, tarveno::TColor color,
                    tarveno::TBrushStyle BrushStyle) override;
    void drawRect(const tarveno::TRect &rect, tarveno::TPenStyle style, tarveno::TColor color) override;
    void saveArea(const tarveno::TRect &rect) override;
    void restoreArea() override;
    bool fullyVisible(const tarveno::TRect &rect) override;
    bool visible(const tarveno::TRect &rect) override;
    void startBuffering() override;
    void displayBuffer() override;
    void drawVertArrow(int x, int y1, int y2) override;
    void drawHorzArrow(int y, int x1, int x2) override;
    void drawGraphic(int x, int y, const tarveno::TGraphic *G) override;
    void stretchGraphic(const tarveno::TRect &Rect, const tarveno::TGraphic *G) override;
    void drawTriangle(int x, int y, int size, int direction) override;
    void drawPolygon(const TPointArray &PA, tarveno::TColor color) override;
    int TextWidth(const QString &Text) override;
    int TextHeight(const QString &Text) override;
    tarveno::TRect SetClipRect(const tarveno::TRect &Rect) override;
    tarveno::TRect ResetClipRect() override;
    tarveno::TRect GetClipRect() override;
    void drawPixel(int x, int y, tarveno::TColor color) override;
    void gradientFill(const tarveno::TRect &rect, tarveno::TColor startColor, tarveno::TColor endColor,
                      bool horizontal) override;
    void brighten(const tarveno::TRect &rect, tarveno::TColor add, bool horizontal) override;
    void Draw3dFrame(const tarveno::TRect &Arect, tarveno::TColor AColor) override;
    void DrawPattern(const tarveno::TRect &area, tarveno::TColor BKcolor, tarveno::TColor patternColor,
                     tarveno::TBrushStyle BrushStyle) override;
    void DrawRessourceLabelRect(const tarveno::TRect &ARect, tarveno::TColor AColor) override;

    // The triangle's three corners, tip first (what drawTriangle fills).
    static TPointArray TrianglePoints(int x, int y, int size, int direction);
    // Items on the clip stack, sentinel included.
    int ClipStackDepth() const { return int(ClipRectStack.size()); }
    bool IsBuffering() const { return zBuffer != nullptr; }

private:
    void selectClip(const tarveno::TRect &logical);

    std::vector<tarveno::TRect> ClipRectStack;
    tarveno::TCanvas *Fcanvas = nullptr;
    tarveno::TRect FvisibleArea;
    // The canvas on FBufferImage while buffering.
    std::unique_ptr<tarveno::TCanvas> zBuffer;
    QImage FBufferImage;
    tarveno::TCanvas *bufferedCanvas = nullptr;
    // The area under an outline (saveArea), on an image at the canvas's
    // pixel ratio, and the canvas that reads it.
    QImage FSavedImage;
    std::unique_ptr<tarveno::TCanvas> savedArea;
    tarveno::TRect savedRect;
};
