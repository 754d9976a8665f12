// What one change through the chart controller leaves behind, on the
// offscreen platform: every gesture undoes and redoes the stored plan byte
// for byte, a change without an undo entry still marks the plan unsaved
// (and an edit that changes nothing records nothing), and each event of
// the data source fires once, whether a change method or the mouse made
// the change.

#include "ControllerPlan.h"

#include "pmxBarConnection.h"
#include "pmxGanttRow.h"
#include "pmxImageBar.h"
#include "pmxTaskBar.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeOperations.h"
#include "pmxTreeSimpleTextCell.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace tarveno;

// ---------------------------------------------------------------------------
// Undo through the file: a gesture, undone, leaves the stored plan byte for
// byte as it was; redone, as the gesture left it.

namespace {

QByteArray savedPlan(TPMXDataSource &ds, const QString &path)
{
    EXPECT_TRUE(ds.SaveToMedia(QStringLiteral("file://") + path));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

TEST(ControllerUndo, EveryGestureUndoesAndRedoesThroughTheFile)
{
    struct Gesture {
        const char *name;
        std::function<void(ControlPlan &, TPMXGanttBar *bar, TPMXGanttBar *other, TPMXGanttBar *picture)> run;
    };
    const Gesture gestures[] = {
        {"drag a task bar", [](ControlPlan &p, TPMXGanttBar *bar, TPMXGanttBar *, TPMXGanttBar *) {
             p.dragTo(centre(bar), centre(bar) + QPoint(2 * p.colW(), p.top(2) - p.top(0)));
         }},
        {"drag a picture bar to another height", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *, TPMXGanttBar *pic) {
             p.dragTo(centre(pic), centre(pic) + QPoint(p.colW(), 6));
         }},
        {"drag with the bars snapped together", [](ControlPlan &p, TPMXGanttBar *bar, TPMXGanttBar *, TPMXGanttBar *) {
             p.table().setSnapBarsTogether(true);
             p.dragTo(centre(bar), centre(bar) + QPoint(3 * p.colW(), p.top(2) - p.top(0)));
         }},
        {"resize at the right end", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *other, TPMXGanttBar *) {
             const TRect r = other->getDrawer(vtGanttGraph)->getRect();
             const QPoint from(r.Right - 3, (r.Top + r.Bottom) / 2);
             p.dragTo(from, from + QPoint(5 * p.colW(), 0));
         }},
        {"Ctrl-press for a new bar", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *, TPMXGanttBar *) {
             const QPoint at(p.xOf(kMonday + 8) + 10, p.mid(1));
             p.press(at, Qt::ControlModifier);
             QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::NoModifier, at);
         }},
        {"Shift-drag for a dependency", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *other, TPMXGanttBar *) {
             p.dragTo(centre(other), centre(p.table().getRow(1)->GetBarInRow(0)), Qt::ShiftModifier, 6);
         }},
    };
    for (const Gesture &g : gestures) {
        SCOPED_TRACE(g.name);
        QTemporaryDir dir;
        ControlPlan p(4);
        p.table().getRow(3)->setHeight(60);
        TPMXGanttBar *bar = p.addBar(0, kMonday + 1, kMonday + 3);
        TPMXGanttBar *other = p.addBar(2, kMonday + 5, kMonday + 7);
        p.addBar(1, kMonday + 11, kMonday + 12);
        auto *pic = p.ds->objects().make<TPMXImageBar>(kMonday + 2, kMonday + 4, 3);
        p.table().getRow(3)->AddBar(pic);
        pic->setVerticalRowOffset(4);
        p.doc().addConnection(p.ds->objects().make<TPMXBarConnection>(bar, other, pmxConnFS, &p.doc()));
        p.w->Paint();

        const QByteArray before = savedPlan(*p.ds, dir.filePath("before.ini"));
        g.run(p, bar, other, pic);
        ASSERT_EQ(p.undo().UndoOperationCount(), 1) << "one entry a gesture";
        const QByteArray after = savedPlan(*p.ds, dir.filePath("after.ini"));
        EXPECT_NE(after, before) << "the gesture changed the plan";
        ASSERT_TRUE(p.undo().undo());
        EXPECT_EQ(savedPlan(*p.ds, dir.filePath("undone.ini")), before);
        ASSERT_TRUE(p.undo().redo());
        EXPECT_EQ(savedPlan(*p.ds, dir.filePath("redone.ini")), after);
    }
}

