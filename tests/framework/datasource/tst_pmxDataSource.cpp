// The data source: the default plan it starts with, loading with its
// fallback and messages, saving (round trip, and saves that must fail
// without touching the old file), the repaint of the views on its window,
// and the bar and connection change methods with their events, refusals and
// undo.

#include "pmxDataSource.h"

#include "RecordingMessageService.h"
#include "pmxBarConnection.h"
#include "pmxCriticalPath.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxLocalization.h"
#include "pmxTaskBar.h"
#include "pmxTreeRow.h"
#include "pmxGanttView.h"
#include "pmxCanvasVC.h"
#include "Canvas.h"
#include "TestFiles.h"
#include "pmxGanttDocument.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxPertBar.h"
#include "pmxPertBarSettings.h"
#include "pmxSummaryBar.h"
#include "pmxSmallBlocks.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <random>

namespace {

// Loading an INI plan makes its folder the current directory; tests put the
// old one back.
class DataSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedCwd = QDir::currentPath();
    }
    void TearDown() override { QDir::setCurrent(savedCwd); }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    QString savedCwd;
    ScopedMessageRecorder rec;
};

void expectDefaultPlan(TPMXDataSource &ds)
{
    ASSERT_NE(ds.root(), nullptr);
    EXPECT_EQ(ds.root()->DataSource(), &ds);
    ASSERT_NE(ds.Table(), nullptr);
    EXPECT_EQ(ds.Table()->countRows(), 1);
    EXPECT_EQ(ds.Table()->getRow(0)->GetBarCount(), 0);
    ASSERT_NE(ds.Tree(), nullptr);
    ASSERT_NE(ds.Tree()->header(), nullptr);
    EXPECT_EQ(ds.Tree()->header()->cellsCount(), 1);
    EXPECT_EQ(ds.root()->getScalesCount(), 1);
    EXPECT_EQ(ds.root()->countConnections(), 0);
    EXPECT_NE(ds.Legend(), nullptr);
    TPMXDocumentCalendar *cal = ds.Calendar();
    ASSERT_NE(cal, nullptr);
    ASSERT_EQ(cal->CategoriesCount(), 2);
    auto *weekends = dynamic_cast<TPMXGanttObject *>(cal->getDateCategory(0));
    auto *holidays = dynamic_cast<TPMXGanttObject *>(cal->getDateCategory(1));
    ASSERT_NE(weekends, nullptr);
    ASSERT_NE(holidays, nullptr);
    EXPECT_EQ(weekends->getUID(), QStringLiteral("Weekends"));
    EXPECT_EQ(holidays->getUID(), QStringLiteral("Holidays"));
}

TEST_F(DataSourceTest, NewDataSourceHoldsTheDefaultPlanInGerman)
{
    CreateDefaultRessources_GER();
    const QString german = GetRessourceValue(QStringLiteral("autonumbercolumn"));
    CreateDefaultRessources_ENG();
    ASSERT_NE(GetRessourceValue(QStringLiteral("autonumbercolumn")), german);

    TPMXDataSource ds;
    EXPECT_EQ(GetRessourceValue(QStringLiteral("autonumbercolumn")), german);
    expectDefaultPlan(ds);
    EXPECT_EQ(ds.storage(), QString());
    EXPECT_EQ(ds.UndoRedoStack().UndoOperationCount(), 0);
    EXPECT_FALSE(ds.IsInUpdateMode());
    EXPECT_TRUE(ds.AutoCreatePertbars());
    EXPECT_FALSE(ds.CanCreateBarsOnSummaryRows());
    EXPECT_FALSE(ds.UseLeftScrollLimit());
    EXPECT_EQ(ds.LeftScrollLimit(), 0.0);
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->describe();
}

TEST_F(DataSourceTest, SavedPlanLoadsBackAsTheSamePlan)
{
    const QString first = path("first.ini"), second = path("second.ini");
    TPMXDataSource a;
    // Something beyond the default plan: a second row with bars and a link.
    TPMXGanttTable &t = *a.Table();
    t.addRow(t.MakeBlankRow());
    auto *b0 = a.objects().make<TPMXTaskBar>(41701.0, 41703.0, 0);
    auto *b1 = a.objects().make<TPMXTaskBar>(41704.0, 41706.0, 1);
    t.getRow(0)->AddBar(b0);
    t.getRow(1)->AddBar(b1);
    ASSERT_TRUE(a.ConnectionAdd(a.objects().make<TPMXBarConnection>(b0, b1, pmxConnFS, a.root())));
    ASSERT_TRUE(a.SaveToMedia(fileStorage(first))) << rec->describe();
    EXPECT_EQ(a.storage(), QString());

    TPMXDataSource b;
    b.setStorage(fileStorage(first));
    EXPECT_EQ(b.storage(), fileStorage(first));
    ASSERT_NE(b.root(), nullptr);
    EXPECT_EQ(b.root()->DataSource(), &b);
    EXPECT_EQ(b.Table()->countRows(), 2);
    EXPECT_EQ(b.root()->countConnections(), 1);
    EXPECT_EQ(b.UndoRedoStack().UndoOperationCount(), 0);
    ASSERT_TRUE(b.SaveToMedia(fileStorage(second)));

    const QByteArray bytes = readAll(first);
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes, readAll(second));
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->describe();
}

