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
// A BAND (the header or the footer) is split into its three boxes by
// splitBand alone: the printed page and the dialog's sample of the boxes
// both place them with it, so the dialog shows the texts and alignments the
// page prints.
//
// PICTURES are named by file: the file the user chose, in any folder (an
// absolute path), or a name relative to the options' folder (CurrentDir).
// The file is read through the platform's bounded read of a regular file
// (ReadRegularFile: no FIFO, no device, at most PMXMaxPictureFileSize
// bytes); a file that is missing, refused, not a picture of its kind or of
// a kind the platform does not read gives no picture (an empty box, white),
// a line in the print preview's log, and a problem text for the caller to
// show.
//
// User-interface thread only.

#include "Canvas.h"
#include "Color.h"
#include "Geometry.h"
#include "Graphics.h"

#include <QString>
#include <Qt>

#include <array>
#include <functional>
#include <memory>

class TQiBPrintOptions;

// What placing and drawing a header or footer box needs, as the box's
// holder keeps it.
struct TQiBHdrFtrBoxLook {
    bool isImage = false;
    // The text, its tokens unexpanded.
    QString contents;
    // 0 left, 1 right, 2 centre.
    int halign = 0;
    // 0 top, 1 bottom, 2 middle.
    int valign = 0;
    // The picture's placement (putImage's style).
    int imageStyle = 1;
    tarveno::TFont font;
    // The box's background.
    tarveno::TColor color = tarveno::clWhite;
    // Not owned; nullptr: no picture.
    const tarveno::TGraphic *graphic = nullptr;
};

// A box placed in its band by splitBand.
struct TQiBHdrFtrPlacedBox {
    // 1 to 6.
    int number = 0;
    // Its third of the band.
    tarveno::TRect rect;
    // The look's halign and valign as Qt's flags.
    Qt::Alignment alignment;
    // The contents with the autotext expanded for the page; empty for a
    // picture box.
    QString text;
    TQiBHdrFtrBoxLook look;
};

// Box `number` (1 to 6) as its holder keeps it.
using TQiBHdrFtrBoxSource = std::function<TQiBHdrFtrBoxLook(int number)>;

class TARVENO_EXPORT TQiBHdrFtrBoxes {
public:
    TQiBHdrFtrBoxes();
    ~TQiBHdrFtrBoxes();
    TQiBHdrFtrBoxes(const TQiBHdrFtrBoxes &) = delete;
    TQiBHdrFtrBoxes &operator=(const TQiBHdrFtrBoxes &) = delete;

    // Takes the six boxes and the page background from the options. A
    // picture is loaded from its file, unless the same file was loaded by
    // the last take (a missing file is not asked for again, nor logged);
    // `report`, when given, receives the problem of each picture loaded now
    // that cannot be read.
    void take(const TQiBPrintOptions &options, const std::function<void(const QString &problem)> &report = {});

    // Draws boxes 1 to 3 (Header) or 4 to 6 into thirds of Rect for page
    // currentPage of pageCount.
    void HdrFtrDisplayOn(tarveno::TCanvas &Canvas, const tarveno::TRect &Rect, bool Header, int currentPage,
                         int pageCount) const;
    // The height of the tallest text among the header's (or the footer's)
    // text boxes as the options hold them, each word-wrapped at its third of
    // a band `bandWidth` wide (splitBand) and drawn a line every height of
    // "A" in its font, in the units fonts are measured in (chart units at
    // 100 %); 0 when no box holds a text. The autotext is measured with the
    // date and time of now and with five-digit page numbers, so that a page
    // of any number fits.
    static int textHeightOf(const TQiBPrintOptions &options, bool Header, int bandWidth);
    // Fills `page` with the background: its picture placed by its style
    // (horizontal and vertical alignment 1), or its colour.
    void DisplayBackground(tarveno::TCanvas &Canvas, const tarveno::TRect &page) const;

