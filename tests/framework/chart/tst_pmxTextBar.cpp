// Text bars: resizing (dates and height), the rectangle that may reach
// below the row, the drawing with its settings, custom drawing, the stored
// form with the document's settings, and the in-place editor driven by real
// key and mouse events on the offscreen platform.

#include "pmxTextBar.h"

#include "pmxController.h"
#include "RecordingVC.h"
#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTextArranger.h"
#include "pmxTextSettings.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// TDateTime counts days, so adding a whole number moves a date by that many days and a fraction is
// a time of day: Mar3 + 1.5 is noon on 4 March.
constexpr TDateTime Mar1 = 41699.0;
constexpr TDateTime Mar3 = 41701.0;

// The default plan with three rows of 25 pixels, the chart from 1 March for
// two months in day mode.
struct TextPlan {
    TextPlan()
    {
        ds = std::make_unique<TPMXDataSource>();
        TPMXGanttTable &t = table();
        t.addRow(t.MakeBlankRow());
        t.addRow(t.MakeBlankRow());
        // Rows the data source began with get this height too. The geometry test relies on it: a
        // bar 50 high in a row of 25 reaches exactly 25 pixels into the next one.
        for (int i = 0; i < t.countRows(); ++i)
            t.getRow(i)->setHeight(25);
        // Tests pass this same date to getRect, so their expected rectangles match the ones the
        // drawer works out from the plan's start.
        ds->root()->setStartDate(Mar1);
        ds->root()->setEndDate(Mar1 + 60);
    }
    TPMXGanttTable &table() const { return *ds->Table(); }
    // Makes the bar through the data source's objects() and puts it in the given row. Tests use
    // the returned pointer without freeing it.
    TPMXTextBar *bar(int row, TDateTime s, TDateTime e, const QString &text = QString())
    {
        auto *b = ds->objects().make<TPMXTextBar>(s, e, row);
        b->setText(text);
        table().getRow(row)->AddBar(b);
        return b;
    }
    // Null when the plan has no text-bar settings or they don't implement the interface.
    IPMXTextSettings *documentSettings() const
    {
        return dynamic_cast<IPMXTextSettings *>(ds->root()->getTextBarSettings());
    }
    std::unique_ptr<TPMXDataSource> ds;
};

// Gives the rectangle the drawer holds from its last Draw and computes nothing, so a test has to
// draw first. The cast is unchecked and relies on a text bar's graph drawer being a
// TPMXTextBarDrawer.
TRect drawnRect(TPMXTextBar *b)
{
    return static_cast<TPMXTextBarDrawer *>(b->getDrawer(vtGanttGraph))->getRect();
}

} // namespace

// ---------------------------------------------------------------------------
// Resizing and geometry

TEST(TextBarResize, DatesMoveOnlyWhereTheyStayInOrderAndTheHeightKeepsTen)
{
    // Each case starts from a bar two days long and 50 high. The date change in days and the
    // height change in pixels are judged separately: with {2, -45, false} the start would land on
    // the end, so it stays, while the height still drops to 5 and is raised to 10.
    struct Case {
        double dc;
        int dr;
        bool right;
        TDateTime start, end;
        int height;
    } cases[] = {
        {2, 0, true, Mar3, Mar3 + 4, 50},
        {0, -100, true, Mar3, Mar3 + 2, 10},
        {-2, 30, true, Mar3, Mar3 + 2, 80},   // end at the start: kept
        {-5, 0, true, Mar3, Mar3 + 2, 50},    // end before the start: kept
        {-1, 0, false, Mar3 - 1, Mar3 + 2, 50},
        {2, -45, false, Mar3, Mar3 + 2, 10},  // start at the end: kept
        {1.5, 0, false, Mar3 + 1.5, Mar3 + 2, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dc << " " << c.dr << " " << c.right);
        // A fresh plan for each case keeps one resize from changing the starting dates or height
        // of the next.
        TextPlan p;
        TPMXTextBar *b = p.bar(0, Mar3, Mar3 + 2);
        // True is expected even where the date is refused, so the result doesn't tell whether an
        // edge moved.
        EXPECT_TRUE(b->Resize(c.dc, c.dr, c.right));
        EXPECT_DOUBLE_EQ(b->getStartDate(), c.start);
        EXPECT_DOUBLE_EQ(b->getEndDate(), c.end);
        EXPECT_EQ(b->height(), c.height);
    }
}

