#pragma once

#include "tarveno_export.h"
// The header and footer page of the page-setup dialog: the six boxes in two
// rows of three, each showing its text (autotext expanded for the preview
// window's current page) or its picture, and the controls that edit the
// selected box: text or picture, alignments, the picture's placement, font,
// background colour or picture file, and the autotext buttons.
//
// BOXES are numbered 1 to 6: 1, 2, 3 the header's left, middle and right
// thirds, 4, 5, 6 the footer's. Each box's label shows it as the printed
// page places it in its band (TQiBHdrFtrBoxes::splitBand).
//
// READS from the options (read): the six HdrFtrOptions (font, color,
// halign, valign, isImage, imageFile, imageStyle, contents); pictures are
// loaded again from their files. Box 1 is selected.
// WRITES (write): the six HdrFtrOptions, contents with line breaks as
// CR LF. The memo's text belongs to the selected box only once another is
// selected, or showUnselected takes it.
// EMITS nothing: the dialog reads the page on OK. Font, colour and picture
// file are asked through the context's questions; a chosen picture that
// cannot be read is told to the user (MessageDlg).
//
// User-interface thread only.

#include "Graphics.h"
#include "QiBHdrFtrBoxes.h"
#include "QiBPageSetupPage.h"

#include <QGroupBox>
#include <QString>
#include <QWidget>

#include <array>
#include <cassert>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// A frame on the header and footer page: a click anywhere in it (its
// picture and label let clicks through) calls OnClick.
class TARVENO_EXPORT TQiBHdrFtrFrame : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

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

// The page's controls, by the names the dialog gives them too.
struct TARVENO_EXPORT TQiBPageSetupHdrFtrControls {
    TQiBBoxArray<TQiBHdrFtrFrame *> HdrFtrBoxes;
    TQiBBoxArray<QLabel *> HdrFtrImages;
    TQiBBoxArray<QLabel *> HdrFtrLabels;
    QGroupBox *HdrFtrHAGroup = nullptr;
    QToolButton *HdrFtrHALeft = nullptr;
    QToolButton *HdrFtrHACenter = nullptr;
    QToolButton *HdrFtrHARight = nullptr;
    QGroupBox *HdrFtrVAGroup = nullptr;
    QToolButton *HdrFtrVATop = nullptr;
    QToolButton *HdrFtrVAMiddle = nullptr;
    QToolButton *HdrFtrVABottom = nullptr;
    QGroupBox *HdrFtrContentGroup = nullptr;
    QRadioButton *HdrFtrImage = nullptr;
    QRadioButton *HdrFtrText = nullptr;
    QPlainTextEdit *HdrFtrEditText = nullptr;
    QLabel *HdrFtrImgStyleLabel = nullptr;
    QComboBox *HdrFtrImgStyle = nullptr;
    QPushButton *HdrFtrFontBtn = nullptr;
    QPushButton *HdrFtrBkImgBtn = nullptr;
    QGroupBox *HdrFtrAutoTextTokens = nullptr;
    // In their order on the page: time, date, date and time, page number,
    // page count, page of pages.
    std::array<QToolButton *, 6> HdrFtrTokenButtons{};
};

class TARVENO_EXPORT TQiBPageSetupHdrFtrPage : public TQiBPageSetupPage, public TQiBPageSetupHdrFtrControls {
    Q_OBJECT
public:
    // Text boxes on white, pictures aligned; box 1 selected.
    explicit TQiBPageSetupHdrFtrPage(const TQiBPageSetupContext &context, QWidget *parent = nullptr);
    ~TQiBPageSetupHdrFtrPage() override;

    void localize() override;
    void read(TQiBPrintOptions &o) override;
    void write(TQiBPrintOptions &o) const override;
    // The selected box's frame looks like the others again; with takeMemo
    // the memo's text goes into it (a text box).
    void showUnselected(bool takeMemo);

    // Box i becomes the one edited (the memo's text goes into the box that
    // was); the page's controls show what box i is.
    void HdrFtrChangeSelected(int i);
    void HdrFtrSetSelectedIsImage(bool isImage);
    // The selected picture box's picture, drawn into its frame.
    void HdrFtrDisplayPicture();
    // Box i's label shows its text expanded, in its font, colour and
    // alignment; the picture or the label is visible as the box holds.
    void HdrFtrUpdateLabel(int i);
    // Inserts token Index (1 to 6, HdrFtrKeyWordIndex) at the memo's caret.
    void HdrFtrInsertAutoText(int Index);
    // Draws boxes 1 to 3 (Header) or 4 to 6, as the page holds them, into
    // thirds of Rect for page currentPage of pageCount.
    void HdrFtrDisplayOn(tarveno::TCanvas &Canvas, const tarveno::TRect &Rect, bool Header, int currentPage,
                         int pageCount) const;
    void HdrFtrFontBtnClick();
    void HdrFtrBkImgBtnClick();

    // The boxes being edited. A text box's font, background colour and
    // alignment are held here; its label on the page shows them.
    TQiBBoxArray<tarveno::TFont> HdrFtrLabelFonts;
    TQiBBoxArray<tarveno::TColor> HdrFtrLabelColors;
    TQiBBoxArray<bool> HdrFtrBoxIsImage;
    TQiBBoxArray<QString> HdrFtrTextContents;
    TQiBBoxArray<std::unique_ptr<tarveno::TGraphic>> HdrFtrGraphics;
    TQiBBoxArray<QString> HdrFtrImageFiles;
    TQiBBoxArray<int> HdrFtrImgStyles;
    TQiBBoxArray<int> HdrFtrVAlign;
    TQiBBoxArray<int> HdrFtrHAlign;
    // The box being edited, 1 to 6, or -1.
    int HdrFtrSelectedBox = 1;

private:
    TQiBHdrFtrBoxLook look(int i) const;
    // The selected box's horizontal or vertical alignment (one of the two
    // arrays) set, its label and picture shown again.
    void setAlignment(TQiBBoxArray<int> &alignments, int alignment);
    void HdrFtrImgStylePropertiesChange();
    void showHdrFtrAlignGroups();
    void displayBoxPicture(int i);
};
