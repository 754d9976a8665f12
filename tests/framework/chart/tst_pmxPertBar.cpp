// PERT nodes: construction and layouts, the aggregation of a row's task
// bars, the two layouts' drawing and hit rectangles, the snapping move and
// its undo, the placeholder node, the hooks the earlier units call, the
// section drawer, and the stored form with a save and load round trip.

#include "pmxBarOperations.h"

#include "GermanShortDates.h"
#include "pmxPertBar.h"

#include "IniFile.h"
#include "PlanFixture.h"
#include "pmxPlanKinds.h"
#include "RecordingVC.h"
#include "TreeInvariants.h"
#include "pmxBarConnection.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxMedia.h"
#include "pmxPertBarSection.h"
#include "pmxPertBarSettings.h"
#include "pmxProgressBar.h"
#include "pmxSummaryBar.h"
#include "pmxTaskBar.h"
#include "pmxTextArranger.h"
#include "pmxTextSettings.h"
#include "pmxTreeAutoCellTaskName.h"
#include "pmxTreeNode.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// Dates are day numbers with the time of day as the fraction, so a whole number is midnight at the
// start of that day. The tests count from this Monday: + 5 is Saturday the 8th at 00:00 and + 7 is
// Monday the 10th at 00:00, which is why a weekend lies between the two.
constexpr TDateTime kMon3 = 41701.0; // Monday 3 March 2014

// The loader with the two PERT kinds in front of the type-id table.
class PertFactory : public TPMXEntityFactory {
public:
    PertFactory() : TPMXEntityFactory(pmxPlanKinds()) {}
    std::unique_ptr<TPMXPersistence> createPersistence(const QString &typeID) override
    {
        // The two ids are tested before the base class is asked; other ids fall through to the
        // plan kinds given to the constructor. Loading a node also needs the section id, because a
        // section is stored as an object of its own with its own typeID.
        if (typeID == QLatin1String("Pert Bar"))
            return std::make_unique<TPMXPertBarPersistence>();
        if (typeID == QLatin1String("Pert Bar Section"))
            return std::make_unique<TPMXPertBarSectionPersistence>();
        return TPMXEntityFactory::createPersistence(typeID);
    }
};

// The settings a stored plan without keys loads: 200 x 100, border 2.
TPMXPertBarSettings *defaultSettings(TPMXObjectStore &store)
{
    // The result is a plain pointer that callers never delete, so the store has to outlive its
    // users. The numbers set here are baked into the rectangles expected further down; a changed
    // border, width or height shifts nearly every drawing test.
    auto *s = store.make<TPMXPertBarSettings>();
    s->setBorderThickness(2);
    s->setHeight(100);
    s->setWidth(200);
    s->setBorderColor(clBlack);
    s->setBackGroundColor(0xFFFFFF);
    s->setBackgroundSummaryColor(0xFFFF);
    s->setProgressBarColor(255);
    s->setProgressBarFinishedColor(0x8000);
    return s;
}

// A plan whose table has default PERT settings; rows get nodes through the
// row's createPertBar (the hook this unit installs).
struct PertPlan : PlanFixture {
    // The defaults must be on the table before the first node is made, since createPertBar gives a
    // new node its own copy of them. Changing settings later does not reach nodes that already
    // exist.
    explicit PertPlan(int rows = 3) : PlanFixture(rows)
    {
        settings = defaultSettings(store);
        table().setDefaultPertBarSettings(settings);
    }
    TPMXPertBar *node(int i, int x = 0, int y = 0)
    {
        // The row hands back a more general type. The cast yields null if the row made some other
        // kind of node, so a test that depends on the result can check it first.
        return dynamic_cast<TPMXPertBar *>(row(i)->createPertBar(x, y));
    }
    // Puts a task bar on row i, and may be called several times for one row. The node does not
    // learn of the bar or its progress here; a test has to call UpdateRange on the node, or
    // UpdateSummaryBars on the table, before reading aggregated values.
    TPMXTaskBar *task(int i, TDateTime start, TDateTime end, int progress = 0)
    {
        auto *b = put(i, make<TPMXTaskBar>(start, end, i));
        b->SetProgress(progress);
        return b;
    }
    TPMXPertBarSettings *settings = nullptr;
};

// Compares whole log entries, so the trailing style and colour fields must be given too. Where
// only the start of an entry matters, the tests use vc.indexOf, which returns -1 when nothing
// matches.
bool logHas(const RecordingVC &vc, const QString &line)
{
    return vc.log.contains(line);
}

// Builds the operation name and the four coordinates without a trailing space. Callers append
// further fields, each with its own leading space.
QString rectLine(const char *op, const TRect &r)
{
    return QString::fromLatin1(op) + QLatin1Char(' ') + pmxRectText(r);
}

// ---------------------------------------------------------------------------
TEST(PertBar, ConstructionCopiesSettingsAndMakesATransparentMainSection)
{
    // The store is declared before the node and is therefore destroyed after it, so the settings
    // passed in stay valid for the node's whole life.
    TPMXObjectStore store;
    TPMXPertBarSettings *given = defaultSettings(store);
    TPMXPertBar node(12, 34, given);
    EXPECT_EQ(node.X(), 12);
    EXPECT_EQ(node.Y(), 34);
    EXPECT_EQ(node.PertType(), pmxpbtTimeSpan);
    EXPECT_TRUE(node.Detailed());
    ASSERT_NE(node.Settings(), nullptr);
    EXPECT_NE(node.Settings(), given);
    EXPECT_EQ(node.Settings()->width(), 200);
    // Changing the source after construction shows that the node holds an independent copy: its
    // width stays 200. The value 7 is picked up again below by applySettings.
    given->setWidth(7);
    EXPECT_EQ(node.Settings()->width(), 200);

    ASSERT_NE(node.MainSection(), nullptr);
    EXPECT_EQ(node.MainSection()->Parent(), &node);
    ASSERT_NE(node.MainSection()->Settings(), nullptr);
    EXPECT_TRUE(node.MainSection()->Settings()->GetTransparent());
    EXPECT_NE(node.MainSection()->textArranger(), nullptr);
    EXPECT_EQ(node.TopSection(), nullptr);
    EXPECT_EQ(node.BottomSection(), nullptr);
    EXPECT_TRUE(node.AdditionalSections().empty());
    EXPECT_TRUE(node.OutgoingConnections().empty());
    EXPECT_TRUE(node.IncomingConnections().empty());
    EXPECT_TRUE(node.acceptConnections());
    EXPECT_FALSE(node.isSummarizable());
    EXPECT_FALSE(node.canResizeVertically());
    EXPECT_TRUE(node.canMoveVertically());

    // Without settings the node stays without them, rather than inventing defaults, until
    // applySettings is called. That call reads the source as it is now, hence width 7 and not 200.
    TPMXPertBar bare(0, 0, nullptr);
    EXPECT_EQ(bare.Settings(), nullptr);
    bare.applySettings(given);
    ASSERT_NE(bare.Settings(), nullptr);
    EXPECT_EQ(bare.Settings()->width(), 7);
    // A PERT node has nothing to draw in the Gantt view, so callers asking for that drawer must
    // expect null.
    EXPECT_EQ(bare.getDrawer(vtGanttGraph), nullptr);
}

