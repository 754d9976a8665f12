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
#include "QiBPrintingForm.h"
#include "QiBSaveLoadSettingsForm.h"
#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttTable.h"
#include "pmxGanttView.h"
#include "pmxLegend.h"
#include "pmxPertView.h"
#include "pmxTimeScale.h"
#include "pmxTreeGrid.h"

#include <QCoreApplication>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinZoom = 1.0;
constexpr double kMaxZoom = 500.0;

void logQuietly(const QString &text)
{
    try {
        QiBCommonDefs::addlog(text);
    } catch (const Exception &) {
        // A log that cannot be written must not stop a print.
    }
}

int roundEven(double v)
{
    return std::isfinite(v) ? int(std::nearbyint(v)) : 0;
}

// Monday 1 ... Sunday 7.
int dayOfTheWeek(TDateTime d)
{
    return (DayOfWeek(d) + 5) % 7 + 1;
}

TPoint rectSize(const TRect &r)
{
    return TPoint(r.Right - r.Left, r.Bottom - r.Top);
}

} // namespace

double QiBPrintZoomPercent(const TQiBPrintOptions &options)
{
    const double z = options.Zoom();
    if (std::isfinite(z) && z >= kMinZoom && z <= kMaxZoom)
        return z;
    const double clamped = std::isfinite(z) ? std::clamp(z, kMinZoom, kMaxZoom) : 100.0;
    logQuietly(QStringLiteral("Zoom %1 out of range, using %2").arg(z).arg(clamped));
    return clamped;
}

TPoint QiBPrintableSizeMM(const TQiBPrintOptions &options)
{
    const TRect a = options.GetPrintableArea();
    TPoint size(a.Right - a.Left, a.Bottom - a.Top);
    if (size.X >= 1 && size.Y >= 1)
        return size;
    logQuietly(QStringLiteral("Printable area %1 x %2 mm too small, using at least 1 mm").arg(size.X).arg(size.Y));
    return TPoint(std::max(size.X, 1), std::max(size.Y, 1));
}

// ---------------------------------------------------------------------------

TQiBPrintPreview::TQiBPrintPreview(QObject *AOwner) : QObject(AOwner)
{
    FPrintOptions = std::make_unique<TQiBPrintOptions>();
    FSpecialProgramOptions = poNone;
    FPreviewForm = std::make_unique<TQiBPrintPreviewForm>(this);
    FPrintForm = std::make_unique<TQiBPrintForm>(this);
    TQiBPrintPreviewForm *preview = FPreviewForm.get();
    FPrintForm->CurrentPageSource = [preview] { return preview->CurrentPage(); };
    FSaveLoadSettingsForm = std::make_unique<TSaveLoadSettingsForm>(this);
    FPageSetupForm = std::make_unique<TQiBPageSetupForm>(this);
    FFixMarginsForm = std::make_unique<TQiBFixMarginsForm>();
    FPageTitlePreview = std::make_unique<TQiBPageTitlePreview>(this);
    activate();
}

void TQiBPrintPreview::activate() const
{
    PrintPreviewForm = FPreviewForm.get();
    PrintForm = FPrintForm.get();
    SaveLoadSettingsForm = FSaveLoadSettingsForm.get();
    PageSetupForm = FPageSetupForm.get();
    FixMarginsForm = FFixMarginsForm.get();
    PageTitlePreview = FPageTitlePreview.get();
}

TQiBPrintPreview::~TQiBPrintPreview()
{
    // The forms are freed as they were made, each variable naming its form
    // while it goes; another component's next call names its own again.
    activate();
    FPreviewForm.reset();
    PrintPreviewForm = nullptr;
    FPrintForm.reset();
    PrintForm = nullptr;
    FSaveLoadSettingsForm.reset();
    SaveLoadSettingsForm = nullptr;
    FPageSetupForm.reset();
    PageSetupForm = nullptr;
    FFixMarginsForm.reset();
    FixMarginsForm = nullptr;
    FPageTitlePreview.reset();
    PageTitlePreview = nullptr;
    FView.reset();
    FPrintOptions.reset();
}

