// Chart rows: the bar list and its queries, blocked dates, resource labels,
// the row drawer (layers, pixels, culling, hit tests, the label selector)
// and the stored form.

#include "pmxGanttRow.h"

#include "Graphics.h"
#include "IniFile.h"
#include "DocumentSeams.h"
#include "PlanFixture.h"
#include "pmxPertBar.h"
#include "pmxPlanKinds.h"
#include "pmxSummaryBar.h"
#include "pmxTaskBar.h"
#include "pmxCanvasVC.h"
#include "pmxGanttBar.h"
#include "pmxGanttTable.h"
#include "pmxMedia.h"
#include "pmxTaskBar.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarveno;

// A bar kind for these tests: a plain period that fills its row band in
// its colour. Summarizable or not, as asked.
class TRowTestBar : public TPMXGanttBar {
    PMX_CLASS(TRowTestBar)
public:
    TRowTestBar(TDateTime s, TDateTime e, int row, TColor color = clRed, bool summarizable = true);
    bool isSummarizable() override { return FSummarizable; }
    TColor FColor;
    bool FSummarizable;
};

class TRowTestBarDrawer : public TPMXGanttBarDrawer {
public:
    using TPMXGanttBarDrawer::TPMXGanttBarDrawer;
    bool Draw(TPMXVisualContext &vc) override
    {
        auto *b = static_cast<TRowTestBar *>(bar());
        lastRect = getRect(b->document()->getStartDate());
        vc.FillArea(lastRect, b->FColor, bsSolid);
        ++paints;
        return true;
    }
    int paints = 0;
};

PMX_PUBLISHED(TRowTestBar, TPMXGanttBar)

TRowTestBar::TRowTestBar(TDateTime s, TDateTime e, int row, TColor color, bool summarizable)
    : TPMXGanttBar(s, e, row), FColor(color), FSummarizable(summarizable)
{
    setDrawer(std::make_unique<TRowTestBarDrawer>(this));
}

// The class name alone makes a bar a shadow bar for the row.
namespace shadowtest {
class TPMXShadowTaskBar : public TRowTestBar {
    PMX_CLASS(TPMXShadowTaskBar)
public:
    using TRowTestBar::TRowTestBar;
};
PMX_PUBLISHED(TPMXShadowTaskBar, TRowTestBar)
} // namespace shadowtest

namespace {

constexpr TDateTime kMon = 41701.0;  // Monday 3 March 2014, the fixture's start

TRowTestBarDrawer *drawerOf(TPMXGanttBar *b)
{
    return static_cast<TRowTestBarDrawer *>(b->getDrawer(vtGanttGraph));
}

class RowTest : public ::testing::Test {
protected:
    RowTest() : plan(3, false) { plan.doc->treeRowsAnswer = &tree; }
    // What the rows ask of the tree; a test sets its answers.
    TTestTreeRows tree;
    TPMXGanttRow &row(int i) { return *plan.row(i); }
    TRowTestBar *bar(int r, TDateTime s, TDateTime e, TColor c = clRed, bool summ = true)
    {
        return plan.put(r, plan.make<TRowTestBar>(s, e, r, c, summ));
    }
    PlanFixture plan;
};

// Paints into a white image of the chart's size.
struct Paint {
    Paint(int w = 800, int h = 200) : image(w, h, QImage::Format_RGB32)
    {
        SetCanvasTextAntialiasing(false);
        image.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&image);
        vc = std::make_unique<TPMXCanvasVC>(canvas.get());
        vc->setVisibleArea(TRect(0, 0, w, h));
    }
    TColor at(int x, int y) const
    {
        const QRgb c = image.pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
    QImage image;
    std::unique_ptr<TCanvas> canvas;
    std::unique_ptr<TPMXCanvasVC> vc;
};

} // namespace

