#pragma once

#include "tarveno_export.h"
// The page-setup dialog.
//
// Each print-preview component has one (named for the application by the
// module variable PageSetupForm), made and freed by the component, which
// binds it with SetOwner before each print. readPrintOptions fills every
// control and the box and background state from the component's print
// options, and takes the paper and the table's columns into them (the
// component calls it at the start of every print or preview, with the
// dialog hidden); OK writes every control back (writePrintOptions); Cancel
// changes nothing, neither the options nor the printer, and reads the
// controls back from the options.
//
// PAGES, in tab order (TQiBPageSetupTab): the printer page (printer, paper
// and orientation shown as the printer has them; scaling; the seven margins
// and two offsets, each kept within the limits the others leave, and the
// schematic page), the title, the border, the background (with its sample),
// the header and footer boxes with their editing, and the chart options
// (time range, one week per page, time scale below, bar texts,
// connections, breaks, the table columns repeated on every page). The title
// page is hidden while the component's HideTitleOptions is set; the chart
// page is shown only when the chart is printed and the view is a Gantt view.
//
// The dialog is run with execute(tab), through QiBCommonDefs::ShowModal.
// Its font, colour and picture-file questions go through FontQuery,
// ColorQuery and PictureQuery, which tests and programs without a user
// replace.
//
// BOXES are numbered 1 to 6: 1, 2, 3 the header's left, middle and right
// thirds, 4, 5, 6 the footer's. A box shows either its text, with the
// autotext tokens expanded per page, or its picture. The dialog edits the
// boxes it read from the options; pages are drawn from the options
// (QiBHdrFtrBoxes, which holds the autotext, picture placement and picture
// loading routines the dialog uses too, and says which picture files are
// accepted).
//
// User-interface thread only.

#include "Canvas.h"
#include "Color.h"
#include "DateTime.h"
#include "Geometry.h"
#include "Graphics.h"
#include "QiBHdrFtrBoxes.h"

#include <QDate>
#include <QDialog>
#include <QGroupBox>
#include <QString>

#include <array>
#include <cassert>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TpmxSpinEdit;
class TQiBPrintContext;

// The dialog's pages, in tab order.
enum TQiBPageSetupTab { pstPrinter, pstTitle, pstBorder, pstBackground, pstHeaderFooter, pstChart };

// The dialog's questions: each answers false when the user cancelled, and
// on true has changed its argument to the answer. The argument holds the
// current value on entry (a picture question: the current file).
using TQiBFontQuery = std::function<bool(QWidget *parent, TFont &font)>;
using TQiBColorQuery = std::function<bool(QWidget *parent, TColor &color)>;
using TQiBPictureQuery = std::function<bool(QWidget *parent, QString &fileName)>;

// A frame on the header and footer page: a click anywhere in it (its
// picture and label let clicks through) calls OnClick.
class TARVENO_EXPORT TQiBHdrFtrFrame : public QGroupBox {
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

class TARVENO_EXPORT TQiBPageSetupForm : public QDialog {
public:
    // Bound to `owner` (may be nullptr until SetOwner); no background
    // picture; box 1 selected. Writes its stages to the print preview's log.
    explicit TQiBPageSetupForm(TQiBPrintContext *owner, QWidget *parent = nullptr);
    ~TQiBPageSetupForm() override;

    void SetOwner(TQiBPrintContext *owner) { PrintPreview = owner; }

    // Shows the dialog modally on that page (a hidden page gives the
    // printer page) and answers mrOk or mrCancel.
    int execute(TQiBPageSetupTab tab = pstPrinter);

    // Fills every control from the options and takes from them what pages
    // are drawn with: the paper size from the printer (into the options'
    // PageWidth and PageHeight; a printer whose size cannot be read leaves
    // them and tells the user), the orientation from the printer (into
    // paperOrientation), the table's visible columns and the repeated ones
    // (TableColumnWidths, TableWidth, DisplayColumnsWidth,
    // selectedColumns), the background and the six boxes (pictures loaded
    // again from their files). Box 1 is selected.
    void readPrintOptions();
    // Writes every control, the background and the boxes into the options.
    void writePrintOptions();
    // The visible tree columns into the options' TableColumnWidths (each
    // width less 1) and TableWidth (the full widths), and their titles into
    // the columns list.
    void populateColumns();
    // The paper format name into the paper box.
    void initPapersList();

    // False while a margin or offset field holds no number.
    bool correctValues() const;
    // Each margin and offset field kept within what the others leave (see
    // the source), and within reach of the value the options held when the
    // dialog read them, so that the limits never move a value by themselves;
    // a field whose range an edit left empty is disabled and set to its
    // minimum.
    void setMargLimits();
    // The schematic page, the border sample, the background sample.
    void displayPreview();
    void displayBorder();
    void displayBkGround(TCanvas &canvas, int Width, int Height);
    // The title memo's text into the title preview.
    void extractTitleText();

