#pragma once

#include "tarveno_export.h"
// The page-setup dialog.
//
// Each print-preview component has one (named for the application by the
// module variable PageSetupForm), made and freed by the component, which
// binds it with SetOwner before each print. readPrintOptions fills every
// page and the box and background state from the component's print
// options, and takes the paper and the table's columns into them (the
// component calls it at the start of every print or preview, with the
// dialog hidden); OK writes every page back (writePrintOptions); Cancel
// changes nothing, neither the options nor the printer, and reads the
// pages back from the options.
//
// PAGES, in tab order (TQiBPageSetupTab), each a widget of its own unit
// that states what it reads and writes of the options: the printer page
// (QiBPageSetupPaperPage), the title (QiBPageSetupTitlePage), the border
// (QiBPageSetupBorderPage), the background (QiBPageSetupBackgroundPage),
// the header and footer boxes (QiBPageSetupHdrFtrPage) and the chart
// options (QiBPageSetupChartPage). The dialog assembles them, moves the
// options into and out of them in a fixed order, and settles which pages
// show: the title page is hidden while the component's HideTitleOptions is
// set; the chart page is shown only when the chart is printed and the view
// is a Gantt view. The pages' controls and what they edit keep their names
// on the dialog too (MargLeft, TitleText, HdrFtrTextContents, ...): each
// page's controls are copied into the dialog's bases of the same names, and
// the values they edit are references into the pages.
//
// The dialog is run with execute(tab), through QiBCommonDefs::ShowModal.
// Its font, colour and picture-file questions go through FontQuery,
// ColorQuery and PictureQuery (TQiBPageSetupContext, QiBPageSetupPage), which tests and
// programs without a user replace.
//
// BOXES are numbered 1 to 6: 1, 2, 3 the header's left, middle and right
// thirds, 4, 5, 6 the footer's. The dialog edits the boxes it read from the
// options; pages are drawn from the options (QiBHdrFtrBoxes, which holds
// the band split, autotext, picture placement and picture loading routines
// the dialog uses too, and says which picture files are accepted).
//
// User-interface thread only.

#include "QiBHdrFtrBoxes.h"
#include "QiBPageSetupBackgroundPage.h"
#include "QiBPageSetupBorderPage.h"
#include "QiBPageSetupChartPage.h"
#include "QiBPageSetupHdrFtrPage.h"
#include "QiBPageSetupPage.h"
#include "QiBPageSetupPaperPage.h"
#include "QiBPageSetupTitlePage.h"

#include <QDialog>
#include <QString>

#include <array>
#include <memory>

class QPushButton;
class QTabWidget;
class TQiBPrintContext;

