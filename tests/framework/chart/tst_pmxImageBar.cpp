// Picture bars and milestones: the rules by kind, the geometry of both
// drawers (stretched, natural size, centred milestone), auto-stretch and
// resizing, what the drawers paint and when they refuse to (hidden row,
// custom drawing), the stored keys with save and load round trips through
// an INI plan with its picture file, and the milestone transparency switch
// of the data source.

#include "DocumentSeams.h"
#include "pmxBarOperations.h"
#include "pmxImageBar.h"
#include "pmxMilestoneBar.h"

#include "PlanFixture.h"
#include "pmxPlanKinds.h"
#include "RecordingVC.h"
#include "pmxDataSource.h"
#include "pmxFakeBar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxImageBarSettings.h"
#include "pmxMedia.h"
#include "pmxResources.h"
#include "pmxTaskBar.h"
#include "pmxTextualHalo.h"
#include "pmxTreeGrid.h"
#include "pmxUndoRedoStack.h"

#include "Graphics.h"
#include "IniFile.h"
#include "TestDates.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// The literal tops and bottoms of the milestone tests rest on this height: a 16-pixel picture
// starts (25 - 16) div 2 = 4 below the row's top. Another height needs new literals there.
constexpr int kRowHeight = 25;
// In day mode one column is one day, so kMonday + n lies at x = 200 + 50 * n when the chart starts
// on kMonday: 250 for the picture bar of the drawing tests, 300 for their milestone.
constexpr int kColW = 50;
constexpr int kX0 = 200;  // the fixture's getColStartX

// Builds a bitmap filled with one colour. The result goes to setPicture as a temporary, so a test
// that needs the bitmap afterwards reads it back through the bar's picture().
std::unique_ptr<TBitmap> picture(int w, int h, TColor fill = clWhite)
{
    auto bmp = std::make_unique<TBitmap>(w, h);
    TCanvas &c = bmp->Canvas();
    c.Brush.Color = fill;
    c.Brush.Style = bsSolid;
    c.FillRect(TRect(0, 0, w, h));
    c.Release();
    return bmp;
}

class ImageBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plan = std::make_unique<PlanFixture>(3, false);
        // The document gets the address of the member, so a test can assign a hook to events
        // later, after its bars exist, and the drawers still reach it.
        plan->doc->setEvents(&events);
        plan->table().SetColumnWidth(kColW);
        for (int i = 0; i < 3; ++i)
            plan->row(i)->setHeight(kRowHeight);
        // The chart runs from kMonday to kMonday + 40. The test of late bars takes that end as its
        // limit, so moving it changes which bars are expected to be painted.
        plan->doc->setStartDate(kMonday);
        plan->doc->setEndDate(kMonday + 40);
        // This is the object getSettings() falls back to once a bar has no settings of its own;
        // docSettings() fetches it so that tests can compare the pointers.
        plan->doc->setImageBarSettings(std::make_unique<TPMXImageBarSettings>());
    }
    TTestDocumentEvents events;

    // Makes a bar of kind B and puts it in row r; the row goes to both calls and has to be the
    // same in both. With the default kind, addBar(start, end) gives a plain picture bar. Bars made
    // in a loop pile up in the row unless the test removes them.
    template <class B = TPMXImageBar>
    B *addBar(TDateTime s, TDateTime e, int r = 0)
    {
        return plan->put(r, plan->make<B>(s, e, r));
    }
    // Replaces the picture inside the resource the bar already has, so the bar must have one. A
    // new bar does, since it starts with the placeholder; after setPictureResource(nullptr) this
    // would dereference null.
    static void setPicture(TPMXImageBar *bar, int w, int h)
    {
        bar->PictureResource()->setPicture(picture(w, h));
    }
    // The cast gives null if the document holds settings of another class, so the comparisons with
    // getSettings() also depend on SetUp having installed the image bar kind.
    TPMXImageBarSettings *docSettings()
    {
        return dynamic_cast<TPMXImageBarSettings *>(plan->doc->getImageBarSettings());
    }
    // The cast opens up lastRect, setHighlighted and locateObject. The tests use the result
    // without a null check, so a bar whose drawer is of another class would crash them instead of
    // failing an expectation.
    static TPMXGanttBarDrawer *drawerOf(TPMXGanttBar *bar)
    {
        return dynamic_cast<TPMXGanttBarDrawer *>(bar->getDrawer(vtGanttGraph));
    }

    // Declared after events and therefore destroyed before it: the document holds a pointer to
    // events and must not outlive it.
    std::unique_ptr<PlanFixture> plan;
};

// ---------------------------------------------------------------------------
// Construction and rules

