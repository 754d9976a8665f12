/*
 * The planner's main window: a Gantt and a Pert chart over one data source, with menus, a toolbar,
 * printing and file handling. A plan is loaded into a fresh data source first and then bound to
 * the charts and the print preview in place of the old one, so a failed load leaves the shown plan
 * alone. Commands act on the current data source, repaint the charts and end in refreshState,
 * which derives title, enabled states and time unit from the plan. Changes signalled by the data
 * source reach the same function through the event loop. Opening and closing first ask about
 * unsaved changes.
 */
#include "PlannerWindow.h"

#include "Dialogs.h"
#include "PlanLoadReport.h"
#include "PlanRowCommands.h"
#include "PlannerTexts.h"
#include "QiBCommonDefs.h"
#include "PrintDefaults.h"
#include "QiBPrintForm.h"
#include "QiBPrintPreviewForm.h"
#include "QiBPrintPreview.h"
#include "ScaleLabels.h"
#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttGraph.h"
#include "pmxGanttTable.h"
#include "pmxMedia.h"
#include "pmxPertGraph.h"
#include "pmxUndoRedoStack.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>

using namespace tarveno;

namespace {

// A time unit the user can choose, with the key of its label.
struct TTimeUnit {
    TPMXTimeMode mode;
    TPlannerText name;
};
// Gives the order in the menu and in the box. setTimeUnit refuses a mode that is not listed here.
const TTimeUnit kTimeUnits[] = {
    {tmDay, TPlannerText::Day},
    {tmWeek, TPlannerText::Week},
    {tmMonth, TPlannerText::Month},
    {tmQuarter, TPlannerText::Quarter},
};

// Keeps the messages shown while it is installed (a load's), so that the
// window decides afterwards what to show of them; questions, input boxes
// and beeps go on to the service it replaced. Restores that one when it
// goes.
class TLoadMessages : public TMessageService {
public:
    TLoadMessages() = default;
    ~TLoadMessages() override = default;

    // Installs a collector for the life of the returned guard.
    struct Scope {
        Scope() : messages(std::make_shared<TLoadMessages>())
        {
            // The collector is installed first and learns the replaced service from the answer; it
            // needs that one to pass questions on.
            messages->next = SetMessageService(messages);
        }
        // Puts the replaced service back, so nested scopes must end in the reverse order of their
        // making, as they do on the stack.
        ~Scope() { SetMessageService(messages->next); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
        // Holds the collector for the caller, who must copy the texts out before the scope ends.
        std::shared_ptr<TLoadMessages> messages;
    };

    // Keeps the texts in the order they were shown, for showing them later.
    void showMessage(const QString &text) override { texts << text; }
    TModalResult messageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) override
    {
        return next->messageDlg(text, type, buttons);
    }
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override
    {
        return next->inputQuery(caption, prompt, value);
    }
    void beep() override { next->beep(); }

    // The service that was active before; set by Scope, and used without a null test.
    std::shared_ptr<TMessageService> next;
    QStringList texts;
};

// True when both name the same file (through links too, once it exists).
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    // A canonical path is empty for a file that does not exist, so two missing files would compare
    // equal. With either one missing the absolute paths decide.
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

// The file of an INI storage string, empty for any other storage.
QString fileOfStorage(const QString &storage)
{
    if (storage.isEmpty())
        return QString();
    // The protocol row tells the medium. Only a "file" row of type "ini" has a path that Save can
    // write back to.
    const TPMXMediaProtocolEntry &entry = PMXMediaProtocols[TPMXMediaFactory::ProtocolRow(storage)];
    if (QLatin1String(entry.Protocol) != QLatin1String("file") || QLatin1String(entry.MediaType) != QLatin1String("ini"))
        return QString();
    return QFileInfo(TPMXMediaFactory::GetPath(storage)).absoluteFilePath();
}

} // namespace

