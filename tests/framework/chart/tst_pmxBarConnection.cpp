// Bar connections: the Gantt routes (forward, direct, backward, between
// adjacent rows, to and from rows scrolled off the top) as segment lists and
// as pixels on an image, the PERT elbows, the 4-pixel hit test, distance
// violations and their dashed pen, the row index that picks the connections
// of one screen, and the stored keys with a save and load round trip.
//
// Layout of the plan fixture: chart from x = 200, 50 pixels a day from
// Monday 3 March 2014; rows of 35 pixels from y = 40, so row i runs from
// 40 + 35 i and its line middle lies at 57 + 35 i.

#include "pmxBarConnection.h"
#include "pmxPertBar.h"
#include "pmxPertBarSettings.h"

#include "PlanFixture.h"
#include "pmxCanvasVC.h"
#include "pmxConnectionSettings.h"
#include "pmxFakeBar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxMedia.h"
#include "pmxPlanKinds.h"
#include "pmxTaskBar.h"

#include "Graphics.h"
#include "IniFile.h"
#include "TestDates.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <random>

using namespace tarveno;

namespace {

constexpr TColor kFF = 0x808000;
constexpr TColor kFS = 0xFF0000;
constexpr TColor kSF = 0x008000;
constexpr TColor kSS = 0x800080;
constexpr TColor kHigh = 0x0000FF;
constexpr TColor kWhite = 0xFFFFFF;

int rowTop(int i) { return 40 + 35 * i; }
int rowMid(int i) { return 57 + 35 * i; }

// A segment given as the line it came from.
TPMXSegment seg(int x1, int y1, int x2, int y2)
{
    return TPMXSegment{std::min(y1, y2), std::min(x1, x2), std::max(y1, y2), std::max(x1, x2)};
}

} // namespace

void PrintTo(const TPMXSegment &s, std::ostream *os)
{
    *os << "(" << s.Left << "," << s.Top << ")-(" << s.Right << "," << s.Bottom << ")";
}

namespace {

class BarConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCanvasTextAntialiasing(false);
        plan = std::make_unique<PlanFixture>(6, true);
        plan->doc->setTaskBarSettings(std::make_unique<TPMXTaskBarSettings>());
        auto cs = std::make_unique<TPMXConnectionSettings>();
        cs->FShowConnections = true;
        cs->FColorFF = kFF;
        cs->FColorFS = kFS;
        cs->FColorSF = kSF;
        cs->FColorSS = kSS;
        cs->FColorHighlighted = kHigh;
        settings = cs.get();
        plan->doc->setConnectionSettings(std::move(cs));
        newImage();
    }
    void TearDown() override
    {
        vc.reset();
        canvas.reset();
    }

    void newImage()
    {
        vc.reset();
        canvas.reset();
        image = QImage(800, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&image);
        vc = std::make_unique<TPMXCanvasVC>(canvas.get());
        vc->setVisibleArea(TRect(0, 0, 800, 400));
    }

    // A task bar from day s to day e (days after the chart's start) in row r.
    TPMXTaskBar *bar(int r, double s, double e)
    {
        return plan->put(r, plan->make<TPMXTaskBar>(kMonday + s, kMonday + e, r));
    }
    TPMXBarConnection *connect(TPMXGanttBar *a, TPMXGanttBar *b, int type)
    {
        auto *c = plan->make<TPMXBarConnection>(a, b, type, plan->doc.get());
        c->setParent(plan->doc.get());
        return c;
    }
    static TPMXBarConnectionDrawer &drawer(TPMXBarConnection *c)
    {
        return *dynamic_cast<TPMXBarConnectionDrawer *>(c->getDrawer(vtGanttGraph));
    }
    static TPMXBarConnectionPertDrawer &pertDrawer(TPMXBarConnection *c)
    {
        return *dynamic_cast<TPMXBarConnectionPertDrawer *>(c->getDrawer(vtPertGraph));
    }
    const std::vector<TPMXSegment> &draw(TPMXBarConnection *c)
    {
        EXPECT_TRUE(drawer(c).Draw(*vc));
        return drawer(c).segments;
    }

    TColor at(int x, int y) const
    {
        const QRgb c = image.pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
    // Pixels of colour c on the vertical line x from y1 to y2 (inclusive).
    int countVertical(int x, int y1, int y2, TColor c) const
    {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            n += at(x, y) == c;
        return n;
    }

    std::unique_ptr<PlanFixture> plan;
    TPMXConnectionSettings *settings = nullptr;
    QImage image;
    std::unique_ptr<TCanvas> canvas;
    std::unique_ptr<TPMXCanvasVC> vc;
};

// ---------------------------------------------------------------------------
// Gantt routes

struct RouteCase {
    const char *name;
    int type;
    int rowO;
    double sO, eO;
    int rowT;
    double sT, eT;
    std::vector<TPMXSegment> expected;
};

class RouteTest : public BarConnectionTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(RouteTest, Segments)
{
    const RouteCase &rc = GetParam();
    TPMXBarConnection *c = connect(bar(rc.rowO, rc.sO, rc.eO), bar(rc.rowT, rc.sT, rc.eT), rc.type);
    EXPECT_EQ(draw(c), rc.expected) << rc.name;
}

// The target bar of a direct finish-start link: its band's top edge.
int taskTop(int r)
{
    return rowTop(r) + (35 - 18) / 2;
}