TEST_F(ImageBarTest, RulesByKind)
{
    // The bars are made while the array is initialised, so both are already in row 0, with the
    // same dates, when the loop starts.
    struct Case {
        const char *kind;
        TPMXGanttBar *bar;
        bool summarizable, connections;
    } cases[] = {
        {"picture bar", addBar<TPMXImageBar>(kMonday, kMonday + 2), false, false},
        {"milestone", addBar<TPMXMilestoneBar>(kMonday, kMonday + 2), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_TRUE(c.bar->canResizeVertically());
        EXPECT_TRUE(c.bar->canMoveVertically());
        EXPECT_EQ(c.bar->acceptConnections(), c.connections);
        EXPECT_EQ(c.bar->isSummarizable(), c.summarizable);
        EXPECT_FALSE(c.bar->multiRow());
        // False even for the row the bar was put in, so inRow cannot be used to ask whether a bar
        // belongs to a row.
        EXPECT_FALSE(c.bar->inRow(c.bar->getRow()));
        EXPECT_TRUE(c.bar->getFakeClass() == pmxBarClass<TPMXFakeBar>());
    }
    // Only the milestone counts for the row's start and end.
    EXPECT_DOUBLE_EQ(plan->row(0)->FindStartDate(), kMonday);
    // Two bars lie in the row but one is counted. The count is the telling check here: both bars
    // start on kMonday, so the start date would be the same if the picture bar were included.
    EXPECT_EQ(plan->row(0)->GetSummarizableBarCount(), 1);
}

TEST_F(ImageBarTest, NewBarShowsTheBlankPlaceholderWithItsOwnZeroSettings)
{
    // This local name hides the picture() helper for the rest of the test, which works on the
    // placeholder and builds no bitmap.
    TPMXImageBar *picture = addBar<TPMXImageBar>(kMonday, kMonday + 1);
    TPMXImageBar *milestone = addBar<TPMXMilestoneBar>(kMonday, kMonday);
    for (TPMXImageBar *bar : {picture, milestone}) {
        SCOPED_TRACE(bar->ClassName().toStdString());
        EXPECT_TRUE(bar->AutoStretch());
        EXPECT_EQ(bar->VerticalRowOffset(), 0);
        ASSERT_NE(bar->PictureResource(), nullptr);
        EXPECT_EQ(bar->PictureResource()->ResourceID(), QStringLiteral("blank image"));
        // Valid() is false although picture() returns a 100 x 100 bitmap. Code that wants to know
        // whether there is something to measure has to test picture(), not Valid().
        EXPECT_FALSE(bar->PictureResource()->Valid());
        EXPECT_EQ(bar->picture()->Width(), 100);
        EXPECT_EQ(bar->picture()->Height(), 100);
        ASSERT_NE(bar->storedSettings(), nullptr);
        // A new bar starts with its own settings object, so changing its border leaves the
        // document's settings and the other bars alone.
        EXPECT_NE(bar->getSettings(), docSettings());
        EXPECT_EQ(bar->getSettings()->borderThickness, 0);
        EXPECT_EQ(bar->getSettings()->borderColor, TColor(0));
        EXPECT_TRUE(bar->getSettings()->imagefile.isEmpty());
        ASSERT_NE(bar->textHalo(), nullptr);
        // Without own settings the document's object itself is used.
        bar->setSettings(nullptr);
        EXPECT_EQ(bar->getSettings(), docSettings());
    }
    // The type ID is written to the plan and decides which class the loader creates, so changing
    // one of these strings would make stored bars unreadable.
    EXPECT_EQ(addBar<TPMXImageBar>(kMonday, kMonday)->getPersistence()->getTypeID(), QStringLiteral("Image Bar"));
    EXPECT_EQ(addBar<TPMXMilestoneBar>(kMonday, kMonday)->getPersistence()->getTypeID(),
              QStringLiteral("Milestone Bar"));
    EXPECT_NE(dynamic_cast<TPMXMilestoneBarDrawer *>(
                  addBar<TPMXMilestoneBar>(kMonday, kMonday)->getDrawer(vtGanttGraph)),
              nullptr);
}

// ---------------------------------------------------------------------------
// Geometry

TEST_F(ImageBarTest, PictureBarGeometryStretchedOrNatural)
{
    struct Case {
        const char *what;
        // The picture size is given without the frame, and the border counts on both sides.
        // Stretched, the width is columns * 50 and the height is width / (pw + 2 * border) * (ph +
        // 2 * border). At natural size the rectangle is just the picture plus twice the border.
        // Exact halves round to the even number, which is why 12.5 becomes 12 while 37.5 becomes
        // 38.
        int pw, ph, border, columns;
        bool stretch;
        int offset;
        TRect expected; // relative to (kX0, kTop0)
    } cases[] = {
        {"square stretched over 300 px", 100, 100, 0, 6, true, 0, TRect(0, 0, 300, 300)},
        {"natural size whatever the end", 100, 100, 0, 6, false, 0, TRect(0, 0, 100, 100)},
        {"frame counts for the ratio", 100, 50, 2, 2, true, 0, TRect(0, 0, 100, 52)}, // 100/104*54
        {"frame added at natural size", 16, 16, 3, 1, false, 0, TRect(0, 0, 22, 22)},
        {"12.5 rounds to 12", 4, 1, 0, 1, true, 0, TRect(0, 0, 50, 12)},
        {"37.5 rounds to 38", 4, 3, 0, 1, true, 0, TRect(0, 0, 50, 38)},
        {"vertical offset", 100, 100, 0, 1, false, 7, TRect(0, 7, 100, 107)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starting one day after kMonday shifts the bar one column to the right, hence the kColW
        // added to the expected left and right edges.
        TPMXImageBar *bar = addBar(kMonday + 1, kMonday + 1 + c.columns, 1);
        setPicture(bar, c.pw, c.ph);
        bar->getSettings()->borderThickness = c.border;
        // New bars already stretch, so just the other state needs a call. Switching from off to on
        // would fit the end date to the picture and lose the number of columns the case asks for.
        if (!c.stretch)
            bar->SetAutoStretch(false);
        bar->setVerticalRowOffset(c.offset);
        // The argument is the date at the chart's left edge. With kMonday there, a bar starting on
        // kMonday + 1 begins at 250.
        const TRect r = bar->getRect(kMonday);
        const int top = plan->table().getRowStartY(1);
        EXPECT_EQ(pmxRectText(r), pmxRectText(TRect(kX0 + kColW + c.expected.Left, top + c.expected.Top,
                                                     kX0 + kColW + c.expected.Right, top + c.expected.Bottom)));
    }
}

TEST_F(ImageBarTest, MilestoneSitsAtItsStartCentredByThePictureHeight)
{
    // 25-pixel row, 16-pixel picture, border 1: from 4 below the row's top
    // to 22 below it, 18 wide from the start date; the end plays no part.
    for (TDateTime end : {kMonday + 3, kMonday + 30}) {
        TPMXMilestoneBar *m = addBar<TPMXMilestoneBar>(kMonday + 2, end, 2);
        setPicture(m, 16, 16);
        m->getSettings()->borderThickness = 1;
        const int top = plan->table().getRowStartY(2);
        // The centring uses the picture's height without the frame: (25 - 16) div 2 = 4, and the
        // framed height of 18 then ends at 22. Centring the framed size would give (25 - 18) div 2
        // = 3 instead. The left edge is 200 + 2 * 50.
        EXPECT_EQ(pmxRectText(m->getRect(kMonday)), pmxRectText(TRect(300, top + 4, 318, top + 22)));
        // A chart that begins one day later moves the milestone one column to the left, 300 - 50 =
        // 250, and leaves its vertical position as it was.
        EXPECT_EQ(pmxRectText(m->getRect(kMonday + 1)), pmxRectText(TRect(250, top + 4, 268, top + 22)));
        m->SetAutoStretch(false); // no difference for a milestone
        EXPECT_EQ(pmxRectText(m->getRect(kMonday)), pmxRectText(TRect(300, top + 4, 318, top + 22)));
    }
    // A picture higher than the row reaches above it.
    TPMXMilestoneBar *tall = addBar<TPMXMilestoneBar>(kMonday, kMonday + 1, 1);
    setPicture(tall, 10, 40);
    // The division truncates towards zero: -15 div 2 is -7. A rounding down would give -8 and put
    // the picture one pixel higher.
    EXPECT_EQ(tall->getRect(kMonday).Top, plan->table().getRowStartY(1) - 7); // (25 - 40) div 2
}

// ---------------------------------------------------------------------------
// Auto-stretch and resizing

TEST_F(ImageBarTest, SwitchingAutoStretchOnFitsTheBarToItsPicture)
{
    // The fitted length is (pw + 2 * border) div column width + 1 periods, counted from the start
    // date. The extra period is added even when the width is an exact multiple: 100 pixels over
    // 50-pixel columns give three periods, not two.
    struct Case {
        const char *what;
        int pw, border;
        TPMXTimeMode mode;
        TDateTime length;
    } cases[] = {
        {"104 div 50 = 2, plus one", 100, 2, tmDay, 3.0},
        {"99 div 50 = 1, plus one", 99, 0, tmDay, 2.0},
        {"narrow picture: one period", 10, 0, tmDay, 1.0},
        {"hour mode counts hours", 100, 2, tmHour, 3.0 / 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The mode stays in the shared calendar from one case to the next, so each case sets its
        // own, and does so before the switch that counts in these periods.
        plan->calendar().SetTimeMode(c.mode);
        TPMXImageBar *bar = addBar(kMonday + 1, kMonday + 9);
        setPicture(bar, c.pw, 20);
        bar->getSettings()->borderThickness = c.border;
        // Auto-stretch has to go off first, because the fit is expected from the change to on.
        // Going off leaves the end at kMonday + 9, eight days after the start and unlike the
        // lengths expected below.
        bar->SetAutoStretch(false);
        EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 9);
        bar->SetAutoStretch(true);
        // Compared with a tolerance because one hour is 1/24 of a day, which has no exact binary
        // form, so an end date built from hours may carry a rounding error.
        EXPECT_NEAR(bar->getEndDate() - bar->getStartDate(), c.length, 1e-9);
    }
}

TEST_F(ImageBarTest, ResizeOnlyWithAutoStretchAndNeverPastTheOtherEnd)
{
    struct Case {
        const char *what;
        bool stretch;
        // The change in periods, days here, added to the end date when right is true and to the
        // start date otherwise. Fractions are kept: kMonday + 4 with -0.5 gives kMonday + 3.5.
        double dc;
        // The answer tells whether the bar may be resized, not whether it changed. A move that
        // would bring the ends together or past each other leaves both dates alone and still
        // answers true; false comes from auto-stretch being off.
        bool right, answer;
        TDateTime start, end;
    } cases[] = {
        {"without auto-stretch: refused", false, 2, true, false, kMonday + 2, kMonday + 4},
        {"right end later", true, 2, true, true, kMonday + 2, kMonday + 6},
        {"right end half a period earlier", true, -0.5, true, true, kMonday + 2, kMonday + 3.5},
        {"right end onto the start: unchanged", true, -2, true, true, kMonday + 2, kMonday + 4},
        {"right end before the start: unchanged", true, -5, true, true, kMonday + 2, kMonday + 4},
        {"left end earlier", true, -1, false, true, kMonday + 1, kMonday + 4},
        {"left end beyond the end: unchanged", true, 10, false, true, kMonday + 2, kMonday + 4},
    };
    for (bool milestone : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (milestone ? " (milestone)" : ""));
            TPMXImageBar *bar = milestone ? addBar<TPMXMilestoneBar>(kMonday + 2, kMonday + 4)
                                          : addBar<TPMXImageBar>(kMonday + 2, kMonday + 4);
            if (!c.stretch)
                bar->SetAutoStretch(false);
            // The 7 is the same in all the cases and has no effect on the expected dates.
            EXPECT_EQ(bar->Resize(c.dc, 7, c.right), c.answer);
            EXPECT_DOUBLE_EQ(bar->getStartDate(), c.start);
            EXPECT_DOUBLE_EQ(bar->getEndDate(), c.end);
        }
    }
}

