// Progress bars: the strip under the task band, drawing with own or shared
// document settings, the focus frame, custom drawing, the overlap rules
// against task bars, the placeholder, and the stored keys with loading.

#include "DocumentSeams.h"
#include "pmxPlanKinds.h"
#include "pmxProgressBar.h"

#include "IniFile.h"
#include "PlanFixture.h"
#include "RecordingVC.h"
#include "pmxFakeBar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxMedia.h"
#include "pmxProgressBarSettings.h"
#include "pmxTaskBar.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace tarveno;

namespace {

// Follows progress bars from geometry through painting to storage. ProgressPlan builds a document
// with shared task-bar and progress-bar settings and keeps pointers to both, so a test can change
// them and see the effect in the next getRect or Draw. Painting goes through the bar's graph
// drawer into a RecordingVC, whose text log is compared, and Draw also leaves the rectangle used
// for hit tests in lastRect. The storage tests save a bar under the section B and load it with a
// new media object and factory. The dates are consecutive whole day numbers.
constexpr double Mon = 41701.0, Tue = 41702.0, Wed = 41703.0, Thu = 41704.0, Fri = 41705.0;

// A plan with document task-bar settings of height 18 and the document's
// progress-bar settings (height 8, colour $8000).
struct ProgressPlan {
    explicit ProgressPlan(int rows = 1) : f(rows)
    {
        auto ts = std::make_unique<TPMXTaskBarSettings>();
        ts->SetHeight(18);
        // Taken before the move, because ts is null afterwards. The pointer does not own the
        // object, and neither does the one for the progress-bar settings below.
        taskSettings = ts.get();
        f.doc->setTaskBarSettings(std::move(ts));
        auto ps = std::make_unique<TPMXProgressBarSettings>();
        settings = ps.get();
        f.doc->setProgressBarSettings(std::move(ps));
    }
    // The same row index goes to make and to put, so the bar is created for the row it is placed
    // in.
    TPMXProgressBar *bar(int row, double start, double end)
    {
        return f.put(row, f.make<TPMXProgressBar>(start, end, row));
    }
    // The qualified call runs the base class's getRect even where the bar's drawer has its own,
    // which gives the band that the strip is measured against. The cast is unchecked, so the graph
    // drawer must derive from TPMXGanttBarDrawer.
    TRect band(TPMXGanttBar *b)
    {
        return static_cast<TPMXGanttBarDrawer *>(b->getDrawer(vtGanttGraph))
            ->TPMXGanttBarDrawer::getRect(f.doc->getStartDate());
    }
    PlanFixture f;
    TPMXTaskBarSettings *taskSettings = nullptr;
    TPMXProgressBarSettings *settings = nullptr;
};

TEST(ProgressBar, StripLiesUnderTheTaskBand)
{
    // Top and bottom count from the band's top. The figures fit a task band centred in the row: 35
    // / 2 is 17, less 9 is 8, plus 18 is 26, and the strip of 8 ends at 34. With a task height of
    // 17 the sum is 17 - 8 + 17, again 26. A progress height of 0 gives an empty strip, not a
    // default one.
    struct Case {
        int rowHeight, taskHeight, progressHeight, top, bottom;
    } cases[] = {
        {35, 18, 8, 26, 34},
        {25, 18, 8, 21, 29},  // reaches 4 pixels into the next row
        {10, 18, 8, 10, 18},  // task band cut at the row's bottom
        {35, 17, 0, 26, 26},  // half of 17 rounds to 8
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rowHeight);
        ProgressPlan p;
        p.f.row(0)->setHeight(c.rowHeight);
        p.taskSettings->SetHeight(c.taskHeight);
        p.settings->SetHeight(c.progressHeight);
        TPMXProgressBar *b = p.bar(0, Mon, Wed);
        // The bar's own settings do not change the geometry.
        TPMXProgressBarSettings own;
        // If this height counted, the first case would end at 56 instead of 34.
        own.SetHeight(30);
        b->SetSettings(&own);
        const TRect band = p.band(b);
        const TRect r = b->getRect(p.f.doc->getStartDate());
        EXPECT_EQ(r.Top - band.Top, c.top);
        EXPECT_EQ(r.Bottom - band.Top, c.bottom);
        EXPECT_EQ(r.Left, band.Left);
        EXPECT_EQ(r.Right, band.Right);
    }
}

