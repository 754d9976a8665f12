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

namespace tarveno { class TGraphic; }

using TPointArray = std::vector<tarveno::TPoint>;

class TARVENO_EXPORT TPMXVisualContext {
public:
    virtual ~TPMXVisualContext();

    // The canvas painted on, which the application's own drawing of an
    // element is handed; none for a context that paints elsewhere.
    virtual tarveno::TCanvas *canvas() const { return nullptr; }

    virtual void outline() = 0;
    virtual tarveno::TRect clippingArea() = 0;
    virtual tarveno::TRect getVisibleArea() = 0;
    virtual void setDrawingColor(tarveno::TColor clr) = 0;
    virtual void setPenStyle(tarveno::TPenStyle ps) = 0;
    virtual void setPenWidth(int pw) = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void drawLine(tarveno::TPoint topLeft, tarveno::TPoint bottomRight) = 0;
    virtual void drawLine(const tarveno::TRect &corners) = 0;
    virtual void FillArea(const tarveno::TRect &area, tarveno::TColor color, tarveno::TBrushStyle BrushStyle) = 0;
    virtual tarveno::TRect centerText(const tarveno::TRect &area, const QString &text, bool aTransparent) = 0;
    virtual void centerTextVertical(const tarveno::TRect &area, const QString &text) = 0;
    virtual void setFont(const QString &name, int size, tarveno::TColor color, bool bold, bool italic,
                         bool underlined, int height) = 0;
    virtual void textOutOriented(int x, int y, const QString &text, int angle) = 0;
    virtual void setVisibleArea(const tarveno::TRect &area) = 0;
    virtual void fillBounds(const tarveno::TRect &outer, const tarveno::TRect &inner, tarveno::TColor color,
                            tarveno::TBrushStyle BrushStyle) = 0;
    virtual void drawRect(const tarveno::TRect &rect, tarveno::TPenStyle style, tarveno::TColor color) = 0;
    virtual void saveArea(const tarveno::TRect &rect) = 0;
    virtual void restoreArea() = 0;
    virtual bool fullyVisible(const tarveno::TRect &rect) = 0;
    virtual bool visible(const tarveno::TRect &rect) = 0;
    virtual void startBuffering() = 0;
    virtual void displayBuffer() = 0;
    virtual void drawVertArrow(int x, int y1, int y2) = 0;
    virtual void drawHorzArrow(int y, int x1, int x2) = 0;
    virtual void drawGraphic(int x, int y, const tarveno::TGraphic *G) = 0;
    virtual void stretchGraphic(const tarveno::TRect &Rect, const tarveno::TGraphic *G) = 0;
    // direction: 0 up, 1 right, 2 down, 3 left; (x, y) is the tip.
    virtual void drawTriangle(int x, int y, int size, int direction) = 0;
    virtual void drawPolygon(const TPointArray &PA, tarveno::TColor color) = 0;
    virtual int TextWidth(const QString &Text) = 0;
    virtual int TextHeight(const QString &Text) = 0;
    virtual tarveno::TRect SetClipRect(const tarveno::TRect &Rect) = 0;
    virtual tarveno::TRect ResetClipRect() = 0;
    virtual tarveno::TRect GetClipRect() = 0;
    virtual void drawPixel(int x, int y, tarveno::TColor color) = 0;
    virtual void gradientFill(const tarveno::TRect &rect, tarveno::TColor startColor, tarveno::TColor endColor,
                              bool horizontal)
        = 0;
    virtual void brighten(const tarveno::TRect &rect, tarveno::TColor add, bool horizontal) = 0;
    virtual void Draw3dFrame(const tarveno::TRect &Arect, tarveno::TColor AColor) = 0;
    virtual void DrawPattern(const tarveno::TRect &area, tarveno::TColor BKcolor, tarveno::TColor patternColor,
                             tarveno::TBrushStyle BrushStyle) = 0;
    virtual void DrawRessourceLabelRect(const tarveno::TRect &ARect, tarveno::TColor AColor) = 0;

protected:
    TPMXVisualContext() = default;
};
