#pragma once
// The planner's main window: one plan in a Gantt chart control above a PERT
// chart control, with a menu and a toolbar for the file, printing, the undo
// history and the time axis.
//
//   File  Open... (Ctrl+O), Save (Ctrl+S), Save As... (Ctrl+Shift+S);
//         Print preview... (Ctrl+Shift+P), Page setup..., Printer setup...,
//         Print... (Ctrl+P);
//         Quit (Ctrl+Q). Commands that act on the whole plan go into the
//         section before Quit: insert them before quitSection().
//   Edit  Undo (Ctrl+Z), Redo (Ctrl+Y), enabled by the undo history;
//         Append row, Insert row (Insert), Insert child row (Ctrl+Insert),
//         Group rows (Ctrl+G), Indent row (Alt+Shift+Right), Outdent row
//         (Alt+Shift+Left): each one undo step (PlanRowCommands.h). Insert
//         child row is enabled while the focused row can hold children (it
//         has no bars of its own).
//   View  Time unit: day, week, month, quarter; Zoom in (Ctrl++), Zoom out
//         (Ctrl+-), which widen or narrow the chart's columns.
//
// Menus and toolbar are in the window's language (PlannerTexts.h).
//
// The window uses the library as an application does: the data source's
// storage and undo history, the controls, the document and its calendar.
// Time unit and zoom are views of the plan, not changes: they leave the
// undo history alone (the column width is stored with the plan when it is
// saved).
//
// CHANGES. The plan holds changes not saved while its data source says so
// (TPMXDataSource::isModified: the undo history is not where it was at the
// last load or save, or a change without an undo entry, such as Ctrl+B,
// was made since); undoing back there clears the mark again, and so does
// redoing forth to a save. The title shows the file name ("New plan"
// before the first save) and Qt's modified mark. Quit and closing the
// window ask (through the message seam, Dialogs.h) whether to save such
// changes: Yes saves (and stays open when that fails), No discards, Cancel
// stays.
//
// FAILURES. Open keeps the plan shown when the chosen file does not load,
// and says so after the loader's own messages. Save and Save As keep the
// changes when writing fails; the data source reports the reason.
//
// INCOMPLETE PLANS. A plan that did not load whole (a file cut short, a
// tree too deep: PlanLoadReport.h) opens with one message that says how
// many objects are missing and names the first, instead of the loader's
// message for each. Saving it over the file it came from (Save, or Save As to that
// file) first asks, through the message seam, whether to replace the file
// with what was loaded; No writes nothing. Once written, the file holds the
// plan shown, and later saves ask nothing.
//
// PRINTING goes through the window's print-preview component (the preview
// window, the page-setup dialog, the print dialog), which prints the table
// and the chart on the component's printer (its Printer(); a program or a
// test gives it one with SetPrinter). Its
// settings and profiles are kept in the planner's print settings file, the
// one --pdf reads too (plannerPrintSettingsFile: "drucken.ini" in the user's
// configuration folder), unless setPrintSettingsFile names another; while
// that file holds no last settings, the planner's default profile is used
// (PrintDefaults.h: 100 %, as many pages as the plan takes). On a
// machine without a printer queue the PDF file printer has no file of its
// own: the print dialog then offers "print to file" already ticked, and the
// job asks for the file. Printing changes the plan's display only while it
// runs; it adds nothing to the undo history.
//
// FILE DIALOGS go through a chooser that a test replaces (setFileChooser);
// the default shows Qt's file dialog for ".ini" plans.
//
// OWNERSHIP. The window owns its data source (one at a time: Open makes a
// new one and drops the old one once the controls show the new plan) and
// its widgets (Qt parent ownership).

#include <QMainWindow>
#include <QString>

#include <functional>

#include "Dialogs.h"
#include "PlannerOptions.h"
#include "pmxCalendar.h"

class QAction;
class QActionGroup;
class QComboBox;
class QMenu;
class QToolBar;
class TPMXDataSource;
class TPMXGanttGraph;
class TPMXPertGraph;
class TQiBPrintPreview;

class TPlannerWindow : public QMainWindow {
    Q_OBJECT
public:
    enum class TFileDialogKind { Open, Save };
    // Answers the chosen path, or an empty text when the user cancelled.
    // `suggestion` is the file or folder to start from.
    using TFileChooser = std::function<QString(TFileDialogKind kind, const QString &suggestion)>;

    // The built-in plan, with the library's texts in `language`.
    explicit TPlannerWindow(TPlannerLanguage language, QWidget *parent = nullptr);
    ~TPlannerWindow() override;

    // Loads the plan of a storage string ("" for the built-in plan); a plan
    // from an INI file becomes the window's file. False, with a message,
    // when it does not load; the window then keeps the plan it showed.
    // Asks nothing about unsaved changes (open() does). A plan from a file
    // of the example folder (setExampleFolder) opens as a new plan, with no
    // file: Save asks for one.
    bool openPlan(const QString &storage);
    // The folder of the example plans that come with the planner; "" for
    // none (the default).
    void setExampleFolder(const QString &folder);

