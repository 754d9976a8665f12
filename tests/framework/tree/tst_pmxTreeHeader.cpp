// The column header: sort clicks through the undo stack, the column handle
// (drag to move a column), the width handle, the filter button and the
// column filter's check list, persistence.

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include "Canvas.h"
#include "IniFile.h"
#include "DocumentSeams.h"
#include "pmxController.h"
#include "pmxPlanKinds.h"
#include "pmxTreeOperations.h"
#include "TreeGridTestSupport.h"
#include "TreeInvariants.h"
#include "pmxCanvasVC.h"
#include "pmxFilterCheckList.h"
#include "pmxLocalization.h"
#include "pmxMedia.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeHeaderFilterEditor.h"
#include "pmxTreeRowsResizePane.h"

using namespace tarveno;

namespace {

// The image is declared before the canvas and the canvas before vc, so they are destroyed in
// reverse and the raw pointers handed from one to the next never outlive what they point to.
struct Paint {
    explicit Paint(int w = 800, int h = 300) : image(w, h, QImage::Format_RGB32)
    {
        SetCanvasTextAntialiasing(false);
        // A new QImage has undefined pixels, so the background is filled before anything is drawn
        // or sampled.
        image.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&image);
        vc = std::make_unique<TPMXCanvasVC>(canvas.get());
        vc->setVisibleArea(TRect(0, 0, w, h));
    }
    // QRgb keeps red in its high colour byte while TColor keeps it in the lowest, so the channels
    // are taken apart and packed again. A pixel with red FD, green C0 and blue 42 comes back as
    // 0x42C0FD and can be compared with a TColor constant directly.
    TColor at(int x, int y) const
    {
        const QRgb c = image.pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
    QImage image;
    std::unique_ptr<TCanvas> canvas;
    std::unique_ptr<TPMXCanvasVC> vc;
};

// Gives the filter editor a parent widget and nothing more. Both editor notices run into a Notify
// with an empty body, so nothing here ends an edit and the test has to call FinishEditing itself.
class TTestController : public TPMXControllerIntf {
public:
    QWidget *getControl() override { return &widget; }
    void editorStopped() override { Notify(stopEditing, 0, 0); }
    void editorLeftCell(bool up) override { Notify(treeCellExit, up ? 1 : 0, 0); }
    void Notify(mouseEvent, int, int) {}
    TPMXDataSource *getDataSource() override { return nullptr; }
    QWidget widget;
};

// Columns c0, c1, c2 (sortable text) and c3 (base kind, not sortable), each
// 100 wide; columns start at x 26 (doc start 20 + pane 6). Three rows.
class HeaderTest : public ::testing::Test {
protected:
    // The columns come before the rows because addRow takes one text per existing column; a column
    // added later would leave the rows without a cell for it.
    void SetUp() override
    {
        seams.attach(*plan.doc);
        text = plan.make<TTestTextCellType>();
        for (int i = 0; i < 3; ++i)
            plan.addColumn(text, QString("c%1").arg(i), 100);
        plan.addColumn(plan.make<TPMXTreeCellType>(), "c3", 100);
        plan.addRow(nullptr, {"r0c0", "r0c1", "r0c2", "r0c3"});
        plan.addRow(nullptr, {"r1c0", "r1c1", "r1c2", "r1c3"});
        plan.addRow(nullptr, {"r2c0", "r2c1", "r2c2", "r2c3"});
    }
    TPMXTreeHeader &header() { return *plan.header; }
    TPMXTreeGrid &grid() { return *plan.grid; }
    // Looks up by current position, not by identity. After a move col(0) is a different column, so
    // a test that follows one column has to keep its pointer.
    TPMXTreeHeaderCell *col(int i) { return header().getHeaderCell(i); }
    QString order()
    {
        QStringList t;
        for (TPMXTreeHeaderCell *c : header().cells())
            t << c->title();
        return t.join(' ');
    }
    // One digit per column in list order, hidden columns included: 0 unsorted, 1 ascending, 2
    // descending. "0020" therefore means that only the third column is sorted, downwards.
    QString sortOrders()
    {
        QString s;
        for (TPMXTreeHeaderCell *c : header().cells())
            s += QString::number(int(c->sortOrder()));
        return s;
    }
    int undoCount() { return seams.stack.UndoOperationCount(); }

