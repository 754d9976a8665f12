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
    explicit RecordingVC(const TRect &visible = TRect(0, 0, 800, 600));

    // Recorded lines whose first word is `op`, in order.
    QStringList calls(const QString &op) const;
    // Index of the first recorded line starting with `prefix` at or after
    // `from`; -1 when none.
    int indexOf(const QString &prefix, int from = 0) const;
    void clear() { log.clear(); }

    QStringList log;

    void outline() override;
    TRect clippingArea() override;
    TRect getVisibleArea() override { return FVisible; }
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
    void setVisibleArea(const TRect &area) override { FVisible = area; }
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
    int TextWidth(const QString &Text) override { return 6 * int(Text.size()); }
    int TextHeight(const QString &) override { return 12; }
    TRect SetClipRect(const TRect &Rect) override;
    TRect ResetClipRect() override;
    TRect GetClipRect() override;
    void drawPixel(int x, int y, TColor color) override;
    void gradientFill(const TRect &rect, TColor startColor, TColor endColor, bool horizontal) override;
    void brighten(const TRect &rect, TColor add, bool horizontal) override;
    void Draw3dFrame(const TRect &Arect, TColor AColor) override;
    void DrawPattern(const TRect &area, TColor BKcolor, TColor patternColor, TBrushStyle BrushStyle) override;
    void DrawRessourceLabelRect(const TRect &ARect, TColor AColor) override;

    int clipDepth() const { return int(FClips.size()); }

private:
    void add(const QString &line) { log.append(line); }
    TRect FVisible;
    std::vector<TRect> FClips;
};

QString pmxRectText(const TRect &r);
QString pmxColorText(TColor c);
