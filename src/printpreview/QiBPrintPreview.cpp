#include "QiBPrintPreview.h"

#include "ComponentPalette.h"
#include "Conversions.h"
#include "DateTime.h"
#include "Dialogs.h"
#include "QiBFixMarginsForm.h"
#include "QiBGraphPreview.h"
#include "QiBPageSetupForm.h"
#include "QiBPageTitlePreview.h"
#include "QiBPreparePreview.h"
#include "QiBPrintForm.h"
#include "QiBPrintPreviewForm.h"
#include "QiBSaveLoadSettingsForm.h"
#include "pmxDataSource.h"
#include "pmxGanttDocument.h"
#include "pmxGanttTable.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeRowsResizePane.h"
#include "pmxGanttView.h"

#include <QCoreApplication>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace tarveno;

namespace {

constexpr double kMinZoom = 1.0;
constexpr double kMaxZoom = 500.0;

// The components alive, oldest first: the module-level names name the
// forms of the last.
std::vector<const TQiBPrintPreview *> &liveComponents()
{
    static std::vector<const TQiBPrintPreview *> components;
    return components;
}

} // namespace

// ---------------------------------------------------------------------------

TQiBPrintPreview::TQiBPrintPreview(QObject *AOwner) : QObject(AOwner)
{
    FSpecialProgramOptions = poNone;
    FPreviewForm = std::make_unique<TQiBPrintPreviewForm>(this);
    FPrintForm = std::make_unique<TQiBPrintForm>(this);
    FSaveLoadSettingsForm = std::make_unique<TSaveLoadSettingsForm>(this);
    FPageSetupForm = std::make_unique<TQiBPageSetupForm>(this);
    FFixMarginsForm = std::make_unique<TQiBFixMarginsForm>();
    FPageTitlePreview = std::make_unique<TQiBPageTitlePreview>(this);
    // The forms reach each other through what the component hands them.
    TQiBPrintPreviewForm *preview = FPreviewForm.get();
    FPrintForm->CurrentPageSource = [preview] { return preview->CurrentPage(); };
    FPageSetupForm->CurrentPageSource = [preview] { return preview->CurrentPage(); };
    FPageSetupForm->PageCountSource = [preview] { return preview->pagesCount(); };
    FPreviewForm->PageSetupDialog = FPageSetupForm.get();
    FPreviewForm->PrintDialog = FPrintForm.get();
    FPreviewForm->FixMarginsDialog = FFixMarginsForm.get();
    liveComponents().push_back(this);
    nameForms();
}

void TQiBPrintPreview::settingChanged(TSetting which)
{
    switch (which) {
    case TSetting::SpecialProgramOptions:
        Q_EMIT specialProgramOptionsChanged(SpecialProgramOptions());
        break;
    case TSetting::HideTitleOptions:
        Q_EMIT hideTitleOptionsChanged(HideTitleOptions());
        break;
    case TSetting::LegendTooLarge:
        Q_EMIT legendTooLargeChanged(LegendTooLarge());
        break;
    }
}

void TQiBPrintPreview::nameForms() const
{
    PrintPreviewForm = FPreviewForm.get();
    PrintForm = FPrintForm.get();
    SaveLoadSettingsForm = FSaveLoadSettingsForm.get();
    PageSetupForm = FPageSetupForm.get();
    FixMarginsForm = FFixMarginsForm.get();
    PageTitlePreview = FPageTitlePreview.get();
}

void TQiBPrintPreview::forgetNames() const
{
    std::vector<const TQiBPrintPreview *> &live = liveComponents();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    const TQiBPrintPreview *next = live.empty() ? nullptr : live.back();
    auto rename = [](auto *&name, auto *own, auto *other) {
        if (name == own)
            name = other;
    };
    rename(PrintPreviewForm, FPreviewForm.get(), next ? next->FPreviewForm.get() : nullptr);
    rename(PrintForm, FPrintForm.get(), next ? next->FPrintForm.get() : nullptr);
    rename(SaveLoadSettingsForm, FSaveLoadSettingsForm.get(), next ? next->FSaveLoadSettingsForm.get() : nullptr);
    rename(PageSetupForm, FPageSetupForm.get(), next ? next->FPageSetupForm.get() : nullptr);
    rename(FixMarginsForm, FFixMarginsForm.get(), next ? next->FFixMarginsForm.get() : nullptr);
    rename(PageTitlePreview, FPageTitlePreview.get(), next ? next->FPageTitlePreview.get() : nullptr);
}