    // Declared ahead of the plan so that it is destroyed after it; the plan's document is attached
    // to these seams and its undo stack for the whole test.
    TreeGridSeams seams;
    TreePlan plan;
    TTestTextCellType *text = nullptr;
};

} // namespace

TEST_F(HeaderTest, HeightSortOrdersAndVisibleIndexes)
{
    // Both calls are judged by one check: a reading of 16 means that 0 was not stored and that 200
    // did not survive either. 199 is then taken as it is.
    header().setHeight(200);
    header().setHeight(0);
    EXPECT_EQ(header().height(), 16);
    header().setHeight(199);
    EXPECT_EQ(header().height(), 199);

    EXPECT_EQ(header().getSortColumn(), -1);
    EXPECT_EQ(header().getSortOrder(), sortNone);
    // Sorting c2 after c0 must clear c0, because at most one column carries a sort order;
    // getSortColumn and getSortOrder without an index report that single column.
    header().setSortOrder(0, sortAscending);
    header().setSortOrder(2, sortDescending);
    EXPECT_EQ(sortOrders(), "0020");
    EXPECT_EQ(header().getSortColumn(), 2);
    EXPECT_EQ(header().getSortOrder(), sortDescending);
    // With four columns the valid indexes are 0 to 3, so 4 is the first one outside. The lookups
    // throw on it, whereas inserting and deleting below answer false.
    EXPECT_THROW(header().getSortOrder(4), EPMXTreeAssertion);

    col(1)->setVisible(false);
    // Only visible columns are counted: with c1 hidden, c0 is 0, c1 has no place and gives -1, and
    // c2 moves up from 2 to 1.
    EXPECT_EQ(header().visibleIndex(1), -1);
    EXPECT_EQ(header().visibleIndex(2), 1);
    EXPECT_THROW(header().visibleIndex(4), EPMXTreeAssertion);

    EXPECT_FALSE(header().insertHeaderCell(9, col(0)));
    EXPECT_FALSE(header().deleteHeaderCell(4));
}

TEST_F(HeaderTest, ClicksCycleTheSortOrderOneUndoEntryEach)
{
    // The x values are positions in the chart, where c0 covers 26 to 126. Three clicks inside it
    // go from unsorted to ascending, descending and back to unsorted, and each click adds its own
    // undo entry.
    pmxops::sortByClick(&header(), 60);
    EXPECT_EQ(sortOrders(), "1000");
    pmxops::sortByClick(&header(), 126); // the column's right edge still belongs to it
    EXPECT_EQ(sortOrders(), "2000");
    pmxops::sortByClick(&header(), 30);
    EXPECT_EQ(sortOrders(), "0000");
    EXPECT_EQ(undoCount(), 3);
    ASSERT_TRUE(seams.stack.undo());
    EXPECT_EQ(sortOrders(), "2000");

    // Another column starts ascending; the sorted one shows unsorted.
    pmxops::sortByClick(&header(), 26 + 250);
    // The click at 276 falls in c2, which covers 226 to 326. The undo before it had left c0
    // descending, so this also shows that the old sort column is cleared.
    EXPECT_EQ(sortOrders(), "0010");

    // The count is taken here and compared afterwards, so the check does not depend on how many
    // entries the earlier clicks and the undo left.
    const int entries = undoCount();
    pmxops::sortByClick(&header(), 26 + 350); // c3 cannot be sorted
    pmxops::sortByClick(&header(), 26 + 450); // right of the last column
    EXPECT_EQ(undoCount(), entries);
    EXPECT_EQ(sortOrders(), "0010");

    // Hidden columns are skipped: x in c1's place now hits c2.
    col(1)->setVisible(false);
    // With c1 hidden c2 covers 126 to 226, so x 176 hits it. It was already ascending, hence this
    // click turns it to descending instead of starting over.
    pmxops::sortByClick(&header(), 26 + 150);
    EXPECT_EQ(sortOrders(), "0020");
}

