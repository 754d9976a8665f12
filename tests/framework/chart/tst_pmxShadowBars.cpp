// Shadow bars: geometry of the two boxes, what their drawers paint, that
// they are never hit and never block a place, their rules, and that a saved
// row leaves them out.

#include "DocumentSeams.h"
#include "pmxPlanKinds.h"
#include "pmxShadowBars.h"

#include "IniFile.h"
#include "PlanFixture.h"
#include "RecordingVC.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxMedia.h"
#include "pmxTaskBar.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// Covers the two kinds of shadow bar, which split a row's height between them and are only
// painted. The tests put them in a PlanFixture row, compare their rectangles with the base
// drawer's band, and read what the drawers painted from a RecordingVC log. A real task bar is
// placed among them where hit tests, range tests and saving must tell the kinds apart. Dates are
// consecutive whole day numbers.
constexpr double Mon = 41701.0, Tue = 41702.0, Wed = 41703.0, Thu = 41704.0;

TEST(ShadowBars, BoxesMeetAtThreeQuartersOfTheRow)
{
    // Three quarters of the height, rounded to the nearest pixel: 25 gives 18.75 and so 19, 35
    // gives 26.25 and so 26, 10 gives 7.5 and so 8. A row of 2 gives 1.5 and so 2, which leaves
    // the progress box empty. Both boxes use the same rounded edge, so there is neither a gap nor
    // an overlap.
    struct Case {
        int height, taskBottom, progressTop;
    } cases[] = {{25, 19, 19}, {35, 26, 26}, {10, 8, 8}, {2, 2, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        PlanFixture f(1);
        f.row(0)->setHeight(c.height);
        auto *task = f.put(0, f.make<TPMXShadowTaskBar>(Mon, Wed, 0));
        auto *progress = f.put(0, f.make<TPMXShadowProgressBar>(Mon, Wed, 0));
        // The qualified call gets the base class's band for the whole row instead of the shadow
        // bar's own box. The task bar's band serves for both, since the two bars share row and
        // dates.
        const TRect band = static_cast<TPMXGanttBarDrawer *>(task->getDrawer(vtGanttGraph))
                               ->TPMXGanttBarDrawer::getRect(f.doc->getStartDate());
        const TRect t = task->getRect(f.doc->getStartDate());
        const TRect p = progress->getRect(f.doc->getStartDate());
        EXPECT_EQ(t.Top, band.Top);
        EXPECT_EQ(t.Bottom - band.Top, c.taskBottom);
        EXPECT_EQ(p.Top - band.Top, c.progressTop);
        EXPECT_EQ(p.Bottom, band.Bottom);
        EXPECT_EQ(t.Left, band.Left);
        EXPECT_EQ(p.Right, band.Right);
    }
}

TEST(ShadowBars, DrawersPaintTheBoxAndTheCaption)
{
    PlanFixture f(1);
    // At 25 the task box is 19 high, so the caption's lines from 1 to 10 fit inside it.
    f.row(0)->setHeight(25);
    auto *task = f.put(0, f.make<TPMXShadowTaskBar>(Mon, Wed, 0));
    task->setColor(clYellow);
    auto *progress = f.put(0, f.make<TPMXShadowProgressBar>(Mon, Wed, 0));
    progress->setColor(clAqua);
    const TRect t = task->getRect(f.doc->getStartDate());
    const TRect p = progress->getRect(f.doc->getStartDate());

    RecordingVC vc;
    EXPECT_TRUE(task->getDrawer(vtGanttGraph)->Draw(vc));
    // The whole log is compared, so a bar without a caption must not set a font or write text. The
    // fill takes the bar's colour while the frame stays black.
    EXPECT_EQ(vc.log, (QStringList{"FillArea " + pmxRectText(t) + " " + pmxColorText(clYellow) + " 0",
                                   "drawRect " + pmxRectText(t) + " 0 $00000000"}));

    vc.clear();
    task->setTopCaption(QStringLiteral("Plan"));
    EXPECT_TRUE(task->getDrawer(vtGanttGraph)->Draw(vc));
    // Guards the indexing below; the caption adds exactly two entries after the fill and the
    // frame.
    ASSERT_EQ(vc.log.size(), 4);
    EXPECT_EQ(vc.log[2], "setFont Arial 7 $00000000  0");
    // The text box spans the full width, starts one pixel below the top edge and is 9 pixels high.
    EXPECT_EQ(vc.log[3], "centerText " + pmxRectText(TRect(t.Left, t.Top + 1, t.Right, t.Top + 10)) + " Plan");

    vc.clear();
    EXPECT_TRUE(progress->getDrawer(vtGanttGraph)->Draw(vc));
    EXPECT_EQ(vc.log, (QStringList{"FillArea " + pmxRectText(p) + " " + pmxColorText(clAqua) + " 0",
                                   "drawRect " + pmxRectText(p) + " 0 $00000000"}));
}

TEST(ShadowBars, OutsideTheDatesOrCustomDrawnNothingIsPainted)
{
    PlanFixture f(1);
    auto *late = f.put(0, f.make<TPMXShadowTaskBar>(f.doc->getEndDate() + 1, f.doc->getEndDate() + 2, 0));
    // Ends three days before Monday, so it lies wholly before the plan's dates, as the other bar
    // lies wholly after them.
    auto *early = f.put(0, f.make<TPMXShadowProgressBar>(Mon - 5, Mon - 3, 0));
    RecordingVC vc;
    EXPECT_FALSE(late->getDrawer(vtGanttGraph)->Draw(vc));
    EXPECT_FALSE(early->getDrawer(vtGanttGraph)->Draw(vc));
    EXPECT_TRUE(vc.log.isEmpty());

    auto *shown = f.put(0, f.make<TPMXShadowTaskBar>(Mon, Wed, 0));
    // With a caption set, the empty log below also proves that no text is written.
    shown->setTopCaption(QStringLiteral("x"));
    TPMXGanttBar *asked = nullptr;
    TRect given;
    TTestDocumentEvents events;
    f.doc->setEvents(&events);
    events.OnCustomDrawBar = [&](TPMXGanttBar *bar, TCanvas *, TRect &r) {
        asked = bar;
        given = r;
        return true;
    };
    EXPECT_FALSE(shown->getDrawer(vtGanttGraph)->Draw(vc));
    EXPECT_EQ(asked, shown);
    // The handler gets the full box, not one reduced by a pixel, and is asked before anything is
    // painted. A progress bar has its strip painted first.
    EXPECT_EQ(given, shown->getRect(f.doc->getStartDate()));
    EXPECT_TRUE(vc.log.isEmpty());
}

// A shadow bar over a task bar's dates: the row's hit test finds the task
// bar or nothing, and the table's range test lets a task bar be placed.
TEST(ShadowBars, NeverHitAndNeverBlockAPlace)
{
    PlanFixture f(2);
    auto *shadow = f.put(0, f.make<TPMXShadowTaskBar>(Mon, Thu, 0));
    f.put(0, f.make<TPMXShadowProgressBar>(Mon, Thu, 0));
    auto *task = f.put(0, f.make<TPMXTaskBar>(Tue, Wed, 0));
    RecordingVC vc;
    TPMXDrawer *rowDrawer = f.row(0)->getDrawer(vtGanttGraph);
    // The row is drawn before any hit test, so the bars have had their chance to set hit
    // rectangles. Without it the null results below would prove nothing.
    rowDrawer->Draw(vc);
    const TRect s = shadow->getRect(f.doc->getStartDate());
    const TRect t = task->getRect(f.doc->getStartDate());
    // Two pixels into Monday, where only the shadow bars lie, as the task bar starts on Tuesday.
    EXPECT_EQ(rowDrawer->locateObject(s.Left + 2, s.Top + 2), nullptr);
    EXPECT_EQ(rowDrawer->locateObject(t.Left + 2, t.Top + 2), task);
    EXPECT_EQ(shadow->getDrawer(vtGanttGraph)->locateObject(s.Left + 2, s.Top + 2), nullptr);

    auto *moving = f.put(1, f.make<TPMXTaskBar>(Mon, Tue, 1));
    // The shadow bars cover these dates and are passed over. The task bar starts on the Tuesday
    // where this range ends, and merely touching does not count as an overlap.
    EXPECT_EQ(f.table().barInRange(Mon, Tue, 0, moving), nullptr);
    // The same search still finds a real bar, so the null above is not just a failed lookup.
    EXPECT_EQ(f.table().barInRange(Tue, Wed, 0, moving), task);
}

TEST(ShadowBars, RulesOfTheKind)
{
    PlanFixture f(1);
    TPMXGanttBar *bars[] = {f.put(0, f.make<TPMXShadowTaskBar>(Mon, Tue, 0)),
                            f.put(0, f.make<TPMXShadowProgressBar>(Mon, Tue, 0))};
    for (TPMXGanttBar *b : bars) {
        SCOPED_TRACE(b->getClassInfo().ClassName().toStdString());
        EXPECT_FALSE(b->acceptConnections());
        EXPECT_FALSE(b->isSummarizable());
        EXPECT_FALSE(b->canResizeVertically());
        EXPECT_TRUE(b->canMoveVertically());
        EXPECT_FALSE(b->multiRow());
        // No persistence means no writer for this kind, which agrees with the saved row in the
        // last test.
        EXPECT_EQ(b->getPersistence(), nullptr);
        EXPECT_FALSE(b->getDrawer(vtGanttGraph)->supportsHighlighting());
        EXPECT_TRUE(pmxIsShadowBar(b));
        EXPECT_NE(b->getClassInfo().FindProperty(QStringLiteral("Color")), nullptr);
    }
    // Checked for the task kind alone, outside the loop over both.
    EXPECT_NE(bars[0]->getClassInfo().FindProperty(QStringLiteral("TopCaption")), nullptr);
    EXPECT_EQ(f.row(0)->GetSummarizableBarCount(), 0);
}

TEST(ShadowBars, SavedRowLeavesThemOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("row.ini"));
    PlanFixture f(1);
    // The task bar is put between two shadow bars, so one has to be left out on either side of it.
    f.put(0, f.make<TPMXShadowTaskBar>(Mon, Thu, 0));
    auto *task = f.put(0, f.make<TPMXTaskBar>(Tue, Wed, 0));
    f.put(0, f.make<TPMXShadowProgressBar>(Mon, Thu, 0));
    {
        TPMXINIFIle ini(path);
        ini.beginSave();
        TPMXEntityFactory fac{pmxPlanKinds()};
        fac.saveObject(QStringLiteral("r"), ini, f.row(0));
        ini.flush();
    }
    TPMXINIFIle ini(path);
    TPMXEntityFactory fac{pmxPlanKinds()};
    auto *loaded = dynamic_cast<TPMXGanttRow *>(fac.loadObject(QStringLiteral("r"), ini, nullptr));
    ASSERT_NE(loaded, nullptr);
    // Must be exactly one before the bar at index 0 is read.
    ASSERT_EQ(loaded->GetBarCount(), 1);
    auto *t = dynamic_cast<TPMXTaskBar *>(loaded->GetBarInRow(0));
    ASSERT_NE(t, nullptr);
    // The start date shows that the bar kept is the Tuesday task bar and not a shadow starting on
    // Monday.
    EXPECT_EQ(t->storedStartDate(), task->storedStartDate());
}

} // namespace