TPlannerWindow::TPlannerWindow(TPlannerLanguage language, QWidget *parent) : QMainWindow(parent), FLanguage(language)
{
    // Charts, splitter and preview are children of the window, so Qt deletes them with it.
    FGantt = new TPMXGanttGraph(this);
    FPert = new TPMXPertGraph(this);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(FGantt);
    split->addWidget(FPert);
    // Extra height is shared 3 to 2 between the Gantt and the Pert chart.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    setCentralWidget(split);
    // What the row commands can do follows the focused row.
    for (TPMXController *chart : {static_cast<TPMXController *>(FGantt), static_cast<TPMXController *>(FPert)})
        connect(chart, &TPMXController::rowFocused, this, [this] { refreshRowActions(); });
    FPrintPreview = new TQiBPrintPreview(this);
    // Reading the settings file may tell what is wrong with it: in the
    // planner's language, which a data source made before left German.
    applyPlannerLanguage(FLanguage, QLocale::system());
    if (const QString settings = plannerPrintSettingsFile(); !settings.isEmpty())
        setPrintSettingsFile(settings);
    // Before the first binding, because bindDataSource ends in refreshState, which uses the
    // actions and the time unit box.
    buildActions();
    buildMenusAndToolBar();
    FChooser = [this](TFileDialogKind kind, const QString &suggestion) { return defaultChooser(kind, suggestion); };
    // An empty storage never makes loadDataSource answer null, so the window has a data source
    // from here on.
    bindDataSource(loadDataSource(QString()));
    resize(1280, 860);
}

TPlannerWindow::~TPlannerWindow()
{
    // The controls forget the data source before it goes.
    FGantt->setDataSource(nullptr);
    FPert->setDataSource(nullptr);
    // The data source is a child of the window and is deleted after this body, when the base class
    // destroys the children.
    FPrintPreview->SetDataSource(nullptr);
}

// ---- building ---------------------------------------------------------------

