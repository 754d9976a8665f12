// Plan files through the data source: the sample plans of the fuzz corpus
// load, draw and save; damaged ones (missing objects, values of the wrong
// types, sections that claim other kinds, a file cut in the middle) load
// what they can, report, and still draw and save without crashing.

#include "pmxDataSource.h"

#include "RecordingMessageService.h"
#include "pmxCanvasVC.h"
#include "pmxGanttBar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxObjectEditor.h"
#include "pmxTaskBar.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeOperations.h"

#include "Canvas.h"
#include "DateTime.h"
#include "IniFile.h"
#include "TestFiles.h"

#include "../../../bench/BenchPlan.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace tarveno;

namespace {

QString corpus(const char *name)
{
    return QStringLiteral(PMX_TEST_DATA_DIR "/fuzz/") + QString::fromLatin1(name);
}

// Draws the plan into an image of the given size (drawing fills the texts
// of the automatic cells it shows).
void drawWhole(TPMXDataSource &ds, int width = 800, int height = 600)
{
    TPMXGanttDocument *doc = ds.root();
    ASSERT_NE(doc, nullptr);
    QImage image(width, height, QImage::Format_RGB32);
    TCanvas canvas(&image);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect(0, 0, width, height));
    if (TPMXDrawer *drawer = doc->getDrawer(vtGanttGraph))
        drawer->Draw(vc);
    canvas.Release();
}

class DataSourceFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedCwd = QDir::currentPath();
    }
    void TearDown() override { QDir::setCurrent(savedCwd); }

    QTemporaryDir dir;
    QString savedCwd;
    ScopedMessageRecorder rec;
};

TEST_F(DataSourceFilesTest, SamplePlansLoadWithoutMessagesAndSaveStably)
{
    for (const char *name : {"plan-default.ini", "plan-small.ini"}) {
        SCOPED_TRACE(name);
        rec->clear();
        TPMXDataSource ds;
        const QString storage = QStringLiteral("file://") + corpus(name);
        ds.setStorage(storage);
        EXPECT_EQ(ds.storage(), storage);
        EXPECT_TRUE(rec->texts().isEmpty()) << rec->describe();
        ASSERT_NE(ds.Tree(), nullptr);
        ASSERT_NE(ds.Table(), nullptr);
        EXPECT_EQ(ds.Tree()->rowsCount(), ds.Table()->countRows());
        drawWhole(ds);

        // Saved and loaded again, the plan writes the same file (both drawn
        // once, since drawing fills the texts of the automatic cells).
        const QString first = dir.filePath(QStringLiteral("first.ini"));
        const QString second = dir.filePath(QStringLiteral("second.ini"));
        ASSERT_TRUE(ds.SaveToMedia(QStringLiteral("file://") + first));
        TPMXDataSource again;
        again.setStorage(QStringLiteral("file://") + first);
        drawWhole(again);
        ASSERT_TRUE(again.SaveToMedia(QStringLiteral("file://") + second));
        EXPECT_EQ(readAll(first), readAll(second));
    }
}

// Saving writes the bytes it has always written: each plan, loaded and
// saved, gives the file that was saved from it before (tests/data/saved).
// The first input holds non-ASCII and Windows-1252 texts, values that need
// quotes and line-break markers, colour names and numbers and an automatic
// id; the damaged ones save the defaults they loaded.
TEST_F(DataSourceFilesTest, SavedBytesAreThoseSavedBefore)
{
    const struct {
        QString input;
        const char *saved;
    } cases[] = {
        {QStringLiteral(PMX_TEST_DATA_DIR "/saved/plan-in.ini"), "plan-saved.ini"},
        {corpus("plan-small.ini"), "plan-small-saved.ini"},
        {corpus("plan-default.ini"), "plan-default-saved.ini"},
        {corpus("plan-wrong-types.ini"), "plan-wrong-types-saved.ini"},
        {corpus("plan-missing-objects.ini"), "plan-missing-objects-saved.ini"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.saved);
        TPMXDataSource ds;
        ds.setStorage(QStringLiteral("file://") + c.input);
        ASSERT_NE(ds.root(), nullptr);
        const QString out = dir.filePath(QString::fromLatin1(c.saved));
        ASSERT_TRUE(ds.SaveToMedia(QStringLiteral("file://") + out));
        const QByteArray expected = readAll(QStringLiteral(PMX_TEST_DATA_DIR "/saved/") + QString::fromLatin1(c.saved));
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_TRUE(readAll(out) == expected) << "saved as " << out.toStdString();
    }
}

