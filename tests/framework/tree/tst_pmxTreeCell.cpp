// Cells and cell types: the layout hit test, the corner rule of painting,
// measures, and in-place editing of a text cell driven by real key and
// focus events: Enter and Esc end editing and keep the value, leaving the
// control ends it, each edit is one undoable operation.

#include "pmxTreeCell.h"

#include "pmxController.h"
#include "TreeInvariants.h"
#include "pmxCanvasVC.h"
#include "pmxTextArranger.h"
#include "pmxTextSettings.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"
#include "pmxUndoRedoStack.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace tarveno;

namespace {

// A cell rectangle and whether it counts as visible in the fixed area of 100 by 50.
struct CornerCase {
    TRect cell;
    bool visible;
};

// Found by GoogleTest through the argument's namespace when it reports a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const CornerCase &c, std::ostream *os)
{
    *os << "(" << c.cell.Left << "," << c.cell.Top << "," << c.cell.Right << "," << c.cell.Bottom << ")";
}

class CornerRule : public ::testing::TestWithParam<CornerCase> {};

// Visible area (0, 0, 100, 50): left and top edges inside, right and bottom
// outside.
TEST_P(CornerRule, ACellIsPaintedWhenOneCornerLiesInTheVisibleArea)
{
    EXPECT_EQ(pmxCellCornerVisible(GetParam().cell, TRect{0, 0, 100, 50}), GetParam().visible);
}

// The cases sit one pixel either side of each border: a left edge of 99 counts and 100 does not, a
// top of 49 is the last that counts, and a bottom-right corner at (0, 0) counts while (-1, 0) does
// not. Right and Bottom are tested as they stand, without subtracting one. The rule asks for a
// corner and not for an overlap, so a cell that covers the whole area fails it.
INSTANTIATE_TEST_SUITE_P(Cells, CornerRule,
                         ::testing::Values(CornerCase{{10, 10, 20, 20}, true},
                                           // Top-left on the right edge, the rest outside.
                                           CornerCase{{100, 10, 130, 60}, false},
                                           CornerCase{{99, 10, 130, 60}, true},
                                           // Only the bottom-right corner inside.
                                           CornerCase{{-20, -20, 0, 0}, true},
                                           CornerCase{{-20, -20, -1, 0}, false},
                                           // Spanning the area, no corner inside.
                                           CornerCase{{-10, -10, 200, 200}, false},
                                           CornerCase{{90, 49, 120, 80}, true}));

// Unlike the corner rule of painting, the hit test takes the right and bottom edges as inside:
// with this layout x runs from 10 to 40 and y from 20 to 30, both ends included.
TEST(CellDrawer, HitTestIncludesAllFourEdges)
{
    TPMXCell cell;
    TPMXCellDrawer *d = cell.cellDrawer();
    ASSERT_NE(d, nullptr);
    d->setLayout(TRect{10, 20, 40, 30});
    EXPECT_EQ(d->getLayout(), (TRect{10, 20, 40, 30}));
    const struct {
        int x, y;
        bool hit;
    } cases[] = {{10, 20, true}, {40, 30, true}, {41, 30, false}, {40, 31, false}, {9, 25, false}, {25, 19, false}};
    for (const auto &c : cases)
        EXPECT_EQ(d->locateObject(c.x, c.y) == &cell, c.hit) << c.x << "," << c.y;
}

// One column with two rows, "old" and an empty text. Both cells share the one type and therefore
// its one line edit, so an edit of either cell opens the same widget.
struct CellPlan : TreePlan {
    CellPlan()
    {
        type = make<TTestTextCellType>();
        addColumn(type, QStringLiteral("Name"), 120);
        addRow(nullptr, {QStringLiteral("old")});
        addRow(nullptr, {QString()});
    }
    TPMXTreeCell *cell(int r) { return row(r)->getCell(0); }
    // Paints the tree, which lays out every cell and gives it its control
    // area.
    void paint()
    {
        QImage img(400, 300, QImage::Format_RGB32);
        TCanvas canvas(&img);
        TPMXCanvasVC vc(&canvas);
        // The area has to cover the cells: one without a corner inside it is skipped and gets an
        // empty control area, and an editor would then have no place to open.
        vc.setVisibleArea(TRect{0, 0, 400, 300});
        root->getDrawer(vtGanttGraph)->Draw(vc);
    }
    TTestTextCellType *type = nullptr;
};

TEST(TreeCell, MeasuresOfText)
{
    CellPlan p;
    TPMXTreeCell *c = p.cell(0);
    TPMXTextArranger *ta = c->TextArranger();
    ASSERT_NE(ta, nullptr);
    c->SetText(QStringLiteral("ab\r\nabc"));
    // Each line is measured by itself and the widest one counts, so "ab" over "abc" is as wide as
    // "abc".
    EXPECT_EQ(c->getMaxWidth(), ta->getTextWidth(QStringLiteral("abc")));
    c->SetText(QString());
    // An empty text still asks for a width of 10, and below for the height of one line, so an
    // empty cell does not collapse.
    EXPECT_EQ(c->getMaxWidth(), 10);
    const int empty = c->fitHeight();
    c->SetText(QStringLiteral("A"));
    EXPECT_EQ(c->fitHeight(), empty);
    EXPECT_GT(empty, 0);
    // A cell without row is a programming error.
    auto loose = TPMXTreeCell::Create(pmxTreeCellClass<TPMXTreeCell>(), p.rowSettings, p.colSettings, p.type, nullptr);
    EXPECT_THROW(loose->fitHeight(), EPMXTreeAssertion);
    EXPECT_EQ(c->GetColumnIndex(), 0);
    // Without a row the column index has an answer, -1, whereas the height above throws.
    EXPECT_EQ(loose->GetColumnIndex(), -1);
}

// The run-time cell keeps copies of the settings it was given, while its
// look follows the row's own settings object.
TEST(TreeCell, LookFollowsTheRowSettingsTheCopiesKeepTheirValues)
{
    CellPlan p;
    TPMXTreeCell *c = p.cell(0);
    TPMXTreeRowSettings *rs = p.row(0)->settings();
    // These must be two objects, or the change below would reach both and the test could not tell
    // the copy from the original.
    ASSERT_NE(c->RowSettings(), rs);
    rs->setColor(0x00FF00);
    EXPECT_EQ(c->treeTextSettings()->GetColor(), TColor(0x00FF00));
    // The colour the copy was made with, before setColor changed the row's own settings.
    EXPECT_EQ(c->RowSettings()->Color(), TColor(0xEFDAC5));
}

TEST(TreeCell, PaintingOutsideTheVisibleAreaGivesNoControlArea)
{
    CellPlan p;
    auto *d = dynamic_cast<TPMXTreeCellDrawer *>(p.cell(0)->getDrawer(vtGanttGraph));
    ASSERT_NE(d, nullptr);
    QImage img(100, 50, QImage::Format_RGB32);
    TCanvas canvas(&img);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect{0, 0, 100, 50});
    // The four numbers are left, top, width and height, unlike the TRect form with its right and
    // bottom. This gives the rectangle (100, 10, 130, 60), whose left edge lies just outside the
    // area.
    d->setLayout(100, 10, 30, 50);
    // Draw reports true for a skipped cell too, so the result does not tell whether anything was
    // painted; the control area does.
    EXPECT_TRUE(d->Draw(vc));
    EXPECT_EQ(p.cell(0)->controlArea(), (TRect{0, 0, 0, 0}));
    // Now the cell spans (10, 10, 40, 30). Taking 2 off the left and right and 1 off the top and
    // bottom leaves the control area (12, 11, 38, 29).
    d->setLayout(10, 10, 30, 20);
    // Black first, so that the grey found at the corner pixel can only come from this Draw.
    img.fill(Qt::black);
    d->Draw(vc);
    EXPECT_EQ(p.cell(0)->controlArea(), (TRect{12, 11, 38, 29})) << "inset 2 and 1";
    EXPECT_EQ(img.pixel(10, 10) & 0xFFFFFF, 0x808080u) << "the grid line colour frames the cell";
}

