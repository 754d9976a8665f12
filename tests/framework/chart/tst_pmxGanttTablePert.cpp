// The Gantt table's PERT side: the grid and its origin, placement of new
// nodes in the first free place (followed through every change to nodes
// and rows), PERT connections both ways, and the PERT drawer's z-order.

#include "pmxBarOperations.h"
#include "pmxGanttTable.h"

#include "PlanFixture.h"
#include "pmxTableOperations.h"
#include "RowopsPlan.h"
#include "pmxBarConnection.h"
#include "pmxCanvasVC.h"
#include "pmxGanttBar.h"
#include "pmxGanttRow.h"
#include "pmxPertBar.h"
#include "pmxPertBarSettings.h"

#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace tarveno;

// PERT node settings of a given size, and a node at (X, Y) with its own
// copy of settings W x H (the fields repeat what the node holds, for the
// tests' own arithmetic).
class TTablePertSettings : public TPMXPertBarSettings {
public:
    explicit TTablePertSettings(int w = 200, int h = 100) : W(w), H(h)
    {
        setWidth(w);
        setHeight(h);
    }
    const TPMXGanttObject *self() const { return this; }
    int W;
    int H;
};

class TTablePertNode : public TPMXPertBar {
public:
    TTablePertNode(int x, int y, int w, int h)
        : TPMXPertBar(x, y, TTablePertSettings(w, h).self()), X(x), Y(y), W(w), H(h)
    {
    }
    int X, Y, W, H;
};

