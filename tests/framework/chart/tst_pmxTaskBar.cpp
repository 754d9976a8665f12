// Task bars: effective duration and the end-date cache, the lock, moves and
// resizes without a repaint between them, overlap by candidate, bring to
// front, the drawer probed in pixels (frame, body, progress strip, slices,
// fixed label), and the stored keys with a save and load round trip.

#include "pmxBarOperations.h"
#include "pmxPlanKinds.h"
#include "pmxTaskBar.h"

#include "DocumentSeams.h"
#include "PlanFixture.h"
#include "pmxCanvasVC.h"
#include "pmxDocumentCalendar.h"
#include "pmxFakeBar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxLocalization.h"
#include "pmxMedia.h"
#include "pmxTextualHalo.h"
#include "pmxUndoRedoStack.h"
#include "pmxVisualGoodie.h"

#include "Graphics.h"
#include "IniFile.h"
#include "TestDates.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// Midnight at the start of Friday. Counted from kMonday, Saturday is day 5, Sunday day 6 and the
// next Monday day 7; the expected dates below follow from this.
constexpr TDateTime kFriday = kMonday + 4;

// Kinds the overlap rules name; the real ones come with their own units.
class TPMXProgressBar : public TPMXGanttBar {
    PMX_CLASS(TPMXProgressBar)
public:
    using TPMXGanttBar::TPMXGanttBar;
};
PMX_PUBLISHED(TPMXProgressBar, TPMXGanttBar)
class TPMXShadowTaskBar : public TPMXGanttBar {
    PMX_CLASS(TPMXShadowTaskBar)
public:
    using TPMXGanttBar::TPMXGanttBar;
};
PMX_PUBLISHED(TPMXShadowTaskBar, TPMXGanttBar)

class TaskBarTest : public ::testing::Test {
protected:
    // The sizes fix the pixel numbers of the drawing tests. With 43-pixel columns and the chart
    // starting on Monday, a bar on Tuesday begins 43 pixels in. A band of 18 in a row of 30 leaves
    // 6 pixels above and below.
    void SetUp() override
    {
        plan = std::make_unique<PlanFixture>(3, false);
        plan->table().SetColumnWidth(43);
        for (int i = 0; i < 3; ++i)
            plan->table().getRow(i)->setHeight(30);
        plan->doc->setStartDate(kMonday);
        plan->doc->setEndDate(kMonday + 40);
        // A bar without settings of its own copies these, so the document needs some.
        plan->doc->setTaskBarSettings(std::make_unique<TPMXTaskBarSettings>());
    }

    TPMXGanttRow *row(int i) { return plan->table().getRow(i); }
    // An end of 0 means not known; the bar then derives it. That takes the row, through which it
    // reaches the calendar, so the bar is added before a test asks for dates.
    TPMXTaskBar *addBar(TDateTime s, TDateTime e, int r = 0)
    {
        TPMXTaskBar *bar = plan->store.make<TPMXTaskBar>(s, e, r);
        row(r)->AddBar(bar);
        return bar;
    }
    // Until this is called Saturday and Sunday count as working days, so tests without it can add
    // plain days.
    void weekendsOff() { plan->calendar().AddPredefinedCategories(); }

    std::unique_ptr<PlanFixture> plan;
};

// ---------------------------------------------------------------------------
// Effective duration and the end-date cache

TEST_F(TaskBarTest, EndFollowsEffectiveDurationOverTheWeekend)
{
    weekendsOff();
    // Working days starting on Friday: 1 ends with Friday, at Saturday 00:00 and not on Monday.
    // 1.5 uses up Friday and half of Monday, day 3, giving 3.5. 3 takes Friday, Monday and Tuesday
    // and ends at day 5.
    struct Case {
        TDateTime duration, end;
    } cases[] = {{1.0, kFriday + 1}, {1.5, kFriday + 3.5}, {3.0, kFriday + 5}};
    for (const Case &c : cases) {
        TPMXTaskBar *bar = addBar(kFriday, 0);
        bar->setEffectiveDuration(c.duration);
        // The setter just empties the cached end. The getter computes it and stores it again, as
        // the third check shows.
        EXPECT_DOUBLE_EQ(bar->storedEndDate(), 0.0);
        EXPECT_DOUBLE_EQ(bar->getEndDate(), c.end) << c.duration;
        EXPECT_DOUBLE_EQ(bar->storedEndDate(), c.end);
    }
}

TEST_F(TaskBarTest, SettingTheStartMovesTheEnd)
{
    weekendsOff();
    TPMXTaskBar *bar = addBar(kMonday, kMonday + 3); // three working days
    bar->setStartDate(kMonday + 3);                  // Thursday
    EXPECT_DOUBLE_EQ(bar->getEffectiveDuration(), 3.0);
    // The three working days are now Thursday, Friday and Monday. The effective duration is what
    // is kept; the calendar length grows from 3 to 5 days.
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 8); // Tuesday of the next week
}

