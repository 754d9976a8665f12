// The planner's window as a user works with it: the example plan in the
// charts, an edit made by dragging a bar, the commands through their keys
// and menus, the questions answered through the message seam, and the plan
// previewed, set up and printed into PDF files checked with poppler.

#include "PlannerWindow.h"

#include "DialogDriver.h"
#include "IniFile.h"
#include "PopplerTools.h"
#include "PrintDefaults.h"
#include "QiBCommonDefs.h"
#include "QiBPageSetupForm.h"
#include "QiBPrintForm.h"
#include "QiBPrintPreview.h"
#include "QiBPrintPreviewForm.h"
#include "QiBPrintingForm.h"
#include "RecordingMessageService.h"
#include "TestFiles.h"
#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttBar.h"
#include "pmxGanttGraph.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeRow.h"
#include "pmxUndoRedoStack.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QFile>
#include <QImage>
#include <QScreen>
#include <QWindow>
#include <QMouseEvent>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>
#include <memory>

using namespace tarveno;

namespace {

// A window on a copy of the example plan; file dialogs answer from a queue
// (an empty queue cancels).
class PlannerWindowTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    // A fresh folder, plan copy and window.
    void start()
    {
        window.reset();
        dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(dir->isValid());
        planPath = dir->filePath(QStringLiteral("plan.ini"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PMX_EXAMPLES_DIR "/plans/office-move.ini"), planPath));
        original = readAll(planPath);
        chosen.clear();
        asked.clear();
        window = std::make_unique<TPlannerWindow>(TPlannerLanguage::English);
        window->setPrintSettingsFile(inDir("drucken.ini"));
        window->setFileChooser([this](TPlannerWindow::TFileDialogKind kind, const QString &) {
            asked.push_back(kind);
            if (chosen.empty())
                return QString();
            const QString path = chosen.front();
            chosen.pop_front();
            return path;
        });
        ASSERT_TRUE(window->openPlan(QStringLiteral("file://") + planPath));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
    }

    QString inDir(const char *name) const { return dir->filePath(QString::fromLatin1(name)); }

    TPMXDataSource *ds() const { return window->dataSource(); }
    TPMXGanttGraph *gantt() const { return window->ganttChart(); }

    // Lets the window catch up with what the history did.
    static void settle() { QCoreApplication::processEvents(); }

    TPMXGanttBar *barOf(const QString &task) const
    {
        TPMXTreeGrid *tree = ds()->Tree();
        for (int r = 0; r < tree->rowsCount(); ++r)
            if (tree->getCellStringValue(r, 1) == task)
                return ds()->Table()->getRow(r)->BarList().front();
        return nullptr;
    }

    // Drags the bar of `task` one column to the right with the mouse.
    void dragBarOneColumn(const QString &task)
    {
        TPMXGanttBar *bar = barOf(task);
        ASSERT_NE(bar, nullptr);
        gantt()->Paint();
        const TRect r = bar->getDrawer(vtGanttGraph)->getRect();
        ASSERT_GT(r.Right, r.Left) << "the bar is not on the screen";
        const QPoint from((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        const int dx = ds()->Table()->GetColumnWidth();
        const TDateTime start = bar->getStartDate();
        move(from, Qt::NoButton);
        QTest::mousePress(gantt(), Qt::LeftButton, Qt::NoModifier, from);
        for (int x = 5; x <= dx; x += 5)
            move(from + QPoint(x, 0), Qt::LeftButton);
        QTest::mouseRelease(gantt(), Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
        settle();
        ASSERT_GT(bar->getStartDate(), start) << "the drag moved nothing";
    }

    void move(const QPoint &p, Qt::MouseButtons held)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(gantt()->mapToGlobal(p)), Qt::NoButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(gantt(), &e);
    }

    std::unique_ptr<QTemporaryDir> dir;
    QString planPath;
    QByteArray original;
    ScopedMessageRecorder rec;
    std::unique_ptr<TPlannerWindow> window;
    std::deque<QString> chosen;
    std::vector<TPlannerWindow::TFileDialogKind> asked;
};

} // namespace

TEST_F(PlannerWindowTest, ShowsThePlanFileInTheTitleAndNoMarkAfterLoading)
{
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("plan.ini"))) << window->windowTitle().toStdString();
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_FALSE(window->hasUnsavedChanges());
    EXPECT_FALSE(window->undoAction()->isEnabled());
    EXPECT_FALSE(window->redoAction()->isEnabled());
    EXPECT_EQ(window->fileName(), planPath);
    EXPECT_EQ(rec->calls().size(), 0u) << rec->describe();
}