TEST(GanttTablePert, SnappingAndOrigin)
{
    PlanFixture plan(0, false);
    TPMXGanttTable &t = plan.table();  // grid 20 x 20
    struct Case { int x, y; bool rel; TPoint want; } cases[] = {
        {30, -10, true, {40, 0}},    // 1.5 -> 2, -0.5 -> 0
        {10, 10, false, {0, 0}},     // 0.5 -> 0
        {50, 70, false, {40, 80}},   // 2.5 -> 2, 3.5 -> 4
        {-30, -50, false, {-40, -40}},
        {-30, -50, true, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(t.snapToGrid(c.x, c.y, c.rel), c.want) << c.x << "," << c.y;
    t.setPertStartX(33);
    t.setPertStartY(-7);
    EXPECT_EQ(t.pertStartX(), 40);
    EXPECT_EQ(t.pertStartY(), 0);
    // Relative to the chart: the tree width (200) comes off x.
    EXPECT_EQ(t.PertAbsToRel(265, 29), (TPoint{100, 20}));

    t.setPertGridSize(TPoint{0, -3});
    EXPECT_EQ(t.pertGridSize(), (TPoint{1, 1}));
    t.SetColumnWidth(0);
    EXPECT_EQ(t.GetColumnWidth(), 1);

    PlanFixture rows(3, false);
    TPMXGanttTable &z = rows.table();
    z.setZOrder(rows.row(0), 0);
    z.setZOrder(rows.row(1), 0);
    z.setZOrder(rows.row(2), 1);
    EXPECT_EQ(z.rowsZOrder(), (std::vector<TPMXGanttRow *>{rows.row(1), rows.row(2), rows.row(0)}));
    z.setZOrder(rows.row(0), 0);
    EXPECT_EQ(z.getZOrder(rows.row(0)), 0);
    EXPECT_EQ(z.getZOrder(rows.row(2)), 2);
    EXPECT_EQ(z.getZOrder(nullptr), -1);
}

TEST(GanttTablePert, FindEmptyPertPlaceSearchesSquareShells)
{
    PlanFixture plan(12, false);
    TPMXGanttTable &t = plan.table();
    TTablePertSettings settings;  // 200 x 100: cells 280 x 175
    t.setDefaultPertBarSettings(&settings);
    const int w = 280, h = 175;
    auto centre = [&](int c, int r) { return TPoint{c * w + 40, r * h + 37}; };

    EXPECT_EQ(t.FindEmptyPertPlace(), centre(0, 0));
    // Filling each place found in turn walks the shells in their order.
    const TPoint order[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 0}};
    for (int i = 0; i < 10; ++i) {
        const TPoint p = t.FindEmptyPertPlace();
        ASSERT_EQ(p, centre(order[i].X, order[i].Y)) << i;
        TPMXGanttBar *node = plan.row(i)->createPertBar(p.X, p.Y);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(plan.row(i)->createPertBar(0, 0), node);  // one node a row
    }
    EXPECT_EQ(t.findEmptyRow(), 10);

    // A node that touches a cell by one pixel takes it; one that ends at its
    // edge does not.
    PlanFixture edge(2, false);
    edge.table().setDefaultPertBarSettings(&settings);
    edge.row(0)->setPertNode(edge.make<TTablePertNode>(w - 5, 0, 5, 5));  // inside cell (0,0) only
    EXPECT_EQ(edge.table().FindEmptyPertPlace(), centre(1, 0));
    edge.row(0)->setPertNode(edge.make<TTablePertNode>(w - 5, 0, 6, 5));  // reaches into (1,0)
    EXPECT_EQ(edge.table().FindEmptyPertPlace(), centre(0, 1));
    // One huge node covering shells 0 .. 5 pushes the place to shell 6.
    edge.row(1)->setPertNode(edge.make<TTablePertNode>(-10, -10, 6 * w + 10, 6 * h + 10));
    EXPECT_EQ(edge.table().FindEmptyPertPlace(), centre(6, 0));
    t.setDefaultPertBarSettings(nullptr);
}

namespace {

// The free place as reading every row's node answers it: the first cell in
// shell order that no node box meets, its centre for a default node.
TPoint freshPertPlace(const TPMXGanttTable &t)
{
    const auto *d = dynamic_cast<const TPMXPertBarSettings *>(t.defaultPertSettingsObject());
    const int nw = d ? d->width() : 0;
    const int nh = d ? d->height() : 0;
    const qint64 w = std::max(1, nw * 14 / 10);
    const qint64 h = std::max(1, (nh + 25) * 14 / 10);
    std::vector<TRect> boxes;
    for (TPMXGanttRow *r : t.rowList())
        if (auto *n = dynamic_cast<TPMXPertBar *>(r->pertNode())) {
            const TPMXPertBarSettings *ns = n->Settings();
            const TRect b(n->X(), n->Y(), n->X() + (ns ? ns->width() : 0), n->Y() + (ns ? ns->height() : 0));
            if (!b.IsEmpty())
                boxes.push_back(b);
        }
    auto taken = [&](qint64 c, qint64 r) {
        for (const TRect &b : boxes)
            if (c * w < b.Right && c * w + w > b.Left && r * h < b.Bottom && r * h + h > b.Top)
                return true;
        return false;
    };
    auto centre = [&](qint64 c, qint64 r) { return TPoint{int(c * w + (w - nw) / 2), int(r * h + (h - nh) / 2)}; };
    for (qint64 i = 0;; ++i) {
        for (qint64 r = 0; r < i; ++r)
            if (!taken(i, r))
                return centre(i, r);
        for (qint64 c = 0; c <= i; ++c)
            if (!taken(c, i))
                return centre(c, i);
    }
}

// A data-source plan of 30 rows, nodes of 200 x 100 (cells 280 x 175) in
// rows 0 .. 19, filling shells 0 .. 3 and part of shell 4.
struct PertPlacePlan : RowopsPlan {
    PertPlacePlan() : RowopsPlan(30)
    {
        const int w = 280, h = 175;
        int i = 0;
        for (int shell = 0; i < 20; ++shell) {
            for (int r = 0; r < shell && i < 20; ++r, ++i)
                made.push_back(node(i, shell * w + 40, r * h + 37));
            for (int c = 0; c <= shell && i < 20; ++c, ++i)
                made.push_back(node(i, c * w + 40, shell * h + 37));
        }
    }
    // The node made for row i (rows move, nodes stay).
    TPMXPertBar *nodeOf(int i) { return made[std::size_t(i)]; }
    std::vector<TPMXPertBar *> made;
};

} // namespace

// Every change to a node's box, a row's node or the row list is followed by
// a search, which must answer what a fresh reading of every row answers
// (a place no node covers). The changes build on each other, and most of
// them cover or free the place that the search answered last.
TEST(GanttTablePert, FindEmptyPertPlaceFollowsEveryChange)
{
    PertPlacePlan p;
    TPMXGanttTable &t = p.table();
    ASSERT_NE(t.defaultPertSettingsObject(), nullptr);
    ASSERT_EQ(t.FindEmptyPertPlace(), freshPertPlace(t));
    TPoint last = t.FindEmptyPertPlace();
    TPMXGanttRow *taken = nullptr;
    TPMXPertBarSettings loose;  // settings without a parent
    loose.setWidth(200);
    loose.setHeight(100);
    TPMXPertBarSettings wide;
    wide.setWidth(600);
    wide.setHeight(100);
    TPMXGanttObject *defaults = t.defaultPertSettingsObject();

    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"node moved onto the place", [&] { p.nodeOf(5)->setX(last.X); p.nodeOf(5)->setY(last.Y); }},
        {"node moved away, freeing its cell", [&] { p.nodeOf(0)->setX(5000); }},
        {"move through the data source onto the place",
         [&] { ASSERT_TRUE(p.stack().doOperation(pmxops::moveTo(p.nodeOf(6), last.X, last.Y))); }},
        {"that move undone", [&] { ASSERT_TRUE(p.stack().undo()); }},
        {"that move redone", [&] { ASSERT_TRUE(p.stack().redo()); }},
        {"own settings widened over the place", [&] {
             TPMXPertBar *n = p.nodeOf(7);
             n->setX(last.X - 300);
             n->setY(last.Y);
             n->Settings()->setWidth(400);
         }},
        {"own settings shrunk to nothing", [&] { p.nodeOf(7)->Settings()->setHeight(0); }},
        {"settings shared with another node resized", [&] {
             p.nodeOf(8)->setSettingsRef(p.nodeOf(9)->Settings());
             p.nodeOf(8)->setX(last.X);
             p.nodeOf(8)->setY(last.Y - 700);
             p.nodeOf(9)->Settings()->setHeight(800);
         }},
        {"settings assigned", [&] {
             p.nodeOf(10)->setX(last.X - 300);
             p.nodeOf(10)->setY(last.Y);
             p.nodeOf(10)->Settings()->Assign(&wide);
         }},
        {"settings applied", [&] {
             p.nodeOf(11)->setX(last.X - 300);
             p.nodeOf(11)->setY(last.Y);
             p.nodeOf(11)->applySettings(&wide);
         }},
        {"settings of no owner named, then resized", [&] {
             p.nodeOf(12)->setX(last.X - 300);
             p.nodeOf(12)->setY(last.Y);
             p.nodeOf(12)->setSettingsRef(&loose);
             loose.setWidth(2000);
         }},
        {"those settings let go", [&] { p.nodeOf(12)->setSettingsRef(nullptr); }},
        {"node set on an empty row at the place", [&] { p.node(25, last.X, last.Y); }},
        {"node made by the row at the place", [&] { p.row(26)->createPertBar(last.X, last.Y); }},
        {"node taken off its row", [&] { p.row(26)->removePertBar(); }},
        {"a row's node replaced by one at the place", [&] {
             p.row(24)->setPertNode(p.ds->objects().make<TPMXPertBar>(last.X, last.Y, t.defaultPertSettingsObject()));
         }},
        {"a row's node set to none", [&] { p.row(25)->setPertNode(nullptr); }},
        {"node added through the data source", [&] { ASSERT_TRUE(p.ds->PertBarAdd(27, -1, -1)); }},
        {"node deleted through the data source", [&] { ASSERT_TRUE(p.ds->PertBarDelete(p.row(27)->pertNode())); }},
        {"that delete undone", [&] { ASSERT_TRUE(p.stack().undo()); }},
        {"row with a node taken out", [&] { taken = t.takeRow(3); }},
        {"its node moved while it is out", [&] {
             taken->pertBar<TPMXPertBar>()->setX(last.X);
             taken->pertBar<TPMXPertBar>()->setY(last.Y);
         }},
        {"row put back", [&] { ASSERT_TRUE(t.InsertRow(10, taken)); }},
        {"rows swapped", [&] { t.swapRows(0, 29); }},
        {"rows exchanged in blocks", [&] { t.swapSequences(0, 4, 20, 24); }},
        {"new row order", [&] {
             std::vector<TPMXGanttRow *> order = t.getOrder();
             std::reverse(order.begin(), order.end());
             t.applyOrder(order);
         }},
        {"node moved onto the place after the reorder", [&] { p.nodeOf(1)->setX(last.X); p.nodeOf(1)->setY(last.Y); }},
        {"row removed through an operation",
         [&] { ASSERT_TRUE(p.stack().doOperation(std::make_unique<TPMXGanttRowRemoveOperation>(p.ds->root(), 2))); }},
        {"that removal undone", [&] { ASSERT_TRUE(p.stack().undo()); }},
        {"default settings resized (other cells)", [&] {
             auto *d = dynamic_cast<TPMXPertBarSettings *>(t.defaultPertSettingsObject());
             d->setWidth(100);
             d->setHeight(50);
         }},
        {"node moved onto the place of the new cells", [&] { p.nodeOf(4)->setX(last.X); p.nodeOf(4)->setY(last.Y); }},
        {"other default settings", [&] { t.setDefaultPertBarSettings(&wide); }},
        {"node moved onto the place of those cells", [&] { p.nodeOf(13)->setX(last.X); p.nodeOf(13)->setY(last.Y); }},
        {"node of a row parented elsewhere, rows reordered, node moved onto the place", [&] {
             TPMXPertBar *n = p.nodeOf(14);
             n->setParent(nullptr);
             t.applyOrder(t.getOrder());
             n->setX(last.X);
             n->setY(last.Y);
         }},
        {"node moved again", [&] { p.nodeOf(14)->setX(-1000); }},
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        const TPoint expected = freshPertPlace(t);
        EXPECT_EQ(t.FindEmptyPertPlace(), expected);
        EXPECT_EQ(t.FindEmptyPertPlace(), expected);  // a repeated search agrees
        last = expected;
    }
    t.setDefaultPertBarSettings(defaults);
}