void TPlannerWindow::buildActions()
{
    const auto text = [this](TPlannerText key) { return plannerText(FLanguage, key); };
    // Makes an action owned by the window. `slot` may be a member function or a lambda; the
    // lambdas drop the "checked" argument and the result of commands that answer something. An
    // empty key sequence means no shortcut.
    auto make = [this, &text](TPlannerText key, const QKeySequence &keys, auto slot) {
        auto *a = new QAction(text(key), this);
        a->setShortcut(keys);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    FOpen = make(TPlannerText::Open, QKeySequence::Open, &TPlannerWindow::open);
    FSave = make(TPlannerText::Save, QKeySequence::Save, [this] { save(); });
    FSaveAs = make(TPlannerText::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { saveAs(); });
    // Goes through close() and so through closeEvent, which asks about unsaved changes.
    FQuit = make(TPlannerText::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q), &QWidget::close);
    FPrintPreviewAction = make(TPlannerText::PrintPreview, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
                               [this] { printPreview(); });
    FPageSetupAction = make(TPlannerText::PageSetup, QKeySequence(), [this] { pageSetup(); });
    FPrinterSetupAction = make(TPlannerText::PrinterSetup, QKeySequence(), [this] { printerSetup(); });
    FPrintAction = make(TPlannerText::Print, QKeySequence::Print, [this] { print(); });
    FUndo = make(TPlannerText::Undo, QKeySequence(Qt::CTRL | Qt::Key_Z), &TPlannerWindow::undo);
    FRedo = make(TPlannerText::Redo, QKeySequence(Qt::CTRL | Qt::Key_Y), &TPlannerWindow::redo);
    FZoomIn = make(TPlannerText::ZoomIn, QKeySequence::ZoomIn, &TPlannerWindow::zoomIn);
    FZoomOut = make(TPlannerText::ZoomOut, QKeySequence::ZoomOut, &TPlannerWindow::zoomOut);

    // The row commands; the keys reach them also while a chart has the
    // focus (the charts keep only their own keys).
    const auto rowCommand = [this](bool (*command)(TPMXDataSource &)) {
        // Reads FDataSource when the action is triggered, not when it is made, so the command
        // reaches the plan that is open by then. A command that changed nothing causes no repaint.
        return [this, command] {
            if (command(*FDataSource)) {
                repaintCharts();
                refreshState();
            }
        };
    };
    FAppendRow = make(TPlannerText::AppendRow, QKeySequence(), rowCommand(&planrows::appendRow));
    FInsertRow = make(TPlannerText::InsertRow, QKeySequence(Qt::Key_Insert), rowCommand(&planrows::insertRow));
    FInsertChildRow = make(TPlannerText::InsertChildRow, QKeySequence(Qt::CTRL | Qt::Key_Insert),
                           rowCommand(&planrows::insertChildRow));
    FIndentRow = make(TPlannerText::IndentRow, QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Right),
                      rowCommand(&planrows::indentRow));
    FOutdentRow = make(TPlannerText::OutdentRow, QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Left),
                       rowCommand(&planrows::outdentRow));
    FGroupRows = make(TPlannerText::GroupRows, QKeySequence(Qt::CTRL | Qt::Key_G), rowCommand(&planrows::groupRows));

    // An action group is exclusive by default, so one unit at a time is checked.
    FTimeUnits = new QActionGroup(this);
    FTimeUnitBox = new QComboBox(this);
    FTimeUnitBox->setToolTip(text(TPlannerText::TimeUnitTip));
    for (const TTimeUnit &u : kTimeUnits) {
        // With the group as its parent the action joins the group by itself.
        auto *a = new QAction(text(u.name), FTimeUnits);
        a->setCheckable(true);
        a->setData(int(u.mode));
        connect(a, &QAction::triggered, this, [this, mode = u.mode] { setTimeUnit(mode); });
        // The mode goes along as item data: the handler below reads it, and refreshState finds the
        // entry by it.
        FTimeUnitBox->addItem(text(u.name), int(u.mode));
    }
    // `activated` comes from a choice by the user, not from setCurrentIndex, so refreshState can
    // set the box without calling setTimeUnit.
    connect(FTimeUnitBox, &QComboBox::activated, this,
            [this](int index) { setTimeUnit(TPMXTimeMode(FTimeUnitBox->itemData(index).toInt())); });
}

void TPlannerWindow::buildMenusAndToolBar()
{
    const auto text = [this](TPlannerText key) { return plannerText(FLanguage, key); };
    FFileMenu = menuBar()->addMenu(text(TPlannerText::FileMenu));
    FFileMenu->addAction(FOpen);
    FFileMenu->addAction(FSave);
    FFileMenu->addAction(FSaveAs);
    FFileMenu->addSeparator();
    FFileMenu->addAction(FPrintPreviewAction);
    FFileMenu->addAction(FPageSetupAction);
    FFileMenu->addAction(FPrinterSetupAction);
    FFileMenu->addAction(FPrintAction);
    FQuitSection = FFileMenu->addSeparator();
    FFileMenu->addAction(FQuit);

    FEditMenu = menuBar()->addMenu(text(TPlannerText::EditMenu));
    FEditMenu->addAction(FUndo);
    FEditMenu->addAction(FRedo);
    FEditMenu->addSeparator();
    FEditMenu->addAction(FAppendRow);
    FEditMenu->addAction(FInsertRow);
    FEditMenu->addAction(FInsertChildRow);
    FEditMenu->addAction(FGroupRows);
    FEditMenu->addSeparator();
    FEditMenu->addAction(FIndentRow);
    FEditMenu->addAction(FOutdentRow);
    // Indent and outdent only where the focused row can move so.
    connect(FEditMenu, &QMenu::aboutToShow, this, [this] {
        FIndentRow->setEnabled(planrows::canIndentRow(*FDataSource));
        FOutdentRow->setEnabled(planrows::canOutdentRow(*FDataSource));
    });
    connect(FEditMenu, &QMenu::aboutToHide, this, [this] {
        // A disabled action's shortcut does not fire, and the focused row may change while the
        // menu is closed. So both stay enabled then, and the commands themselves refuse a move
        // that is not possible.
        FIndentRow->setEnabled(true);
        FOutdentRow->setEnabled(true);
    });

    QMenu *view = menuBar()->addMenu(text(TPlannerText::ViewMenu));
    QMenu *units = view->addMenu(text(TPlannerText::TimeUnitMenu));
    // The same action objects the group holds, so the check marks set in refreshState show here.
    units->addActions(FTimeUnits->actions());
    view->addSeparator();
    view->addAction(FZoomIn);
    view->addAction(FZoomOut);

    FToolBar = addToolBar(text(TPlannerText::ToolBar));
    FToolBar->setObjectName(QStringLiteral("planToolBar"));
    FToolBar->addAction(FOpen);
    FToolBar->addAction(FSave);
    FToolBar->addSeparator();
    FToolBar->addAction(FPrintPreviewAction);
    FToolBar->addAction(FPrintAction);
    FToolBar->addSeparator();
    FToolBar->addAction(FUndo);
    FToolBar->addAction(FRedo);
    FToolBar->addSeparator();
    FToolBar->addAction(FInsertRow);
    FToolBar->addAction(FInsertChildRow);
    FToolBar->addSeparator();
    FToolBar->addWidget(FTimeUnitBox);
    FToolBar->addAction(FZoomIn);
    FToolBar->addAction(FZoomOut);
}