TEST_F(PlannerWindowTest, AnEditMarksThePlanAndCtrlSSavesItAndClearsTheMark)
{
    dragBarOneColumn(QStringLiteral("Approve the budget"));
    EXPECT_TRUE(window->hasUnsavedChanges());
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_TRUE(window->undoAction()->isEnabled());
    const TDateTime moved = barOf(QStringLiteral("Approve the budget"))->getStartDate();

    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_FALSE(window->hasUnsavedChanges());
    EXPECT_TRUE(asked.empty()) << "Save asked for a file the window has";
    EXPECT_NE(readAll(planPath), original);

    // What was saved is the edited plan.
    TPMXDataSource reloaded;
    reloaded.setStorage(QStringLiteral("file://") + planPath);
    ASSERT_FALSE(reloaded.storage().isEmpty());
    TPMXTreeGrid *tree = reloaded.Tree();
    bool found = false;
    for (int r = 0; r < tree->rowsCount(); ++r)
        if (tree->getCellStringValue(r, 1) == QStringLiteral("Approve the budget")) {
            EXPECT_DOUBLE_EQ(reloaded.Table()->getRow(r)->BarList().front()->getStartDate(), moved);
            found = true;
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(rec->calls().size(), 0u) << rec->describe();
}

TEST_F(PlannerWindowTest, UndoingBackToTheSavedStateClearsTheMarkAndRedoSetsIt)
{
    dragBarOneColumn(QStringLiteral("Approve the budget"));
    window->undoAction()->trigger();
    settle();
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_FALSE(window->undoAction()->isEnabled());
    EXPECT_TRUE(window->redoAction()->isEnabled());
    window->redoAction()->trigger();
    settle();
    EXPECT_TRUE(window->isWindowModified());

    // Saved, undone, and changed otherwise: the plan differs from the file
    // at every depth of the history.
    window->saveAction()->trigger();
    settle();
    ASSERT_FALSE(window->isWindowModified());
    window->undoAction()->trigger();
    settle();
    EXPECT_TRUE(window->isWindowModified());
    dragBarOneColumn(QStringLiteral("Kick-off meeting"));
    window->undoAction()->trigger();
    settle();
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(ds()->UndoRedoStack().UndoOperationCount(), 0);
}

TEST_F(PlannerWindowTest, QuitAndClosingAskBeforeChangesAreDiscarded)
{
    struct Case {
        const char *name;
        TModalResult answer;
        bool byCtrlQ; // else the window's close box
        bool closed;
        bool saved;
    };
    const Case cases[] = {
        {"cancel keeps the window", mrCancel, true, false, false},
        {"no discards", mrNo, true, true, false},
        {"yes saves, then closes", mrYes, false, true, true},
        {"the close box asks the same", mrNo, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rec->clear();
        start();
        dragBarOneColumn(QStringLiteral("Approve the budget"));
        rec->answer(c.answer);
        if (c.byCtrlQ)
            QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
        else
            window->close();
        settle();
        ASSERT_EQ(rec->count(RecordingMessageService::Kind::Dialog), 1) << rec->describe();
        EXPECT_TRUE(rec->saw(QStringLiteral("changes that are not saved"))) << rec->describe();
        EXPECT_EQ(window->isVisible(), !c.closed);
        EXPECT_EQ(readAll(planPath) != original, c.saved);
    }
}

TEST_F(PlannerWindowTest, QuitWithoutChangesAsksNothing)
{
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(rec->calls().size(), 0u) << rec->describe();
}

TEST_F(PlannerWindowTest, AFailedSaveIsReportedAndKeepsTheChanges)
{
    dragBarOneColumn(QStringLiteral("Approve the budget"));
    chosen.push_back(inDir("no such folder/plan.ini"));
    EXPECT_FALSE(window->saveAs());
    settle();
    EXPECT_EQ(rec->count(RecordingMessageService::Kind::Message), 1) << rec->describe();
    EXPECT_TRUE(rec->saw(QStringLiteral("could not be saved"))) << rec->describe();
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(window->fileName(), planPath);

    // Save As adds the suffix and makes the new file the window's.
    chosen.push_back(inDir("copy"));
    EXPECT_TRUE(window->saveAs());
    settle();
    EXPECT_EQ(window->fileName(), inDir("copy.ini"));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("copy.ini")));
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(readAll(planPath), original);
}

TEST_F(PlannerWindowTest, OpenAsksAboutChangesAndKeepsThePlanWhenTheFileDoesNotLoad)
{
    TPMXDataSource *before = ds();
    chosen.push_back(inDir("missing.ini"));
    window->openAction()->trigger();
    settle();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(rec->saw(QStringLiteral("could not be loaded"))) << rec->describe();
    EXPECT_EQ(ds(), before);
    EXPECT_EQ(window->fileName(), planPath);

    // With a change: Cancel stops before the file dialog.
    dragBarOneColumn(QStringLiteral("Approve the budget"));
    rec->clear();
    rec->answer(mrCancel);
    window->openAction()->trigger();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(window->isWindowModified());

    // No: the chosen plan replaces the edited one.
    ASSERT_TRUE(QFile::copy(planPath, inDir("other.ini")));
    rec->answer(mrNo);
    chosen.push_back(inDir("other.ini"));
    window->openAction()->trigger();
    settle();
    EXPECT_NE(ds(), before);
    EXPECT_EQ(gantt()->DataSource(), ds());
    EXPECT_EQ(window->fileName(), inDir("other.ini"));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("other.ini")));
    EXPECT_FALSE(window->isWindowModified());
}

