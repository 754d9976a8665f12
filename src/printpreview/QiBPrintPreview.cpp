#include "QiBPrintPreview.h"

#include "ComponentPalette.h"
#include "DateTime.h"
#include "Dialogs.h"
#include "QiBFixMarginsForm.h"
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
#include "pmxView.h"

#include <QCoreApplication>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kMinZoom = 1.0;
constexpr double kMaxZoom = 500.0;

// Monday 1 ... Sunday 7.
int dayOfTheWeek(TDateTime d)
{
    return (DayOfWeek(d) + 5) % 7 + 1;
}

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
        const double zy = r.Y > 0 ? area.Y / (r.Y / gy) : kMaxZoom / 100.0;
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
        // From the width the print began with: a refit must not compound the
        // previous refit's width.
        const int cw = std::max(1, FSavedCellWidth);
        const int aW = area.X;
        const double zoom = QiBPrintZoomPercent(o);
        const double weekWidthMM = (7.0 * cw + o.DisplayColumnsWidth()) / QiBCommonDefs::GRAPH_PXMMRATIO.X * zoom / 100.0;
        const int newWidth = std::max(1, int(std::trunc(cw * aW / weekWidthMM)));
        t->SetColumnWidth(newWidth);
        int weekOffset = tree() ? tree()->width() : 0;
        if (o.BorderShow())
            weekOffset += o.BorderSize();
        weekOffset += (7 - dayOfTheWeek(doc->getStartDate())) * newWidth;
        const int c = int(std::trunc(weekOffset / QiBCommonDefs::GRAPH_PXMMRATIO.X * zoom / 100.0 + o.PageOffsetX()));
        o.SetFitWeeksOffset((aW - 1 - c % aW) % aW);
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
    if (const TQiBPrinterSetupRunner &runner = printerSetupRunner())
        return runner(printer);
    QPageSetupDialog dialog(&printer);
    return dialog.exec() == QDialog::Accepted;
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