TEST_F(HeaderTest, DroppingAColumnHandleMovesTheColumn)
{
    // No operation is made for a move onto the same index, nor when the source or the target index
    // is outside 0 to 3.
    EXPECT_EQ(pmxops::moveCell(&header(), 1, 1), nullptr);
    EXPECT_EQ(pmxops::moveCell(&header(), 4, 0), nullptr);
    EXPECT_EQ(pmxops::moveCell(&header(), 0, 4), nullptr);

    // The arguments are left edge, top and height. Each handle starts on the right edge of the one
    // before and ends 99 pixels further: c0 runs from 26 to 125, c1 from 125 to 224, both from 25
    // down to 25 + 16 = 41.
    header().rebuildClickers(26, 25, 16);
    ASSERT_EQ(header().clickers().size(), 4u);
    EXPECT_EQ(header().clickers()[1]->myRect, TRect(125, 25, 224, 41));
    TPMXHeaderHalo *c0 = header().clickers()[0].get();
    // Kept as a pointer because the column's index changes with the move; its new index is looked
    // up again to find the row's cell.
    TPMXTreeHeaderCell *first = col(0);

    // 250 lies in the left part of c2 (226 to 326), and c0 lands directly before c2. 600 is beyond
    // the last column's end at 426, so c0 goes to the end.
    struct Case {
        int dropX;
        const char *after;
    } cases[] = {{250, "c1 c0 c2 c3"}, {600, "c1 c2 c3 c0"}};
    for (const Case &k : cases) {
        // The first argument is the distance dragged and the later pair the drop point, so every
        // drag begins at x 60, inside c0. A drop at 250 is a shift of 190.
        auto op = pmxops::handleMove(c0, k.dropX - 60, 0, 0, k.dropX, 30);
        ASSERT_NE(op, nullptr) << k.dropX;
        ASSERT_TRUE(op->perform());
        EXPECT_EQ(order(), k.after);
        // The rows' cells moved with the column.
        EXPECT_EQ(grid().getCellStringValue(1, header().getHeaderCellIndex(first)), "r1c0");
        EXPECT_TREE_OK(grid());
        // Undoing inside the loop gives the next case the same starting order, with c0 in front
        // again.
        ASSERT_TRUE(op->undo());
        EXPECT_EQ(order(), "c0 c1 c2 c3");
        EXPECT_EQ(grid().getCellStringValue(1, 0), "r1c0");
    }

    // Dropped on its own column: a click (the sort is recorded, no move).
    EXPECT_EQ(pmxops::handleMove(c0, 10, 0, 0, 70, 30), nullptr);
    EXPECT_EQ(sortOrders(), "1000");
    // The moves above were performed and undone directly, not through the stack, so the single
    // entry is the sort made by the click.
    EXPECT_EQ(undoCount(), 1);
}