    // ---- the header and footer page -------------------------------------------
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

    // Draws boxes 1 to 3 (Header) or 4 to 6, as the dialog holds them, into
    // thirds of Rect for page currentPage of pageCount.
    void HdrFtrDisplayOn(TCanvas &Canvas, const TRect &Rect, bool Header, int currentPage, int pageCount);
    // The routines of QiBHdrFtrBoxes, under the names of this dialog.
    static void putImage(TCanvas &canvas, const TGraphic *graphic, const TRect &drawRect, int style, int valign,
                         int halign, bool keepAspect)
    {
        TQiBHdrFtrBoxes::putImage(canvas, graphic, drawRect, style, valign, halign, keepAspect);
    }
    static std::unique_ptr<TGraphic> setGraphic(const QString &fname, const QString &folder,
                                                QString *problem = nullptr)
    {
        return TQiBHdrFtrBoxes::setGraphic(fname, folder, problem);
    }
    static QString HdrFtrExtractText(const QString &s, int currentPage, int pageCount)
    {
        return TQiBHdrFtrBoxes::HdrFtrExtractText(s, currentPage, pageCount);
    }
    static QString HdrFtrParseToken(const QString &s, int currentPage, int pageCount)
    {
        return TQiBHdrFtrBoxes::HdrFtrParseToken(s, currentPage, pageCount);
    }
    static int HdrFtrKeyWordIndex(const QString &s) { return TQiBHdrFtrBoxes::HdrFtrKeyWordIndex(s); }

    // ---- handlers ----------------------------------------------------------------
    void OKBtnClick();
    void CancelBtnClick();
    void PortraitRBClick();
    void LandscapeRBClick();
    void rgZoomPropertiesChange();
    void marginChanged();
    void TitlePrintPropertiesChange();
    void BorderShowClick();
    void BgImageClick();
    void BgSelectBtnClick();
    void GOManualTRClick();
    void GOAutoTRClick();
    void GOBTPrintPropertiesChange();
    void cbFitWeeksClick();
    void HdrFtrFontBtnClick();
    void HdrFtrBkImgBtnClick();
    // Esc and the close box act as Cancel.
    void reject() override;

    // ---- questions -----------------------------------------------------------------
    TQiBFontQuery FontQuery;
    TQiBColorQuery ColorQuery;
    TQiBPictureQuery PictureQuery;
    // The page the header and footer labels expand their tokens for, and the
    // page count: the preview window's (the component connects them; page 1
    // of 0 until then).
    std::function<int()> CurrentPageSource;
    std::function<int()> PageCountSource;