TEST_F(PlannerWindowTest, ACutPlanOpensWithOneMessageAndSaveAsksBeforeReplacingItsFile)
{
    using Kind = RecordingMessageService::Kind;
    const QString cut = inDir("cut.ini");
    const QByteArray cutText = original.left(3000);
    writeAll(cut, cutText);
    rec->clear();
    ASSERT_TRUE(window->openPlan(QStringLiteral("file://") + cut));
    settle();
    // One message instead of the loader's box for each object it lacks.
    ASSERT_EQ(rec->calls().size(), 1u) << rec->describe();
    EXPECT_EQ(rec->count(Kind::Message), 1);
    const QString said = rec->lastText();
    EXPECT_TRUE(said.startsWith(QStringLiteral("The plan \"file://%1\" is incomplete: 95 references to objects the "
                                               "file does not hold (the first: \"Default Gantt Row\")").arg(cut)))
        << said.toStdString();
    EXPECT_EQ(window->fileName(), cut);
    EXPECT_FALSE(window->isWindowModified());

    // Save asks before it replaces the file; No writes nothing.
    rec->clear();
    rec->answer(mrNo);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    settle();
    ASSERT_EQ(rec->calls().size(), 1u) << rec->describe();
    const RecordingMessageService::Call question = rec->calls().front();
    EXPECT_EQ(question.kind, Kind::Dialog);
    EXPECT_EQ(question.buttons, mbYesNo);
    EXPECT_TRUE(question.text.contains(QStringLiteral("over \"%1\"").arg(cut))) << question.text.toStdString();
    EXPECT_TRUE(question.text.endsWith(QStringLiteral("Replace the file?"))) << question.text.toStdString();
    EXPECT_EQ(readAll(cut), cutText);
    EXPECT_TRUE(asked.empty());

    // Another file is no loss: Save As there asks nothing.
    rec->clear();
    chosen.push_back(inDir("elsewhere.ini"));
    EXPECT_TRUE(window->saveAs());
    EXPECT_TRUE(rec->calls().empty()) << rec->describe();
    EXPECT_TRUE(readAll(inDir("elsewhere.ini")).startsWith("[root]"));
    EXPECT_EQ(readAll(cut), cutText);

    // Back over the file it came from, it asks again; Yes writes, and the
    // file then holds the plan shown, so a later save asks nothing.
    rec->answer(mrYes);
    chosen.push_back(cut);
    EXPECT_TRUE(window->saveAs());
    EXPECT_EQ(rec->count(Kind::Dialog), 1) << rec->describe();
    EXPECT_EQ(readAll(cut), readAll(inDir("elsewhere.ini")));
    rec->clear();
    EXPECT_TRUE(window->save());
    EXPECT_TRUE(rec->calls().empty()) << rec->describe();
}

TEST_F(PlannerWindowTest, TimeUnitAndZoomChangeTheViewNotThePlan)
{
    QComboBox *units = window->timeUnitChooser();
    ASSERT_EQ(units->currentText(), QStringLiteral("Day"));
    units->setFocus();
    QTest::keyClick(units, Qt::Key_Down);
    settle();
    EXPECT_EQ(window->timeUnit(), tmWeek);
    EXPECT_EQ(ds()->Calendar()->getTimeMode(), tmWeek);

    const int width = ds()->Table()->GetColumnWidth();
    window->zoomInAction()->trigger();
    EXPECT_GT(ds()->Table()->GetColumnWidth(), width);
    window->zoomOutAction()->trigger();
    window->zoomOutAction()->trigger();
    EXPECT_LT(ds()->Table()->GetColumnWidth(), width);
    for (int i = 0; i < 20; ++i)
        window->zoomOutAction()->trigger();
    EXPECT_EQ(ds()->Table()->GetColumnWidth(), TPlannerWindow::zoomSteps().first());
    EXPECT_FALSE(window->zoomOutAction()->isEnabled());
    settle();
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(ds()->UndoRedoStack().UndoOperationCount(), 0);
}

// ---- printing ------------------------------------------------------------------------

namespace {

// The window on a PDF file printer (A4, no unprintable border); each print
// dialog goes to the handler the test sets for it, any other is cancelled.
class PlannerPrinting : public PlannerWindowTest {
protected:
    void SetUp() override
    {
        pdf = QString();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        PlannerWindowTest::SetUp();
        window->printPreviewComponent()->SetPrinter(&printer);
    }
    void TearDown() override
    {
        window.reset();
        TQiBPrintThread::SetSaveFileQuery(nullptr);
    }
    void printInto(const char *name)
    {
        pdf = inDir(name);
        printer.setOutputFileName(pdf);
    }
    ScopedModalRunner answering()
    {
        return ScopedModalRunner(showAndAnswer([this](QDialog &d) {
            shown << &d;
            if (&d == PrintPreviewForm && onPreview)
                onPreview();
            else if (&d == PrintForm && onPrintForm)
                onPrintForm();
            else if (&d == PageSetupForm && onPageSetup)
                onPageSetup();
        }));
    }
    void chooseFromFileMenu(QAction *item)
    {
        QMenuBar *bar = window->menuBar();
        click(bar, bar->actionGeometry(window->fileMenu()->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->fileMenu()));
        click(window->fileMenu(), window->fileMenu()->actionGeometry(item).center());
    }