TEST_F(HeaderTest, ColumnOutlineStaysInsideTheTree)
{
    // The document's tree is 200 wide; the indicator pane 6.
    header().rebuildClickers(26, 25, 16);
    TPMXHeaderHalo *h = header().clickers()[0].get();
    EXPECT_TRUE(h->processDragging());
    TRect r = h->getOutline();
    EXPECT_EQ(r, TRect(26, 25, 125, 41));
    // The vertical shift of 9 is ignored; a column outline only slides sideways, and its top stays
    // at 25.
    r = h->nextOutline(r, 50, 9);
    EXPECT_EQ(r, TRect(76, 25, 175, 41));
    // A further 50 would put the right edge at 225, past 20 + 200 = 220. The outline stays put and
    // the refused distance is kept in skipShift.
    r = h->nextOutline(r, 50, 0); // would leave the tree: held back
    EXPECT_EQ(r, TRect(76, 25, 175, 41));
    EXPECT_EQ(h->skipShift, 50);
    // The new shift is added to the refused one, 50 - 30 = 20, so the outline goes from 76 to 96
    // and follows the mouse again without a jump.
    r = h->nextOutline(r, -30, 0); // catches up with what was held back
    EXPECT_EQ(r, TRect(96, 25, 195, 41));
    EXPECT_EQ(h->skipShift, 0);
    r = h->nextOutline(r, -100, 0); // left of the indicator pane: held back
    EXPECT_EQ(r, TRect(96, 25, 195, 41));
    EXPECT_EQ(h->skipShift, -100);
    // A new drag starts with no refused distance; the -100 left from the last step would otherwise
    // shift its first outline.
    EXPECT_TRUE(h->processDragging());
    EXPECT_EQ(h->skipShift, 0);
}

TEST_F(HeaderTest, WidthHandleGivesAnUndoableResize)
{
    std::vector<std::pair<TPMXTreeHeaderCell *, int>> fired;
    TTestDocumentEvents events;
    events.onTreeColumnResize = [&](TPMXTreeHeaderCell *c, int w) { fired.push_back({c, w}); };
    plan.doc->setEvents(&events);
    TPMXTreeHeaderCellResizer *r = col(1)->resizer();
    // A shift of -95 would leave a width of 5, which is refused. -94 leaves 6, the narrowest width
    // accepted here, and the vertical shift of 3 beside it has no effect.
    EXPECT_EQ(pmxops::handleMove(r, -95, 0, 0, 0, 0), nullptr);
    auto op = pmxops::handleMove(r, -94, 3, 0, 0, 0);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->document(), plan.doc.get());
    // Dragging only creates the operation. The width is still 100 until the stack carries it out.
    EXPECT_EQ(col(1)->getWidth(), 100);
    // Ownership goes to the stack here, so whatever is checked on op itself has to come before
    // this line.
    ASSERT_TRUE(seams.stack.doOperation(std::move(op)));
    EXPECT_EQ(col(1)->getWidth(), 6);
    ASSERT_TRUE(seams.stack.undo());
    EXPECT_EQ(col(1)->getWidth(), 100);
    // The event fires for the undo as well as for the resize, each time with the width that has
    // just been set.
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0], std::make_pair(col(1), 6));
    EXPECT_EQ(fired[1], std::make_pair(col(1), 100));

    EXPECT_EQ(r->cursorOver(), crHSplit);
    EXPECT_TRUE(r->changeCursorDragging());
}