TEST(TreeCell, AFocusedCellLooksFocusedOnlyWithCellFocusing)
{
    CellPlan p;
    // Each call paints onto a fresh black image of the same size, so two results can be compared
    // pixel by pixel and differ only by the state of the tree.
    auto render = [&] {
        QImage img(400, 300, QImage::Format_RGB32);
        img.fill(Qt::black);
        TCanvas canvas(&img);
        TPMXCanvasVC vc(&canvas);
        vc.setVisibleArea(TRect{0, 0, 400, 300});
        p.root->getDrawer(vtGanttGraph)->Draw(vc);
        return img;
    };
    // Both colours are set before the plain picture is taken, so that the later difference comes
    // from the focus alone.
    p.grid->setFocusedCellColor(0x800000);
    p.grid->setFocusedRowColor(0x808080);
    const QImage plain = render();
    p.cell(0)->FocusCell(true);
    EXPECT_EQ(render(), plain) << "cell focusing off";
    p.grid->setCellFocusing(true);
    EXPECT_NE(render(), plain);
}

// ---------------------------------------------------------------------------
// A chart control as far as editors see it: on stopEditing it finishes the
// editor and records its operation, as the controller does.
class TestChart : public QWidget, public TPMXControllerIntf {
public:
    QWidget *getControl() override { return this; }
    TPMXDataSource *getDataSource() override { return nullptr; }
    void editorStopped() override { Notify(stopEditing, 0, 0); }
    void editorLeftCell(bool up) override { Notify(treeCellExit, up ? 1 : 0, 0); }
    // Logs each event before acting on it. Ending an edit and leaving a cell arrive as separate
    // calls, so by the time onExit runs for an Enter, the value is stored and a new edit may
    // start.
    void Notify(mouseEvent event, int, int)
    {
        events.push_back(event);
        if (event == stopEditing && editor) {
            // The editor is taken out of the member first: a second stopEditing raised while this
            // one is finishing finds none and records nothing twice.
            std::unique_ptr<TPMXObjectEditorIntf> e = std::move(editor);
            // No operation comes back when the text was left as it was, so such an edit adds
            // nothing to the undo stack.
            if (std::unique_ptr<TPMXOperation> op = e->FinishEditing())
                stack.doOperation(std::move(op));
            // A controller may free the editor only later.
            if (keepFinished)
                retired.push_back(std::move(e));
        }
        if (event == treeCellExit && onExit)
            onExit();
    }
    bool keepFinished = false;
    // With keepFinished set, finished editors stay alive here until the chart goes; otherwise each
    // one is destroyed as soon as its edit has ended.
    std::vector<std::unique_ptr<TPMXObjectEditorIntf>> retired;
    std::function<void()> onExit;
    // The controller is set before edit(), as the editor reports its end through it. A failed
    // assertion in here only leaves this helper, so a test that needs an open editor checks
    // chart.editor itself.
    void startEditing(TPMXTreeCell *cell)
    {
        editor = cell->CreateEditor();
        ASSERT_NE(editor, nullptr);
        editor->SetController(this);
        if (std::unique_ptr<TPMXOperation> op = editor->edit(cell))
            stack.addOperation(std::move(op));
        // A modal editor has nothing left to finish. It is dropped at once, and chart.editor is
        // null afterwards although startEditing succeeded.
        if (editor->IsModal())
            editor.reset();
    }
    std::unique_ptr<TPMXObjectEditorIntf> editor;
    TPMXUndoRedoStack stack;
    std::vector<mouseEvent> events;
};