    QPrinter printer{QPrinter::HighResolution};
    QString pdf;
    QList<QDialog *> shown;
    std::function<void()> onPreview, onPrintForm, onPageSetup;
};

} // namespace

TEST_F(PlannerPrinting, TheFileMenuHoldsThePrintCommandsBeforeQuit)
{
    QStringList texts;
    for (QAction *a : window->fileMenu()->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("&Open..."), QStringLiteral("&Save"), QStringLiteral("Save &As..."),
                                  QStringLiteral("-"), QStringLiteral("Print pre&view..."),
                                  QStringLiteral("Page set&up..."), QStringLiteral("P&rinter setup..."),
                                  QStringLiteral("&Print..."), QStringLiteral("-"),
                                  QStringLiteral("&Quit")}));
    EXPECT_NE(window->toolBar()->widgetForAction(window->printPreviewAction()), nullptr);
    EXPECT_NE(window->toolBar()->widgetForAction(window->printAction()), nullptr);
}

// The printer's own set-up, from the File menu, through the component's
// replaceable dialog: landscape chosen there gives landscape pages, in the
// page-setup dialog at once and in the printed file.
TEST_F(PlannerPrinting, PrinterSetupFromTheFileMenuGivesLandscapePages)
{
    if (!popplerTool(QStringLiteral("pdfinfo")))
        GTEST_SKIP() << "poppler-utils not installed";
    printInto("landscape.pdf");
    int asked = 0;
    TQiBPrintPreview::SetPrinterSetupRunner([&](QPrinter &p) {
        ++asked;
        EXPECT_EQ(&p, &printer);
        p.setPageOrientation(QPageLayout::Landscape);
        return true;
    });
    chooseFromFileMenu(window->printerSetupAction());
    settle();
    TQiBPrintPreview::SetPrinterSetupRunner(nullptr);
    EXPECT_EQ(asked, 1);
    const TQiBPrintOptions &o = window->printPreviewComponent()->PrintOptions();
    EXPECT_EQ(o.paperOrientation, 1);
    EXPECT_GT(o.PageWidth(), o.PageHeight());
    onPageSetup = [&] {
        EXPECT_TRUE(PageSetupForm->LandscapeRB->isChecked());
        EXPECT_GT(PageSetupForm->pageWidth, PageSetupForm->pageHeight);
        click(PageSetupForm->OKBtn);
    };
    onPrintForm = [&] { click(PrintForm->btnOK); };
    ScopedModalRunner runner = answering();
    window->pageSetup();
    EXPECT_EQ(window->print(), mrOk);
    EXPECT_TRUE(pdfPageSize(pdf).startsWith(QStringLiteral("842 x 595"))) << pdfPageSize(pdf).toStdString();
}

// The next run of the planner prints on the paper and in the orientation
// the last one printed on, as the settings file records them: landscape
// chosen in the printer's set-up and printed is landscape again, from the
// window, for a window that reads the file anew.
TEST_F(PlannerPrinting, ThePaperAndOrientationOfTheLastPrintAreKept)
{
    if (!popplerTool(QStringLiteral("pdfinfo")))
        GTEST_SKIP() << "poppler-utils not installed";
    printInto("first.pdf");
    TQiBPrintPreview::SetPrinterSetupRunner([&](QPrinter &p) {
        p.setPageOrientation(QPageLayout::Landscape);
        return true;
    });
    chooseFromFileMenu(window->printerSetupAction());
    settle();
    TQiBPrintPreview::SetPrinterSetupRunner(nullptr);
    onPrintForm = [&] { click(PrintForm->btnOK); };
    {
        ScopedModalRunner runner = answering();
        ASSERT_EQ(window->print(), mrOk);
    }
    ASSERT_TRUE(pdfPageSize(pdf).startsWith(QStringLiteral("842 x 595"))) << pdfPageSize(pdf).toStdString();
    EXPECT_EQ(TIniFile(inDir("drucken.ini")).ReadInteger(QStringLiteral("defaultsection"),
                                                         QStringLiteral("Page Size-Orientation"), -1),
              1);

    // A new run: its printer starts in portrait, the planner reads the file.
    printer.setPageOrientation(QPageLayout::Portrait);
    printInto("next.pdf");
    window->printPreviewComponent()->SetPrinter(&printer);
    ASSERT_EQ(window->printPreviewComponent()->PrintOptions().paperOrientation, 0);
    window->setPrintSettingsFile(inDir("drucken.ini"));
    EXPECT_EQ(window->printPreviewComponent()->PrintOptions().paperOrientation, 1);
    {
        ScopedModalRunner runner = answering();
        ASSERT_EQ(window->print(), mrOk);
    }
    EXPECT_TRUE(pdfPageSize(pdf).startsWith(QStringLiteral("842 x 595"))) << pdfPageSize(pdf).toStdString();
}