TEST_F(RowTest, BarListKindsAndSummarizableQueries)
{
    TRowTestBar *a = bar(0, kMon + 2, kMon + 4);
    TRowTestBar *b = bar(0, kMon + 2, kMon + 6);   // same start as a
    TRowTestBar *c = bar(0, kMon + 1, kMon + 6, clRed, false);  // earliest, not summarizable
    auto *s = plan.put(0, plan.make<shadowtest::TPMXShadowTaskBar>(kMon, kMon + 9, 0));

    EXPECT_EQ(row(0).GetBarCount(), 4);
    EXPECT_EQ(a->parentRow(), &row(0));
    EXPECT_EQ(row(0).indexOf(c), 2);
    EXPECT_EQ(row(0).indexOf(nullptr), -1);
    EXPECT_EQ(row(0).countBarsOfKind<TRowTestBar>(), 4);  // the shadow kind derives from it
    EXPECT_EQ(row(0).countBarsOfKind<shadowtest::TPMXShadowTaskBar>(), 1);
    EXPECT_EQ(row(0).getBarOfKind<TRowTestBar>(3), s);
    EXPECT_EQ(row(0).getBarOfKind<TRowTestBar>(4), nullptr);
    EXPECT_EQ(row(0).GetSummarizableBarCount(), 3);
    // Ties go to the earlier bar of the list, at both ends.
    EXPECT_EQ(row(0).findFirstSummarizable(), s);
    row(0).RemoveBar(s);
    EXPECT_EQ(s->parentRow(), &row(0));  // keeps its parent link
    EXPECT_EQ(row(0).findFirstSummarizable(), a);
    EXPECT_EQ(row(0).findLastSummarizable(), b);
    EXPECT_EQ(row(0).FindStartDate(), kMon + 2);
    EXPECT_EQ(row(0).FindEndDate(), kMon + 6);
    EXPECT_EQ(row(0).FindFirstStartDate(), kMon + 1);
    EXPECT_THROW(row(0).GetBarInRow(3), EListError);

    // Only bars that are not summarizable: the summarizable queries find nothing.
    bar(1, kMon + 5, kMon + 7, clRed, false);
    bar(1, kMon + 3, kMon + 4, clRed, false);
    EXPECT_EQ(row(1).FindStartDate(), 0.0);
    EXPECT_EQ(row(1).FindEndDate(), 0.0);
    EXPECT_EQ(row(1).findFirstSummarizable(), nullptr);
    EXPECT_EQ(row(1).FindFirstStartDate(), kMon + 3);
    EXPECT_EQ(row(1).FindLastEndDate(), kMon + 7);

    // Date 0 (30 December 1899) and the dates before it are dates like any
    // other: "no date" is a row without bars, told by summarizedRange.
    bar(2, 0.0, 3.0);
    bar(2, 5.0, 6.0);
    EXPECT_EQ(row(2).FindStartDate(), 0.0);
    bar(2, -20.0, -18.0);
    EXPECT_EQ(row(2).FindStartDate(), -20.0);
    EXPECT_EQ(row(2).FindEndDate(), 6.0);
    TDateTime start = 1.0, end = 1.0;
    EXPECT_TRUE(row(2).summarizedRange(start, end));
    EXPECT_EQ(start, -20.0);
    EXPECT_EQ(end, 6.0);
    EXPECT_FALSE(row(1).summarizedRange(start, end));
    EXPECT_EQ(start, -20.0); // left as they were

    row(0).AddRessourceLabel(kMon, kMon + 1, clNone, clBlack, "x", "", 0);
    row(0).AddBlockedDate(kMon);
    row(0).Clear();
    EXPECT_EQ(row(0).GetBarCount(), 0);
    EXPECT_EQ(row(0).RessourceLabelsCount(), 0);
    EXPECT_TRUE(row(0).IsBlocked(kMon));  // blocked dates stay
}

