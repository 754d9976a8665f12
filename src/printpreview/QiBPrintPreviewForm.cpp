/*
 * Shows the pages of a chart for the current print options, moves and zooms through them, starts
 * print jobs and keeps named sets of the options as profiles in a settings file. The options of
 * PrintPreview are the shared state: zoom, page setup and profile changes write to them, and the
 * page grids are then built again from them. initialize() makes the grids and finalizeIt() stores
 * the options and frees the grids; showEvent and done() call them for a visible window, DoPrint()
 * for a print without one. FBuilding and FJob mark a build or a print job under way, and user
 * commands ask busy() before they touch the grids or the options.
 */
#include "QiBPrintPreviewForm.h"

#include "Conversions.h"
#include "DateTime.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "IniFile.h"
#include "QiBFixMarginsForm.h"
#include "QiBPrintForm.h"
#include "QiBPrintOptions.h"
#include "QiBPrintContext.h"
#include "QiBPrintingForm.h"
#include "QiBSaveSettingsForm.h"
#include "QiBThumbnailStrip.h"
#include "pmxView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProgressBar>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace tarveno;

TQiBPrintPreviewForm *PrintPreviewForm = nullptr;

namespace {

using QiBCommonDefs::LocalizedText;

// The first entry of the profile box: the last settings.
const QString kLastSettings = QStringLiteral("Letzte Einstellungen");
// A factor and not a percentage: 0.1 is a tenth of full size. The zoom box does not change it, so
// a new zoom leaves the strip as it is.
constexpr double kThumbnailZoom = 0.1;

QString quoted(const QString &s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// The design text is the German wording that goes with the key. It is decoded as UTF-8, so umlauts
// in the literals come out right.
QString T(const char *key, const char *design)
{
    return LocalizedText(key, QString::fromUtf8(design));
}

void reportSettingsFailure(const QString &file, const QString &reason)
{
    // Both values go into one arg() call, which replaces %1 and %2 together. With two chained
    // calls, a file name that contains "%2" would be filled with the reason.
    MessageDlg(LocalizedText("pp_msg_settingsfailure",
                             QStringLiteral("Die Druckeinstellungen in \"%1\" konnten nicht gelesen oder geschrieben "
                                            "werden: %2"),
                             QStringLiteral("The print settings in \"%1\" could not be read or written: %2"),
                             QStringLiteral("Les paramètres d'impression de « %1 » n'ont pas pu être lus ou écrits : %2"))
                   .arg(file, reason),
               TMsgDlgType::mtError, mbOK);
}

// For use in a catch block, with std::current_exception() as the argument.
void reportSettingsFailure(const QString &file, std::exception_ptr e)
{
    reportSettingsFailure(file, ExceptionMessage(e));
}

} // namespace

// ---- the window ------------------------------------------------------------------------

TQiBPrintPreviewForm::TQiBPrintPreviewForm(TQiBPrintContext *owner, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint), PrintPreview(owner)
{
    // The widgets come first: InitProfiles fills the profile box and updates the commands, both of
    // which buildWindow has to have made.
    buildWindow();
    resize(1024, 720);
    FIniFileName.clear();
    InitProfiles(QString());
}

// Changes the name alone. The profile box and the options still come from the former file until
// InitProfiles is called.
void TQiBPrintPreviewForm::SetIniFileName(const QString &name)
{
    FIniFileName = name;
    // The kept last settings belong to the former file. Left in place, they could be loaded as the
    // last settings of the new one.
    FShownLastSettings.reset();
}

TQiBPrintPreviewForm::~TQiBPrintPreviewForm()
{
    // The grids go before the pictures they gave back.
    imgPages->setGrid(nullptr);
    sbThumbnails->setGrid(nullptr);
    PreviewPages.reset();
    PreviewThumbnails.reset();
}

// Run at each show the program asks for, not in the constructor, so a window shown again takes the
// texts of the language then in use.
void TQiBPrintPreviewForm::localize()
{
    setWindowTitle(T("pp_caption", "Druckvorschau"));
    miDocument->setTitle(T("pp_menu_document", "Dokument"));
    miGoto->setTitle(T("pp_menu_goto", "Gehen zu"));
    actPrint->setText(T("pp_menu_print", "&Drucken"));
    actPageSetup->setText(T("pp_menu_pagesetup", "Seite einrichten..."));
    actClose->setText(T("pp_menu_close", "Schließen"));
    actFirst->setText(T("pp_menu_firstpage", "Erste Seite"));
    actPrev->setText(T("pp_menu_prevpage", "Vorhergehende Seite"));
    actNext->setText(T("pp_menu_nextpage", "Nachfolgende Seite"));
    actLast->setText(T("pp_menu_lastpage", "Letzte Seite"));
    actFirst->setToolTip(T("pp_hint_firstpage", "Erste Seite"));
    actPrev->setToolTip(T("pp_hint_prevpage", "Vorhergehende Seite"));
    actNext->setToolTip(T("pp_hint_nextpage", "Nachfolgende Seite"));
    actLast->setToolTip(T("pp_hint_lastpage", "Letzte Seite"));
    // The buttons without a menu item show their hint as their text too,
    // so they read in the program's language.
    auto button = [](QAction *a, const QString &hint) {
        a->setText(hint);
        a->setToolTip(hint);
    };
    button(actTitle, T("pp_hint_caption", "Überschrift"));
    button(actBackground, T("pp_hint_background", "Hintergrund"));
    button(actBorder, T("pp_hint_border", "Rahmen"));
    button(actHdrFtr, T("pp_hint_footerheader", "Kopf- und Fußzeile"));
    button(actChartSettings, T("pp_hint_chartsettings", "Diagrammeinstellungen"));
    actPrint->setToolTip(T("pp_hint_print", "Drucken..."));
    actPageSetup->setToolTip(T("pp_hint_pagesetup", "Seite einrichten"));
    button(actNewProfile, T("pp_hint_newprofile", "Neues Profil"));
    button(actSaveProfile, T("pp_hint_saveprofile", "Profil speichern"));
    button(actRenameProfile, T("pp_hint_renameprofile", "Profil umbenennen"));
    button(actDeleteProfile, T("pp_hint_deleteprofile", "Profil löschen"));
    lblZoom->setText(T("pp_label_zoomfactor", "Zoomfaktor:"));
    lblProfile->setText(T("pp_label_profile", "Profil:"));
}

void TQiBPrintPreviewForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window system sends a spontaneous show event when, for example, a minimized window is
    // restored. The grids exist then, and building them again would also throw the user back to
    // page 1.
    if (event->spontaneous())
        return;
    localize();
    initialize();
    const bool hideTitle = PrintPreview && PrintPreview->HideTitleOptions();
    actTitle->setEnabled(!hideTitle && !FJob);
    // localize() has just set this hint, so it has to be cleared again when the title options are
    // hidden.
    actTitle->setToolTip(hideTitle ? QString() : T("pp_hint_caption", "Überschrift"));
}

void TQiBPrintPreviewForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Nothing is rebuilt here. Starting a timer that is already running begins its interval anew,
    // so a stream of resize events keeps putting the timeout off. Before initialize() there are no
    // pages to fit, hence formShown.
    if (!busy() && formShown)
        ResizeTimer->start();
}

int TQiBPrintPreviewForm::pagesCount() const
{
    // There is no grid before initialize() and after finalizeIt(); the window then counts 0 pages.
    return PreviewPages ? PreviewPages->pagesCount() : 0;
}

// ---- pages ---------------------------------------------------------------------------

void TQiBPrintPreviewForm::initialize()
{
    if (!PrintPreview)
        return;
    pmxSetScreenCursor(crHourGlass);
    PreviewPages = std::make_unique<TQiBPreviewGrid>(PrintPreview);
    PreviewThumbnails = std::make_unique<TQiBPreviewGrid>(PrintPreview);
    auto progress = [this](int position, int max) {
        // A QProgressBar with a maximum of 0 turns into an endless busy bar, so such a report is
        // skipped. The position is capped because setValue ignores a value beyond the maximum.
        if (max > 0) {
            prvProgress->setMaximum(max);
            prvProgress->setValue(std::min(position, max));
        }
    };
    PreviewPages->OnProgress = progress;
    PreviewThumbnails->OnProgress = progress;
    // The options hold a factor and the box shows a percentage: 1.25 becomes "125%". A value that
    // is not finite shows as 100%.
    const double zoom = PrintPreview->PrintOptions().ZoomFactor();
    tlbZoom->setEditText(QString::number(std::isfinite(zoom) ? TruncToInt(zoom * 100.0) : 100)
                         + QLatin1Char('%'));
    // The factor is read back from the box, not taken from the options, so it passes the limits of
    // zoomBoxValue: a stored 6.0 is written as "600%" and ends as "100%" and 1.0.
    PreviewPages->setZoomFactor(zoomBoxValue());
    PreviewThumbnails->setZoomFactor(kThumbnailZoom);
    imgPages->setGrid(PreviewPages.get());
    sbThumbnails->setGrid(PreviewThumbnails.get());
    buildGrids(true, true);
    selectPage(1);
    formShown = true;
    // selectPage has already run this, but with formShown still false, which left the navigation
    // disabled.
    updateCommands();
    updateStatus();
    actChartSettings->setVisible(PrintPreview->PrintOptions().PrintGraph() && PrintPreview->isGantt());
    pmxSetScreenCursor(crDefault);
}

void TQiBPrintPreviewForm::finalizeIt()
{
    QiBCommonDefs::addlogQuietly(QStringLiteral("Store Profile \"\""));
    // An empty name stands for the last settings. They are stored whenever the window is finished
    // with, also after a cancel.
    const bool stored = storeProfile(QString());
    // The file holds the last settings now.
    if (stored)
        FShownLastSettings.reset();
    // A selected profile gets the same options, so changes made in the window end up in it without
    // a save command. It is not tried when the first store failed, so that a file that cannot be
    // written is reported once.
    if (stored && tlbProfiles->currentIndex() > 0) {
        const QString name = tlbProfiles->currentText();
        QiBCommonDefs::addlogQuietly(QStringLiteral("Store Profile ") + quoted(name));
        storeProfile(name);
    }
    // The views let go of the grids before these are destroyed; otherwise they would hold pointers
    // to freed objects.
    imgPages->setGrid(nullptr);
    sbThumbnails->setGrid(nullptr);
    PreviewPages.reset();
    PreviewThumbnails.reset();
    // A one-pixel bitmap takes the place of the page picture, which frees the memory of the large
    // one while the window is closed.
    PagesImage.setPicture(std::make_unique<TBitmap>(1, 1));
    imgPages->pictureChanged();
    formShown = false;
    updateCommands();
}