TEST(TextBarGeometry, ItsOwnHeightReachesIntoTheNextRowAndTheOffsetShiftsIt)
{
    TextPlan p;
    TPMXTextBar *b = p.bar(1, Mar3, Mar3 + 2);
    const int top = p.table().getRowStartY(1);
    const TRect r = b->getRect(Mar1);
    EXPECT_EQ(r.Top, top);
    EXPECT_EQ(r.Bottom, top + 50);
    EXPECT_EQ(r.Bottom - p.table().getRowStartY(2), 25);
    // In day mode one column is one day, so two days make two column widths.
    EXPECT_EQ(r.Right - r.Left, 2 * p.table().GetColumnWidth());
    b->setVerticalRowOffset(7);
    // The rectangle never gets less than 10 pixels high: 3 comes out as 10, and the bottom lies at
    // top + 7 + 10. The offset moves both edges and leaves the height alone.
    b->setHeight(3);
    const TRect shifted = b->getRect(Mar1);
    EXPECT_EQ(shifted.Top, top + 7);
    EXPECT_EQ(shifted.Bottom, top + 7 + 10);
    EXPECT_TRUE(b->canResizeVertically());
    EXPECT_FALSE(b->acceptConnections());
    EXPECT_FALSE(b->isSummarizable());
}

// The resize goes through the data source and not straight to the bar, since that is what puts it
// on the undo stack. With no change of dates, the height alone must be enough to make an undo
// step.
TEST(TextBarGeometry, AHeightOnlyResizeIsRecordedAndUndone)
{
    TextPlan p;
    TPMXTextBar *b = p.bar(1, Mar3, Mar3 + 2);
    const int before = b->height();
    // Dragging the bottom edge down by 20 pixels: the dates stay.
    ASSERT_TRUE(p.ds->BarResize(b, 0, 20, true));
    EXPECT_EQ(b->height(), before + 20);
    EXPECT_DOUBLE_EQ(b->getStartDate(), Mar3);
    EXPECT_DOUBLE_EQ(b->getEndDate(), Mar3 + 2);
    ASSERT_TRUE(p.ds->UndoRedoStack().undo());
    EXPECT_EQ(b->height(), before);
    ASSERT_TRUE(p.ds->UndoRedoStack().redo());
    EXPECT_EQ(b->height(), before + 20);
}

// ---------------------------------------------------------------------------
// Drawing