TEST_F(RowTest, BlockedDatesResourceLabelsAndVisibility)
{
    const TDateTime may10 = EncodeDate(2014, 5, 10);
    row(0).AddBlockedDate(may10 + 0.25);
    EXPECT_TRUE(row(0).IsBlocked(may10 + 15.0 / 24));
    EXPECT_TRUE(row(0).IsBlocked(may10));
    EXPECT_FALSE(row(0).IsBlocked(may10 + 1));
    // The table answers the calendar's question for its rows.
    EXPECT_TRUE(plan.table().isRowBlocked(0, may10 + 0.9));
    EXPECT_TRUE(plan.table().rowHasBlockedDays(0));
    EXPECT_FALSE(plan.table().rowHasBlockedDays(1));
    EXPECT_FALSE(plan.table().isRowBlocked(7, may10));
    row(0).ClearBlockedDates();
    EXPECT_FALSE(row(0).IsBlocked(may10));

    row(0).AddRessourceLabel(kMon, kMon + 2, clYellow, clBlue, "first", "", 0);
    row(0).AddRessourceLabel(kMon, kMon + 2, clGreen, clBlue, "second", "", 1);
    row(0).AddRessourceLabel(kMon, kMon + 3, clGreen, clBlue, "third", "", 1);
    ASSERT_EQ(row(0).RessourceLabelsCount(), 2);
    EXPECT_EQ(row(0).GetRessourceLabel(0).Text1, "first");
    EXPECT_EQ(row(0).GetRessourceLabel(0).TextColor, clBlue);
    EXPECT_EQ(row(0).GetRessourceLabel(1).Text1, "third");
    EXPECT_THROW(row(0).GetRessourceLabel(2), EListError);

    row(1).setHeight(40);
    EXPECT_EQ(row(1).GetVisibleHeight(), 40);
    row(1).setCollapsed(true);
    EXPECT_EQ(row(1).GetVisibleHeight(), 0);
    row(1).setCollapsed(false);
    row(1).setVisible(false);
    EXPECT_EQ(row(1).GetVisibleHeight(), 0);
    row(1).setHidden(true);
    row(1).setVisible(true);
    EXPECT_EQ(row(1).GetVisibleHeight(), 40);  // hidden is not consulted

    // Group rows come from the tree; without one there are none.
    EXPECT_FALSE(row(2).IsGroup());
    tree.isGroup = [](int index) { return index == 2; };
    EXPECT_TRUE(row(2).IsGroup());
    EXPECT_FALSE(row(1).IsGroup());
    plan.doc->treeRowsAnswer = nullptr;
    EXPECT_FALSE(row(2).IsGroup());
}

TEST_F(RowTest, LaterBarsPaintOverEarlierOnesWhileHitTestsFindTheEarlier)
{
    // Row 1 starts at y = 40 + 35 = 75, is 35 high; columns 50 px from x = 200.
    TRowTestBar *task = bar(1, kMon + 1, kMon + 4, clRed);
    TRowTestBar *text = bar(1, kMon + 2, kMon + 3, clBlue);
    auto *shadow = plan.put(1, plan.make<shadowtest::TPMXShadowTaskBar>(kMon, kMon + 6, 1, clGreen));
    TRowTestBar *hidden = bar(1, kMon + 5, kMon + 6, clYellow);
    hidden->setVisible(false);

    Paint p;
    ASSERT_TRUE(row(1).getDrawer(vtGanttGraph)->Draw(*p.vc));
    EXPECT_EQ(p.at(320, 90), clBlue);    // the later bar (x 300 .. 350) on top
    EXPECT_EQ(p.at(255, 90), clRed);
    EXPECT_EQ(p.at(210, 90), clGreen);   // the shadow bar lies under every other bar
    EXPECT_EQ(p.at(460, 90), clGreen);   // the invisible bar is not painted
    EXPECT_EQ(drawerOf(hidden)->paints, 0);
    EXPECT_EQ(drawerOf(task)->lastRect, TRect(250, 75, 400, 110));

    TPMXDrawer *d = row(1).getDrawer(vtGanttGraph);
    EXPECT_EQ(d->locateObject(320, 90), task);  // the earlier bar of the list
    EXPECT_EQ(d->locateObject(260, 90), task);
    EXPECT_EQ(d->locateObject(210, 90), shadow);
    EXPECT_EQ(d->locateObject(199, 90), nullptr);
    EXPECT_EQ(drawerOf(text)->lastRect, TRect(300, 75, 350, 110));
}