// ---- the plan ---------------------------------------------------------------

TPMXDataSource *TPlannerWindow::loadDataSource(const QString &storage)
{
    // Answers a data source that is not bound yet, or null when the named plan could not be
    // loaded. An empty storage is a request for the built-in plan and always gives one.
    auto *ds = new TPMXDataSource(this);
    // A new data source has just loaded the German texts.
    applyPlannerLanguage(FLanguage, QLocale::system());
    QStringList shown;
    {
        // Ends before any ShowMessage below, which would otherwise be collected too and not be
        // seen.
        TLoadMessages::Scope collect;
        ds->setStorage(storage);
        shown = collect.messages->texts;
    }
    const QString missing = incompleteLoadText(ds->lastLoad());
    if (!missing.isEmpty() && !ds->storage().isEmpty()) {
        // A cut file makes the loader report every object it lacks, each
        // in a box of its own: one message says it all (the details are in
        // the log).
        QString text = missing + QStringLiteral(". It is shown as far as it loaded; saving it over its file "
                                                "asks first.");
        // The report begins in lower case; here it starts the sentence. It is not empty, as tested
        // above.
        text[0] = text[0].toUpper();
        ShowMessage(text);
    } else {
        // After any other load the collected messages are shown as they came.
        for (const QString &t : std::as_const(shown))
            ShowMessage(t);
    }
    // An empty storage after a named one was set is the mark of a failed load. The new data source
    // is deleted here, as no control has it yet.
    if (!storage.isEmpty() && ds->storage().isEmpty()) {
        delete ds;
        return nullptr;
    }
    applyScaleLabels(ds->root());
    return ds;
}

void TPlannerWindow::bindDataSource(TPMXDataSource *ds)
{
    TPMXDataSource *old = FDataSource;
    // Set before the charts get the plan: a rowFocused from them leads to refreshRowActions, which
    // uses FDataSource.
    FDataSource = ds;
    FGantt->setDataSource(ds);
    FPert->setDataSource(ds);
    FPrintPreview->SetDataSource(ds);
    // Deleted after the charts and the preview have moved to the new plan, so that none of them is
    // left with a deleted one. Its signal connections go with it.
    delete old;

    // The signals leave the plan's handlers to whoever set them.
    const auto refreshSoon = [this] {
        // Merges a burst of signals into one refresh: fifty changes in one operation queue a
        // single call. It runs from the event loop, after the code that sent the signal has
        // returned, and so sees the finished state.
        if (!FRefreshPending) {
            FRefreshPending = true;
            QTimer::singleShot(0, this, [this] { refreshState(); });
        }
    };
    connect(ds, &TPMXDataSource::changed, this, refreshSoon);
    connect(ds, &TPMXDataSource::aboutToUndo, this, refreshSoon);
    connect(ds, &TPMXDataSource::aboutToRedo, this, refreshSoon);
    // The undo, redo and modified states need no other data and are passed straight on.
    connect(ds, &TPMXDataSource::canUndoChanged, FUndo, &QAction::setEnabled);
    connect(ds, &TPMXDataSource::canRedoChanged, FRedo, &QAction::setEnabled);
    connect(ds, &TPMXDataSource::modifiedChanged, this, &QWidget::setWindowModified);
    refreshState();
}