// Supplies the key to the TEST_P below. The plain TEST cases of the same suite name do not use
// this class and have no parameter.
class InPlaceEditing : public ::testing::TestWithParam<Qt::Key> {};

TEST_P(InPlaceEditing, TheEndingKeyKeepsTheTypedValueAsOneUndoableEdit)
{
    CellPlan p;
    p.paint();
    TestChart chart;
    chart.resize(400, 300);
    chart.show();
    TPMXTreeCell *c = p.cell(0);
    chart.startEditing(c);
    ASSERT_NE(chart.editor, nullptr) << "a text cell opens its control";
    QLineEdit *edit = p.type->edit();
    ASSERT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->parentWidget(), &chart);
    EXPECT_TRUE(c->Edited());
    // Laid over the cell's control area, two pixels out.
    const TRect A = c->controlArea();
    // The size grows by the same 2 by which the origin moves, so the right and bottom edges stay
    // on those of the area: (12, 11, 38, 29) gives an edit at (10, 9) that is 28 wide and 20 high.
    EXPECT_EQ(edit->geometry(), QRect(A.Left - 2, A.Top - 2, A.Width() + 2, A.Height() + 2));
    EXPECT_EQ(edit->text(), QStringLiteral("old"));
    // Select all, so that the typed text replaces "old"; without it the result would be "oldnew".
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("new"));
    QTest::keyClick(edit, GetParam());
    EXPECT_EQ(chart.editor, nullptr) << "editing ended";
    EXPECT_FALSE(edit->isVisible());
    EXPECT_FALSE(c->Edited());
    EXPECT_EQ(c->Text(), QStringLiteral("new"));
    EXPECT_EQ(chart.stack.UndoOperationCount(), 1);
    // The stop comes before the exit, so the value is already in the cell when the chart moves on.
    EXPECT_EQ(chart.events.front(), stopEditing);
    EXPECT_EQ(std::count(chart.events.begin(), chart.events.end(), treeCellExit), GetParam() == Qt::Key_Escape ? 0 : 1)
        << "Enter moves on, Esc does not";
    ASSERT_TRUE(chart.stack.undo());
    EXPECT_EQ(c->Text(), QStringLiteral("old"));
    ASSERT_TRUE(chart.stack.redo());
    EXPECT_EQ(c->Text(), QStringLiteral("new"));
    EXPECT_TREE_OK(*p.grid);
}

// Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter, so both are
// tried.
INSTANTIATE_TEST_SUITE_P(Keys, InPlaceEditing, ::testing::Values(Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape));

TEST(InPlaceEditing, LeavingTheControlEndsEditing)
{
    CellPlan p;
    p.paint();
    TestChart chart;
    chart.resize(400, 300);
    auto *other = new QLineEdit(&chart);
    other->move(300, 250);
    chart.show();
    QApplication::setActiveWindow(&chart);
    // Qt gives a widget the keyboard focus only in the active window, and this test depends on
    // real focus changes.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chart));
    TPMXTreeCell *c = p.cell(1);
    chart.startEditing(c);
    QLineEdit *edit = p.type->edit();
    EXPECT_EQ(edit->text(), QStringLiteral(" ")) << "an empty cell shows a single blank";
    // The edit has to hold the focus first; otherwise giving it to the other widget would take
    // nothing away and the edit would stay open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    QTest::keyClicks(edit, QStringLiteral("x"));
    other->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart.editor == nullptr; }));
    // The blank shown for the empty cell is ordinary text in the edit, so it stays in front of the
    // typed "x".
    EXPECT_EQ(c->Text(), QStringLiteral(" x"));
    EXPECT_EQ(chart.stack.UndoOperationCount(), 1);
    // Focus going to the control's own popup does not end editing.
    chart.startEditing(p.cell(0));
    ASSERT_NE(chart.editor, nullptr);
    // Sent by hand with the popup reason, which is what the handler has to look at; the real focus
    // does not move.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(edit, &popup);
    EXPECT_NE(chart.editor, nullptr);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(chart.stack.UndoOperationCount(), 1) << "the text left as it was records nothing";
}