TEST_F(RowTest, OnDrawBarCanTakeOverPaintingAndOffscreenBarsAreSkipped)
{
    TRowTestBar *a = bar(0, kMon, kMon + 1, clRed);
    TRowTestBar *b = bar(0, kMon + 1, kMon + 2, clBlue);
    std::vector<TPMXGanttBar *> asked;
    plan.table().OnDrawBar = [&](TPMXGanttBar *bar, bool &DefaultPaint) {
        asked.push_back(bar);
        DefaultPaint = bar != b;
    };
    Paint p;
    row(0).getDrawer(vtGanttGraph)->Draw(*p.vc);
    EXPECT_EQ(asked, (std::vector<TPMXGanttBar *>{a, b}));
    EXPECT_EQ(drawerOf(a)->paints, 1);
    EXPECT_EQ(drawerOf(b)->paints, 0);
    plan.table().OnDrawBar = nullptr;

    // Far right of the visible area (more than its own width beyond it): not
    // painted, and no longer hit where it was painted before.
    Paint small(300, 200);
    TRowTestBar *far = bar(0, kMon + 25, kMon + 26, clGreen);  // x 1450 .. 1500
    row(0).getDrawer(vtGanttGraph)->Draw(*p.vc);  // 800 wide: painted up to x 1600
    EXPECT_EQ(drawerOf(far)->paints, 1);
    EXPECT_EQ(row(0).getDrawer(vtGanttGraph)->locateObject(1460, 50), far);
    row(0).getDrawer(vtGanttGraph)->Draw(*small.vc);  // 300 wide: up to x 600
    EXPECT_EQ(drawerOf(far)->paints, 1);
    EXPECT_EQ(row(0).getDrawer(vtGanttGraph)->locateObject(1460, 50), nullptr);
    EXPECT_EQ(drawerOf(a)->paints, 3);
}

TEST_F(RowTest, ResourceLabelsArePaintedFromTheDayAfterTheirStart)
{
    // 1 March to 3 March covers 2 March 00:00 to 4 March 00:00.
    plan.doc->startDate = EncodeDate(2014, 3, 1);
    TPMXGanttRow &r = row(1);
    r.AddRessourceLabel(EncodeDate(2014, 3, 1), EncodeDate(2014, 3, 3), clYellow, clBlue, "up", "down", 2);
    Paint p;
    r.getDrawer(vtGanttGraph)->Draw(*p.vc);
    // L = 200 + 50 + 1, R = 251 - 1 + 100 = 350, T = 75 + 1, B = 110.
    const TRessourceInformation info = r.GetRessourceLabel(0);
    EXPECT_EQ(info.lastRect, TRect(253, 78, 348, 108));
    EXPECT_EQ(p.at(251, 76), clYellow);
    EXPECT_EQ(p.at(349, 109), clYellow);
    EXPECT_EQ(p.at(250, 90), clWhite);
    EXPECT_EQ(p.at(350, 90), clWhite);
    EXPECT_EQ(p.at(251, 75), clWhite);
    // Two lines: the middle line in the grid colour at T + (B - T) div 2 = 93.
    EXPECT_EQ(p.at(300, 93), plan.table().GetGridColor());
}

TEST_F(RowTest, ResourceLabelHitTestMovesTheSelector)
{
    TPMXGanttTable &t = plan.table();
    TPMXGanttRow &r = row(0);  // y 40 .. 75
    r.AddRessourceLabel(kMon - 1, kMon + 1, clNone, clBlack, "a", "b", 1);
    Paint p;
    r.getDrawer(vtGanttGraph)->Draw(*p.vc);
    const TRect lr = r.GetRessourceLabel(0).lastRect;  // (203, 43, 298, 73)
    ASSERT_EQ(lr, TRect(203, 43, 298, 73));
    const int mid = 43 + 15;
    TPMXDrawer *d = r.getDrawer(vtGanttGraph);
    TPMXRessourceLabelSelector *sel = t.RessourceLabelSelector();

    EXPECT_EQ(d->locateObject(250, mid - 3), nullptr);  // highlighting is off
    t.setHightlightRessourceLabels(true);

    struct Case { int y; bool found; TRect frame; } cases[] = {
        {mid - 3, true, TRect(203, 43, 298, mid - 2)},
        {mid - 2, false, TRect(-1, -1, -1, -1)},
        {mid + 2, false, TRect(-1, -1, -1, -1)},
        {mid + 3, true, TRect(203, mid + 2, 298, 73)},
        {73, false, TRect(-1, -1, -1, -1)},  // bottom edge lies outside
    };
    for (const Case &c : cases) {
        TPMXGanttObject *hit = d->locateObject(250, c.y);
        EXPECT_EQ(hit, c.found ? sel : nullptr) << c.y;
        EXPECT_EQ(sel->Active(), c.found) << c.y;
        EXPECT_EQ(sel->frameRect(), c.frame) << c.y;
    }

    // The frame is drawn 2 pixels outside the stored rectangle, in $666666.
    d->locateObject(250, mid - 3);
    Paint q;
    sel->getDrawer(vtGanttGraph)->Draw(*q.vc);
    EXPECT_EQ(q.at(201, 41), TColor(0x666666));
    EXPECT_EQ(q.at(250, 50), clWhite);
    t.setHightlightRessourceLabels(false);
}

