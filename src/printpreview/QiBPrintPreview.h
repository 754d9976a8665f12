#pragma once
// The print-preview component: the one entry point through which an
// application previews, sets up and prints the chart of a data source. It
// owns the print options and, for each print, a fresh view (Gantt or PERT,
// by the options' GraphKind) on the data source, which the page engine
// (QiBGraphPreview) draws. It creates the print preview's module-level forms
// (PrintPreviewForm, PrintForm, SaveLoadSettingsForm, PageSetupForm,
// FixMarginsForm, PageTitlePreview) and frees them again, so one component
// exists at a time. Creating the preview window loads the settings file's
// last settings into the options.
//
// PRINTING. DoPrint shows the preview window, the page-setup dialog or the
// print dialog alone; DoPrintInstant prints every page without a dialog.
// Both print on the current printer (QiBCommonDefs::Printer()) through a
// print job on its own worker thread and return when the job has ended;
// while they run, the options' refit handler is SetFitToPageZoom, before
// and after it is none. The plan's display settings are changed only for a
// job's duration and are put back on every path; the table's column width
// is what it was before.
//
// PROFILES live in the settings file of the preview window (SetIniFileName;
// "drucken.ini" in the program's folder unless named): getProfilesNames,
// getSelectedProfile, getProfileInfo and selectProfile reach them.
//
// The data source is not owned; when it is destroyed the component forgets
// it (Notification). User-interface thread only.

#include "Geometry.h"
#include "QiBCommonDefs.h"
#include "QiBPrintOptions.h"
#include "Dialogs.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class TPMXDataSource;
class TPMXView;
class TPMXGanttDocument;
class TPMXGanttTable;
class TPMXTreeGrid;
class TQiBFixMarginsForm;
class TQiBPageSetupForm;
class TQiBPageTitlePreview;
class TQiBPrintForm;
class TQiBPrintPreviewForm;
class TSaveLoadSettingsForm;

// What happened to a component that another one refers to.
enum TOperation { opInsert, opRemove };

// Runs the printer set-up dialog on the printer; true when the user
// confirmed. Replaceable for tests and programs without a display.
using TQiBPrinterSetupRunner = std::function<bool(QPrinter &printer)>;

// The options' Zoom clamped to 1 .. 500 per cent, and the printable area
// (paper minus margins) in millimetres, at least 1 mm each way. A value out
// of range (from a profile or a caller) is logged once per call and used
// clamped, so that paging neither divides by zero nor pages forever.
double QiBPrintZoomPercent(const TQiBPrintOptions &options);
TPoint QiBPrintableSizeMM(const TQiBPrintOptions &options);

class TQiBPrintPreview : public QObject {
public:
    // Options read from "default.ini" in the current folder, then the
    // component's own forms are made and the module-level form variables
    // name them; the preview window replaces the options' values by the last
    // settings of its settings file. Needs a QApplication (the forms are
    // dialogs).
    //
    // Each component has forms of its own (its profiles, its settings file),
    // so two components, on two plans, never share or free each other's.
    // The module-level variables name the forms of the component at work:
    // each call below that prints or reaches the profiles points them at
    // its own first.
    explicit TQiBPrintPreview(QObject *AOwner = nullptr);
    // Frees the options, the view and the component's forms; the
    // module-level variables become nullptr.
    ~TQiBPrintPreview() override;
    TQiBPrintPreview(const TQiBPrintPreview &) = delete;
    TQiBPrintPreview &operator=(const TQiBPrintPreview &) = delete;

    // The data source being removed (opRemove) is forgotten.
    void Notification(QObject *AComponent, TOperation Operation);

    TPMXDataSource *DataSource() const;
    void SetDataSource(TPMXDataSource *ds);
    TQiBSpecialProgramOptions SpecialProgramOptions() const { return FSpecialProgramOptions; }
    void SetSpecialProgramOptions(TQiBSpecialProgramOptions v) { FSpecialProgramOptions = v; }
    bool HideTitleOptions() const { return FHideTitleOptions; }
    void SetHideTitleOptions(bool v) { FHideTitleOptions = v; }
    // The view of the latest print; nullptr before the first.
    TPMXView *View() const { return FView.get(); }
    TQiBPrintOptions &PrintOptions() { return *FPrintOptions; }
    const TQiBPrintOptions &PrintOptions() const { return *FPrintOptions; }
    // Takes the options object (nullptr is ignored).
    void SetPrintOptions(std::unique_ptr<TQiBPrintOptions> options);
    bool LegendTooLarge() const { return FLegendTooLarge; }
    void SetLegendTooLarge(bool v) { FLegendTooLarge = v; }
    // False until the first print; never reset.
    bool DoPrintPreviewStarted() const { return FDoPrintPreviewStarted; }
    // The table's column width when the latest print began; fitting one
    // week per page computes from it, so repeated refits do not drift.
    int SavedCellWidth() const { return FSavedCellWidth; }