// Random moves, resizes, nodes set and taken, and rows taken out and put
// back, each followed by a search, against a fresh reading; the nodes
// crowd a small area, so cells are covered many times over and freed again.
TEST(GanttTablePert, FindEmptyPertPlaceFollowsRandomChanges)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        PlanFixture plan(60, false);
        TPMXGanttTable &t = plan.table();
        TTablePertSettings defaults(50, 20);  // cells 70 x 63
        t.setDefaultPertBarSettings(&defaults);
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
        std::vector<TPMXGanttRow *> out;
        for (int i = 0; i < 40; ++i)
            plan.row(i)->setPertNode(plan.make<TTablePertNode>(pick(600) - 50, pick(600) - 50, pick(120), pick(80)));
        for (int step = 0; step < 400; ++step) {
            const TPoint place = t.FindEmptyPertPlace();
            ASSERT_EQ(place, freshPertPlace(t)) << step;
            TPMXGanttRow *r = t.getRow(pick(t.countRows()));
            auto *n = r->pertBar<TPMXPertBar>();
            switch (pick(7)) {
            case 0:  // onto the place found
                if (n) {
                    n->setX(place.X - pick(30));
                    n->setY(place.Y - pick(30));
                }
                break;
            case 1:
                if (n)
                    n->setX(pick(700) - 50);
                break;
            case 2:
                if (n && n->Settings())
                    n->Settings()->setWidth(pick(200));
                break;
            case 3:
                r->setPertNode(pick(3) ? plan.make<TTablePertNode>(place.X, place.Y, 50, 20) : nullptr);
                break;
            case 4:
                if (t.countRows() > 1)
                    out.push_back(t.takeRow(pick(t.countRows())));
                break;
            case 5:
                if (!out.empty()) {
                    ASSERT_TRUE(t.InsertRow(pick(t.countRows() + 1), out.back()));
                    out.pop_back();
                }
                break;
            case 6:
                t.swapRows(pick(t.countRows()), pick(t.countRows()));
                break;
            }
        }
        t.setDefaultPertBarSettings(nullptr);
    }
}