TQiBPrintPreview::~TQiBPrintPreview()
{
    forgetNames();
    // The forms go as they were made; then the view and the options.
    FPreviewForm.reset();
    FPrintForm.reset();
    FSaveLoadSettingsForm.reset();
    FPageSetupForm.reset();
    FFixMarginsForm.reset();
    FPageTitlePreview.reset();
    FPertView = nullptr;
    FView.reset();
    FPrintOptions.reset();
}

void TQiBPrintPreview::Notification(QObject *AComponent, TOperation Operation)
{
    if (Operation == opRemove && AComponent && AComponent == FDataSource.data())
        FDataSource.clear();
}

void TQiBPrintPreview::SetDataSource(TPMXDataSource *ds)
{
    if (FDataSource == ds)
        return;
    if (FDataSource)
        disconnect(FDataSource.data(), &QObject::destroyed, this, nullptr);
    FDataSource = ds;
    if (ds)
        connect(ds, &QObject::destroyed, this, [this](QObject *o) { Notification(o, opRemove); });
}

void TQiBPrintPreview::SetFitToPageZoom()
{
    TQiBPrintOptions &o = *FPrintOptions;
    const TPoint area = QiBPrintableSizeMM(o);
    if (o.FitToPage()) {
        TQiBPreparePreview state(this);
        SetStartEndDate();
        const TPoint r = GetPrintRange();
        const double gx = QiBCommonDefs::GRAPH_PXMMRATIO.X, gy = QiBCommonDefs::GRAPH_PXMMRATIO.Y;
        // Into the chart area the bands leave it.
        const double height = TQiBGraphPreview::chartHeightMM(*this);
        const double zy = r.Y > 0 ? height / (r.Y / gy) : kMaxZoom / 100.0;
        const double zx = r.X > 0 ? area.X / (r.X / gx) : kMaxZoom / 100.0;
        o.SetZoom(std::clamp(std::min(zx, zy) * 100.0, kMinZoom, kMaxZoom));
    } else {
        // Clamped here once, so pages and measurements read a usable zoom.
        o.SetZoom(o.ManualZoom());
        o.SetZoom(QiBPrintZoomPercent(o));
    }
    TPMXGanttTable *t = table();
    TPMXGanttDocument *doc = document();
    if (!isGantt() || !t || !doc)
        return;
    if (o.FitWeeks()) {
        // Seven days fill the room a page leaves the chart: its printable
        // width, less the repeated columns of the later pages (which every
        // page that shows the chart carries, see below).
        const int aW = area.X;
        const double zoom = QiBPrintZoomPercent(o);
        const double pageUnits = aW * QiBCommonDefs::GRAPH_PXMMRATIO.X * 100.0 / zoom;
        const int dcw = o.DisplayColumnsWidth();
        const double room = dcw > 0 && dcw < pageUnits ? pageUnits - dcw : pageUnits;
        const int newWidth = std::max(1, TruncToInt(room / 7.0));
        t->SetColumnWidth(newWidth);
        // The printed range begins on the first day of a week (printedRange),
        // whatever the chart shows on screen; the chart is moved right so that
        // it begins shortly before a page's edge: the part of the first day
        // left there goes to the next page with the column break, and that
        // page, the first with repeated columns, and each after it hold one
        // week.
        // The table as the print shows it (its visible columns, from the
        // left edge of the print range, see TQiBPreparePreview), not as wide
        // as the screen shows it.
        int weekOffset = 0;
        if (o.PrintTable() && tree()) {
            const int pane = tree()->rowsResizePane() ? std::max(0, tree()->rowsResizePane()->size()) : 0;
            weekOffset = std::max(0, TQiBPreparePreview::printedTreeWidth(*tree()) - pane);
        }
        if (o.BorderShow())
            weekOffset += o.BorderSize();
        // Half a day before the edge: the offset is whole millimetres and the
        // page engine rounds to its device, and neither may carry the chart's
        // start past the edge (its first day would then share the page with
        // the table) nor a whole day before it.
        const double mmPerUnit = zoom / 100.0 / QiBCommonDefs::GRAPH_PXMMRATIO.X;
        const double start = weekOffset * mmPerUnit + o.PageOffsetX();
        const double halfDay = newWidth * mmPerUnit / 2.0;
        const int pad = TruncToInt(std::floor(aW - halfDay - start));
        o.SetFitWeeksOffset((pad % aW + aW) % aW);
    } else {
        t->SetColumnWidth(FSavedCellWidth);
    }
}

void TQiBPrintPreview::SetIniFileName(const QString &IniFile)
{
    FPreviewForm->SetIniFileName(IniFile);
    FPrintOptions = std::make_unique<TQiBPrintOptions>(IniFile, &FPrinter);
    FPreviewForm->SetOwner(this);
    FPreviewForm->InitProfiles(QString());
}