    // ---- the commands ---------------------------------------------------------------
    // Asks about unsaved changes, then lets the user choose a plan.
    void open();
    // To the window's file; without one, as saveAs. True when written.
    bool save();
    // Lets the user choose a file (".ini" is added when missing); true when
    // written there, which then is the window's file.
    bool saveAs();
    void undo();
    void redo();
    // tmDay, tmWeek, tmMonth or tmQuarter; other modes are ignored.
    void setTimeUnit(TPMXTimeMode mode);
    TPMXTimeMode timeUnit() const;
    void zoomIn();
    void zoomOut();
    // The print preview's window, its page-setup dialog alone, and its print
    // dialog alone (TQiBPrintPreview::DoPrint); each answers what DoPrint
    // answered (mrOk after a print; mrNone when no printer is available).
    tarveno::TModalResult printPreview();
    tarveno::TModalResult pageSetup();
    tarveno::TModalResult print();
    // The printer's own set-up (the component's ShowPrinterSetupDialog):
    // paper and orientation, which the next preview and print follow; true
    // when the user confirmed.
    bool printerSetup();
    // The settings file of the print preview (its last settings and
    // profiles); reads its last settings.
    void setPrintSettingsFile(const QString &fileName);

    // ---- state ----------------------------------------------------------------------
    bool hasUnsavedChanges() const;
    // The plan's file, empty for a plan not saved yet.
    QString fileName() const { return FFileName; }
    TPMXDataSource *dataSource() const { return FDataSource; }
    TPMXGanttGraph *ganttChart() const { return FGantt; }
    TPMXPertGraph *pertChart() const { return FPert; }
    TQiBPrintPreview *printPreviewComponent() const { return FPrintPreview; }

    // ---- for later commands and for tests -------------------------------------------
    QMenu *fileMenu() const { return FFileMenu; }
    QToolBar *toolBar() const { return FToolBar; }
    // The separator before Quit in the File menu.
    QAction *quitSection() const { return FQuitSection; }
    QAction *openAction() const { return FOpen; }
    QAction *saveAction() const { return FSave; }
    QAction *saveAsAction() const { return FSaveAs; }
    QAction *quitAction() const { return FQuit; }
    QAction *printPreviewAction() const { return FPrintPreviewAction; }
    QAction *pageSetupAction() const { return FPageSetupAction; }
    QAction *printerSetupAction() const { return FPrinterSetupAction; }
    QAction *printAction() const { return FPrintAction; }
    QMenu *editMenu() const { return FEditMenu; }
    QAction *undoAction() const { return FUndo; }
    QAction *appendRowAction() const { return FAppendRow; }
    QAction *insertRowAction() const { return FInsertRow; }
    QAction *insertChildRowAction() const { return FInsertChildRow; }
    QAction *groupRowsAction() const { return FGroupRows; }
    QAction *indentRowAction() const { return FIndentRow; }
    QAction *outdentRowAction() const { return FOutdentRow; }
    QAction *redoAction() const { return FRedo; }
    QAction *zoomInAction() const { return FZoomIn; }
    QAction *zoomOutAction() const { return FZoomOut; }
    QComboBox *timeUnitChooser() const { return FTimeUnitBox; }
    void setFileChooser(TFileChooser chooser);

    // The widths, in pixels, that Zoom in and Zoom out step through.
    static const QList<int> &zoomSteps();

protected:
    void closeEvent(QCloseEvent *e) override;
    // Before a key may trigger a shortcut, the row commands' enabled state
    // follows the focused row however it got the focus.
    bool event(QEvent *e) override;

private:
    void buildActions();
    void buildMenusAndToolBar();
    // A new data source in the window's language holding the plan of
    // `storage`; null (the messages shown) when that plan does not load.
    TPMXDataSource *loadDataSource(const QString &storage);
    void bindDataSource(TPMXDataSource *ds);
    // Asks whether to save unsaved changes; false when the user cancelled
    // (or the save failed).
    bool confirmDiscard();
    bool saveTo(const QString &path);
    void refreshState();
    // The row commands' enabled state, for the focused row.
    void refreshRowActions();
    void repaintCharts();
    void setColumnWidth(int width);
    QString defaultChooser(TFileDialogKind kind, const QString &suggestion);
    // What the component prints, and the print-to-file choice; then
    // DoPrint, and the charts shown again.
    tarveno::TModalResult runPrint(bool showPreview, bool showSetupDialog);

    TPlannerLanguage FLanguage;
    TPMXDataSource *FDataSource = nullptr;
    TPMXGanttGraph *FGantt = nullptr;
    TPMXPertGraph *FPert = nullptr;
    TQiBPrintPreview *FPrintPreview = nullptr;
    QString FFileName;
    // The file the plan came from when it loaded incomplete, until the plan
    // is written over it; and what the load missed (incompleteLoadText).
    QString FIncompleteFile;
    QString FIncompleteLoad;
    QString FPrintSettingsFile;
    TFileChooser FChooser;
    // Canonical; empty for none.
    QString FExampleFolder;
    bool isExampleFile(const QString &file) const;

    bool FRefreshPending = false;

    QMenu *FFileMenu = nullptr;
    QMenu *FEditMenu = nullptr;
    QToolBar *FToolBar = nullptr;
    QAction *FOpen = nullptr;
    QAction *FSave = nullptr;
    QAction *FSaveAs = nullptr;
    QAction *FQuitSection = nullptr;
    QAction *FQuit = nullptr;
    QAction *FPrintPreviewAction = nullptr;
    QAction *FPageSetupAction = nullptr;
    QAction *FPrinterSetupAction = nullptr;
    QAction *FPrintAction = nullptr;
    QAction *FUndo = nullptr;
    QAction *FRedo = nullptr;
    QAction *FAppendRow = nullptr;
    QAction *FInsertRow = nullptr;
    QAction *FInsertChildRow = nullptr;
    QAction *FGroupRows = nullptr;
    QAction *FIndentRow = nullptr;
    QAction *FOutdentRow = nullptr;
    QAction *FZoomIn = nullptr;
    QAction *FZoomOut = nullptr;
    QActionGroup *FTimeUnits = nullptr;
    QComboBox *FTimeUnitBox = nullptr;
};