// A cell that hundreds of nodes cover is free again only when the last of
// them has gone (and not before).
TEST(GanttTablePert, FindEmptyPertPlaceCountsDeeplyCoveredCells)
{
    PlanFixture plan(600, false);
    TPMXGanttTable &t = plan.table();
    TTablePertSettings defaults(50, 20);  // cells 70 x 63
    t.setDefaultPertBarSettings(&defaults);
    for (int i = 0; i < 600; ++i)
        plan.row(i)->setPertNode(plan.make<TTablePertNode>(i % 2 ? 10 : 75, 5, 40, 40));  // cell (0,0) or (1,0)
    EXPECT_EQ(t.FindEmptyPertPlace(), (TPoint{10, 84}));  // (0,1)
    for (int i = 0; i < 600; i += 2) {
        plan.row(i)->setPertNode(nullptr);
        ASSERT_EQ(t.FindEmptyPertPlace(), freshPertPlace(t)) << i;
    }
    EXPECT_EQ(t.FindEmptyPertPlace(), (TPoint{80, 21}));  // (1,0)
    for (int i = 1; i < 600; i += 2) {
        plan.row(i)->pertBar<TPMXPertBar>()->setX(500);
        ASSERT_EQ(t.FindEmptyPertPlace(), freshPertPlace(t)) << i;
    }
    EXPECT_EQ(t.FindEmptyPertPlace(), (TPoint{10, 21}));  // (0,0)
    t.setDefaultPertBarSettings(nullptr);
}