TEST(TextBarDrawing, TextInsideTheBarThenOutlineFocusAndHighlight)
{
    TextPlan p;
    IPMXTextSettings *s = p.documentSettings();
    ASSERT_NE(s, nullptr) << "the default plan has text-bar settings";
    // The outline is painted only with non-transparent settings. The bar has no settings of its
    // own and uses the document's, so changing them here changes how it draws.
    s->SetTransparent(false);
    TPMXTextBar *b = p.bar(0, Mar3, Mar3 + 2, QStringLiteral("one\r\ntwo"));
    b->setFocused(true);
    b->getDrawer(vtGanttGraph)->setHighlighted(true);
    RecordingVC vc;
    ASSERT_TRUE(b->getDrawer(vtGanttGraph)->Draw(vc));
    const TRect R = b->getRect(Mar1);
    EXPECT_EQ(drawnRect(b), R);
    // The text is clipped two pixels inside the bar on each side, while outline and focus use the
    // full rectangle R.
    const TRect T(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2);
    EXPECT_EQ(b->getSettings(), s);
    EXPECT_EQ(b->textArranger()->textSettings(), s);
    EXPECT_EQ(b->textArranger()->textLines, (QStringList{"one", "two"}));

    const int clip = vc.indexOf(QStringLiteral("SetClipRect ") + pmxRectText(T));
    const int text = vc.indexOf(QStringLiteral("textOut"));
    const int unclip = vc.indexOf(QStringLiteral("ResetClipRect"));
    const int outline = vc.indexOf(QStringLiteral("FillArea ") + pmxRectText(R) + QStringLiteral(" $00000000 1"));
    const int focus = vc.indexOf(QStringLiteral("fillBounds ") + pmxRectText(R));
    const int frame = vc.indexOf(QStringLiteral("drawRect"));
    // Checking the first index is enough to prove that all six entries exist. indexOf gives -1 for
    // a missing one, which would break the rising chain that follows.
    ASSERT_GE(clip, 0) << vc.log.join('\n').toStdString();
    EXPECT_LT(clip, text);
    EXPECT_LT(text, unclip);
    EXPECT_LT(unclip, outline);
    EXPECT_LT(outline, focus);
    EXPECT_LT(focus, frame);

    // Transparent settings: no outline.
    s->SetTransparent(true);
    // Without clearing, the outline of the first drawing would still be found. The text searched
    // for below must stay equal to the one used for the outline above, or the check for -1 would
    // pass without proving anything.
    vc.clear();
    ASSERT_TRUE(b->getDrawer(vtGanttGraph)->Draw(vc));
    EXPECT_EQ(vc.indexOf(QStringLiteral("FillArea ") + pmxRectText(R) + QStringLiteral(" $00000000 1")), -1);
}

TEST(TextBarDrawing, NotDrawnWhereItCannotBeSeen)
{
    TextPlan p;
    TPMXTextBar *b = p.bar(1, Mar3, Mar3 + 2, QStringLiteral("x"));
    RecordingVC vc;
    ASSERT_TRUE(b->getDrawer(vtGanttGraph)->Draw(vc));
    // Kept to show the difference between the two hidden cases: a bar outside the dates keeps this
    // rectangle, a bar in a collapsed row gets NoRect.
    const TRect R = drawnRect(b);

    // Outside the chart's dates: nothing painted, the last rectangle kept.
    p.ds->root()->setStartDate(Mar3 + 10);
    vc.clear();
    EXPECT_FALSE(b->getDrawer(vtGanttGraph)->Draw(vc));
    EXPECT_TRUE(vc.log.isEmpty());
    EXPECT_EQ(drawnRect(b), R);

    // Its row collapsed away: nothing painted and no hits.
    p.ds->root()->setStartDate(Mar1);
    // The start date is back at 1 March by now, so the collapsed row is the only reason left for
    // not drawing.
    p.table().getRow(1)->setCollapsed(true);
    EXPECT_FALSE(b->getDrawer(vtGanttGraph)->Draw(vc));
    EXPECT_EQ(drawnRect(b), TPMXGanttBarDrawer::NoRect);
}

TEST(TextBarDrawing, ACustomDrawHandlerReplacesThePainting)
{
    TextPlan p;
    TPMXTextBar *b = p.bar(0, Mar3, Mar3 + 2, QStringLiteral("x"));
    int calls = 0;
    TRect given;
    p.ds->OnCustomDrawBar = [&](TPMXGanttBar *bar, TCanvas *, TRect &rect) {
        // Counts only calls for this bar, so a count of 1 proves both that the handler ran once
        // and that it got the right bar.
        calls += bar == b ? 1 : 0;
        given = rect;
    };
    RecordingVC vc;
    // False means the drawer itself painted nothing. Its rectangle is updated all the same, which
    // keeps the bar hittable.
    EXPECT_FALSE(b->getDrawer(vtGanttGraph)->Draw(vc));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(given, b->getRect(Mar1));
    EXPECT_TRUE(vc.log.isEmpty());
    EXPECT_EQ(drawnRect(b), given) << "still hittable where it is";
}

// ---------------------------------------------------------------------------
// Stored form