INSTANTIATE_TEST_SUITE_P(
    Gantt, RouteTest,
    ::testing::Values(
        // Forward FS with a gap: stub right, arrow onto the target's start,
        // the line down at the target stub's far end, along the origin row.
        RouteCase{"forward FS", pmxConnFS, 0, 0, 2, 2, 3, 4,
                  {seg(300, 57, 310, 57), seg(340, 127, 350, 127), seg(310, 57, 310, 57), seg(340, 127, 340, 57),
                   seg(310, 57, 340, 57)}},
        // Target starts where the origin ends: stub and one arrow down.
        RouteCase{"direct FS", pmxConnFS, 0, 0, 2, 2, 2, 4, {seg(300, 57, 310, 57), seg(310, 57, 310, taskTop(2))}},
        // Target above: the direct arrow goes up onto its bottom edge.
        RouteCase{"direct FS upwards", pmxConnFS, 3, 0, 2, 1, 2, 4,
                  {seg(300, rowMid(3), 310, rowMid(3)), seg(310, rowMid(3), 310, taskTop(1) + 18)}},
        // Target starts before the origin ends, two rows down: back along
        // the middle of the row just above the target.
        RouteCase{"backward FS", pmxConnFS, 0, 0, 4, 2, 1, 3,
                  {seg(400, 57, 410, 57), seg(240, 127, 250, 127), seg(410, 57, 410, 92), seg(240, 127, 240, 92),
                   seg(410, 92, 240, 92)}},
        // Backward FS between adjacent rows: along their border.
        RouteCase{"backward FS adjacent", pmxConnFS, 1, 0, 4, 2, 1, 3,
                  {seg(400, 92, 410, 92), seg(240, 127, 250, 127), seg(410, 92, 410, rowTop(2)),
                   seg(240, 127, 240, rowTop(2)), seg(410, rowTop(2), 240, rowTop(2))}},
        // SF between adjacent rows, target to the right: along the border.
        RouteCase{"SF adjacent", pmxConnSF, 1, 0, 2, 2, 1, 2,
                  {seg(200, 92, 190, 92), seg(310, 127, 300, 127), seg(190, 92, 190, 110), seg(310, 127, 310, 110),
                   seg(190, 110, 310, 110)}},
        // SF three rows down: the middle of the row after the origin.
        RouteCase{"SF far", pmxConnSF, 0, 0, 2, 3, 1, 2,
                  {seg(200, 57, 190, 57), seg(310, rowMid(3), 300, rowMid(3)), seg(190, 57, 190, 92),
                   seg(310, rowMid(3), 310, 92), seg(190, 92, 310, 92)}},
        // SS: stubs left of both starts, the line along the target row.
        RouteCase{"SS", pmxConnSS, 0, 1, 3, 2, 3, 4,
                  {seg(250, 57, 240, 57), seg(340, 127, 350, 127), seg(240, 57, 240, 127), seg(340, 127, 340, 127),
                   seg(240, 127, 340, 127)}},
        // FF leftwards: from the origin's end to the earlier target end.
        RouteCase{"FF", pmxConnFF, 0, 0, 4, 1, 0, 2,
                  {seg(400, 57, 410, 57), seg(310, 92, 300, 92), seg(410, 57, 410, 92), seg(310, 92, 310, 92),
                   seg(410, 92, 310, 92)}}),
    [](const ::testing::TestParamInfo<RouteCase> &info) {
        std::string n = info.param.name;
        for (char &ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST_F(BarConnectionTest, ForwardRouteInPixels)
{
    TPMXBarConnection *c = connect(bar(0, 0, 2), bar(2, 3, 4), pmxConnFS);
    draw(c);
    EXPECT_EQ(at(305, 57), kFS);    // origin stub
    EXPECT_EQ(at(325, 57), kFS);    // line along the origin row
    EXPECT_EQ(at(340, 90), kFS);    // down at x 340
    EXPECT_EQ(at(345, 127), kFS);   // target stub
    EXPECT_EQ(at(344, 125), kFS);   // arrowhead: 8 wide, 8 high, tip at 350
    EXPECT_EQ(at(344, 129), kFS);
    EXPECT_EQ(at(344, 122), kWhite);
    EXPECT_EQ(at(352, 127), kWhite); // nothing past the tip
    EXPECT_EQ(at(299, 57), kWhite);  // the stub starts at the bar's end
    EXPECT_EQ(at(320, 60), kWhite);
}

TEST_F(BarConnectionTest, BackwardRouteInPixels)
{
    TPMXBarConnection *c = connect(bar(0, 0, 4), bar(2, 1, 3), pmxConnFS);
    // The target starts before the origin ends, so the distance (0) is
    // violated and the pen is dashed (18 on, 6 off from each line's start).
    EXPECT_GT(c->findViolationOffset(), 0);
    draw(c);
    EXPECT_EQ(at(410, 65), kFS);    // down from the origin stub
    EXPECT_EQ(at(410, 77), kWhite); // a gap of the dash
    EXPECT_EQ(at(300, 92), kFS);  // back along row 1's middle
    EXPECT_EQ(at(240, 110), kFS); // down to the target stub
    EXPECT_EQ(at(246, 125), kFS); // arrowhead pointing right onto x 250
    EXPECT_EQ(at(300, 57), kWhite);
    EXPECT_EQ(at(300, 127), kWhite);
}

TEST_F(BarConnectionTest, ColourByTypeHighlightAndCriticalPath)
{
    TPMXBarConnection *c = connect(bar(0, 0, 2), bar(2, 3, 4), pmxConnSS);
    draw(c);
    EXPECT_EQ(at(195, 57), kSS); // stub left of the origin's start
    drawer(c).setHighlighted(true);
    EXPECT_TRUE(c->barFrom->getDrawer(vtGanttGraph)->isHighLighted());
    EXPECT_TRUE(c->barTo->getDrawer(vtGanttGraph)->isHighLighted());
    draw(c);
    EXPECT_EQ(at(195, 57), kHigh);
    c->setCriticalElement(true);
    plan->table().setCriticalPathColor(0x00FF00);
    draw(c);
    EXPECT_EQ(at(195, 57), TColor(0x00FF00));
}

TEST_F(BarConnectionTest, NothingDrawnCases)
{
    TPMXTaskBar *a = bar(0, 0, 2);
    TPMXTaskBar *same = bar(0, 5, 6);
    TPMXTaskBar *b = bar(2, 3, 4);
    // The same bar at both ends; bars of one row unless drawOnSingleRow.
    EXPECT_TRUE(draw(connect(a, a, pmxConnFS)).empty());
    TPMXBarConnection *single = connect(a, same, pmxConnFS);
    EXPECT_TRUE(draw(single).empty());
    single->setDrawOnSingleRow(true);
    EXPECT_FALSE(draw(single).empty());
    // Both bars before the chart's start, or both after its end.
    TPMXBarConnection *c = connect(a, b, pmxConnFS);
    plan->doc->setStartDate(kMonday + 10);
    EXPECT_TRUE(draw(c).empty());
    plan->doc->setStartDate(kMonday - 40);
    plan->doc->setEndDate(kMonday - 1);
    EXPECT_TRUE(draw(c).empty());
    plan->doc->setStartDate(kMonday);
    plan->doc->setEndDate(kMonday + 28);
    // The settings switch connections off.
    settings->FShowConnections = false;
    EXPECT_TRUE(draw(c).empty());
    settings->FShowConnections = true;
    // Neither row visible (collapsed away).
    plan->row(0)->setCollapsed(true);
    plan->row(2)->setCollapsed(true);
    EXPECT_TRUE(draw(c).empty());
    plan->row(2)->setCollapsed(false);
    EXPECT_FALSE(draw(c).empty());
    // Incomplete connections draw nothing and do not raise.
    EXPECT_TRUE(draw(connect(a, nullptr, pmxConnFS)).empty());
    TPMXFakeBar *loose = plan->make<TPMXFakeBar>(kMonday, kMonday + 1, 0);
    EXPECT_TRUE(draw(connect(a, loose, pmxConnFS)).empty());
}

// Lines running far outside the visible area are cut short; what shows must
// be the same as the whole line drawn on a canvas that holds all of it.
TEST_F(BarConnectionTest, LongLinesShowAsIfDrawnWhole)
{
    for (int i = 0; i < 60; ++i)
        plan->addRow();
    struct Case {
        int type, rowO;
        double sO, eO;
        int rowT;
        double sT, eT;
    } cases[] = {
        {pmxConnFS, 62, 0, 4, 0, 1, 3}, // backward, dashed, starts far below
        {pmxConnFS, 0, 0, 2, 62, 3, 4}, // forward, solid, ends far below
        {pmxConnFS, 65, 0, 2, 0, 2, 3}, // direct arrow up from far below
        {pmxConnSS, 64, 3, 4, 1, 0, 2}, // dashed, starts far below
    };
    for (const Case &k : cases) {
        TPMXBarConnection *c = connect(bar(k.rowO, k.sO, k.eO), bar(k.rowT, k.sT, k.eT), k.type);
        draw(c);
        const std::vector<TPMXSegment> cut = drawer(c).segments;
        const QImage shown = image.copy();

        QImage whole(800, 2500, QImage::Format_RGB32);
        whole.fill(Qt::white);
        {
            TCanvas wc(&whole);
            TPMXCanvasVC wvc(&wc);
            wvc.setVisibleArea(TRect(0, 0, 800, 2500));
            drawer(c).Draw(wvc);
        }
        EXPECT_EQ(drawer(c).segments, cut); // the route itself is not cut
        EXPECT_EQ(shown, whole.copy(0, 0, 800, 400)) << k.rowO << "->" << k.rowT;
        newImage();
    }
}

// ---------------------------------------------------------------------------
// Rows scrolled off the top

TEST_F(BarConnectionTest, OriginScrolledOffAtItsEnd)
{
    TPMXBarConnection *c = connect(bar(0, 0, 2), bar(3, 3, 4), pmxConnFS);
    plan->table().SetScrolledLines(2); // row 3 now starts at 75
    ASSERT_FALSE(plan->row(0)->IsVisible());
    const int yT = 75 + 17;
    EXPECT_EQ(draw(c),
              (std::vector<TPMXSegment>{seg(300, -10, 310, -10), seg(340, yT, 350, yT), seg(340, yT, 340, 0)}));
    // The line comes down from the top edge (its end point, y 0, is not
    // painted) to the target arrow.
    EXPECT_EQ(countVertical(340, 1, yT - 1, kFS), yT - 1);
    EXPECT_EQ(at(345, yT), kFS);
    EXPECT_EQ(at(325, 40), kWhite);
}

TEST_F(BarConnectionTest, OriginScrolledOffAtItsStart)
{
    TPMXBarConnection *c = connect(bar(0, 1, 2), bar(3, 3, 4), pmxConnSS);
    plan->table().SetScrolledLines(2);
    const int yT = 75 + 17;
    EXPECT_EQ(draw(c), (std::vector<TPMXSegment>{seg(250, -10, 240, -10), seg(340, yT, 350, yT),
                                                 seg(240, 0, 240, yT), seg(340, yT, 340, yT),
                                                 seg(240, yT, 340, yT)}));
    EXPECT_EQ(at(240, 50), kSS);
    EXPECT_EQ(at(300, yT), kSS);
}

TEST_F(BarConnectionTest, TargetScrolledOffIsRecordedAbove)
{
    // Backward FS from row 4 up to row 0, row 0 scrolled away.
    TPMXBarConnection *c = connect(bar(4, 0, 4), bar(0, 1, 3), pmxConnFS);
    plan->table().SetScrolledLines(1);
    const std::vector<TPMXSegment> &s = draw(c);
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[1], seg(240, -10, 250, -10)); // no arrow painted, recorded above
    EXPECT_EQ(s[4].Top, -50);                 // the far height above for FS
}

// ---------------------------------------------------------------------------
// Rows collapsed away under a group

// Row 1 is a group whose rows 2 and 3 are collapsed away; rows 0 and 4 lie
// outside it. With the group on screen a link into or out of it is drawn to
// the group's row, at the hidden bar's dates; scrolled off the top, the
// hidden row's route comes from above as for any row scrolled away.
class CollapsedGroupTest : public BarConnectionTest {
protected:
    void SetUp() override
    {
        BarConnectionTest::SetUp();
        plan->row(2)->setCollapsed(true);
        plan->row(3)->setCollapsed(true);
        in = connect(bar(0, 0, 1), bar(2, 2, 3), pmxConnFS);
        out = connect(bar(3, 3, 4), bar(4, 5, 6), pmxConnFS);
        inside = connect(plan->row(2)->GetBarInRow(0), plan->row(3)->GetBarInRow(0), pmxConnFS);
    }
    // Row 4 starts where row 2 would: rows 2 and 3 take no height.
    static constexpr int groupMid = 57 + 35;
    static constexpr int row4Mid = 40 + 2 * 35 + 17;
    TPMXBarConnection *in = nullptr;
    TPMXBarConnection *out = nullptr;
    TPMXBarConnection *inside = nullptr;
};

TEST_F(CollapsedGroupTest, LinksInAndOutEndAtTheGroupsRow)
{
    ASSERT_EQ(plan->table().getRowStartY(4), 40 + 2 * 35);
    // In: from the end of the bar in row 0 (x 250) to the start of the
    // hidden bar (x 300), its arrow on the group's row.
    EXPECT_EQ(draw(in), (std::vector<TPMXSegment>{seg(250, 57, 260, 57), seg(290, groupMid, 300, groupMid),
                                                  seg(260, 57, 260, 57), seg(290, groupMid, 290, 57),
                                                  seg(260, 57, 290, 57)}));
    // Out: from the end of the hidden bar (x 400), on the group's row, down
    // to the bar in row 4 (x 450).
    EXPECT_EQ(draw(out), (std::vector<TPMXSegment>{seg(400, groupMid, 410, groupMid),
                                                   seg(440, row4Mid, 450, row4Mid), seg(410, groupMid, 410, groupMid),
                                                   seg(440, row4Mid, 440, groupMid),
                                                   seg(410, groupMid, 440, groupMid)}));
    // Between two hidden rows: neither row shows, nothing is drawn.
    EXPECT_TRUE(draw(inside).empty());

    // Painted where the segments say, not on the border below the group.
    EXPECT_EQ(at(295, groupMid), kFS);
    EXPECT_EQ(at(440, groupMid + 10), kFS);
    EXPECT_EQ(countVertical(290, 58, groupMid - 1, kFS), groupMid - 58);
    EXPECT_EQ(at(295, 40 + 2 * 35), kWhite);

    // Hit where drawn; the border below the group is 18 pixels away.
    EXPECT_EQ(drawer(in).locateObject(295, groupMid + 4), in);
    EXPECT_EQ(drawer(in).locateObject(295, 40 + 2 * 35), nullptr);
    EXPECT_EQ(drawer(out).locateObject(405, groupMid - 3), out);
    EXPECT_EQ(drawer(out).locateObject(442, row4Mid - 5), out);
    EXPECT_EQ(drawer(inside).locateObject(350, groupMid), nullptr);
}

TEST_F(CollapsedGroupTest, ScrolledOffTheTopTheHiddenRowsRouteComesFromAbove)
{
    plan->table().SetScrolledLines(4); // rows 0 to 3 scrolled away
    const int yT = 40 + 17;
    // The origin, anchored at its end, is hidden above: only the target's
    // stub and the line down from the top edge.
    EXPECT_EQ(draw(out), (std::vector<TPMXSegment>{seg(400, -10, 410, -10), seg(440, yT, 450, yT),
                                                   seg(440, yT, 440, 0)}));
    EXPECT_EQ(drawer(out).locateObject(440, 30), out);
}

// ---------------------------------------------------------------------------
// Hit test

TEST_F(BarConnectionTest, HitTestAtTheFourPixelEdge)
{
    TPMXBarConnection *c = connect(bar(0, 0, 2), bar(2, 3, 4), pmxConnFS);
    EXPECT_EQ(drawer(c).locateObject(325, 57), nullptr); // before the first paint
    draw(c);
    struct Probe {
        int x, y;
        bool hit;
    } probes[] = {
        {325, 57, true},  {325, 53, true},  {325, 52, false}, {325, 61, true},  {325, 62, false},
        {344, 90, true},  {336, 90, true},  {345, 90, false}, {335, 90, false}, {310, 57, true},
        {300, 57, true},  {299, 57, false}, {351, 127, false}, {350, 123, true}, {340, 53, true}, {341, 52, false},
    };
    for (const Probe &p : probes)
        EXPECT_EQ(drawer(c).locateObject(p.x, p.y) == c, p.hit) << p.x << "," << p.y;
}

// ---------------------------------------------------------------------------
// Distance violations

TEST_F(BarConnectionTest, ViolationOffsets)
{
    // The origin ends Wednesday 00:00; weekends do not work.
    struct Case {
        double targetStart;
        int minDistance;
        bool fixed;
        double offset;
    } cases[] = {
        {3, 2, false, 1},  // one working day (Wednesday), two wanted
        {3, 1, false, 0},  // exactly the minimum
        {7, 1, false, 0},  // Wed, Thu, Fri: more than the minimum
        {7, 1, true, -2},  // fixed: must move two working days earlier
        {5, 3, false, 0},  // Saturday start: Wed, Thu, Fri = 3
        {2, 0, false, 0},  // starts at the origin's end
        {1, 0, false, 1},  // starts a working day before
    };
    for (const Case &k : cases) {
        TPMXBarConnection *c = connect(bar(0, 0, 2), bar(1, k.targetStart, k.targetStart + 1), pmxConnFS);
        c->setMinDistance(k.minDistance);
        c->setDistanceFixed(k.fixed);
        EXPECT_DOUBLE_EQ(c->findViolationOffset(), k.offset) << k.targetStart << " " << k.minDistance;
    }
}

// The offset is what the calendar's working time between the anchors gives,
// for every type, distance and order of the anchors (also where the
// calendar is not asked: a free distance of at most nothing while the
// target's anchor is not before the origin's).
TEST_F(BarConnectionTest, ViolationOffsetsAreTheCalendarsAnswer)
{
    std::mt19937 rng(5);
    IPMXCalendar &cal = plan->calendar();
    for (int i = 0; i < 300; ++i) {
        const double s1 = double(rng() % 40) / 4, s2 = double(rng() % 40) / 4;
        TPMXBarConnection *c = connect(bar(0, s1, s1 + 1 + double(rng() % 8) / 4),
                                       bar(1, s2, s2 + 1 + double(rng() % 8) / 4), int(rng() % 4));
        c->setMinDistance(int(rng() % 5) - 2);
        c->setDistanceFixed(rng() % 3 == 0);
        const double v = double(c->minDistance()) - cal.diffEffective(c->originAnchorDate(), c->targetAnchorDate());
        const double expected = v >= 0 || c->distanceFixed() ? v : 0.0;
        ASSERT_EQ(c->findViolationOffset(), expected) << i;
    }
}

TEST_F(BarConnectionTest, NoViolationWithoutParentOrSummarizableBars)
{
    TPMXBarConnection *c = connect(bar(0, 0, 2), bar(1, 3, 4), pmxConnFS);
    c->setMinDistance(5);
    EXPECT_DOUBLE_EQ(c->findViolationOffset(), 4);
    auto *orphan = plan->make<TPMXBarConnection>(c->barFrom, c->barTo, pmxConnFS, plan->doc.get());
    orphan->setMinDistance(5);
    EXPECT_DOUBLE_EQ(orphan->findViolationOffset(), 0);
    TPMXFakeBar *fake = plan->put(1, plan->make<TPMXFakeBar>(kMonday + 3, kMonday + 4, 1));
    TPMXBarConnection *f = connect(c->barFrom, fake, pmxConnFS);
    f->setMinDistance(5);
    EXPECT_DOUBLE_EQ(f->findViolationOffset(), 0);
}

TEST_F(BarConnectionTest, ViolatedConnectionIsDashed)
{
    // A long vertical piece: origin row 0, target row 5 (direct arrow down).
    TPMXBarConnection *c = connect(bar(0, 0, 2), bar(5, 2, 3), pmxConnFS);
    const int yEnd = taskTop(5);
    draw(c);
    const int solid = countVertical(310, 58, yEnd - 10, kFS);
    EXPECT_EQ(solid, yEnd - 10 - 58 + 1);
    c->setMinDistance(2);
    newImage();
    draw(c);
    const int dashed = countVertical(310, 58, yEnd - 10, kFS);
    EXPECT_LT(dashed, solid);
    EXPECT_GT(dashed, solid / 2);
    EXPECT_EQ(canvas->Pen.Style, psSolid); // solid again afterwards
}

TEST_F(BarConnectionTest, DurationsAndTypeBits)
{
    TPMXBarConnection *c = connect(bar(0, 0, 2), bar(1, 7, 8), pmxConnFS);
    EXPECT_DOUBLE_EQ(c->getDuration(), 5);          // Wednesday to Monday
    EXPECT_DOUBLE_EQ(c->getEffectiveDuration(), 3); // Wed, Thu, Fri
    EXPECT_TRUE(drawer(c).isLeftToRight());
    EXPECT_TRUE(drawer(c).typeIs(false, true));
    c->setOriginType(true);
    EXPECT_EQ(c->getConnType(), pmxConnSS);
    EXPECT_DOUBLE_EQ(c->getDuration(), 7);
    c->setTargetType(false);
    EXPECT_EQ(c->getConnType(), pmxConnSF);
    EXPECT_DOUBLE_EQ(c->getDuration(), 8);
    c->setOriginType(false);
    EXPECT_EQ(c->getConnType(), pmxConnFF);
    // Effective duration is measured from the earlier anchor.
    TPMXBarConnection *back = connect(c->barTo, c->barFrom, pmxConnFF);
    EXPECT_DOUBLE_EQ(back->getDuration(), -6);
    EXPECT_DOUBLE_EQ(back->getEffectiveDuration(), 4);
    EXPECT_FALSE(drawer(back).isLeftToRight());
    // Needs a parent.
    auto *orphan = plan->make<TPMXBarConnection>(c->barFrom, c->barTo, pmxConnFS, plan->doc.get());
    EXPECT_THROW(orphan->getEffectiveDuration(), EPMXBarAssertion);
    // A fresh connection.
    TPMXBarConnection plain;
    EXPECT_EQ(plain.getConnType(), pmxConnFS);
    EXPECT_FALSE(plain.distanceFixed());
    EXPECT_FALSE(plain.workingDays());
    EXPECT_FALSE(plain.drawOnSingleRow());
    EXPECT_EQ(plain.minDistance(), 0);
}

TEST_F(BarConnectionTest, SettingsColourByTypeBits)
{
    const std::pair<int, TColor> table[] = {{0, kFF}, {1, kFS}, {2, kSF}, {3, kSS}, {7, kSS}, {4, kFF}};
    for (auto [type, colour] : table)
        EXPECT_EQ(settings->getColor(type), colour) << type;
}

// ---------------------------------------------------------------------------
// PERT elbows

class RectDrawer : public TPMXDrawer {
public:
    explicit RectDrawer(TRect r) : r(r) {}
    TRect getRect() override { return r; }
    TRect r;
};

// Settings with a border of the given thickness.
struct TestNodeSettings : TPMXPertBarSettings {
    explicit TestNodeSettings(int border) { setBorderThickness(border); }
    const TPMXGanttObject *self() const { return this; }
};

// A PERT node painted as the given box, with a border of 2 (none: no
// settings at all).
class TestNode : public TPMXPertBar {
public:
    explicit TestNode(TRect r, bool withSettings = true)
        : TPMXPertBar(0, 0, withSettings ? TestNodeSettings(2).self() : nullptr)
    {
        setDrawerPert(std::make_unique<RectDrawer>(r));
    }
};

class PertTest : public BarConnectionTest {
protected:
    void SetUp() override
    {
        BarConnectionTest::SetUp();
    }
    const std::vector<TPMXSegment> &drawPert(TPMXBarConnection *c)
    {
        EXPECT_TRUE(pertDrawer(c).Draw(*vc));
        return pertDrawer(c).segments;
    }
};

TEST_F(PertTest, HorizontalElbowOneWayAndTwoWay)
{
    auto *a = plan->make<TestNode>(TRect(10, 10, 110, 60));
    auto *b = plan->make<TestNode>(TRect(200, 30, 300, 80));
    TPMXBarConnection *c = connect(a, b, 0);
    // Tip 2 pixels (the border) outside the target's left edge.
    EXPECT_EQ(drawPert(c), (std::vector<TPMXSegment>{seg(110, 35, 154, 35), seg(154, 35, 154, 55),
                                                    seg(154, 55, 198, 55)}));
    EXPECT_EQ(at(195, 54), kFF);   // head at the target
    EXPECT_EQ(at(199, 55), kWhite); // the tip is not painted past 198
    EXPECT_EQ(at(114, 34), kWhite); // no head at the origin
    c->setConnType(1);
    newImage();
    drawPert(c);
    EXPECT_EQ(at(114, 34), kFF); // two-way: a head at the origin too
    EXPECT_EQ(at(195, 54), kFF);
    // Highlighted: red; origin to the right of the target: sides swap.
    pertDrawer(c).setHighlighted(true);
    TPMXBarConnection *back = connect(b, a, 0);
    pertDrawer(back).setHighlighted(true);
    newImage();
    EXPECT_EQ(drawPert(back), (std::vector<TPMXSegment>{seg(200, 55, 156, 55), seg(156, 55, 156, 35),
                                                       seg(156, 35, 112, 35)}));
    EXPECT_EQ(at(115, 34), kHigh);
}

TEST_F(PertTest, VerticalElbowAndSameNode)
{
    auto *a = plan->make<TestNode>(TRect(10, 10, 110, 60));
    auto *b = plan->make<TestNode>(TRect(30, 200, 130, 250));
    TPMXBarConnection *c = connect(a, b, 0);
    EXPECT_EQ(drawPert(c), (std::vector<TPMXSegment>{seg(60, 60, 60, 129), seg(60, 129, 80, 129),
                                                    seg(80, 129, 80, 198)}));
    EXPECT_EQ(at(80, 195), kFF);
    EXPECT_EQ(at(80, 199), kWhite);
    // The PERT drawer ignores the show switch.
    settings->FShowConnections = false;
    EXPECT_EQ(drawPert(c).size(), 3u);
    EXPECT_EQ(pertDrawer(c).locateObject(64, 100), c);
    EXPECT_EQ(pertDrawer(c).locateObject(65, 100), nullptr);
    TPMXBarConnection *self = connect(a, a, 0);
    EXPECT_FALSE(pertDrawer(self).Draw(*vc));
}

TEST_F(PertTest, TargetWithoutSettingsIsAnAssertion)
{
    auto *a = plan->make<TestNode>(TRect(10, 10, 110, 60));
    auto *b = plan->make<TestNode>(TRect(200, 30, 300, 80), false);
    EXPECT_THROW(pertDrawer(connect(a, b, 0)).Draw(*vc), EPMXBarAssertion);
}

// ---------------------------------------------------------------------------
// The row index

TEST_F(BarConnectionTest, IndexAnswersTheSpansThatMeetTheBand)
{
    for (int i = 0; i < 14; ++i)
        plan->addRow();
    std::vector<TPMXBarConnection *> list;
    // (origin row, target row) pairs; index = list position.
    const std::pair<int, int> spans[] = {{0, 1}, {5, 2}, {3, 19}, {10, 11}, {12, 12}, {19, 18}, {1, 6}};
    for (auto [r1, r2] : spans)
        list.push_back(connect(bar(r1, 0, 1), bar(r2, 2, 3), pmxConnFS));
    list.push_back(connect(bar(0, 0, 1), nullptr, pmxConnFS)); // never answered
    TPMXConnectionIndex index;
    index.setConnections(&list, &plan->table());
    EXPECT_EQ(index.query(0, 0), (std::vector<int>{0}));
    EXPECT_EQ(index.query(4, 4), (std::vector<int>{1, 2, 6}));
    EXPECT_EQ(index.query(7, 9), (std::vector<int>{2}));
    EXPECT_EQ(index.query(11, 12), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(index.query(18, 30), (std::vector<int>{2, 5}));
    EXPECT_TRUE(index.query(5, 4).empty());
    // Moving a bar to another row is seen.
    TPMXGanttBar *moved = list[3]->barTo;
    plan->row(11)->RemoveBar(moved);
    plan->row(1)->AddBar(moved);
    EXPECT_EQ(index.query(0, 0), (std::vector<int>{0}));
    EXPECT_EQ(index.query(4, 4), (std::vector<int>{1, 2, 3, 6}));
}

TEST_F(BarConnectionTest, IndexDrawsOneScreenAndForgetsWhatLeftIt)
{
    for (int i = 0; i < 34; ++i)
        plan->addRow(); // 40 rows of 35 pixels; the image shows 11
    std::vector<TPMXBarConnection *> list;
    TPMXBarConnection *top = connect(bar(0, 0, 2), bar(2, 3, 4), pmxConnFS);
    TPMXBarConnection *across = connect(bar(1, 0, 2), bar(30, 3, 4), pmxConnFS);
    TPMXBarConnection *below = connect(bar(25, 0, 2), bar(27, 3, 4), pmxConnFS);
    list = {top, across, below};
    TPMXConnectionIndex index;
    index.setConnections(&list, &plan->table());
    std::vector<TPMXBarConnection *> asked;
    EXPECT_EQ(index.drawVisible(*vc, [&](TPMXBarConnection *c, bool &) { asked.push_back(c); }), 2);
    EXPECT_EQ(asked, (std::vector<TPMXBarConnection *>{top, across}));
    EXPECT_EQ(index.locate(325, 57), top);
    EXPECT_EQ(drawer(below).segments.size(), 0u);

    plan->table().SetScrolledLines(22);
    newImage();
    EXPECT_EQ(index.drawVisible(*vc), 2); // across (still crossing) and below
    EXPECT_TRUE(drawer(top).segments.empty());
    EXPECT_EQ(index.locate(325, 57), nullptr);
    // A handler may keep the default drawing away.
    EXPECT_EQ(index.drawVisible(*vc, [&](TPMXBarConnection *c, bool &def) { def = c != below; }), 1);
    EXPECT_TRUE(drawer(below).segments.empty());
}

// The index made again from what it knew answers as one made from nothing,
// after every kind of change of the list, the rows and the bars.
TEST_F(BarConnectionTest, IndexAfterChangesAnswersAsANewOne)
{
    for (int i = 0; i < 24; ++i)
        plan->addRow();
    std::mt19937 rng(17);
    std::vector<TPMXGanttBar *> bars;
    for (int i = 0; i < 40; ++i)
        bars.push_back(bar(int(rng() % 30), double(rng() % 5), 6));
    std::vector<TPMXBarConnection *> list;
    for (int i = 0; i < 50; ++i)
        list.push_back(connect(bars[rng() % bars.size()], bars[rng() % bars.size()], pmxConnFS));
    list.push_back(connect(bars[0], nullptr, pmxConnFS));
    TPMXConnectionIndex index;
    index.setConnections(&list, &plan->table());
    auto some = [&]() { return bars[rng() % bars.size()]; };
    auto someRow = [&]() { return plan->row(int(rng() % plan->table().countRows())); };
    // As a move does: the bar's links leave the list and come back at its end.
    auto appendLinksOf = [&](TPMXGanttBar *b) {
        std::vector<TPMXBarConnection *> own;
        std::erase_if(list, [&](TPMXBarConnection *c) {
            const bool mine = c->barFrom == b || c->barTo == b;
            if (mine)
                own.push_back(c);
            return mine;
        });
        list.insert(list.end(), own.begin(), own.end());
    };
    const std::vector<std::pair<const char *, std::function<void()>>> edits = {
        {"a bar dragged along its row",
         [&] {
             TPMXGanttBar *b = some();
             TPMXGanttRow *r = b->parentRow();
             r->RemoveBar(b);
             r->AddBar(b);
             appendLinksOf(b);
         }},
        {"a bar dragged to another row",
         [&] {
             TPMXGanttBar *b = some();
             b->parentRow()->RemoveBar(b);
             someRow()->AddBar(b);
             appendLinksOf(b);
         }},
        {"a bar put into another row, its links where they were",
         [&] {
             TPMXGanttBar *b = some();
             b->parentRow()->RemoveBar(b);
             someRow()->AddBar(b);
         }},
        {"a bar taken out of its row", [&] {
             TPMXGanttBar *b = some();
             b->parentRow()->RemoveBar(b);
         }},
        {"a link added", [&] { list.push_back(connect(some(), some(), pmxConnSS)); }},
        {"a link taken out", [&] { list.erase(list.begin() + std::ptrdiff_t(rng() % list.size())); }},
        {"a link given another target", [&] { list[rng() % list.size()]->setToBar(some()); }},
        {"a row inserted", [&] { plan->table().InsertRow(int(rng() % 10), plan->table().MakeBlankRow()); }},
        {"two rows swapped", [&] { plan->table().swapRows(int(rng() % 10), 10 + int(rng() % 10)); }},
    };
    for (int step = 0; step < 200; ++step) {
        const std::size_t kind = rng() % edits.size();
        SCOPED_TRACE(testing::Message() << "step " << step << ": " << edits[kind].first);
        // One change or several between two paints.
        for (int n = rng() % 3 == 0 ? 3 : 1; n > 0; --n)
            edits[rng() % 3 == 0 ? rng() % edits.size() : kind].second();
        index.invalidate();
        TPMXConnectionIndex fresh;
        fresh.setConnections(&list, &plan->table());
        for (auto [first, last] : {std::pair{0, 40}, {0, 0}, {5, 9}, {12, 12}, {20, 35}})
            ASSERT_EQ(index.query(first, last), fresh.query(first, last)) << first << ".." << last;
    }
}

// ---------------------------------------------------------------------------
// Storage

class ConnectionStorageTest : public BarConnectionTest {
protected:
    void SetUp() override
    {
        BarConnectionTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("plan.ini"));
        media = std::make_unique<TPMXINIFIle>(path);
    }
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TPMXINIFIle> media;
};

TEST_F(ConnectionStorageTest, KeysAndRoundTrip)
{
    TPMXTaskBar *a = bar(0, 0, 2);
    TPMXTaskBar *b = bar(2, 3, 4);
    TPMXBarConnection *c = connect(a, b, pmxConnSF);
    c->setMinDistance(3);
    c->setDistanceFixed(true);
    c->setWorkingDays(false);
    c->setDrawOnSingleRow(true);   // not stored
    c->setCriticalElement(true);   // not stored

    TPMXEntityFactory saver{pmxPlanKinds()};
    media->beginSave();
    saver.saveObject(QStringLiteral("conn"), *media, c);
    TIniFile &ini = media->ini();
    EXPECT_EQ(ini.ReadSection(QStringLiteral("conn")),
              (QStringList{"typeID", "from", "to", "type", "distance", "distanceFixed", "distnaceDaysWorking"}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("conn"), QStringLiteral("typeID"), QString()),
              QStringLiteral("Bar Connection"));
    const QString fromID = ini.ReadString(QStringLiteral("conn"), QStringLiteral("from"), QString());
    const QString toID = ini.ReadString(QStringLiteral("conn"), QStringLiteral("to"), QString());
    EXPECT_EQ(fromID, a->getUID());
    EXPECT_EQ(toID, b->getUID());
    EXPECT_EQ(ini.ReadString(fromID, QStringLiteral("typeID"), QString()), QStringLiteral("Task Bar"));
    EXPECT_EQ(ini.ReadString(toID, QStringLiteral("typeID"), QString()), QStringLiteral("Task Bar"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("conn"), QStringLiteral("type"), QString()), QStringLiteral("2"));
    media->flush();

    TPMXINIFIle reread(path);
    TPMXEntityFactory loader{pmxPlanKinds()};
    // The rows load their bars before the document loads its connections.
    TPMXGanttObject *la = loader.loadObject(fromID, reread, plan->row(3));
    TPMXGanttObject *lb = loader.loadObject(toID, reread, plan->row(4));
    auto *loaded =
        dynamic_cast<TPMXBarConnection *>(loader.loadObject(QStringLiteral("conn"), reread, plan->doc.get()));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getFromBar(), la);
    EXPECT_EQ(loaded->getToBar(), lb);
    EXPECT_EQ(la->getParent(), plan->row(3));
    EXPECT_EQ(loaded->getConnType(), pmxConnSF);
    EXPECT_EQ(loaded->minDistance(), 3);
    EXPECT_TRUE(loaded->distanceFixed());
    EXPECT_FALSE(loaded->workingDays());
    EXPECT_FALSE(loaded->drawOnSingleRow());
    EXPECT_FALSE(loaded->criticalElement());
    EXPECT_EQ(loaded->getParent(), plan->doc.get());
    EXPECT_EQ(loaded->getPersistence()->getTypeID(), QStringLiteral("Bar Connection"));
    ASSERT_NE(loaded->getDrawer(vtGanttGraph), nullptr);
    EXPECT_EQ(loaded->getDrawer(vtGanttGraph)->target, loaded);
    EXPECT_NE(dynamic_cast<TPMXBarConnectionPertDrawer *>(loaded->getDrawer(vtPertGraph)), nullptr);
}

TEST_F(ConnectionStorageTest, ReadDefaultsAndHalfConnections)
{
    media->setStrProperty(QStringLiteral("bare"), QStringLiteral("typeID"), QStringLiteral("Bar Connection"));
    TPMXEntityFactory loader{pmxPlanKinds()};
    auto *bare = dynamic_cast<TPMXBarConnection *>(loader.loadObject(QStringLiteral("bare"), *media, plan->doc.get()));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getConnType(), pmxConnFF);
    EXPECT_EQ(bare->minDistance(), 0);
    EXPECT_TRUE(bare->distanceFixed());
    EXPECT_TRUE(bare->workingDays());
    EXPECT_EQ(bare->getFromBar(), nullptr);
    EXPECT_EQ(bare->getToBar(), nullptr);

    // Without an origin only "to" is written; a link that names no bar
    // leaves the end empty.
    TPMXBarConnection *half = connect(nullptr, bar(1, 0, 1), pmxConnFS);
    TPMXEntityFactory saver{pmxPlanKinds()};
    saver.saveObject(QStringLiteral("half"), *media, half);
    EXPECT_EQ(media->ini().ReadSection(QStringLiteral("half")),
              (QStringList{"typeID", "to", "type", "distance", "distanceFixed", "distnaceDaysWorking"}));
    media->setStrProperty(QStringLiteral("odd"), QStringLiteral("typeID"), QStringLiteral("Bar Connection"));
    media->setStrProperty(QStringLiteral("odd"), QStringLiteral("from"), QStringLiteral("settings"));
    media->setStrProperty(QStringLiteral("settings"), QStringLiteral("typeID"), QStringLiteral("Connection Settings"));
    auto *odd = dynamic_cast<TPMXBarConnection *>(loader.loadObject(QStringLiteral("odd"), *media, plan->doc.get()));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->getFromBar(), nullptr);
    EXPECT_TRUE(draw(odd).empty());
}

