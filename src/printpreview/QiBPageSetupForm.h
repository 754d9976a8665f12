#pragma once
// The page-setup form. One instance exists while a print-preview component
// lives, in the module variable PageSetupForm (made and freed by the
// component). Besides being the dialog in which the print options are
// edited, it holds what pages are drawn with: the six header and footer
// boxes, the page background picture and the table's column widths, read
// from the print options by readPrintOptions at the start of every print.
// The page engine draws the boxes with HdrFtrDisplayOn and the background
// with putImage.
//
// BOXES are numbered 1 to 6: 1, 2, 3 the header's left, middle and right
// thirds, 4, 5, 6 the footer's. A box shows either its text, with the
// autotext tokens expanded per page, or its picture.
//
// PICTURES are named by file; a name is accepted as plan pictures are: a
// bare name in the options' folder (CurrentDir), or a path into that
// folder; anything else, a missing or unreadable file, a file that is not
// a regular file or is larger than PMXMaxPictureFileSize, gives no picture
// (an empty box, white) and a line in the print preview's log.
//
// The dialog's pages are added to this class by the page-setup dialog; its
// state here is what pages need. User-interface thread only.

#include "Canvas.h"
#include "Color.h"
#include "Geometry.h"
#include "Graphics.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cassert>
#include <memory>

class TQiBPrintPreview;

// Per-box values, indexed 1 to 6.
template <class T>
class TQiBBoxArray {
public:
    T &operator[](int n)
    {
        assert(n >= 1 && n <= 6);
        return m_items[std::size_t(n - 1)];
    }
    const T &operator[](int n) const
    {
        assert(n >= 1 && n <= 6);
        return m_items[std::size_t(n - 1)];
    }

private:
    std::array<T, 6> m_items{};
};

class TQiBPageSetupForm : public QDialog {
public:
    // Bound to `owner` (may be nullptr until SetOwner); no background
    // picture; box 1 selected. Writes its stages to the print preview's log.
    explicit TQiBPageSetupForm(TQiBPrintPreview *owner, QWidget *parent = nullptr);
    ~TQiBPageSetupForm() override;

    void SetOwner(TQiBPrintPreview *owner) { PrintPreview = owner; }

    // Takes from the options what pages are drawn with: the paper size from
    // the printer (into the options' PageWidth and PageHeight; a printer
    // whose size cannot be read leaves them and tells the user), the table's
    // visible columns and the repeated ones, the background and the six
    // boxes (pictures loaded again from their files). Box 1 is selected.
    void readPrintOptions();
    // Writes the boxes and the background back into the options.
    void writePrintOptions();
    // The visible tree columns into the options' TableColumnWidths (each
    // width less 1) and TableWidth (the full widths).
    void populateColumns();

    // Draws boxes 1 to 3 (Header) or 4 to 6 into thirds of Rect for page
    // currentPage of pageCount.
    void HdrFtrDisplayOn(TCanvas &Canvas, const TRect &Rect, bool Header, int currentPage, int pageCount);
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

    // ---- state --------------------------------------------------------------
    int pageWidth = 0;
    int pageHeight = 0;
    TQiBPrintPreview *PrintPreview = nullptr;
    TColor titleColor = clWhite;
    TColor BorderColor = clBlack;
    QString BkFile;
    bool BkIsImage = false;
    TColor BkColor = clWhite;
    std::unique_ptr<TGraphic> BkGraphic;

    // The boxes. The font, background colour and alignment a text box is
    // drawn with are those of its label on the dialog page.
    TQiBBoxArray<TFont> HdrFtrLabelFonts;
    TQiBBoxArray<TColor> HdrFtrLabelColors;
    TQiBBoxArray<bool> HdrFtrBoxIsImage;
    TQiBBoxArray<QString> HdrFtrTextContents;
    TQiBBoxArray<std::unique_ptr<TGraphic>> HdrFtrGraphics;
    TQiBBoxArray<QString> HdrFtrImageFiles;
    TQiBBoxArray<int> HdrFtrImgStyles;
    TQiBBoxArray<int> HdrFtrVAlign;
    TQiBBoxArray<int> HdrFtrHAlign;
    // The box being edited, 1 to 6, or -1.
    int HdrFtrSelectedBox = 1;

private:
    // The folder picture names are relative to.
    QString pictureFolder() const;
};

// The form of the live print-preview component; nullptr without one.
extern TQiBPageSetupForm *PageSetupForm;