TEST_F(RowTest, RowLabelsAndBlockedDaysUseTheTreeRowColours)
{
    TPMXGanttRow &r = row(1);  // y 75 .. 110
    r.AddBlockedDate(kMon + 2);
    r.setRowLabelMode(1);
    r.setRowUpperLabel("W");
    Paint p;
    // Without a tree row nothing is filled.
    r.getDrawer(vtGanttGraph)->Draw(*p.vc);
    static_cast<TPMXGanttRowDrawer *>(r.getDrawer(vtGanttGraph))->DrawBack(*p.vc);
    EXPECT_EQ(p.at(320, 90), clWhite);

    tree.colors = [](int index, TPMXTreeRowColors &c) {
        c.Color = index == 1 ? clAqua : clWhite;
        c.groupColor = clPurple;
        c.selectedRowColor = clYellow;
        c.focusedRowColor = clLime;
        return true;
    };
    struct Case { bool selected; bool focused; TColor want; } cases[] = {
        {false, false, clAqua}, {true, false, clYellow}, {true, true, clLime}};
    for (const Case &c : cases) {
        Paint q;
        r.setSelected(c.selected);
        r.setFocused(c.focused);
        static_cast<TPMXGanttRowDrawer *>(r.getDrawer(vtGanttGraph))->DrawBack(*q.vc);
        // Day box 300 .. 350, one pixel in at the left and top.
        EXPECT_EQ(q.at(301, 76), c.want);
        EXPECT_EQ(q.at(349, 109), c.want);
        EXPECT_EQ(q.at(300, 90), clWhite);
        EXPECT_EQ(q.at(320, 75), clWhite);
    }
    r.setSelected(false);
    r.setFocused(false);
    Paint q;
    r.getDrawer(vtGanttGraph)->Draw(*q.vc);
    // Label box: x 201 .. 250, y 76 .. 109, in the tree row's colour.
    EXPECT_EQ(q.at(201, 76), clAqua);
    EXPECT_EQ(q.at(249, 108), clAqua);
    EXPECT_EQ(q.at(200, 90), clWhite);
}

TEST_F(RowTest, StoredFormKeysAndDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("row.ini");
    TRowTestBar *a = bar(0, kMon, kMon + 1);
    plan.put(0, plan.make<shadowtest::TPMXShadowTaskBar>(kMon, kMon + 2, 0));
    TPMXGanttRow &r = row(0);
    r.setHeight(44);
    {
        TPMXINIFIle ini(path);
        ini.beginSave();
        TPMXEntityFactory f{pmxPlanKinds()};
        f.saveObject("row", ini, &r);
        EXPECT_EQ(ini.readStr("row", "typeID", ""), "Gantt Row");
        EXPECT_EQ(ini.readInt("row", "height", 0), 44);
        // Shadow bars are left out of the list.
        EXPECT_EQ(ini.readStrArray("row", "bars"), QStringList{a->getUID()});
    }
    TPMXINIFIle ini(path);
    ini.ini().WriteString("bare", "typeID", "Gantt Row");
    TPMXEntityFactory f{pmxPlanKinds()};
    auto *loaded = dynamic_cast<TPMXGanttRow *>(f.loadObject("bare", ini, nullptr));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Height(), 25);
    EXPECT_EQ(loaded->GetBarCount(), 0);
    EXPECT_EQ(loaded->pertNode(), nullptr);
    EXPECT_TRUE(loaded->IsVisible());
}