namespace {

// Rows, children and bars made through the data source, as a user makes
// them.
void makeSomeRows(TPMXDataSource &ds)
{
    ASSERT_TRUE(ds.RowAppend());
    ASSERT_TRUE(ds.RowAppend());
    ASSERT_TRUE(ds.RowChildInsert(1));
    ASSERT_TRUE(ds.RowChildInsert(2));
    ASSERT_TRUE(ds.RowInsert(1, -1));
    ASSERT_TRUE(ds.BarAdd(ds.objects().make<TPMXTaskBar>(41701.0, 41703.0, 0), 0));
    ASSERT_TRUE(ds.BarAdd(ds.objects().make<TPMXTaskBar>(41702.0, 41705.0, 4), 4));
}

int sectionCount(const QByteArray &file)
{
    return int(file.count("\n[")) + (file.startsWith('[') ? 1 : 0);
}

} // namespace

// The same steps make a plan that saves the same bytes in every run,
// whatever the heap held before: the ids of the elements made at run time
// are the plan's own count. Saved again, also after an undo and a redo, the
// plan writes the same file; loaded and extended, its new elements take ids
// that none of the loaded ones has.
TEST_F(DataSourceFilesTest, APlanMadeByTheSameStepsSavesTheSameBytes)
{
    auto make = [&](const QString &name, std::vector<std::unique_ptr<TPMXDataSource>> &kept) {
        kept.push_back(std::make_unique<TPMXDataSource>());
        TPMXDataSource &ds = *kept.back();
        makeSomeRows(ds);
        const QString out = dir.filePath(name);
        EXPECT_TRUE(ds.SaveToMedia(QStringLiteral("file://") + out));
        return readAll(out);
    };
    std::vector<std::unique_ptr<TPMXDataSource>> kept;
    const QByteArray first = make(QStringLiteral("first.ini"), kept);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(first.contains("[AutoID:1]"));
    // The first plan stays, and blocks of many sizes take what is free.
    std::vector<std::unique_ptr<char[]>> garbage;
    for (int i = 0; i < 20000; ++i)
        garbage.emplace_back(new char[std::size_t(8 + i % 500)]);
    const QByteArray second = make(QStringLiteral("second.ini"), kept);
    EXPECT_TRUE(second == first);

    TPMXDataSource &ds = *kept.back();
    const QString again = dir.filePath(QStringLiteral("again.ini"));
    ASSERT_TRUE(ds.SaveToMedia(QStringLiteral("file://") + again));
    EXPECT_TRUE(readAll(again) == first);
    ASSERT_TRUE(ds.UndoRedoStack().undo());
    ASSERT_TRUE(ds.UndoRedoStack().undo());
    ASSERT_TRUE(ds.UndoRedoStack().redo());
    ASSERT_TRUE(ds.UndoRedoStack().redo());
    ASSERT_TRUE(ds.SaveToMedia(QStringLiteral("file://") + again));
    EXPECT_TRUE(readAll(again) == first);

    // A row added to the loaded plan, and the same row added to the plan
    // made at run time: as many sections each, so none overwrote another.
    TPMXDataSource loaded;
    loaded.setStorage(QStringLiteral("file://") + dir.filePath(QStringLiteral("first.ini")));
    ASSERT_EQ(loaded.Tree()->rowsCount(), 6);
    ASSERT_TRUE(loaded.RowAppend());
    ASSERT_TRUE(ds.RowAppend());
    const QString extended = dir.filePath(QStringLiteral("extended.ini"));
    ASSERT_TRUE(loaded.SaveToMedia(QStringLiteral("file://") + extended));
    ASSERT_TRUE(ds.SaveToMedia(QStringLiteral("file://") + again));
    EXPECT_GT(sectionCount(readAll(extended)), sectionCount(first));
    EXPECT_EQ(sectionCount(readAll(extended)), sectionCount(readAll(again)));
    TPMXDataSource back;
    back.setStorage(QStringLiteral("file://") + extended);
    EXPECT_EQ(back.lastLoad().warningCount, 0);
    EXPECT_EQ(back.Tree()->rowsCount(), 7);
    EXPECT_EQ(back.Table()->countRows(), 7);
}

