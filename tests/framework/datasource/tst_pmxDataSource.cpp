// The data source: the default plan it starts with, loading with its
// fallback and messages, what a load leaves ready (the first paint, the
// critical path), saving (round trip, and saves that must fail without
// touching the old file), the views on its window, and two plans in one
// process that share nothing.

#include "pmxDataSource.h"

#include "DataSourceFixture.h"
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
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxSmallBlocks.h"
#include "IniFile.h"
#include "pmxTextArranger.h"
#include "pmxTextSettings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

using namespace tarveno;

namespace {

// The plan's Gantt chart drawn once into a white image of that size.
QImage drawnPlan(TPMXDataSource &ds, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect(0, 0, image.width(), image.height()));
    TPMXGanttView view;
    view.Draw(&ds, vc, false);
    return image;
}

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

    auto paint = [&] { return drawnPlan(ds, 1000, 400); };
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

// A plan that is not there at all is no stored value worked around: the
// load result says why the plan did not load and warns of nothing (no
// "unknown type id" of a section no file holds).
TEST_F(DataSourceTest, APlanThatIsNotThereWarnsOfNoStoredValue)
{
    writeAll(path("empty.ini"), "");
    writeAll(path("noroot.ini"), "[other]\r\ntypeID=Document\r\n");
    QDir().mkdir(path("plans.d"));
    struct Case {
        const char *why;
        QString storage;
        QString error;
    };
    const std::vector<Case> cases = {
        {"file that does not exist", fileStorage(path("missing.ini")),
         QStringLiteral("The plan \"%1\" does not exist").arg(path("missing.ini"))},
        {"empty file", fileStorage(path("empty.ini")),
         QStringLiteral("The plan \"%1\" has no root: no [root] section with a typeID").arg(path("empty.ini"))},
        {"file without root", fileStorage(path("noroot.ini")),
         QStringLiteral("The plan \"%1\" has no root: no [root] section with a typeID").arg(path("noroot.ini"))},
        {"folder not named .ini", fileStorage(path("plans.d")),
         QStringLiteral("The storage \"%1\" names no kind of storage this library has "
                        "(file://<path>.ini or default://)").arg(fileStorage(path("plans.d")))},
    };
    TPMXDataSource ds;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        ds.setStorage(c.storage);
        EXPECT_FALSE(ds.lastLoad().loaded);
        EXPECT_EQ(ds.lastLoad().error, c.error);
        EXPECT_TRUE(ds.lastLoad().warnings.isEmpty()) << ds.lastLoad().warnings.join(u'\n').toStdString();
        EXPECT_EQ(ds.lastLoad().warningCount, 0);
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
    drawnPlan(ds, 1400, 900);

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

// Every loaded element answers its id, its persistence object and its drawer
// as the load made them, whether it keeps them or makes them when asked:
// plans with numbered ids (kept compactly) and with ids of their own.
TEST_F(DataSourceTest, LoadedElementsAnswerTheirIdsPersistenceAndDrawers)
{
    const char *plans[] = {"plan-small-saved.ini", "plan-saved.ini"};
    for (const char *name : plans) {
        SCOPED_TRACE(name);
        const QString file = QStringLiteral(PMX_TEST_DATA_DIR "/saved/") + QString::fromLatin1(name);
        const TIniFile stored(file);
        TPMXDataSource ds;
        ds.setStorage(fileStorage(file));
        ASSERT_TRUE(ds.lastLoad().loaded);
        int numbered = 0, cells = 0;
        for (const TPMXIdDocCouple &e : ds.entityFactory().loadedObjects()) {
            if (!e.obj)
                continue;
            SCOPED_TRACE(e.id.toStdString());
            numbered += e.id.startsWith(QLatin1String("AutoID:"));
            EXPECT_EQ(e.obj->getUID(), e.id);
            EXPECT_TRUE(e.obj->hasUID(e.id));
            EXPECT_FALSE(e.obj->hasUID(e.id + QLatin1Char('0')));
            TPMXPersistence *p = e.obj->getPersistence();
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->getID(), e.id);
            EXPECT_EQ(p->getTypeID(), stored.ReadString(e.id, QStringLiteral("typeID"), QString()));
            EXPECT_EQ(e.obj->getPersistence(), p);
            for (TPMXViewType view : {vtGanttGraph, vtPertGraph}) {
                if (TPMXDrawer *d = e.obj->getDrawer(view)) {
                    EXPECT_EQ(d->target, e.obj);
                    EXPECT_FALSE(e.obj->drawerDue(view));
                    EXPECT_EQ(e.obj->getDrawer(view), d);
                }
            }
            if (TPMXTreeCell *cell = e.obj->asTreeCell()) {
                ++cells;
                ASSERT_NE(cell->TextArranger(), nullptr);
                TPMXTreeTextSettings *view = cell->treeTextSettings();
                ASSERT_NE(view, nullptr);
                EXPECT_EQ(cell->TextArranger()->textSettings(), view);
                EXPECT_EQ(view->RowSettings, cell->RowSettings());
                EXPECT_EQ(view->ColSettings, cell->ColSettings());
            }
        }
        EXPECT_GT(cells, 0);
        if (QLatin1String(name) == QLatin1String("plan-small-saved.ini")) {
            EXPECT_GT(numbered, 100);
        }
    }
}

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

} // namespace