TEST_F(PlannerPrinting, PreviewThenPrintWritesThePlanAndLeavesItUnchanged)
{
    if (!popplerTool(QStringLiteral("pdfinfo")) || !popplerTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "poppler-utils not installed";
    printInto("preview.pdf");
    dragBarOneColumn(QStringLiteral("Approve the budget"));
    const int depth = ds()->UndoRedoStack().UndoOperationCount();
    onPreview = [&] {
        EXPECT_GE(PrintPreviewForm->pagesCount(), 1);
        click(PrintPreviewForm->ToolBar->widgetForAction(PrintPreviewForm->actPrint));
    };
    onPrintForm = [&] {
        // A printer with its own file needs no file asked for.
        EXPECT_TRUE(PrintForm->cbPrintToFile->isVisible());
        EXPECT_FALSE(PrintForm->cbPrintToFile->isChecked());
        click(PrintForm->btnOK);
    };
    {
        ScopedModalRunner runner = answering();
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        settle();
    }
    EXPECT_EQ(shown, (QList<QDialog *>{PrintPreviewForm, PrintForm}));
    EXPECT_GE(pdfPageCount(pdf), 1);
    const QString text = pdfText(pdf);
    for (const char *task : {"Kick-off meeting", "Approve the budget", "Acceptance walk-through"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(task))) << task;
    // Printing is no change of the plan: the edit before it is still the
    // only one, and still marked.
    EXPECT_EQ(ds()->UndoRedoStack().UndoOperationCount(), depth);
    EXPECT_TRUE(window->isWindowModified());
    // The preview stored its settings in the window's settings file.
    EXPECT_TRUE(QFile::exists(inDir("drucken.ini")));
}

TEST_F(PlannerPrinting, ASettingsFileThatCannotBeWrittenIsToldInThePlannersLanguage)
{
    printInto("unused.pdf");
    // Under a file: no folder can be made for it.
    const QString settings = inDir("plan.ini/drucken.ini");
    window->setPrintSettingsFile(settings);
    onPreview = [&] { QTest::keyClick(PrintPreviewForm, Qt::Key_Escape); };
    ScopedMessageRecorder rec;
    {
        ScopedModalRunner runner = answering();
        window->printPreview();
    }
    // Closing the preview stores the last settings, which fails.
    ASSERT_FALSE(rec->texts().isEmpty()) << rec->describe();
    const QString text = rec->texts().constLast();
    EXPECT_TRUE(text.startsWith(QStringLiteral("The print settings in \"%1\" could not be read or written: ")
                                    .arg(settings)))
        << text.toStdString();
    EXPECT_FALSE(QFile::exists(settings));
}

TEST_F(PlannerPrinting, PageSetupShowsThePrinterPageAndCancelPrintsNothing)
{
    printInto("setup.pdf");
    onPageSetup = [&] {
        EXPECT_EQ(PageSetupForm->PageControl->currentIndex(), int(pstPrinter));
        click(PageSetupForm->CancelBtn);
    };
    const int left = window->printPreviewComponent()->PrintOptions().PageMarginLeft();
    TModalResult result = mrNone;
    {
        ScopedModalRunner runner = answering();
        chooseFromFileMenu(window->pageSetupAction());
        settle();
        EXPECT_EQ(shown, QList<QDialog *>{PageSetupForm});
        result = window->pageSetup();
    }
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(window->printPreviewComponent()->PrintOptions().PageMarginLeft(), left);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(window->isWindowModified());
}

TEST_F(PlannerPrinting, WithoutAPrinterQueueThePrintDialogPrintsToAFileTheUserNames)
{
    if (!popplerTool(QStringLiteral("pdfinfo")))
        GTEST_SKIP() << "poppler-utils not installed";
    // The PDF file printer with no file of its own.
    const QString target = inDir("named.pdf");
    QStringList offered;
    TQiBPrintThread::SetSaveFileQuery([&](QWidget *, QString &name) {
        offered << name;
        name = target;
        return true;
    });
    bool confirm = true;
    onPrintForm = [&] {
        EXPECT_TRUE(PrintForm->cbPrintToFile->isVisible());
        EXPECT_TRUE(PrintForm->cbPrintToFile->isChecked());
        click(confirm ? PrintForm->btnOK : PrintForm->btnCancel);
    };
    ScopedModalRunner runner = answering();
    EXPECT_EQ(window->print(), mrOk);
    EXPECT_EQ(offered.size(), 1);
    EXPECT_GE(pdfPageCount(target), 1);
    EXPECT_EQ(shown, QList<QDialog *>{PrintForm});

    // Cancelled: nothing printed, nothing asked.
    QFile::remove(target);
    confirm = false;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    settle();
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(offered.size(), 1);
    EXPECT_FALSE(QFile::exists(target));
}

// A plan of the example folder opens as a new plan: the title says so, and
// Ctrl+S asks for a file (cancelled: nothing is written), so the example
// stays as it was checked in. The same file copied elsewhere keeps its name.
TEST_F(PlannerWindowTest, AnExamplePlanOpensAsANewPlanThatSaveAsksAFileFor)
{
    const QString examples = dir->filePath(QStringLiteral("examples"));
    ASSERT_TRUE(QDir().mkpath(examples));
    const QString example = examples + QStringLiteral("/office-move.ini");
    ASSERT_TRUE(QFile::copy(planPath, example));
    window->setExampleFolder(examples);
    ASSERT_TRUE(window->openPlan(QStringLiteral("file://") + example));
    settle();
    EXPECT_EQ(window->fileName(), QString());
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("New plan"))) << window->windowTitle().toStdString();
    dragBarOneColumn(QStringLiteral("Approve the budget"));
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    settle();
    ASSERT_EQ(asked.size(), 1u) << "Save asked for a file";
    EXPECT_EQ(asked.front(), TPlannerWindow::TFileDialogKind::Save);
    EXPECT_EQ(readAll(example), original) << "the example is as it was";
    EXPECT_TRUE(window->hasUnsavedChanges());

    // Saved under a name of the user's: that file is the plan's from now on.
    chosen.push_back(inDir("mine.ini"));
    ASSERT_TRUE(window->save());
    EXPECT_EQ(window->fileName(), inDir("mine.ini"));
    EXPECT_EQ(readAll(example), original);

    // Outside the example folder the file keeps its name.
    ASSERT_TRUE(window->openPlan(QStringLiteral("file://") + planPath));
    EXPECT_EQ(window->fileName(), planPath);
}