TEST_F(ImageBarTest, ResizeOperationOfAPictureBarWithoutAutoStretchIsNotPerformed)
{
    TPMXImageBar *bar = addBar(kMonday + 2, kMonday + 4);
    bar->SetAutoStretch(false);
    TPMXBarResizeOperation refused(nullptr, bar, 2.0, 0, true);
    // The operation passes the bar's refusal on as its own result, so a caller can tell that there
    // is nothing to undo.
    EXPECT_FALSE(refused.perform());
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 4);

    // The end moves here already, before an operation is involved: 100 div 50 + 1 = 3 days from
    // kMonday + 2 gives kMonday + 5.
    bar->SetAutoStretch(true); // the 100-pixel placeholder: three periods
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 5);
    TPMXBarResizeOperation longer(nullptr, bar, 1.0, 0, true);
    EXPECT_TRUE(longer.perform());
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 6);
    // Undo returns to the end the bar had just before perform(), kMonday + 5, and not to the
    // kMonday + 4 it was created with.
    EXPECT_TRUE(longer.undo());
    EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 5);
}

// ---------------------------------------------------------------------------
// Drawing

class ImageBarDrawing : public ImageBarTest {
protected:
    void SetUp() override
    {
        // The base class creates the plan, so it has to run before the table is used below.
        ImageBarTest::SetUp();
        top = plan->table().getRowStartY(0);
        // Thickness 3 and lime differ from the frames of both helper bars (2 in red, 1 in blue),
        // so the recorded rectangle and colour show which frame was used.
        plan->table().setFocusedFrameThickness(3);
        plan->table().setFocusedFrameColor(clLime);
    }
    // A 100 x 50 picture over two columns from kMonday + 1, frame 2 in red.
    TPMXImageBar *pictureBar()
    {
        // With the chart starting on kMonday this bar spans x 250 to 350. The height is 100 / 104
        // * 54, rounded to 52, and the picture lies 2 pixels inside: 252, 2, 348, 50.
        TPMXImageBar *bar = addBar(kMonday + 1, kMonday + 3);
        setPicture(bar, 100, 50);
        bar->getSettings()->borderThickness = 2;
        bar->getSettings()->borderColor = clRed;
        return bar;
    }
    // A 16 x 16 milestone at kMonday + 2 with frame 1 in blue.
    TPMXMilestoneBar *milestone()
    {
        // The outer rectangle is 300, 4, 318, 22, so the picture's corner is at 301, 5. The end
        // date has no influence on it.
        TPMXMilestoneBar *m = addBar<TPMXMilestoneBar>(kMonday + 2, kMonday + 3);
        setPicture(m, 16, 16);
        m->getSettings()->borderThickness = 1;
        m->getSettings()->borderColor = clBlue;
        return m;
    }
    // Horizontal values are absolute, vertical ones count from the top of row 0, so the
    // expectations hold wherever the table places that row.
    QString rect(int l, int t, int r, int b) const { return pmxRectText(TRect(l, top + t, r, top + b)); }