TEST(ProgressBar, DrawsWithTheDocumentsSettingsUnlessItHasItsOwn)
{
    ProgressPlan p;
    TPMXProgressBar *b = p.bar(0, Mon, Wed);
    TPMXProgressBar *other = p.bar(0, Thu, Fri);
    // The bar hands out the document's own object and not a copy, which is why later changes to it
    // reach the bar.
    EXPECT_EQ(b->GetSettings(), p.settings);
    const TRect R = b->getRect(p.f.doc->getStartDate());
    // One pixel in on each side, so the rectangle leaves out the frame line.
    TRect inside = R;
    InflateRect(inside, -1, -1);
    auto *drawer = static_cast<TPMXProgressBarDrawer *>(b->getDrawer(vtGanttGraph));

    // Only the fill and the frame matter here, and in this order: a fill painted second would
    // cover the frame. Later log entries are left out of the comparison.
    auto firstTwo = [](const RecordingVC &vc) { return vc.log.mid(0, 2); };
    RecordingVC vc;
    EXPECT_TRUE(drawer->Draw(vc));
    EXPECT_EQ(firstTwo(vc), (QStringList{"FillArea " + pmxRectText(R) + " $00008000 0",
                                         "drawRect " + pmxRectText(R) + " 0 $00000000"}));
    // Draw has to run before these two checks, since it sets the rectangle.
    EXPECT_EQ(drawer->lastRect, inside);
    EXPECT_EQ(drawer->locateObject(inside.Left, inside.Top), b);

    // A change of the document's settings shows on every bar without its own.
    p.settings->SetColor(clRed);
    p.settings->setBorderColor(clBlue);
    for (TPMXProgressBar *bar : {b, other}) {
        vc.clear();
        bar->getDrawer(vtGanttGraph)->Draw(vc);
        // Stops the test before the log is indexed if a bar painted too little.
        ASSERT_GE(vc.log.size(), 2);
        // Only the end of the entry is compared, because the two bars have different dates and so
        // different rectangles.
        EXPECT_TRUE(vc.log[0].endsWith(" $000000FF 0"));
        EXPECT_TRUE(vc.log[1].endsWith(" 0 $00FF0000"));
    }

    TPMXProgressBarSettings own;
    own.SetColor(clLime);
    b->SetSettings(&own);
    EXPECT_EQ(b->GetSettings(), &own);
    vc.clear();
    drawer->Draw(vc);
    // The rectangle is still R: own settings change the colour of the strip but not its place.
    EXPECT_EQ(vc.log[0], "FillArea " + pmxRectText(R) + " $0000FF00 0");
}

TEST(ProgressBar, FocusFrameOnlyWithAHeight)
{
    ProgressPlan p;
    p.f.table().setFocusedFrameThickness(2);
    p.f.table().setFocusedFrameColor(clFuchsia);
    TPMXProgressBar *b = p.bar(0, Mon, Wed);
    b->setFocused(true);
    TRect inside = b->getRect(p.f.doc->getStartDate());
    InflateRect(inside, -1, -1);
    // The inset equals the table's frame thickness of 2. The strip is 8 high, the inside 6 and
    // this inner rectangle 2, so the focus frame is the ring between the last two.
    TRect frame = inside;
    InflateRect(frame, -2, -2);

    RecordingVC vc;
    b->getDrawer(vtGanttGraph)->Draw(vc);
    EXPECT_EQ(vc.calls("fillBounds"),
              QStringList{"fillBounds " + pmxRectText(inside) + " " + pmxRectText(frame) + " " + pmxColorText(clFuchsia)});

    // The bar keeps its focus here; the strip's height alone takes the frame away.
    p.settings->SetHeight(0);
    vc.clear();
    b->getDrawer(vtGanttGraph)->Draw(vc);
    EXPECT_TRUE(vc.calls("fillBounds").isEmpty());
}

