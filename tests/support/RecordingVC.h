#pragma once
// A drawing context that paints nothing and records every call as one line
// ("FillArea 200 40 600 75 $00FFEAD5 0"), so that tests can check what a
// drawer drew and in which order. Text metrics are fixed: every character
// is 6 pixels wide, every line 12 high. The clip stack behaves as the
// canvas context's (a pushed rectangle is intersected with the one in
// force; clippingArea is that cut to the visible area).

#include "pmxVisualContext.h"

#include <QString>
#include <QStringList>

class RecordingVC : public TPMXVisualContext {
public:
    explicit RecordingVC(const tarveno::TRect &visible = tarveno::TRect(0, 0, 800, 600));

    // Recorded lines whose first word is `op`, in order.
    QStringList calls(const QString &op) const;
    // Index of the first recorded line starting with `prefix` at or after
    // `from`; -1 when none.
    int indexOf(const QString &prefix, int from = 0) const;
    void clear() { log.clear(); }

    QStringList log;

    void outline() override;
    tarveno::TRect clippingArea() override;
    tarveno::TRect getVisibleArea() override { return FVisible; }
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
    void setVisibleArea(const tarveno::TRect &area) override { FVisible = area; }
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
    int TextWidth(const QString &Text) override { return 6 * int(Text.size()); }
    int TextHeight(const QString &) override { return 12; }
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

    int clipDepth() const { return int(FClips.size()); }

private:
    void add(const QString &line) { log.append(line); }
    tarveno::TRect FVisible;
    std::vector<tarveno::TRect> FClips;
};

QString pmxRectText(const tarveno::TRect &r);
QString pmxColorText(tarveno::TColor c);