void TQiBPrintPreview::Notification(QObject *AComponent, TOperation Operation)
{
    if (Operation == opRemove && AComponent && AComponent == FDataSource.data())
        FDataSource.clear();
}

TPMXDataSource *TQiBPrintPreview::DataSource() const
{
    return FDataSource.data();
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

void TQiBPrintPreview::SetPrintOptions(std::unique_ptr<TQiBPrintOptions> options)
{
    if (options)
        FPrintOptions = std::move(options);
}

TPMXGanttDocument *TQiBPrintPreview::document() const
{
    return FDataSource ? FDataSource->root() : nullptr;
}

TPMXGanttTable *TQiBPrintPreview::table() const
{
    TPMXGanttDocument *doc = document();
    return doc ? doc->table() : nullptr;
}

TPMXTreeGrid *TQiBPrintPreview::tree() const
{
    TPMXGanttDocument *doc = document();
    return doc ? doc->tree() : nullptr;
}

bool TQiBPrintPreview::isGantt() const
{
    return FView && FView->GetIsGantt();
}

TPMXView &TQiBPrintPreview::CreateView()
{
    if (FPrintOptions->GraphKind() == qibgkPert)
        FView = std::make_unique<TPMXPertView>();
    else
        FView = std::make_unique<TPMXGanttView>();
    FView->setDataSource(FDataSource.data());
    return *FView;
}

TPoint TQiBPrintPreview::GetPageDimensions(const TQiBDeviceMetrics &device) const
{
    return QiBCommonDefs::MMtoPixels(device, TPoint(FPrintOptions->PageWidth(), FPrintOptions->PageHeight()));
}

TPoint TQiBPrintPreview::GetPrintRange()
{
    const TQiBPrintOptions &o = *FPrintOptions;
    TPoint r = FView ? rectSize(FView->GetPrintRange()) : TPoint();
    r.X += 1;
    r.Y += 1;
    if (o.BorderShow()) {
        r.X += 2 * o.BorderSize();
        r.Y += 2 * o.BorderSize();
    }
    r.X += roundEven(o.PageOffsetX() * QiBCommonDefs::GRAPH_PXMMRATIO.X);
    r.Y += roundEven(o.PageOffsetY() * QiBCommonDefs::GRAPH_PXMMRATIO.Y);
    if (o.FitWeeks() && isGantt())
        r.X += roundEven(o.FitWeeksOffset() * QiBCommonDefs::GRAPH_PXMMRATIO.X);
    return r;
}

TPoint TQiBPrintPreview::GetGraphRange()
{
    const TQiBPrintOptions &o = *FPrintOptions;
    TPoint r = FView ? rectSize(FView->GetPrintRange()) : TPoint();
    TPMXGanttDocument *doc = document();
    if (!o.PrintGraph() && isGantt() && doc) {
        if (doc->TimeScaleUnder())
            for (int i = 0; i < doc->getScalesCount(); ++i)
                r.Y -= doc->getTimeScale(i)->getHeight();
        if (doc->PrintLegend() && doc->legend())
            r.Y -= doc->legend()->GetHeight();
    }
    r.X += 1;
    r.Y += 1;
    if (o.FitWeeks() && isGantt())
        r.X += roundEven(o.FitWeeksOffset() / QiBPrintZoomPercent(o) * 100.0 * QiBCommonDefs::GRAPH_PXMMRATIO.X);
    r.X += o.DisplayColumnsWidth() * o.DisplayColumnsPagesCount;
    return r;
}

void TQiBPrintPreview::SetStartEndDate()
{
    TPMXGanttDocument *doc = document();
    if (!doc)
        return;
    const TQiBPrintOptions &o = *FPrintOptions;
    TPMXGanttTable *t = doc->table();
    TPMXDocumentCalendar *cal = doc->calendar();
    if (o.PrintGraph() && isGantt() && t && cal) {
        if (o.TimeRangeAuto()) {
            doc->setStartDate(cal->Add(t->CalculateStartDate(), -o.TimeRangeLeftOffset()));
            doc->setEndDate(cal->Add(t->CalculateEndDate(), o.TimeRangeRightOffset()));
        } else {
            doc->setStartDate(cal->StartOfPeriod(o.StartDate()));
            doc->setEndDate(cal->StartOfNextPeriod(o.EndDate() + 1.0));
        }
        if (o.PrintLegend() && doc->legend()) {
            const int cw = std::max(1, t->GetColumnWidth());
            const int n = (doc->legend()->GetMinWidth() + cw - 1) / cw;
            const TDateTime start = doc->getStartDate();
            if (cal->Diff(doc->getEndDate(), start) < n) {
                doc->setEndDate(cal->Add(start, n));
                FLegendTooLarge = true;
            }
        }
    } else {
        doc->setEndDate(doc->getStartDate());
    }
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
    activate();
    if (PrintPreviewForm)
        PrintPreviewForm->SetIniFileName(IniFile);
    FPrintOptions = std::make_unique<TQiBPrintOptions>(IniFile);
    if (PrintPreviewForm) {
        PrintPreviewForm->SetOwner(this);
        PrintPreviewForm->InitProfiles(QString());
    }
}

void TQiBPrintPreview::getProfilesNames(QStringList &list)
{
    activate();
    if (PrintPreviewForm)
        PrintPreviewForm->getProfilesNames(list);
    else
        list.clear();
}

QString TQiBPrintPreview::getSelectedProfile() const
{
    activate();
    return PrintPreviewForm ? PrintPreviewForm->selectedProfileName() : QString();
}

QString TQiBPrintPreview::getProfileInfo(const QString &ProfileName)
{
    activate();
    return PrintPreviewForm ? PrintPreviewForm->getProfileInfo(ProfileName) : QString();
}

void TQiBPrintPreview::selectProfile(const QString &ProfileName)
{
    activate();
    if (PrintPreviewForm)
        PrintPreviewForm->selectProfile(ProfileName);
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
    if (PageSetupForm) {
        PageSetupForm->SetOwner(this);
        PageSetupForm->readPrintOptions();
    }
    if (PrintPreviewForm)
        PrintPreviewForm->SetOwner(this);
    if (PrintForm)
        PrintForm->SetOwner(this);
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
    activate();
    if (!PrintPreviewForm)
        return mrNone;
    if (PrintPreviewForm->busy())
        return mrCancel;
    if (!BeginPrint(QStringLiteral("Es wurde keine Drucker gefunden.")))
        return mrNone;
    TModalResult result = mrCancel;
    try {
        if (showSetupDialog) {
            PrintPreviewForm->initialize();
            PrintPreviewForm->miPrinterClick();
            PrintPreviewForm->finalizeIt();
            result = mrOk;
        } else if (showPreview) {
            result = QiBCommonDefs::ShowModal(*PrintPreviewForm);
            // A runner may answer without the window closing itself.
            if (PrintPreviewForm->formShown)
                PrintPreviewForm->finalizeIt();
        } else {
            result = PrintPreviewForm->DoPrint();
        }
    } catch (...) {
        EndPrint();
        throw;
    }
    EndPrint();
    return result;
}

bool TQiBPrintPreview::DoPrintInstant()
{
    activate();
    if (PrintPreviewForm && PrintPreviewForm->busy())
        return false;
    if (!BeginPrint(QStringLiteral("No Printer available.")))
        return false;
    bool printed = false;
    try {
        if (PrintPreviewForm) {
            printed = PrintPreviewForm->DoDirectPrint();
        } else {
            TQiBPrintThread job(this, {}, TQiBPrintFlags());
            job.Start();
            job.WaitFor();
            printed = job.Printed();
        }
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
    QPrinter &printer = QiBCommonDefs::Printer();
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