// ---------------------------------------------------------------------------
// The unsaved mark: a change that leaves no undo entry marks the plan as
// changed; an edit that changes nothing records nothing and leaves the mark
// as it was.

namespace {

// The plan of ControlPlan with a text column (the last) holding `texts`
// from row 0 on, and group 1 holding rows 2 and 3 when `group`; the plan
// then counts as saved.
void addTexts(ControlPlan &p, const std::vector<QString> &texts, bool group = false)
{
    ASSERT_TRUE(p.ds->ColumnAppend(p.ds->objects().make<TPMXTreeSimpleTextCellType>()));
    if (group) {
        ASSERT_TRUE(p.ds->RowChildInsert(1));
        ASSERT_TRUE(p.ds->RowChildInsert(1));
    }
    TPMXTreeGrid *tree = p.doc().tree();
    for (int r = 0; r < int(texts.size()) && r < tree->rowsCount(); ++r)
        tree->getCell(r, tree->colsCount() - 1)->SetText(texts[r]);
    p.ds->clearUndoRedoStack();
    p.ds->setModified(false);
    p.w->Paint();
}

QString textOf(ControlPlan &p, int row)
{
    TPMXTreeGrid *tree = p.doc().tree();
    return tree->getCell(row, tree->colsCount() - 1)->Text();
}

// Edits the text of `row` as a user does: the cell focused, Return, the
// editor's text replaced by `typed` unless it is null, Return.
void editText(ControlPlan &p, int row, const QString &typed)
{
    TPMXTreeGrid *tree = p.doc().tree();
    tree->setCellFocusing(true);
    tree->focus(row);
    tree->FocusCell(row, tree->colsCount() - 1);
    p.key(Qt::Key_Return);
    ASSERT_NE(p.w->ActiveEditor(), nullptr);
    QLineEdit *line = nullptr;
    for (QLineEdit *e : p.w->findChildren<QLineEdit *>())
        if (e->isVisible())
            line = e;
    ASSERT_NE(line, nullptr);
    if (!typed.isNull()) {
        line->selectAll();
        QTest::keyClicks(line, typed);
    }
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(p.w->ActiveEditor(), nullptr);
}

// The splitter between the tree and the chart, pointed at.
QPoint splitter(ControlPlan &p)
{
    const TPMXHorizontalResizer *r = p.doc().tree()->resizer();
    EXPECT_NE(r, nullptr);
    const QPoint at(r ? r->topX() : 0, p.mid(1));
    p.hover(at - QPoint(0, 1));
    p.hover(at);
    EXPECT_NE(dynamic_cast<TPMXTreeGridResizer *>(p.w->PointedObject()), nullptr);
    return at;
}

} // namespace