    RecordingVC vc;
    int top = 0;
};

TEST_F(ImageBarDrawing, PictureBarPaintsFrameThenPicture)
{
    struct Case {
        const char *what;
        bool stretch, focused;
        // A frame is recorded as its outer rectangle, the inner one that stays open, and the
        // colour in blue-green-red order: red is $000000FF, lime $0000FF00. At natural size the
        // picture call has a position but no size. Focus changes the inner rectangle and the
        // colour; the outer one still comes from the bar's own border of 2, so a focused bar does
        // not grow, and its picture shrinks to fit the 3-pixel frame.
        QStringList expected;
    } cases[] = {
        {"stretched", true, false,
         {"fillBounds " + rect(250, 0, 350, 52) + " " + rect(252, 2, 348, 50) + " $000000FF",
          "stretchGraphic " + rect(252, 2, 348, 50)}},
        {"natural size", false, false,
         {"fillBounds " + rect(250, 0, 354, 54) + " " + rect(252, 2, 352, 52) + " $000000FF",
          QStringLiteral("drawGraphic 252 %1").arg(top + 2)}},
        {"focused: the table's frame", true, true,
         {"fillBounds " + rect(250, 0, 350, 52) + " " + rect(253, 3, 347, 49) + " $0000FF00",
          "stretchGraphic " + rect(253, 3, 347, 49)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TPMXImageBar *bar = pictureBar();
        if (!c.stretch)
            bar->SetAutoStretch(false);
        bar->setFocused(c.focused);
        vc.clear();
        EXPECT_TRUE(drawerOf(bar)->Draw(vc));
        // Stops here if fewer than two calls were recorded. Later entries are not compared, so the
        // drawer may paint more after the frame and the picture.
        ASSERT_GE(vc.log.size(), 2);
        EXPECT_EQ(vc.log.mid(0, 2), c.expected);
        // Leaves row 0 without the bar of this case before the next one is added.
        plan->row(0)->RemoveBar(bar);
    }
}

TEST_F(ImageBarDrawing, MilestonePaintsPictureThenFrameOverItsEdge)
{
    struct Case {
        const char *what;
        bool focused;
        // The order is the reverse of the picture bar's, and it matters for the focused case: the
        // picture stays at 301, top + 5, while the 3-pixel frame reaches inwards to 303, 7, so it
        // covers two pixels of the picture's edge. Painted the other way round, the picture would
        // hide that part of the frame.
        QStringList expected;
    } cases[] = {
        {"plain", false,
         {QStringLiteral("drawGraphic 301 %1").arg(top + 5),
          "fillBounds " + rect(300, 4, 318, 22) + " " + rect(301, 5, 317, 21) + " $00FF0000"}},
        {"focused: the table's frame over the picture", true,
         {QStringLiteral("drawGraphic 301 %1").arg(top + 5),
          "fillBounds " + rect(300, 4, 318, 22) + " " + rect(303, 7, 315, 19) + " $0000FF00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TPMXMilestoneBar *m = milestone();
        m->setFocused(c.focused);
        vc.clear();
        EXPECT_TRUE(drawerOf(m)->Draw(vc));
        ASSERT_GE(vc.log.size(), 2);
        EXPECT_EQ(vc.log.mid(0, 2), c.expected);
        // The hit rectangle is the outer one in both cases, so the thicker focus frame does not
        // change where the milestone can be clicked.
        EXPECT_EQ(pmxRectText(drawerOf(m)->lastRect), rect(300, 4, 318, 22));
        plan->row(0)->RemoveBar(m);
    }
}

TEST_F(ImageBarDrawing, HighlightAndTextHaloFollowThePicture)
{
    // Both helpers run before the loop starts, so both bars are in row 0 while either is drawn.
    // The casts give the list a single element type.
    for (TPMXImageBar *bar : {static_cast<TPMXImageBar *>(pictureBar()), static_cast<TPMXImageBar *>(milestone())}) {
        SCOPED_TRACE(bar->ClassName().toStdString());
        bar->textHalo()->setTextTop(QStringLiteral("above"));
        drawerOf(bar)->setHighlighted(true);
        vc.clear();
        ASSERT_TRUE(drawerOf(bar)->Draw(vc));
        // Taken after Draw, which sets it. Before the first painting there is no useful rectangle
        // here.
        const TRect R = drawerOf(bar)->lastRect;
        TRect grown = R;
        InflateRect(grown, 2, 2);
        // The highlight is a red line of width 2 around the bar's rectangle grown by 2 on each
        // side, so it lies outside the bar's frame.
        const int hl = vc.indexOf("drawRect " + pmxRectText(grown) + " 2 $000000FF");
        const int text = vc.indexOf(QStringLiteral("centerText"));
        // Greater than 0 rules out two things at once: -1, the highlight missing from the log, and
        // 0, the highlight painted before the picture.
        EXPECT_GT(hl, 0);
        EXPECT_GT(text, hl); // the halo comes last
        // The halo's top text sits directly above the picture's rectangle.
        EXPECT_TRUE(vc.log[text].contains(pmxRectText(TRect(R.Left, R.Top - 14, R.Right, R.Top)))) << vc.log[text].toStdString();
    }
}

TEST_F(ImageBarDrawing, HitOnlyWherePaintedLast)
{
    TPMXImageBar *bar = pictureBar();
    TPMXGanttBarDrawer *d = drawerOf(bar);
    EXPECT_EQ(d->locateObject(260, top + 10), nullptr); // never painted
    ASSERT_TRUE(d->Draw(vc));
    // The left and top edges belong to the bar, the right and bottom ones do not. For the painted
    // rectangle 250 to 350 by 0 to 52 that makes 349 and 51 the last pixels that hit, and 350 and
    // 52 the first that miss.
    EXPECT_EQ(d->locateObject(250, top), bar);
    EXPECT_EQ(d->locateObject(349, top + 51), bar);
    EXPECT_EQ(d->locateObject(350, top + 10), nullptr);
    EXPECT_EQ(d->locateObject(260, top + 52), nullptr);

    // After the row is collapsed the bar is not painted and cannot be hit.
    plan->row(0)->setCollapsed(true);
    vc.clear();
    // A refused Draw also forgets the earlier rectangle. Without that, the point below would still
    // hit a bar that is no longer on the screen.
    EXPECT_FALSE(d->Draw(vc));
    EXPECT_TRUE(vc.log.isEmpty());
    EXPECT_EQ(d->locateObject(260, top + 10), nullptr);
}

TEST_F(ImageBarDrawing, PaintedUnlessItStartsAfterTheChart)
{
    struct Case {
        const char *what;
        // The start alone decides: a bar is painted if it starts no later than the chart's end,
        // kMonday + 40. The end date has no say, so bars lying wholly before the chart are painted
        // too.
        TDateTime start, end;
        bool painted;
    } cases[] = {
        {"ends before the chart: still painted, left of it", kMonday - 5, kMonday - 3, true},
        {"starts on the chart's last day", kMonday + 40, kMonday + 41, true},
        {"starts after the chart", kMonday + 40.5, kMonday + 41, false},
    };
    for (bool isMilestone : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (isMilestone ? " (milestone)" : ""));
            TPMXImageBar *bar = isMilestone ? addBar<TPMXMilestoneBar>(c.start, c.end, 1)
                                            : addBar<TPMXImageBar>(c.start, c.end, 1);
            vc.clear();
            EXPECT_EQ(drawerOf(bar)->Draw(vc), c.painted);
            EXPECT_EQ(vc.log.isEmpty(), !c.painted);
            if (!c.painted) {
                // NoRect replaces whatever rectangle was there, so a bar that was not painted
                // offers nothing to hit.
                EXPECT_EQ(pmxRectText(drawerOf(bar)->lastRect), pmxRectText(TPMXGanttBarDrawer::NoRect));
            }
        }
    }
    TPMXImageBar *left = addBar(kMonday - 5, kMonday - 3, 2);
    ASSERT_TRUE(drawerOf(left)->Draw(vc));
    // The position is not clipped to the chart: 200 - 5 * 50 = -50.
    EXPECT_EQ(drawerOf(left)->lastRect.Left, kX0 - 5 * kColW);
}

TEST_F(ImageBarDrawing, CustomDrawingReplacesThePaintingAndSetsTheHitRectangle)
{
    // The hook writes to this variable by reference, so it has to exist for as long as that hook
    // is installed and a bar may be drawn.
    TRect seen;
    // Answering true makes the drawer skip its own painting. The rectangle goes in by reference,
    // and what the hook leaves in it becomes the drawer's hit rectangle.
    events.OnCustomDrawBar = [&seen](TPMXGanttBar *, TCanvas *, TRect &r) {
        seen = r;
        r.Right += 10;
        return true;
    };
    // The picture bar hands over the inside of its frame, the milestone its
    // whole rectangle.
    TPMXImageBar *bar = pictureBar();
    // Draw answers false here although the bar is visible, because the drawer itself painted
    // nothing. False therefore does not mean that the bar cannot be hit.
    EXPECT_FALSE(drawerOf(bar)->Draw(vc));
    EXPECT_EQ(pmxRectText(seen), rect(252, 2, 348, 50));
    // Just the right edge grew, from 348 to 358. The hit area is now the inside of the frame plus
    // the hook's change, and the frame's 2 pixels on the left no longer belong to it.
    EXPECT_EQ(pmxRectText(drawerOf(bar)->lastRect), rect(252, 2, 358, 50));

    TPMXMilestoneBar *m = milestone();
    EXPECT_FALSE(drawerOf(m)->Draw(vc));
    EXPECT_EQ(pmxRectText(seen), rect(300, 4, 318, 22));
    EXPECT_EQ(pmxRectText(drawerOf(m)->lastRect), rect(300, 4, 328, 22));
    EXPECT_TRUE(vc.log.isEmpty());

    // An unassigned event (the hook answers false) paints as usual.
    events.OnCustomDrawBar = [](TPMXGanttBar *, TCanvas *, TRect &) { return false; };
    EXPECT_TRUE(drawerOf(m)->Draw(vc));
    EXPECT_FALSE(vc.log.isEmpty());
}

TEST_F(ImageBarDrawing, MilestoneBlocksTheDropOverItsWholePeriod)
{
    addBar<TPMXMilestoneBar>(kMonday + 2, kMonday + 5, 0);
    TPMXTaskBar *moving = plan->make<TPMXTaskBar>(kMonday + 10, kMonday + 11, 1);
    plan->put(1, moving);
    EXPECT_NE(plan->table().barInRange(kMonday + 3, kMonday + 4, 0, moving), nullptr);
    // The range begins exactly where the milestone ends. Touching ends do not count as an overlap,
    // so this place is free.
    EXPECT_EQ(plan->table().barInRange(kMonday + 5, kMonday + 6, 0, moving), nullptr);
    // The same dates in another row are free as well, so the row takes part in the search and not
    // just the period.
    EXPECT_EQ(plan->table().barInRange(kMonday + 3, kMonday + 4, 2, moving), nullptr);
}

TEST_F(ImageBarDrawing, BarWithoutAPictureResourcePaintsItsFrameOnly)
{
    TPMXImageBar *bar = pictureBar();
    // A bar may lose its resource altogether; picture() then returns null and both the geometry
    // and the drawer have to cope with that.
    bar->setPictureResource(nullptr);
    EXPECT_EQ(bar->picture(), nullptr);
    // No picture: the frame alone gives the ratio (square), and without a
    // frame there is nothing to keep: no height (and no division by zero).
    EXPECT_EQ(pmxRectText(bar->getRect(kMonday)), rect(250, 0, 350, 100));
    bar->getSettings()->borderThickness = 0;
    EXPECT_EQ(pmxRectText(bar->getRect(kMonday)), rect(250, 0, 350, 0));
    // The frame has to be back before drawing, since it is the one thing left to paint and the
    // expectation counts exactly one fillBounds.
    bar->getSettings()->borderThickness = 2;
    ASSERT_TRUE(drawerOf(bar)->Draw(vc));
    EXPECT_EQ(vc.calls("fillBounds").size(), 1);
    EXPECT_TRUE(vc.calls("stretchGraphic").isEmpty());
    EXPECT_TRUE(vc.calls("drawGraphic").isEmpty());
}

// ---------------------------------------------------------------------------
// Persistence

class ImageBarStorage : public ImageBarTest {
protected:
    void SetUp() override
    {
        ImageBarTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // directory to write to.
        ASSERT_TRUE(dir.isValid());
        media = std::make_unique<TPMXINIFIle>(path());
    }
    QString path() const { return dir.filePath(QStringLiteral("plan.ini")); }

    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first, while the directory that holds its file still
    // exists.
    std::unique_ptr<TPMXINIFIle> media;
};

TEST_F(ImageBarStorage, KeysAndRoundTripWithThePictureFile)
{
    struct Kind {
        const char *typeID;
        bool milestone;
    } kinds[] = {{"Image Bar", false}, {"Milestone Bar", true}};
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.typeID);
        TPMXImageBar *bar = k.milestone ? addBar<TPMXMilestoneBar>(kMonday + 1, kMonday + 3)
                                        : addBar<TPMXImageBar>(kMonday + 1, kMonday + 3);
        bar->PictureResource()->setPicture(picture(20, 10, clRed));
        // Set to false because a missing key loads as transparent; a loaded false proves that the
        // key was written and read.
        bar->picture()->SetTransparent(false);
        bar->getSettings()->borderThickness = 3;
        bar->getSettings()->borderColor = clBlue;
        bar->SetAutoStretch(k.milestone); // stored as set, the end as it is then
        // Read after the auto-stretch switch, which may change it. Loading has to bring back this
        // very date and must not fit the bar to its picture again.
        const TDateTime end = bar->getEndDate();
        bar->textHalo()->setTextTop(QStringLiteral("above"));

        // The section is called Image_Bar or Milestone_Bar, so the two passes of the loop do not
        // overwrite each other's bar in the shared file.
        const QString id = QString::fromLatin1(k.typeID).replace(QLatin1Char(' '), QLatin1Char('_'));
        TPMXEntityFactory saver{pmxPlanKinds()};
        media->beginSave();
        saver.saveObject(id, *media, bar);
        TIniFile &ini = media->ini();
        // The lists are compared in order, so this pins the sequence in which the keys are written
        // as well as their names.
        EXPECT_EQ(ini.ReadSection(id), (QStringList{"typeID", "resource", "transparent", "settings", "text halo",
                                                    "start date", "end date", "auto stretch"}));
        EXPECT_EQ(ini.ReadString(id, QStringLiteral("typeID"), QString()), QString::fromLatin1(k.typeID));
        // The key holds the name of another section, not the picture itself. The settings below
        // are linked in the same way.
        const QString resID = ini.ReadString(id, QStringLiteral("resource"), QString());
        EXPECT_EQ(ini.ReadSection(resID), (QStringList{"typeID", "mimetype", "filename"}));
        const QString file = ini.ReadString(resID, QStringLiteral("filename"), QString());
        // A colon would mean a drive letter or a URL scheme, and a plan stored with such a path
        // would not find its picture after being moved.
        EXPECT_FALSE(file.contains(QLatin1Char(':'))) << file.toStdString();
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QFileInfo(file).fileName()))) << file.toStdString();
        const QString settingsID = ini.ReadString(id, QStringLiteral("settings"), QString());
        EXPECT_EQ(ini.ReadString(settingsID, QStringLiteral("typeID"), QString()), QStringLiteral("Image Bar Settings"));
        // The second INI object below opens the same path for itself, so the data has to be on
        // disk by then.
        media->flush();

        TPMXINIFIle reread(path());
        TPMXEntityFactory loader{pmxPlanKinds()};
        // The bar is loaded for row 1, away from the original in row 0. A null result means that
        // nothing was created or that it is not an image bar at all.
        auto *loaded = dynamic_cast<TPMXImageBar *>(loader.loadObject(id, reread, plan->row(1)));
        ASSERT_NE(loaded, nullptr);
        plan->row(1)->AddBar(loaded);
        // The cast above also accepts a milestone, since that class derives from the picture bar.
        // This comparison checks the exact kind in both directions.
        EXPECT_EQ(dynamic_cast<TPMXMilestoneBar *>(loaded) != nullptr, k.milestone);
        EXPECT_EQ(dynamic_cast<TPMXMilestoneBarDrawer *>(loaded->getDrawer(vtGanttGraph)) != nullptr, k.milestone);
        EXPECT_EQ(loaded->getPersistence()->getTypeID(), QString::fromLatin1(k.typeID));
        EXPECT_DOUBLE_EQ(loaded->getStartDate(), kMonday + 1);
        EXPECT_DOUBLE_EQ(loaded->getEndDate(), end);
        EXPECT_EQ(loaded->AutoStretch(), k.milestone);
        ASSERT_NE(loaded->PictureResource(), nullptr);
        // True for a picture read from its file, unlike the placeholder of a new bar.
        EXPECT_TRUE(loaded->PictureResource()->Valid());
        EXPECT_EQ(loaded->picture()->Width(), 20);
        EXPECT_EQ(loaded->picture()->Height(), 10);
        EXPECT_EQ(loaded->picture()->Image().pixel(5, 5), QColor(Qt::red).rgb());
        EXPECT_FALSE(loaded->picture()->Transparent());
        ASSERT_NE(loaded->storedSettings(), nullptr);
        EXPECT_EQ(loaded->storedSettings()->borderThickness, 3);
        EXPECT_EQ(loaded->storedSettings()->borderColor, clBlue);
        ASSERT_NE(loaded->textHalo(), nullptr);
        EXPECT_EQ(loaded->textHalo()->TextTop(), QStringLiteral("above"));
        // The halo must point to the loaded bar and not to the one that was saved.
        EXPECT_EQ(loaded->textHalo()->getParent(), loaded);
    }
}

