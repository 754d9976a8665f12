// Plan files through the data source: the sample plans of the fuzz corpus
// load, draw and save; damaged ones (missing objects, values of the wrong
// types, sections that claim other kinds, a file cut in the middle) load
// what they can, report, and still draw and save without crashing.

#include "pmxDataSource.h"

#include "RecordingMessageService.h"
#include "pmxCanvasVC.h"
#include "pmxGanttDocument.h"
#include "pmxGanttTable.h"
#include "pmxTreeGrid.h"

#include "Canvas.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString corpus(const char *name)
{
    return QStringLiteral(PMX_TEST_DATA_DIR "/fuzz/") + QString::fromLatin1(name);
}

void drawWhole(TPMXDataSource &ds)
{
    TPMXGanttDocument *doc = ds.root();
    ASSERT_NE(doc, nullptr);
    QImage image(800, 600, QImage::Format_RGB32);
    TCanvas canvas(&image);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect(0, 0, 800, 600));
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

TEST_F(DataSourceFilesTest, DamagedPlanReportsWhatItCouldNotLoad)
{
    TPMXDataSource ds;
    ds.setStorage(QStringLiteral("file://") + corpus("plan-missing-objects.ini"));
    EXPECT_TRUE(rec->saw(QStringLiteral("Error loading"))) << rec->describe();
}

} // namespace