TEST(ControllerUnsaved, ChangesWithoutAnUndoEntryMarkThePlanAndEditsThatChangeNothingRecordNothing)
{
    const struct {
        const char *name;
        std::function<void(ControlPlan &)> run;
        int entries;
        bool modified;
        QString text; // of row 1 afterwards
    } cases[] = {
        {"Ctrl+B switches the working days", [](ControlPlan &p) { p.key(Qt::Key_B, Qt::ControlModifier); }, 0,
         true, QStringLiteral("b")},
        {"Left collapses the focused group, Right expands it",
         [](ControlPlan &p) {
             p.doc().tree()->setCellFocusing(false);
             p.doc().tree()->focus(1);
             p.key(Qt::Key_Left);
             EXPECT_FALSE(p.table().getRow(2)->IsVisible());
             p.ds->setModified(false);
             p.key(Qt::Key_Right);
             EXPECT_TRUE(p.table().getRow(2)->IsVisible());
         },
         0, true, QStringLiteral("b")},
        {"the splitter dragged",
         [](ControlPlan &p) {
             const QPoint at = splitter(p);
             const int width = p.doc().tree()->width();
             p.dragTo(at, at + QPoint(40, 0));
             EXPECT_NE(p.doc().tree()->width(), width);
         },
         0, true, QStringLiteral("b")},
        {"the splitter double-clicked",
         [](ControlPlan &p) {
             const QPoint at = splitter(p);
             const int width = p.doc().tree()->width();
             QTest::mouseDClick(p.w.get(), Qt::LeftButton, Qt::NoModifier, at);
             EXPECT_NE(p.doc().tree()->width(), width);
         },
         0, true, QStringLiteral("b")},
        {"the splitter pressed and released where it is",
         [](ControlPlan &p) {
             const QPoint at = splitter(p);
             QTest::mousePress(p.w.get(), Qt::LeftButton, Qt::NoModifier, at);
             QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::NoModifier, at);
         },
         0, false, QStringLiteral("b")},
        {"Down moves the focus", [](ControlPlan &p) { p.key(Qt::Key_Down); }, 0, false, QStringLiteral("b")},
        {"a text edited and left as it was", [](ControlPlan &p) { editText(p, 1, QString()); }, 0, false,
         QStringLiteral("b")},
        {"a text typed anew as it was", [](ControlPlan &p) { editText(p, 1, QStringLiteral("b")); }, 0, false,
         QStringLiteral("b")},
        {"an empty text edited takes a blank, which undo takes back",
         [](ControlPlan &p) {
             editText(p, 3, QString());
             EXPECT_EQ(textOf(p, 3), QStringLiteral(" "));
             EXPECT_TRUE(p.ds->isModified());
             p.key(Qt::Key_Z, Qt::ControlModifier);
         },
         0, false, QStringLiteral("b")},
        {"a text left as it was after an undo keeps the redo",
         [](ControlPlan &p) {
             editText(p, 1, QStringLiteral("x"));
             p.key(Qt::Key_Z, Qt::ControlModifier);
             editText(p, 1, QString());
             EXPECT_EQ(p.undo().RedoOperationCount(), 1);
         },
         0, false, QStringLiteral("b")},
        {"a text changed", [](ControlPlan &p) { editText(p, 1, QStringLiteral("x")); }, 1, true,
         QStringLiteral("x")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool told = false;
        ControlPlan p(3);
        // Rows 0, group 1 (with 2 and 3), 4; row 3 without text.
        addTexts(p, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QString(), QStringLiteral("e")},
                 true);
        ASSERT_FALSE(p.ds->isModified());
        QObject::connect(p.ds.get(), &TPMXDataSource::modifiedChanged, [&](bool m) { told = m; });
        c.run(p);
        EXPECT_EQ(p.undo().UndoOperationCount(), c.entries);
        EXPECT_EQ(p.ds->isModified(), c.modified);
        EXPECT_EQ(told, c.modified);
        EXPECT_EQ(textOf(p, 1), c.text);
        EXPECT_EQ(textOf(p, 3), QString());
    }
}