TEST_F(TaskBarTest, NoEndGivesOnePeriod)
{
    TPMXTaskBar *bar = addBar(kMonday + 1, 0);
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 2);
    // One period depends on the calendar's time mode: a day above, an hour here. The tolerance is
    // needed because 1/24 has no exact binary form.
    TPMXTaskBar hourly(kMonday, 0, 0);
    plan->calendar().SetTimeMode(tmHour);
    row(1)->AddBar(&hourly);
    EXPECT_NEAR(hourly.getEndDate(), kMonday + 1.0 / 24, 1e-9);
    // The bar lives on the stack, so it must leave the row before the function ends, or the row
    // would keep a pointer to a dead object.
    row(1)->RemoveBar(&hourly);
    // Without a row the end stays unknown.
    TPMXTaskBar orphan(kMonday, 0, 0);
    // The two getters differ without a row: the end is reported as 0, while the effective
    // duration, which cannot be worked out, throws.
    EXPECT_DOUBLE_EQ(orphan.getEndDate(), 0.0);
    EXPECT_THROW(orphan.getEffectiveDuration(), EPMXBarAssertion);
}

TEST_F(TaskBarTest, SetEndDerivesTheEffectiveDuration)
{
    weekendsOff();
    TPMXTaskBar *bar = addBar(kMonday, kMonday + 1);
    // Day 8 is Tuesday 00:00: five days of the first week plus Monday make 6.
    bar->setEndDate(kMonday + 8); // over one weekend
    EXPECT_DOUBLE_EQ(bar->getEffectiveDuration(), 6.0);
    EXPECT_DOUBLE_EQ(bar->getEffectiveEnd(), kMonday + 8);
    // The 0 passed as end means that it is to be derived. Six working days from day 7 take that
    // week, skip its weekend and use one more Monday, ending at day 15.
    bar->setPeriod(kMonday + 7, 0); // a move keeps the effective duration
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 15);
    EXPECT_DOUBLE_EQ(bar->getEffectiveStart(), kMonday + 7);
    bar->setPeriod(kMonday + 5, 0); // Saturday: working time starts Monday
    EXPECT_DOUBLE_EQ(bar->getEffectiveStart(), kMonday + 7);
}

TEST_F(TaskBarTest, ProgressIsClamped)
{
    TPMXTaskBar *bar = addBar(kMonday, kMonday + 1);
    const std::pair<int, int> cases[] = {{150, 100}, {-5, 0}, {42, 42}, {100, 100}, {0, 0}};
    for (auto [in, out] : cases) {
        bar->SetProgress(in);
        EXPECT_EQ(bar->getProgress(), out) << in;
    }
    // Setting the value by its property name is limited in the same way as the direct call.
    SetOrdProp(*bar, QStringLiteral("Progress"), 120);
    EXPECT_EQ(bar->getProgress(), 100);
}

// ---------------------------------------------------------------------------
// Lock, move and resize

TEST_F(TaskBarTest, LockedBarRefusesChangesButNotSetPeriod)
{
    TPMXTaskBar *bar = addBar(kMonday, kMonday + 2);
    // The locked bar ignores the three setters without any error; Resize alone reports the refusal
    // by its result.
    bar->setLocked(true);
    bar->setStartDate(kMonday + 5);
    bar->setEndDate(kMonday + 9);
    bar->setEffectiveDuration(7);
    EXPECT_FALSE(bar->Resize(1, 0, true));
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday);
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 2);
    // setPeriod ignores the lock, so callers that must respect it have to check first. The length
    // of two days is kept, which gives days 1 to 3.
    bar->setPeriod(kMonday + 1, 0);
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 1);
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 3);
}

TEST_F(TaskBarTest, MoveToByLockAndPlace)
{
    TPMXTaskBar *bar = addBar(kMonday, kMonday + 2, 1);
    EXPECT_EQ(pmxops::moveTo(bar, kMonday, 1), nullptr); // its own place

    // This just builds the operation; it is not carried out in this test. The checks read the
    // target from its fields.
    auto op = pmxops::moveTo(bar, kMonday + 3, 2);
    auto *m = dynamic_cast<TPMXBarMoveOperation *>(op.get());
    ASSERT_NE(m, nullptr);
    EXPECT_DOUBLE_EQ(m->newStartDate, kMonday + 3);
    EXPECT_EQ(m->newParent, row(2));
    // Building already has a side effect on the bar: the cached end is dropped. Its dates stay
    // correct, because the getter derives the same end from the effective duration.
    EXPECT_DOUBLE_EQ(bar->storedEndDate(), 0.0);       // cache emptied
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 2); // not moved yet, length kept

    bar->setLocked(true);
    // The requested target is replaced by the bar's own place. An unlocked bar asked for its own
    // place gives nullptr instead, as at the start of this test.
    op = pmxops::moveTo(bar, kMonday + 3, 2);
    m = dynamic_cast<TPMXBarMoveOperation *>(op.get());
    ASSERT_NE(m, nullptr); // a move to its own place: the events still fire
    EXPECT_DOUBLE_EQ(m->newStartDate, kMonday);
    EXPECT_EQ(m->newParent, row(1));
}

