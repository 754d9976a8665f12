/*
 * Turns the print options, the plan and the printer into the sizes and dates that paging works
 * with. CreateView comes first in a print, because isGantt answers from the view it makes, and the
 * extents and the date range branch on that answer. printedRange works out the dates without
 * touching the plan, and SetStartEndDate writes them into the document. The plan is reached
 * through a guarded pointer, so a missing data source makes the accessors answer nullptr. Zoom and
 * printable area are clamped on reading, while the options keep the values they hold.
 */
#include "QiBPrintContext.h"

#include "Conversions.h"
#include "DateTime.h"
#include "Dialogs.h"
#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttTable.h"
#include "pmxGanttView.h"
#include "pmxLegend.h"
#include "pmxPertView.h"
#include "pmxTimeMode.h"
#include "pmxTimeScale.h"
#include "pmxTreeGrid.h"

#include <QPageLayout>
#include <QPrinter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

using namespace tarveno;

namespace {

constexpr double kMinZoom = 1.0;
constexpr double kMaxZoom = 500.0;

// Plain difference of the edges; the callers add the 1 that counts the last unit too.
TPoint rectSize(const TRect &r)
{
    return TPoint(r.Right - r.Left, r.Bottom - r.Top);
}

// The first and last day a printed range may show, and the end after it.
constexpr TDateTime kFirstDay = -693593.0;   // 1 January 1
constexpr TDateTime kEndOfLastDay = 2958466.0; // after 31 December 9999

// `date` moved by `n` periods of the calendar, stopping at the ends of the
// dates (an offset from the options can be far larger than the dates left).
TDateTime addWithinDates(const TPMXDocumentCalendar &cal, TDateTime date, int n)
{
    TDateTime r;
    try {
        r = cal.Add(date, n);
    } catch (const EConvertError &) {
        // The sign of n tells which end of the dates the move ran past.
        r = n < 0 ? kFirstDay : kEndOfLastDay;
    }
    // A result that is not finite cannot be ordered by clamp, so the date then stays unmoved.
    return std::isfinite(r) ? std::clamp(r, kFirstDay, kEndOfLastDay) : date;
}

} // namespace

double QiBPrintZoomPercent(const TQiBPrintOptions &options)
{
    const double z = options.Zoom();
    if (std::isfinite(z) && z >= kMinZoom && z <= kMaxZoom)
        return z;
    // Zoom 0 becomes 1 and 800 becomes 500; NaN and infinity have no nearest bound to trust, so
    // they become 100.
    const double clamped = std::isfinite(z) ? std::clamp(z, kMinZoom, kMaxZoom) : 100.0;
    QiBCommonDefs::addlogQuietly(QStringLiteral("Zoom %1 out of range, using %2").arg(z).arg(clamped));
    return clamped;
}

TPoint QiBPrintableSizeMM(const TQiBPrintOptions &options)
{
    const TRect a = options.GetPrintableArea();
    TPoint size(a.Right - a.Left, a.Bottom - a.Top);
    if (size.X >= 1 && size.Y >= 1)
        return size;
    QiBCommonDefs::addlogQuietly(QStringLiteral("Printable area %1 x %2 mm too small, using at least 1 mm").arg(size.X).arg(size.Y));
    // Each axis is raised by itself: -5 x 200 becomes 1 x 200.
    return TPoint(std::max(size.X, 1), std::max(size.Y, 1));
}

// ---------------------------------------------------------------------------

TQiBPrintContext::TQiBPrintContext() : FPrintOptions(std::make_unique<TQiBPrintOptions>(&FPrinter)) {}

// Defined here because the header merely forward-declares the view's class, and unique_ptr needs
// the complete type to delete it.
TQiBPrintContext::~TQiBPrintContext() = default;

TPMXDataSource *TQiBPrintContext::DataSource() const
{
    return FDataSource.data();
}

bool TQiBPrintContext::claimJob()
{
    // Must be fresh for each call: a failed exchange overwrites it with the value found. Test and
    // set are one atomic step, so two callers cannot both get true.
    bool expected = false;
    return FJobRunning.compare_exchange_strong(expected, true);
}

void TQiBPrintContext::reportPictureProblem(const QString &problem)
{
    if (FReportedPictureProblems.contains(problem))
        return;
    // Remembered before the box opens, so the same problem reported again while the box is up
    // returns at the check above.
    FReportedPictureProblems.insert(problem);
    ShowMessage(problem);
}

void TQiBPrintContext::releaseJob()
{
    // Frees the slot without asking who holds it, so the call belongs to the caller whose claimJob
    // answered true.
    FJobRunning = false;
}

void TQiBPrintContext::SetPrinter(QPrinter *printer)
{
    if (jobRunning())
        return;
    FPrinter.SetPrinter(printer);
    // The paper is the printer's, as when a profile is selected.
    takePaperFromPrinter();
}