TEST(GanttTablePert, ConnectionsBothWays)
{
    PlanFixture plan(3, false);
    TPMXGanttTable &t = plan.table();
    auto *A = plan.make<TTablePertNode>(0, 0, 10, 10);
    auto *B = plan.make<TTablePertNode>(50, 0, 10, 10);
    plan.row(0)->setPertNode(A);
    plan.row(1)->setPertNode(B);
    auto *ab = plan.make<TPMXBarConnection>(A, B, 0, plan.doc.get());
    auto *ab2 = plan.make<TPMXBarConnection>(A, B, 0, plan.doc.get());
    auto *ba = plan.make<TPMXBarConnection>(B, A, 0, plan.doc.get());

    EXPECT_TRUE(t.addPertConnection(ab));
    EXPECT_FALSE(t.addPertConnection(ab2));
    EXPECT_FALSE(t.addPertConnection(ba));  // makes A->B two-way
    ASSERT_EQ(t.GetPertConnectionsCount(), 1);
    EXPECT_EQ(ab->getConnType(), 1);
    EXPECT_TRUE(t.contains(ab, ba));
    EXPECT_FALSE(t.contains(ba, ab));
    EXPECT_EQ(t.findPertBarsConnection(plan.row(1), plan.row(0)), ab);
    EXPECT_EQ(t.findPertBarsConnection(plan.row(0), plan.row(2)), nullptr);

    // Taking A->B out of the two-way connection leaves B->A one-way.
    t.removePertConnection(ab2);
    ASSERT_EQ(t.GetPertConnectionsCount(), 1);
    EXPECT_EQ(ab->getFromBar(), B);
    EXPECT_EQ(ab->getToBar(), A);
    EXPECT_EQ(ab->getConnType(), 0);
    EXPECT_EQ(t.findPertBarsConnection(plan.row(0), plan.row(1)), nullptr);

    // A two-way connection matched the other way round: becomes one-way in
    // its own direction; a one-way match is removed.
    t.addPertConnection(plan.make<TPMXBarConnection>(A, B, 0, plan.doc.get()));  // B->A two-way now
    EXPECT_EQ(ab->getConnType(), 1);
    t.removePertConnection(plan.make<TPMXBarConnection>(A, B, 0, plan.doc.get()));
    EXPECT_EQ(ab->getConnType(), 0);
    EXPECT_EQ(ab->getFromBar(), B);
    t.removePertConnection(plan.make<TPMXBarConnection>(B, A, 0, plan.doc.get()));
    EXPECT_EQ(t.GetPertConnectionsCount(), 0);

    // linkPertBars tells each node its partner.
    t.addPertConnection(ab);
    t.linkPertBars();
    EXPECT_EQ(B->OutgoingConnections(), (std::vector<TPMXGanttBar *>{A}));
    EXPECT_EQ(A->IncomingConnections(), (std::vector<TPMXGanttBar *>{B}));
    EXPECT_TRUE(A->OutgoingConnections().empty());
}

