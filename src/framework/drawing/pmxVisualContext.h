#pragma once

#include "tarveno_export.h"
// The one drawing surface every drawer paints through. Coordinates are
// logical units of the surface (chart pixels); colours are TColor values whose
// low three bytes are red, green and blue wherever an operation mixes colours.
//
// Operations leave canvas state behind that callers rely on (see
// TPMXCanvasVC); a drawer that needs a particular pen or brush sets it first.

#include "Canvas.h"
#include "Color.h"
#include "Geometry.h"

#include <QString>
#include <vector>

class TGraphic;

using TPointArray = std::vector<TPoint>;

class TARVENO_EXPORT TPMXVisualContext {
public:
    virtual ~TPMXVisualContext();

    // The canvas painted on, which the application's own drawing of an
    // element is handed; none for a context that paints elsewhere.
    virtual TCanvas *canvas() const { return nullptr; }

    virtual void outline() = 0;
    virtual TRect clippingArea() = 0;
    virtual TRect getVisibleArea() = 0;
    virtual void setDrawingColor(TColor clr) = 0;
    virtual void setPenStyle(TPenStyle ps) = 0;
    virtual void setPenWidth(int pw) = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void drawLine(TPoint topLeft, TPoint bottomRight) = 0;
    virtual void drawLine(const TRect &corners) = 0;
    virtual void FillArea(const TRect &area, TColor color, TBrushStyle BrushStyle) = 0;
    virtual TRect centerText(const TRect &area, const QString &text, bool aTransparent) = 0;
    virtual void centerTextVertical(const TRect &area, const QString &text) = 0;
    virtual void setFont(const QString &name, int size, TColor color, bool bold, bool italic,
                         bool underlined, int height) = 0;
    virtual void textOutOriented(int x, int y, const QString &text, int angle) = 0;
    virtual void setVisibleArea(const TRect &area) = 0;
    virtual void fillBounds(const TRect &outer, const TRect &inner, TColor color,
                            TBrushStyle BrushStyle) = 0;
    virtual void drawRect(const TRect &rect, TPenStyle style, TColor color) = 0;
    virtual void saveArea(const TRect &rect) = 0;
    virtual void restoreArea() = 0;
    virtual bool fullyVisible(const TRect &rect) = 0;
    virtual bool visible(const TRect &rect) = 0;
    virtual void startBuffering() = 0;
    virtual void displayBuffer() = 0;
    virtual void drawVertArrow(int x, int y1, int y2) = 0;
    virtual void drawHorzArrow(int y, int x1, int x2) = 0;
    virtual void drawGraphic(int x, int y, const TGraphic *G) = 0;
    virtual void stretchGraphic(const TRect &Rect, const TGraphic *G) = 0;
    // direction: 0 up, 1 right, 2 down, 3 left; (x, y) is the tip.
    virtual void drawTriangle(int x, int y, int size, int direction) = 0;
    virtual void drawPolygon(const TPointArray &PA, TColor color) = 0;
    virtual int TextWidth(const QString &Text) = 0;
    virtual int TextHeight(const QString &Text) = 0;
    virtual TRect SetClipRect(const TRect &Rect) = 0;
    virtual TRect ResetClipRect() = 0;
    virtual TRect GetClipRect() = 0;
    virtual void drawPixel(int x, int y, TColor color) = 0;
    virtual void gradientFill(const TRect &rect, TColor startColor, TColor endColor, bool horizontal) = 0;
    virtual void brighten(const TRect &rect, TColor add, bool horizontal) = 0;
    virtual void Draw3dFrame(const TRect &Arect, TColor AColor) = 0;
    virtual void DrawPattern(const TRect &area, TColor BKcolor, TColor patternColor,
                             TBrushStyle BrushStyle) = 0;
    virtual void DrawRessourceLabelRect(const TRect &ARect, TColor AColor) = 0;

protected:
    TPMXVisualContext() = default;
};
