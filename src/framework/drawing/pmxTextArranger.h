#pragma once

#include "tarveno_export.h"
// The text arranger: word-wraps a text for a width, tells the height the
// wrapped text needs and draws it through the drawing context, with an
// optional picture before the first line.
//
// Measures are taken on the platform's fixed 96-dpi measuring image with the
// settings font at its own height, so they agree with what the drawing
// context draws for a font given by point size. Without settings or without
// a font the arranger measures 0 and draws nothing; no operation reports an
// error.

#include <QString>
#include <QStringList>

#include "Color.h"
#include "Geometry.h"

class IPMXTextSettings;
namespace tarveno { class TBitmap; }
class TPMXVisualContext;

class TARVENO_EXPORT TPMXTextArranger {
public:
    // The settings are not owned and must outlive the arranger (or be
    // replaced through setTextSettings).
    explicit TPMXTextArranger(IPMXTextSettings *TextSettings);
    ~TPMXTextArranger();
    TPMXTextArranger(const TPMXTextArranger &) = delete;
    TPMXTextArranger &operator=(const TPMXTextArranger &) = delete;

    // Arranges `s` into textLines and sets fitHeight. A line break is CR LF.
    // With DoWrap the lines are cut to `width` (less the picture's width + 5
    // on the first text line); every line takes at least one character, so a
    // character wider than the width forms a line of its own. Without DoWrap
    // the text after its leading line breaks is one line. With DoWrap and no
    // font nothing changes. Wrapping stops once the lines are taller than
    // MaxArrangedHeight (no cell is taller); the work is about linear in
    // the length of the text that is arranged.
    void wordWrapText(QString s, int width, bool DoWrap);
    static constexpr int MaxArrangedHeight = 32767;
    // Draws the lines into Rect by the settings' alignments, from its top
    // left, without a background box; lines that do not fit are drawn all
    // the same. The background is filled when ADrawBackground is set and
    // the settings are not transparent. ATextColor clDefault: the font's
    // colour.
    void drawText(TPMXVisualContext &VC, const tarveno::TRect &Rect, bool ADrawBackground, tarveno::TColor ATextColor);
    // Horizontal gradient BGColor1 -> BGColor2 over Rect, a black outline,
    // then the lines in the font's colour without background fill.
    void drawTextwhileFocused(TPMXVisualContext &VC, const tarveno::TRect &Rect, tarveno::TColor BGColor1,
                              tarveno::TColor BGColor2);
    // Height of "A" times the number of lines; 0 without a font.
    int getTextHeight();
    // Width of "W" + celltext (one "W" of margin); 0 without a font.
    int getTextWidth(const QString &celltext);
    // The largest getTextWidth over the lines; -1 when there are none.
    int getTextWidthMAX();
    IPMXTextSettings *getTextSettings() const { return FTextSettings; }

    IPMXTextSettings *textSettings() const { return getTextSettings(); }
    void setTextSettings(IPMXTextSettings *Value) { FTextSettings = Value; }
    // The picture is not owned; drawText switches its transparency off.
    tarveno::TBitmap *Image() const { return Fimage; }
    void setImage(tarveno::TBitmap *Value) { Fimage = Value; }
    int fitHeight() const { return FFitHeight; }

    // The lines of the last arranged text.
    QStringList textLines;

private:
    tarveno::TBitmap *Fimage = nullptr;
    IPMXTextSettings *FTextSettings = nullptr;
    int FFitHeight = 0;
};