TEST(PertBar, DrawerTypeAndSetPertType)
{
    struct Case {
        // 5 and -1 stand for numbers outside the two known layouts. They are accepted and lead to
        // a drawer that is neither of the two special ones, so both flags are false.
        int type;
        bool timeSpan, noTimeSpan;
    } cases[] = {{pmxpbtTimeSpan, true, false}, {pmxpbtNoTimeSpan, false, true}, {5, false, false}, {-1, false, false}};
    TPMXPertBar node(0, 0, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // DrawerType only selects a maker; the second call builds the drawer for the given node.
        // The unique_ptr belongs to this loop pass and is separate from the drawer the node keeps
        // for itself.
        auto made = DrawerType(c.type)(&node);
        EXPECT_EQ(dynamic_cast<TPMXPertBarTimespanPertDrawer *>(made.get()) != nullptr, c.timeSpan);
        EXPECT_EQ(dynamic_cast<TPMXPertBarNoTimespanPertDrawer *>(made.get()) != nullptr, c.noTimeSpan);
        EXPECT_EQ(made->target, &node);

        // Setting the type also changes which drawer the node hands out, so the drawer is fetched
        // after the call. A pointer obtained under the previous type must not be reused.
        node.SetPertType(c.type);
        EXPECT_EQ(node.PertType(), c.type);
        TPMXDrawer *d = node.getDrawer(vtPertGraph);
        EXPECT_EQ(d, node.pertDrawer());
        EXPECT_EQ(dynamic_cast<TPMXPertBarTimespanPertDrawer *>(d) != nullptr, c.timeSpan);
        EXPECT_EQ(dynamic_cast<TPMXPertBarNoTimespanPertDrawer *>(d) != nullptr, c.noTimeSpan);
    }
}

// ---------------------------------------------------------------------------
TEST(PertBarRange, AggregatesTheTaskBarsOfTheRow)
{
    PertPlan p;
    TPMXPertBar *n = p.node(0);
    ASSERT_NE(n, nullptr);
    // Mon 3rd .. Sat 8th 00:00 (5 working days), Mon 10th .. Wed 12th (2).
    TPMXTaskBar *a = p.task(0, kMon3, kMon3 + 5, 30);
    // The second bar starts after the weekend, which leaves a gap in the row. The gap separates a
    // sum of working days from a plain span: the bars give 5 + 2 = 7, while the 3rd to the 11th
    // would be 9 calendar days.
    TPMXTaskBar *b = p.task(0, kMon3 + 7, kMon3 + 9, 45);
    a->setESTime(kMon3);
    a->setLFTime(kMon3 + 5);
    a->setLBTime(1.5);
    a->setGBTime(0);
    b->setESTime(kMon3 + 7);
    b->setLFTime(kMon3 + 10); // midnight: reads as the 12th
    b->setLBTime(2);
    b->setGBTime(3.25);

    n->UpdateRange();
    // Progress is the plain mean of the bars with the fraction dropped: (30 + 45) / 2 = 37.5 gives
    // 37. Weighting by duration would give (150 + 90) / 7, about 34, so this value also tells the
    // two methods apart.
    EXPECT_EQ(n->Progress(), 37);
    EXPECT_TRUE(n->HasTaskBar());
    EXPECT_FALSE(n->IsSummary());
    EXPECT_EQ(n->FstartDate, kMon3);
    EXPECT_EQ(n->FendDate, kMon3 + 8); // end Wed 12th 00:00 -> Tue 11th
    EXPECT_EQ(n->FESTime, kMon3);
    EXPECT_EQ(n->FLFTime, kMon3 + 9);
    // Bar a gives the 3rd (its LF on the 8th less 5 days), and bar b gives a later day, so a
    // decides the minimum.
    EXPECT_EQ(n->FLSTime, kMon3);     // min(LF - duration)
    EXPECT_EQ(n->FEFTime, kMon3 + 8); // max(ES + duration) = the 12th, moved back
    // The LB values of the bars are added, 1.5 + 2 = 3.5; taking the larger one would give 2.
    EXPECT_DOUBLE_EQ(n->FLBTime, 3.5);
    EXPECT_DOUBLE_EQ(n->FGBTime, 3.25);
    EXPECT_DOUBLE_EQ(n->FEffectiveDuration, 7.0);
}