bool TPlannerWindow::openPlan(const QString &storage)
{
    // Loaded beside the shown plan, which stays bound until the new one is known to be usable.
    TPMXDataSource *ds = loadDataSource(storage);
    if (!ds) {
        ShowMessage(QStringLiteral("The plan \"%1\" could not be loaded; the window keeps the plan it shows.")
                        .arg(storage));
        return false;
    }
    FFileName = fileOfStorage(storage);
    // An example is a template: shown as a new plan, so that Save asks for
    // a file and the example stays as it is.
    if (!FFileName.isEmpty() && isExampleFile(FFileName))
        FFileName.clear();
    // Arms the question in saveTo. It stays empty for a whole plan and for an example, whose file
    // name has just been cleared.
    FIncompleteFile = ds->lastLoad().whole() ? QString() : FFileName;
    FIncompleteLoad = incompleteLoadText(ds->lastLoad());
    // After the file name is set, because the binding refreshes the title from it.
    bindDataSource(ds);
    return true;
}

void TPlannerWindow::setExampleFolder(const QString &folder)
{
    // Stored with links resolved, as isExampleFile compares it. A folder that does not exist gives
    // an empty text, and then no file counts as an example.
    FExampleFolder = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
}

bool TPlannerWindow::isExampleFile(const QString &file) const
{
    if (FExampleFolder.isEmpty())
        return false;
    const QString canonical = QFileInfo(file).canonicalFilePath();
    // Compares the folder directly above the file: with /ex as the folder, /ex/a.ini is an example
    // and /ex/sub/a.ini is not. A link from elsewhere to a file in the folder counts, since it is
    // resolved first.
    return !canonical.isEmpty() && QFileInfo(canonical).absolutePath() == FExampleFolder;
}

// ---- commands -----------------------------------------------------------------

void TPlannerWindow::open()
{
    // Asked before the file dialog, so a cancel, or a save that did not succeed, ends the command
    // with the plan kept.
    if (!confirmDiscard())
        return;
    const QString suggestion = FFileName.isEmpty() ? QDir::currentPath() : QFileInfo(FFileName).absolutePath();
    // An empty answer means the user cancelled; saveAs reads it the same way.
    const QString path = FChooser(TFileDialogKind::Open, suggestion);
    if (!path.isEmpty())
        openPlan(QStringLiteral("file://") + QFileInfo(path).absoluteFilePath());
}

bool TPlannerWindow::save()
{
    if (FFileName.isEmpty())
        return saveAs();
    return saveTo(FFileName);
}