TEST_F(ImageBarStorage, ReadDefaults)
{
    // A stored bar with dates only: no picture, the document's settings, no
    // halo, auto-stretch off although new bars start with it on.
    for (const char *typeID : {"Image Bar", "Milestone Bar"}) {
        SCOPED_TRACE(typeID);
        // Both passes write to the same section. The second replaces the type ID and the dates,
        // and no further key is added, so the defaults apply to both kinds.
        media->setStrProperty(QStringLiteral("b"), QStringLiteral("typeID"), QString::fromLatin1(typeID));
        media->setRealProperty(QStringLiteral("b"), QStringLiteral("start date"), kMonday + 1);
        media->setRealProperty(QStringLiteral("b"), QStringLiteral("end date"), kMonday + 9);
        TPMXEntityFactory loader{pmxPlanKinds()};
        auto *bar = dynamic_cast<TPMXImageBar *>(loader.loadObject(QStringLiteral("b"), *media, plan->row(0)));
        ASSERT_NE(bar, nullptr);
        plan->row(0)->AddBar(bar);
        EXPECT_EQ(bar->PictureResource(), nullptr);
        EXPECT_EQ(bar->storedSettings(), nullptr);
        EXPECT_EQ(bar->getSettings(), docSettings());
        EXPECT_EQ(bar->textHalo(), nullptr);
        EXPECT_FALSE(bar->AutoStretch());
        EXPECT_DOUBLE_EQ(bar->getStartDate(), kMonday + 1);
        // The stored end survives: with auto-stretch off, and no picture to measure, loading does
        // not refit the bar.
        EXPECT_DOUBLE_EQ(bar->getEndDate(), kMonday + 9);
        RecordingVC vc;
        // Drawing has to work with the picture and the halo both null, and still reports the bar
        // as painted.
        EXPECT_TRUE(bar->getDrawer(vtGanttGraph)->Draw(vc));
    }
}