TEST_F(HeaderTest, FilterButtonNeedsRoomAndFollowsItsState)
{
    // These are the limits from both sides: the button needs a column wider than 50 and a header
    // higher than 16.
    struct Case {
        int width, headerHeight;
        bool button;
    } cases[] = {{50, 20, false}, {51, 20, true}, {100, 16, false}, {100, 17, true}};
    for (const Case &k : cases) {
        TPMXTreeHeaderFilterArea *area = col(0)->HeaderFilterArea;
        // A marker rectangle that drawing replaces only when it places a button. All cases share
        // one area, so it must be put back each time or the previous case's rectangle would count
        // as a hit.
        area->setRect(TRect(-1, -1, -1, -1));
        area->setVisibleState(1);
        col(0)->setWidth(k.width);
        header().setHeight(k.headerHeight);
        Paint p;
        header().getDrawer(vtGanttGraph)->Draw(*p.vc);
        EXPECT_EQ(area->rect() != TRect(-1, -1, -1, -1), k.button) << k.width << " x " << k.headerHeight;
    }

    // Open: filled $42C0FD; hit test on the button, right edge excluded.
    TPMXTreeHeaderFilterArea *area = col(0)->HeaderFilterArea;
    // The last case left the column 100 wide and the header 17 high, so there is room for the
    // button here.
    area->setVisibleState(3);
    Paint p;
    header().getDrawer(vtGanttGraph)->Draw(*p.vc);
    const TRect B = area->rect();
    EXPECT_EQ(B.Width(), 20);
    EXPECT_EQ(p.at(B.Left + 2, B.Top + 2), TColor(0x42C0FD));
    TPMXDrawer *d = area->getDrawer(vtPertGraph);
    EXPECT_EQ(d, area->getDrawer(vtGanttGraph));
    EXPECT_EQ(d->locateObject(B.Left, B.Top), area);
    EXPECT_EQ(d->locateObject(B.Right, B.Top), nullptr);
    EXPECT_EQ(header().getDrawer(vtGanttGraph)->locateObject(B.Left + 1, B.Top + 1), area);
    EXPECT_TRUE(d->supportsHighlighting());
    // Highlighting overwrites the state instead of remembering it: the open state 3 becomes 2, and
    // switching the highlight off gives 1, not 3.
    d->setHighlighted(true);
    EXPECT_EQ(area->VisibleState(), 2);
    d->setHighlighted(false);
    EXPECT_EQ(area->VisibleState(), 1);

    // Hidden (state 0): no button is hit.
    area->setVisibleState(0);
    EXPECT_EQ(d->locateObject(B.Left, B.Top), nullptr);
}