TEST(ProgressBar, HiddenRowOrOtherDatesPaintNothing)
{
    ProgressPlan p(2);
    // Starts a day after the document ends, so no part of it falls within the plan's dates.
    TPMXProgressBar *late = p.bar(0, p.f.doc->getEndDate() + 1, p.f.doc->getEndDate() + 3);
    TPMXProgressBar *hidden = p.bar(1, Mon, Wed);
    p.f.row(1)->setVisible(false);
    RecordingVC vc;
    for (TPMXProgressBar *b : {late, hidden}) {
        auto *d = static_cast<TPMXGanttBarDrawer *>(b->getDrawer(vtGanttGraph));
        // A leftover rectangle is planted to show that Draw resets it even when it paints nothing.
        // Otherwise a hidden bar could still be hit where it was last drawn.
        d->lastRect = TRect(1, 1, 5, 5);
        EXPECT_FALSE(d->Draw(vc));
        EXPECT_EQ(d->lastRect, TPMXGanttBarDrawer::NoRect);
    }
    EXPECT_TRUE(vc.log.isEmpty());
}

// The handler paints over the strip already drawn and may change the
// inside rectangle, which becomes the hit rectangle.
TEST(ProgressBar, CustomDrawGetsTheInside)
{
    ProgressPlan p;
    TPMXProgressBar *b = p.bar(0, Mon, Wed);
    TRect inside = b->getRect(p.f.doc->getStartDate());
    InflateRect(inside, -1, -1);
    TRect given;
    TTestDocumentEvents events;
    p.f.doc->setEvents(&events);
    events.OnCustomDrawBar = [&](TPMXGanttBar *, TCanvas *, TRect &r) {
        given = r;
        r = TRect(1, 2, 3, 4);
        return true;
    };
    RecordingVC vc;
    auto *d = static_cast<TPMXGanttBarDrawer *>(b->getDrawer(vtGanttGraph));
    // The handler's true makes Draw return false, although the strip has been painted and lastRect
    // is set. The result therefore does not tell whether anything was drawn.
    EXPECT_FALSE(d->Draw(vc));
    EXPECT_EQ(given, inside);
    EXPECT_EQ(d->lastRect, TRect(1, 2, 3, 4));
    EXPECT_EQ(vc.log.size(), 2);  // the strip's fill and frame only
}

// A new progress bar may be drawn over a task bar's dates but not over
// another progress bar's; a new task bar may be drawn over a progress bar.
TEST(ProgressBar, PassesTaskBarsButNotOtherProgressBars)
{
    // The second row is for the bar that is moved later, so it is not itself in the row being
    // searched.
    ProgressPlan p(2);
    auto *task = p.f.put(0, p.f.make<TPMXTaskBar>(Mon, Wed, 0));
    TPMXProgressBar *progress = p.bar(0, Thu, Fri);
    TPMXGanttTable &t = p.f.table();

    TPMXFakeProgressBar placeholder(Mon, Tue, 0);
    placeholder.PMXTag = 'P';
    // A null result means the place is free; otherwise the bar in the way is returned, as in the
    // next check.
    EXPECT_EQ(t.barInRange(Mon, Tue, 0, &placeholder), nullptr);
    EXPECT_EQ(t.barInRange(Thu, Fri, 0, &placeholder), progress);

    TPMXFakeBar newTask(Thu, Fri, 0);
    newTask.PMXTag = 'T';
    EXPECT_EQ(t.barInRange(Thu, Fri, 0, &newTask), nullptr);
    // Same object and same dates, only the tag differs: with T the progress bar is passed over,
    // with U it blocks.
    newTask.PMXTag = 'U';
    EXPECT_EQ(t.barInRange(Thu, Fri, 0, &newTask), progress);

    auto *moving = p.f.put(1, p.f.make<TPMXTaskBar>(Mon, Tue, 1));
    EXPECT_EQ(t.barInRange(Thu, Fri, 0, moving), nullptr);
    EXPECT_FALSE(progress->overlap(Mon, Wed, 0, task));
    // With no asking bar there is no kind to make an exception for, so equal dates count as an
    // overlap.
    EXPECT_TRUE(progress->overlap(Thu, Fri, 0, nullptr));
}