    // Places a picture into drawRect after filling it white: style 0
    // stretched (keeping the aspect ratio when keepAspect, placed by halign
    // 0 left, 1 right, 2 centre, or centred vertically), 1 unscaled and
    // placed by halign and valign (0 top, 1 bottom, 2 middle) and cut to the
    // rectangle, 2 tiled from the top-left corner and cut to it. Nothing but
    // the white fill without a picture.
    static void putImage(tarveno::TCanvas &canvas, const tarveno::TGraphic *graphic, const tarveno::TRect &drawRect,
                         int style, int valign, int halign, bool keepAspect);
    // A new picture of the kind the file name's extension names, any the
    // platform reads ("JPG", "JPEG" a JPEG picture, "BMP" a bitmap, "PNG" a
    // PNG picture), loaded from the file (relative names in `folder`) as
    // described at the top; an empty picture when the file is refused or
    // cannot be read, nullptr for any other extension (both logged, and
    // told in `problem` when given) and for an empty name (`problem` empty
    // then, as after a picture read).
    static std::unique_ptr<tarveno::TGraphic> setGraphic(const QString &fname, const QString &folder,
                                                QString *problem = nullptr);

    // The text with every token expanded for page currentPage of pageCount;
    // unknown tokens stay as written.
    static QString HdrFtrExtractText(const QString &s, int currentPage, int pageCount);
    static QString HdrFtrParseToken(const QString &s, int currentPage, int pageCount);
    // 1 "[Zeit]", 2 "[Datum]", 3 "[DatumZeit]", 4 "[Seite#von#]",
    // 5 "[Seiten]", 6 "[Seite]" (exact match), else -1.
    static int HdrFtrKeyWordIndex(const QString &s);
    // The token of that index (1 to 6).
    static const QString &HdrFtrToken(int index);

    // The header's boxes 1 to 3 (Header) or the footer's 4 to 6, left to
    // right: each gets a third of the band's width, w = width / 3 (rounded
    // down), at band.Left + w * its position in the band, and the band's
    // full height; its text is expanded for page currentPage of pageCount.
    static std::array<TQiBHdrFtrPlacedBox, 3> splitBand(const tarveno::TRect &band, bool Header, int currentPage,
                                                        int pageCount, const TQiBHdrFtrBoxSource &box);
    // The band split and each box drawn (drawBox).
    static void drawBand(tarveno::TCanvas &Canvas, const tarveno::TRect &band, bool Header, int currentPage,
                         int pageCount, const TQiBHdrFtrBoxSource &box);
    // Draws one placed box: its picture (putImage, keeping the aspect ratio
    // exactly for style 0), or its text wrapped to the box's width over its
    // background colour.
    static void drawBox(tarveno::TCanvas &Canvas, const TQiBHdrFtrPlacedBox &box);
    // halign (0 left, 1 right, 2 centre) and valign (0 top, 1 bottom,
    // 2 middle) as Qt's alignment flags.
    static Qt::Alignment alignment(int halign, int valign);

private:
    struct Picture {
        QString file;
        QString folder;
        std::unique_ptr<tarveno::TGraphic> graphic;
        bool loaded = false;
        // Loads `name` from `where` unless that is what it holds; a problem
        // of a load made now goes to `report`.
        void load(const QString &name, const QString &where,
                  const std::function<void(const QString &problem)> &report);
    };
    struct Box {
        tarveno::TFont font;
        QString contents;
        tarveno::TColor color = tarveno::clWhite;
        int halign = 0;
        int valign = 0;
        bool isImage = false;
        int imageStyle = 1;
        Picture picture;
    };
    TQiBHdrFtrBoxLook look(int number) const;
    std::array<Box, 6> m_boxes;
    bool m_bkIsImage = false;
    int m_bkStyle = 0;
    tarveno::TColor m_bkColor = tarveno::clWhite;
    Picture m_background;
};