TEST_F(HeaderTest, FilterListTextsAndRebuildingTheFilter)
{
    grid().getCell(0, 0)->SetText(" a");
    grid().getCell(1, 0)->SetText("A");
    grid().getCell(2, 0)->SetText("b");
    TPMXTreeHeaderFilterArea *area = col(0)->HeaderFilterArea;
    // Texts are trimmed and compared without regard to case, and the first spelling stays: " a"
    // and "A" share the entry "a".
    EXPECT_EQ(area->GetContentStrings(), (QStringList{"a", "b"}));
    const QStringList items = area->checkListItems();
    EXPECT_EQ(items, (QStringList{"Alles", "a", "b"}));
    // Without a filter nothing is checked, not even "Alles".
    EXPECT_EQ(area->initialChecks(items), (std::vector<bool>{false, false, false}));

    // Starts at a value that is neither a column index nor -1, so a callback that never came
    // cannot pass for one.
    int event = -5;
    grid().OnFilterSettingsChanged = [&](int c) { event = c; };
    // The checks run parallel to the items, so the third one stands for "b". Rows 0 and 1 both
    // disappear.
    area->OnClickContent(items, {false, false, true});
    EXPECT_TRUE(grid().TreeFilter.Active);
    EXPECT_EQ(grid().TreeFilter.ColID, 0);
    EXPECT_EQ(grid().TreeFilter.Values, QStringList{"b"});
    EXPECT_EQ(event, 0);
    EXPECT_TRUE(plan.row(0)->Hidden());
    EXPECT_TRUE(plan.row(1)->Hidden());
    EXPECT_FALSE(plan.row(2)->Hidden());
    EXPECT_TREE_OK(grid());
    // Opening the list again checks the filtered values.
    EXPECT_EQ(area->initialChecks(items), (std::vector<bool>{false, false, true}));
    // Another column's list checks nothing.
    EXPECT_EQ(col(1)->HeaderFilterArea->initialChecks({"Alles", "b"}), (std::vector<bool>{false, false}));

    // "Alles" clears the filter; so does unchecking everything.
    area->OnClickContent(items, {true, false, true});
    // The check on "b" was passed along with "Alles" and is ignored. No filter is reported as
    // column -1, both in the setting and to the callback.
    EXPECT_EQ(grid().TreeFilter.ColID, -1);
    EXPECT_EQ(event, -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(plan.row(i)->Hidden());
    // A filter is set again first, so that the empty selection after it has something to clear.
    area->OnClickContent(items, {false, true, false});
    EXPECT_TRUE(plan.row(2)->Hidden());
    area->OnClickContent(items, {false, false, false});
    EXPECT_FALSE(grid().TreeFilter.Active);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(plan.row(i)->Hidden());

    // A cell text "Alles" is a value like any other; only the first item
    // shows every row.
    grid().getCell(1, 0)->SetText("Alles");
    const QStringList withAlles = area->checkListItems();
    EXPECT_EQ(withAlles, (QStringList{"Alles", "a", "Alles", "b"}));
    // The choice goes by position: index 2 is the cell text and filters for it, while index 0,
    // with the same wording, would have cleared the filter.
    area->OnClickContent(withAlles, {false, false, true, false});
    EXPECT_EQ(grid().TreeFilter.Values, QStringList{"Alles"});
    EXPECT_TRUE(plan.row(0)->Hidden());
    EXPECT_FALSE(plan.row(1)->Hidden());
}

TEST_F(HeaderTest, FilterEditorShowsACheckListUnderTheButton)
{
    header().setHeight(20);
    TPMXTreeHeaderFilterArea *area = col(1)->HeaderFilterArea;
    area->setVisibleState(1);
    Paint p;
    // Drawing has to come first because it places the button, and the list is positioned from that
    // rectangle. The header height of 20 leaves room for the button.
    header().getDrawer(vtGanttGraph)->Draw(*p.vc);
    const TRect B = area->rect();

    TTestController controller;
    controller.widget.resize(800, 300);
    // Declared after the controller, so the editor is destroyed while the controller it was given
    // still exists.
    auto editor = area->CreateEditor();
    ASSERT_NE(dynamic_cast<TPMXTreeHeaderFilterAreaEditor *>(editor.get()), nullptr);
    EXPECT_FALSE(editor->IsModal());
    editor->SetController(&controller);
    // No operation is returned: the filter takes effect through the check marks, not through the
    // undo stack.
    EXPECT_EQ(editor->edit(area), nullptr);
    EXPECT_EQ(area->VisibleState(), 3);
    auto *list = qobject_cast<TPMXFilterCheckList *>(area->filterBox());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parentWidget(), &controller.widget);
    EXPECT_TRUE(list->isVisibleTo(&controller.widget));
    // The list is 100 wide and its right edge falls at B.Left + 24, which is 4 pixels beyond the
    // right edge of the 20 pixel wide button.
    EXPECT_EQ(list->geometry().left(), B.Left + 24 - 100);
    EXPECT_EQ(list->geometry().top(), B.Top + 18);
    EXPECT_EQ(list->width(), 100);
    EXPECT_EQ(list->items(), (QStringList{"Alles", "r0c1", "r1c1", "r2c1"}));

    // A check mark filters at once.
    list->item(2)->setCheckState(Qt::Checked);
    // Item 0 is "Alles", so item 2 is the text of the second row, and only that row stays.
    EXPECT_EQ(grid().TreeFilter.ColID, 1);
    EXPECT_EQ(grid().TreeFilter.Values, QStringList{"r1c1"});
    EXPECT_TRUE(plan.row(0)->Hidden());
    EXPECT_FALSE(plan.row(1)->Hidden());

    EXPECT_EQ(editor->FinishEditing(), nullptr);
    EXPECT_FALSE(list->isVisibleTo(&controller.widget));
    EXPECT_EQ(area->VisibleState(), 1);

    // Reopened: the filtered value is checked.
    editor->edit(area);
    // The pointer from the first opening is used again, so this relies on the list widget being
    // reused rather than created anew.
    EXPECT_EQ(list->checks(), (std::vector<bool>{false, false, true, false}));
    editor->FinishEditing();
}