TEST(TextBarPersistence, SavedWithTheDocumentsSettingsLoadsBackOntoThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Put back once the plan is loaded, so that later tests in this process start from the same
    // directory whatever saving and loading do to it.
    const QString cwd = QDir::currentPath();
    const QString file = QStringLiteral("file://") + dir.filePath(QStringLiteral("plan.ini"));
    {
        // This plan is gone before the second one loads, so everything checked afterwards comes
        // from the file.
        TextPlan p;
        TPMXTextBar *shared = p.bar(0, Mar3, Mar3 + 2, QStringLiteral("first line\r\nsecond line"));
        shared->setHeight(70);
        shared->setVerticalRowOffset(5);
        TPMXTextBar *own = p.bar(1, Mar3 + 4, Mar3 + 6, QStringLiteral("own"));
        auto *settings = p.ds->objects().make<TPMXTextSettings>();
        settings->setParent(own);
        settings->SetColor(clRed);
        own->setSettings(settings);
        // Before saving, sharing shows as a null ownSettings. After loading, the same bar points
        // at the new document's settings object, so the two states look different but draw from
        // the same source.
        ASSERT_EQ(shared->ownSettings(), nullptr);
        ASSERT_TRUE(p.ds->SaveToMedia(file));
    }
    TPMXDataSource ds;
    ds.setStorage(file);
    QDir::setCurrent(cwd);
    ASSERT_GE(ds.Table()->countRows(), 2);
    ASSERT_EQ(ds.Table()->getRow(0)->GetBarCount(), 1);
    auto *shared = dynamic_cast<TPMXTextBar *>(ds.Table()->getRow(0)->GetBarInRow(0));
    auto *own = dynamic_cast<TPMXTextBar *>(ds.Table()->getRow(1)->GetBarInRow(0));
    ASSERT_TRUE(shared && own);
    EXPECT_EQ(shared->Text(), QStringLiteral("first line\r\nsecond line"));
    EXPECT_EQ(shared->height(), 70);
    EXPECT_EQ(shared->VerticalRowOffset(), 0) << "the offset is not stored";
    EXPECT_EQ(shared->getStartDate(), Mar3);
    EXPECT_EQ(shared->getEndDate(), Mar3 + 2);
    EXPECT_EQ(shared->ownSettings(), ds.root()->getTextBarSettings()) << "the document's own instance";
    ASSERT_NE(own->ownSettings(), nullptr);
    EXPECT_NE(own->ownSettings(), shared->ownSettings());
    EXPECT_EQ(own->ownSettings()->GetColor(), clRed);
    EXPECT_NE(shared->textHalo(), nullptr);
}

// ---------------------------------------------------------------------------
// In-place editing

namespace {

// A chart control as the editor sees it: records the controller events and,
// like the controller, finishes the edit on stopEditing and records it.
class TestChart : public QWidget, public TPMXControllerIntf {
public:
    explicit TestChart(TPMXDataSource *ds) : ds(ds) {}
    QWidget *getControl() override { return this; }
    TPMXDataSource *getDataSource() override { return ds; }
    void editorStopped() override { Notify(stopEditing, 0, 0); }
    void editorLeftCell(bool up) override { Notify(treeCellExit, up ? 1 : 0, 0); }
    void Notify(mouseEvent event, int, int)
    {
        events.push_back(event);
        if (event == stopEditing && editor) {
            // The editor leaves the member before it finishes. A further stopEditing arriving
            // meanwhile, for example from a loss of focus, then finds no editor and can't finish
            // the edit twice. The editor is freed at the end of this block.
            std::unique_ptr<TPMXObjectEditorIntf> e = std::move(editor);
            // A null operation means there is nothing to record, and the undo stack is left alone.
            if (std::unique_ptr<TPMXOperation> op = e->FinishEditing())
                ds->UndoRedoStack().doOperation(std::move(op));
        }
    }
    void startEditing(TPMXGanttObject *obj)
    {
        editor = obj->CreateEditor();
        ASSERT_NE(editor, nullptr);
        // Must come before edit(), which needs the chart control as the place for the memo. An
        // editor without a controller starts nothing.
        editor->SetController(this);
        // Null is the normal answer of an in-place edit, because its operation comes later from
        // FinishEditing. An edit that could not start returns null too.
        EXPECT_EQ(editor->edit(obj), nullptr);
        EXPECT_FALSE(editor->IsModal());
    }
    // Not owned: the plan has to outlive the chart, so tests declare it first.
    TPMXDataSource *ds;
    // As a member it is destroyed before the QWidget base deletes its children, the memo among
    // them.
    std::unique_ptr<TPMXObjectEditorIntf> editor;
    std::vector<mouseEvent> events;
};

} // namespace