// The storage matches ids without regard to case, so a plan whose ids were
// written in another case (by an INI tool, or by hand) holds the ids the
// automatic ones would take: a row added to it takes ids none of its
// sections has in any case, and the plan saves and loads whole, every
// task beside its bars.
TEST_F(DataSourceFilesTest, AutomaticIdsTakeNoIdOfTheLoadedPlanInAnyCase)
{
    TPMXDataSource made;
    makeSomeRows(made);
    const QString first = dir.filePath(QStringLiteral("first.ini"));
    ASSERT_TRUE(made.SaveToMedia(QStringLiteral("file://") + first));
    const QByteArray saved = readAll(first);
    const auto extend = [](TPMXDataSource &ds) {
        return ds.RowAppend() && ds.BarAdd(ds.objects().make<TPMXTaskBar>(41704.0, 41706.0, 6), 6);
    };
    QByteArray reference;
    {
        TPMXDataSource ds;
        ds.setStorage(QStringLiteral("file://") + first);
        ASSERT_TRUE(extend(ds));
        const QString out = dir.filePath(QStringLiteral("reference.ini"));
        ASSERT_TRUE(ds.SaveToMedia(QStringLiteral("file://") + out));
        reference = readAll(out);
    }
    for (const QByteArray &prefix : {QByteArray("autoid:"), QByteArray("AUTOID:"), QByteArray("AutoId:")}) {
        SCOPED_TRACE(prefix.constData());
        QByteArray text = saved;
        text.replace("AutoID:", prefix);
        const QString lowered = dir.filePath(QStringLiteral("lowered.ini"));
        writeAll(lowered, text);
        TPMXDataSource ds;
        ds.setStorage(QStringLiteral("file://") + lowered);
        ASSERT_TRUE(ds.lastLoad().whole());
        ASSERT_EQ(ds.Tree()->rowsCount(), 6);
        ASSERT_TRUE(extend(ds));
        const QString extended = dir.filePath(QStringLiteral("extended.ini"));
        ASSERT_TRUE(ds.SaveToMedia(QStringLiteral("file://") + extended));
        TPMXDataSource back;
        back.setStorage(QStringLiteral("file://") + extended);
        EXPECT_EQ(back.lastLoad().warnings.join('\n').toStdString(), "");
        EXPECT_TRUE(back.lastLoad().whole());
        EXPECT_EQ(back.Tree()->rowsCount(), 7);
        EXPECT_EQ(back.Table()->countRows(), 7);
        // Two task bars and two summary bars of the plan, and the new one.
        int bars = 0;
        for (int r = 0; r < back.Table()->countRows(); ++r)
            bars += back.Table()->getRow(r)->GetBarCount();
        EXPECT_EQ(bars, 5);
        // As many sections as the same steps on the plan as it was saved.
        EXPECT_EQ(sectionCount(readAll(extended)), sectionCount(reference));
    }
}