TEST(ProgressBar, RulesOfTheBarAndThePlaceholder)
{
    ProgressPlan p;
    TPMXProgressBar *b = p.bar(0, Mon, Wed);
    EXPECT_TRUE(b->isSummarizable());
    EXPECT_FALSE(b->acceptConnections());
    EXPECT_TRUE(b->getFakeClass() == pmxBarClass<TPMXFakeProgressBar>());
    EXPECT_TRUE(b->getDrawer(vtGanttGraph)->supportsHighlighting());
    ASSERT_NE(b->getPersistence(), nullptr);
    EXPECT_EQ(b->getPersistence()->getTypeID(), QStringLiteral("progress bar"));
    // The row's count agrees with isSummarizable; it is taken before the placeholder gets the row
    // as its parent.
    EXPECT_EQ(p.f.row(0)->GetSummarizableBarCount(), 1);

    auto *fake = p.f.make<TPMXFakeProgressBar>(Mon, Tue, 0);
    fake->setParent(p.f.row(0));
    EXPECT_FALSE(fake->isSummarizable());
    EXPECT_TRUE(fake->acceptConnections());
    EXPECT_TRUE(fake->getFakeClass() == pmxBarClass<TPMXFakeProgressBar>());
    RecordingVC vc;
    TPMXDrawer *fd = fake->getDrawer(vtGanttGraph);
    EXPECT_NE(dynamic_cast<TPMXFakeProgressBarDrawer *>(fd), nullptr);
    // Draw reports success without painting, so the placeholder leaves no mark on the graph, and
    // the last check shows it cannot be hit either.
    EXPECT_TRUE(fd->Draw(vc));
    EXPECT_TRUE(vc.log.isEmpty());
    EXPECT_EQ(fd->locateObject(0, 0), nullptr);
}

class ProgressBarStorage : public ::testing::Test {
protected:
    void SetUp() override { path = dir.filePath(QStringLiteral("plan.ini")); }
    // Writes the bar to section B. beginSave comes before the object is saved and flush after it,
    // so the file is complete when this returns and a test can open it at once.
    void save(TPMXProgressBar *b)
    {
        TPMXINIFIle out(path);
        out.beginSave();
        TPMXEntityFactory fac{pmxPlanKinds()};
        fac.saveObject(QStringLiteral("B"), out, b);
        out.flush();
    }
    QTemporaryDir dir;
    QString path;
};

// A bar without settings stores the document's; loaded with the document's
// object it shares that object again.
TEST_F(ProgressBarStorage, KeysAndSharedSettings)
{
    ProgressPlan p;
    TPMXProgressBar *b = p.bar(0, Mon, Wed);
    // Differs from the constructed 8, so the 5 found in the file must come from this object.
    p.settings->SetHeight(5);
    save(b);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadSection(QStringLiteral("B")),
              (QStringList{"typeID", "settings", "text halo", "start date", "end date"}));
    EXPECT_EQ(ini.ReadString("B", "typeID", ""), QStringLiteral("progress bar"));
    // The stored text is the settings object's UID, and the same text names the section that holds
    // its values.
    const QString settingsId = ini.ReadString("B", "settings", "");
    EXPECT_EQ(settingsId, p.settings->getUID());
    EXPECT_EQ(ini.ReadString(settingsId, "bar height", ""), QStringLiteral("5"));
    // A whole day number is written without a fraction.
    EXPECT_EQ(ini.ReadString("B", "start date", ""), QStringLiteral("41701"));

    TPMXINIFIle in(path);
    TPMXEntityFactory fac{pmxPlanKinds()};
    // Loaded first and with the same factory that the bar's load receives below. The factory then
    // resolves the settings id to this object; a second factory would have no knowledge of it.
    TPMXGanttObject *docSettings = fac.loadObject(settingsId, in, nullptr);
    ASSERT_NE(docSettings, nullptr);
    TPMXProgressBarPersistence persistence;
    // Calling the persistence directly returns a unique_ptr, so the test owns the bar and the raw
    // pointer below is good only while obj lives.
    std::unique_ptr<TPMXGanttObject> obj = persistence.load(QStringLiteral("B"), in, fac);
    auto *loaded = dynamic_cast<TPMXProgressBar *>(obj.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->storedSettings(), docSettings);
    EXPECT_EQ(loaded->storedStartDate(), Mon);
    EXPECT_EQ(loaded->storedEndDate(), Wed);
    EXPECT_NE(loaded->textHalo(), nullptr);
    // The drawer must point at the loaded bar, or it would paint and hit-test for another one.
    EXPECT_EQ(loaded->getDrawer(vtGanttGraph)->target, loaded);
}