void TQiBPrintContext::takePaperFromPrinter()
{
    TQiBPrintOptions &o = *FPrintOptions;
    const QPrinter &device = FPrinter.device();
    // The paper, not its printable area: pages are placed from its corner.
    const TQiBDeviceMetrics metrics = QiBCommonDefs::DeviceMetrics(device);
    const TPoint paper = QiBCommonDefs::PaperSizeMM(metrics);
    // Width and height are taken together or not at all; orientation and format name below are
    // taken in either case.
    if (paper.X > 0 && paper.Y > 0) {
        o.SetPageWidth(paper.X);
        o.SetPageHeight(paper.Y);
    }
    o.paperOrientation = device.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
    o.paperformatName = device.pageLayout().pageSize().name();
}

void TQiBPrintContext::SetPrintOptions(std::unique_ptr<TQiBPrintOptions> options)
{
    if (!options)
        return;
    options->SetPrinter(&FPrinter);
    // Deletes the previous options object, so a reference obtained earlier from PrintOptions is no
    // longer valid.
    FPrintOptions = std::move(options);
}

TPMXGanttDocument *TQiBPrintContext::document() const
{
    return FDataSource ? FDataSource->root() : nullptr;
}

TPMXGanttTable *TQiBPrintContext::table() const
{
    TPMXGanttDocument *doc = document();
    return doc ? doc->table() : nullptr;
}

TPMXTreeGrid *TQiBPrintContext::tree() const
{
    TPMXGanttDocument *doc = document();
    return doc ? doc->tree() : nullptr;
}

bool TQiBPrintContext::isGantt() const
{
    // A PERT view is a Gantt view by class, so the view itself is asked. Before the first
    // CreateView the answer is false.
    return FView && FView->GetIsGantt();
}

TPMXGanttView &TQiBPrintContext::CreateView()
{
    // Cleared first, because assigning FView below deletes the view this pointer may refer to.
    FPertView = nullptr;
    if (FPrintOptions->GraphKind() == qibgkPert) {
        auto pert = std::make_unique<TPMXPertView>();
        // Taken before the move, which leaves pert empty.
        FPertView = pert.get();
        FView = std::move(pert);
    } else {
        FView = std::make_unique<TPMXGanttView>();
    }
    FView->setDataSource(FDataSource.data());
    return *FView;
}

TPoint TQiBPrintContext::GetPageDimensions(const TQiBDeviceMetrics &device) const
{
    return QiBCommonDefs::MMtoPixels(device, TPoint(FPrintOptions->PageWidth(), FPrintOptions->PageHeight()));
}

TPoint QiBPrintedExtent(const TQiBPrintOptions &o, const TRect &printRange, bool gantt)
{
    TPoint r = rectSize(printRange);
    // A range from 0 to 799 measures 799 and counts as 800 units; a frame of 2 then makes it 804.
    r.X += 1;
    r.Y += 1;
    if (o.BorderShow()) {
        r.X += 2 * o.BorderSize();
        r.Y += 2 * o.BorderSize();
    }
    r.X += RoundToInt(o.PageOffsetX() * QiBCommonDefs::GRAPH_PXMMRATIO.X);
    r.Y += RoundToInt(o.PageOffsetY() * QiBCommonDefs::GRAPH_PXMMRATIO.Y);
    if (o.FitWeeks() && gantt)
        r.X += RoundToInt(o.FitWeeksOffset() * QiBCommonDefs::GRAPH_PXMMRATIO.X);
    return r;
}

TPoint TQiBPrintContext::GetPrintRange()
{
    return QiBPrintedExtent(*FPrintOptions, FView ? FView->GetPrintRange() : TRect(), isGantt());
}

TPoint TQiBPrintContext::GetGraphRange()
{
    const TQiBPrintOptions &o = *FPrintOptions;
    TPoint r = FView ? rectSize(FView->GetPrintRange()) : TPoint();
    TPMXGanttDocument *doc = document();
    // With the graph left out, the heights of time scales placed under it and of the legend come
    // off the range.
    if (!o.PrintGraph() && isGantt() && doc) {
        if (doc->TimeScaleUnder())
            for (int i = 0; i < doc->getScalesCount(); ++i)
                r.Y -= doc->getTimeScale(i)->getHeight();
        if (doc->PrintLegend() && doc->legend())
            r.Y -= doc->legend()->GetHeight();
    }
    r.X += 1;
    r.Y += 1;
    // Unlike in QiBPrintedExtent, the week offset is divided by the zoom: 10 at 50 per cent counts
    // as 20 before the ratio is applied. The clamped zoom keeps the divisor at 1 or more.
    if (o.FitWeeks() && isGantt())
        r.X += RoundToInt(o.FitWeeksOffset() / QiBPrintZoomPercent(o) * 100.0 * QiBCommonDefs::GRAPH_PXMMRATIO.X);
    // The repeated columns take their width once per page that shows them: 120 on 3 pages adds
    // 360.
    r.X += o.DisplayColumnsWidth() * o.DisplayColumnsPagesCount;
    return r;
}