// A plan file holding a key twice in a section, or a section twice, loads as
// the plan without the repeats (the first value of a key counts), says so
// once, naming the file, section and key, and saves the plan's bytes.
TEST_F(DataSourceFilesTest, APlanHoldingANameTwiceSaysSoOnceAndSavesItOnce)
{
    const QByteArray plan = readAll(corpus("plan-small.ini"));
    ASSERT_TRUE(plan.contains("[Default Table]\r\nTypeID=Gantt Table\r\ncolumn width=50\r\n"));
    const QByteArray expected = readAll(QStringLiteral(PMX_TEST_DATA_DIR "/saved/plan-small-saved.ini"));
    const QString file = dir.filePath(QStringLiteral("repeats.ini"));
    const struct {
        const char *what;
        QByteArray bytes;
        QString warning;
    } cases[] = {
        {"a key twice",
         QByteArray(plan).replace("column width=50\r\n", "column width=50\r\nCOLUMN WIDTH=90\r\n"),
         QStringLiteral("[Default Table] column width: the key appears more than once in the section; its first value "
                        "is read, and a save keeps only that one (further repeats in this file are not reported)")},
        {"a section twice", plan + "\r\n[default table]\r\ncolumn width=90\r\n[Default Table]\r\nbase color=clRed\r\n",
         QStringLiteral("[Default Table]: the section appears more than once in the file; it is read as one section, "
                        "a repeated key keeping its first value, and a save writes it once (further repeats in this "
                        "file are not reported)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(file, c.bytes);
        TPMXDataSource ds;
        ds.setStorage(fileStorage(file));
        ASSERT_TRUE(ds.lastLoad().loaded) << ds.lastLoad().error.toStdString();
        const QString warning = file + QStringLiteral(": ") + c.warning;
        EXPECT_EQ(ds.lastLoad().warnings.filter(QStringLiteral("more than once")).join('\n').toStdString(),
                  warning.toStdString());
        const QString out = dir.filePath(QStringLiteral("out.ini"));
        ASSERT_TRUE(ds.SaveToMedia(fileStorage(out)));
        EXPECT_TRUE(readAll(out) == expected);
    }
}

TEST_F(DataSourceFilesTest, DamagedPlansLoadWhatTheyCanAndStillDrawAndSave)
{
    for (const char *name : {"plan-missing-objects.ini", "plan-wrong-types.ini", "plan-swapped-kinds.ini",
                             "plan-truncated.ini", "truncated.ini", "wrong-types.ini", "circular.ini"}) {
        SCOPED_TRACE(name);
        TPMXDataSource ds;
        ds.setStorage(QStringLiteral("file://") + corpus(name));
        // Either the file's document or, when it has none, the default plan.
        ASSERT_NE(ds.root(), nullptr);
        drawWhole(ds);
        const QString out = dir.filePath(QStringLiteral("out.ini"));
        if (ds.SaveToMedia(QStringLiteral("file://") + out)) {
            TPMXDataSource again;
            again.setStorage(QStringLiteral("file://") + out);
            ASSERT_NE(again.root(), nullptr);
            drawWhole(again);
        }
    }
}

// A plan whose file is indexed on several threads loads as on one: the same
// elements (what the plan saves to), the same load result and warnings, the
// same messages. For every plan of the corpus (damaged ones included) and
// every saved plan, cut into pieces of a byte, and for a generated plan
// larger than the reader's first buffer.
TEST_F(DataSourceFilesTest, APlanIndexedOnSeveralThreadsLoadsAsOnOne)
{
    QStringList plans;
    const QDir fuzz(QStringLiteral(PMX_TEST_DATA_DIR "/fuzz"));
    for (const QString &name : fuzz.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name))
        plans << fuzz.filePath(name);
    const QDir saved(QStringLiteral(PMX_TEST_DATA_DIR "/saved"));
    for (const QString &name : saved.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name))
        plans << saved.filePath(name);
    {
        TPMXDataSource ds;
        // Rows enough for more than the reader's first buffer.
        buildBenchPlan(ds, 2200);
        plans << dir.filePath(QStringLiteral("generated.ini"));
        ASSERT_TRUE(ds.SaveToMedia(QStringLiteral("file://") + plans.last()));
    }
    ASSERT_GT(readAll(plans.last()).size(), 4 << 20);

    struct Outcome {
        QByteArray saved;
        TPMXLoadResult result;
        QStringList messages;
    };
    // Each plan loaded stays until the plan's last load, so that no load
    // finds the memory of the one before free: what the plans save must not
    // depend on where their elements live.
    std::vector<std::unique_ptr<TPMXDataSource>> alive;
    auto load = [&](const QString &plan, int threads, qsizetype minBytes) {
        TIniFile::SetLoadThreads(threads, minBytes);
        const qsizetype before = rec->texts().size();
        Outcome o;
        {
            alive.push_back(std::make_unique<TPMXDataSource>());
            TPMXDataSource &ds = *alive.back();
            ds.setStorage(QStringLiteral("file://") + plan);
            o.result = ds.lastLoad();
            const QString out = dir.filePath(QStringLiteral("out.ini"));
            QFile::remove(out);
            if (ds.root() && ds.SaveToMedia(QStringLiteral("file://") + out))
                o.saved = readAll(out);
        }
        o.messages = rec->texts().mid(before);
        TIniFile::SetLoadThreads(0);
        return o;
    };
    int withWarnings = 0;
    for (const QString &plan : std::as_const(plans)) {
        SCOPED_TRACE(plan.toStdString());
        alive.clear();
        const Outcome one = load(plan, 1, 1);
        withWarnings += !one.result.warnings.isEmpty() || !one.messages.isEmpty();
        EXPECT_FALSE(one.saved.isEmpty());
        // The big plan also in pieces of a byte, each section then parsed
        // on its own.
        const bool big = plan.contains(QStringLiteral("generated"));
        std::vector<std::pair<int, qsizetype>> ways{{7, 1}};
        if (big)
            ways.insert(ways.begin(), {4, 64 << 10});
        for (const auto &[threads, minBytes] : ways) {
            SCOPED_TRACE(threads);
            const Outcome several = load(plan, threads, minBytes);
            EXPECT_TRUE(several.saved == one.saved);
            EXPECT_EQ(several.result.loaded, one.result.loaded);
            EXPECT_EQ(several.result.error, one.result.error);
            EXPECT_EQ(several.result.warnings, one.result.warnings);
            EXPECT_EQ(several.result.warningCount, one.result.warningCount);
            EXPECT_EQ(several.result.missingReferences, one.result.missingReferences);
            EXPECT_EQ(several.result.firstMissingObject, one.result.firstMissingObject);
            EXPECT_EQ(several.messages, one.messages);
        }
    }
    EXPECT_GT(withWarnings, 3); // the damaged plans do report
}