// The window keeps its print settings where --pdf reads them: one file in
// the user's configuration folder.
TEST(PlannerPrintSettings, TheWindowAndThePdfJobShareOneFileInTheConfigurationFolder)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString file = plannerPrintSettingsFile();
    {
        TPlannerWindow window(TPlannerLanguage::English);
        EXPECT_EQ(window.printPreviewComponent()->printPreviewForm()->IniFileName(), file);
    }
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
    EXPECT_TRUE(file.startsWith(config.path() + QLatin1Char('/'))) << file.toStdString();
    EXPECT_TRUE(file.endsWith(QStringLiteral("/drucken.ini"))) << file.toStdString();
}

// ---- the row commands ---------------------------------------------------------------

namespace {

int rowOf(TPMXDataSource *ds, const QString &task)
{
    TPMXTreeGrid *tree = ds->Tree();
    for (int r = 0; r < tree->rowsCount(); ++r)
        if (tree->getCellStringValue(r, 1) == task)
            return r;
    return -1;
}

// The task name of the parent of row `row`; "-" at the top level.
QString parentName(TPMXDataSource *ds, int row)
{
    const int p = ds->Tree()->treeRowParent(row);
    return p < 0 ? QStringLiteral("-") : ds->Tree()->getCellStringValue(p, 1);
}

} // namespace

// Each row command by its key, typed into the Gantt chart with a row
// focused: the rows it makes or moves, the focused row's parent after it,
// one undo step, and undo gives the plan back as it was saved.
TEST_F(PlannerWindowTest, TheRowCommandsWorkByTheirKeysEachOneUndoStep)
{
    struct Case {
        const char *what;
        const char *focused;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int added;
        const char *parent; // of the focused row afterwards
        bool outdentFirst;  // the focused task is made top level before
    };
    const Case cases[] = {
        {"Insert: a row before, beside it", "Kick-off meeting", Qt::Key_Insert, Qt::NoModifier, 1, "Planning", false},
        {"Ctrl+Insert: a last child", "Planning", Qt::Key_Insert, Qt::ControlModifier, 1, "Planning", false},
        {"Ctrl+G: a group above it", "Kick-off meeting", Qt::Key_G, Qt::ControlModifier, 1, "Planning", false},
        {"Alt+Shift+Left: outdent the last child", "Sign the lease", Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier,
         0, "-", false},
        {"Alt+Shift+Right: indent under the group before", "Sign the lease", Qt::Key_Right,
         Qt::AltModifier | Qt::ShiftModifier, 0, "Planning", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        start();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        const QString task = QString::fromUtf8(c.focused);
        TPMXTreeGrid *tree = ds()->Tree();
        if (c.outdentFirst) {
            tree->focus(rowOf(ds(), task));
            window->outdentRowAction()->trigger();
            ASSERT_EQ(parentName(ds(), rowOf(ds(), task)), QStringLiteral("-"));
            ds()->clearUndoRedoStack();
        }
        const QByteArray before = [this] {
            ds()->SaveToMedia(QStringLiteral("file://") + inDir("before.ini"));
            return readAll(inDir("before.ini"));
        }();
        const int rows = tree->rowsCount();
        tree->focus(rowOf(ds(), task));
        gantt()->setFocus();
        gantt()->Paint();
        QTest::keyClick(gantt(), c.key, c.mods);
        settle();
        EXPECT_EQ(tree->rowsCount(), rows + c.added);
        ASSERT_NE(tree->focusedRow(), nullptr);
        EXPECT_EQ(parentName(ds(), tree->focusedRow()->rowIndex()), QString::fromUtf8(c.parent));
        EXPECT_EQ(ds()->UndoRedoStack().UndoOperationCount(), 1);
        EXPECT_TRUE(window->isWindowModified());
        QTest::keyClick(gantt(), Qt::Key_Z, Qt::ControlModifier);
        settle();
        EXPECT_EQ(tree->rowsCount(), rows);
        ds()->SaveToMedia(QStringLiteral("file://") + inDir("after.ini"));
        EXPECT_EQ(readAll(inDir("after.ini")), before) << "undo gives another plan";
    }
}

namespace {

// What the screen shows of `w`: grabbed from the window's screen.
QImage onScreen(QWidget *w)
{
    QWidget *top = w->window();
    const QPoint at = w->mapTo(top, QPoint(0, 0));
    return top->screen()->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height()).toImage();
}

// The window's title as the window system shows it (the "[*]" resolved).
QString shownTitle(QWidget *w) { return w->windowHandle() ? w->windowHandle()->title() : QString(); }

} // namespace