void TQiBPrintPreviewForm::buildGrids(bool pages, bool thumbnails)
{
    if (!PreviewPages || !PreviewThumbnails)
        return;
    // While this is set, done() ignores a request to close, so the grids are not freed in the
    // middle of a build.
    FBuilding = true;
    prvProgress->setValue(0);
    prvProgress->setVisible(true);
    // The exception is held until the progress bar is hidden and FBuilding is cleared. The message
    // box runs its own event loop, and the window must be out of its building state by then.
    std::exception_ptr failure;
    try {
        if (pages) {
            // The area is taken from the viewport at each build, so a build after a resize uses
            // the new size.
            PagesImage.setArea(sbPages->viewport()->width(), sbPages->viewport()->height());
            PreviewPages->CreatePreview(PagesImage, false);
            imgPages->pictureChanged();
        }
        if (thumbnails) {
            // Laid out only: the strip draws the pages that come into view.
            PreviewThumbnails->layOutStrip(sbThumbnails->viewport()->width());
            sbThumbnails->layoutChanged();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    prvProgress->setVisible(false);
    FBuilding = false;
    if (failure)
        reportBuildFailure(ExceptionMessage(failure));
    // The strip did not draw while the pages were built.
    sbThumbnails->viewport()->update();
}

void TQiBPrintPreviewForm::reportBuildFailure(const QString &reason)
{
    MessageDlg(QStringLiteral("Die Seiten konnten nicht aufgebaut werden: ") + reason, TMsgDlgType::mtError, mbOK);
}

void TQiBPrintPreviewForm::refresh()
{
    buildGrids(true, true);
    // The new layout may have fewer pages, and selectPage brings the number into range: page 7
    // becomes page 4 when only 4 are left.
    selectPage(FCurrentPage);
    updateStatus();
}

void TQiBPrintPreviewForm::selectPage(int page)
{
    if (!PreviewPages || !PreviewThumbnails)
        return;
    // The upper bound is at least 1 because std::clamp needs its bounds in order. With no pages
    // the result is 1; with 5 pages, 0 becomes 1 and 9 becomes 5.
    page = std::clamp(page, 1, std::max(1, pagesCount()));
    // A page not in the page view builds it again for that page's row.
    FBuilding = true;
    std::exception_ptr failure;
    try {
        PreviewPages->selectPage(PagesImage, page);
    } catch (...) {
        failure = std::current_exception();
    }
    FBuilding = false;
    if (failure)
        reportBuildFailure(ExceptionMessage(failure));
    imgPages->pictureChanged();
    // The number is read back from the grid instead of using the argument, so after a failed build
    // the window, the strip and the status line still agree with what the grid has selected.
    FCurrentPage = PreviewPages->selectedPage();
    sbThumbnails->selectPage(FCurrentPage);
    updateCommands();
    updateStatus();
}

// Derives the state of the commands from FJob, formShown, the page number and the profile box.
// Call it after a change to any of these.
void TQiBPrintPreviewForm::updateCommands()
{
    const bool free = FJob == nullptr;
    const int count = pagesCount();
    actFirst->setEnabled(free && formShown && FCurrentPage > 1);
    actPrev->setEnabled(free && formShown && FCurrentPage > 1);
    actNext->setEnabled(free && formShown && FCurrentPage < count);
    actLast->setEnabled(free && formShown && FCurrentPage < count);
    const bool hideTitle = PrintPreview && PrintPreview->HideTitleOptions();
    for (QAction *a : {actPrint, actPageSetup, actClose, actBackground, actBorder, actHdrFtr, actChartSettings,
                       actNewProfile, actSaveProfile})
        a->setEnabled(free);
    actTitle->setEnabled(free && !hideTitle);
    // Entry 0 is the last settings and -1 means no entry; neither can be renamed or deleted.
    actRenameProfile->setEnabled(free && tlbProfiles->currentIndex() > 0);
    actDeleteProfile->setEnabled(free && tlbProfiles->currentIndex() > 0);
    // FZoomChanging counts here because zoomChanged reaches this method through selectPage, and
    // the box has to stay disabled until that method is finished.
    tlbZoom->setEnabled(free && !FZoomChanging);
    tlbProfiles->setEnabled(free);
}

void TQiBPrintPreviewForm::updateStatus()
{
    if (!PrintPreview)
        return;
    const TQiBPrintOptions &o = PrintPreview->PrintOptions();
    // Names and values are matched by position, so both arrays must keep the same order. A left
    // margin of 10 shows as "Links: 10 mm".
    const std::array<std::pair<const char *, const char *>, 6> names = {{{"pp_mi_left", "Links"},
                                                                         {"pp_mi_right", "Rechts"},
                                                                         {"pp_mi_top", "Oben"},
                                                                         {"pp_mi_bottom", "Unten"},
                                                                         {"pp_mi_header", "Kopfzeile"},
                                                                         {"pp_mi_footer", "Fußzeile"}}};
    const std::array<int, 6> values = {o.PageMarginLeft(), o.PageMarginRight(), o.PageMarginTop(),
                                       o.PageMarginBottom(), o.PageMarginHeader(), o.PageMarginFooter()};
    QStringList parts;
    for (std::size_t k = 0; k < names.size(); ++k)
        parts << T(names[k].first, names[k].second) + QStringLiteral(": ") + QString::number(values[k])
                     + QStringLiteral(" mm");
    margInfo->setText(parts.join(QStringLiteral(", ")));
    StatusPanels[0]->setText(T("pp_mi_page", "Seite") + QLatin1Char(' ') + QString::number(FCurrentPage)
                             + QLatin1Char('/') + QString::number(pagesCount()));
    StatusPanels[1]->setText(T("pp_mi_paperformat", "Seitengröße") + QLatin1Char(':') + o.paperformatName);
    StatusPanels[2]->setText(o.paperOrientation != 0 ? T("pp_pf_landscape", "Querformat")
                                                     : T("pp_pf_portrait", "Hochformat"));
}

// ---- navigation ----------------------------------------------------------------------------

void TQiBPrintPreviewForm::firstPage()
{
    if (!busy())
        selectPage(1);
}

void TQiBPrintPreviewForm::previousPage()
{
    // On page 1 this asks for page 0, which selectPage turns back into 1; the next-page command
    // relies on the same limit at the other end.
    if (!busy())
        selectPage(FCurrentPage - 1);
}

void TQiBPrintPreviewForm::nextPage()
{
    if (!busy())
        selectPage(FCurrentPage + 1);
}

void TQiBPrintPreviewForm::lastPage()
{
    if (!busy())
        selectPage(pagesCount());
}

// ---- thumbnails ----------------------------------------------------------------------------

void TQiBPrintPreviewForm::thumbnailPressed(int page)
{
    if (!formShown || busy() || !PreviewThumbnails)
        return;
    // Beside every page the selection stays.
    selectPage(page == -1 ? FCurrentPage : page);
    updateStatus();
}

// ---- zoom ----------------------------------------------------------------------------------

double TQiBPrintPreviewForm::zoomBoxValue()
{
    const QString text = tlbZoom->currentText().trimmed();
    QString rest = text;
    if (text.endsWith(QLatin1Char('%')))
        rest.chop(1);
    else
        tlbZoom->setEditText(text + QLatin1Char('%'));
    bool ok = false;
    double value = rest.trimmed().toDouble(&ok);
    // 1 and 500 are themselves allowed. Anything else, such as "0.5", "600" or "abc", becomes 100,
    // and the box is rewritten so that its text matches the factor returned.
    if (!ok || !std::isfinite(value) || value < 1.0 || value > 500.0) {
        value = 100.0;
        tlbZoom->setEditText(QStringLiteral("100%"));
    }
    return value / 100.0;
}

void TQiBPrintPreviewForm::zoomChanged()
{
    if (busy() || FZoomChanging || !PrintPreview)
        return;
    // Blocks a second entry: the code below changes the text of the box and disables it, and
    // signals from that could lead back here.
    FZoomChanging = true;
    tlbZoom->setEnabled(false);
    if (formShown && PreviewPages) {
        // The first entry of the box is not a number but the request to fit; it is replaced by the
        // percentage worked out for the visible area.
        if (tlbZoom->currentText() == tlbZoom->itemText(0)) {
            const QRect visible = sbPages->viewport()->rect();
            const double best =
                PreviewPages->getBestZoomFactor(QiBScreenMetrics(), TRect(0, 0, visible.width(), visible.height()));
            // Taking off 0.5 before rounding goes down to the whole percent, so the page does not
            // outgrow the window: 83.7 becomes 83.2 and then 83.
            tlbZoom->setEditText(QString::number(RoundToInt(best - 0.5)) + QLatin1Char('%'));
        }
        const double value = zoomBoxValue();
        // The options take the factor too, so that initialize() opens the window with it next
        // time.
        PrintPreview->PrintOptions().SetZoomFactor(value);
        PreviewPages->setZoomFactor(value);
        // Thumbnails have a fixed zoom and need no new layout.
        buildGrids(true, false);
        selectPage(FCurrentPage);
    }
    FZoomChanging = false;
    tlbZoom->setEnabled(FJob == nullptr);
    // Disabling a widget takes its keyboard focus away, so the focus is given back for further
    // typing.
    tlbZoom->setFocus();
}

// ---- page setup and printing ------------------------------------------------------------------

void TQiBPrintPreviewForm::pageSetup(TQiBPageSetupTab tab)
{
    if (busy() || !PageSetupDialog)
        return;
    PageSetupDialog->SetOwner(PrintPreview);
    PageSetupDialog->execute(tab);
    // The result of the dialog is not looked at; the pages are built again even if the user
    // cancelled.
    refresh();
}

void TQiBPrintPreviewForm::printClick()
{
    if (busy() || !PrintPreview || !PrintDialog)
        return;
    // The print dialog.
    PrintDialog->SetOwner(PrintPreview);
    if (QiBCommonDefs::ShowModal(*PrintDialog) != mrOk)
        return;
    // Margins inside the printer's unprintable border.
    TQiBPrintOptions &o = PrintPreview->PrintOptions();
    // The metrics are read after the print dialog has closed, so the margins are checked against
    // the printer as that dialog left it.
    const TQiBDeviceMetrics printer = QiBCommonDefs::DeviceMetrics(PrintPreview->Printer().device());
    const QString problem = o.CheckPrintOffsets(printer);
    // An empty text means that the margins fit. Without a dialog to ask with, printing goes on
    // with the margins as they are.
    if (!problem.isEmpty() && FixMarginsDialog) {
        FixMarginsDialog->lblText->setText(problem);
        switch (QiBCommonDefs::ShowModal(*FixMarginsDialog)) {
        case fmrManual:
            // The print command ends here. After correcting the margins the user has to start it
            // again.
            pageSetup(pstPrinter);
            return;
        case fmrAutomatic:
            o.FixPrintOffsets(printer);
            // The corrected margins change the layout, and the preview should show what is about
            // to be printed.
            refresh();
            break;
        case fmrContinue:
            break;
        default:
            return;
        }
    }
    // The flags and the pages.
    TQiBPrintFlags flags;
    if (PrintDialog->cbBlackWhite->isChecked())
        flags += TQiBPrintFlag::qibpfBlackWhite;
    if (PrintDialog->cbNoBackground->isChecked())
        flags += TQiBPrintFlag::qibpfNoBackground;
    if (PrintDialog->cbPrintToFile->isChecked())
        flags += TQiBPrintFlag::qibPrintToFile;
    // Says that a job was started, not that it succeeded: DoPrint() answers mrOk even when the job
    // fails or is cancelled. How it went is in FLastJob.
    Printed = true;
    // The job; the window refuses everything until it has ended.
    runJob(PrintDialog->PrintRange(), flags);
    // A window shown modally closes.
    if (isVisible())
        done(mrOk);
}

// The window stays hidden, so no show event builds the grids and no close stores the options; both
// steps are called here. The options are stored even if the user cancels the print dialog.
int TQiBPrintPreviewForm::DoPrint()
{
    Printed = false;
    initialize();
    printClick();
    const bool printed = Printed;
    finalizeIt();
    return printed ? mrOk : mrCancel;
}

// Prints without any dialog. It needs no grids, so the window need not have been initialized.
// False also means that another job is still running.
bool TQiBPrintPreviewForm::DoDirectPrint()
{
    if (FJob)
        return false;
    Printed = true;
    return runJob({}, TQiBPrintFlags());
}

bool TQiBPrintPreviewForm::runJob(const TQiBIntArray &pages, TQiBPrintFlags flags)
{
    bool printed = false;
    std::exception_ptr failure;
    // Cleared first, so that the outcome of an earlier job is not taken for this one.
    FLastJob = TQiBPrintOutcome();
    try {
        TQiBPrintThread job(PrintPreview, pages, flags);
        // FJob points to a local object. done() uses it to ask for an abort while the job runs; it
        // is valid only inside this block.
        FJob = &job;
        updateCommands();
        job.Start();
        job.WaitFor();
        printed = job.Printed();
        // Copied while the job still exists; it is destroyed at the end of the block.
        FLastJob = job.Outcome();
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs on success and on failure, and before the message box, whose event loop could otherwise
    // reach done() with a pointer to a destroyed job.
    FJob = nullptr;
    updateCommands();
    // The strip did not draw while the job ran.
    sbThumbnails->viewport()->update();
    if (failure) {
        // An exception may come before the outcome was copied, so the record is filled in here and
        // callers can read the reason from it.
        FLastJob.printed = false;
        FLastJob.error = ExceptionMessage(failure);
        MessageDlg(QStringLiteral("Printing failed: ") + FLastJob.error, TMsgDlgType::mtError, mbOK);
    }
    return printed;
}

void TQiBPrintPreviewForm::reject()
{
    // QDialog::reject would close with Qt's own Rejected; this way Esc closes with mrCancel and
    // still passes the checks in done().
    done(mrCancel);
}

void TQiBPrintPreviewForm::done(int r)
{
    // The request is dropped, not postponed: the user has to close again when the pages are ready.
    if (FBuilding)
        return;
    if (FJob) {
        // The job ends after the page it prints; the print command then
        // closes the window.
        FJob->Aborted = true;
        return;
    }
    // A pending resize must not ask for new pages after the grids are gone.
    ResizeTimer->stop();
    // A window that was never shown or initialized has nothing to store, so closing it leaves the
    // settings file alone.
    if (isVisible() || formShown)
        finalizeIt();
    QDialog::done(r);
}

// ---- profiles ------------------------------------------------------------------------------

void TQiBPrintPreviewForm::getProfilesNames(QStringList &list)
{
    QiBCommonDefs::addlogQuietly(QStringLiteral("TQiBPrintPreviewForm.getProfilesNames - start"));
    list.clear();
    try {
        TQiBIniSerializer serializer(FIniFileName);
        serializer.GetSections(list);
        const QString unread = QiBUnreadableSettingsLine(serializer.iniFile());
        // FProfileWarnings keeps what was already logged. The list is read again after each save,
        // rename or delete, and the same warning would otherwise be repeated each time.
        for (const QString &w : serializer.ReadWarnings())
            if (!FProfileWarnings.contains(w)) {
                FProfileWarnings << w;
                QiBCommonDefs::addlogQuietly(w);
                // A file there that cannot be read is told once, as a
                // failed read; its profiles read as a missing file's.
                if (w == unread)
                    reportSettingsFailure(serializer.iniFile().FileName(), serializer.iniFile().LoadError());
            }
    } catch (...) {
        reportSettingsFailure(TQiBIniSerializer::ResolveFileName(FIniFileName), std::current_exception());
    }
    // Added even when reading failed, so entry 0 is the last settings in every case. The index
    // checks in this class depend on that.
    list.insert(0, kLastSettings);
    QiBCommonDefs::addlogQuietly(QStringLiteral("TQiBPrintPreviewForm.getProfilesNames - end"));
}

QString TQiBPrintPreviewForm::getProfileInfo(const QString &ProfileName)
{
    QiBCommonDefs::addlogQuietly(QStringLiteral("TQiBPrintPreviewForm.getProfileInfo - start"));
    QString result;
    try {
        // The profile is loaded into an options object of its own, so asking about it leaves the
        // options in use unchanged.
        TQiBPrintOptions profile(FIniFileName);
        TQiBIniSerializer serializer(FIniFileName);
        serializer.Load(profile, ProfileName, poNone);
        // What the profile recorded of its printer; reading the profile
        // takes these from the current printer instead.
        const TIniFile &ini = serializer.iniFile();
        const QString section = ProfileName.isEmpty() ? QIB_DEFAULT_SECTION : ProfileName;
        const QString printerName = ini.ReadString(section, QIB_PRINTER_KEY, QString());
        const QString paper = ini.ReadString(section, QIB_PAPER_KEY, QString());
        int orientation = 0;
        // Tells a missing orientation from a stored 0, which means portrait. If it is missing, no
        // orientation is named.
        const bool knownOrientation = ini.TryReadInteger(section, QIB_ORIENTATION_KEY, 0, orientation);
        QString layout;
        if (knownOrientation)
            layout = orientation != 0 ? QStringLiteral("Querformat") : QStringLiteral("Hochformat");
        // With both values known the text reads "Querformat mit A4, ", with the paper alone "A4,
        // ", and with neither the line starts with the margins.
        if (!paper.isEmpty())
            layout += layout.isEmpty() ? paper : QStringLiteral(" mit ") + paper;
        if (!layout.isEmpty())
            layout += QStringLiteral(", ");
        result = printerName + QStringLiteral("\r\n") + layout
            + QStringLiteral("Ränder (in mm): links %1, rechts %2, oben %3, unten %4")
                  .arg(profile.PageMarginLeft())
                  .arg(profile.PageMarginRight())
                  .arg(profile.PageMarginTop())
                  .arg(profile.PageMarginBottom())
            + QStringLiteral("\r\n");
        // Fitting to one page comes before one week per page, and the zoom is named only if
        // neither is set.
        if (profile.FitToPage()) {
            result += QStringLiteral("Auf eine Seite verkleinern");
        } else if (profile.FitWeeks()) {
            result += QStringLiteral("Eine Kalenderwoche pro Seite");
        } else {
            // Two decimals with the program's own separator: 87.5 is shown as "87,50%" where that
            // is a comma.
            QString zoom = QString::number(profile.Zoom(), 'f', 2);
            zoom.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
            result += QStringLiteral("Zoom: ") + zoom + QLatin1Char('%');
        }
    } catch (...) {
        reportSettingsFailure(TQiBIniSerializer::ResolveFileName(FIniFileName), std::current_exception());
    }
    QiBCommonDefs::addlogQuietly(QStringLiteral("TQiBPrintPreviewForm.getProfileInfo - end"));
    return result;
}

void TQiBPrintPreviewForm::selectBoxEntry(const QString &ProfileName)
{
    // The former value is put back at the end, not false, so a call made while the box is already
    // being updated does not switch its events on too early.
    const bool was = FProfilesUpdating;
    FProfilesUpdating = true;
    // MatchFixedString ignores case, so "büro" finds "Büro". A name that is not in the box selects
    // entry 0.
    int index = ProfileName.isEmpty() ? 0 : tlbProfiles->findText(ProfileName, Qt::MatchFixedString);
    if (index < 0)
        index = 0;
    tlbProfiles->setCurrentIndex(index);
    // Remembers the profile in use. When the user picks another entry the box moves first, and
    // profilesChanged needs this index to go back.
    FProfileIndex = index;
    FProfilesUpdating = was;
}

void TQiBPrintPreviewForm::selectProfile(const QString &ProfileName)
{
    if (FProfilesUpdating || !PrintPreview)
        return;
    if (busy()) {
        QiBCommonDefs::addlogQuietly(QStringLiteral("selectProfile refused while pages are built or printed"));
        return;
    }
    QiBCommonDefs::addlogQuietly(QStringLiteral("selectProfile ") + quoted(ProfileName));
    QiBCommonDefs::addlogQuietly(QStringLiteral("TQiBPrintPreviewForm.selectProfile - begin"));
    try {
        TQiBIniSerializer serializer(FIniFileName);
        const TQiBSpecialProgramOptions mode =
            PrintPreview->DoPrintPreviewStarted() ? PrintPreview->SpecialProgramOptions() : poNone;
        const bool lastStored = serializer.iniFile().SectionExists(QIB_DEFAULT_SECTION);
        // FProfileIndex is still the entry being left, since selectBoxEntry moves it further down.
        // Example: the file has no last settings and the user goes from entry 0 to "A". The
        // options are written to memory here, and choosing entry 0 again reads them back below.
        if (!ProfileName.isEmpty() && FProfileIndex == 0 && !lastStored) {
            // Leaving last settings that live only here: kept as shown.
            FShownLastSettings = std::make_unique<TIniFile>(QString(), TIniFile::kDoNotLoad);
            PrintPreview->PrintOptions().Write(*FShownLastSettings, QString());
        }
        if (ProfileName.isEmpty() && !lastStored && FShownLastSettings)
            PrintPreview->PrintOptions().Read(*FShownLastSettings, QString(), mode);
        else
            serializer.Load(PrintPreview->PrintOptions(), ProfileName, mode);
    } catch (...) {
        reportSettingsFailure(TQiBIniSerializer::ResolveFileName(FIniFileName), std::current_exception());
    }
    selectBoxEntry(ProfileName);
    updateCommands();
    QiBCommonDefs::addlogQuietly(QStringLiteral("TQiBPrintPreviewForm.selectProfile - end"));
    // The paper size is the printer's; no printer, no size.
    PrintPreview->takePaperFromPrinter();
}

void TQiBPrintPreviewForm::InitProfiles(const QString &selectedProfile)
{
    QStringList names;
    getProfilesNames(names);
    // Clearing and filling the box changes its current entry, which would otherwise load profiles
    // on the way.
    FProfilesUpdating = true;
    tlbProfiles->clear();
    tlbProfiles->addItems(names);
    // Must come before selectProfile, which returns at once while the flag is set.
    FProfilesUpdating = false;
    selectProfile(selectedProfile);
    // Refused while busy: the box still shows the profile in use.
    selectBoxEntry(selectedProfile);
    updateCommands();
}

QString TQiBPrintPreviewForm::selectedProfileName() const
{
    // The text of entry 0 is a label and not a profile name; the last settings go by an empty
    // name.
    return tlbProfiles->currentIndex() > 0 ? tlbProfiles->currentText() : QString();
}

void TQiBPrintPreviewForm::profilesChanged()
{
    if (FProfilesUpdating) {
        QiBCommonDefs::addlogQuietly(QStringLiteral("TQiBPrintPreviewForm.tlbProfilesChange - noevents"));
        return;
    }
    // The user has moved the box already, but the options still belong to the former profile.
    if (busy()) {
        // Back to the profile in use.
        selectBoxEntry(FProfileIndex > 0 ? tlbProfiles->itemText(FProfileIndex) : QString());
        return;
    }
    QiBCommonDefs::addlogQuietly(QStringLiteral("TQiBPrintPreviewForm.tlbProfilesChange"));
    selectProfile(tlbProfiles->currentIndex() > 0 ? tlbProfiles->currentText() : QString());
    // With the window closed there are no grids; the new options are used when it is next
    // initialized.
    if (formShown)
        refresh();
}

// Writes the current options under the name, or as the last settings if it is empty. A failure has
// been reported to the user by the time this returns false, so callers need no message of their
// own.
bool TQiBPrintPreviewForm::storeProfile(const QString &section)
{
    if (!PrintPreview)
        return false;
    try {
        TQiBIniSerializer serializer(FIniFileName);
        serializer.Store(PrintPreview->PrintOptions(), section);
    } catch (...) {
        reportSettingsFailure(TQiBIniSerializer::ResolveFileName(FIniFileName), std::current_exception());
        return false;
    }
    return true;
}

// Answers the text to show the user, or an empty string if the name can be used. A rename passes
// the present name as ownName.
QString TQiBPrintPreviewForm::profileNameProblem(const QString &name, const QString &ownName) const
{
    const QString taken = T("pp_msg_alreadyexists", "Diese Bezeichnung ist bereits vorhanden.");
    switch (QiBCheckProfileName(name)) {
    case TQiBProfileNameCheck::Empty:
        return T("pp_msg_emptynewname", "Die Bezeichnung darf nicht leer sein.");
    case TQiBProfileNameCheck::Reserved:
        return taken;
    case TQiBProfileNameCheck::Unsafe:
        return QStringLiteral("Ein Profilname darf keine Steuerzeichen, keines der Zeichen / \\ : * ? \" < > | "
                              "und kein \"..\" enthalten.");
    case TQiBProfileNameCheck::TooLong:
        return QStringLiteral("Ein Profilname darf höchstens %1 Zeichen lang sein.").arg(QIB_MAX_TEXT_LENGTH);
    case TQiBProfileNameCheck::Ok:
        break;
    }
    const QString trimmed = name.trimmed();
    // The search starts at entry 0, so the label of the last settings is refused as a name as
    // well. Case does not count: "büro" clashes with "Büro".
    for (int i = 0; i < tlbProfiles->count(); ++i) {
        const QString entry = tlbProfiles->itemText(i);
        // Skipping its own entry lets a profile be renamed to the same name in other case, as from
        // "Büro" to "büro".
        if (!ownName.isEmpty() && entry == ownName)
            continue;
        if (entry.compare(trimmed, Qt::CaseInsensitive) == 0)
            return taken;
    }
    return QString();
}

void TQiBPrintPreviewForm::deleteProfile()
{
    if (busy() || tlbProfiles->currentIndex() <= 0)
        return;
    const QString name = tlbProfiles->currentText();
    if (MessageDlg(T("pp_msg_deleteprofile_pre", "Wollen Sie die Einstellungen \"") + name
                       + T("pp_msg_deleteprofile_post", "\" löschen?"),
                   TMsgDlgType::mtConfirmation, mbYes | mbCancel)
        != mrYes)
        return;
    try {
        TQiBIniSerializer serializer(FIniFileName);
        serializer.Delete(name);
    } catch (...) {
        reportSettingsFailure(TQiBIniSerializer::ResolveFileName(FIniFileName), std::current_exception());
        // The box and the options stay as they were when the delete fails.
        return;
    }
    // Loads the last settings, so the options of the deleted profile are no longer in use.
    InitProfiles(QString());
    if (formShown)
        refresh();
}

void TQiBPrintPreviewForm::renameProfile()
{
    if (busy() || tlbProfiles->currentIndex() <= 0)
        return;
    const QString oldName = tlbProfiles->currentText();
    QString value = oldName;
    if (!InputQuery(T("pp_msg_rename", "Umbenennen"), T("pp_msg_newname", "Neuer Name"), value))
        return;
    // Trimmed before the comparison, so adding blanks to the old name counts as no change.
    const QString newName = value.trimmed();
    if (newName == oldName)
        return;
    const QString problem = profileNameProblem(newName, oldName);
    if (!problem.isEmpty()) {
        ShowMessage(problem);
        return;
    }
    // Stored under the new name before the old one goes, so a write error
    // loses nothing.
    try {
        TQiBIniSerializer serializer(FIniFileName);
        // Names that differ only in case need the old one deleted first: where sections are
        // matched without regard to case, deleting it last would remove what was just stored.
        if (newName.compare(oldName, Qt::CaseInsensitive) == 0) {
            serializer.Delete(oldName);
            serializer.Store(PrintPreview->PrintOptions(), newName);
        } else {
            // What is stored is the options now in use, not a copy of the old section, so changes
            // not yet saved go into the renamed profile.
            serializer.Store(PrintPreview->PrintOptions(), newName);
            serializer.Delete(oldName);
        }
    } catch (...) {
        reportSettingsFailure(TQiBIniSerializer::ResolveFileName(FIniFileName), std::current_exception());
        // Either step may already have changed the file, so the list is read from it again, with
        // the old name selected if it is still there.
        InitProfiles(oldName);
        return;
    }
    InitProfiles(newName);
}

void TQiBPrintPreviewForm::saveProfile()
{
    saveSettings(false);
}

void TQiBPrintPreviewForm::newProfile()
{
    saveSettings(true);
}

void TQiBPrintPreviewForm::saveSettings(bool asNewProfile)
{
    if (busy() || !PrintPreview)
        return;
    const QString current = tlbProfiles->currentIndex() > 0 ? tlbProfiles->currentText() : QString();
    // One dialog serves all rounds of the loop and is set up once, before the first.
    TQiBSaveSettings dialog(this);
    dialog.init(current, asNewProfile);
    // Asked again until the name can be used or the user cancels.
    for (;;) {
        if (QiBCommonDefs::ShowModal(dialog) != mrOk)
            return;
        // Without a new name the profile in use is overwritten, or the last settings if none is
        // selected. The list of names does not change, so the box is not filled again.
        if (!dialog.newNameChosen()) {
            storeProfile(current);
            return;
        }
        const QString name = dialog.newName();
        const QString problem = profileNameProblem(name, QString());
        if (!problem.isEmpty()) {
            ShowMessage(problem);
            continue;
        }
        // The list is read again so that the new profile appears in it and becomes the selected
        // one. After a failed store the former selection stays.
        if (storeProfile(name))
            InitProfiles(name);
        return;
    }
}