namespace {

// The example plan's columns: number, task, start, finish.
constexpr int kTaskColumn = 1;
constexpr int kStartColumn = 2;

int rowOfTask(TPMXDataSource &ds, const QString &task)
{
    TPMXTreeGrid *tree = ds.Tree();
    for (int r = 0; r < tree->rowsCount(); ++r)
        if (tree->getCellStringValue(r, kTaskColumn) == task)
            return r;
    return -1;
}

TPMXGanttBar *barOfTask(TPMXDataSource &ds, const QString &task)
{
    const int r = rowOfTask(ds, task);
    TPMXGanttRow *row = r >= 0 ? ds.Table()->getRow(r) : nullptr;
    return row && !row->BarList().empty() ? row->BarList().front() : nullptr;
}

// One row-changing step of a user, recorded as one undo entry; false when
// it was refused.
using TPlanStep = std::function<bool(TPMXDataSource &)>;

bool renameTask(TPMXDataSource &ds, const QString &task, const QString &to)
{
    // As the cell's editor and the controller do it: the edit's snapshots,
    // recorded.
    TPMXTreeCell *cell = ds.Tree()->getCell(rowOfTask(ds, task), kTaskColumn);
    if (!cell)
        return false;
    auto edit = std::make_unique<TPMXEditObjectOperation>(ds.root(), cell);
    cell->SetText(to);
    edit->Activate();
    return ds.UndoRedoStack().doOperation(std::move(edit));
}

} // namespace