TEST(PertBarRange, StartAndEndDates)
{
    // The start loses its time of day. An end exactly at midnight belongs to the day before, while
    // an end inside a day keeps that day. So + 7 and + 6.5 both give + 6, and a bar from + 0 to +
    // 1 starts and ends on the same date.
    struct Case {
        const char *name;
        TDateTime start, end;
        TDateTime wantStart, wantEnd;
    } cases[] = {
        {"ends at midnight of the 10th", kMon3 + 0.25, kMon3 + 7, kMon3, kMon3 + 6},
        {"ends inside a day", kMon3, kMon3 + 6.5, kMon3, kMon3 + 6},
        {"one day", kMon3, kMon3 + 1, kMon3, kMon3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new plan, because task bars put on a row by an earlier case would be
        // aggregated as well.
        PertPlan p(1);
        TPMXPertBar *n = p.node(0);
        p.task(0, c.start, c.end);
        n->UpdateRange();
        EXPECT_EQ(n->FstartDate, c.wantStart);
        EXPECT_EQ(n->FendDate, c.wantEnd);
    }
}

TEST(PertBarRange, RowWithoutTaskBarsKeepsItsValues)
{
    PertPlan p(1);
    TPMXPertBar *n = p.node(0);
    // The values are written straight into the fields, both at midnight. If the step back to the
    // previous day were applied to them without any task bar, they would lose a day.
    n->FLFTime = kMon3 + 5;
    n->FEFTime = kMon3 + 4;
    n->FProgress = 80;
    // Refreshing twice shows that repeated updates do not move the dates step by step: FLFTime is
    // still + 5 after the second call.
    n->UpdateRange();
    n->UpdateRange();
    EXPECT_FALSE(n->HasTaskBar());
    // Progress is the exception to keeping the old values: the 80 set above drops to 0 once no
    // task bar is found.
    EXPECT_EQ(n->Progress(), 0);
    EXPECT_EQ(n->FLFTime, kMon3 + 5);
    EXPECT_EQ(n->FEFTime, kMon3 + 4);
    EXPECT_EQ(n->FstartDate, 0.0);
    EXPECT_EQ(n->FendDate, 0.0);
}

TEST(PertBarRange, TheTableRefreshReachesTheNode)
{
    PertPlan p(2);
    TPMXPertBar *n = p.node(1);
    p.task(1, kMon3, kMon3 + 2, 50);
    // Nothing calls UpdateRange on the node directly, so the 50 and the end date can only arrive
    // through the table's refresh. The end at + 2, midnight, reads as + 1.
    p.table().UpdateSummaryBars();
    EXPECT_EQ(n->Progress(), 50);
    EXPECT_EQ(n->FendDate, kMon3 + 1);
}

// ---------------------------------------------------------------------------
struct MoveCase {
    int startX, startY; // the table's PERT origin
    // The horizontal position is fractional while the vertical one is whole, so x is rounded to a
    // whole number before it is snapped to the grid.
    double x;
    int y;
    int wantX, wantY;
};

TEST(PertBarMove, SnapsToTheGridAndClampsAtZero)
{
    // The grid step is 20. In the first case 33 / 20 = 1.65 goes up to 2 cells and 48 / 20 = 2.4
    // goes down to 2, giving 40 and 40. The last case has the same input plus the origin: 40 + 40
    // = 80 and 40 + 20 = 60. Negative results end at 0.
    const MoveCase cases[] = {
        {0, 0, 33, 48, 40, 40},
        {0, 0, -15, -30, 0, 0},
        {0, 0, 10.5, 9, 0, 0}, // 10.5 rounds to 10 (halves to even), 10 / 20 to 0
        {0, 0, 30, 50, 40, 40}, // 1.5 and 2.5 grid cells: halves to even
        {40, 20, 33, 48, 80, 60},
    };
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " origin " << c.startX << "," << c.startY);
        PertPlan p(1);
        p.table().setPertStartX(c.startX);
        p.table().setPertStartY(c.startY);
        // The node starts at 100, 100, which no case has as its target, so a move that did nothing
        // or an undo that failed would be noticed.
        TPMXPertBar *n = p.node(0, 100, 100);
        // moveTo picks the operation from the kind of bar and only prepares it. The node keeps its
        // place until perform is called.
        std::unique_ptr<TPMXOperation> op = pmxops::moveTo(n, c.x, c.y);
        auto *move = dynamic_cast<TPMXPertBarMoveOperation *>(op.get());
        ASSERT_NE(move, nullptr);
        EXPECT_EQ(n->X(), 100) << "not performed yet";
        ASSERT_TRUE(op->perform());
        EXPECT_EQ(n->X(), c.wantX);
        EXPECT_EQ(n->Y(), c.wantY);
        ASSERT_TRUE(op->undo());
        EXPECT_EQ(n->X(), 100);
        EXPECT_EQ(n->Y(), 100);
    }
}

TEST(PertBarMove, BringsTheRowToTheFrontAndUndoRestoresTheZOrder)
{
    PertPlan p(3);
    for (int i = 0; i < 3; ++i) {
        p.node(i);
        // The order is set explicitly so that row i starts at place i; the expected lists below
        // rest on that.
        p.table().setZOrder(p.row(i), i);
    }
    TPMXPertBar *n = p.row(2)->pertBar();
    // 60 and 80 are already multiples of the grid step, so snapping leaves them as they are and
    // the test can concentrate on the row order.
    TPMXPertBarMoveOperation op(nullptr, n, 60, 80);
    // A PERT move works with coordinates, so the date and row that a move in the Gantt chart would
    // record stay at zero, even though this node sits on row 2.
    EXPECT_EQ(op.originalStartDate, 0.0);
    EXPECT_EQ(op.originalRow, 0);
    ASSERT_TRUE(op.perform());
    // The old place is known only after perform, which saves it before moving the row to place 0.
    // Undo needs it: the row goes back to place 2, and the other two keep their relative order
    // throughout.
    EXPECT_EQ(op.previousZOrder, 2);
    EXPECT_EQ(p.table().rowsZOrder(), (std::vector<TPMXGanttRow *>{p.row(2), p.row(0), p.row(1)}));
    EXPECT_EQ(n->X(), 60);
    EXPECT_EQ(n->Y(), 80);
    ASSERT_TRUE(op.undo());
    EXPECT_EQ(p.table().rowsZOrder(), (std::vector<TPMXGanttRow *>{p.row(0), p.row(1), p.row(2)}));
    EXPECT_EQ(n->X(), 0);
    // Redo after undo.
    ASSERT_TRUE(op.perform());
    EXPECT_EQ(p.table().getZOrder(p.row(2)), 0);
}

// ---------------------------------------------------------------------------
// Node at PERT (100, 60), origin (20, 20), tree width 200: screen box
// (280, 40, 480, 140), inside the border (282, 42, 478, 138), I = (281, 41,
// 479, 139), W = 198, H = 98.
struct DrawPlan : PertPlan {
    DrawPlan() : PertPlan(2)
    {
        // The origin is subtracted from a node's PERT position and the tree width is added
        // horizontally: 200 + 100 - 20 = 280 and 60 - 20 = 40. With an origin other than zero, a
        // drawer that forgot to subtract it would be caught.
        table().setPertStartX(20);
        table().setPertStartY(20);
        // The node sits on the second row so that its displayed number, 2, differs from the row
        // index 1.
        n = node(1, 100, 60);
    }
    TPMXPertBar *n = nullptr;
    const TRect box{280, 40, 480, 140};
    const TRect inner{282, 42, 478, 138};
};

TEST(PertBarDraw, BaseFrameAndTheTablesExtent)
{
    DrawPlan p;
    // 7 is not a known layout, so the drawer paints just the background and the border that the
    // other layouts build on.
    p.n->SetPertType(7); // the plain base drawer
    RecordingVC vc;
    // The extent is cleared first so that the values checked below can come only from the
    // following Draw, which reports the node's far corner to the table.
    p.table().resetMaxPertCoords();
    ASSERT_TRUE(p.n->getDrawer(vtPertGraph)->Draw(vc));
    // The complete log is compared, so both the order and the absence of further output are fixed:
    // background first, then the border between the outer and the inner rectangle.
    EXPECT_EQ(vc.log, (QStringList{"FillArea 280 40 480 140 $00FFFFFF 0",
                                   "fillBounds 280 40 480 140 282 42 478 138 $00000000"}));
    EXPECT_EQ(p.n->pertDrawer()->innerRect, p.inner);
    // The extent is kept in PERT coordinates: X + width, Y + height.
    EXPECT_EQ(p.table().maxPertCoords(), (TPoint{300, 160}));
    EXPECT_EQ(p.n->getRect(0), p.box);
    EXPECT_EQ(p.n->pertDrawer()->lastRect, p.box);
}