bool TPlannerWindow::saveAs()
{
    const QString suggestion =
        FFileName.isEmpty() ? QDir::current().filePath(QStringLiteral("plan.ini")) : FFileName;
    QString path = FChooser(TFileDialogKind::Save, suggestion);
    if (path.isEmpty())
        return false;
    // "plan" becomes "plan.ini" and "plan.txt" becomes "plan.txt.ini", while "PLAN.INI" stays.
    if (!path.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
        path += QStringLiteral(".ini");
    if (!saveTo(QFileInfo(path).absoluteFilePath()))
        return false;
    // Taken over only after the save succeeded, so a failed one leaves the window on its old file.
    // The title then needs another refresh, since saveTo refreshed it with the old name.
    FFileName = QFileInfo(path).absoluteFilePath();
    refreshState();
    return true;
}

bool TPlannerWindow::saveTo(const QString &path)
{
    // The question concerns just the file the incomplete plan came from; saving to another file
    // loses nothing of it and does not ask.
    const bool overIncomplete = !FIncompleteFile.isEmpty() && sameFile(path, FIncompleteFile);
    if (overIncomplete) {
        QString text = FIncompleteLoad +
                       QStringLiteral(". Saving writes only what was loaded over \"%1\", and what is missing is "
                                      "lost. Replace the file?")
                           .arg(FIncompleteFile);
        text[0] = text[0].toUpper();
        // Any answer other than yes gives up before something is written.
        if (MessageDlg(text, TMsgDlgType::mtWarning, mbYesNo) != mrYes)
            return false;
    }
    // The data source reports why a save failed.
    if (!FDataSource->SaveToMedia(QStringLiteral("file://") + path))
        return false;
    if (overIncomplete)
        FIncompleteFile.clear(); // the file now holds the plan shown
    // The data source counts the plan as saved now.
    refreshState();
    // FFileName is left to the caller: save() already has it, saveAs() sets it.
    return true;
}

void TPlannerWindow::undo()
{
    // The stack changes the plan beneath the charts, so both are repainted here; the direct
    // refresh updates the actions without waiting for the queued one.
    FDataSource->UndoRedoStack().undo();
    repaintCharts();
    refreshState();
}

void TPlannerWindow::redo()
{
    FDataSource->UndoRedoStack().redo();
    repaintCharts();
    refreshState();
}

TPMXTimeMode TPlannerWindow::timeUnit() const
{
    TPMXDocumentCalendar *cal = FDataSource->Calendar();
    // Without a calendar the day stands in, so that the menu and the box still have a unit to
    // show.
    return cal ? cal->getTimeMode() : tmDay;
}

void TPlannerWindow::setTimeUnit(TPMXTimeMode mode)
{
    TPMXDocumentCalendar *cal = FDataSource->Calendar();
    const bool offered = std::any_of(std::begin(kTimeUnits), std::end(kTimeUnits),
                                     [mode](const TTimeUnit &u) { return u.mode == mode; });
    // Setting the current mode again would relabel and repaint for nothing, so it is skipped.
    if (cal && offered && cal->getTimeMode() != mode) {
        cal->SetTimeMode(mode);
        // After the mode change, so that the labels are made for the scales as they are now.
        applyScaleLabels(FDataSource->root());
        repaintCharts();
    }
    // Also when nothing changed: the menu or the box already shows the user's choice and has to go
    // back to the real unit.
    refreshState();
}

const QList<int> &TPlannerWindow::zoomSteps()
{
    // Must stay in ascending order: zoomIn takes the first larger step from the front, zoomOut the
    // first smaller one from the back, and refreshState uses the two ends as limits.
    static const QList<int> steps = {8, 10, 12, 15, 20, 25, 30, 40, 50, 60, 80, 100, 120};
    return steps;
}

void TPlannerWindow::zoomIn()
{
    TPMXGanttTable *t = FDataSource->Table();
    if (!t)
        return;
    // A width between two steps goes to the nearest step above: 22 becomes 25, and zoomOut makes
    // it 20. At 120 or more no step is found and the width stays.
    for (int w : zoomSteps())
        if (w > t->GetColumnWidth()) {
            setColumnWidth(w);
            return;
        }
}

void TPlannerWindow::zoomOut()
{
    TPMXGanttTable *t = FDataSource->Table();
    if (!t)
        return;
    for (auto it = zoomSteps().rbegin(); it != zoomSteps().rend(); ++it)
        if (*it < t->GetColumnWidth()) {
            setColumnWidth(*it);
            return;
        }
}

void TPlannerWindow::setColumnWidth(int width)
{
    if (TPMXGanttTable *t = FDataSource->Table())
        t->SetColumnWidth(width);
    repaintCharts();
    refreshState();
}

// ---- printing -------------------------------------------------------------------

void TPlannerWindow::setPrintSettingsFile(const QString &fileName)
{
    FPrintSettingsFile = fileName;
    // Before the paper is read below, which asks the preview for the file name set here.
    FPrintPreview->SetIniFileName(fileName);
    // The printer on the paper and in the orientation of the last print;
    // the printer's set-up changes them for this run from then on.
    if (applyStoredPaper(FPrintPreview->Printer().device(),
                         TQiBIniSerializer::ResolveFileName(FPrintPreview->printPreviewForm()->IniFileName())))
        FPrintPreview->takePaperFromPrinter();
    // New options: what this program prints is not taken from the file.
    FPrintPreview->PrintOptions().SetPrintTable(true);
    FPrintPreview->PrintOptions().SetPrintGraph(true);
}

TModalResult TPlannerWindow::printPreview()
{
    // The arguments are preview and set-up dialog, in this order: the preview alone here, both for
    // the page set-up, neither for a direct print.
    return runPrint(true, false);
}

TModalResult TPlannerWindow::pageSetup()
{
    return runPrint(true, true);
}

TModalResult TPlannerWindow::print()
{
    return runPrint(false, false);
}

bool TPlannerWindow::printerSetup()
{
    return FPrintPreview->ShowPrinterSetupDialog();
}

TModalResult TPlannerWindow::runPrint(bool showPreview, bool showSetupDialog)
{
    // A reference to the preview's own options, so what is set here is what DoPrint uses.
    TQiBPrintOptions &o = FPrintPreview->PrintOptions();
    // Set again for every run, so that table and chart are both on whatever an earlier run left in
    // the options.
    o.SetPrintTable(true);
    o.SetPrintGraph(true);
    // The settings are stored when the preview or a dialog closes.
    if (!FPrintSettingsFile.isEmpty())
        QDir().mkpath(QFileInfo(FPrintSettingsFile).absolutePath());
    // The job carries the full file name, the profile below the name without its last suffix:
    // "site.v2.ini" is headed "site.v2".
    o.PrintJobTitle = FFileName.isEmpty() ? QStringLiteral("New plan") : QFileInfo(FFileName).fileName();
    // Until the settings file holds last settings, the planner's default
    // profile, headed by this plan's name.
    if (!hasLastPrintSettings(TQiBIniSerializer::ResolveFileName(FPrintPreview->printPreviewForm()->IniFileName())))
        applyDefaultPrintProfile(o, FFileName.isEmpty() ? QStringLiteral("New plan")
                                                        : QFileInfo(FFileName).completeBaseName());
    // The PDF file printer without a file of its own prints only to a file
    // the user names.
    TQiBPrintForm *printDialog = FPrintPreview->printForm();
    printDialog->cbPrintToFile->setVisible(true);
    // Ticked beforehand when the printer needs a file, and cleared otherwise, so the choice of an
    // earlier run does not stay.
    printDialog->cbPrintToFile->setChecked(FPrintPreview->Printer().PrinterNeedsFile());
    const TModalResult result = FPrintPreview->DoPrint(showPreview, showSetupDialog);
    // The charts and the preview share one data source, so the charts are redrawn after a run
    // whatever its result.
    repaintCharts();
    refreshState();
    return result;
}

// ---- unsaved changes --------------------------------------------------------------

bool TPlannerWindow::hasUnsavedChanges() const
{
    return FDataSource->isModified();
}

void TPlannerWindow::refreshState()
{
    // Cleared first, so that a change signalled from now on queues a new refresh instead of being
    // taken for one already pending.
    FRefreshPending = false;
    const bool changed = hasUnsavedChanges();
    const QString name = FFileName.isEmpty() ? QStringLiteral("New plan") : QFileInfo(FFileName).fileName();
    // Qt shows its modified mark in place of "[*]" while setWindowModified is on, and nothing
    // there otherwise.
    setWindowTitle(name + QStringLiteral("[*] - Tarveno planner"));
    setWindowModified(changed);
    TPMXUndoRedoStack &stack = FDataSource->UndoRedoStack();
    FUndo->setEnabled(stack.UndoOperationCount() > 0);
    FRedo->setEnabled(stack.RedoOperationCount() > 0);
    refreshRowActions();
    // 0 without a table, which turns zooming out off.
    const int w = FDataSource->Table() ? FDataSource->Table()->GetColumnWidth() : 0;
    // Tested against the ends of the step list: at 120 zooming in is off, at 8 zooming out is.
    FZoomIn->setEnabled(w < zoomSteps().last());
    FZoomOut->setEnabled(w > zoomSteps().first());
    const TPMXTimeMode mode = timeUnit();
    // setChecked does not send `triggered`, so marking the unit does not lead back to setTimeUnit.
    for (QAction *a : FTimeUnits->actions())
        a->setChecked(a->data().toInt() == int(mode));
    // A plan may have a unit the box does not offer; findData then answers -1 and the box shows no
    // entry.
    FTimeUnitBox->setCurrentIndex(FTimeUnitBox->findData(int(mode)));
}

void TPlannerWindow::refreshRowActions()
{
    // Kept apart from refreshState because it also runs whenever a chart reports a focused row and
    // before shortcuts.
    FInsertChildRow->setEnabled(planrows::canInsertChildRow(*FDataSource));
}

// Answers whether the caller may drop the shown plan.
bool TPlannerWindow::confirmDiscard()
{
    if (!hasUnsavedChanges())
        return true;
    const QString name = FFileName.isEmpty() ? QStringLiteral("New plan") : QFileInfo(FFileName).fileName();
    switch (MessageDlg(QStringLiteral("The plan \"%1\" has changes that are not saved. Save them?").arg(name),
                       TMsgDlgType::mtConfirmation, mbYesNoCancel)) {
    // A save that fails, or whose file dialog is cancelled, answers false, and the plan stays
    // open.
    case mrYes: return save();
    case mrNo: return true;
    // Cancel and any other way out of the box keep the plan.
    default: return false;
    }
}

void TPlannerWindow::closeEvent(QCloseEvent *e)
{
    if (confirmDiscard())
        e->accept();
    else
        e->ignore();
}

bool TPlannerWindow::event(QEvent *e)
{
    // Qt sends this event before it tries a key as a shortcut, and a disabled action would not get
    // the key. Refreshing here lets the insert-child shortcut follow the row focused at this
    // moment. The null test covers events that arrive before the first plan is bound.
    if (e->type() == QEvent::ShortcutOverride && FDataSource)
        refreshRowActions();
    return QMainWindow::event(e);
}

// ---- helpers ------------------------------------------------------------------------

void TPlannerWindow::repaintCharts()
{
    FGantt->Paint();
    FPert->Paint();
}

void TPlannerWindow::setFileChooser(TFileChooser chooser)
{
    // An empty function brings the built-in dialogs back, so FChooser can always be called.
    if (chooser)
        FChooser = std::move(chooser);
    else
        FChooser = [this](TFileDialogKind kind, const QString &suggestion) { return defaultChooser(kind, suggestion); };
}

QString TPlannerWindow::defaultChooser(TFileDialogKind kind, const QString &suggestion)
{
    const QString filter = QStringLiteral("Plans (*.ini)");
    // Both dialogs answer an empty text on cancel, which open() and saveAs() rely on; a
    // replacement chooser has to do the same.
    if (kind == TFileDialogKind::Open)
        return QFileDialog::getOpenFileName(this, QStringLiteral("Open plan"), suggestion, filter);
    return QFileDialog::getSaveFileName(this, QStringLiteral("Save plan as"), suggestion, filter);
}