// Undo and redo of every step that moves rows, in a plan sorted either way
// by its start dates or its names or not sorted, give back the plan they
// found, to the byte of its file: the bar that a move re-sorts into another
// row goes back into its own row with its dates, links and PERT node, and
// the rows stand where they stood. Each case is done, then undone and
// redone twice, the plan drawn and saved after each.
TEST_F(DataSourceFilesTest, UndoAndRedoInASortedPlanGiveBackTheSavedBytes)
{
    const QString laptops = QStringLiteral("Order new laptops");
    const struct {
        const char *name;
        TPlanStep step;
    } steps[] = {
        {"a bar moved later in its row",
         [&](TPMXDataSource &ds) {
             TPMXGanttBar *bar = barOfTask(ds, laptops);
             return bar && ds.BarMove(bar, bar->getStartDate() + 12, bar->getRow());
         }},
        {"a bar that starts on one day with another moved later",
         [&](TPMXDataSource &ds) {
             // "Negotiate the lease" starts on the same day: the two rows
             // compare equal before the move and after its undo.
             TPMXGanttBar *bar = barOfTask(ds, QStringLiteral("Approve the budget"));
             return bar && ds.BarMove(bar, bar->getStartDate() + 9, bar->getRow());
         }},
        {"a bar moved into another row",
         [&](TPMXDataSource &ds) {
             TPMXGanttBar *bar = barOfTask(ds, laptops);
             const int to = rowOfTask(ds, QStringLiteral("Hire the movers"));
             return bar && to >= 0 && ds.BarMove(bar, bar->getStartDate() + 20, to);
         }},
        {"a row moved by its selector",
         [&](TPMXDataSource &ds) {
             const int before = rowOfTask(ds, QStringLiteral("Kick-off meeting"));
             return ds.UndoRedoStack().doOperation(pmxops::repositionRow(ds.Tree(), rowOfTask(ds, laptops), before));
         }},
        {"the plan sorted by another column",
         [&](TPMXDataSource &ds) {
             TPMXTreeHeader *header = ds.Tree()->header();
             const int column = header->getSortColumn() == kTaskColumn ? kStartColumn : kTaskColumn;
             return ds.UndoRedoStack().doOperation(pmxops::sortRows(ds.Tree(), column, sortDescending));
         }},
        {"a task renamed", [&](TPMXDataSource &ds) { return renameTask(ds, laptops, QStringLiteral("Buy laptops")); }},
    };
    const struct {
        const char *name;
        int column;
        TPMXSortOrder order;
    } sorts[] = {
        {"unsorted", -1, sortNone},
        {"start ascending", kStartColumn, sortAscending},
        {"start descending", kStartColumn, sortDescending},
        {"task ascending", kTaskColumn, sortAscending},
        {"task descending", kTaskColumn, sortDescending},
    };
    const QString plan = QStringLiteral(PMX_EXAMPLES_DIR "/plans/office-move.ini");
    const QString out = dir.filePath(QStringLiteral("out.ini"));
    // One case; a failed assertion ends that case only.
    auto run = [&](int column, TPMXSortOrder order, const TPlanStep &step) {
        TPMXDataSource ds;
        ds.setStorage(fileStorage(plan));
        ASSERT_TRUE(ds.lastLoad().loaded);
        if (column >= 0) {
            ASSERT_TRUE(ds.UndoRedoStack().doOperation(pmxops::sortRows(ds.Tree(), column, order)));
        }
        // Drawn whole, so that every automatic cell shows its value.
        auto saved = [&] {
            drawWhole(ds, 1000, 1600);
            EXPECT_TRUE(ds.SaveToMedia(fileStorage(out)));
            return readAll(out);
        };
        const QByteArray before = saved();
        const int depth = ds.UndoRedoStack().UndoOperationCount();
        ASSERT_TRUE(step(ds));
        EXPECT_EQ(ds.UndoRedoStack().UndoOperationCount(), depth + 1);
        const QByteArray after = saved();
        ASSERT_NE(after, before) << "the step changed nothing";
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(ds.UndoRedoStack().undo());
            EXPECT_TRUE(saved() == before) << "undone";
            ASSERT_TRUE(ds.UndoRedoStack().redo());
            EXPECT_TRUE(saved() == after) << "redone";
        }
        EXPECT_EQ(ds.Tree()->rowsCount(), ds.Table()->countRows());
    };
    for (const auto &sort : sorts)
        for (const auto &step : steps) {
            SCOPED_TRACE(std::string(step.name) + ", " + sort.name);
            run(sort.column, sort.order, step.step);
        }
}

// A plan file as another tool may write it: the sections in reverse order,
// each section's keys in reverse order, names in other case, every third
// section cut in two runs (the second under its name in upper case, after
// all the others) and a key repeated with another value after its first
// line. The first value of a repeated key counts.
QByteArray foreignShape(const QByteArray &plan)
{
    struct Section {
        QByteArray header;
        QList<QByteArray> keys;
    };
    QList<Section> sections;
    for (const QByteArray &line : plan.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (l.startsWith('['))
            sections.append(Section{l, {}});
        else if (!l.isEmpty() && !sections.isEmpty())
            sections.last().keys.append(l);
    }
    QByteArray out;
    QByteArray tail;
    for (qsizetype i = sections.size() - 1; i >= 0; --i) {
        const Section &s = sections[i];
        QList<QByteArray> keys(s.keys.rbegin(), s.keys.rend());
        for (qsizetype k = 0; k < keys.size(); k += 2) {
            const qsizetype eq = keys[k].indexOf('=');
            keys[k] = keys[k].left(eq).toUpper() + keys[k].mid(eq);
        }
        if (!keys.isEmpty()) {
            const QByteArray &first = keys.last();
            keys.append(first.left(first.indexOf('=')).toLower() + "=a value read after the first");
        }
        const bool split = i % 3 == 1 && keys.size() > 1;
        const qsizetype half = split ? keys.size() / 2 : keys.size();
        out += (i % 2 ? s.header.toLower() : s.header) + "\n";
        for (qsizetype k = 0; k < half; ++k)
            out += keys[k] + "\n";
        out += "\n";
        if (split) {
            tail += s.header.toUpper() + "\r\n";
            for (qsizetype k = half; k < keys.size(); ++k)
                tail += keys[k] + "\r\n";
        }
    }
    return out + tail;
}