TEST(PertBarDraw, DetailedTimeSpanNodeWithoutTaskBarHasNoGridButAReachLower)
{
    DrawPlan p;
    p.n->UpdateRange();
    RecordingVC vc;
    TPMXDrawer *d = p.n->getDrawer(vtPertGraph);
    ASSERT_TRUE(d->Draw(vc));
    // No detail grid: nothing is drawn below the box.
    for (const QString &line : vc.calls(QStringLiteral("FillArea")))
        EXPECT_FALSE(line.contains(QStringLiteral(" 139 479 188 "))) << line.toStdString();
    EXPECT_EQ(vc.indexOf(QStringLiteral("centerText 282 140")), -1);
    // The reserved area reaches half the node height further down, 140 + 100 / 2 = 190, although
    // no grid was painted there. Hit testing uses this larger area as well.
    EXPECT_EQ(p.n->pertDrawer()->lastRect, (TRect{280, 40, 480, 190}));
    EXPECT_EQ(d->getRect(), (TRect{280, 40, 480, 190}));
    EXPECT_EQ(d->locateObject(300, 185), p.n);
    // The right and bottom edges do not belong to a rectangle: y = 190 misses, while 185 hits. The
    // left edge is 280, so 279 lies just outside.
    EXPECT_EQ(d->locateObject(300, 190), nullptr);
    EXPECT_EQ(d->locateObject(279, 100), nullptr);

    // Draw has to run again before lastRect is checked, because that field holds the area of the
    // latest drawing.
    p.n->setDetailed(false);
    d->Draw(vc);
    EXPECT_EQ(p.n->pertDrawer()->lastRect, p.box);
    EXPECT_EQ(d->getRect(), p.box);
}

TEST(PertBarDraw, TimeSpanBoxesTextsAndProgress)
{
    // An empty userNumber makes the node show its row number, index 1 + 1 = 2. The progress fill
    // is a share of the strip's inner width, 478 - 282 = 196: 37 percent is 72.52, cut to 72, and
    // 100 percent fills it and switches to the finished colour.
    struct Case {
        const char *name;
        QString userNumber;
        int progress;
        QString number;
        int fill;
        TColor fillColor;
    } cases[] = {
        {"row number, partly done", QString(), 37, "2", 72, 255},
        {"own number, finished", QStringLiteral("A7"), 100, "A7", 196, 0x8000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DrawPlan p;
        p.task(1, kMon3, kMon3 + 7, c.progress); // ends on Monday the 10th, 00:00
        p.n->setUserDefinedNumber(c.userNumber);
        p.n->UpdateRange();
        RecordingVC vc;
        ASSERT_TRUE(p.n->getDrawer(vtPertGraph)->Draw(vc));
        // Main section first, then the three boxes of the top quarter.
        const int main = vc.indexOf(QStringLiteral("drawRect 281 65 479 120 0"));
        ASSERT_GE(main, 0) << vc.log.join('\n').toStdString();
        // The search begins at the entry of the main section's outline, so it finds the font set
        // for the section's text and not one set earlier.
        EXPECT_GT(vc.indexOf(QStringLiteral("setFont Arial 10"), main), main);
        // The top row is split into a quarter, a half and the rest of W = 198: 49 and 99 wide,
        // then 50 up to 479. Its height is a quarter of H, 98 / 4 cut to 24, which puts the lower
        // edge at 65.
        EXPECT_TRUE(logHas(vc, QStringLiteral("drawRect 281 41 330 65 0 $00000000")));
        EXPECT_TRUE(logHas(vc, QStringLiteral("centerText 281 41 330 65 ") + c.number));
        // The bar ends on the 10th at 00:00, so the last day shown is the 9th.
        EXPECT_TRUE(logHas(vc, QStringLiteral("centerText 330 41 429 65 03.03 - 09.03")));
        // Rows in this plan have no parent, which the box shows as two dashes.
        EXPECT_TRUE(logHas(vc, QStringLiteral("centerText 429 41 479 65 --")));
        // Progress strip.
        EXPECT_TRUE(logHas(vc, QStringLiteral("drawRect 281 120 479 139 0 $00000000")));
        EXPECT_TRUE(logHas(vc, rectLine("FillArea", TRect(282, 121, 282 + c.fill, 138)) + QLatin1Char(' ') +
                                   pmxColorText(c.fillColor) + QStringLiteral(" 0")));
        // Detail grid: G = (281, 139, 479, 188), inner (282, 140, 478, 187),
        // columns of 49, rows of 23.
        EXPECT_TRUE(logHas(vc, QStringLiteral("FillArea 281 139 479 188 $00FFFFFF 0")));
        // The grid's outline lies one pixel outside G on each side, so it covers the lower edge of
        // the node's box.
        EXPECT_TRUE(logHas(vc, QStringLiteral("drawRect 280 138 480 189 0 $00000000")));
        EXPECT_TRUE(logHas(vc, QStringLiteral("drawRect 282 140 331 186 0 $00000000")));
        // QString::arg replaces %1 and leaves the final percent sign alone, so the text reads 37%
        // or 100%.
        EXPECT_TRUE(logHas(vc, QStringLiteral("centerText 282 163 331 186 %1%").arg(c.progress)));
        EXPECT_TRUE(logHas(vc, QStringLiteral("drawRect 429 163 478 186 0 $00000000")));
        EXPECT_EQ(vc.indexOf(QStringLiteral("drawRect 282 140 331 163")), -1) << "column 1 is one box";
    }
}

TEST(PertBarDraw, DetailGridValues)
{
    DrawPlan p;
    TPMXTaskBar *t = p.task(1, kMon3, kMon3 + 5, 20); // 5 working days
    // The dates follow from the duration of 5 days. ES on the 3rd plus 5 is the 8th at 00:00,
    // shown as 07.03. LF at noon on the 10th less 5 is noon on the 5th, shown as 05.03, so the
    // subtraction counts calendar days.
    t->setESTime(kMon3);
    t->setLFTime(kMon3 + 7.5);
    // The two buffer cells drop the fraction: 1.75 is shown as 1 and 2.5 as 2. Rounding would show
    // 2 in both.
    t->setLBTime(1.75);
    t->setGBTime(2.5);
    p.n->UpdateRange();
    RecordingVC vc;
    p.n->getDrawer(vtPertGraph)->Draw(vc);
    const std::pair<const char *, const char *> cells[] = {
        {"282 140 331 163", "5"},     {"331 140 380 163", "03.03"}, {"380 140 429 163", "07.03"},
        {"429 140 478 163", "1"},     {"282 163 331 186", "20%"},   {"331 163 380 186", "05.03"},
        {"380 163 429 186", "10.03"}, {"429 163 478 186", "2"},
    };
    for (const auto &[rect, text] : cells)
        EXPECT_TRUE(logHas(vc, QStringLiteral("centerText %1 %2").arg(QLatin1String(rect), QLatin1String(text))))
            << rect << " " << text;
}

TEST(PertBarDraw, ParentBoxNamesTheParentsRow)
{
    TreePlan plan;
    plan.addColumn(plan.make<TTestTextCellType>());
    TPMXTreeNode *a = plan.addRow(nullptr, {"A"});
    plan.addRow(a, {"A1"});
    plan.addRow(nullptr, {"B"});
    TPMXPertBarSettings *s = defaultSettings(plan.store);
    plan.table().setDefaultPertBarSettings(s);
    // Row 1 is A1, whose parent A is in row number 1, hence "(1)". Rows 0 and 2 are on the top
    // level and show the dashes.
    const std::pair<int, const char *> cases[] = {{1, "(1)"}, {0, "--"}, {2, "--"}};
    for (const auto &[i, want] : cases) {
        SCOPED_TRACE(i);
        auto *n = dynamic_cast<TPMXPertBar *>(plan.chartRow(i)->createPertBar(0, 0));
        ASSERT_NE(n, nullptr);
        RecordingVC vc;
        n->getDrawer(vtPertGraph)->Draw(vc);
        // The tree width comes from the document here, not from the fixed 200 of the other
        // fixtures. The third box starts after the quarter and the half, 49 + 99, counted from the
        // inner left edge at tree + 1.
        const int tree = plan.doc->getColStartX(0);
        const TRect parentBox(tree + 1 + 49 + 99, 1, tree + 199, 25);
        EXPECT_TRUE(logHas(vc, rectLine("centerText", parentBox) + QLatin1Char(' ') + QLatin1String(want)))
            << vc.calls("centerText").join('\n').toStdString();
    }
}

TEST(PertBarDraw, NoTimeSpanStacksSectionsAndAdditionalBoxes)
{
    DrawPlan p;
    p.n->SetPertType(pmxpbtNoTimeSpan);
    auto section = [&](const QString &text) {
        // Sections are created without a parent and are handed over by moving them. The node
        // becomes the owner and sets itself as parent, as the check on the first additional
        // section shows.
        auto s = std::make_unique<TPMXPertBarSection>(std::make_unique<TPMXTextSettings>(), nullptr);
        s->setText(text);
        return s;
    };
    p.n->setTopSection(section("top"));
    p.n->setBottomSection(section("bottom"));
    for (int i = 0; i < 3; ++i)
        p.n->addAdditionalSection(section(QString::number(i)));
    EXPECT_EQ(p.n->AdditionalSections().size(), 3u);
    EXPECT_EQ(p.n->AdditionalSections()[0]->Parent(), p.n);

    TPMXDrawer *d = p.n->getDrawer(vtPertGraph);
    // Each of the three additional boxes adds 20 below the node: 140 + 3 * 20 = 200. This is asked
    // before any drawing, so getRect works the size out itself and does not wait for lastRect.
    EXPECT_EQ(d->getRect(), (TRect{280, 40, 480, 200}));
    RecordingVC vc;
    ASSERT_TRUE(d->Draw(vc));
    // I = (281, 41, 479, 139), H = 98: top 24 high with the gradient, main
    // 49, bottom the rest.
    EXPECT_TRUE(logHas(vc, QStringLiteral("drawRect 281 41 479 65 0 $00000000")));
    // The gradient lies one pixel inside the outline. It runs from white to the node's background
    // colour, and since the default background is white too, both colours are the same here.
    EXPECT_TRUE(logHas(vc, QStringLiteral("gradientFill 282 42 478 64 $00FFFFFF $00FFFFFF")));
    EXPECT_TRUE(logHas(vc, QStringLiteral("drawRect 281 65 479 114 0 $00000000")));
    // The bottom section takes what is left after the other two, 98 - 24 - 49 = 25, so rounding in
    // the divisions leaves no gap above 139.
    EXPECT_TRUE(logHas(vc, QStringLiteral("drawRect 281 114 479 139 0 $00000000")));
    // Three boxes of 20 below the node, from I.Left + 25.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(vc.log.count(rectLine("drawRect", TRect(305, 140 + 20 * i, 480, 160 + 20 * i)) +
                               QStringLiteral(" 0 $00000000")),
                  2)
            << i;
    EXPECT_EQ(p.n->pertDrawer()->lastRect, (TRect{280, 40, 480, 200}));
    EXPECT_EQ(d->locateObject(400, 199), p.n);

    p.n->setDetailed(false);
    EXPECT_EQ(d->getRect(), p.box);
    // The earlier Draw logged the additional boxes, so the log must be emptied before their
    // absence can be checked.
    vc.clear();
    d->Draw(vc);
    EXPECT_EQ(vc.indexOf(QStringLiteral("drawRect 305 140")), -1);
}