void TQiBPrintPreview::getProfilesNames(QStringList &list)
{
    FPreviewForm->getProfilesNames(list);
}

QString TQiBPrintPreview::getSelectedProfile() const
{
    return FPreviewForm->selectedProfileName();
}

QString TQiBPrintPreview::getProfileInfo(const QString &ProfileName)
{
    return FPreviewForm->getProfileInfo(ProfileName);
}

void TQiBPrintPreview::selectProfile(const QString &ProfileName)
{
    FPreviewForm->selectProfile(ProfileName);
}

void TQiBPrintPreview::SetLogFileName(const QString &LogFileName)
{
    QString name = LogFileName;
    if (!name.isEmpty() && QFileInfo(name).fileName() == name)
        name = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    QiBCommonDefs::LogFile = name;
}

bool TQiBPrintPreview::BeginPrint(const QString &noPrinterMessage)
{
    if (QiBCommonDefs::PrinterNames().isEmpty()) {
        ShowMessage(noPrinterMessage);
        return false;
    }
    FDoPrintPreviewStarted = true;
    CreateView();
    if (isGantt() && table())
        FSavedCellWidth = table()->GetColumnWidth();
    FPrintOptions->SetOnSetFitToPage([this] { SetFitToPageZoom(); });
    FPageSetupForm->SetOwner(this);
    FPageSetupForm->readPrintOptions();
    FPreviewForm->SetOwner(this);
    FPrintForm->SetOwner(this);
    Q_EMIT aboutToPrint();
    return true;
}

void TQiBPrintPreview::EndPrint()
{
    FPrintOptions->SetOnSetFitToPage(nullptr);
    if (isGantt() && table())
        table()->SetColumnWidth(FSavedCellWidth);
}

TModalResult TQiBPrintPreview::DoPrint(bool showPreview, bool showSetupDialog)
{
    FLastPrint = TQiBPrintOutcome();
    TQiBPrintPreviewForm *const window = FPreviewForm.get();
    if (window->busy())
        return mrCancel;
    if (!BeginPrint(QStringLiteral("Es wurde keine Drucker gefunden.")))
        return mrNone;
    TModalResult result = mrCancel;
    window->ForgetLastJob();
    try {
        if (showSetupDialog) {
            window->initialize();
            window->miPrinterClick();
            window->finalizeIt();
            result = mrOk;
        } else if (showPreview) {
            result = QiBCommonDefs::ShowModal(*window);
            // A runner may answer without the window closing itself.
            if (window->formShown)
                window->finalizeIt();
        } else {
            result = window->DoPrint();
        }
    } catch (...) {
        EndPrint();
        throw;
    }
    EndPrint();
    FLastPrint = window->LastJob();
    Q_EMIT printFinished(FLastPrint);
    return result;
}

bool TQiBPrintPreview::DoPrintInstant()
{
    FLastPrint = TQiBPrintOutcome();
    if (FPreviewForm->busy())
        return false;
    if (!BeginPrint(QStringLiteral("No Printer available.")))
        return false;
    bool printed = false;
    try {
        FPreviewForm->ForgetLastJob();
        printed = FPreviewForm->DoDirectPrint();
        FLastPrint = FPreviewForm->LastJob();
    } catch (...) {
        EndPrint();
        throw;
    }
    EndPrint();
    Q_EMIT printFinished(FLastPrint);
    return printed;
}

namespace {

TQiBPrinterSetupRunner &printerSetupRunner()
{
    static TQiBPrinterSetupRunner runner;
    return runner;
}

} // namespace

void TQiBPrintPreview::SetPrinterSetupRunner(TQiBPrinterSetupRunner runner)
{
    printerSetupRunner() = std::move(runner);
}

bool TQiBPrintPreview::ShowPrinterSetupDialog()
{
    QPrinter &printer = FPrinter.device();
    bool confirmed = false;
    if (const TQiBPrinterSetupRunner &runner = printerSetupRunner()) {
        confirmed = runner(printer);
    } else {
        QPageSetupDialog dialog(&printer);
        confirmed = dialog.exec() == QDialog::Accepted;
    }
    // The pages follow the paper and orientation chosen, at once.
    if (confirmed && !jobRunning())
        takePaperFromPrinter();
    return confirmed;
}

void TQiBPrintPreview::ExecutePrinterSetupDialog()
{
    ShowPrinterSetupDialog();
}

namespace QiBPrintPreview {

void Register()
{
    pmxRegisterComponent<TQiBPrintPreview>(QStringLiteral("Tarveno"), QStringLiteral("TQiBPrintPreview"),
                                           QStringLiteral("QiBPrintPreview.h"));
}

} // namespace QiBPrintPreview