// The load works out what the first paint of the plan looks up over all of
// it (the rows' places, the connections by row): the first paint finds them
// ready, and draws what it draws when it works them out itself.
TEST_F(DataSourceTest, ALoadedPlanIsReadyForItsFirstPaint)
{
    const QString file = path("plan.ini");
    {
        TPMXDataSource a;
        TPMXGanttTable &t = *a.Table();
        std::vector<TPMXTaskBar *> bars;
        for (int r = 0; r < 6; ++r) {
            if (r > 0)
                t.addRow(t.MakeBlankRow());
            bars.push_back(a.objects().make<TPMXTaskBar>(41701.0 + r, 41703.0 + r, r));
            t.getRow(r)->AddBar(bars.back());
        }
        for (int r = 1; r < 6; ++r)
            ASSERT_TRUE(a.ConnectionAdd(
                a.objects().make<TPMXBarConnection>(bars[size_t(r - 1)], bars[size_t(r)], pmxConnFS, a.root())));
        ASSERT_TRUE(a.ConnectionAdd(a.objects().make<TPMXBarConnection>(bars[0], bars[5], pmxConnSS, a.root())));
        a.root()->setStartDate(41700.0);
        ASSERT_TRUE(a.SaveToMedia(fileStorage(file))) << rec->describe();
    }
    TPMXDataSource ds;
    ds.setStorage(fileStorage(file));
    ASSERT_EQ(ds.root()->countConnections(), 6);
    EXPECT_FALSE(ds.Table()->rowGeometryDue());
    EXPECT_FALSE(ds.root()->connectionIndex().due());

    auto paint = [&] {
        QImage image(1000, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        TCanvas canvas(&image);
        TPMXCanvasVC vc(&canvas);
        vc.setVisibleArea(TRect(0, 0, image.width(), image.height()));
        TPMXGanttView view;
        view.Draw(&ds, vc, false);
        return image;
    };
    const QImage first = paint();
    ds.Table()->rowsChanged();
    ds.root()->connectionIndex().invalidate();
    ASSERT_TRUE(ds.Table()->rowGeometryDue());
    ASSERT_TRUE(ds.root()->connectionIndex().due());
    EXPECT_EQ(paint(), first);
}

// The load works the critical path out in its own pass over a plan whose
// task bars have their durations and ends still to derive: what it leaves
// in the plan, to the last bit, and what the plan then saves, are what a
// whole calculation on the loaded plan leaves and saves.
TEST_F(DataSourceTest, ALoadedPlansCriticalPathIsWhatAFullRefreshFinds)
{
    const QString file = path("plan.ini");
    {
        TPMXDataSource a;
        TPMXGanttTable &t = *a.Table();
        TPMXObjectStore &store = a.objects();
        std::mt19937 rng(45);
        std::vector<TPMXTaskBar *> bars;
        for (int r = 0; r < 90; ++r) {
            if (r > 0)
                t.addRow(t.MakeBlankRow());
            // Some rows hold two task bars; starts on every day of the week.
            for (int k = r % 7 == 3 ? 2 : 1; k > 0; --k) {
                const TDateTime s = 41701.0 + double(r / 3) + double(rng() % 4) + (rng() % 3 == 0 ? 0.5 : 0.0);
                bars.push_back(store.make<TPMXTaskBar>(s, s + 1.0 + double(rng() % 6), r));
                t.getRow(r)->AddBar(bars.back());
            }
        }
        auto link = [&](TPMXTaskBar *from, TPMXTaskBar *to, int type, int distance) {
            auto *c = store.make<TPMXBarConnection>(from, to, type, a.root());
            c->setMinDistance(distance);
            a.root()->addConnection(c);
        };
        for (std::size_t k = 1; k < bars.size(); ++k)
            for (int n = int(rng() % 3); n > 0; --n) {
                const std::size_t from = k - 1 - rng() % std::min<std::size_t>(k, 6);
                link(bars[from], bars[k], int(rng() % 4), int(rng() % 6) - 2);
            }
        // A second connection between the same two bars counts for nothing;
        // one from a bar's start to its own end takes the place of its length.
        link(bars[0], bars[1], pmxConnSS, 4);
        link(bars[10], bars[10], pmxConnSF, 2);
        a.root()->setStartDate(41700.0);
        ASSERT_TRUE(a.SaveToMedia(fileStorage(file))) << rec->describe();
    }

    TPMXDataSource ds;
    ds.setStorage(fileStorage(file));
    TPMXGanttTable &t = *ds.Table();
    ASSERT_GT(ds.root()->countConnections(), 90);
    ASSERT_FALSE(t.criticalPathPending());
    auto bits = [](double d) { return std::bit_cast<std::uint64_t>(d); };
    auto results = [&](const TPMXCriticalPathCalculator &calc) {
        std::vector<std::uint64_t> out;
        TPMXCriticalPathCalculator walk(&t);
        for (TPMXTaskBar *b = walk.getTaskBarStart(); b; b = walk.getNextTaskBar())
            for (double d : {b->FESTime, b->FLFTime, b->FLBTime, b->FGBTime, b->storedEndDate(),
                             b->storedEffectiveDuration(), b->FCriticalElement ? 1.0 : 0.0})
                out.push_back(bits(d));
        for (const TPMXBarConnection *c : *ds.root()->barConnections())
            out.push_back(c->FCriticalElement ? 1 : 0);
        out.push_back(calc.criticalBars().size());
        for (const TPMXTaskBar *b : calc.criticalBars())
            out.push_back(std::uint64_t(reinterpret_cast<std::uintptr_t>(b)));
        out.push_back(calc.criticalConnections().size());
        for (const TPMXBarConnection *c : calc.criticalConnections())
            out.push_back(std::uint64_t(reinterpret_cast<std::uintptr_t>(c)));
        out.push_back(bits(calc.projectStart()));
        out.push_back(bits(calc.projectEnd()));
        return out;
    };
    const std::vector<std::uint64_t> loaded = results(t.criticalPathCalculator());
    ASSERT_TRUE(ds.SaveToMedia(fileStorage(path("loaded.ini")))) << rec->describe();

    TPMXCriticalPathCalculator full(&t);
    full.refreshCriticalPath();
    EXPECT_FALSE(full.criticalBars().empty());
    EXPECT_EQ(results(full), loaded);
    ASSERT_TRUE(ds.SaveToMedia(fileStorage(path("refreshed.ini")))) << rec->describe();
    EXPECT_EQ(readAll(path("loaded.ini")), readAll(path("refreshed.ini")));
}

TEST_F(DataSourceTest, DefaultPlanSavesAndLoadsBack)
{
    TPMXDataSource ds;
    ASSERT_TRUE(ds.SaveToMedia(fileStorage(path("default.ini"))));
    ds.setStorage(fileStorage(path("default.ini")));
    EXPECT_EQ(ds.storage(), fileStorage(path("default.ini")));
    expectDefaultPlan(ds);
    ASSERT_TRUE(ds.SaveToMedia(fileStorage(path("again.ini"))));
    EXPECT_EQ(readAll(path("default.ini")), readAll(path("again.ini")));

    // A relative name is taken from the current directory of the call.
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    QDir::setCurrent(dir.path());
    ASSERT_TRUE(ds.SaveToMedia(QStringLiteral("file://sub/rel.ini"))) << rec->describe();
    EXPECT_EQ(readAll(path("sub/rel.ini")), readAll(path("again.ini")));
}

// A bar whose save raises half way through the plan.
class FailingBar : public TPMXTaskBar {
public:
    FailingBar() : TPMXTaskBar(41701.0, 41702.0, 0) {}
    void doSave(const QString &, IPMXMedia &, TPMXEntityFactory &) override
    {
        throw Exception(QStringLiteral("disk on fire"));
    }
};

TEST_F(DataSourceTest, FailedSaveReportsAndLeavesTheOldFile)
{
    const QByteArray old = "[root]\r\ntypeID=Document\r\n";
    writeAll(path("plan.ini"), old);
    QDir().mkdir(path("folder.ini"));
    QDir::setCurrent(dir.path());
    TPMXDataSource ds;
    rec->clear();

    struct Case {
        const char *why;
        QString storage;
    };
    const std::vector<Case> cases = {
        {"no protocol: the default plan keeps nothing", QStringLiteral("plan.ini")},
        {"a type the library does not have", fileStorage(path("x.txt"))},
        {"another protocol", QStringLiteral("http://") + path("plan.ini")},
        {"no path", QStringLiteral("file://")},
        {"missing folder", fileStorage(path("missing/plan.ini"))},
        {"a folder", fileStorage(path("folder.ini"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        rec->clear();
        EXPECT_FALSE(ds.SaveToMedia(c.storage));
        ASSERT_EQ(rec->texts().size(), 1) << rec->describe();
        EXPECT_TRUE(rec->lastText().contains(c.storage)) << rec->describe();
    }
    EXPECT_FALSE(QFile::exists(path("x.txt")));
    EXPECT_EQ(readAll(path("plan.ini")), old);
    EXPECT_FALSE(QFile::exists(path("missing/plan.ini")));

    // An error half way through the plan: the old file stays, no leftovers.
    ds.Table()->getRow(0)->AddBar(ds.objects().make<FailingBar>());
    rec->clear();
    EXPECT_FALSE(ds.SaveToMedia(fileStorage(path("plan.ini"))));
    EXPECT_TRUE(rec->saw(QStringLiteral("disk on fire"))) << rec->describe();
    EXPECT_EQ(readAll(path("plan.ini")), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"plan.ini"}));
    EXPECT_EQ(ds.storage(), QString());
}

TEST_F(DataSourceTest, UnloadableStorageFallsBackToTheDefaultPlan)
{
    QDir().mkdir(path("folder.ini"));
    writeAll(path("noroot.ini"), "[other]\r\ntypeID=Document\r\n");
    const QStringList missingRoot{QStringLiteral("Warning: Unknown type idMISSING"), QStringLiteral("Error loading root")};
    struct Case {
        const char *why;
        QString storage;
        QStringList messages;
        QString storageAfter;
    };
    const std::vector<Case> cases = {
        {"file that does not exist", fileStorage(path("missing.ini")), missingRoot, {}},
        {"folder instead of a file", fileStorage(path("folder.ini")),
         {QStringLiteral("The plan \"%1\" cannot be read: not a regular file (a folder)").arg(path("folder.ini"))}, {}},
        {"file without root", fileStorage(path("noroot.ini")), missingRoot, {}},
        {"storage that keeps nothing", fileStorage(path("x.txt")), missingRoot, {}},
        // The default protocol loads the default plan: no fallback.
        {"no protocol: the default plan, silently", QStringLiteral("plan"), {}, QStringLiteral("plan")},
    };
    TPMXDataSource ds;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        rec->clear();
        ds.setStorage(c.storage);
        EXPECT_EQ(rec->texts(), c.messages) << rec->describe();
        EXPECT_EQ(ds.storage(), c.storageAfter);
        expectDefaultPlan(ds);
        EXPECT_EQ(ds.UndoRedoStack().UndoOperationCount(), 0);
    }
}

class CountingView : public QWidget, public IPMXDataSourceView {
public:
    using QWidget::QWidget;
    void dataSourceLoaded(TPMXDataSource *ds) override { loads.push_back(ds); }
    void dataSourceChanged(TPMXDataSource *ds) override { changes.push_back(ds); }
    void dataSourceDestroyed(TPMXDataSource *ds) override { destroyed.push_back(ds); }
    std::vector<TPMXDataSource *> loads, changes, destroyed;
};

TEST_F(DataSourceTest, RegisteredViewsAreToldOfLoadsChangesAndTheEnd)
{
    QWidget window;
    auto *ds = new TPMXDataSource(&window);
    // Wherever a view sits, registering is what counts.
    auto *nested = new CountingView(new QWidget(&window));
    CountingView away;
    ds->registerView(nested);
    ds->registerView(&away);
    ds->registerView(&away);
    EXPECT_EQ(ds->views().size(), 2u);
    ds->setStorage(fileStorage(path("missing.ini")));
    // A fallback load tells each view once.
    EXPECT_EQ(nested->loads, (std::vector<TPMXDataSource *>{ds}));
    EXPECT_EQ(away.loads, (std::vector<TPMXDataSource *>{ds}));

    // Every change through the undo/redo stack: method, undo, redo.
    ASSERT_TRUE(ds->RowAppend());
    ASSERT_TRUE(ds->UndoRedoStack().undo());
    ASSERT_TRUE(ds->UndoRedoStack().redo());
    EXPECT_EQ(away.changes.size(), 3u);
    // A refused change tells nothing.
    EXPECT_FALSE(ds->RowDelete(99));
    EXPECT_EQ(away.changes.size(), 3u);

    ds->unregisterView(nested);
    ASSERT_TRUE(ds->UndoRedoStack().undo());
    EXPECT_EQ(nested->changes.size(), 3u);
    EXPECT_EQ(away.changes.size(), 4u);

    delete ds;
    EXPECT_EQ(away.destroyed, (std::vector<TPMXDataSource *>{ds}));
    EXPECT_TRUE(nested->destroyed.empty());
}

// ---------------------------------------------------------------------------
// Two plans in one process share nothing: editing one leaves the other's
// critical path, tree rows, connection routes and stored form as they were.

namespace {

// What a plan shows, drawn once into an image: the critical flags and ends
// of its task bars, its tree rows, and the painted segments of each
// connection.
QStringList planState(TPMXDataSource &ds)
{
    QImage image(1400, 900, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect(0, 0, image.width(), image.height()));
    TPMXGanttView view;
    view.Draw(&ds, vc, false);

    QStringList out;
    TPMXGanttTable *t = ds.Table();
    for (int r = 0; r < t->countRows(); ++r)
        for (TPMXGanttBar *b : t->getRow(r)->BarList())
            if (auto *task = dynamic_cast<TPMXTaskBar *>(b))
                out << QStringLiteral("bar %1 %2 %3 %4").arg(r).arg(task->getEndDate()).arg(task->criticalElement()).arg(task->getEffectiveDuration());
    TPMXTreeGrid *tree = ds.Tree();
    for (int r = 0; r < tree->rowsCount(); ++r) {
        TPMXTreeRow *row = tree->getRow(r);
        out << QStringLiteral("row %1 %2 %3 %4").arg(r).arg(t->getRowHeight(r)).arg(row->Hidden()).arg(t->getRowStartY(r));
    }
    for (TPMXBarConnection *c : ds.root()->connectionList())
        if (auto *d = dynamic_cast<TPMXBarConnectionDrawer *>(c->getDrawer(vtGanttGraph)))
            for (const TPMXSegment &g : d->segments)
                out << QStringLiteral("seg %1 %2 %3 %4").arg(g.Left).arg(g.Top).arg(g.Right).arg(g.Bottom);
    return out;
}

} // namespace

// A plan's elements take their memory from its own pool: loading plan
// after plan keeps only the one shown and the one it replaced, and closing
// the data source gives everything back.
TEST_F(DataSourceTest, AClosedPlanGivesItsMemoryBack)
{
    if (!pmxSmallBlocks::pooling())
        GTEST_SKIP() << "this build takes every block from the general heap";
    const QString example = QStringLiteral(PMX_TEST_DATA_DIR "/../../examples/plans/office-move.ini");
    const std::size_t before = pmxSmallBlocks::heldBytes();
    {
        TPMXDataSource ds;
        std::vector<std::size_t> held;
        for (int i = 0; i < 6; ++i) {
            ds.setStorage(fileStorage(example));
            ASSERT_TRUE(ds.lastLoad().loaded);
            held.push_back(pmxSmallBlocks::heldBytes());
        }
        EXPECT_GT(held[0], before);
        for (std::size_t i = 2; i < held.size(); ++i)
            EXPECT_EQ(held[i], held[1]) << "after load " << i + 1;
        // An edit's elements are the plan's too.
        ASSERT_TRUE(ds.RowAppend());
    }
    EXPECT_EQ(pmxSmallBlocks::heldBytes(), before);
}

TEST_F(DataSourceTest, EditingOnePlanLeavesAnotherAlone)
{
    const QString example = QStringLiteral(PMX_TEST_DATA_DIR "/../../examples/plans/office-move.ini");
    TPMXDataSource a, b;
    a.setStorage(fileStorage(example));
    b.setStorage(fileStorage(example));
    ASSERT_TRUE(a.lastLoad().loaded && b.lastLoad().loaded);
    const QStringList before = planState(b);
    ASSERT_TRUE(before.filter(QStringLiteral("seg ")).size() > 0);
    const QByteArray bSaved = [&] {
        EXPECT_TRUE(b.SaveToMedia(fileStorage(path("b-before.ini"))));
        QFile f(path("b-before.ini"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    // Edits of every kind on a: moves and new periods (critical path),
    // rows (tree rows), a link, the calendar's working days.
    TPMXGanttTable *t = a.Table();
    TPMXGanttBar *first = nullptr;
    for (int r = 0; r < t->countRows() && !first; ++r)
        for (TPMXGanttBar *bar : t->getRow(r)->BarList())
            if (dynamic_cast<TPMXTaskBar *>(bar)) {
                first = bar;
                break;
            }
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(a.BarAssignTime(first, first->getStartDate() + 7, first->getEndDate() + 9));
    ASSERT_TRUE(a.RowAppend());
    ASSERT_TRUE(a.RowAppend());
    ASSERT_TRUE(a.RowDelete(a.Table()->countRows() - 1));
    ASSERT_FALSE(a.root()->connectionList().empty());
    ASSERT_TRUE(a.ConnectionDelete(a.root()->connectionList().front()));
    a.Calendar()->getDateCategory(0)->setWorking(!a.Calendar()->getDateCategory(0)->getWorking());
    a.Table()->RecalculateEffective();
    planState(a);

    EXPECT_EQ(planState(b), before);
    ASSERT_TRUE(b.SaveToMedia(fileStorage(path("b-after.ini"))));
    QFile f(path("b-after.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bSaved);
}

// ---------------------------------------------------------------------------
// Change methods

class DataSourceChanges : public DataSourceTest {
protected:
    void SetUp() override
    {
        DataSourceTest::SetUp();
        ds = std::make_unique<TPMXDataSource>();
        TPMXGanttTable &t = *ds->Table();
        t.addRow(t.MakeBlankRow());
        a = ds->objects().make<TPMXTaskBar>(41701.0, 41703.0, 0);
        b = ds->objects().make<TPMXTaskBar>(41705.0, 41707.0, 1);
        t.getRow(0)->AddBar(a);
        t.getRow(1)->AddBar(b);
        ds->OnBeforeBarResize = [this](TPMXGanttBar *bar, bool &Cancel) {
            log << QStringLiteral("before resize %1").arg(bar == a ? "a" : "?");
            Cancel = cancel;
        };
        ds->OnBarResize = [this](TPMXGanttBar *, double dx, int dy, bool right, bool &Allowed) {
            log << QStringLiteral("resize %1 %2 %3").arg(dx).arg(dy).arg(right);
            Allowed = !cancel;
        };
        ds->OnAfterBarResize = [this](TPMXGanttBar *) { log << QStringLiteral("after resize"); };
        ds->OnBeforeConnectionAdd = [this](TPMXBarConnection *, bool &Cancel) {
            log << QStringLiteral("before add");
            Cancel = cancel;
        };
        ds->OnAfterConnectionAdd = [this](TPMXBarConnection *) { log << QStringLiteral("after add"); };
        ds->OnBeforeConnectionDelete = [this](TPMXBarConnection *, bool &Cancel) {
            log << QStringLiteral("before delete");
            Cancel = cancel;
        };
        ds->OnAfterConnectionDelete = [this](TPMXBarConnection *) { log << QStringLiteral("after delete"); };
    }
    TPMXBarConnection *link() { return ds->objects().make<TPMXBarConnection>(a, b, pmxConnFS, ds->root()); }

    std::unique_ptr<TPMXDataSource> ds;
    TPMXTaskBar *a = nullptr, *b = nullptr;
    QStringList log;
    bool cancel = false;
};

TEST_F(DataSourceChanges, BarAssignTimeFiresItsEventsAndUndoes)
{
    ASSERT_TRUE(ds->BarAssignTime(a, 41702.0, 41710.0));
    EXPECT_EQ(log, (QStringList{"before resize a", "after resize"}));
    EXPECT_EQ(a->getStartDate(), 41702.0);
    EXPECT_EQ(a->getEndDate(), 41710.0);
    EXPECT_EQ(ds->UndoRedoStack().UndoOperationCount(), 1);

    log.clear();
    ASSERT_TRUE(ds->UndoRedoStack().undo());
    EXPECT_EQ(log, (QStringList{"before resize a", "after resize"}));
    EXPECT_EQ(a->getStartDate(), 41701.0);
    EXPECT_EQ(a->getEndDate(), 41703.0);
    ASSERT_TRUE(ds->UndoRedoStack().redo());
    EXPECT_EQ(a->getEndDate(), 41710.0);

    cancel = true;
    log.clear();
    EXPECT_FALSE(ds->BarAssignTime(a, 41720.0, 41721.0));
    EXPECT_EQ(log, (QStringList{"before resize a"}));
    EXPECT_EQ(a->getStartDate(), 41702.0);
    EXPECT_EQ(ds->UndoRedoStack().UndoOperationCount(), 1);
}

TEST_F(DataSourceChanges, BarResizeFiresItsEventsAndUndoes)
{
    ASSERT_TRUE(ds->BarResize(a, 2, 0, true));
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log.mid(0, 2), (QStringList{"before resize a", "resize 2 0 1"}));
    EXPECT_EQ(log.last(), QStringLiteral("after resize"));
    EXPECT_EQ(a->getStartDate(), 41701.0);
    EXPECT_GT(a->getEndDate(), 41703.0);
    EXPECT_EQ(ds->UndoRedoStack().UndoOperationCount(), 1);

    log.clear();
    ASSERT_TRUE(ds->UndoRedoStack().undo());
    EXPECT_EQ(log.mid(0, 2), (QStringList{"before resize a", "resize -2 0 1"}));
    EXPECT_EQ(a->getEndDate(), 41703.0);

    // Refused by the before-event, then by OnBarResize alone.
    cancel = true;
    EXPECT_FALSE(ds->BarResize(a, 2, 0, true));
    ds->OnBeforeBarResize = nullptr;
    log.clear();
    EXPECT_FALSE(ds->BarResize(a, 2, 0, true));
    EXPECT_EQ(log, (QStringList{"resize 2 0 1"}));
    EXPECT_EQ(a->getEndDate(), 41703.0);
    EXPECT_EQ(ds->UndoRedoStack().UndoOperationCount(), 0);
}

TEST_F(DataSourceChanges, ConnectionAddAndDeleteFireTheirEventsAndUndo)
{
    TPMXBarConnection *c = link();
    ASSERT_TRUE(ds->ConnectionAdd(c));
    EXPECT_EQ(log, (QStringList{"before add", "after add"}));
    EXPECT_EQ(ds->root()->countConnections(), 1);

    log.clear();
    ASSERT_TRUE(ds->UndoRedoStack().undo());
    EXPECT_EQ(log, (QStringList{"before delete", "after delete"}));
    EXPECT_EQ(ds->root()->countConnections(), 0);
    ASSERT_TRUE(ds->UndoRedoStack().redo());
    EXPECT_EQ(ds->root()->countConnections(), 1);

    log.clear();
    ASSERT_TRUE(ds->ConnectionDelete(c));
    EXPECT_EQ(log, (QStringList{"before delete", "after delete"}));
    EXPECT_EQ(ds->root()->countConnections(), 0);
    log.clear();
    ASSERT_TRUE(ds->UndoRedoStack().undo());
    EXPECT_EQ(log, (QStringList{"before add", "after add"}));
    EXPECT_EQ(ds->root()->countConnections(), 1);

    // Refusals record nothing and change nothing.
    cancel = true;
    const int entries = ds->UndoRedoStack().UndoOperationCount();
    EXPECT_FALSE(ds->ConnectionDelete(c));
    EXPECT_FALSE(ds->ConnectionAdd(link()));
    EXPECT_EQ(ds->root()->countConnections(), 1);
    EXPECT_EQ(ds->UndoRedoStack().UndoOperationCount(), entries);
}

TEST_F(DataSourceChanges, ResolveDistanceViolationsRecordsOneEntry)
{
    EXPECT_TRUE(ds->ResolveDistanceViolations(a));
    EXPECT_EQ(ds->UndoRedoStack().UndoOperationCount(), 1);
}

TEST_F(DataSourceChanges, TheLoadedDocumentReportsToTheDataSource)
{
    TPMXGanttDocument *doc = ds->root();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->getDataSource(), ds.get());
    EXPECT_EQ(doc->undoRedoStack(), &ds->UndoRedoStack());
    EXPECT_EQ(a->dataSource(), ds.get());

    TRect r{1, 2, 3, 4};
    EXPECT_FALSE(a->customDraw(nullptr, r));
    TPMXGanttBar *drawn = nullptr;
    ds->OnCustomDrawBar = [&](TPMXGanttBar *bar, TCanvas *, TRect &rect) {
        drawn = bar;
        rect.Right = 30;
    };
    EXPECT_TRUE(a->customDraw(nullptr, r));
    EXPECT_EQ(drawn, a);
    EXPECT_EQ(r.Right, 30);

    // A document of another plan, not loaded by this data source, reaches
    // none of its events.
    TPMXDataSource other;
    EXPECT_NE(other.root(), doc);
    int drawnElsewhere = 0;
    other.OnCustomDrawBar = [&](TPMXGanttBar *, TCanvas *, TRect &) { ++drawnElsewhere; };
    EXPECT_TRUE(a->customDraw(nullptr, r));
    EXPECT_EQ(drawnElsewhere, 0);
}

TEST_F(DataSourceChanges, OperationEventsPassThroughToTheStack)
{
    int changes = 0, undos = 0;
    ds->setOnChange([&](TPMXOperation *) { ++changes; });
    ds->setOnUndo([&](TPMXOperation *) { ++undos; });
    ASSERT_TRUE(ds->BarAssignTime(a, 41702.0, 41704.0));
    ASSERT_TRUE(ds->UndoRedoStack().undo());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(undos, 1);
    EXPECT_TRUE(bool(ds->OnChange()));
    ds->clearUndoRedoStack();
    EXPECT_EQ(ds->UndoRedoStack().RedoOperationCount(), 0);
}

} // namespace

// ---------------------------------------------------------------------------
// Refreshes after an edit: the critical path is calculated when it is next
// read, and only the edited branch's summary bars and tree rows are
// refreshed. Two copies of a generated plan take the same random edits;
// one is refreshed fully after each (the whole critical path, every
// summary bar and tree row), the other only as the edits leave it. Once its
// results are read, the two must agree on every bar and connection.

namespace {

// Rows in groups of eight with subgroups of four (both with summary bars),
// task bars with random dates, forward links within a few rows, and a PERT
// node on some rows.
struct EditPlan {
    explicit EditPlan(unsigned seed)
    {
        ds = std::make_unique<TPMXDataSource>();
        TPMXTreeGrid &tree = *ds->Tree();
        TPMXGanttTable &t = *ds->Table();
        TPMXObjectStore &store = ds->objects();
        auto *pertSettings = store.make<TPMXPertBarSettings>();
        pertSettings->setWidth(120);
        pertSettings->setHeight(60);
        t.setDefaultPertBarSettings(pertSettings);
        std::mt19937 rng(seed);
        TPMXTreeNode *group = tree.RootNode()->GetChild(0);
        TPMXTreeNode *sub = group;
        for (int i = 1; i < kRows; ++i) {
            TPMXTreeNode *parent = i % 8 == 0 ? tree.RootNode() : i % 4 == 0 ? group : sub;
            TPMXTreeRow *row = store.adopt(tree.makeBlankRow());
            auto *node = store.make<TPMXTreeNode>(row);
            parent->addChild(node, -1);
            t.addRow(t.MakeBlankRow());
            if (i % 8 == 0)
                group = sub = node;
            else if (i % 4 == 0)
                sub = node;
        }
        tree.RootNode()->setIndexes(0);
        t.rowsChanged();
        const TDateTime start = 46023.0;
        std::vector<TPMXTaskBar *> bars;
        for (int i = 0; i < kRows; ++i) {
            if (tree.findNodeByIndex(i)->hasChildren()) {
                t.getRow(i)->AddBar(store.make<TPMXSummaryBar>());
                continue;
            }
            const TDateTime s = start + int(rng() % 40);
            auto *b = store.make<TPMXTaskBar>(s, s + 1 + int(rng() % 6), i);
            t.getRow(i)->AddBar(b);
            bars.push_back(b);
            if (i % 5 == 1)
                t.getRow(i)->createPertBar(int(i) * 10, 0);
        }
        for (std::size_t k = 1; k < bars.size(); ++k)
            for (int n = int(rng() % 3); n > 0; --n) {
                const std::size_t from = k - 1 - rng() % std::min<std::size_t>(k, 4);
                if (!ds->root()->findConnection(bars[from], bars[k], -1))
                    ds->root()->addConnection(
                        store.make<TPMXBarConnection>(bars[from], bars[k], int(rng() % 4), ds->root()));
            }
        fullRefresh();
    }

    void fullRefresh()
    {
        TPMXGanttTable &t = *ds->Table();
        t.updateCriticalPath();
        t.UpdateSummaryBars();
        ds->Tree()->updateRows();
    }

    std::vector<TPMXTaskBar *> taskBars() const
    {
        std::vector<TPMXTaskBar *> out;
        for (int i = 0; i < ds->Table()->countRows(); ++i)
            for (TPMXGanttBar *b : ds->Table()->getRow(i)->BarList())
                if (auto *tb = dynamic_cast<TPMXTaskBar *>(b))
                    out.push_back(tb);
        return out;
    }

    // Everything a refresh decides, as text (one line an element).
    QStringList results() const
    {
        QStringList out;
        TPMXGanttTable &t = *ds->Table();
        for (int i = 0; i < t.countRows(); ++i) {
            TPMXGanttRow *r = t.getRow(i);
            for (TPMXGanttBar *b : r->BarList()) {
                if (auto *tb = dynamic_cast<TPMXTaskBar *>(b))
                    out << QStringLiteral("task %1: %2..%3 crit %4 ES %5 LF %6 LB %7 GB %8")
                               .arg(i)
                               .arg(tb->getStartDate())
                               .arg(tb->getEndDate())
                               .arg(tb->criticalElement())
                               .arg(tb->ESTime())
                               .arg(tb->LFTime())
                               .arg(tb->getLBTime())
                               .arg(tb->GBTime());
                else
                    out << QStringLiteral("bar %1: %2..%3").arg(i).arg(b->getStartDate()).arg(b->getEndDate());
            }
            if (auto *n = dynamic_cast<TPMXPertBar *>(r->pertNode()))
                out << QStringLiteral("pert %1: %2..%3 ES %4 LF %5 LS %6 EF %7 LB %8 GB %9")
                           .arg(i)
                           .arg(n->FstartDate)
                           .arg(n->FendDate)
                           .arg(n->FESTime)
                           .arg(n->FLFTime)
                           .arg(n->FLSTime)
                           .arg(n->FEFTime)
                           .arg(n->FLBTime)
                           .arg(n->FGBTime);
            out << QStringLiteral("height %1: %2").arg(i).arg(r->Height());
        }
        for (TPMXBarConnection *c : ds->root()->connectionList())
            out << QStringLiteral("link %1 -> %2 crit %3")
                       .arg(c->origin()->getRow())
                       .arg(c->target()->getRow())
                       .arg(c->criticalElement());
        return out;
    }

    static constexpr int kRows = 64;
    std::unique_ptr<TPMXDataSource> ds;
};

// The lines that differ, for a readable failure.
::testing::AssertionResult sameResults(const QStringList &got, const QStringList &want)
{
    if (got == want)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    for (qsizetype i = 0; i < std::max(got.size(), want.size()); ++i) {
        const QString g = i < got.size() ? got[i] : QString(), w = i < want.size() ? want[i] : QString();
        if (g != w)
            failure << "\n  got  " << g.toStdString() << "\n  want " << w.toStdString();
    }
    return failure;
}

} // namespace

// The events are signals too: emitted after the event, with the value a
// refusing event left; several receivers, and the events keep deciding.
TEST_F(DataSourceChanges, EventsAreAlsoSignalsEmittedAfterTheEvent)
{
    QStringList signalLog;
    QObject::connect(ds.get(), &TPMXDataSource::barAboutToBeResized, [&](TPMXGanttBar *bar, bool Cancel) {
        signalLog << QStringLiteral("signal before resize %1 cancel %2").arg(bar == a ? "a" : "?").arg(Cancel);
        log << QStringLiteral("signal before resize");
    });
    QObject::connect(ds.get(), &TPMXDataSource::barResized, [&](TPMXGanttBar *) { log << QStringLiteral("signal after resize"); });
    QObject::connect(ds.get(), &TPMXDataSource::connectionAdded, [&](TPMXBarConnection *) { signalLog << QStringLiteral("added"); });
    ASSERT_TRUE(ds->BarAssignTime(a, 41702.0, 41710.0));
    EXPECT_EQ(log, (QStringList{"before resize a", "signal before resize", "after resize", "signal after resize"}));

    cancel = true;
    log.clear();
    EXPECT_FALSE(ds->BarAssignTime(a, 41720.0, 41721.0));
    EXPECT_EQ(log, (QStringList{"before resize a", "signal before resize"}));
    EXPECT_EQ(signalLog.last(), QStringLiteral("signal before resize a cancel 1"));
    EXPECT_FALSE(ds->ConnectionAdd(link()));
    EXPECT_FALSE(signalLog.contains(QStringLiteral("added")));
    cancel = false;
    ASSERT_TRUE(ds->ConnectionAdd(link()));
    EXPECT_TRUE(signalLog.contains(QStringLiteral("added")));
}

// The history's signals: change, undo and redo beside the stack's own
// handlers (which stay the application's), and the Undo and Redo states.
TEST_F(DataSourceChanges, HistorySignalsLeaveTheStackHandlersAlone)
{
    QStringList seen;
    int handled = 0;
    ds->setOnChange([&](TPMXOperation *) { ++handled; });
    QObject::connect(ds.get(), &TPMXDataSource::changed, [&](TPMXOperation *op) { seen << (op ? "change" : "change without operation"); });
    QObject::connect(ds.get(), &TPMXDataSource::aboutToUndo, [&](TPMXOperation *) { seen << "undo"; });
    QObject::connect(ds.get(), &TPMXDataSource::aboutToRedo, [&](TPMXOperation *) { seen << "redo"; });
    QObject::connect(ds.get(), &TPMXDataSource::canUndoChanged, [&](bool can) { seen << (can ? "can undo" : "cannot undo"); });
    QObject::connect(ds.get(), &TPMXDataSource::canRedoChanged, [&](bool can) { seen << (can ? "can redo" : "cannot redo"); });
    QObject::connect(ds.get(), &TPMXDataSource::loaded, [&] { seen << "loaded"; });

    ASSERT_TRUE(ds->BarAssignTime(a, 41702.0, 41710.0));
    EXPECT_EQ(seen, (QStringList{"change", "can undo"}));
    seen.clear();
    ASSERT_TRUE(ds->UndoRedoStack().undo());
    EXPECT_EQ(seen, (QStringList{"undo", "change", "cannot undo", "can redo"}));
    seen.clear();
    ASSERT_TRUE(ds->UndoRedoStack().redo());
    EXPECT_EQ(seen, (QStringList{"redo", "change", "can undo", "cannot redo"}));
    EXPECT_EQ(handled, 3);
    EXPECT_TRUE(ds->canUndo());
    seen.clear();
    ds->clearUndoRedoStack();
    EXPECT_EQ(seen, (QStringList{"cannot undo"}));
    ASSERT_TRUE(ds->BarAssignTime(a, 41703.0, 41710.0));
    seen.clear();
    ds->setStorage(QString());
    EXPECT_EQ(seen, (QStringList{"cannot undo", "loaded"}));
    EXPECT_FALSE(ds->canUndo());
    EXPECT_FALSE(ds->canRedo());
}

// The modified mark says whether the plan differs from what was last
// loaded or saved: each case a script of steps and isModified after each
// ("M" modified, "." not), and modifiedChanged fires exactly when the
// answer changes. Steps: m a change (a bar's dates), u undo, r redo, s a
// save, f a save that fails, o a change that leaves no undo entry
// (setModified(true)), c the history cleared, l the saved file loaded.
TEST_F(DataSourceChanges, TheModifiedMarkSaysWhetherThePlanDiffersFromTheSavedOne)
{
    const struct {
        const char *what;
        const char *steps;
        const char *modified;
    } cases[] = {
        {"a change undone", "mu", "M."},
        {"saved, undone and redone", "msur", "M.M."},
        {"changes after a save undone back to it", "smmuu", ".MMM."},
        {"a change made after undoing past the save", "msumu", "M.MMM"},
        {"a change without an undo entry stays until a save", "omus", "MMM."},
        {"a failed save keeps the mark", "mf", "MM"},
        {"the history cleared keeps the mark", "mc", "MM"},
        {"the history cleared at the save", "msc", "M.."},
        {"a load", "smol", ".MM."},
    };
    const QString file = fileStorage(path("plan.ini"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(std::strlen(c.steps), std::strlen(c.modified));
        ds->clearUndoRedoStack();
        ds->setModified(false);
        ASSERT_FALSE(ds->isModified());
        std::vector<bool> told, expected;
        auto connection = QObject::connect(ds.get(), &TPMXDataSource::modifiedChanged,
                                           [&](bool modified) { told.push_back(modified); });
        bool was = false;
        TDateTime day = 41702.0;
        for (std::size_t i = 0; c.steps[i]; ++i) {
            switch (c.steps[i]) {
            case 'm': ASSERT_TRUE(ds->BarAssignTime(a, day, day + 3)); day += 1; break;
            case 'u': ASSERT_TRUE(ds->UndoRedoStack().undo()); break;
            case 'r': ASSERT_TRUE(ds->UndoRedoStack().redo()); break;
            case 's': ASSERT_TRUE(ds->SaveToMedia(file)); break;
            case 'f': ASSERT_FALSE(ds->SaveToMedia(fileStorage(dir.path()))); break;
            case 'o': ds->setModified(true); break;
            case 'c': ds->clearUndoRedoStack(); break;
            case 'l':
                ds->setStorage(file);
                a = dynamic_cast<TPMXTaskBar *>(ds->Table()->getRow(0)->BarList().front());
                ASSERT_NE(a, nullptr);
                break;
            }
            const bool modified = c.modified[i] == 'M';
            EXPECT_EQ(ds->isModified(), modified) << "after step " << i + 1 << " '" << c.steps[i] << "'";
            if (modified != was)
                expected.push_back(modified);
            was = modified;
        }
        EXPECT_EQ(told, expected);
        QObject::disconnect(connection);
    }
}

TEST(DataSourceRefresh, EditsSettleToTheResultsOfAFullRefresh)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        EditPlan full(seed), lazy(seed);
        ASSERT_TRUE(sameResults(lazy.results(), full.results()));
        const std::vector<TPMXTaskBar *> fullBars = full.taskBars(), lazyBars = lazy.taskBars();
        ASSERT_EQ(fullBars.size(), lazyBars.size());
        std::mt19937 rng(seed * 7919u);
        // Edits in runs of one to five before the results are read.
        for (int step = 0; step < 120; ++step) {
            SCOPED_TRACE(step);
            const std::size_t k = rng() % fullBars.size();
            const int kind = int(rng() % 8);
            const auto act = [&](TPMXDataSource &ds, TPMXTaskBar *bar) {
                if (kind < 4) {
                    const TDateTime s = bar->getStartDate() + int(rng() % 15) - 7;
                    return ds.BarAssignTime(bar, s, s + 1 + int(rng() % 8));
                }
                if (kind < 6)
                    return ds.BarResize(bar, int(rng() % 5) - 2, 0, rng() % 2 == 0);
                if (kind == 6)
                    return ds.UndoRedoStack().undo();
                return ds.UndoRedoStack().redo();
            };
            const std::mt19937 before = rng;
            const bool doneFull = act(*full.ds, fullBars[k]);
            full.fullRefresh();
            rng = before;
            const bool doneLazy = act(*lazy.ds, lazyBars[k]);
            ASSERT_EQ(doneLazy, doneFull);
            if (rng() % 3 == 0) {
                ASSERT_TRUE(sameResults(lazy.results(), full.results()));
            }
        }
        EXPECT_TRUE(sameResults(lazy.results(), full.results()));
        EXPECT_FALSE(lazy.ds->Table()->criticalPathPending());
    }
}

TEST(DataSourceRefresh, AnEditLeavesTheCriticalPathDueUntilItIsRead)
{
    EditPlan plan(5);
    TPMXGanttTable &t = *plan.ds->Table();
    TPMXTaskBar *bar = plan.taskBars()[3];
    ASSERT_TRUE(plan.ds->BarAssignTime(bar, bar->getStartDate() + 30, bar->getEndDate() + 40));
    EXPECT_TRUE(t.criticalPathPending());
    // Reading any result settles the whole plan.
    (void)bar->criticalElement();
    EXPECT_FALSE(t.criticalPathPending());
    const QStringList settled = plan.results();
    plan.fullRefresh();
    EXPECT_TRUE(sameResults(plan.results(), settled));

    // Without the automatic refresh, edits leave the results as they were.
    t.setAutoUpdateCriticalPath(false);
    ASSERT_TRUE(plan.ds->BarAssignTime(bar, bar->getStartDate() - 30, bar->getEndDate() - 40));
    EXPECT_FALSE(t.criticalPathPending());
}