TEST(PertBarDraw, HighlightFramesTheWholeRectangle)
{
    DrawPlan p;
    TPMXDrawer *d = p.n->getDrawer(vtPertGraph);
    ASSERT_TRUE(d->supportsHighlighting());
    d->setHighlighted(true);
    RecordingVC vc;
    d->Draw(vc);
    // The highlight comes last, so that nothing is painted over it. It lies 2 outside the whole
    // reserved area, lower part included: 280 - 2, 40 - 2, 480 + 2 and 190 + 2.
    EXPECT_EQ(vc.log.last(), QStringLiteral("drawRect 278 38 482 192 2 ") + pmxColorText(clRed));
}

TEST(PertBarDraw, SummaryNodeUsesTheSummaryColourAndVariant)
{
    DrawPlan p;
    // The row needs both bars: the summary bar makes the node a summary node, while the task bar
    // supplies the dates shown in it.
    p.put(1, p.make<TPMXSummaryBar>());
    p.task(1, kMon3, kMon3 + 7, 40);
    p.n->UpdateRange();
    ASSERT_TRUE(p.n->IsSummary());
    TPMXDrawer *d = p.n->getDrawer(vtPertGraph);
    // The node is still set to detailed, but being a summary node overrides that for the reserved
    // area as well as for the drawing.
    EXPECT_EQ(d->getRect(), p.box) << "no detail grid below a summary node";
    RecordingVC vc;
    ASSERT_TRUE(d->Draw(vc));
    EXPECT_EQ(vc.log.value(0), QStringLiteral("FillArea 280 40 480 140 $0000FFFF 0"));
    EXPECT_EQ(p.n->pertDrawer()->lastRect, p.box);
    // Title box, then number and dates one quarter lower; the main section
    // below them; no parent box, progress strip or detail grid.
    EXPECT_TRUE(logHas(vc, QStringLiteral("centerText 281 41 479 65 Sammelvorgang")));
    EXPECT_TRUE(logHas(vc, QStringLiteral("centerText 281 65 330 89 2")));
    EXPECT_TRUE(logHas(vc, QStringLiteral("centerText 330 65 479 89 03.03 - 09.03")));
    EXPECT_TRUE(logHas(vc, QStringLiteral("drawRect 281 89 479 139 0 $00000000")));
    EXPECT_EQ(vc.indexOf(QStringLiteral("drawRect 281 120 479 139")), -1);
    EXPECT_EQ(vc.indexOf(QStringLiteral("centerText 429 41")), -1);
    // The task bar is 40 percent done, so a percentage in the texts would mean that the progress
    // or the detail grid was still drawn.
    EXPECT_TRUE(vc.calls(QStringLiteral("centerText")).filter(QStringLiteral("%")).isEmpty());
}