// A text edited in a tree sorted by it, with the cell's editor: the rows
// are sorted again, one undo puts them back and the old text, one redo
// sorts them as the edit did; the stored plan is byte for byte what it was
// each time, and undoing back to the save clears the mark.
TEST(ControllerUnsaved, ATextEditedInASortedTreeUndoesAndRedoesThroughTheFile)
{
    for (const TPMXSortOrder order : {sortAscending, sortDescending}) {
        SCOPED_TRACE(order == sortAscending ? "ascending" : "descending");
        QTemporaryDir dir;
        ControlPlan p(4);
        addTexts(p, {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("b")});
        p.addBar(1, kMonday + 1, kMonday + 3); // with "a"
        TPMXTreeGrid *tree = p.doc().tree();
        ASSERT_TRUE(p.undo().doOperation(pmxops::sortRows(tree, tree->colsCount() - 1, order)));
        const int a = order == sortAscending ? 0 : 3;
        ASSERT_EQ(textOf(p, a), QStringLiteral("a"));
        // The cell focused, as the click that picks it does (kept with the
        // plan, not undone).
        tree->setCellFocusing(true);
        tree->focus(a);
        tree->FocusCell(a, tree->colsCount() - 1);
        // Drawn first, so that the numbers and dates the tree shows are
        // those of the rows' order.
        auto saved = [&](const char *name) {
            p.w->Paint();
            return savedPlan(*p.ds, dir.filePath(QString::fromLatin1(name)));
        };
        const QByteArray before = saved("before.ini");
        ASSERT_FALSE(p.ds->isModified());

        editText(p, a, QStringLiteral("z"));
        ASSERT_EQ(p.undo().UndoOperationCount(), 2);
        const int z = order == sortAscending ? 3 : 0;
        EXPECT_EQ(textOf(p, z), QStringLiteral("z"));
        EXPECT_EQ(p.table().getRow(z)->GetBarCount(), 1) << "the bar goes with its row";
        EXPECT_TRUE(p.ds->isModified());
        const QByteArray after = saved("after.ini");
        EXPECT_NE(after, before);

        ASSERT_TRUE(p.undo().undo());
        EXPECT_EQ(textOf(p, a), QStringLiteral("a"));
        EXPECT_TRUE(saved("undone.ini") == before) << "undone";
        ASSERT_TRUE(p.undo().redo());
        EXPECT_EQ(textOf(p, z), QStringLiteral("z"));
        EXPECT_TRUE(saved("redone.ini") == after) << "redone";
        ASSERT_TRUE(p.undo().undo());
        EXPECT_TRUE(p.ds->isModified()) << "saved with the edit";
        ASSERT_TRUE(p.undo().redo());
        EXPECT_FALSE(p.ds->isModified());
    }
}

// ---------------------------------------------------------------------------
// Every event of the data source fires once for one change, whether a
// change method or the mouse made it.

namespace {

// Counts each event of the data source by name.
struct EventCounts {
    explicit EventCounts(TPMXDataSource &ds)
    {
        auto bar = [this](const char *n) { return [this, n](TPMXGanttBar *) { ++count[n]; }; };
        auto before = [this](const char *n) { return [this, n](TPMXGanttBar *, bool &) { ++count[n]; }; };
        auto link = [this](const char *n) { return [this, n](TPMXBarConnection *) { ++count[n]; }; };
        auto beforeLink = [this](const char *n) { return [this, n](TPMXBarConnection *, bool &) { ++count[n]; }; };
        ds.OnBeforeBarAdd = before("beforeAdd");
        ds.OnAfterBarAdd = bar("afterAdd");
        ds.OnBeforeBarDelete = before("beforeDelete");
        ds.OnAfterBarDelete = bar("afterDelete");
        ds.OnBeforeBarMove = before("beforeMove");
        ds.OnAfterBarMove = bar("afterMove");
        ds.OnGanttBarMove = [this](TPMXGanttBar *, int, TDateTime, bool &) { ++count["ganttMove"]; };
        ds.OnBeforeBarResize = before("beforeResize");
        ds.OnAfterBarResize = bar("afterResize");
        ds.OnBarResize = [this](TPMXGanttBar *, double, int, bool, bool &) { ++count["barResize"]; };
        ds.OnBeforeConnectionAdd = beforeLink("beforeConnAdd");
        ds.OnAfterConnectionAdd = link("afterConnAdd");
        ds.OnBeforeConnectionDelete = beforeLink("beforeConnDelete");
        ds.OnAfterConnectionDelete = link("afterConnDelete");
    }
    std::map<std::string, int> count;
};

} // namespace