TEST_F(HeaderTest, ChangingTheTypeReplacesTheColumnsCells)
{
    TPMXTreeCell *before = grid().getCell(1, 3);
    col(3)->SetDataType(col(3)->DataType());
    // Setting the type the column already has must leave the cells alone; comparing the pointers
    // shows that they were not rebuilt.
    EXPECT_EQ(grid().getCell(1, 3), before);
    col(3)->SetDataType(text);
    for (int r = 0; r < 3; ++r) {
        TPMXTreeCell *c = grid().getCell(r, 3);
        EXPECT_NE(dynamic_cast<TTestTextCell *>(c), nullptr) << r;
        // Replaced cells start empty: the old text "r1c3" is not carried over, while the
        // neighbouring column keeps its texts.
        EXPECT_EQ(c->Text(), "");
        EXPECT_EQ(c->DataType(), text);
    }
    EXPECT_EQ(grid().getCellStringValue(1, 2), "r1c2");

    EXPECT_GT(col(0)->getMaxWidth(), MeasureText(TFont(), "W").cx / 2);
    col(0)->setFontName("");
    // Without a font name there is nothing to measure with, and the width is 0.
    EXPECT_EQ(col(0)->getMaxWidth(), 0);
}

TEST(TreeHeaderStorage, KeysAndDefaults)
{
    // The file below has no title key, so the cell's title falls back to this text. It has to be
    // set before loading.
    SetRessourceString("autonumbercolumn", "Nr.");
    QTemporaryDir dir;
    TPMXINIFIle ini(dir.filePath("h.ini"));
    // Only the type and the references are written, an array being a count key plus one numbered
    // key per section name. What is left out shows the reader's defaults.
    ini.ini().WriteString("h", "typeID", "Tree Header");
    ini.ini().WriteString("h", "cells#count", "1");
    ini.ini().WriteString("h", "cells#0", "c");
    ini.ini().WriteString("c", "typeID", "Tree Header Cell");
    ini.ini().WriteString("c", "sortOrder", "2");
    TPMXEntityFactory f{pmxPlanKinds()};
    auto *h = dynamic_cast<TPMXTreeHeader *>(f.loadObject("h", ini, nullptr));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->height(), 16);
    EXPECT_EQ(h->bkColor(), TColor(0x02C56A31));
    EXPECT_EQ(h->lineColor(), clBlack);
    ASSERT_EQ(h->countCells(), 1);
    TPMXTreeHeaderCell *c = h->getHeaderCell(0);
    EXPECT_EQ(c->title(), "Nr.");
    EXPECT_EQ(c->fontName(), "Arial");
    EXPECT_EQ(c->fontSize(), 10);
    EXPECT_EQ(c->color(), clBlack);
    EXPECT_TRUE(c->visible());
    // The reader takes the sort order from a file that has one, although saving leaves it out.
    EXPECT_EQ(c->sortOrder(), sortDescending);
    EXPECT_EQ(c->Parent(), h);

    // Written back: the sort order is not stored.
    c->setTitle("T");
    TPMXINIFIle out(dir.filePath("o.ini"));
    out.beginSave();
    TPMXEntityFactory f2{pmxPlanKinds()};
    h->doSave("grid", out, f2);
    const QString id = h->getUID();
    // Saved sections are named by object id: "grid" names the header's section, whose "cells" in
    // turn names the section of the column.
    EXPECT_EQ(out.readStr("grid", "header", ""), id);
    EXPECT_EQ(out.readStr(id, "typeID", ""), "Tree Header");
    EXPECT_EQ(out.readInt(id, "height", 0), 16);
    EXPECT_EQ(out.readStrArray(id, "cells"), QStringList{c->getUID()});
    EXPECT_EQ(out.readStr(c->getUID(), "title", ""), "T");
    EXPECT_EQ(out.readStr(c->getUID(), "typeID", ""), "Tree Header Cell");
    // Asks for the key itself, since reading a missing key would only return the default passed
    // in.
    EXPECT_FALSE(out.ini().ValueExists(c->getUID(), "sortOrder"));
    ClearRessources();
}