TEST_F(TaskBarTest, MoveThenResizeWithoutRepaintKeepsTheLength)
{
    weekendsOff();
    TPMXTaskBar *bar = addBar(kMonday, kMonday + 2); // Monday, Tuesday
    bar->setPeriod(kMonday + 1, 0);                  // the move operation's step
    // This empty cache is the point of the test: with no repaint in between, nothing has filled
    // it. A resize that added 1 to the stored 0 would lose the length.
    ASSERT_DOUBLE_EQ(bar->storedEndDate(), 0.0);
    // The end is derived first: Tuesday + 2 working days = Thursday, + 1.
    EXPECT_TRUE(bar->Resize(1, 0, true));
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 4);
    EXPECT_DOUBLE_EQ(bar->getEffectiveDuration(), 3.0);
    // Resize with no change at all is refused.
    EXPECT_FALSE(bar->Resize(0, 0, true));
}

TEST_F(TaskBarTest, ResizeOperationUndoRestoresTheTaskBar)
{
    weekendsOff();
    TPMXTaskBar *bar = addBar(kMonday, kMonday + 2);
    bar->setPeriod(kMonday + 1, 0); // moved, not painted since
    TPMXUndoRedoStack stack;
    // Shortening a two-day bar by 5 would put its end before its start. The resize stops at one
    // period instead, leaving days 1 to 2.
    ASSERT_TRUE(stack.doOperation(std::make_unique<TPMXBarResizeOperation>(nullptr, bar, -5, 0, true)));
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 2); // one period left
    ASSERT_TRUE(stack.undo());
    // Undo brings back the state before the resize, including the end that was not yet cached
    // then: days 1 to 3.
    EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 1);
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 3);
    EXPECT_DOUBLE_EQ(bar->getEffectiveDuration(), 2.0);
    // A locked bar refuses: not performed, nothing recorded.
    bar->setLocked(true);
    EXPECT_FALSE(stack.doOperation(std::make_unique<TPMXBarResizeOperation>(nullptr, bar, 1, 0, true)));
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 3);
}

TEST_F(TaskBarTest, OverlapAfterMoveSeesTheDerivedEnd)
{
    TPMXTaskBar *bar = addBar(kMonday, kMonday + 3);
    bar->setPeriod(kMonday + 10, 0);
    // No weekend is set here, so three days from day 10 end at day 13. The old cached end, day 3,
    // would miss this collision.
    EXPECT_TRUE(bar->overlap(kMonday + 12, kMonday + 13, 0, nullptr));
    // The end is exclusive: a bar may start exactly where this one stops.
    EXPECT_FALSE(bar->overlap(kMonday + 13, kMonday + 14, 0, nullptr));
}

TEST_F(TaskBarTest, OverlapByCandidate)
{
    // The probe, days 1 to 2, lies inside this bar's days 0 to 3, so the dates always collide and
    // just the kind or tag of the candidate decides. The candidates are not added to the row.
    TPMXTaskBar *bar = addBar(kMonday, kMonday + 3);
    TPMXFakeBar plain(kMonday, kMonday + 1, 0);
    TPMXFakeBar taggedP(kMonday, kMonday + 1, 0);
    taggedP.PMXTag = 'P';
    TPMXFakeBar taggedT(kMonday, kMonday + 1, 0);
    taggedT.PMXTag = 'T';
    TPMXProgressBar progress(kMonday, kMonday + 1, 0);
    TPMXShadowTaskBar shadow(kMonday, kMonday + 1, 0);
    TPMXTaskBar other(kMonday, kMonday + 1, 0);
    struct Case {
        const char *what;
        TPMXGanttBar *candidate;
        bool collides;
    } cases[] = {{"none", nullptr, true},           {"placeholder", &plain, true},
                 {"tag P", &taggedP, false},        {"tag T", &taggedT, true},
                 {"progress bar", &progress, false}, {"shadow task bar", &shadow, false},
                 {"task bar", &other, true}};
    for (const Case &c : cases)
        EXPECT_EQ(bar->overlap(kMonday + 1, kMonday + 2, 0, c.candidate), c.collides) << c.what;
}