TEST(ControllerEvents, EachEventFiresOnceByMethodAndByMouse)
{
    using Counts = std::map<std::string, int>;
    struct Case {
        const char *name;
        std::function<void(ControlPlan &, TPMXGanttBar *a, TPMXGanttBar *b)> change;
        Counts fired;
    };
    // a (row 0) is linked to b (row 2); a move takes a's link out and puts
    // it back.
    const Counts move{{"beforeMove", 1}, {"ganttMove", 1}, {"afterMove", 1}, {"beforeConnDelete", 1},
                      {"afterConnDelete", 1}, {"beforeConnAdd", 1}, {"afterConnAdd", 1}};
    const Counts resize{{"beforeResize", 1}, {"barResize", 1}, {"afterResize", 1}};
    const Counts add{{"beforeAdd", 1}, {"afterAdd", 1}};
    const Counts link{{"beforeConnAdd", 1}, {"afterConnAdd", 1}};
    const Case cases[] = {
        {"BarMove", [](ControlPlan &p, TPMXGanttBar *a, TPMXGanttBar *) { p.ds->BarMove(a, kMonday + 2, 1); }, move},
        {"drag", [](ControlPlan &p, TPMXGanttBar *a, TPMXGanttBar *) {
             p.dragTo(centre(a), centre(a) + QPoint(p.colW(), p.top(1) - p.top(0)));
         }, move},
        {"BarResize", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *b) { p.ds->BarResize(b, 1, 0, true); }, resize},
        {"resize drag", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *b) {
             const TRect r = b->getDrawer(vtGanttGraph)->getRect();
             const QPoint from(r.Right - 3, (r.Top + r.Bottom) / 2);
             p.dragTo(from, from + QPoint(p.colW(), 0));
         }, resize},
        {"BarAdd", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *) {
             p.ds->BarAdd(p.ds->objects().make<TPMXTaskBar>(kMonday + 8, kMonday + 9, 1), 1);
         }, add},
        {"Ctrl-press", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *) {
             const QPoint at(p.xOf(kMonday + 8) + 10, p.mid(1));
             p.press(at, Qt::ControlModifier);
             QTest::mouseRelease(p.w.get(), Qt::LeftButton, Qt::NoModifier, at);
         }, add},
        {"ConnectionAdd", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *b) {
             TPMXGanttBar *c = p.table().getRow(3)->GetBarInRow(0);
             p.ds->ConnectionAdd(p.ds->objects().make<TPMXBarConnection>(b, c, pmxConnFS, &p.doc()));
         }, link},
        {"Shift-drag", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *b) {
             p.dragTo(centre(b), centre(p.table().getRow(3)->GetBarInRow(0)), Qt::ShiftModifier, 6);
         }, link},
        {"BarDelete", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *) {
             p.ds->BarDelete(p.table().getRow(3)->GetBarInRow(0));
         }, Counts{{"beforeDelete", 1}, {"afterDelete", 1}}},
        {"Delete key", [](ControlPlan &p, TPMXGanttBar *, TPMXGanttBar *) {
             p.hover(centre(p.table().getRow(3)->GetBarInRow(0)));
             p.key(Qt::Key_Delete);
         }, Counts{{"beforeDelete", 1}, {"afterDelete", 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControlPlan p(4);
        TPMXGanttBar *a = p.addBar(0, kMonday + 1, kMonday + 2);
        TPMXGanttBar *b = p.addBar(2, kMonday + 4, kMonday + 6);
        p.addBar(3, kMonday + 10, kMonday + 11);
        p.doc().addConnection(p.ds->objects().make<TPMXBarConnection>(a, b, pmxConnFS, &p.doc()));
        p.w->Paint();
        EventCounts events(*p.ds);
        c.change(p, a, b);
        EXPECT_EQ(p.undo().UndoOperationCount(), 1);
        EXPECT_EQ(events.count, c.fired);
    }
}