TEST_F(ImageBarStorage, TransparencyOfAStoredPicture)
{
    ASSERT_TRUE(picture(8, 8, clYellow)->SaveToFile(dir.filePath(QStringLiteral("pic.bmp"))));
    media->setStrProperty(QStringLiteral("r"), QStringLiteral("typeID"), QStringLiteral("Picture Resource"));
    // A bare file name, found in the directory of the plan. The picture saved above has to lie
    // there.
    media->setStrProperty(QStringLiteral("r"), QStringLiteral("filename"), QStringLiteral("pic.bmp"));
    media->setStrProperty(QStringLiteral("r"), QStringLiteral("mimetype"), QStringLiteral("image/bmp"));
    struct Case {
        const char *what;
        // The first value says whether the key is written at all, the second what is written, the
        // third what the loaded picture has to report.
        bool stored, value, transparent;
    } cases[] = {{"no key: transparent", false, false, true}, {"stored off", true, false, false},
                 {"stored on", true, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        media->setStrProperty(QStringLiteral("b"), QStringLiteral("typeID"), QStringLiteral("Milestone Bar"));
        media->setStrProperty(QStringLiteral("b"), QStringLiteral("resource"), QStringLiteral("r"));
        // The section keeps its keys from one case to the next and nothing removes this one. The
        // case without the key therefore has to stay first in the table.
        if (c.stored)
            media->setBoolProperty(QStringLiteral("b"), QStringLiteral("transparent"), c.value);
        TPMXEntityFactory loader{pmxPlanKinds()};
        auto *bar = dynamic_cast<TPMXImageBar *>(loader.loadObject(QStringLiteral("b"), *media, plan->row(0)));
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(bar->picture(), nullptr);
        EXPECT_EQ(bar->picture()->Width(), 8);
        EXPECT_EQ(bar->picture()->Transparent(), c.transparent);
    }
}

TEST_F(ImageBarStorage, PlanWithBothKindsSavesAndLoadsThroughTheDataSource)
{
    // The working directory belongs to the whole process. It is put back right after loading and
    // before the checks that follow, so a failed one cannot leave it changed for later tests.
    const QString savedCwd = QDir::currentPath();
    {
        // The block ends the first data source before the second one loads, so the bars checked
        // below can come from the stored plan alone.
        TPMXDataSource ds;
        TPMXGanttRow *row = ds.Table()->getRow(0);
        auto *img = ds.objects().make<TPMXImageBar>(kMonday, kMonday + 2, 0);
        auto *m = ds.objects().make<TPMXMilestoneBar>(kMonday + 3, kMonday + 4, 0);
        img->PictureResource()->setPicture(picture(12, 6, clLime));
        m->PictureResource()->setPicture(picture(16, 16, clRed));
        row->AddBar(img);
        row->AddBar(m);
        ASSERT_TRUE(ds.SaveToMedia(QStringLiteral("file://") + path()));
    }
    TPMXDataSource loaded;
    loaded.setStorage(QStringLiteral("file://") + path());
    QDir::setCurrent(savedCwd);
    ASSERT_NE(loaded.Table(), nullptr);
    TPMXGanttRow *row = loaded.Table()->getRow(0);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->GetBarCount(), 2);
    // The picture bar was added first and also starts first, so index 0 is its place by either
    // order.
    auto *img = dynamic_cast<TPMXImageBar *>(row->GetBarInRow(0));
    auto *m = dynamic_cast<TPMXMilestoneBar *>(row->GetBarInRow(1));
    ASSERT_NE(img, nullptr);
    ASSERT_NE(m, nullptr);
    // Checks that the picture bar did not come back as a milestone, which the cast to its base
    // class would let through.
    EXPECT_EQ(dynamic_cast<TPMXMilestoneBar *>(img), nullptr);
    EXPECT_DOUBLE_EQ(m->getStartDate(), kMonday + 3);
    ASSERT_NE(img->picture(), nullptr);
    ASSERT_NE(m->picture(), nullptr);
    EXPECT_EQ(img->picture()->Width(), 12);
    EXPECT_EQ(m->picture()->Width(), 16);
    EXPECT_EQ(m->picture()->Image().pixel(3, 3), QColor(Qt::red).rgb());
}