// A bar dragged later in a plan sorted by its start dates: the rows sort
// again and its row goes further down. Ctrl+Z puts the bar back into its own
// row, on its old dates: the chart shows what it showed before the drag,
// the plan saves as before and is unmarked again (it was saved before the
// drag), and the history is still there (the sort stays to undo, the drag
// to redo).
TEST_F(PlannerWindowTest, CtrlZAfterADragInASortedPlanPutsTheBarBackIntoItsRow)
{
    window->resize(1400, 860);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    settle();
    const QImage undoDisabled = onScreen(window->toolBar()->widgetForAction(window->undoAction()));

    // Sorted by a Ctrl+click on the header of the start dates.
    TPMXTreeGrid *tree = ds()->Tree();
    TPMXTreeHeader *header = tree->header();
    gantt()->Paint();
    QPoint onHeader(-1, -1);
    for (const auto &column : header->clickers())
        if (column->myCell == 2)
            onHeader = QPoint((column->myRect.Left + column->myRect.Right) / 2,
                              (column->myRect.Top + column->myRect.Bottom) / 2);
    ASSERT_GE(onHeader.x(), 0) << "the header shows no start dates";
    move(onHeader - QPoint(1, 0), Qt::NoButton);
    move(onHeader, Qt::NoButton);
    QTest::mouseClick(gantt(), Qt::LeftButton, Qt::ControlModifier, onHeader);
    settle();
    ASSERT_EQ(header->getSortColumn(), 2);
    ASSERT_EQ(header->getSortOrder(), sortAscending);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(window.get(), Qt::Key_Minus, Qt::ControlModifier);
    settle();

    const QString laptops = QStringLiteral("Order new laptops");
    const QString hardware = QStringLiteral("Order network hardware");
    const int row = rowOf(ds(), laptops);
    const int hardwareRow = rowOf(ds(), hardware);
    ASSERT_GE(row, 0);
    TPMXGanttBar *bar = barOf(laptops);
    const TDateTime start = bar->getStartDate();
    const TDateTime end = bar->getEndDate();
    const int hardwareBars = ds()->Table()->getRow(hardwareRow)->GetBarCount();
    gantt()->Paint();
    const TRect r = bar->getDrawer(vtGanttGraph)->getRect();
    const QPoint from((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    const int dx = 12 * ds()->Table()->GetColumnWidth();
    ASSERT_LT(from.x() + dx, gantt()->width()) << "the drop lies outside the chart";
    // A click on the bar first focuses its row, as the drag will.
    move(from - QPoint(0, 1), Qt::NoButton);
    move(from, Qt::NoButton);
    QTest::mouseClick(gantt(), Qt::LeftButton, Qt::NoModifier, from);
    settle();
    ASSERT_EQ(ds()->UndoRedoStack().UndoOperationCount(), 1) << "the click changed the plan";
    // Saved sorted, with Ctrl+S.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    settle();
    const QByteArray before = readAll(planPath);
    ASSERT_FALSE(shownTitle(window.get()).contains(QLatin1Char('*')));
    // The pointer rests outside the chart's elements for each picture.
    const QPoint aside(gantt()->width() - 5, gantt()->height() - 5);
    move(aside, Qt::NoButton);
    gantt()->Paint();
    settle();
    const QImage shown = onScreen(gantt());
    ASSERT_EQ(shown.size(), gantt()->size()) << "nothing grabbed from the screen";

    move(from - QPoint(0, 1), Qt::NoButton);
    move(from, Qt::NoButton);
    QTest::mousePress(gantt(), Qt::LeftButton, Qt::NoModifier, from);
    for (int x = 5; x <= dx; x += 5)
        move(from + QPoint(x, 0), Qt::LeftButton);
    move(from + QPoint(dx, 0), Qt::LeftButton);
    QTest::mouseRelease(gantt(), Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
    settle();
    ASSERT_GT(bar->getStartDate(), start) << "the drag moved nothing";
    ASSERT_NE(rowOf(ds(), laptops), row) << "the rows were not sorted again";
    EXPECT_TRUE(shownTitle(window.get()).contains(QLatin1Char('*'))) << shownTitle(window.get()).toStdString();
    move(aside, Qt::NoButton);
    gantt()->Paint();
    settle();
    EXPECT_FALSE(onScreen(gantt()) == shown) << "the drag does not show on the screen";

    gantt()->setFocus();
    QTest::keyClick(gantt(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(rowOf(ds(), laptops), row);
    EXPECT_EQ(rowOf(ds(), hardware), hardwareRow);
    EXPECT_EQ(bar->getRow(), row);
    EXPECT_DOUBLE_EQ(bar->getStartDate(), start);
    EXPECT_DOUBLE_EQ(bar->getEndDate(), end);
    EXPECT_EQ(ds()->Table()->getRow(hardwareRow)->GetBarCount(), hardwareBars);
    EXPECT_TRUE(window->undoAction()->isEnabled()) << "the sort is still there to undo";
    EXPECT_TRUE(window->redoAction()->isEnabled()) << "the drag is there to redo";
    EXPECT_FALSE(shownTitle(window.get()).contains(QLatin1Char('*'))) << "back where the plan was saved";
    move(aside, Qt::NoButton);
    gantt()->Paint();
    settle();
    EXPECT_TRUE(onScreen(gantt()) == shown) << "the chart does not show what it showed before the drag";
    EXPECT_FALSE(onScreen(window->toolBar()->widgetForAction(window->undoAction())) == undoDisabled)
        << "the Undo button looks disabled";
    ds()->SaveToMedia(QStringLiteral("file://") + inDir("after.ini"));
    EXPECT_TRUE(readAll(inDir("after.ini")) == before) << "undo gives another plan";

    QTest::keyClick(gantt(), Qt::Key_Y, Qt::ControlModifier);
    settle();
    EXPECT_NE(rowOf(ds(), laptops), row);
    EXPECT_GT(bar->getStartDate(), start);
    EXPECT_EQ(rec->calls().size(), 0u) << rec->describe();
}

// The mark of unsaved changes by the keys: a save, then Ctrl+Z and Ctrl+Y,
// is as saved; Ctrl+B switches the working days without an undo entry and
// marks the plan, and so does a group collapsed with Left; Return, Return
// on a name changes nothing and records nothing.
TEST_F(PlannerWindowTest, TheMarkFollowsSaveUndoRedoAndTheChangesWithoutUndo)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    dragBarOneColumn(QStringLiteral("Approve the budget"));
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    settle();
    ASSERT_FALSE(window->isWindowModified());
    gantt()->setFocus();
    QTest::keyClick(gantt(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_TRUE(shownTitle(window.get()).contains(QLatin1Char('*')));
    QTest::keyClick(gantt(), Qt::Key_Y, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(window->isWindowModified()) << "redone to the saved plan";
    EXPECT_FALSE(shownTitle(window.get()).contains(QLatin1Char('*'))) << shownTitle(window.get()).toStdString();
    EXPECT_FALSE(window->hasUnsavedChanges());

    const int entries = ds()->UndoRedoStack().UndoOperationCount();
    QTest::keyClick(gantt(), Qt::Key_B, Qt::ControlModifier);
    settle();
    EXPECT_EQ(ds()->UndoRedoStack().UndoOperationCount(), entries);
    EXPECT_TRUE(window->isWindowModified()) << "Ctrl+B";
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    settle();
    ASSERT_FALSE(window->isWindowModified());

    TPMXTreeGrid *tree = ds()->Tree();
    tree->setCellFocusing(false);
    const int planning = rowOf(ds(), QStringLiteral("Planning"));
    ASSERT_GE(planning, 0);
    tree->focus(planning);
    QTest::keyClick(gantt(), Qt::Key_Left);
    settle();
    EXPECT_FALSE(ds()->Table()->getRow(planning + 1)->IsVisible()) << "the group did not collapse";
    EXPECT_TRUE(window->isWindowModified()) << "Left";
    EXPECT_EQ(ds()->UndoRedoStack().UndoOperationCount(), entries);
    QTest::keyClick(gantt(), Qt::Key_Right);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    settle();
    ASSERT_FALSE(window->isWindowModified());

    tree->setCellFocusing(true);
    tree->focus(planning + 1);
    tree->FocusCell(planning + 1, 1);
    QTest::keyClick(gantt(), Qt::Key_Return);
    ASSERT_NE(gantt()->ActiveEditor(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(gantt()->ActiveEditor(), nullptr);
    EXPECT_EQ(ds()->UndoRedoStack().UndoOperationCount(), entries) << "an edit that changes nothing";
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(rec->calls().size(), 0u) << rec->describe();
}


// The menus and the toolbar speak the language the planner was started in.
TEST(PlannerWindowLanguage, MenusAndToolBarFollowTheLanguage)
{
    struct Case {
        TPlannerLanguage language;
        const char *file, *edit, *insertRow, *undo, *day;
    };
    const Case cases[] = {
        {TPlannerLanguage::German, "&Datei", "&Bearbeiten", "Zeile &einfügen", "&Rückgängig", "Tag"},
        {TPlannerLanguage::English, "&File", "&Edit", "&Insert row", "&Undo", "Day"},
        {TPlannerLanguage::French, "&Fichier", "&Édition", "&Insérer une ligne", "&Annuler", "Jour"},
    };
    for (const Case &c : cases) {
        TPlannerWindow w(c.language);
        EXPECT_EQ(w.fileMenu()->title(), QString::fromUtf8(c.file));
        EXPECT_EQ(w.editMenu()->title(), QString::fromUtf8(c.edit));
        EXPECT_EQ(w.insertRowAction()->text(), QString::fromUtf8(c.insertRow));
        EXPECT_EQ(w.undoAction()->text(), QString::fromUtf8(c.undo));
        EXPECT_EQ(w.timeUnitChooser()->itemText(0), QString::fromUtf8(c.day));
        EXPECT_TRUE(w.toolBar()->actions().contains(w.insertRowAction()));
    }
}