// A plan written by another tool, its sections and keys in another order,
// repeated and in other case, loads as the plan does: both save the same
// bytes.
TEST_F(DataSourceFilesTest, APlanInAnotherOrderLoadsAsThePlan)
{
    QStringList plans{QStringLiteral(PMX_TEST_DATA_DIR "/saved/plan-in.ini"), corpus("plan-small.ini")};
    {
        TPMXDataSource ds;
        buildBenchPlan(ds, 120);
        plans << dir.filePath(QStringLiteral("generated.ini"));
        ASSERT_TRUE(ds.SaveToMedia(fileStorage(plans.last())));
    }
    auto savedFrom = [&](const QString &file, const QString &out) {
        TPMXDataSource ds;
        ds.setStorage(fileStorage(file));
        EXPECT_TRUE(ds.lastLoad().loaded) << ds.lastLoad().error.toStdString();
        EXPECT_TRUE(ds.SaveToMedia(fileStorage(out)));
        return readAll(out);
    };
    for (const QString &plan : plans) {
        SCOPED_TRACE(plan.toStdString());
        const QString foreign = dir.filePath(QStringLiteral("foreign.ini"));
        const QByteArray reshaped = foreignShape(readAll(plan));
        ASSERT_NE(reshaped, readAll(plan));
        writeAll(foreign, reshaped);
        const QByteArray expected = savedFrom(plan, dir.filePath(QStringLiteral("ordered-out.ini")));
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_TRUE(savedFrom(foreign, dir.filePath(QStringLiteral("foreign-out.ini"))) == expected);
    }
}

// The example plan read where dates are written day first: saved unchanged
// it keeps the dates its file holds (they name the same days); a bar moved
// saves the dates its row shows now, in this place's format, and the move
// undone saves the file's bytes again.
TEST_F(DataSourceFilesTest, AnUnchangedPlanSavesTheTextsItWasReadWith)
{
    const TFormatSettings saved = FormatSettings();
    FormatSettings().ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    FormatSettings().DateSeparator = QLatin1Char('.');
    const QString plan = QStringLiteral(PMX_EXAMPLES_DIR "/plans/office-move.ini");
    const QString out = dir.filePath(QStringLiteral("out.ini"));
    TPMXDataSource ds;
    ds.setStorage(fileStorage(plan));
    ASSERT_TRUE(ds.lastLoad().loaded);
    ASSERT_TRUE(readAll(plan).contains("text=3/17/2027\r\n")) << "the file holds no US date";
    ASSERT_TRUE(ds.SaveToMedia(fileStorage(out)));
    EXPECT_TRUE(readAll(out) == readAll(plan)) << "read and saved unchanged";

    TPMXGanttBar *bar = barOfTask(ds, QStringLiteral("Approve the budget"));
    ASSERT_NE(bar, nullptr);
    const int row = bar->getRow();
    ASSERT_TRUE(ds.BarMove(bar, bar->getStartDate() + 7, row));
    const QString moved = DateToStr(bar->getStartDate());
    ASSERT_TRUE(ds.SaveToMedia(fileStorage(out)));
    const QByteArray after = readAll(out);
    EXPECT_TRUE(after.contains("text=" + moved.toLatin1() + "\r\n")) << "the moved bar's start is not saved as shown";
    EXPECT_TRUE(after.contains("text=3/1/2027\r\n")) << "the dates of rows not moved changed";

    ASSERT_TRUE(ds.UndoRedoStack().undo());
    ASSERT_TRUE(ds.SaveToMedia(fileStorage(out)));
    EXPECT_TRUE(readAll(out) == readAll(plan)) << "the move undone";
    FormatSettings() = saved;
}

TEST_F(DataSourceFilesTest, DamagedPlanReportsWhatItCouldNotLoad)
{
    TPMXDataSource ds;
    ds.setStorage(QStringLiteral("file://") + corpus("plan-missing-objects.ini"));
    EXPECT_TRUE(rec->saw(QStringLiteral("Error loading"))) << rec->describe();
}

} // namespace