bool TQiBPrintContext::printedRange(TDateTime &start, TDateTime &end, bool *legendTooLarge) const
{
    TPMXGanttDocument *doc = document();
    if (!doc)
        return false;
    const TQiBPrintOptions &o = *FPrintOptions;
    TPMXGanttTable *t = doc->table();
    TPMXDocumentCalendar *cal = doc->calendar();
    // Without a Gantt chart to print there is no range to work out: both dates become the
    // document's start, and the answer is still true.
    if (!(o.PrintGraph() && isGantt() && t && cal)) {
        start = end = doc->getStartDate();
        return true;
    }
    if (o.TimeRangeAuto()) {
        // -INT_MIN does not exist: the offset is at least INT_MIN + 1.
        const int left = std::max(o.TimeRangeLeftOffset(), INT_MIN + 1);
        start = addWithinDates(*cal, t->CalculateStartDate(), -left);
        end = addWithinDates(*cal, t->CalculateEndDate(), o.TimeRangeRightOffset());
    } else {
        // Both dates stop one day before the end, so that last + 1.0 below is still within the
        // dates.
        const TDateTime first = std::clamp(o.StartDate(), kFirstDay, kEndOfLastDay - 1.0);
        const TDateTime last = std::clamp(o.EndDate(), kFirstDay, kEndOfLastDay - 1.0);
        start = cal->StartOfPeriod(first);
        // Set before the try, as this is the value that stands when the calendar cannot name a
        // next period.
        end = kEndOfLastDay;
        try {
            end = std::min(cal->StartOfNextPeriod(last + 1.0), kEndOfLastDay);
        } catch (const EConvertError &) {
        }
    }
    // One calendar week per page: the range runs from the first day of the
    // week that holds its start to the end of the week that holds its end,
    // so every page shows a whole week.
    if (o.FitWeeks() && start > kFirstDay + 7.0 && end < kEndOfLastDay - 7.0) {
        // The seven-day margins in the test leave room for both moves, each of less than seven
        // days; closer to either end of the dates the range stays as it was.
        start = StartOfPeriod(start, tmWeek);
        // The end is exclusive, so one that falls on a week's first day stays. With a week
        // starting on day 14, an end of 16 moves to 21 and an end of 14 does not move.
        const TDateTime weekOfEnd = StartOfPeriod(end, tmWeek);
        if (weekOfEnd < end)
            end = weekOfEnd + 7.0;
    }
    if (o.PrintLegend() && doc->legend()) {
        const int cw = std::max(1, t->GetColumnWidth());
        // Rounds up to whole columns: a legend 250 wide over columns of 40 needs (250 + 39) / 40 =
        // 7 periods. The minimum of 1 above prevents a division by zero.
        const int n = (doc->legend()->GetMinWidth() + cw - 1) / cw;
        if (cal->Diff(end, start) < n) {
            end = cal->Add(start, n);
            if (legendTooLarge)
                *legendTooLarge = true;
        }
    }
    return true;
}

void TQiBPrintContext::SetStartEndDate()
{
    TPMXGanttDocument *doc = document();
    TDateTime start = 0.0, end = 0.0;
    bool legendTooLarge = false;
    if (!doc || !printedRange(start, end, &legendTooLarge))
        return;
    doc->setStartDate(start);
    doc->setEndDate(end);
    // The flag is raised here but not lowered when the legend fits; that takes a call of
    // SetLegendTooLarge(false).
    if (legendTooLarge)
        SetLegendTooLarge(true);
}

void TQiBPrintContext::SetSpecialProgramOptions(TQiBSpecialProgramOptions v)
{
    // The new value is stored before the comparison, so settingChanged already reads it; the two
    // setters below work alike.
    if (std::exchange(FSpecialProgramOptions, v) != v)
        settingChanged(TSetting::SpecialProgramOptions);
}

void TQiBPrintContext::SetHideTitleOptions(bool v)
{
    if (std::exchange(FHideTitleOptions, v) != v)
        settingChanged(TSetting::HideTitleOptions);
}

void TQiBPrintContext::SetLegendTooLarge(bool v)
{
    if (std::exchange(FLegendTooLarge, v) != v)
        settingChanged(TSetting::LegendTooLarge);
}

// Empty, so that a plain context works without a component listening.
void TQiBPrintContext::settingChanged(TSetting) {}