// A PERT node kind for the stored form: its class name makes it a node for
// the row; it writes the row's link "pert bar" and its own section.
namespace perttest {
class TPMXPertBar : public TPMXGanttBar {
    PMX_CLASS(TPMXPertBar)
public:
    int X = 0;
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &) override
    {
        ds.setStrProperty(objID, "pert bar", getUID());
        ds.setStrProperty(getUID(), "typeID", "Test Pert Node");
        ds.setIntProperty(getUID(), "x", X);
    }
};
PMX_PUBLISHED(TPMXPertBar, TPMXGanttBar)

class NodePersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &) override
    {
        auto n = std::make_unique<TPMXPertBar>();
        n->X = ds.readInt(objID, "x", -1);
        return n;
    }
    QString getTypeID() const override { return "Test Pert Node"; }
};

class Factory : public TPMXEntityFactory {
public:
    Factory() : TPMXEntityFactory(pmxPlanKinds()) {}
    std::unique_ptr<TPMXPersistence> createPersistence(const QString &typeID) override
    {
        if (typeID == "Test Pert Node")
            return std::make_unique<NodePersistence>();
        return TPMXEntityFactory::createPersistence(typeID);
    }
};
} // namespace perttest

// The two row labels and the node a row makes for itself keep their own
// values, set in any order, cleared and set again.
TEST_F(RowTest, RowLabelsAndTheRowsOwnNodeKeepTheirValues)
{
    struct Step {
        const char *upper, *lower;
    };
    const Step steps[] = {{"", ""}, {"", "lower"}, {"upper", "lower"}, {"upper", ""}, {"", ""}, {"\u00c4", "b"}};
    TPMXGanttRow &r = row(0);
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.upper) + "|" + s.lower);
        r.setRowUpperLabel(QString::fromUtf8(s.upper));
        r.setRowLowerLabel(QString::fromUtf8(s.lower));
        EXPECT_EQ(r.RowUpperLabel(), QString::fromUtf8(s.upper));
        EXPECT_EQ(r.RowLowerLabel(), QString::fromUtf8(s.lower));
    }
    EXPECT_EQ(row(1).RowUpperLabel(), QString());
    TPMXGanttBar *made = row(1).createPertBar(30, 40);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(row(1).createPertBar(50, 60), made) << "one node a row";
    EXPECT_EQ(made->getParent(), &row(1));
    EXPECT_EQ(row(1).RowUpperLabel(), QString());
    row(1).setRowUpperLabel(QStringLiteral("with a node"));
    EXPECT_EQ(row(1).pertNode(), made);
    EXPECT_EQ(row(1).RowUpperLabel(), QStringLiteral("with a node"));
    EXPECT_EQ(r.RowUpperLabel(), QStringLiteral("\u00c4"));
}