class TARVENO_EXPORT TQiBPageSetupForm : public QDialog,
                                         public TQiBPageSetupContext,
                                         public TQiBPageSetupPaperControls,
                                         public TQiBPageSetupTitleControls,
                                         public TQiBPageSetupBorderControls,
                                         public TQiBPageSetupBackgroundControls,
                                         public TQiBPageSetupHdrFtrControls,
                                         public TQiBPageSetupChartControls {
    Q_OBJECT
public:
    // Bound to `owner` (may be nullptr until SetOwner); no background
    // picture; box 1 selected. Writes its stages to the print preview's log.
    explicit TQiBPageSetupForm(TQiBPrintContext *owner, QWidget *parent = nullptr);
    ~TQiBPageSetupForm() override;

    void SetOwner(TQiBPrintContext *owner) { PrintPreview = owner; }

    // Shows the dialog modally on that page (a hidden page gives the
    // printer page) and answers mrOk or mrCancel.
    int execute(TQiBPageSetupTab tab = pstPrinter);

    // Fills every page from the options and takes from them what pages
    // are drawn with: the paper size from the printer (into the options'
    // PageWidth and PageHeight; a printer whose size cannot be read leaves
    // them and tells the user), the orientation from the printer (into
    // paperOrientation), the table's visible columns and the repeated ones
    // (TableColumnWidths, TableWidth, DisplayColumnsWidth,
    // selectedColumns), the background and the six boxes (pictures loaded
    // again from their files). Box 1 is selected. Nothing without an owner.
    void readPrintOptions();
    // Writes every page, the background and the boxes into the options.
    void writePrintOptions();
    // The visible tree columns into the options' TableColumnWidths (each
    // width less 1) and TableWidth (the full widths), and their titles into
    // the columns list.
    void populateColumns();

    // ---- the pages' operations, under the dialog's names ------------------------
    void initPapersList() { tsStdPageSetup->initPapersList(); }
    bool correctValues() const { return tsStdPageSetup->correctValues(); }
    void setMargLimits() { tsStdPageSetup->setMargLimits(); }
    void displayPreview() { tsStdPageSetup->displayPreview(); }
    void PortraitRBClick() { tsStdPageSetup->PortraitRBClick(); }
    void LandscapeRBClick() { tsStdPageSetup->LandscapeRBClick(); }
    void rgZoomPropertiesChange() { tsStdPageSetup->rgZoomPropertiesChange(); }
    void marginChanged() { tsStdPageSetup->marginChanged(); }
    void extractTitleText() { tsStdPageTitle->extractTitleText(); }
    void TitlePrintPropertiesChange() { tsStdPageTitle->TitlePrintPropertiesChange(); }
    void displayBorder() { tsStdPageBorder->displayBorder(); }
    void BorderShowClick() { tsStdPageBorder->BorderShowClick(); }
    void displayBkGround(tarveno::TCanvas &canvas, int Width, int Height)
    {
        tsStdPageBackground->displayBkGround(canvas, Width, Height);
    }
    void BgImageClick() { tsStdPageBackground->BgImageClick(); }
    void BgSelectBtnClick() { tsStdPageBackground->BgSelectBtnClick(); }
    void HdrFtrChangeSelected(int i) { tsStdHdrFtr->HdrFtrChangeSelected(i); }
    void HdrFtrSetSelectedIsImage(bool isImage) { tsStdHdrFtr->HdrFtrSetSelectedIsImage(isImage); }
    void HdrFtrDisplayPicture() { tsStdHdrFtr->HdrFtrDisplayPicture(); }
    void HdrFtrUpdateLabel(int i) { tsStdHdrFtr->HdrFtrUpdateLabel(i); }
    void HdrFtrInsertAutoText(int Index) { tsStdHdrFtr->HdrFtrInsertAutoText(Index); }
    void HdrFtrFontBtnClick() { tsStdHdrFtr->HdrFtrFontBtnClick(); }
    void HdrFtrBkImgBtnClick() { tsStdHdrFtr->HdrFtrBkImgBtnClick(); }
    // Draws boxes 1 to 3 (Header) or 4 to 6, as the dialog holds them, into
    // thirds of Rect for page currentPage of pageCount.
    void HdrFtrDisplayOn(tarveno::TCanvas &Canvas, const tarveno::TRect &Rect, bool Header, int currentPage,
                         int pageCount)
    {
        tsStdHdrFtr->HdrFtrDisplayOn(Canvas, Rect, Header, currentPage, pageCount);
    }
    void GOManualTRClick() { StdGanttOptions->GOManualTRClick(); }
    void GOAutoTRClick() { StdGanttOptions->GOAutoTRClick(); }
    void GOBTPrintPropertiesChange() { StdGanttOptions->GOBTPrintPropertiesChange(); }
    void cbFitWeeksClick() { StdGanttOptions->cbFitWeeksClick(); }

    // The routines of QiBHdrFtrBoxes, under the names of this dialog.
    static void putImage(tarveno::TCanvas &canvas, const tarveno::TGraphic *graphic, const tarveno::TRect &drawRect,
                         int style, int valign, int halign, bool keepAspect)
    {
        TQiBHdrFtrBoxes::putImage(canvas, graphic, drawRect, style, valign, halign, keepAspect);
    }
    static std::unique_ptr<tarveno::TGraphic> setGraphic(const QString &fname, const QString &folder,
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
    // The selected box takes the memo's text, the pages are written, the
    // dialog closes with mrOk.
    void OKBtnClick();
    // The pages are read again from the unchanged options, the dialog
    // closes with mrCancel.
    void CancelBtnClick();
    // Esc and the close box act as Cancel.
    void reject() override;

    // ---- controls ------------------------------------------------------------------
    QTabWidget *PageControl = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    // The pages, children of PageControl, in tab order.
    TQiBPageSetupPaperPage *const tsStdPageSetup;
    TQiBPageSetupTitlePage *const tsStdPageTitle;
    TQiBPageSetupBorderPage *const tsStdPageBorder;
    TQiBPageSetupBackgroundPage *const tsStdPageBackground;
    TQiBPageSetupHdrFtrPage *const tsStdHdrFtr;
    TQiBPageSetupChartPage *const StdGanttOptions;

    // ---- what the pages edit -------------------------------------------------------
    int &pageWidth;
    int &pageHeight;
    tarveno::TColor &titleColor;
    tarveno::TFont &titleFont;
    int &titleHAlign;
    tarveno::TColor &BorderColor;
    QString &BkFile;
    bool &BkIsImage;
    tarveno::TColor &BkColor;
    std::unique_ptr<tarveno::TGraphic> &BkGraphic;
    TQiBBoxArray<tarveno::TFont> &HdrFtrLabelFonts;
    TQiBBoxArray<tarveno::TColor> &HdrFtrLabelColors;
    TQiBBoxArray<bool> &HdrFtrBoxIsImage;
    TQiBBoxArray<QString> &HdrFtrTextContents;
    TQiBBoxArray<std::unique_ptr<tarveno::TGraphic>> &HdrFtrGraphics;
    TQiBBoxArray<QString> &HdrFtrImageFiles;
    TQiBBoxArray<int> &HdrFtrImgStyles;
    TQiBBoxArray<int> &HdrFtrVAlign;
    TQiBBoxArray<int> &HdrFtrHAlign;
    int &HdrFtrSelectedBox;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // In tab order.
    std::array<TQiBPageSetupPage *, 6> pages() const;
    void localize();
    bool titlePageShown() const;
    bool chartPageShown() const;
};

// The form of the newest print-preview component alive, for the
// application; nullptr without one. The print preview never reads it.
extern TARVENO_EXPORT TQiBPageSetupForm *PageSetupForm;