TEST_F(TaskBarTest, BringToFront)
{
    TPMXTaskBar *a = addBar(kMonday, kMonday + 1);
    TPMXTaskBar *b = addBar(kMonday, kMonday + 1);
    TPMXTaskBar *c = addBar(kMonday, kMonday + 1);
    // The front is the end of the row's list. c is there already, so this call leaves the order
    // alone.
    c->BringToFront();
    EXPECT_EQ(row(0)->indexOf(c), 2);
    a->BringToFront();
    // Taking a out of the first place moves b and c down by one, and they come out as c, b, a.
    EXPECT_EQ(row(0)->indexOf(c), 0);
    EXPECT_EQ(row(0)->indexOf(b), 1);
    EXPECT_EQ(row(0)->indexOf(a), 2);
}

TEST_F(TaskBarTest, BarWithoutSettingsCopiesTheDocuments)
{
    auto *docSettings = plan->doc->GetTaskBarSettings();
    ASSERT_NE(docSettings, nullptr);
    docSettings->SetHeight(22);
    docSettings->SetBorderColor(clRed);
    TPMXTaskBar *bar = addBar(kMonday, kMonday + 1);
    EXPECT_EQ(bar->GetSettings()->GetHeight(), 18); // its own defaults
    // Dropping the settings makes the next GetSettings call fetch a copy from the document, so the
    // change to 22 shows up here and not before.
    bar->SetSettings(nullptr);
    TPMXTaskBarSettings *s = bar->GetSettings();
    ASSERT_NE(s, nullptr);
    // It must be a copy: with a shared object, changing one bar would change the document and each
    // bar that uses it.
    EXPECT_NE(s, docSettings);
    EXPECT_EQ(s->GetHeight(), 22);
    EXPECT_EQ(s->GetBorderColor(), clRed);
    // The copy is kept by the bar, so a change made through one call is still there at the next.
    EXPECT_EQ(bar->GetSettings(), s);
}

// ---------------------------------------------------------------------------
// Drawing