namespace {
// A node that fills its box (screen position: chart start + X - origin).
class TPaintedNodeDrawer : public TPMXDrawer {
public:
    TPaintedNodeDrawer(TTablePertNode *n, TColor c, std::vector<TPMXGanttBar *> *log) : node(n), color(c), log(log) {}
    bool Draw(TPMXVisualContext &vc) override
    {
        vc.FillArea(rect(), color, bsSolid);
        log->push_back(node);
        return true;
    }
    TPMXGanttObject *locateObject(int x, int y) override { return PtInRect(rect(), {x, y}) ? node : nullptr; }
    TRect rect() const { return TRect(200 + node->X, node->Y, 200 + node->X + node->W, node->Y + node->H); }
    TTablePertNode *node;
    TColor color;
    std::vector<TPMXGanttBar *> *log;
};
} // namespace

TEST(GanttTablePert, DrawerPaintsTheZOrderBackToFront)
{
    PlanFixture plan(3, false);
    TPMXGanttTable &t = plan.table();
    std::vector<TPMXGanttBar *> log;
    TColor colors[] = {clRed, clBlue, clGreen};
    std::vector<TTablePertNode *> nodes;
    for (int i = 0; i < 3; ++i) {
        auto *n = plan.make<TTablePertNode>(20 * i, 10, 40, 30);  // overlapping boxes
        n->setDrawerPert(std::make_unique<TPaintedNodeDrawer>(n, colors[i], &log));
        plan.row(i)->setPertNode(n);
        nodes.push_back(n);
    }
    // Row 2 on top, then 0; row 1 is not in the z-order and is not drawn.
    t.setZOrder(plan.row(2), 0);
    t.setZOrder(plan.row(0), 1);

    QImage img(400, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    TCanvas canvas(&img);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect(0, 0, 400, 100));
    ASSERT_TRUE(t.getDrawer(vtPertGraph)->Draw(vc));
    EXPECT_EQ(log, (std::vector<TPMXGanttBar *>{nodes[0], nodes[2]}));
    auto at = [&](int x, int y) { QRgb c = img.pixel(x, y); return RGB(qRed(c), qGreen(c), qBlue(c)); };
    EXPECT_EQ(at(245, 20), clGreen);  // node 2 (x 240 .. 280) over node 0 (200 .. 240)
    EXPECT_EQ(at(205, 20), clRed);
    EXPECT_EQ(at(5, 95), t.pertGraphBackGroundColor());
    // Grid points every 20 pixels from the chart start, in the anchor colour.
    EXPECT_EQ(at(220, 80), t.gridAnchorColor());
    EXPECT_EQ(at(221, 80), t.pertGraphBackGroundColor());
    // Hit test: the first row of the z-order first.
    EXPECT_EQ(t.getDrawer(vtPertGraph)->locateObject(245, 20), nodes[2]);
    EXPECT_EQ(t.getDrawer(vtPertGraph)->locateObject(205, 20), nodes[0]);
    EXPECT_EQ(t.getDrawer(vtPertGraph)->locateObject(300, 20), nullptr);
}