// A control made of several widgets: a key typed in a child reaches the
// key handler once, moving the focus between the children is not leaving
// the control, moving it outside is.
TEST(InPlaceEditing, HandlersCoverTheWidgetsInsideTheControl)
{
    // Records the calls in place of acting on them, so the handlers can be tested without a cell,
    // an edit or a controller. Key comes by reference, and leaving it unchanged lets the character
    // through to the widget.
    struct CountingEditor : TPMXTreeCellEditor {
        void ControlKeyPress(QWidget *Sender, QChar &Key) override
        {
            keys.push_back(Key);
            senders.push_back(Sender);
        }
        void ControlExit(QWidget *Sender) override { exits.push_back(Sender); }
        std::vector<QChar> keys;
        std::vector<QWidget *> senders;
        std::vector<QWidget *> exits;
    };
    QWidget window;
    auto *panel = new QWidget(&window);
    auto *first = new QLineEdit(panel);
    auto *second = new QLineEdit(panel);
    second->move(0, 30);
    auto *outside = new QLineEdit(&window);
    outside->move(0, 100);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Declared after the window, so the editor is destroyed before the widgets it watches.
    CountingEditor e;
    e.installKeyHandler(panel);
    e.installExitHandler(panel);
    first->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(first, Qt::Key_X);
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_EQ(e.keys, (std::vector<QChar>{QLatin1Char('x'), QChar(27)}));
    // The sender is the widget the handler was installed on, although the child received the keys.
    EXPECT_EQ(e.senders, (std::vector<QWidget *>{panel, panel}));
    EXPECT_EQ(first->text(), QStringLiteral("x")) << "other keys pass on";
    // The focus leaves one child for another inside the same panel, so no exit may be recorded;
    // the single exit comes with the move to the outside field.
    second->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(e.exits.empty());
    outside->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(e.exits, (std::vector<QWidget *>{panel}));
}

// Enter moves on to the next cell of the column at once, while the
// finished editor is still alive: the next Enter ends the new edit once.
TEST(InPlaceEditing, AFinishedEditorNoLongerAnswersTheControl)
{
    CellPlan p;
    p.paint();
    TestChart chart;
    chart.resize(400, 300);
    chart.show();
    chart.keepFinished = true;
    bool movedOn = false;
    chart.onExit = [&] {
        // The second Enter raises treeCellExit as well; without this guard it would open the cell
        // again and the test would not end with a finished edit.
        if (!movedOn) {
            movedOn = true;
            chart.startEditing(p.cell(1));
        }
    };
    chart.startEditing(p.cell(0));
    // Both cells are edited in this one widget, so a finished editor still listening to it would
    // answer the second Enter too.
    QLineEdit *edit = p.type->edit();
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(movedOn);
    ASSERT_NE(chart.editor, nullptr) << "the next cell is edited";
    ASSERT_EQ(chart.retired.size(), 1u);
    QTest::keyClick(edit, Qt::Key_Return);
    // One of each per Enter. An answer from the retired editor would make it three.
    EXPECT_EQ(std::count(chart.events.begin(), chart.events.end(), stopEditing), 2);
    EXPECT_EQ(std::count(chart.events.begin(), chart.events.end(), treeCellExit), 2);
    // The empty cell took its blank; "old", left as it was, records nothing.
    EXPECT_EQ(chart.stack.UndoOperationCount(), 1);
}

TEST(InPlaceEditing, AReadOnlyColumnOpensNothing)
{
    CellPlan p;
    p.paint();
    // Set after the paint, so the cell has its control area and only the read-only flag keeps the
    // edit from opening.
    p.type->setReadOnly(true);
    TestChart chart;
    chart.show();
    chart.startEditing(p.cell(0));
    EXPECT_EQ(chart.editor, nullptr) << "modal at once: nothing to finish";
    EXPECT_FALSE(p.type->edit()->isVisible());
    EXPECT_FALSE(p.cell(0)->Edited());
    EXPECT_EQ(chart.stack.UndoOperationCount(), 0);
    EXPECT_EQ(p.cell(0)->Text(), QStringLiteral("old"));
}

TEST(InPlaceEditing, TheBaseCellEditsNothing)
{
    CellPlan p;
    // The cell has a row but no type, so there is no control that an edit could open.
    auto cell = TPMXTreeCell::Create(pmxTreeCellClass<TPMXTreeCell>(), p.rowSettings, p.colSettings, nullptr, p.row(0));
    std::unique_ptr<TPMXObjectEditorIntf> e = cell->CreateEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->edit(cell.get()), nullptr);
    EXPECT_TRUE(e->IsModal());
    TPMXTreeCellEditor bare;
    // This editor was never given a cell to edit, and asking it whether it is modal throws instead
    // of returning a default.
    EXPECT_THROW(bare.IsModal(), EPMXTreeAssertion);
}

} // namespace
