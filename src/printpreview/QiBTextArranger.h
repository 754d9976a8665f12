#pragma once

#include "tarveno_export.h"
// The print preview's text arranger: word-wraps a text to a width and draws
// the lines aligned in a rectangle, over a background colour. The page
// title and the header and footer boxes are drawn with it.
//
// Widths and heights are measured on the platform's fixed 96-dpi measuring
// image with the arranger's font (MeasureText), in the logical units of the
// canvas drawn on, so screen, preview and paper agree.
//
// Without a font (the start state) wordWrapText changes nothing, drawText
// draws nothing and getTextHeight answers 0. Nothing here reports an error.

#include "Canvas.h"
#include "Color.h"
#include "Geometry.h"

#include <QString>
#include <QStringList>

class TARVENO_EXPORT TQiBTextArranger {
public:
    TQiBTextArranger();
    ~TQiBTextArranger();
    TQiBTextArranger(const TQiBTextArranger &) = delete;
    TQiBTextArranger &operator=(const TQiBTextArranger &) = delete;

    // Wraps `s` into textLines (cleared first). A line break is CR LF; each
    // leading line break gives a line of one blank, so two breaks in a row
    // leave a line of one blank between the lines. A line breaks after its
    // last blank that fits (the blank stays at the line's end), or, in a
    // word wider than `width`, at the width, character by character. Every
    // line takes at least one character, so a width of 0 or less gives one
    // character per line.
    void wordWrapText(const QString &s, int width);
    // Fills `rect` with color(), then writes the lines in the font, aligned
    // by halign (0 left, 1 right, 2 centre) and valign (0 top, 1 bottom,
    // 2 middle), one line every TextHeight("A"). When the lines need more
    // height than `rect` has and the canvas is not a printer's, `rect` is
    // hatched with a diagonal cross in the inverse of color(), so the
    // overflow shows on screen but never on paper. The lines are written
    // transparently. The canvas's font, brush, background mode and colour
    // are restored afterwards.
    void drawText(tarveno::TCanvas &canvas, const tarveno::TRect &rect);
    // TextHeight("A") times the number of lines; 0 without a font.
    int getTextHeight() const;

    // The font is not owned and must outlive its use (or be replaced);
    // nullptr means none.
    const tarveno::TFont *font() const { return FFont; }
    void setFont(const tarveno::TFont *value) { FFont = value; }
    tarveno::TColor color() const { return FColor; }
    void setColor(tarveno::TColor value) { FColor = value; }
    int valign() const { return FVAlign; }
    void setValign(int value) { FVAlign = value; }
    int halign() const { return FHAlign; }
    void setHalign(int value) { FHAlign = value; }

    // The wrapped lines of the last wordWrapText.
    QStringList textLines;

private:
    const tarveno::TFont *FFont = nullptr;
    tarveno::TColor FColor = tarveno::clBlack;
    int FVAlign = 0;
    int FHAlign = 0;
};