class TaskBarDrawTest : public TaskBarTest {
protected:
    void SetUp() override
    {
        TaskBarTest::SetUp();
        // Smoothed text would mix colours, and the pixel checks compare exact values.
        SetCanvasTextAntialiasing(false);
        image = QImage(400, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        // The canvas paints on the image and the view paints on the canvas, each through a plain
        // pointer, so they are built in this order.
        canvas = std::make_unique<TCanvas>(&image);
        vc = std::make_unique<TPMXCanvasVC>(canvas.get());
        vc->setVisibleArea(TRect(0, 0, 400, 120));
        x0 = plan->doc->getColStartX(0);
        top = plan->table().getRowStartY(0);
    }
    void TearDown() override
    {
        // Taken down in reverse, so that neither object outlives the one it points to.
        vc.reset();
        canvas.reset();
        TaskBarTest::TearDown();
    }
    // A one-day bar on Tuesday with a solid lime body, black 1-pixel frame,
    // red progress.
    TPMXTaskBar *solidBar(int progress)
    {
        TPMXTaskBar *bar = addBar(kMonday + 1, kMonday + 2);
        TPMXTaskBarSettings *s = bar->GetSettings();
        // A bar's default style is a gradient, which would give no single body colour to compare
        // or count.
        s->visualGoodie()->setDrawStyle(dsDrawSolid);
        s->visualGoodie()->setSFColor(clLime);
        s->SetBorderColor(clBlack);
        s->SetProgressColor(clRed);
        bar->SetProgress(progress);
        return bar;
    }
    bool draw(TPMXTaskBar *bar) { return bar->getDrawer(vtGanttGraph)->Draw(*vc); }
    // Qt and TColor order the colour bytes differently, so the pixel is rebuilt through RGB before
    // it can be compared with clRed and the like.
    TColor at(int x, int y) const
    {
        const QRgb c = image.pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
    // Covers the whole image and not just the bar, so stray pixels painted outside it are found as
    // well.
    int count(TColor color) const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += at(x, y) == color;
        return n;
    }

    QImage image;
    std::unique_ptr<TCanvas> canvas;
    std::unique_ptr<TPMXCanvasVC> vc;
    int x0 = 0;
    int top = 0;
};

TEST_F(TaskBarDrawTest, BandFrameBodyAndProgressInPixels)
{
    TPMXTaskBar *bar = solidBar(50);
    ASSERT_TRUE(draw(bar));
    // Row 30 high, band 18: Top = mid 15 - half 9 = 6.
    const TRect R(x0 + 43, top + 6, x0 + 86, top + 24);
    auto *d = static_cast<TPMXTaskBarDrawer *>(bar->getDrawer(vtGanttGraph));
    EXPECT_EQ(d->lastRect, R);
    // The bar can give its rectangle without drawing, and it must equal the painted one.
    EXPECT_EQ(bar->getRect(kMonday), R);
    // Frame, 1 pixel.
    EXPECT_EQ(at(R.Left, R.Top), clBlack);
    EXPECT_EQ(at(R.Right - 1, R.Bottom - 1), clBlack);
    EXPECT_EQ(at(R.Right, R.Top + 8), clWhite);
    EXPECT_EQ(at(R.Left + 20, R.Top - 1), clWhite);
    // Body 41 x 16 inside the frame; progress strip 1 pixel in from the
    // sides, 16 div 3 = 5 from top and bottom, (39 * 50) div 100 = 19 wide.
    EXPECT_EQ(at(R.Left + 1, R.Top + 1), clLime);
    EXPECT_EQ(at(R.Left + 1, R.Top + 8), clLime);
    EXPECT_EQ(at(R.Left + 2, R.Top + 6), clRed);
    // The strip begins 2 pixels in and is 19 wide, so offset 2 + 18 is its last red column and 2 +
    // 19 the first lime one. In height it starts at 1 + 5 = 6 and is 16 - 10 = 6 high, which makes
    // row 11 the last.
    EXPECT_EQ(at(R.Left + 2 + 18, R.Top + 11), clRed);
    EXPECT_EQ(at(R.Left + 2 + 19, R.Top + 8), clLime);
    EXPECT_EQ(at(R.Left + 2, R.Top + 5), clLime);
    EXPECT_EQ(at(R.Left + 2, R.Top + 12), clLime);
    // The totals are 19 * 6 = 114 red, 656 - 114 = 542 lime and 774 - 656 = 118 black. The strip
    // replaces body pixels, so it is taken off the lime count.
    EXPECT_EQ(count(clRed), 19 * 6);
    EXPECT_EQ(count(clLime), 41 * 16 - 19 * 6);
    EXPECT_EQ(count(clBlack), 43 * 18 - 41 * 16);
    // Hit testing follows the painting.
    EXPECT_EQ(d->locateObject(R.Left, R.Top), bar);
    EXPECT_EQ(d->locateObject(R.Right, R.Top), nullptr);
}

TEST_F(TaskBarDrawTest, BandHeightRoundsHalfToEven)
{
    TPMXTaskBar *bar = solidBar(0);
    // The band then starts at 15 - 8 = 7 and ends at 24. Rounding 8.5 up to 9 would move it up by
    // one pixel.
    bar->GetSettings()->SetHeight(17); // half 8.5 -> 8
    EXPECT_EQ(bar->getRect(kMonday).Top, top + 15 - 8);
    EXPECT_EQ(bar->getRect(kMonday).Bottom, top + 15 - 8 + 17);
    bar->GetSettings()->SetHeight(40); // taller than the row: the row band
    EXPECT_EQ(bar->getRect(kMonday).Top, top);
    EXPECT_EQ(bar->getRect(kMonday).Bottom, top + 30);
}

TEST_F(TaskBarDrawTest, FocusedAndCriticalFrames)
{
    TPMXTaskBar *bar = solidBar(0);
    plan->table().setFocusedFrameThickness(3);
    plan->table().setFocusedFrameColor(clBlue);
    plan->table().setCriticalPathColor(clFuchsia);
    bar->setFocused(true);
    ASSERT_TRUE(draw(bar));
    const TRect R(x0 + 43, top + 6, x0 + 86, top + 24);
    // With a thickness of 3 the frame covers offsets 0 to 2, and the body starts at 3.
    EXPECT_EQ(at(R.Left + 2, R.Top + 2), clBlue);
    EXPECT_EQ(at(R.Left + 3, R.Top + 3), clLime);
    // The bar is still focused, so this shows that the critical path colour wins over the focus
    // colour.
    bar->setCriticalElement(true);
    ASSERT_TRUE(draw(bar));
    EXPECT_EQ(at(R.Left + 2, R.Top + 2), clFuchsia);
}

TEST_F(TaskBarDrawTest, OutOfRangeIsNotPaintedNorHit)
{
    TPMXTaskBar *bar = solidBar(0);
    ASSERT_TRUE(draw(bar));
    auto *d = static_cast<TPMXTaskBarDrawer *>(bar->getDrawer(vtGanttGraph));
    const TRect painted = d->lastRect;
    // The bar ends on day 2, so a chart that starts on day 3 leaves it out completely.
    plan->doc->setStartDate(kMonday + 3);
    EXPECT_FALSE(draw(bar));
    // The place painted earlier must stop answering, or clicks would reach a bar that is no longer
    // shown.
    EXPECT_EQ(d->locateObject(painted.Left, painted.Top), nullptr);
}

TEST_F(TaskBarDrawTest, FixedLabelOnLockedBars)
{
    SetRessourceString(QStringLiteral("df_fixedtaskbar"), QStringLiteral("fixed"));
    // With progress at 100 the strip reaches across the body, so its corner is red unless the
    // label covers it.
    TPMXTaskBar *bar = solidBar(100);
    const TRect R(x0 + 43, top + 6, x0 + 86, top + 24);
    bar->setLocked(true);
    plan->doc->drawFixedLabels = false;
    ASSERT_TRUE(draw(bar));
    EXPECT_EQ(at(R.Left + 2, R.Top + 6), clRed); // the strip's top-left corner
    plan->doc->drawFixedLabels = true;           // the document's default: on
    ASSERT_TRUE(draw(bar));
    EXPECT_NE(at(R.Left + 2, R.Top + 6), clRed); // the label's 3D frame
}

TEST_F(TaskBarDrawTest, CustomDrawReplacesThePainting)
{
    TPMXTaskBar *bar = solidBar(50);
    TTestDocumentEvents events;
    // Returning true says that the handler has done the painting. The rectangle comes by
    // reference, so the handler can also change the area the bar takes up.
    events.OnCustomDrawBar = [](TPMXGanttBar *, TCanvas *c, TRect &r) {
        EXPECT_NE(c, nullptr);
        r.Left -= 10;
        return true;
    };
    plan->doc->setEvents(&events);
    // False means that the drawer itself painted nothing, which the empty lime count confirms.
    EXPECT_FALSE(draw(bar));
    EXPECT_EQ(count(clLime), 0);
    auto *d = static_cast<TPMXTaskBarDrawer *>(bar->getDrawer(vtGanttGraph));
    // The handler's rectangle is kept as the last one, 10 pixels further left than the bar's own.
    EXPECT_EQ(d->lastRect.Left, x0 + 43 - 10);
}

TEST_F(TaskBarDrawTest, NonWorkingTimeIsBrightened)
{
    weekendsOff();
    // At 10 pixels a day, Saturday covers 50 to 59, Sunday 60 to 69, and Monday begins at 70. The
    // probes at 69 and 70 check the exact border.
    plan->table().SetColumnWidth(10);
    TPMXTaskBar *bar = addBar(kMonday, kMonday + 8); // over one weekend
    bar->GetSettings()->visualGoodie()->setDrawStyle(dsDrawSolid);
    // Chosen so that the brightening stays within range: adding 64 to each part gives 64, 224, 64.
    bar->GetSettings()->visualGoodie()->setSFColor(RGB(0, 160, 0));
    ASSERT_TRUE(draw(bar));
    const int mid = bar->getRect(kMonday).Top + 4;
    EXPECT_EQ(at(x0 + 45, mid), RGB(0, 160, 0));     // Friday
    EXPECT_EQ(at(x0 + 55, mid), RGB(64, 224, 64));   // Saturday, + $404040
    EXPECT_EQ(at(x0 + 69, mid), RGB(64, 224, 64));   // Sunday
    EXPECT_EQ(at(x0 + 70, mid), RGB(0, 160, 0));     // Monday
    plan->table().setEmphasizeTaskBarsInDayMode(false);
    ASSERT_TRUE(draw(bar));
    EXPECT_EQ(at(x0 + 55, mid), RGB(0, 160, 0));
}

TEST_F(TaskBarDrawTest, SlicedDrawingShowsWorkingStretches)
{
    weekendsOff();
    plan->table().SetColumnWidth(10);
    plan->table().setDrawBarsSliced(true);
    TPMXTaskBar *bar = addBar(kMonday, 0);
    // Ten working days are days 0 to 4 and 7 to 11, so the end is day 12 and there are two
    // stretches with a gap of 20 pixels.
    bar->setEffectiveDuration(10); // two working weeks: ends Saturday 00:00
    bar->GetSettings()->visualGoodie()->setDrawStyle(dsDrawSolid);
    bar->GetSettings()->visualGoodie()->setSFColor(clLime);
    ASSERT_TRUE(draw(bar));
    TPMXVisualGoodie *g = bar->GetSettings()->visualGoodie();
    ASSERT_EQ(g->SlicesCount(), 2);
    // A slice is a left and a right edge held in a TPoint, not a position. The first stretch is 0
    // to 50, less one pixel of frame on each side.
    EXPECT_EQ(g->GetSliced(0), TPoint(x0 + 1, x0 + 50 - 1));
    EXPECT_EQ(g->GetSliced(1), TPoint(x0 + 70 + 1, x0 + 120 - 1));
    const int mid = bar->getRect(kMonday).Top + 9;
    EXPECT_EQ(at(x0, mid), clBlack);       // frame of the first stretch
    EXPECT_EQ(at(x0 + 5, mid), clLime);    // its body
    EXPECT_EQ(at(x0 + 60, mid), clWhite);  // the weekend: no frame, no body
    EXPECT_EQ(at(x0 + 75, mid), clLime);

    // Switched off, the slices go (the body is drawn whole again).
    plan->table().setDrawBarsSliced(false);
    // The earlier drawing must be wiped, or its pixels could pass for the new one.
    image.fill(Qt::white);
    ASSERT_TRUE(draw(bar));
    EXPECT_EQ(g->SlicesCount(), 0);
    // Asks just for a painted pixel, since the weekend part of a whole bar may be brightened and
    // need not be plain lime.
    EXPECT_NE(at(x0 + 60, mid), clWhite);
}

// ---------------------------------------------------------------------------
// Persistence

class TaskBarStorageTest : public TaskBarTest {
protected:
    void SetUp() override
    {
        TaskBarTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        media = std::make_unique<TPMXINIFIle>(dir.filePath(QStringLiteral("plan.ini")));
    }
    // Declared before media, so the file object is destroyed first and the directory after it.
    QTemporaryDir dir;
    std::unique_ptr<TPMXINIFIle> media;
};

TEST_F(TaskBarStorageTest, KeysAndRoundTrip)
{
    TPMXTaskBar *bar = addBar(kMonday + 1, kMonday + 4);
    bar->setBufferTimeLeft(0.5);
    bar->setBufferTimeRight(0.25);
    bar->setFixed(true);
    bar->SetProgress(40);
    bar->setLocked(true); // not stored
    // Called for their effect on the stored values, not for their results: saving then finds a
    // duration of 3 and an end at day 4.
    bar->getEffectiveDuration(); // derived: empties the end cache ...
    bar->getEndDate();           // ... which the getter fills again
    bar->GetSettings()->SetProgressColor(clRed);
    bar->GetSettings()->visualGoodie()->setSFColor(clLime);
    bar->textHalo()->setTextRight(QStringLiteral("right of it"));

    TPMXEntityFactory saver{pmxPlanKinds()};
    media->beginSave();
    saver.saveObject(QStringLiteral("bar"), *media, bar);
    TIniFile &ini = media->ini();
    // The list is compared in order, so it fixes the names, spelling and sequence of the keys. The
    // lock has no key.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("bar")),
              (QStringList{"typeID", "settings", "text halo", "start date", "end date", "left buffer time",
                           "right buffer time", "effective duration", "Fixed", "progress"}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("bar"), QStringLiteral("typeID"), QString()), QStringLiteral("Task Bar"));
    // The settings go into a section of their own; the bar's key holds the name of that section.
    const QString settingsID = ini.ReadString(QStringLiteral("bar"), QStringLiteral("settings"), QString());
    EXPECT_EQ(ini.ReadSection(settingsID), (QStringList{"typeID", "border thickness", "bar height", "border color",
                                                        "bar color", "progress color", "goodie"}));
    EXPECT_EQ(ini.ReadString(settingsID, QStringLiteral("typeID"), QString()), QStringLiteral("Task Bar Settings"));
    EXPECT_EQ(ini.ReadString(settingsID, QStringLiteral("bar height"), QString()), QStringLiteral("18"));
    // The second file object reads from disk, so the data must be written out first.
    media->flush();