TEST_F(ProgressBarStorage, DatesLoadAsStoredAndMissingKeysDefault)
{
    ProgressPlan p;
    TPMXProgressBar *b = p.bar(0, Mon, Wed);
    TPMXProgressBarSettings own;
    own.SetColor(clNavy);
    b->SetSettings(&own);
    // Written straight to the fields, so the reversed pair 41705 and 41702 is what gets saved.
    // Loading must neither swap nor adjust it.
    b->FstartDate = Fri;
    b->FendDate = Tue;  // an end before the start
    save(b);
    {
        // Opened after save, so the section bare is added to a file that already holds B, and
        // closed before the reader below opens it.
        TIniFile ini(path);
        ini.WriteString("bare", "typeID", "progress bar");
        ini.UpdateFile();
    }
    TPMXINIFIle in(path);
    TPMXEntityFactory fac{pmxPlanKinds()};
    TPMXProgressBarPersistence persistence;
    auto obj = persistence.load(QStringLiteral("B"), in, fac);
    auto *loaded = dynamic_cast<TPMXProgressBar *>(obj.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->storedStartDate(), Fri);
    EXPECT_EQ(loaded->storedEndDate(), Tue);
    // Nothing loaded the settings beforehand this time, so loading the bar has to bring them in
    // through the factory.
    ASSERT_NE(loaded->storedSettings(), nullptr);
    EXPECT_EQ(loaded->storedSettings()->GetColor(), clNavy);

    TPMXProgressBarPersistence bare;
    auto obj2 = bare.load(QStringLiteral("bare"), in, fac);
    auto *empty = dynamic_cast<TPMXProgressBar *>(obj2.get());
    ASSERT_NE(empty, nullptr);
    // Missing keys give null settings and no halo, not newly made default objects.
    EXPECT_EQ(empty->storedSettings(), nullptr);
    EXPECT_EQ(empty->textHalo(), nullptr);
    EXPECT_EQ(empty->storedStartDate(), 0.0);
    EXPECT_EQ(empty->storedEndDate(), 0.0);
}

// Through the type-id table, once its row names this kind's persistence.
TEST_F(ProgressBarStorage, LoadsThroughTheFactory)
{
    const auto row = std::find_if(PMXTypeIdTable.begin(), PMXTypeIdTable.end(),
                                  [](const IdProcCouple &c) { return QLatin1String(c.id) == "progress bar"; });
    // Must hold before row is dereferenced.
    ASSERT_NE(row, PMXTypeIdTable.end());
    if (!row->create)
        GTEST_SKIP() << "the type-id table does not name the progress bar's persistence yet";
    ProgressPlan p;
    save(p.bar(0, Mon, Wed));
    TPMXINIFIle in(path);
    TPMXEntityFactory fac{pmxPlanKinds()};
    // Here the factory finds the persistence from the stored type id, where the tests above name
    // the class themselves.
    auto *loaded = dynamic_cast<TPMXProgressBar *>(fac.loadObject(QStringLiteral("B"), in, nullptr));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->storedEndDate(), Wed);
}

} // namespace