TEST(TextBarEditing, EnterAddsALineAndEscKeepsTheTextAsOneUndoStep)
{
    TextPlan p;
    TPMXTextBar *b = p.bar(0, Mar3, Mar3 + 2, QStringLiteral("old"));
    TestChart chart(p.ds.get());
    chart.resize(800, 400);
    chart.show();
    QApplication::setActiveWindow(&chart);
    // The memo can only get keyboard focus in an active window, so the test waits for that before
    // it opens the editor.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chart));

    chart.startEditing(b);
    ASSERT_NE(dynamic_cast<TPMXTextBarEditor *>(chart.editor.get()), nullptr);
    QPlainTextEdit *memo = b->existingMemo();
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->parentWidget(), &chart);
    EXPECT_TRUE(memo->isVisible());
    EXPECT_TRUE(b->isEditing());
    const TRect R = b->getRect(Mar1);
    // The memo is a child of the chart, so the bar's rectangle in chart coordinates serves
    // directly as its geometry.
    EXPECT_EQ(memo->geometry(), QRect(R.Left, R.Top, R.Width(), R.Height()));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("old"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return memo->hasFocus(); }));
    EXPECT_EQ(memo->textCursor().position(), 3) << "the caret after the last character";

    // While edited, the bar leaves the painting to the memo.
    RecordingVC vc;
    EXPECT_FALSE(b->getDrawer(vtGanttGraph)->Draw(vc));
    EXPECT_TRUE(vc.log.isEmpty());

    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("new"));
    EXPECT_EQ(chart.editor != nullptr, true) << "Enter does not end editing";
    QTest::keyClick(memo, Qt::Key_Escape);
    EXPECT_EQ(chart.editor, nullptr);
    EXPECT_EQ(chart.events, std::vector<mouseEvent>{stopEditing});
    EXPECT_FALSE(memo->isVisible());
    // The memo separates lines with a single line feed, the bar stores carriage return and line
    // feed. Opening converts one way and finishing the other, so repeated edits don't pile up line
    // ends.
    EXPECT_EQ(b->Text(), QStringLiteral("old\r\nnew"));
    // The new line and the three typed letters make one step together, because the operation is
    // built only when editing ends.
    EXPECT_EQ(p.ds->UndoRedoStack().UndoOperationCount(), 1);

    ASSERT_TRUE(p.ds->UndoRedoStack().undo());
    EXPECT_EQ(b->Text(), QStringLiteral("old"));
    ASSERT_TRUE(p.ds->UndoRedoStack().redo());
    EXPECT_EQ(b->Text(), QStringLiteral("old\r\nnew"));

    // A second edit reuses the memo and starts from the bar's text.
    chart.startEditing(b);
    EXPECT_EQ(b->existingMemo(), memo);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("old\nnew"));
    QTest::keyClick(memo, Qt::Key_Escape);
    EXPECT_EQ(b->Text(), QStringLiteral("old\r\nnew"));
}

