/*
 * Draws a Gantt plan into an RGB32 image, either as a window of a given size would show it or as a
 * whole. Both entry points change the document's start date, scroll position or widths for the
 * drawing, and a TViewStateGuard on the stack puts them back on every return after that. The
 * whole-plan path first derives a date range from the bars, then a pixel size from the range, and
 * refuses a size over the limit before it allocates an image. The painting itself is shared and
 * goes through a temporary canvas and view.
 */
#include "PlanExport.h"

#include "Canvas.h"
#include "pmxCanvasVC.h"
#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttBar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxGanttView.h"
#include "pmxLegend.h"
#include "pmxTimeScale.h"

#include <algorithm>
#include <limits>

using namespace tarveno;

namespace {

// What drawing a picture changes in the plan, put back on destruction.
class TViewStateGuard {
public:
    // Must be made before the first change, since it records what it finds. Without a table the
    // two table fields stay 0 and the table part is skipped.
    explicit TViewStateGuard(TPMXGanttDocument &doc)
        : FDoc(doc), FStart(doc.getStartDate()), FEnd(doc.getEndDate()), FDocStartX(doc.getDocStartX()),
          FPrintLegend(doc.PrintLegend()), FPrintLegendUnder(doc.PrintLegendUnder())
    {
        if (TPMXGanttTable *t = doc.table()) {
            FLines = t->scrolledLines();
            FTableWidth = t->width();
        }
    }
    ~TViewStateGuard()
    {
        if (TPMXGanttTable *t = FDoc.table()) {
            t->SetScrolledLines(FLines);
            t->setWidth(FTableWidth);
        }
        FDoc.setPrintLegend(FPrintLegend);
        FDoc.setPrintLegendUnder(FPrintLegendUnder);
        FDoc.setDocStartX(FDocStartX);
        FDoc.setStartDate(FStart);
        FDoc.setEndDate(FEnd);
    }
    // A copy would put the state back a second time when it goes.
    TViewStateGuard(const TViewStateGuard &) = delete;
    TViewStateGuard &operator=(const TViewStateGuard &) = delete;

private:
    // Held by reference: the document must outlive the guard.
    TPMXGanttDocument &FDoc;
    TDateTime FStart;
    TDateTime FEnd;
    int FDocStartX;
    bool FPrintLegend;
    bool FPrintLegendUnder;
    int FLines = 0;
    int FTableWidth = 0;
};

void draw(TPMXDataSource &ds, QImage &image, bool wholePlan)
{
    TCanvas canvas(&image);
    {
        // The inner block ends the view and then the visual component, which draw on the canvas,
        // before the canvas is released.
        TPMXCanvasVC vc(&canvas);
        vc.setVisibleArea(TRect(0, 0, image.width(), image.height()));
        TPMXGanttView view;
        view.Draw(&ds, vc, wholePlan);
        view.forgetVC(&vc);
    }
    canvas.Release();
}

} // namespace

QImage renderPlanArea(TPMXDataSource &ds, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Without a document the answer is a plain white picture of the asked size, not a null one.
    TPMXGanttDocument *doc = ds.root();
    if (!doc)
        return image;
    TViewStateGuard keep(*doc);
    doc->setDocStartX(0);
    // The chart gets what the tree leaves: size 1000 with a tree of 300 gives 700. It is at least
    // 1 when the tree fills the picture.
    if (TPMXGanttTable *table = doc->table())
        table->setWidth(std::max(1, size.width() - doc->getTreeWidth()));
    draw(ds, image, false);
    return image;
}

QImage renderWholePlan(TPMXDataSource &ds, QString *error)
{
    // Ends the function on failure: stores the reason if the caller wants one and answers a null
    // image.
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return QImage();
    };
    TPMXGanttDocument *doc = ds.root();
    TPMXGanttTable *table = doc ? doc->table() : nullptr;
    TPMXDocumentCalendar *calendar = doc ? doc->calendar() : nullptr;
    if (!table || !calendar)
        return fail(QStringLiteral("the plan has no chart to draw"));

    // The limits start crossed, so the first bar replaces both. If they are still crossed after
    // the loop there was no bar.
    TDateTime first = std::numeric_limits<double>::max();
    TDateTime last = std::numeric_limits<double>::lowest();
    for (int r = 0; r < table->countRows(); ++r)
        if (TPMXGanttRow *row = table->getRow(r))
            for (TPMXGanttBar *bar : row->BarList()) {
                first = std::min(first, bar->getStartDate());
                last = std::max(last, bar->getEndDate());
            }
    if (first > last)
        first = last = doc->getStartDate();
    TDateTime from = calendar->Prev(calendar->StartOfPeriod(first));
    // With day periods, a last end at noon on the 10th starts at the 10th, moves to the 11th
    // because that start lies before it, and then to the 12th for the spare period. An end exactly
    // at the start of the 10th gives the 11th.
    TDateTime to = calendar->StartOfPeriod(last);
    if (to < last)
        to = calendar->Next(to);
    to = calendar->Next(to);
    // Whole periods of the top scale, so that its first and last labels
    // are not cut.
    if (TPMXTimeScale *top = doc->getScalesCount() > 0 ? doc->getTimeScale(0) : nullptr;
        top && top->getTimeMode() > calendar->getTimeMode() && top->getTimeMode() <= tmQuarter) {
        // Widens only outwards. With months on top, a start on January 14 goes back to January 1,
        // and an end on March 10 goes on to April 1, while an end exactly on March 1 stays.
        from = top->StartOfPeriod(from);
        if (const TDateTime end = top->StartOfPeriod(to); end < to)
            to = top->Next(end);
    }

    // Made before the first change, so that the refusal of a too large picture below also restores
    // the plan.
    TViewStateGuard keep(*doc);
    doc->setDocStartX(0);
    table->SetScrolledLines(0);
    doc->setStartDate(from);
    // Read back, so that the columns are counted from the start the document really holds.
    from = doc->getStartDate();
    const int columns = std::max(1, calendar->Diff(to, from));
    // Computed in 64 bits, so that a very long plan reaches the size check instead of overflowing:
    // 5000 columns of 30 pixels give 150000 and are refused.
    const qint64 chartWidth = qint64(columns) * std::max(1, table->GetColumnWidth());
    const qint64 width = doc->getTreeWidth() + chartWidth;
    TPMXLegend *legend = doc->legend();
    doc->setPrintLegend(legend && legend->rowsCount() > 0);
    doc->setPrintLegendUnder(true);
    // The legend's shadow reaches one pixel below its box.
    const qint64 height = doc->Height() + (doc->PrintLegend() ? 1 : 0);
    if (width > kMaxExportSide || height > kMaxExportSide)
        return fail(QStringLiteral("the whole plan is %1 x %2 pixels, larger than %3 on a side; give --size WxH")
                        .arg(width)
                        .arg(height)
                        .arg(kMaxExportSide));
    // The size check above keeps the casts to int in range.
    table->setWidth(int(chartWidth));
    doc->setEndDate(to);

    // At least one pixel high, since a QImage with a side of 0 is null and would look like a
    // failure.
    QImage image(QSize(int(width), int(std::max<qint64>(1, height))), QImage::Format_RGB32);
    image.fill(Qt::white);
    draw(ds, image, true);
    return image;
}
