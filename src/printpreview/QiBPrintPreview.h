#pragma once

#include "tarveno_export.h"
// The print-preview component: the one entry point through which an
// application previews, sets up and prints the chart of a data source. It is
// a print context (QiBPrintContext: the plan, its options, its printer, the
// view of each print, which the page engine QiBGraphPreview draws) with the
// print preview's forms: the preview window, the print dialog, the
// save/load-settings dialog, the page-setup dialog, the fix-margins dialog,
// and the page title painter. Each component owns forms of its own (its
// profiles, its settings file), so two components, on two plans, never
// share, show or free each other's. Creating the preview window loads the
// settings file's last settings into the options.
//
// THE MODULE-LEVEL NAMES PrintPreviewForm, PrintForm, SaveLoadSettingsForm,
// PageSetupForm, FixMarginsForm and PageTitlePreview are for the
// application: they name the forms of the newest component still alive
// (nullptr without one). Nothing in the print preview reads them; the
// component and its forms use the component's own (printPreviewForm() ...).
//
// PRINTING. DoPrint shows the preview window, the page-setup dialog or the
// print dialog alone; DoPrintInstant prints every page without a dialog.
// Both print on the component's printer (Printer(); SetPrinter gives it one)
// through a print job on its own worker thread and return when the job has
// ended; while they run, the options' refit handler is SetFitToPageZoom,
// before and after it is none. The plan's display settings are changed only
// for a job's duration and are put back on every path; the table's column
// width is what it was before.
//
// PROFILES live in the settings file of the preview window (SetIniFileName;
// "drucken.ini" in the program's folder unless named): getProfilesNames,
// getSelectedProfile, getProfileInfo and selectProfile reach them.
//
// The data source is not owned; when it is destroyed the component forgets
// it (Notification). User-interface thread only.

#include "Geometry.h"
#include "QiBCommonDefs.h"
#include "QiBPrintContext.h"
#include "QiBPrintOptions.h"
#include "Dialogs.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class TPMXDataSource;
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

class TARVENO_EXPORT TQiBPrintPreview : public QObject, public TQiBPrintContext {
    Q_OBJECT

    // The published scalar properties; LegendTooLarge is public only. The
    // data source and the print options are set in code. Each tells its
    // signal when it takes a new value.

    // The program that embeds the component (poNone, poZentoman, poBrix),
    // also set by name: setProperty("SpecialProgramOptions", "poBrix").
    Q_PROPERTY(QiBPrintOptions::TQiBSpecialProgramOptions SpecialProgramOptions READ SpecialProgramOptions
                   WRITE SetSpecialProgramOptions NOTIFY specialProgramOptionsChanged)
    // Hides the page-title settings of the page-setup dialog.
    Q_PROPERTY(bool HideTitleOptions READ HideTitleOptions WRITE SetHideTitleOptions NOTIFY hideTitleOptionsChanged)
    // Set by a print whose time range had to be widened for the legend.
    Q_PROPERTY(bool LegendTooLarge READ LegendTooLarge WRITE SetLegendTooLarge NOTIFY legendTooLargeChanged
                   DESIGNABLE false STORED false)
public:
    // Options read from "default.ini" in the current folder, then the
    // component's own forms are made (the preview window replaces the
    // options' values by the last settings of its settings file), and the
    // module-level names name them. Needs a QApplication (the forms are
    // dialogs).
    explicit TQiBPrintPreview(QObject *AOwner = nullptr);
    // Frees the options, the view and the component's forms; a module-level
    // name that named one of them names the forms of the newest component
    // still alive, or nullptr.
    ~TQiBPrintPreview() override;
    TQiBPrintPreview(const TQiBPrintPreview &) = delete;
    TQiBPrintPreview &operator=(const TQiBPrintPreview &) = delete;

    // The data source being removed (opRemove) is forgotten.
    void Notification(QObject *AComponent, TOperation Operation);

    void SetDataSource(TPMXDataSource *ds);

    // The component's own forms, for the application (they live as long as
    // the component).
    TQiBPrintPreviewForm *printPreviewForm() const { return FPreviewForm.get(); }
    TQiBPrintForm *printForm() const { return FPrintForm.get(); }
    TSaveLoadSettingsForm *saveLoadSettingsForm() const { return FSaveLoadSettingsForm.get(); }
    TQiBPageSetupForm *pageSetupForm() const { return FPageSetupForm.get(); }
    TQiBFixMarginsForm *fixMarginsForm() const { return FFixMarginsForm.get(); }
    TQiBPageTitlePreview *pageTitlePreview() const { return FPageTitlePreview.get(); }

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
    tarveno::TModalResult DoPrint(bool showPreview, bool showSetupDialog);

    // What became of the print job of the latest DoPrint or DoPrintInstant
    // (see TQiBPrintOutcome): its pages, whether it was too long to print
    // unasked, why it failed. Empty when that call ran no job.
    const TQiBPrintOutcome &LastPrint() const { return FLastPrint; }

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

    // The printer's set-up dialog (replaceable: SetPrinterSetupRunner) on the
    // component's printer: paper and orientation. Confirmed, the options
    // take the printer's paper at once, so the next preview or print is on
    // it. ShowPrinterSetupDialog answers whether the user confirmed;
    // ExecutePrinterSetupDialog (a slot) ignores it.
    bool ShowPrinterSetupDialog();
    // nullptr restores the default (Qt's page set-up dialog).
    static void SetPrinterSetupRunner(TQiBPrinterSetupRunner runner);

public Q_SLOTS:
    // Prints every page with no dialog and no print flags. Shows "No Printer
    // available." and answers false when the platform lists no printer;
    // otherwise answers whether the job printed its pages (false when the
    // printer could not start, or the job was cancelled). Needs a data
    // source.
    bool DoPrintInstant();
    void ExecutePrinterSetupDialog();

Q_SIGNALS:
    // The properties took a new value.
    void specialProgramOptionsChanged(QiBPrintOptions::TQiBSpecialProgramOptions options);
    void hideTitleOptionsChanged(bool hide);
    void legendTooLargeChanged(bool tooLarge);
    // A print or preview begins (BeginPrint succeeded: the printer is there
    // and View() is the view it prints), before any dialog opens.
    void aboutToPrint();
    // DoPrint or DoPrintInstant has ended, the plan's settings put back,
    // with what the job did (LastPrint(); empty when no job ran). Not
    // emitted when no printer was found or a dialog raised.
    void printFinished(const TQiBPrintOutcome &outcome);

protected:
    void settingChanged(TSetting which) override;

private:
    // The options' refit handler while a print runs: zoom, column width and
    // week offset for the current options.
    void SetFitToPageZoom();
    // Points the module-level names at this component's forms; and those
    // that name them at the newest other component's (or nullptr).
    void nameForms() const;
    void forgetNames() const;

    std::unique_ptr<TQiBPrintPreviewForm> FPreviewForm;
    std::unique_ptr<TQiBPrintForm> FPrintForm;
    std::unique_ptr<TSaveLoadSettingsForm> FSaveLoadSettingsForm;
    std::unique_ptr<TQiBPageSetupForm> FPageSetupForm;
    std::unique_ptr<TQiBFixMarginsForm> FFixMarginsForm;
    std::unique_ptr<TQiBPageTitlePreview> FPageTitlePreview;
    TQiBPrintOutcome FLastPrint;
};

namespace QiBPrintPreview {
// Puts TQiBPrintPreview on the palette page "Tarveno" (ComponentPalette.h);
// the maker answers a component owned by the given window.
TARVENO_EXPORT void Register();
} // namespace QiBPrintPreview
