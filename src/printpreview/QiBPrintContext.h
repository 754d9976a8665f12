#pragma once

#include "tarveno_export.h"
// What the page engine, the print job and the dialogs of one print-preview
// component work on: the plan (its data source, and the view of the latest
// print on it), the print options, the component's printer and its job
// slot, and the measurements of the printed chart. TQiBPrintPreview is one;
// it adds the forms and the print paths. Nothing here reaches a form, so the
// engine and the job are built, and tested, without the dialogs.
//
// Each context owns its options, its printer and its job slot: two
// components, on two plans, never print with each other's settings, on each
// other's printer, or wait for each other's job.
//
// The data source is not owned; when it is destroyed the context forgets it.
// User-interface thread only (the print worker reads the options and the
// printer while the interface thread waits for it).

#include "DateTime.h"
#include "Geometry.h"
#include "QiBCommonDefs.h"
#include "QiBPrintOptions.h"

#include <QPointer>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>

class QPrinter;
class TPMXDataSource;
class TPMXGanttView;
class TPMXPertView;
class TPMXGanttDocument;
class TPMXGanttTable;
class TPMXTreeGrid;

// The options' Zoom clamped to 1 .. 500 per cent, and the printable area
// (paper minus margins) in millimetres, at least 1 mm each way. A value out
// of range (from a profile or a caller) is logged once per call and used
// clamped, so that paging neither divides by zero nor pages forever.
// (QiBPrintZoomPercent is not exported: for the library's own units.)
double QiBPrintZoomPercent(const TQiBPrintOptions &options);
TARVENO_EXPORT tarveno::TPoint QiBPrintableSizeMM(const TQiBPrintOptions &options);
// The size of the whole printed chart in chart units for a view whose print
// range is `printRange` (a Gantt view when `gantt`): one more than the range
// on each axis, the frame on both sides, the page offsets and, with one
// calendar week per page, the week offset.
// Not exported: for the library's own units.
tarveno::TPoint QiBPrintedExtent(const TQiBPrintOptions &options, const tarveno::TRect &printRange, bool gantt);

class TARVENO_EXPORT TQiBPrintContext {
public:
    // Options read from "default.ini" in the current folder, on the
    // context's own printer.
    TQiBPrintContext();
    virtual ~TQiBPrintContext();
    TQiBPrintContext(const TQiBPrintContext &) = delete;
    TQiBPrintContext &operator=(const TQiBPrintContext &) = delete;

    TPMXDataSource *DataSource() const;
    // The three settings below tell settingChanged when they take a new
    // value (not on a set to the value they hold).
    TQiBSpecialProgramOptions SpecialProgramOptions() const { return FSpecialProgramOptions; }
    void SetSpecialProgramOptions(TQiBSpecialProgramOptions v);
    bool HideTitleOptions() const { return FHideTitleOptions; }
    void SetHideTitleOptions(bool v);
    // The view of the latest print; nullptr before the first. A PERT view
    // when the print is of the network (pertView), a Gantt view otherwise:
    // the PERT view is a Gantt view too.
    TPMXGanttView *View() const { return FView.get(); }
    TPMXPertView *pertView() const { return FPertView; }
    TQiBPrintOptions &PrintOptions() { return *FPrintOptions; }
    const TQiBPrintOptions &PrintOptions() const { return *FPrintOptions; }
    // Takes the options object (nullptr is ignored); it describes the paper
    // of this context's printer from now on.
    void SetPrintOptions(std::unique_ptr<TQiBPrintOptions> options);
    bool LegendTooLarge() const { return FLegendTooLarge; }
    void SetLegendTooLarge(bool v);
    // False until the first print; never reset.
    bool DoPrintPreviewStarted() const { return FDoPrintPreviewStarted; }
    // The table's column width when the latest print began; fitting one
    // week per page computes from it, so repeated refits do not drift.
    int SavedCellWidth() const { return FSavedCellWidth; }

    // The printer this context prints on and measures pages with.
    TQiBPrinter &Printer() { return FPrinter; }
    const TQiBPrinter &Printer() const { return FPrinter; }
    // Prints on `printer` from now on (not owned; it must outlive its use,
    // or be taken back with nullptr, which goes back to the own printer).
    // The options take their paper from it at once: its size (when it can
    // be read), orientation and format name. Ignored while a print job of
    // this context runs.
    void SetPrinter(QPrinter *printer);
    // The options take their paper from the printer: its size (when it can
    // be read), orientation and format name (after the printer's set-up).
    void takePaperFromPrinter();

    // Tells the user that a picture of the boxes or the background cannot
    // be read (a message box), once for each such problem in this
    // context's life.
    void reportPictureProblem(const QString &problem);

    // The job slot: one print job of this context runs at a time. claimJob
    // answers false while a job holds it; releaseJob frees it.
    bool claimJob();
    void releaseJob();
    bool jobRunning() const { return FJobRunning; }

    // Replaces the view by a new one for the options' GraphKind on the data
    // source (a step of every print; the preview window calls it too).
    TPMXGanttView &CreateView();

    // The paper size (options' PageWidth x PageHeight, millimetres) in pixels
    // of the device.
    tarveno::TPoint GetPageDimensions(const TQiBDeviceMetrics &device) const;
    // Size of the whole printed chart in chart units.
    tarveno::TPoint GetPrintRange();
    // Size of the framed chart area in chart units.
    tarveno::TPoint GetGraphRange();
    // Sets the document's start and end date for printing.
    void SetStartEndDate();
    // The start and end date SetStartEndDate sets, without setting them
    // (whatever the chart shows on screen); false without a plan. With one
    // calendar week per page the range is whole weeks. `legendTooLarge` is
    // set when the end had to move for the legend.
    bool printedRange(tarveno::TDateTime &start, tarveno::TDateTime &end, bool *legendTooLarge = nullptr) const;

    // Typed access to the plan being printed (nullptr when missing).
    TPMXGanttDocument *document() const;
    TPMXGanttTable *table() const;
    TPMXTreeGrid *tree() const;
    // The view exists and is a Gantt view.
    bool isGantt() const;

protected:
    enum class TSetting { SpecialProgramOptions, HideTitleOptions, LegendTooLarge };
    // After a setting took a new value (the component emits its signal).
    virtual void settingChanged(TSetting which);

    QPointer<TPMXDataSource> FDataSource;
    std::unique_ptr<TPMXGanttView> FView;
    TPMXPertView *FPertView = nullptr; // FView, when it is a PERT view
    int FSavedCellWidth = 0;
    bool FLegendTooLarge = false;
    bool FHideTitleOptions = false;
    // Before the options: they read their paper from it.
    TQiBPrinter FPrinter;
    std::unique_ptr<TQiBPrintOptions> FPrintOptions;
    TQiBSpecialProgramOptions FSpecialProgramOptions = poNone;
    bool FDoPrintPreviewStarted = false;

private:
    std::atomic<bool> FJobRunning{false};
    QSet<QString> FReportedPictureProblems;
};