// ---------------------------------------------------------------------------
// The data source's milestone transparency switch

TEST(MilestoneTransparency, DataSourceSwitchesOnlyMilestonePictures)
{
    TPMXDataSource ds;
    ASSERT_NE(ds.Table(), nullptr);
    ASSERT_NE(ds.Tree(), nullptr);
    ASSERT_GE(ds.Tree()->rowsCount(), 1);
    TPMXGanttRow *row = ds.Table()->getRow(0);
    ASSERT_NE(row, nullptr);
    auto *m = ds.objects().make<TPMXMilestoneBar>(kMonday, kMonday + 1, 0);
    auto *noPicture = ds.objects().make<TPMXMilestoneBar>(kMonday + 2, kMonday + 3, 0);
    auto *img = ds.objects().make<TPMXImageBar>(kMonday + 4, kMonday + 5, 0);
    // A milestone without a picture is in the row while the switch runs, so the data source has to
    // skip it without touching a null picture.
    noPicture->setPictureResource(nullptr);
    for (TPMXGanttBar *b : {static_cast<TPMXGanttBar *>(m), static_cast<TPMXGanttBar *>(noPicture),
                            static_cast<TPMXGanttBar *>(img)})
        row->AddBar(b);
    // The placeholders start opaque. Without this, the first call below would already change
    // something and the check for an unmodified plan would fail.
    ASSERT_FALSE(m->picture()->Transparent());
    ASSERT_FALSE(img->picture()->Transparent());
    const int undoBefore = ds.UndoRedoStack().UndoOperationCount();
    // Clears what adding the bars may have set, so that the flag afterwards reflects the switch
    // alone.
    ds.setModified(false);

    // Setting what every picture already has changes nothing to save.
    ds.SetMileStoneTransparency(false);
    EXPECT_FALSE(ds.isModified());

    ds.SetMileStoneTransparency(true);
    EXPECT_TRUE(m->picture()->Transparent());
    EXPECT_FALSE(img->picture()->Transparent());
    // The flag is saved with the plan, so the plan now differs from its file.
    EXPECT_TRUE(ds.isModified());
    // Reset once more so that switching back has to set the flag by itself.
    ds.setModified(false);
    ds.SetMileStoneTransparency(false);
    EXPECT_FALSE(m->picture()->Transparent());
    EXPECT_TRUE(ds.isModified());
    // Neither change of the switch left an entry on the undo stack: it alters the plan but is not
    // an operation the user can undo.
    EXPECT_EQ(ds.UndoRedoStack().UndoOperationCount(), undoBefore);
}

} // namespace