TEST_F(RowTest, PertNodeIsStoredThroughItsRowAndDrawnUnlessTheRowIsAGroup)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("node.ini");
    auto *node = plan.make<perttest::TPMXPertBar>();
    node->X = 120;
    row(1).setPertNode(node);
    EXPECT_EQ(node->getParent(), &row(1));
    EXPECT_EQ(plan.table().findEmptyRow(), 0);
    {
        TPMXINIFIle ini(path);
        ini.beginSave();
        TPMXEntityFactory f{pmxPlanKinds()};
        f.saveObject("r", ini, &row(1));
        const QStringList keys = ini.ini().ReadSection("r");
        ASSERT_FALSE(keys.isEmpty());
        EXPECT_EQ(keys.first(), "typeID");
        EXPECT_EQ(keys.last(), "pert bar");
        ini.flush();
    }
    TPMXINIFIle ini(path);
    perttest::Factory f;
    auto *loaded = dynamic_cast<TPMXGanttRow *>(f.loadObject("r", ini, nullptr));
    ASSERT_NE(loaded, nullptr);
    auto *n = dynamic_cast<perttest::TPMXPertBar *>(loaded->pertNode());
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->X, 120);
    EXPECT_EQ(loaded->pertBar<perttest::TPMXPertBar>(), n);
    EXPECT_EQ(n->getParent(), loaded);

    // The row's PERT drawer draws the node, but not for a group row; the
    // hit test asks the node in both cases.
    struct CountingDrawer : TPMXDrawer {
        using TPMXDrawer::TPMXDrawer;
        bool Draw(TPMXVisualContext &) override { return ++draws, true; }
        TPMXGanttObject *locateObject(int, int) override { return target; }
        int draws = 0;
    };
    auto d = std::make_unique<CountingDrawer>(node);
    CountingDrawer *cd = d.get();
    node->setDrawerPert(std::move(d));
    Paint p;
    TPMXDrawer *rowPert = row(1).getDrawer(vtPertGraph);
    rowPert->Draw(*p.vc);
    EXPECT_EQ(cd->draws, 1);
    tree.isGroup = [](int index) { return index == 1; };
    rowPert->Draw(*p.vc);
    EXPECT_EQ(cd->draws, 1);
    EXPECT_EQ(rowPert->locateObject(0, 0), node);
    row(1).removePertBar();
    EXPECT_EQ(rowPert->locateObject(0, 0), nullptr);
    EXPECT_EQ(node->getParent(), &row(1));  // the node itself is left alone
}

TEST_F(RowTest, TableRefreshesReachEveryRowFromTheLast)
{
    TPMXGanttTable &t = plan.table();
    // Row 0 groups rows 1 and 2; row 1 groups row 2; both have summary bars.
    tree.descendants = [](int index) { return index == 0 ? 2 : index == 1 ? 1 : 0; };
    auto *outer = plan.make<TPMXSummaryBar>();
    auto *inner = plan.make<TPMXSummaryBar>();
    row(0).AddBar(outer);
    row(1).AddBar(inner);
    auto *task = plan.make<TPMXTaskBar>(kMon + 1, kMon + 3, 2);
    row(2).AddBar(task);
    auto *node = plan.make<TPMXPertBar>(0, 0, nullptr);
    row(0).setPertNode(node);
    t.UpdateSummaryBars();
    // From the last row up: the inner group first, then the outer one over it.
    EXPECT_DOUBLE_EQ(inner->getStartDate(), kMon + 1);
    EXPECT_DOUBLE_EQ(inner->getEndDate(), kMon + 3);
    EXPECT_DOUBLE_EQ(outer->getStartDate(), kMon + 1);
    EXPECT_DOUBLE_EQ(outer->getEndDate(), kMon + 3);
    // The node aggregates its row's dates.
    EXPECT_DOUBLE_EQ(node->FstartDate, kMon + 1);

    // The critical path follows the table's switch.
    task->setCriticalElement(false);
    t.setAutoUpdateCriticalPath(false);
    t.updateCriticalPath();
    EXPECT_FALSE(task->criticalElement());
    t.setAutoUpdateCriticalPath(true);
    t.updateCriticalPath();
    EXPECT_TRUE(task->criticalElement());
}

TEST_F(RowTest, RecalculateEffectiveKeepsTheTaskBarsLengthAndDropsTheEndCache)
{
    // Monday to Wednesday: two working days (no weekend in this calendar).
    auto *tb = plan.put(0, plan.make<TPMXTaskBar>(kMon, kMon + 2, 0));
    TRowTestBar *other = bar(0, kMon, kMon + 5);
    ASSERT_LE(tb->storedEffectiveDuration(), 0.0);
    plan.table().RecalculateEffective();
    EXPECT_DOUBLE_EQ(tb->storedEffectiveDuration(), 2.0);
    EXPECT_EQ(tb->FendDate, 0.0);          // derived again on the next read
    EXPECT_DOUBLE_EQ(tb->getEndDate(), kMon + 2);
    EXPECT_EQ(other->storedEndDate(), kMon + 5);
}