    // ---- controls ------------------------------------------------------------------
    QTabWidget *PageControl = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    // Printer page.
    QWidget *tsStdPageSetup = nullptr;
    QGroupBox *gbPrinterPaper = nullptr;
    QComboBox *StdPrinterCombo = nullptr;
    QComboBox *StdPaperFormatCombo = nullptr;
    QGroupBox *gbLayout = nullptr;
    QRadioButton *PortraitRB = nullptr;
    QRadioButton *LandscapeRB = nullptr;
    QLabel *PortraitImg = nullptr;
    QLabel *LandscapeImg = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *StaticText2 = nullptr;
    QGroupBox *rgZoom = nullptr;
    QRadioButton *rgZoomFit = nullptr;
    QRadioButton *rgZoomFactor = nullptr;
    TpmxSpinEdit *seZoom = nullptr;
    QGroupBox *gbMargins = nullptr;
    TpmxSpinEdit *MargLeft = nullptr;
    TpmxSpinEdit *MargRight = nullptr;
    TpmxSpinEdit *MargTop = nullptr;
    TpmxSpinEdit *MargBottom = nullptr;
    TpmxSpinEdit *MargHdr = nullptr;
    TpmxSpinEdit *MargFtr = nullptr;
    TpmxSpinEdit *MargTitle = nullptr;
    TpmxSpinEdit *PgOffsetX = nullptr;
    TpmxSpinEdit *PgOffsetY = nullptr;
    std::array<QLabel *, 9> MarginLabels{};
    QGroupBox *gbSchematic = nullptr;
    QLabel *PreviewImg = nullptr;
    // Title page.
    QWidget *tsStdPageTitle = nullptr;
    QGroupBox *gbTitlePreview = nullptr;
    QLabel *Preview = nullptr;
    QGroupBox *gbTitleAlign = nullptr;
    QToolButton *cxButton1 = nullptr;
    QToolButton *cxButton2 = nullptr;
    QToolButton *cxButton3 = nullptr;
    QGroupBox *gbTitle = nullptr;
    QPlainTextEdit *TitleText = nullptr;
    QPushButton *ChangeTtitleFontBtn = nullptr;
    QPushButton *BkGndBtn = nullptr;
    QCheckBox *TitlePrint = nullptr;
    QRadioButton *eachPageRadio = nullptr;
    QRadioButton *FirstPageRadio = nullptr;
    // Border page.
    QWidget *tsStdPageBorder = nullptr;
    QCheckBox *BorderShow = nullptr;
    QGroupBox *gbBorderWidth = nullptr;
    TpmxSpinEdit *BorderSize = nullptr;
    QPushButton *BorderColorBtn = nullptr;
    QGroupBox *gbBorderPreview = nullptr;
    QLabel *BorderPreview = nullptr;
    // Background page.
    QWidget *tsStdPageBackground = nullptr;
    QCheckBox *BgImage = nullptr;
    QGroupBox *gbBgPosition = nullptr;
    QComboBox *BgImgStyle = nullptr;
    QPushButton *BgSelectBtn = nullptr;
    QGroupBox *gbBgPreview = nullptr;
    QLabel *BgPreview = nullptr;
    // Header and footer page.
    QWidget *tsStdHdrFtr = nullptr;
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
    // Chart page.
    QWidget *StdGanttOptions = nullptr;
    QGroupBox *gbTimeRange = nullptr;
    QRadioButton *GOManualTR = nullptr;
    QRadioButton *GOAutoTR = nullptr;
    QGroupBox *gbManualTR = nullptr;
    QDateEdit *GOStartDate = nullptr;
    QDateEdit *GOEndDate = nullptr;
    QGroupBox *gbAutoTR = nullptr;
    TpmxSpinEdit *GOLeftOffset = nullptr;
    TpmxSpinEdit *GORightOffset = nullptr;
    QCheckBox *cbFitWeeks = nullptr;
    QCheckBox *cbTimeScaleUnder = nullptr;
    QGroupBox *gbBarText = nullptr;
    QCheckBox *GOBTPrint = nullptr;
    QGroupBox *gbBTPos = nullptr;
    QCheckBox *cbBTLeft = nullptr;
    QCheckBox *cbBTTop = nullptr;
    QCheckBox *cbBTCenter = nullptr;
    QCheckBox *cbBTBottom = nullptr;
    QCheckBox *cbBTRight = nullptr;
    QCheckBox *GOConnectionsPrint = nullptr;
    QGroupBox *gbPagination = nullptr;
    QCheckBox *GORowSplit = nullptr;
    QCheckBox *GOColumnSplit = nullptr;
    QGroupBox *gbColumns = nullptr;
    QListWidget *clbColumns = nullptr;

    // ---- state --------------------------------------------------------------
    int pageWidth = 0;
    int pageHeight = 0;
    TQiBPrintContext *PrintPreview = nullptr;
    TColor titleColor = clWhite;
    // The title as the title page edits it.
    TFont titleFont;
    int titleHAlign = 0;
    TColor BorderColor = clBlack;
    QString BkFile;
    bool BkIsImage = false;
    TColor BkColor = clWhite;
    std::unique_ptr<TGraphic> BkGraphic;

    // The boxes being edited. A text box's font, background colour and
    // alignment are held here; its label on the dialog page shows them.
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

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The folder picture names are relative to.
    QString pictureFolder() const;
    void buildPrinterPage();
    void buildTitlePage();
    void buildBorderPage();
    void buildBackgroundPage();
    void buildHdrFtrPage();
    void buildChartPage();
    void localize();
    void showTitlePreview();
    void updateBgSelectCaption();
    void showBackgroundSample();
    void setHAlign(int halign);
    void setVAlign(int valign);
    void HdrFtrImgStylePropertiesChange();
    void showHdrFtrAlignGroups();
    void displayBoxPicture(int i);
    TQiBHdrFtrBoxLook boxLook(int i) const;
    // The page the header and footer labels expand their tokens for, and
    // the page count.
    int labelPage() const;
    int labelPageCount() const;
    // Set while controls are filled from code: their change handlers only
    // store, and the limits are computed once at the end.
    bool FFilling = false;
    // What reading put into the fields whose controls are coarser than the
    // option (margins and offsets, zoom, border width, range offsets, range
    // dates): a field still showing it writes back the option's value as it
    // was, so OK without a change changes nothing.
    struct ShownValues {
        std::array<int, 9> margins{};
        int zoom = 0, borderSize = 0, leftOffset = 0, rightOffset = 0;
        QDate startDate, endDate;
        double manualZoom = 0.0;
        int optionBorderSize = 0, optionLeftOffset = 0, optionRightOffset = 0;
        TDateTime optionStartDate = 0.0, optionEndDate = 0.0;
    } FShown;
};

// The form of the newest print-preview component alive, for the
// application; nullptr without one. The print preview never reads it.
extern TARVENO_EXPORT TQiBPageSetupForm *PageSetupForm;