    // Replaces the view by a new one for the options' GraphKind on the data
    // source (a step of every print; the preview window calls it too).
    TPMXView &CreateView();

    // The steps every print or preview begins with: the printer check (false,
    // with `noPrinterMessage` shown, when the platform lists no printer), a
    // new view, the table's column width saved, the refit handler installed
    // (and run), and the page-setup form bound and reading the options.
    bool BeginPrint(const QString &noPrinterMessage = QStringLiteral("No Printer available."));
    // And what it ends with: no refit handler, the table's column width back.
    void EndPrint();

    // Prints or previews the chart, exactly one of: with showSetupDialog the
    // page-setup dialog alone (its printer page; the settings stored as the
    // last settings), answering mrOk whatever the user chose; with
    // showPreview the preview window, answering what it closed with (mrOk
    // after a print); otherwise the print dialog alone, answering mrOk when
    // a print job was started, else mrCancel. Shows "Es wurde keine Drucker
    // gefunden." and answers mrNone (0) when the platform lists no printer.
    // Needs a data source.
    TModalResult DoPrint(bool showPreview, bool showSetupDialog);

    // Prints every page with no dialog and no print flags. Shows "No Printer
    // available." and answers false when the platform lists no printer;
    // otherwise answers whether the job printed its pages (false when the
    // printer could not start, or the job was cancelled). Needs a data
    // source.
    bool DoPrintInstant();

    // The paper size (options' PageWidth x PageHeight, millimetres) in pixels
    // of the device.
    TPoint GetPageDimensions(const TQiBDeviceMetrics &device) const;
    // Size of the whole printed chart in chart units.
    TPoint GetPrintRange();
    // Size of the framed chart area in chart units.
    TPoint GetGraphRange();
    // Sets the document's start and end date for printing.
    void SetStartEndDate();

    // The preview window's settings file becomes that file (an empty name is
    // "drucken.ini", a bare name lies in the program's folder); the options
    // are re-created from its "defaultsection", and the profile list is read
    // again.
    void SetIniFileName(const QString &IniFile);

    // "Letzte Einstellungen" followed by the profile names.
    void getProfilesNames(QStringList &list);
    // The profile selected in the preview window, empty for the last
    // settings.
    QString getSelectedProfile() const;
    // A description of a profile: its printer, orientation and paper, its
    // margins and its scaling.
    QString getProfileInfo(const QString &ProfileName);
    // Loads a profile ("" the last settings) into the options; refused while
    // the preview window is busy (building pages or printing).
    void selectProfile(const QString &ProfileName);
    // The print preview's log file; a bare name lies in the program's folder,
    // an empty name turns logging off.
    void SetLogFileName(const QString &LogFileName);

    void ExecutePrinterSetupDialog();
    bool ShowPrinterSetupDialog();
    // nullptr restores the default (Qt's page set-up dialog).
    static void SetPrinterSetupRunner(TQiBPrinterSetupRunner runner);

    // Typed access to the plan being printed (nullptr when missing).
    TPMXGanttDocument *document() const;
    TPMXGanttTable *table() const;
    TPMXTreeGrid *tree() const;
    // The view exists and is a Gantt view.
    bool isGantt() const;

private:
    // The options' refit handler while a print runs: zoom, column width and
    // week offset for the current options.
    void SetFitToPageZoom();
    // Points the module-level form variables at this component's forms.
    void activate() const;
    std::unique_ptr<TQiBPrintPreviewForm> FPreviewForm;
    std::unique_ptr<TQiBPrintForm> FPrintForm;
    std::unique_ptr<TSaveLoadSettingsForm> FSaveLoadSettingsForm;
    std::unique_ptr<TQiBPageSetupForm> FPageSetupForm;
    std::unique_ptr<TQiBFixMarginsForm> FFixMarginsForm;
    std::unique_ptr<TQiBPageTitlePreview> FPageTitlePreview;
    QPointer<TPMXDataSource> FDataSource;
    std::unique_ptr<TPMXView> FView;
    int FSavedCellWidth = 0;
    bool FLegendTooLarge = false;
    bool FHideTitleOptions = false;
    std::unique_ptr<TQiBPrintOptions> FPrintOptions;
    TQiBSpecialProgramOptions FSpecialProgramOptions = poNone;
    bool FDoPrintPreviewStarted = false;
};

namespace QiBPrintPreview {
// Puts TQiBPrintPreview on the palette page "Tarveno" (ComponentPalette.h);
// the maker answers a component owned by the given window.
void Register();
} // namespace QiBPrintPreview
