/*
 * Joins six pages into one modal dialog and moves the print options between them and the print
 * context. Each show localizes the pages, reads the options into them and settles which tabs are
 * visible. OK writes the pages back before closing; Cancel reads the options again, which drops
 * the edits. The tab order, the tab enumeration and the list of pages have to agree, since tabs
 * are addressed by number.
 */
#include "QiBPageSetupForm.h"

#include "Dialogs.h"
#include "QiBCommonDefs.h"
#include "QiBPrintContext.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace tarveno;

TQiBPageSetupForm *PageSetupForm = nullptr;

using QiBPageSetup::caption;

// The context base is initialised before the members, so the pages can be given this dialog as
// their context. Members follow in the order of their declaration, so the pages must be declared
// before the members initialised from their fields.
TQiBPageSetupForm::TQiBPageSetupForm(TQiBPrintContext *owner, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      TQiBPageSetupContext(owner),
      tsStdPageSetup(new TQiBPageSetupPaperPage(*this, this)),
      tsStdPageTitle(new TQiBPageSetupTitlePage(*this, this)),
      tsStdPageBorder(new TQiBPageSetupBorderPage(*this, this)),
      tsStdPageBackground(new TQiBPageSetupBackgroundPage(*this, this)),
      tsStdHdrFtr(new TQiBPageSetupHdrFtrPage(*this, this)),
      StdGanttOptions(new TQiBPageSetupChartPage(*this, this)),
      pageWidth(tsStdPageSetup->pageWidth),
      pageHeight(tsStdPageSetup->pageHeight),
      titleColor(tsStdPageTitle->titleColor),
      titleFont(tsStdPageTitle->titleFont),
      titleHAlign(tsStdPageTitle->titleHAlign),
      BorderColor(tsStdPageBorder->BorderColor),
      BkFile(tsStdPageBackground->BkFile),
      BkIsImage(tsStdPageBackground->BkIsImage),
      BkColor(tsStdPageBackground->BkColor),
      BkGraphic(tsStdPageBackground->BkGraphic),
      HdrFtrLabelFonts(tsStdHdrFtr->HdrFtrLabelFonts),
      HdrFtrLabelColors(tsStdHdrFtr->HdrFtrLabelColors),
      HdrFtrBoxIsImage(tsStdHdrFtr->HdrFtrBoxIsImage),
      HdrFtrTextContents(tsStdHdrFtr->HdrFtrTextContents),
      HdrFtrGraphics(tsStdHdrFtr->HdrFtrGraphics),
      HdrFtrImageFiles(tsStdHdrFtr->HdrFtrImageFiles),
      HdrFtrImgStyles(tsStdHdrFtr->HdrFtrImgStyles),
      HdrFtrVAlign(tsStdHdrFtr->HdrFtrVAlign),
      HdrFtrHAlign(tsStdHdrFtr->HdrFtrHAlign),
      HdrFtrSelectedBox(tsStdHdrFtr->HdrFtrSelectedBox)
{
    QiBCommonDefs::addlogQuietly(QStringLiteral("TQiBPageSetupForm.Create"));
    setWindowTitle(QStringLiteral("Seite einrichten"));

    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setDefault(true);
    OKBtn->setFixedSize(75, 25);
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelBtn->setFixedSize(75, 25);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    QiBCommonDefs::addlogQuietly(QStringLiteral("TQiBPageSetupForm.Create (2)"));

    // The order of these calls gives each tab its index, and execute, localize and showEvent use
    // the pst values as that index. A page inserted here needs its value at the same place.
    PageControl->addTab(tsStdPageSetup, QStringLiteral("Druckereinstellungen"));
    PageControl->addTab(tsStdPageTitle, QStringLiteral("Überschrift"));
    PageControl->addTab(tsStdPageBorder, QStringLiteral("Rahmen"));
    PageControl->addTab(tsStdPageBackground, QStringLiteral("Hintergrund"));
    PageControl->addTab(tsStdHdrFtr, QStringLiteral("Kopf- und Fußzeile"));
    PageControl->addTab(StdGanttOptions, QStringLiteral("Diagramm"));
    QiBCommonDefs::addlogQuietly(QStringLiteral("TQiBPageSetupForm.Create (3)"));
    // The pages' controls under their names on the dialog.
    static_cast<TQiBPageSetupPaperControls &>(*this) = *tsStdPageSetup;
    // Copies the pointers, not the widgets, so both names lead to the same control. A control that
    // a page created after this point would not be seen through the dialog.
    static_cast<TQiBPageSetupTitleControls &>(*this) = *tsStdPageTitle;
    static_cast<TQiBPageSetupBorderControls &>(*this) = *tsStdPageBorder;
    static_cast<TQiBPageSetupBackgroundControls &>(*this) = *tsStdPageBackground;
    static_cast<TQiBPageSetupHdrFtrControls &>(*this) = *tsStdHdrFtr;
    static_cast<TQiBPageSetupChartControls &>(*this) = *StdGanttOptions;
    QiBCommonDefs::addlogQuietly(QStringLiteral("TQiBPageSetupForm.Create (4)"));
    resize(586, 530);
    QiBCommonDefs::addlogQuietly(QStringLiteral("TQiBPageSetupForm.Create - end"));
}

TQiBPageSetupForm::~TQiBPageSetupForm() = default;

// Sets the order in which localize and readPrintOptions visit the pages. Writing does not use it,
// as it needs an order of its own.
std::array<TQiBPageSetupPage *, 6> TQiBPageSetupForm::pages() const
{
    return {tsStdPageSetup, tsStdPageTitle, tsStdPageBorder, tsStdPageBackground, tsStdHdrFtr, StdGanttOptions};
}

// Without a PrintPreview the title page is shown; only a preview that hides the title options
// removes it.
bool TQiBPageSetupForm::titlePageShown() const
{
    return !(PrintPreview && PrintPreview->HideTitleOptions());
}

// Without a PrintPreview the chart page is hidden, as it is when the graph is not printed or the
// view is not a Gantt view.
bool TQiBPageSetupForm::chartPageShown() const
{
    return PrintPreview && PrintPreview->PrintOptions().PrintGraph() && PrintPreview->isGantt();
}

int TQiBPageSetupForm::execute(TQiBPageSetupTab tab)
{
    // The visibility of the pages is settled when the dialog is shown; ask
    // the same question here.
    bool visible = PageControl->widget(int(tab)) != nullptr;
    if (tab == pstTitle)
        visible = titlePageShown();
    else if (tab == pstChart)
        visible = chartPageShown();
    // A hidden page, or a number without a tab, falls back to the printer page, so the dialog does
    // not open on a tab that showEvent is about to hide.
    PageControl->setCurrentIndex(visible ? int(tab) : int(pstPrinter));
    const int r = QiBCommonDefs::ShowModal(*this);
    // Every result other than mrOk counts as cancelled, so callers have two cases to handle.
    return r == mrOk ? mrOk : mrCancel;
}

void TQiBPageSetupForm::localize()
{
    setWindowTitle(caption("pp_ps_pagesetup", "Seite einrichten"));
    PageControl->setTabText(pstPrinter, caption("pp_ps_printeroptions", "Druckereinstellungen"));
    PageControl->setTabText(pstTitle, caption("pp_ps_caption", "Überschrift"));
    PageControl->setTabText(pstBorder, caption("pp_ps_border", "Rahmen"));
    PageControl->setTabText(pstBackground, caption("pp_ps_background", "Hintergrund"));
    PageControl->setTabText(pstHeaderFooter, caption("pp_ps_headerfooter", "Kopf- und Fußzeile"));
    PageControl->setTabText(pstChart, caption("pp_ps_ganttchart", "Diagramm"));
    CancelBtn->setText(caption("pp_bn_Cancel", "Abbrechen"));
    for (TQiBPageSetupPage *page : pages())
        page->localize();
}

// Runs before the window appears, so the same dialog object can be shown again with the current
// language and options. localize comes before reading because the chart page may replace one of
// its captions while it reads.
void TQiBPageSetupForm::showEvent(QShowEvent *event)
{
    tsStdPageSetup->showSpecialHint(PrintPreview ? PrintPreview->SpecialProgramOptions() : poNone);
    localize();
    readPrintOptions();
    tsStdPageSetup->initPapersList();
    tsStdPageSetup->displayPreview();
    // Reading already draws this sample, but without a PrintPreview no page is read, and the
    // sample would stay undrawn.
    tsStdPageBorder->displayBorder();
    tsStdPageBackground->showBackgroundSample();
    PageControl->setTabVisible(pstChart, chartPageShown());
    PageControl->setTabVisible(pstTitle, titlePageShown());
    tsStdPageSetup->applyOrientation();
    QDialog::showEvent(event);
}

// Without a PrintPreview there are no options to receive the widths, so only the list is emptied.
void TQiBPageSetupForm::populateColumns()
{
    if (PrintPreview)
        StdGanttOptions->populateColumns(PrintPreview->PrintOptions());
    else
        clbColumns->clear();
}

void TQiBPageSetupForm::readPrintOptions()
{
    // Without a PrintPreview the pages keep what they show.
    if (!PrintPreview)
        return;
    TQiBPrintOptions &o = PrintPreview->PrintOptions();
    // The table's columns into the options before any refit that reading
    // the pages starts; the chart page picks the repeated ones from them.
    StdGanttOptions->populateColumns(o);
    for (TQiBPageSetupPage *page : pages())
        page->read(o);
}

void TQiBPageSetupForm::writePrintOptions()
{
    if (!PrintPreview)
        return;
    TQiBPrintOptions &o = PrintPreview->PrintOptions();
    // The paper page goes first, so that the week scaling follows its settings directly. The chart
    // page is called twice: writeScaling stores its three scaling options here, and write stores
    // the rest at the end.
    tsStdPageSetup->write(o);
    // One week per page beside the fit to the page, which it excludes.
    StdGanttOptions->writeScaling(o);
    tsStdPageTitle->write(o);
    tsStdPageBorder->write(o);
    tsStdPageBackground->write(o);
    tsStdHdrFtr->write(o);
    StdGanttOptions->write(o);
}

void TQiBPageSetupForm::OKBtnClick()
{
    tsStdHdrFtr->showUnselected(true);
    // Written before done ends the modal loop, so the caller of execute finds the new options when
    // it gets mrOk.
    writePrintOptions();
    done(mrOk);
}

void TQiBPageSetupForm::CancelBtnClick()
{
    // The printer is left as it is: its paper is never chosen here.
    tsStdHdrFtr->showUnselected(false);
    // Nothing has been written at this point, so reading again puts the pages back to the stored
    // options. A later show starts without the dropped edits.
    readPrintOptions();
    done(mrCancel);
}

// Qt calls this for the Escape key and for closing the window, so both take the same path as the
// Cancel button. CancelBtnClick ends with done and not with reject, so the call does not come back
// here.
void TQiBPageSetupForm::reject()
{
    CancelBtnClick();
}