TEST_F(ConnectionStorageTest, SettingsKeysAndDefaults)
{
    TPMXEntityFactory saver{pmxPlanKinds()};
    saver.saveObject(QStringLiteral("cs"), *media, settings);
    EXPECT_EQ(media->ini().ReadSection(QStringLiteral("cs")),
              (QStringList{"typeID", "show connections", "colorSS", "colorSF", "colorFS", "colorFF",
                           "colorHighLighted"}));
    EXPECT_EQ(media->readStr(QStringLiteral("cs"), QStringLiteral("typeID"), QString()),
              QStringLiteral("Connection Settings"));
    TPMXEntityFactory loader{pmxPlanKinds()};
    auto *loaded = dynamic_cast<TPMXConnectionSettings *>(loader.loadObject(QStringLiteral("cs"), *media, nullptr));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->showConnections());
    EXPECT_EQ(loaded->colorSS(), kSS);
    EXPECT_EQ(loaded->colorSF(), kSF);
    EXPECT_EQ(loaded->colorFS(), kFS);
    EXPECT_EQ(loaded->colorFF(), kFF);
    EXPECT_EQ(loaded->colorHighlighted(), kHigh);

    media->setStrProperty(QStringLiteral("bare"), QStringLiteral("typeID"), QStringLiteral("Connection Settings"));
    auto *bare = dynamic_cast<TPMXConnectionSettings *>(loader.loadObject(QStringLiteral("bare"), *media, nullptr));
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->showConnections());
    EXPECT_EQ(bare->colorFS(), 0);
    EXPECT_EQ(bare->colorHighlighted(), 255);
    TPMXConnectionSettings plain;
    EXPECT_FALSE(plain.showConnections());
    EXPECT_EQ(plain.colorHighlighted(), 0);
}

TEST_F(BarConnectionTest, PublishedProperties)
{
    TPMXBarConnection *c = connect(bar(0, 0, 2), bar(1, 3, 4), pmxConnFS);
    SetOrdProp(*c, QStringLiteral("originType"), 1);
    EXPECT_EQ(c->getConnType(), pmxConnSS);
    SetOrdProp(*c, QStringLiteral("minDistance"), 4);
    EXPECT_EQ(c->minDistance(), 4);
    EXPECT_DOUBLE_EQ(GetFloatProp(*c, QStringLiteral("duration")), 3);
    EXPECT_THROW(SetFloatProp(*c, QStringLiteral("duration"), 1), EPropertyError);
    EXPECT_EQ(GetObjectProp(*c, QStringLiteral("target")), c->barTo);
    EXPECT_THROW(SetOrdProp(*settings, QStringLiteral("showConnections"), 0), EPropertyError);
}

} // namespace
