#pragma once

#include "tarveno_export.h"
// The header and footer boxes and the page background as pages are drawn
// with them, and the routines that draw them: autotext, picture placement,
// picture loading.
//
// Every printed page carries a header and a footer of three boxes each
// (left, middle, right); boxes are numbered 1 to 6 as the print options
// store them: 1, 2, 3 the header's, 4, 5, 6 the footer's. A box shows
// either its text, with the autotext tokens expanded per page, or its
// picture placed stretched, aligned or tiled.
//
// A TQiBHdrFtrBoxes is the page engine's: it takes the boxes and the
// background from the print options (take) and draws them from what it
// took, so a page shows what the options held when its engine's span began,
// whatever dialog is open meanwhile. The page-setup dialog edits the boxes
// with its own controls and uses the static routines here.
//
// PICTURES are named by file; a name is accepted as plan pictures are: a
// bare name in the options' folder (CurrentDir), or a path into that
// folder; anything else, a missing or unreadable file, a file that is not
// a regular file or is larger than PMXMaxPictureFileSize, gives no picture
// (an empty box, white) and a line in the print preview's log.
//
// User-interface thread only.

#include "Canvas.h"
#include "Color.h"
#include "Geometry.h"
#include "Graphics.h"

#include <QString>

#include <array>
#include <memory>

class TQiBPrintOptions;

class TARVENO_EXPORT TQiBHdrFtrBoxes {
public:
    TQiBHdrFtrBoxes();
    ~TQiBHdrFtrBoxes();
    TQiBHdrFtrBoxes(const TQiBHdrFtrBoxes &) = delete;
    TQiBHdrFtrBoxes &operator=(const TQiBHdrFtrBoxes &) = delete;

    // Takes the six boxes and the page background from the options. A
    // picture is loaded from its file, unless the same file was loaded by
    // the last take (a missing file is not asked for again, nor logged).
    void take(const TQiBPrintOptions &options);

    // Draws boxes 1 to 3 (Header) or 4 to 6 into thirds of Rect for page
    // currentPage of pageCount.
    void HdrFtrDisplayOn(TCanvas &Canvas, const TRect &Rect, bool Header, int currentPage, int pageCount) const;
    // Fills `page` with the background: its picture placed by its style
    // (horizontal and vertical alignment 1), or its colour.
    void DisplayBackground(TCanvas &Canvas, const TRect &page) const;

    // Places a picture into drawRect after filling it white: style 0
    // stretched (keeping the aspect ratio when keepAspect, placed by halign
    // 0 left, 1 right, 2 centre, or centred vertically), 1 unscaled and
    // placed by halign and valign (0 top, 1 bottom, 2 middle) and cut to the
    // rectangle, 2 tiled from the top-left corner and cut to it. Nothing but
    // the white fill without a picture.
    static void putImage(TCanvas &canvas, const TGraphic *graphic, const TRect &drawRect, int style, int valign,
                         int halign, bool keepAspect);
    // A new picture of the kind the file name's extension names ("JPG",
    // "JPEG" a JPEG picture, "BMP" a bitmap), loaded from the file found
    // relative to `folder` as described at the top; nullptr for any other
    // extension or an empty name; an empty picture when the file is refused
    // or cannot be read (logged).
    static std::unique_ptr<TGraphic> setGraphic(const QString &fname, const QString &folder);

    // The text with every token expanded for page currentPage of pageCount;
    // unknown tokens stay as written.
    static QString HdrFtrExtractText(const QString &s, int currentPage, int pageCount);
    static QString HdrFtrParseToken(const QString &s, int currentPage, int pageCount);
    // 1 "[Zeit]", 2 "[Datum]", 3 "[DatumZeit]", 4 "[Seite#von#]",
    // 5 "[Seiten]", 6 "[Seite]" (exact match), else -1.
    static int HdrFtrKeyWordIndex(const QString &s);
    // The token of that index (1 to 6).
    static const QString &HdrFtrToken(int index);

    // Draws one box: its picture, or its text expanded for the page and
    // wrapped to the box's width.
    static void drawBox(TCanvas &Canvas, const TRect &box, bool isImage, const TGraphic *graphic, int imageStyle,
                        const TFont &font, TColor color, int valign, int halign, const QString &text);

private:
    struct Picture {
        QString file;
        QString folder;
        std::unique_ptr<TGraphic> graphic;
        bool loaded = false;
        // Loads `name` from `where` unless that is what it holds.
        void load(const QString &name, const QString &where);
    };
    struct Box {
        TFont font;
        QString contents;
        TColor color = clWhite;
        int halign = 0;
        int valign = 0;
        bool isImage = false;
        int imageStyle = 1;
        Picture picture;
    };
    std::array<Box, 6> m_boxes;
    bool m_bkIsImage = false;
    int m_bkStyle = 0;
    TColor m_bkColor = clWhite;
    Picture m_background;
};