    TPMXINIFIle reread(dir.filePath(QStringLiteral("plan.ini")));
    TPMXEntityFactory loader{pmxPlanKinds()};
    auto *loaded = dynamic_cast<TPMXTaskBar *>(loader.loadObject(QStringLiteral("bar"), reread, row(1)));
    ASSERT_NE(loaded, nullptr);
    row(1)->AddBar(loaded);
    EXPECT_DOUBLE_EQ(loaded->getStartDate(), kMonday + 1);
    // Read through the stored fields before any getter could derive them, so these values come
    // from the file.
    EXPECT_DOUBLE_EQ(loaded->storedEndDate(), kMonday + 4);
    EXPECT_DOUBLE_EQ(loaded->storedEffectiveDuration(), 3.0);
    EXPECT_DOUBLE_EQ(loaded->bufferTimeLeft(), 0.5);
    EXPECT_DOUBLE_EQ(loaded->bufferTimeRight(), 0.25);
    EXPECT_TRUE(loaded->fixed());
    // The saved bar was locked; since the lock is not stored, the loaded one is free again.
    EXPECT_FALSE(loaded->Locked());
    EXPECT_EQ(loaded->getProgress(), 40);
    ASSERT_NE(loaded->storedSettings(), nullptr);
    EXPECT_EQ(loaded->storedSettings()->GetProgressColor(), clRed);
    // These were not changed before saving: 18 and 1 are the values of new settings, carried
    // through the file.
    EXPECT_EQ(loaded->storedSettings()->GetHeight(), 18);
    EXPECT_EQ(loaded->storedSettings()->GetBorderThickness(), 1);
    ASSERT_NE(loaded->storedSettings()->visualGoodie(), nullptr);
    EXPECT_EQ(loaded->storedSettings()->visualGoodie()->SFColor(), clLime);
    EXPECT_EQ(loaded->storedSettings()->visualGoodie()->drawStyle(), dsDrawGradient);
    ASSERT_NE(loaded->textHalo(), nullptr);
    EXPECT_EQ(loaded->textHalo()->TextRight(), QStringLiteral("right of it"));
    // The loaded halo must belong to the new bar.
    EXPECT_EQ(loaded->textHalo()->getParent(), loaded);
    EXPECT_EQ(loaded->getPersistence()->getTypeID(), QStringLiteral("Task Bar"));
}