TEST(PertBar, OverlapIgnoresProgressBars)
{
    PertPlan p(1);
    TPMXPertBar *n = p.node(0);
    p.task(0, kMon3, kMon3 + 5);
    // The node has no period until it is refreshed, so this must come before the overlap
    // questions.
    n->UpdateRange(); // the node's period: the 3rd to the 7th
    // Both bars are made but not put on the row, so they leave the node's period unchanged. They
    // serve only as the bar on whose behalf overlap is asked.
    auto *progress = p.make<TPMXProgressBar>(kMon3, kMon3 + 2, 0);
    auto *task = p.make<TPMXTaskBar>(kMon3, kMon3 + 2, 0);
    EXPECT_FALSE(n->overlap(kMon3 + 1, kMon3 + 2, 0, progress));
    EXPECT_TRUE(n->overlap(kMon3 + 1, kMon3 + 2, 0, task));
    // With no bar given, the ordinary comparison of period and row applies; the answer is false
    // only for a progress bar or, as in the last check, for another row.
    EXPECT_TRUE(n->overlap(kMon3 + 1, kMon3 + 2, 0, nullptr));
    EXPECT_FALSE(n->overlap(kMon3 + 1, kMon3 + 2, 1, task));
}

TEST(PertBarDraw, NodeWithoutMainSectionOrSettingsStillDraws)
{
    for (int type : {int(pmxpbtTimeSpan), int(pmxpbtNoTimeSpan)}) {
        SCOPED_TRACE(type);
        PlanFixture p(1);
        // With no settings the node has no width or height, so it shrinks to the point (200 + 10,
        // 10). Both layouts must cope with that and with the missing main section, and still
        // report success.
        TPMXPertBar *n = p.make<TPMXPertBar>(10, 10, nullptr);
        p.row(0)->setPertNode(n);
        n->setMainSection(nullptr);
        n->SetPertType(type);
        RecordingVC vc;
        EXPECT_TRUE(n->getDrawer(vtPertGraph)->Draw(vc));
        EXPECT_EQ(n->getRect(0), (TRect{210, 10, 210, 10}));
    }
}

// ---------------------------------------------------------------------------
TEST(PertBarSection, DrawOutlinesInTheNodesBorderColourAndWrapsTheText)
{
    TPMXObjectStore store;
    TPMXPertBarSettings *s = defaultSettings(store);
    s->setBorderColor(clNavy);
    TPMXPertBar node(0, 0, s);
    // The text settings are moved into the section, after which ts is empty; later changes have to
    // go through section.Settings().
    auto ts = std::make_unique<TPMXTextSettings>();
    ts->SetColor(clYellow);
    TPMXPertBarSection section(std::move(ts), &node);
    section.setText(QStringLiteral("Hi"));
    TPMXPertBarSectionDrawer *d = section.sectionDrawer();
    ASSERT_NE(d, nullptr);
    // The section does not work out its own place. Whoever draws it sets the rectangle first, and
    // the node's layouts do the same with their boxes.
    d->setRect(TRect(10, 10, 110, 40));
    RecordingVC vc;
    ASSERT_TRUE(d->Draw(vc));
    ASSERT_GE(vc.log.size(), 3);
    // The outline colour comes from the parent node's settings, the fill colour from the section's
    // own text settings. The fill and the text start one pixel inside the outline.
    EXPECT_EQ(vc.log[0], QStringLiteral("drawRect 10 10 110 40 0 ") + pmxColorText(clNavy));
    EXPECT_TRUE(logHas(vc, QStringLiteral("FillArea 11 11 109 39 ") + pmxColorText(clYellow) + QStringLiteral(" 0")));
    EXPECT_TRUE(logHas(vc, QStringLiteral("textOutOriented 11 11 0 Hi")));

    section.Settings()->SetTransparent(true);
    vc.clear();
    d->Draw(vc);
    EXPECT_TRUE(vc.calls(QStringLiteral("FillArea")).isEmpty());
}

TEST(PertBarSection, GradientPlacesOneLineByAlignment)
{
    TPMXObjectStore store;
    TPMXPertBarSettings *s = defaultSettings(store);
    s->setBackGroundColor(0x00C0FFEE);
    TPMXPertBar node(0, 0, s);
    TPMXPertBarSection section(std::make_unique<TPMXTextSettings>(), &node);
    section.setText(QStringLiteral("Top"));
    // The width is measured with the section's own arranger, so the expected boxes hold whatever
    // font the machine supplies. The limits make sure the text is not empty and fits into the 196
    // available, otherwise the cases would be cut instead of aligned.
    const int w = section.textArranger()->getTextWidth(QStringLiteral("Top"));
    ASSERT_GT(w, 0);
    ASSERT_LT(w, 150);
    const TRect r(0, 0, 200, 30);       // outline
    struct Case {
        int align;
        // The text area is the outline less 2 on each side, from 2 to 198. Alignment 0 starts at
        // its left edge, 1 ends at its right edge and 2 puts half of the free space, (196 - w) /
        // 2, in front of the text.
        TRect box;
    } cases[] = {{0, {2, 2, 2 + w, 28}},
                 {1, {198 - w, 2, 198, 28}},
                 {2, {2 + (196 - w) / 2, 2, 2 + (196 - w) / 2 + w, 28}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.align);
        section.Settings()->SetHAlign(c.align);
        section.sectionDrawer()->setRect(r);
        RecordingVC vc;
        ASSERT_TRUE(section.sectionDrawer()->DrawGradient(vc));
        EXPECT_EQ(vc.log.value(0), QStringLiteral("drawRect 0 0 200 30 0 $00000000"));
        EXPECT_EQ(vc.log.value(1), QStringLiteral("gradientFill 1 1 199 29 $00FFFFFF $00C0FFEE"));
        EXPECT_TRUE(logHas(vc, rectLine("SetClipRect", c.box)));
        EXPECT_TRUE(logHas(vc, rectLine("centerText", c.box) + QStringLiteral(" Top")));
        // Clipping must be lifted once the text is out, or whatever is drawn next would be cut to
        // this small box. The depth of 0 confirms that each clip set was also removed.
        EXPECT_EQ(vc.log.last(), QStringLiteral("ResetClipRect"));
        EXPECT_EQ(vc.clipDepth(), 0);
    }
    // A text wider than the section is cut to it.
    section.setText(QString(80, QLatin1Char('W')));
    // Right alignment is the critical case: 198 - w would fall left of the section for such a long
    // text, so the start is held at 2.
    section.Settings()->SetHAlign(1);
    RecordingVC vc;
    section.sectionDrawer()->DrawGradient(vc);
    EXPECT_TRUE(logHas(vc, QStringLiteral("SetClipRect 2 2 198 28")));
}