TEST(TextBarEditing, ClickingElsewhereEndsEditingAndKeepsTheText)
{
    TextPlan p;
    TPMXTextBar *b = p.bar(0, Mar3, Mar3 + 2);
    TestChart chart(p.ds.get());
    chart.resize(800, 400);
    auto *other = new QLineEdit(&chart);
    other->setGeometry(600, 350, 150, 25);
    chart.show();
    QApplication::setActiveWindow(&chart);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chart));

    chart.startEditing(b);
    QPlainTextEdit *memo = b->existingMemo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return memo->hasFocus(); }));
    QTest::keyClicks(memo, QStringLiteral("note"));
    // A click gives the line edit the focus, and the memo's loss of it is what ends the edit. No
    // key is involved.
    QTest::mouseClick(other, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The end of editing may need the event loop to run, hence the wait instead of a direct check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart.editor == nullptr; }));
    EXPECT_EQ(b->Text(), QStringLiteral("note"));
    EXPECT_FALSE(memo->isVisible());
    EXPECT_EQ(p.ds->UndoRedoStack().UndoOperationCount(), 1);
}

TEST(TextBarEditing, TheEditorOpensOverTheBarEvenWhenACustomHandlerPaintsIt)
{
    TextPlan p;
    TPMXTextBar *b = p.bar(1, Mar3 + 1, Mar3 + 3, QStringLiteral("x"));
    p.ds->OnCustomDrawBar = [](TPMXGanttBar *, TCanvas *, TRect &) {};
    TestChart chart(p.ds.get());
    chart.resize(800, 400);
    chart.show();
    RecordingVC vc;
    // The handler does nothing and replaces the painting, so the log stays empty. The memo must
    // still find its place from the bar's own rectangle.
    b->getDrawer(vtGanttGraph)->Draw(vc);
    EXPECT_TRUE(vc.log.isEmpty());
    chart.startEditing(b);
    const TRect R = b->getRect(Mar1);
    ASSERT_NE(b->existingMemo(), nullptr);
    EXPECT_EQ(b->existingMemo()->geometry(), QRect(R.Left, R.Top, R.Width(), R.Height()));
    // Without a chart control there is nowhere to edit: nothing starts.
    TPMXTextBarEditor lone;
    EXPECT_EQ(lone.edit(b), nullptr);
    EXPECT_EQ(lone.FinishEditing(), nullptr);
}

TEST(TextBarEditing, TheMemoOutlivesNeitherTheBarNorTheChart)
{
    TextPlan p;
    TPMXTextBar *b = p.bar(0, Mar3, Mar3 + 2);
    {
        TestChart chart(p.ds.get());
        chart.show();
        chart.startEditing(b);
        ASSERT_NE(b->existingMemo(), nullptr);
        // Drops the edit without FinishEditing while the chart still exists. The chart then goes
        // at the end of the scope and deletes the memo as its child.
        chart.editor.reset();
    }
    // The chart took the memo with it; the bar makes a new one on demand.
    EXPECT_EQ(b->existingMemo(), nullptr);
    EXPECT_FALSE(b->isEditing());
    TestChart chart(p.ds.get());
    chart.show();
    chart.startEditing(b);
    // QPointer turns null when the widget is deleted, so the test can ask whether the memo still
    // exists without touching freed memory.
    QPointer<QPlainTextEdit> memo = b->existingMemo();
    ASSERT_FALSE(memo.isNull());
    chart.editor.reset();
    EXPECT_FALSE(memo->isVisible()) << "an edit dropped unfinished hides the memo";
    // A bar freed while its memo is on the chart frees the memo.
    auto other = std::make_unique<TPMXTextBar>(Mar3, Mar3 + 1, 0);
    p.table().getRow(0)->AddBar(other.get());
    chart.startEditing(other.get());
    QPointer<QPlainTextEdit> otherMemo = other->existingMemo();
    ASSERT_FALSE(otherMemo.isNull());
    chart.editor.reset();
    // The bar leaves its row before it is freed, so the row keeps no pointer to it. This bar was
    // made outside the data source's objects() so that the test can choose the moment of its end.
    p.table().getRow(0)->RemoveBar(other.get());
    other.reset();
    EXPECT_TRUE(otherMemo.isNull());
}