TEST_F(TaskBarStorageTest, EmptyEndCacheIsStoredAsZeroAndDerivedAgain)
{
    weekendsOff();
    TPMXTaskBar *bar = addBar(kFriday, 0);
    // Leaves the cached end empty, and nothing asks for it before the bar is saved.
    bar->setEffectiveDuration(2);
    TPMXEntityFactory saver{pmxPlanKinds()};
    saver.saveObject(QStringLiteral("b"), *media, bar);
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(media->readReal(QStringLiteral("b"), QStringLiteral("end date"), -1), 0.0);
    TPMXEntityFactory loader{pmxPlanKinds()};
    auto *loaded = dynamic_cast<TPMXTaskBar *>(loader.loadObject(QStringLiteral("b"), *media, row(0)));
    ASSERT_NE(loaded, nullptr);
    // Two working days from Friday are Friday and Monday, so the end is Tuesday 00:00, four
    // calendar days on. Loading must keep the 0 as not known and not take it for a date.
    EXPECT_DOUBLE_EQ(loaded->getEndDate(), kFriday + 4); // Tuesday
}

TEST_F(TaskBarStorageTest, ReadDefaults)
{
    // Both sections are written by hand with the fewest keys, so everything checked below comes
    // from the fallback values of reading.
    media->setStrProperty(QStringLiteral("b"), QStringLiteral("typeID"), QStringLiteral("Task Bar"));
    media->setRealProperty(QStringLiteral("b"), QStringLiteral("start date"), kMonday);
    media->setStrProperty(QStringLiteral("s"), QStringLiteral("typeID"), QStringLiteral("Task Bar Settings"));
    auto *docSettings = plan->doc->GetTaskBarSettings();
    ASSERT_NE(docSettings, nullptr);
    docSettings->SetHeight(21);

    TPMXEntityFactory loader{pmxPlanKinds()};
    auto *bar = dynamic_cast<TPMXTaskBar *>(loader.loadObject(QStringLiteral("b"), *media, row(0)));
    ASSERT_NE(bar, nullptr);
    // Loading creates no settings when the key is missing; the bar asks the document later, once
    // it is in a row.
    EXPECT_EQ(bar->storedSettings(), nullptr);
    EXPECT_EQ(bar->textHalo(), nullptr);
    EXPECT_DOUBLE_EQ(bar->storedEffectiveDuration(), 0.0);
    EXPECT_EQ(bar->getProgress(), 0);
    EXPECT_FALSE(bar->fixed());
    row(0)->AddBar(bar);
    EXPECT_EQ(bar->GetSettings()->GetHeight(), 21); // the document's copy
    // With neither an end nor a duration stored, the bar gets one period, here a day.
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 1);

    auto *s = dynamic_cast<TPMXTaskBarSettings *>(loader.loadObject(QStringLiteral("s"), *media, nullptr));
    ASSERT_NE(s, nullptr);
    // A missing key is read as 2, although new settings start with 1. The two defaults differ, so
    // neither can stand in for the other.
    EXPECT_EQ(s->GetBorderThickness(), 2);
    EXPECT_EQ(s->GetHeight(), 18);
    EXPECT_EQ(s->GetBorderColor(), TColor(0));
    EXPECT_EQ(s->GetColor(), TColor(0xFF0000));
    EXPECT_EQ(s->GetProgressColor(), TColor(0xFFFF));
    EXPECT_EQ(s->visualGoodie(), nullptr);
}

} // namespace