// ---------------------------------------------------------------------------
TEST(FakePertBar, SharesSettingsAndIsAPointThatIsNeverHit)
{
    PertPlan p(1);
    auto *fake = p.make<TPMXFakePertBar>(50, 30, p.settings);
    // This node is not made through the row's createPertBar, so its parent has to be set by hand.
    fake->setParent(p.row(0));
    // Unlike TPMXPertBar, this class keeps the very object it was given, so a later change to the
    // settings shows in both places.
    EXPECT_EQ(fake->Settings(), p.settings);
    TPMXDrawer *d = fake->getDrawer(vtPertGraph);
    ASSERT_NE(dynamic_cast<TPMXFakePertBarPertDrawer *>(d), nullptr);
    EXPECT_EQ(d->getRect(), (TRect{250, 30, 250, 30}));
    EXPECT_EQ(fake->getRect(0), (TRect{250, 30, 250, 30}));
    RecordingVC vc;
    EXPECT_TRUE(d->Draw(vc));
    EXPECT_TRUE(vc.log.isEmpty());
    // Even its own position is no hit, since a rectangle without width or height contains no
    // point. It still counts as a PERT node for pmxIsPertNode.
    EXPECT_EQ(d->locateObject(250, 30), nullptr);
    EXPECT_TRUE(pmxIsPertNode(fake));
}

// ---------------------------------------------------------------------------
TEST(PertBarInAPlan, RowsTableConnectionsAndTaskNamesReachTheNode)
{
    PertPlan p(3);
    TPMXPertBar *a = p.node(0, 20, 40);
    TPMXPertBar *b = p.node(1, 300, 40);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Parent(), p.row(0));
    EXPECT_NE(a->Settings(), p.settings);
    EXPECT_EQ(a->Settings()->width(), 200);

    EXPECT_EQ(b->Settings()->BorderThickness(), 2);
    TPMXPertBar bare(0, 0, nullptr);
    EXPECT_EQ(bare.Settings(), nullptr);

    a->MainSection()->setText(QStringLiteral("Task 1"));
    QString name;
    // The task name is read from the main section's text. Row 2 has no node at this point, so the
    // lookup fails there; its node is created only further down.
    EXPECT_TRUE(TPMXTreeAutoCellTaskNameType::taskName(p.row(0), name));
    EXPECT_EQ(name, QStringLiteral("Task 1"));
    EXPECT_FALSE(TPMXTreeAutoCellTaskNameType::taskName(p.row(2), name));

    // A PERT connection a -> b, mirrored into the nodes' lists.
    auto *c = p.make<TPMXBarConnection>(a, b, 0, p.doc.get());
    ASSERT_TRUE(p.table().addPertConnection(c));
    // The table holds the connection, and linking copies it into the lists of both nodes. The
    // lists are read only after this call.
    p.table().linkPertBars();
    EXPECT_EQ(a->OutgoingConnections(), (std::vector<TPMXGanttBar *>{b}));
    EXPECT_EQ(b->IncomingConnections(), (std::vector<TPMXGanttBar *>{a}));
    // connectionTo follows the direction of the arrow, while connectedWith is true from either
    // end.
    EXPECT_TRUE(a->connectionTo(b));
    EXPECT_FALSE(b->connectionTo(a));
    EXPECT_TRUE(a->connectedWith(b));
    EXPECT_TRUE(b->connectedWith(a));
    TPMXPertBar *third = p.node(2);
    EXPECT_FALSE(a->connectedWith(third));
    // The link is recorded once at each end, as outgoing in a and as incoming in b, so it is taken
    // out of both lists.
    a->removeConnectionTo(b);
    b->removeConnectionFrom(a);
    EXPECT_TRUE(a->OutgoingConnections().empty());
    EXPECT_TRUE(b->IncomingConnections().empty());
}

// ---------------------------------------------------------------------------
class PertBarStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on with an
        // unusable path.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("plan.ini"));
    }
    // The directory is deleted together with the fixture object, so each test starts with its own
    // empty place and leaves no file behind.
    QTemporaryDir dir;
    QString path;
};

std::unique_ptr<TPMXPertBarSection> textSection(const QString &text, const QString &font, int size, TColor color)
{
    auto ts = std::make_unique<TPMXTextSettings>();
    TFont f;
    f.Name = font;
    f.SetSize(size);
    f.Color = color;
    ts->SetFont(f);
    // Transparency is tied to the font size to get both values without another parameter: 12 and 8
    // give true, 7 and 11 give false. The check after loading repeats the same rule, so the two
    // must be changed together.
    ts->SetTransparent(size % 2 == 0);
    auto s = std::make_unique<TPMXPertBarSection>(std::move(ts), nullptr);
    s->setText(text);
    return s;
}

TEST_F(PertBarStorage, RoundTripKeepsPositionLayoutSettingsAndEverySection)
{
    PertPlan p(1);
    TPMXPertBar *n = p.node(0, 140, 260);
    n->SetPertType(pmxpbtNoTimeSpan);
    n->Settings()->setWidth(150);
    n->Settings()->setBorderColor(clNavy);
    n->MainSection()->setText(QStringLiteral("Main text"));
    n->setTopSection(textSection("Top", "Courier New", 12, clRed));
    n->setBottomSection(textSection("Bottom", "Arial", 7, clGreen));
    n->addAdditionalSection(textSection("Extra 1", "Arial", 8, clBlue));
    n->addAdditionalSection(textSection("Extra 2", "Tahoma", 11, clMaroon));
    {
        // The block closes the writer before the file is opened again for reading. Saving works
        // with the plain factory; the one that knows the PERT ids is needed only for loading.
        TPMXINIFIle out(path);
        TPMXEntityFactory f{pmxPlanKinds()};
        out.beginSave();
        f.saveObject(QStringLiteral("R"), out, p.row(0));
        out.flush();
    }
    // The id the save gave the node, kept since.
    const QString nodeID = n->getUID();
    {
        TIniFile ini(path);
        // The row stores just the id of its node; the node's own values stand in a section named
        // after that id.
        EXPECT_EQ(ini.ReadString("R", "pert bar", ""), nodeID);
        // The object list is stored as the storage's string array
        // ("Additional Sections#count", "#0", ...).
        EXPECT_EQ(ini.ReadSection(nodeID).join(QLatin1Char(',')).toStdString(),
                  "typeID,x,y,type,settings,MainSection,Top Section,Bottom Section,Additional Sections#count,"
                  "Additional Sections#0,Additional Sections#1");
        EXPECT_EQ(ini.ReadString(nodeID, "typeID", ""), QStringLiteral("Pert Bar"));
        EXPECT_EQ(ini.ReadString(nodeID, "type", ""), QStringLiteral("1"));
        // The node's entry again holds only an id, which leads to the section's own three keys.
        const QString main = ini.ReadString(nodeID, "MainSection", "");
        EXPECT_EQ(ini.ReadSection(main).join(QLatin1Char(',')).toStdString(), "typeID,text,settings");
        EXPECT_EQ(ini.ReadString(main, "typeID", ""), QStringLiteral("Pert Bar Section"));
    }

    TPMXINIFIle in(path);
    PertFactory f;
    // Only the row is asked for; its node, the settings and the sections are loaded along with it
    // by following the stored ids.
    auto *row = dynamic_cast<TPMXGanttRow *>(f.loadObject(QStringLiteral("R"), in, nullptr));
    ASSERT_NE(row, nullptr);
    auto *l = dynamic_cast<TPMXPertBar *>(row->pertNode());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Parent(), row);
    EXPECT_EQ(l->X(), 140);
    EXPECT_EQ(l->Y(), 260);
    EXPECT_EQ(l->PertType(), pmxpbtNoTimeSpan);
    // The drawer is not stored. It has to be chosen again from the loaded type, otherwise the node
    // would be drawn in the wrong layout.
    EXPECT_NE(dynamic_cast<TPMXPertBarNoTimespanPertDrawer *>(l->getDrawer(vtPertGraph)), nullptr);
    ASSERT_NE(l->Settings(), nullptr);
    EXPECT_EQ(l->Settings()->width(), 150);
    EXPECT_EQ(l->Settings()->BorderColor(), clNavy);

    struct Want {
        TPMXPertBarSection *got;
        const char *text, *font;
        int size;
        TColor color;
    };
    // The count is asserted before the table below indexes the list with 0 and 1.
    ASSERT_EQ(l->AdditionalSections().size(), 2u);
    const Want wants[] = {
        {l->TopSection(), "Top", "Courier New", 12, clRed},
        {l->BottomSection(), "Bottom", "Arial", 7, clGreen},
        {l->AdditionalSections()[0], "Extra 1", "Arial", 8, clBlue},
        {l->AdditionalSections()[1], "Extra 2", "Tahoma", 11, clMaroon},
    };
    for (const Want &w : wants) {
        SCOPED_TRACE(w.text);
        ASSERT_NE(w.got, nullptr);
        EXPECT_EQ(w.got->Parent(), l);
        EXPECT_EQ(w.got->Text(), QString::fromLatin1(w.text));
        ASSERT_NE(w.got->Settings(), nullptr);
        ASSERT_NE(w.got->textArranger(), nullptr);
        EXPECT_EQ(w.got->Settings()->GetFont()->Name, QString::fromLatin1(w.font));
        EXPECT_EQ(w.got->Settings()->GetFont()->Size(), w.size);
        EXPECT_EQ(w.got->Settings()->GetFont()->Color, w.color);
        EXPECT_EQ(w.got->Settings()->GetTransparent(), w.size % 2 == 0);
    }
    ASSERT_NE(l->MainSection(), nullptr);
    EXPECT_EQ(l->MainSection()->Text(), QStringLiteral("Main text"));
    EXPECT_TRUE(l->MainSection()->Settings()->GetTransparent());
}

TEST_F(PertBarStorage, ReaderDefaultsAndMissingChildren)
{
    {
        TIniFile ini(path);
        // The three objects are written by hand with hardly more than their typeID, to show what
        // the reader does when keys are absent.
        ini.WriteString("N", "typeID", "Pert Bar");
        ini.WriteString("M", "typeID", "Pert Bar");
        ini.WriteString("M", "type", "9");
        ini.WriteString("S", "typeID", "Pert Bar Section");
        // The values must be on disk before the second reader opens the same path.
        ini.UpdateFile();
    }
    TPMXINIFIle in(path);
    PertFactory f;
    auto *n = dynamic_cast<TPMXPertBar *>(f.loadObject(QStringLiteral("N"), in, nullptr));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->X(), 0);
    EXPECT_EQ(n->Y(), 0);
    EXPECT_EQ(n->PertType(), pmxpbtTimeSpan);
    // Missing children stay null. A loaded node therefore differs from a constructed one, which
    // has a main section from the start, and code using loaded nodes must check for null.
    EXPECT_EQ(n->Settings(), nullptr);
    EXPECT_EQ(n->MainSection(), nullptr);
    EXPECT_EQ(n->TopSection(), nullptr);
    EXPECT_TRUE(n->AdditionalSections().empty());
    RecordingVC vc;
    EXPECT_TRUE(n->getDrawer(vtPertGraph)->Draw(vc));

    auto *m = dynamic_cast<TPMXPertBar *>(f.loadObject(QStringLiteral("M"), in, nullptr));
    ASSERT_NE(m, nullptr);
    // An unknown layout number is kept as read and not replaced by a default, and the node falls
    // back to the plain drawer.
    EXPECT_EQ(m->PertType(), 9);
    TPMXDrawer *md = m->getDrawer(vtPertGraph);
    EXPECT_NE(dynamic_cast<TPMXPertBarPertDrawer *>(md), nullptr);
    EXPECT_EQ(dynamic_cast<TPMXPertBarTimespanPertDrawer *>(md), nullptr);
    EXPECT_EQ(dynamic_cast<TPMXPertBarNoTimespanPertDrawer *>(md), nullptr);

    auto *s = dynamic_cast<TPMXPertBarSection *>(f.loadObject(QStringLiteral("S"), in, nullptr));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Text(), QString());
    EXPECT_EQ(s->Settings(), nullptr);
    // Without text settings there is no arranger either, yet both ways of drawing the section must
    // still succeed once it has a rectangle.
    EXPECT_EQ(s->textArranger(), nullptr);
    s->sectionDrawer()->setRect(TRect(0, 0, 50, 20));
    vc.clear();
    EXPECT_TRUE(s->sectionDrawer()->Draw(vc));
    EXPECT_TRUE(s->sectionDrawer()->DrawGradient(vc));
}

} // namespace
