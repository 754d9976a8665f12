// Hostile plan files and hostile surroundings, through the data source and
// the example planner: extreme values load and draw within a bound (each
// case runs in a child process, so a hang fails the case and not the run),
// plan files that are not regular files, the surroundings of a save (links
// planted beside the plan, read-only and private targets, a symlinked
// target, picture names that are links), a typo that must not lose the
// plan, two saves racing, and messages that name file, section and key.

#include "pmxDataSource.h"

#include "Canvas.h"
#include "Graphics.h"
#include "IniFile.h"
#include "pmxPlanKinds.h"
#include "HostilePlanTools.h"
#include "RecordingMessageService.h"
#include "TaskPlanText.h"
#include "TestFiles.h"
#include "pmxCanvasVC.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttBar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxResources.h"
#include "pmxTreeGrid.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

using namespace tarveno;

namespace {

// Generous: a case that is mended takes well under a second; this only
// tells a hang from a slow machine.
constexpr int kChildSeconds = 60;

// Both sides use this name: loadAndDrawInChild sets the variable for the child process alone, and
// HostileChild.DISABLED_LoadAndDraw reads it there.
const char *const kChildPlanVar = "PMX_HOSTILE_PLAN";

// The first task bar of the example plan, and the example plan itself.
const QString kBar = QStringLiteral("Task Bar#7");

// Draws the whole document into an image, as the planner's --png does.
void drawPlan(TPMXDataSource &ds, QSize size)
{
    // The image is declared before the canvas and the view context, so it is destroyed after them
    // and outlives whatever paints on it.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    TPMXGanttDocument *doc = ds.root();
    // Without a document there is nothing to draw, and the function returns without reporting a
    // failure. The child test therefore checks that loading and drawing come to an end, not that
    // something was painted.
    if (!doc)
        return;
    if (TPMXGanttTable *table = doc->table()) {
        const int treeWidth = doc->tree() ? doc->tree()->width() : 0;
        // The chart gets what the tree leaves over. A tree as wide as the image or wider, which
        // the 300 pixel drawing may meet, would give zero or a negative width, so 1 is the least.
        const int chartWidth = std::max(1, size.width() - treeWidth);
        table->setWidth(chartWidth);
        // The column width is read after the table has its new width. The floor of 1 keeps the
        // division below from dividing by zero when a hostile plan yields no usable column width.
        const int colWidth = std::max(1, table->ColumnWidth());
        // The end date is moved so that the dates span the chart: the number of columns that fit
        // is added to the start. With 1000 pixels of chart and columns of 20 pixels that is 1000 /
        // 20 = 50 calendar units after the start date. The division is done in double, so a part
        // of a column counts too.
        if (doc->calendar())
            doc->setEndDate(doc->calendar()->RealAdd(doc->getStartDate(), double(chartWidth) / colWidth));
    }
    TCanvas canvas(&image);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect(0, 0, size.width(), size.height()));
    doc->getDrawer(vtGanttGraph)->Draw(vc);
    canvas.Release();
}

// Runs the child mode below on `plan` in a process of this program. Empty
// when it ended well within kChildSeconds, else what went wrong.
QString loadAndDrawInChild(const QString &plan)
{
    // Loading in another process means that a crash, an endless loop or runaway memory use ends as
    // a text returned to the caller, while the test program itself goes on.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the copy of the environment handed to the child is changed. The parent's own
    // environment stays as it was, so nothing has to be undone between cases.
    env.insert(QString::fromLatin1(kChildPlanVar), plan);
    child.setProcessEnvironment(env);
    // Standard error is folded into standard output, so the single readAll() below returns what
    // gtest prints as well as what the library or a crash handler writes.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The program starts itself again. The filter picks the child test alone, so the child does
    // not run the cases that start children, and the first switch is needed because the DISABLED_
    // prefix keeps that test out of an ordinary run.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=HostileChild.DISABLED_LoadAndDraw")});
    if (!child.waitForStarted(10000))
        return QStringLiteral("the child did not start");
    // waitForFinished() takes milliseconds, so 60 seconds are passed as 60000.
    if (!child.waitForFinished(kChildSeconds * 1000)) {
        child.kill();
        // kill() only sends the signal. Waiting again lets the process be reaped before the
        // QProcess object is destroyed.
        child.waitForFinished(5000);
        return QStringLiteral("no end within %1 s (a hang)").arg(kChildSeconds);
    }
    // The exit status comes first, because the exit code means nothing after a crash. A failed
    // assertion in the child ends normally with a code other than 0. Only the last 3000 bytes of
    // output are kept, which is where the failure is reported.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return QStringLiteral("the child failed:\n") + QString::fromLocal8Bit(child.readAll().right(3000));
    return QString();
}

// Looks for the text anywhere within a line, so callers can pass just the "file: [section] key: "
// part and need not know the rest of the message. An empty list gives false.
bool anyContains(const QStringList &lines, const QString &text)
{
    for (const QString &l : lines)
        if (l.contains(text))
            return true;
    return false;
}

// gtest builds a new fixture for each test, so no test sees the files or recorded messages of
// another. The tests work on altered copies of the example's text inside the temporary folder.
class HostilePlans : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so the bodies may rely on a
        // usable folder and on an example that is not empty.
        ASSERT_TRUE(dir.isValid());
        example = readAll(examplePlanPath());
        ASSERT_FALSE(example.isEmpty()) << examplePlanPath().toStdString();
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // Writes the bytes under the given name in the temporary folder and returns the full path,
    // which the tests also look for in messages. Tests that pass a name with a subfolder create
    // that folder first.
    QString plan(const QString &name, const QByteArray &text) const
    {
        const QString p = path(name);
        writeAll(p, text);
        return p;
    }
    void needPlanner() const
    {
        if (!QFileInfo(plannerPath()).isExecutable())
            GTEST_SKIP() << "the example planner is not built";
    }

    // The folder goes away with everything in it when the fixture is destroyed, so planted links,
    // FIFOs and sparse files need no cleaning up at the end of a test.
    QTemporaryDir dir;
    // The unchanged bytes of the example plan. Tests derive their damaged plans from it with
    // withValue() or left() and leave this copy alone.
    QByteArray example;
    ScopedMessageRecorder rec;
};

} // namespace

// The child mode: loads the plan named by the environment and draws it.
TEST(HostileChild, DISABLED_LoadAndDraw)
{
    // Run by hand without the variable, the test fails at the next line instead of loading some
    // other plan.
    const QString plan = qEnvironmentVariable(kChildPlanVar);
    ASSERT_FALSE(plan.isEmpty());
    // The alarm is set for 65 seconds, after the parent's limit of 60, so a parent that is still
    // there reports the hang first. SIGALRM is not handled here, and its default action ends the
    // process.
    alarm(kChildSeconds + 5); // a hang ends the child even if the parent is gone
    TPMXDataSource ds;
    ds.setStorage(fileStorage(plan));
    // The same loaded plan is drawn twice. drawPlan() changes the table width and the end date
    // each time, so the second, much smaller image also tests going from a wide chart to a narrow
    // one.
    drawPlan(ds, QSize(1200, 600));
    drawPlan(ds, QSize(300, 200));
}

// ---------------------------------------------------------------------------
// Extreme values

TEST_F(HostilePlans, ExtremeValuesLoadAndDrawWithinABound)
{
    struct Case {
        const char *why;
        QString section, key;
        QByteArray value;
        bool refused; // a warning names section and key
    };
    // The two legal dates are the counter-check: they lie at the ends of the range, and for them
    // no warning may name the key. Without them a loader that refused every large number would
    // pass as well.
    const std::vector<Case> cases = {
        {"start at 2^63", kBar, "start date", "9223372036854775808", true},
        {"start at 1e308", kBar, "start date", "1e308", true},
        {"start at -1e308", kBar, "start date", "-1e308", true},
        {"end at 1e308", kBar, "end date", "1E308", true},
        {"end 31 Dec 9999, legal", kBar, "end date", "2958465", false},
        {"start 1 Jan 0001, legal", kBar, "start date", "-693593", false},
        {"duration of 1e308", kBar, "effective duration", "1e308", true},
        {"chart start at 1e308", "root", "startDate", "1e308", true},
        {"negative row height", QStringLiteral("Gantt Row#6"), "height", "-500", true},
        {"huge column width", "Default Table", "column width", "2000000000", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QString p = plan(QStringLiteral("extreme.ini"), withValue(example, c.section, c.key, c.value));
        // The child goes first. Only when it has shown that the plan loads and draws in time is
        // the same file loaded in this process, where a hang would stop the whole run.
        const QString childError = loadAndDrawInChild(p);
        ASSERT_TRUE(childError.isEmpty()) << childError.toStdString();

        TPMXDataSource ds;
        ds.setStorage(fileStorage(p));
        const TPMXLoadResult &r = ds.lastLoad();
        // A refused value costs only itself: the plan still has to count as loaded, whether or not
        // the value was accepted.
        EXPECT_TRUE(r.loaded) << r.error.toStdString();
        // Builds the start of the expected warning, for example "<path>: [Gantt Row#6] height: ".
        // The wording after it is left open.
        const QString where = p + QStringLiteral(": [") + c.section + QStringLiteral("] ") + c.key + QStringLiteral(": ");
        // Comparing the two booleans checks both directions: a refused value must be warned of,
        // and a legal one must not be.
        EXPECT_EQ(anyContains(r.warnings, where), c.refused) << r.warnings.join('\n').toStdString();

        // What is saved back holds valid values only.
        ASSERT_TRUE(ds.SaveToMedia(fileStorage(path(QStringLiteral("back.ini"))))) << rec->describe();
        TIniFile back(path(QStringLiteral("back.ini")));
        // The comparison is on the text of the value. A key missing from the saved file reads as
        // the empty default and passes too, since it is not the refused value either.
        if (c.refused) {
            EXPECT_NE(back.ReadString(c.section, c.key, QString()).toUtf8(), c.value);
        }
        // The whole file is searched and not just the changed key, because a bad date or size
        // could have spread into values computed from it and been saved in another section.
        const QByteArray saved = readAll(path(QStringLiteral("back.ini")));
        EXPECT_FALSE(saved.contains("NAN") || saved.contains("INF") || saved.contains("E308"));
    }
}

// ---------------------------------------------------------------------------
// Plan files that are not regular files

TEST_F(HostilePlans, OnlyRegularFilesAreRead)
{
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here, so a loader that simply opened the file would hang.
    const QString fifo = path(QStringLiteral("fifo.ini"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Reading /dev/zero never reaches an end. The link has an .ini name, so the refusal must come
    // from the kind of file it leads to and not from its suffix.
    const QString zero = path(QStringLiteral("zero.ini"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString folder = path(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkdir(folder));
    struct Case {
        QString path;
        QString why;
    };
    const std::vector<Case> cases = {
        {fifo, QStringLiteral("not a regular file (a FIFO)")},
        {zero, QStringLiteral("not a regular file (a character device)")},
        {folder, QStringLiteral("not a regular file (a folder)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The child expects nothing of the load itself, so it succeeds for a refused file: it
        // draws whatever the source holds afterwards, as long as that ends in time.
        const QString childError = loadAndDrawInChild(c.path);
        ASSERT_TRUE(childError.isEmpty()) << childError.toStdString();
        // Cleared before each load, so that the message looked for below can only come from this
        // pass. What the child reported went to its own process.
        rec->clear();
        TPMXDataSource ds;
        ds.setStorage(fileStorage(c.path));
        const QString message = QStringLiteral("The plan \"%1\" cannot be read: %2").arg(c.path, c.why);
        EXPECT_FALSE(ds.lastLoad().loaded);
        EXPECT_EQ(ds.lastLoad().error, message);
        EXPECT_TRUE(rec->saw(message)) << rec->describe();
        // After a refused load the source names no storage, although it does have a plan to show.
        // An application can tell by this that the plan on display is not the file's.
        EXPECT_EQ(ds.storage(), QString());
        EXPECT_NE(ds.root(), nullptr); // the default plan
    }
}

// A file larger than any plan the library holds is refused when it is
// opened: none of it is read (a sparse file of zeros was read whole, 2 GB
// of memory for a one-line "plan").
TEST_F(HostilePlans, AFileLargerThanAnyPlanIsRefusedBeforeItIsRead)
{
    // The first size is one byte over the limit and tests the boundary itself; the second is
    // 2147483648 bytes. The shift is done on a qint64 because that result does not fit in a 32-bit
    // int.
    for (const qint64 size : {TIniFile::MaxFileSize + 1, qint64(2) << 30}) {
        SCOPED_TRACE(size);
        const QString p = path(QStringLiteral("sparse.ini"));
        {
            // The inner block closes the file before the child and the data source open it.
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_TRUE(f.resize(size)); // a hole: no disk used
        }
        const QString childError = loadAndDrawInChild(p);
        ASSERT_TRUE(childError.isEmpty()) << childError.toStdString();
        rec->clear();
        TPMXDataSource ds;
        ds.setStorage(fileStorage(p));
        // Each arg() call fills the lowest numbered marker that is left, so path, size and limit
        // have to stay in this order.
        const QString message = QStringLiteral("The plan \"%1\" cannot be read: %2 bytes, larger than the %3 bytes a "
                                               "file may have")
                                    .arg(p)
                                    .arg(size)
                                    .arg(TIniFile::MaxFileSize);
        EXPECT_FALSE(ds.lastLoad().loaded);
        EXPECT_EQ(ds.lastLoad().error, message);
        EXPECT_TRUE(rec->saw(message)) << rec->describe();
        EXPECT_NE(ds.root(), nullptr); // the default plan
        // The next size starts from no file at all rather than from this one.
        QFile::remove(p);
    }
}

// The current folder belongs to the whole process. A load that changed it to reach files beside
// the plan would make relative paths elsewhere in the application point to other files.
TEST_F(HostilePlans, LoadingLeavesTheCurrentFolder)
{
    const QString before = QDir::currentPath();
    TPMXDataSource ds;
    ds.setStorage(fileStorage(plan(QStringLiteral("plan.ini"), example)));
    EXPECT_TRUE(ds.lastLoad().loaded);
    EXPECT_EQ(QDir::currentPath(), before);
}

// ---------------------------------------------------------------------------
// The surroundings of a save

TEST_F(HostilePlans, ASaveCannotBeRedirectedByALinkBesideThePlan)
{
    const QString target = plan(QStringLiteral("plan.ini"), example);
    const QString victim = plan(QStringLiteral("victim.txt"), "keep me");
    // The names an earlier version wrote its temporary file under.
    ASSERT_TRUE(QFile::link(victim, target + QStringLiteral(".saving")));
    // If the save opened either of these names for writing, the system would follow the link and
    // the plan's bytes would end up in victim.txt.
    ASSERT_TRUE(QFile::link(victim, path(QStringLiteral(".plan.ini.tmp"))));
    // Nothing is loaded into this source, so it saves the plan it starts with over the example
    // text. Loading the target again below shows that the replaced file is complete.
    TPMXDataSource ds;
    ASSERT_TRUE(ds.SaveToMedia(fileStorage(target))) << rec->describe();
    EXPECT_EQ(readAll(victim), "keep me");
    // The plan itself must still be an ordinary file: renaming a planted link into its place would
    // also have left the victim's text alone, but would have made the plan a link.
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_TRUE(QFileInfo(target).isFile());
    ds.setStorage(fileStorage(target));
    EXPECT_TRUE(ds.lastLoad().loaded);
    // Nothing is left behind but the links that were planted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{".plan.ini.tmp", "plan.ini", "plan.ini.saving", "victim.txt"}));
}

TEST_F(HostilePlans, ASaveKeepsTheTargetsProtections)
{
    struct Case {
        const char *why;
        mode_t mode;
        bool saved;
    };
    // Replacing a file by renaming a new one over it needs write permission on the folder, not on
    // the file. Mode 0444 alone would therefore not stop such a save, and a new file would not
    // take over modes 0600 or 0664 by itself.
    const std::vector<Case> cases = {
        {"private plan", 0600, true},
        {"shared plan", 0664, true},
        {"read-only plan", 0444, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QString target = plan(QStringLiteral("plan.ini"), "[old]\r\nkey=1\r\n");
        // The mode is set with chmod() because, unlike the mode given when a file is created, it
        // is not reduced by the umask, so 0664 is exactly what the file gets.
        ASSERT_EQ(chmod(QFile::encodeName(target).constData(), c.mode), 0);
        rec->clear();
        TPMXDataSource ds;
        EXPECT_EQ(ds.SaveToMedia(fileStorage(target)), c.saved) << rec->describe();
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(target).constData(), &st), 0);
        // st_mode also holds the file type: a regular file of mode 0600 has 0100600. The mask
        // 07777 leaves the permission bits together with setuid, setgid and sticky.
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        if (!c.saved) {
            // A refused save must leave the old bytes untouched, not an empty or half-written
            // file.
            EXPECT_EQ(readAll(target), "[old]\r\nkey=1\r\n");
            // The message names the target and why, not a temporary file.
            ASSERT_EQ(rec->texts().size(), 1) << rec->describe();
            EXPECT_TRUE(rec->lastText().contains(QStringLiteral("\"%1\"").arg(target))) << rec->describe();
            EXPECT_TRUE(rec->lastText().contains(QStringLiteral("read-only"))) << rec->describe();
            EXPECT_FALSE(rec->lastText().contains(QStringLiteral(".tmp"))) << rec->describe();
        }
        // Gives the read-only case its write permission back, then removes the file so that the
        // next case starts with a new one and not with the mode of the last.
        ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0600), 0);
        QFile::remove(target);
    }
}

// The opposite of the planted links above: here the user names the link itself as the target. The
// file behind it gets the new text, and the link has to survive.
TEST_F(HostilePlans, ASaveToALinkWritesTheFileItNames)
{
    QDir(dir.path()).mkdir(QStringLiteral("real"));
    const QString real = plan(QStringLiteral("real/plan.ini"), "[old]\r\n");
    const QString link = path(QStringLiteral("link.ini"));
    ASSERT_TRUE(QFile::link(real, link));
    TPMXDataSource ds;
    ASSERT_TRUE(ds.SaveToMedia(fileStorage(link))) << rec->describe();
    // Renaming the new file over link.ini would turn the link into a regular file and leave the
    // real plan with its old text; this check and the two after it rule that out.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
    // The old text began with "[old]", so this shows that the file behind the link was rewritten.
    EXPECT_TRUE(readAll(real).startsWith("[root]"));
}

// A picture resource saves its image as a separate file beside the plan, named after the resource:
// "P" gives P.bmp. Someone who can write to that folder could have put a link there beforehand, so
// the name is planted here as a link to another file.
TEST_F(HostilePlans, PictureFilesAreNotWrittenThroughLinks)
{
    const QString planPath = path(QStringLiteral("plan.ini"));
    const QString victim = plan(QStringLiteral("victim.txt"), "keep me");
    ASSERT_TRUE(QFile::link(victim, path(QStringLiteral("P.bmp"))));
    TPMXPictureResource res(QStringLiteral("P"));
    auto bmp = std::make_unique<TBitmap>(4, 4);
    res.setPicture(std::move(bmp));
    {
        // The block ends the life of the plan writer before the files are looked at. The warnings
        // belong to the writer, so they are checked inside it.
        TPMXINIFIle out(planPath);
        TPMXEntityFactory fac{pmxPlanKinds()};
        out.beginSave();
        res.doSave(QStringLiteral("P"), out, fac);
        out.flush();
        // The size is asserted before first() is called, since first() must not be used on an
        // empty list.
        ASSERT_EQ(out.warnings().size(), 1);
        EXPECT_TRUE(out.warnings().first().contains(QStringLiteral("symbolic link"))) << out.warnings().first().toStdString();
    }
    EXPECT_EQ(readAll(victim), "keep me");
    // The link must not only be left unfollowed but also stay in place; the save neither removes
    // nor replaces it.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("P.bmp"))).isSymLink());

    // A plain name is written, and renamed into place.
    TPMXPictureResource other(QStringLiteral("Q"));
    other.setPicture(std::make_unique<TBitmap>(4, 4));
    {
        TPMXINIFIle out(planPath);
        TPMXEntityFactory fac{pmxPlanKinds()};
        other.doSave(QStringLiteral("Q"), out, fac);
        out.flush();
        EXPECT_TRUE(out.warnings().isEmpty());
    }
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("Q.bmp"))).isFile());
    // The plan names the picture by its bare file name and not by a full path.
    EXPECT_EQ(TIniFile(planPath).ReadString(QStringLiteral("Q"), QStringLiteral("filename"), QString()),
              QStringLiteral("Q.bmp"));
}

// The reference leads out of the plan's folder and is refused on loading. Saving the resource
// afterwards must not drop the reference or replace it by an empty picture, or opening and saving
// a plan would lose what the user had written.
TEST_F(HostilePlans, ARefusedPictureKeepsItsReference)
{
    const QString planPath = plan(QStringLiteral("plan.ini"),
                                  "[P]\r\ntypeID=Picture Resource\r\nmimetype=image/bmp\r\nfilename=../elsewhere/pic.bmp\r\n");
    TPMXEntityFactory fac{pmxPlanKinds()};
    TPMXINIFIle in(planPath);
    // dynamic_cast gives null both for an object of another type and for a null result of
    // loadObject(), so the one assertion below covers both.
    auto *res = dynamic_cast<TPMXPictureResource *>(fac.loadObject(QStringLiteral("P"), in, nullptr));
    ASSERT_NE(res, nullptr);
    // The resource object exists but holds no usable picture, which is the state that doSave() is
    // tested with below.
    EXPECT_FALSE(res->Valid());
    EXPECT_TRUE(anyContains(in.warnings(), planPath + QStringLiteral(": [P] filename: ")))
        << in.warnings().join('\n').toStdString();
    // Saved to another file, so the reference read back can only have been written by doSave() and
    // is not left over from the input.
    const QString outPath = path(QStringLiteral("out.ini"));
    {
        TPMXINIFIle out(outPath);
        out.beginSave();
        res->doSave(QStringLiteral("P"), out, fac);
        out.flush();
    }
    EXPECT_EQ(TIniFile(outPath).ReadString(QStringLiteral("P"), QStringLiteral("filename"), QString()),
              QStringLiteral("../elsewhere/pic.bmp"));
    // No picture was loaded, so no picture file may appear beside the new plan.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("P.bmp"))));
}

// ---------------------------------------------------------------------------
// A load that fails half way

// Two documents share a table; the first one's load fails after its
// summary bar has found it. The second must get a table of its own that
// names it, never the table the failed load left behind (whose bars named
// the freed document).
TEST_F(HostilePlans, AFailedLoadLeavesNothingALaterLoadCanReach)
{
    const QString seed = QStringLiteral(PMX_TEST_DATA_DIR "/fuzz/failed-document-shares-its-table.ini");
    // One factory and one open file serve both loads. The factory remembers objects by id, and
    // that memory is how a later load could reach something a failed one left behind.
    TPMXEntityFactory factory{pmxPlanKinds()};
    TPMXINIFIle media(seed);
    QString failure;
    // loadObject() is called without a data source around it, so the failure arrives here as an
    // exception and the test can go on with the same factory.
    try {
        factory.loadObject(QStringLiteral("root"), media, nullptr);
    } catch (const Exception &e) {
        failure = e.Message();
    }
    // Guards the fixture: if the first document ever loads, the rest would pass without testing
    // anything, so the test fails here instead.
    ASSERT_FALSE(failure.isEmpty()) << "the first document loaded: the fixture no longer shows the fault";
    EXPECT_EQ(factory.loadedObjects().size(), 1u) << "only the failed id stays known";

    auto *doc = dynamic_cast<TPMXGanttDocument *>(factory.loadObject(QStringLiteral("d2"), media, nullptr));
    ASSERT_NE(doc, nullptr);
    TPMXGanttTable *table = doc->table();
    ASSERT_NE(table, nullptr);
    // The shared table is the likeliest thing to be left over, so its parent is checked first: it
    // must be this document and not the failed one.
    EXPECT_EQ(table->getParent(), doc);
    ASSERT_EQ(table->countRows(), 1);
    TPMXGanttRow *row = table->getRow(0);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->BarList().size(), 2u);
    // This is a copy of the row's list, so adding the PERT node to be checked with the bars does
    // not alter the row.
    std::vector<TPMXGanttBar *> bars = row->BarList();
    bars.push_back(row->pertNode());
    for (TPMXGanttBar *b : bars) {
        ASSERT_NE(b, nullptr);
        SCOPED_TRACE(b->getUID().toStdString());
        EXPECT_EQ(b->document(), doc);
        EXPECT_EQ(b->table(), table);
        // The cast turns the document's calendar into a pointer to the interface, so that both
        // sides of the comparison have the same type and compare as addresses of the same
        // subobject.
        EXPECT_EQ(b->calendar(), static_cast<IPMXCalendar *>(doc->calendar()));
    }
    // The failed id answers none, as a cycle does.
    rec->clear();
    EXPECT_EQ(factory.loadObject(QStringLiteral("root"), media, nullptr), nullptr);
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Warning! Circular reference. Involved object: root")})
        << rec->describe();
}

// ---------------------------------------------------------------------------
// Typos, messages and storage kinds

TEST_F(HostilePlans, ATypoDoesNotLoseThePlan)
{
    struct Case {
        const char *why;
        QString section, key;
        QByteArray value;
        bool rootLost;
        QString warning; // names file, section and key
    };
    // The first three typos each damage one element or value, and the rest of the plan must load.
    // The last hits the root, without which there is no document, so that load fails and the
    // storage is dropped.
    const std::vector<Case> cases = {
        {"misspelt bar type", kBar, "typeID", "Tsak Bar", false,
         QStringLiteral("[%1] typeID: unknown type id \"Tsak Bar\"").arg(kBar)},
        {"bad colour", "Default Table", "grid color", "greyish", false,
         QStringLiteral("[Default Table] grid color: \"greyish\" is not a colour")},
        {"bad number", kBar, "progress", "lots", false,
         QStringLiteral("[%1] progress: \"lots\" is not an integer").arg(kBar)},
        {"misspelt root type", "root", "typeID", "Documnet", true,
         QStringLiteral("[root] typeID: unknown type id \"Documnet\"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QByteArray text = withValue(example, c.section, c.key, c.value);
        const QString p = plan(QStringLiteral("typo.ini"), text);
        TPMXDataSource ds;
        ds.setStorage(fileStorage(p));
        const TPMXLoadResult &r = ds.lastLoad();
        EXPECT_EQ(r.loaded, !c.rootLost) << r.error.toStdString();
        // The path is put in front of the expected text, so the warning must name the file as well
        // as section and key.
        EXPECT_TRUE(anyContains(r.warnings, p + QStringLiteral(": ") + c.warning)) << r.warnings.join('\n').toStdString();
        if (c.rootLost) {
            EXPECT_TRUE(r.error.contains(p)) << r.error.toStdString();
            EXPECT_EQ(ds.storage(), QString());
        } else {
            EXPECT_EQ(ds.storage(), fileStorage(p));
            // The example has 39 rows. A count above 30 shows that the example is really there, so
            // that a fallback to some small plan would not pass for it.
            EXPECT_GT(ds.Table()->countRows(), 30);
        }
    }
}

// After a failed load the library holds the default plan. If the planner went on, it would write
// that plan over the user's file or draw it as if it were the one asked for.
TEST_F(HostilePlans, ThePlannerRefusesToSaveOrRenderAPlanItCouldNotLoad)
{
    needPlanner();
    const QByteArray text = withValue(example, QStringLiteral("root"), QStringLiteral("typeID"), "Documnet");
    const QString p = plan(QStringLiteral("typo.ini"), text);
    const QString png = path(QStringLiteral("typo.png"));
    // The first run saves to the very file it loads, where going on would destroy the only copy of
    // the plan with the typo.
    const std::vector<QStringList> runs = {
        {QStringLiteral("--plan"), fileStorage(p), QStringLiteral("--save"), fileStorage(p)},
        {QStringLiteral("--plan"), fileStorage(p), QStringLiteral("--png"), png},
    };
    for (const QStringList &args : runs) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const PlannerRun r = runPlanner(args);
        EXPECT_EQ(r.exitCode, 1) << r.output.toStdString();
        EXPECT_TRUE(r.output.contains(p + QStringLiteral(": [root] typeID: unknown type id \"Documnet\"")))
            << r.output.toStdString();
        // The bytes must be identical: the typo is still there for the user to correct, along with
        // the rest of the plan.
        EXPECT_EQ(readAll(p), text);
        EXPECT_FALSE(QFileInfo::exists(png));
    }
}

// A plan cut short still loads, as far as it goes (references to what the
// file no longer holds stay empty), but the load says what it missed, so
// that an application does not pass what is left off as the plan.
TEST_F(HostilePlans, ACutPlanLoadsAndSaysWhatItMisses)
{
    struct Case {
        const char *why;
        QByteArray text;
        int missing;
        QString first;
    };
    // The inner call changes rows#3 and the outer one rows#4 in its result, so both entries name
    // the same section that does not exist.
    const QByteArray twoGone = withValue(withValue(example, QStringLiteral("Default Table"), QStringLiteral("rows#3"),
                                                   "Gone Row"),
                                         QStringLiteral("Default Table"), QStringLiteral("rows#4"), "Gone Row");
    // References are counted, not objects, so one absent section named twice gives 2. A link with
    // no id counts as 1 and has no name to report. The example's rows run from rows#0 to rows#38;
    // with a count of 41, rows#39 and rows#40 have no entry, which makes 2.
    const std::vector<Case> cases = {
        {"the whole plan", example, 0, QString()},
        {"cut after 3000 bytes", example.left(3000), 95, QStringLiteral("Default Gantt Row")},
        {"a section gone", withValue(example, QStringLiteral("Default Table"), QStringLiteral("rows#3"), "Gone Row"),
         1, QStringLiteral("Gone Row")},
        {"the same section gone, named twice", twoGone, 2, QStringLiteral("Gone Row")},
        {"a link without an id", withValue(example, QStringLiteral("root"), QStringLiteral("legend"), ""), 1, QString()},
        {"a list longer than its entries",
         withValue(example, QStringLiteral("Default Table"), QStringLiteral("rows#count"), "41"), 2, QString()},
    };
    // One source goes through all the cases, so the counts must start afresh with each load: the
    // 95 of the cut plan may not show up in the 1 of the case after it.
    TPMXDataSource ds;
    EXPECT_EQ(ds.lastLoad().missingReferences, 0) << "the built-in plan";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QString p = plan(QStringLiteral("cut.ini"), c.text);
        ds.setStorage(fileStorage(p));
        const TPMXLoadResult &r = ds.lastLoad();
        EXPECT_TRUE(r.loaded) << r.error.toStdString();
        EXPECT_EQ(ds.storage(), fileStorage(p));
        EXPECT_EQ(r.missingReferences, c.missing);
        EXPECT_EQ(r.firstMissingObject, c.first);
        // The library still saves what it holds when asked to.
        EXPECT_TRUE(ds.SaveToMedia(fileStorage(path(QStringLiteral("saved.ini"))))) << rec->describe();
    }
}

// A row of a kind the planner does not know, or a task listed in a second
// place: the planner saves the plan with a warning, and the file it writes
// still shows every task beside its own bars.
TEST_F(HostilePlans, WhatThePlannerSavesOfADamagedPlanKeepsEachTaskBesideItsBars)
{
    needPlanner();
    // The reference: the rows of the undamaged example as this process loads them, each with its
    // task and its bars in one line of text.
    QStringList asWritten;
    {
        TPMXDataSource ds;
        ds.setStorage(fileStorage(examplePlanPath()));
        asWritten = rowPairing(ds);
    }
    ASSERT_EQ(asWritten.size(), 39);
    QStringList withoutRow3Bars = asWritten;
    // section() with 0, 0 keeps the text before the first separator, which is the task. Adding the
    // separator again with nothing after it describes a row whose task is shown without bars, so
    // the other rows have to stay where they were.
    withoutRow3Bars[3] = asWritten[3].section(QStringLiteral(" | "), 0, 0) + QStringLiteral(" | ");
    struct Case {
        const char *why;
        QByteArray text;
        QString warning;
        QStringList rows;
    };
    // The added entries take the next free index, counted from 0: a node with 7 children gets a
    // count of 8 and children#7, and a table with 39 rows gets 40 and rows#39. The last case
    // writes the id in capitals, which must still be recognised as the same row.
    const std::vector<Case> cases = {
        {"a misspelt row kind", withValue(example, QStringLiteral("Gantt Row#26"), QStringLiteral("typeID"), "Gant Row"),
         QStringLiteral("[Gantt Row#26] typeID: unknown type id \"Gant Row\""), withoutRow3Bars},
        {"a task under two parents",
         withValue(withValue(example, QStringLiteral("Tree Node#587"), QStringLiteral("children#count"), "8"),
                   QStringLiteral("Tree Node#587"), QStringLiteral("children#7"), "Tree Node#512"),
         QStringLiteral("[Tree Node#587] children: \"Tree Node#512\" is listed again"), asWritten},
        {"a row listed again in another case",
         withValue(withValue(example, QStringLiteral("Default Table"), QStringLiteral("rows#count"), "40"),
                   QStringLiteral("Default Table"), QStringLiteral("rows#39"), "GANTT ROW#26"),
         QStringLiteral("[Default Table] rows: \"GANTT ROW#26\" is listed again"), asWritten},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QString bad = plan(QStringLiteral("bad.ini"), c.text);
        const QString out = path(QStringLiteral("out.ini"));
        const PlannerRun r = runPlanner({QStringLiteral("--plan"), fileStorage(bad), QStringLiteral("--save"),
                                         fileStorage(out)});
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        EXPECT_TRUE(r.output.contains(bad + QStringLiteral(": ") + c.warning)) << r.output.toStdString();
        TPMXDataSource ds;
        ds.setStorage(fileStorage(out));
        EXPECT_EQ(ds.storage(), fileStorage(out)) << ds.lastLoad().error.toStdString();
        // The written plan must load without a warning, so the damage is not passed on to the next
        // reader.
        EXPECT_TRUE(ds.lastLoad().warnings.isEmpty()) << ds.lastLoad().warnings.join('\n').toStdString();
        // The lists are joined into one text each, so a failure shows the rows that differ and not
        // merely that the lists do.
        EXPECT_EQ(rowPairing(ds).join('\n').toStdString(), c.rows.join('\n').toStdString());
    }
}

// Every list that holds its elements (the document's connections and time
// scales, the table's PERT connections, the calendar's categories and their
// exceptions, the legend's rows, borders and row cells, the tree header's
// and a tree row's cells, a PERT node's sections) keeps an element in its
// first place only: listed again, it is warned of once and left out, so
// the plan saves as it did before the element was listed again.
TEST_F(HostilePlans, AnElementListedAgainInAListThatHoldsItKeepsItsFirstPlaceOnly)
{
    // Gives the legend a border list with one entry and appends the section that the entry names,
    // so that there is a border to list a second time.
    const QByteArray withBorder =
        withValue(withValue(example, QStringLiteral("Default Legend"), QStringLiteral("borders#count"), "1"),
                  QStringLiteral("Default Legend"), QStringLiteral("borders#0"), "Legend Border#1") +
        "\r\n[Legend Border#1]\r\ntypeID=Custom Legend Border\r\nthickness=2\r\n";
    struct Case {
        QString section;
        QString list;
        int count; // entries as written
        QByteArray id;
        // The plan before the repeated entry is added. What it saves as is the expected result for
        // the damaged one.
        QByteArray base;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("root"), QStringLiteral("connections"), 44, "Bar Connection#420", example},
        {QStringLiteral("root"), QStringLiteral("time scales"), 2, "Time Scale#419", example},
        {QStringLiteral("Default Table"), QStringLiteral("pertconnections"), 44, "Bar Connection#370", example},
        {QStringLiteral("Default Calendar"), QStringLiteral("categories"), 2, "Weekends", example},
        {QStringLiteral("Holidays"), QStringLiteral("exceptions"), 5, "Fixed Date Exception#414", example},
        {QStringLiteral("Default Legend"), QStringLiteral("rows"), 2, "Legend Row#1052", example},
        {QStringLiteral("Default Legend"), QStringLiteral("borders"), 1, "Legend Border#1", withBorder},
        {QStringLiteral("Legend Row#1052"), QStringLiteral("cells"), 7, "Legend Cell#1053", example},
        {QStringLiteral("Default Tree Header"), QStringLiteral("cells"), 4, "Default Tree Header Cell", example},
        {QStringLiteral("Default Tree Row"), QStringLiteral("cells"), 4, "Default Tree Cell", example},
        // Its main section, named by a field first.
        {QStringLiteral("Pert Bar#2"), QStringLiteral("Additional Sections"), 0, "Pert Bar Section#4", example},
    };
    // Loads the text, saves the plan and returns the saved bytes. Both calls for a case use the
    // same two file names, which works because the bytes are read before the next call overwrites
    // them. The checks are EXPECT ones, as gtest's ASSERT macros can't be used in a function that
    // returns a value.
    const auto savedOf = [&](const QByteArray &text, QStringList *warnings) {
        const QString p = plan(QStringLiteral("plan.ini"), text);
        TPMXDataSource ds;
        ds.setStorage(fileStorage(p));
        EXPECT_EQ(ds.storage(), fileStorage(p)) << ds.lastLoad().error.toStdString();
        EXPECT_EQ(ds.lastLoad().missingReferences, 0);
        if (warnings)
            *warnings = ds.lastLoad().warnings;
        const QString out = path(QStringLiteral("saved.ini"));
        EXPECT_TRUE(ds.SaveToMedia(fileStorage(out)));
        return readAll(out);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.section + QStringLiteral(" ") + c.list).toStdString());
        const QString key = c.list + QStringLiteral("#");
        // Raises the count by one and puts the repeated id at the new last index. For the root's
        // connections, with 44 entries, the count becomes 45 and connections#44 names Bar
        // Connection#420.
        const QByteArray again =
            withValue(withValue(c.base, c.section, key + QStringLiteral("count"), QByteArray::number(c.count + 1)),
                      c.section, key + QString::number(c.count), c.id);
        QStringList warnings;
        const QByteArray saved = savedOf(again, &warnings);
        // The joined list must equal this one line, so a second warning about the same element, or
        // about anything else, fails the case.
        EXPECT_EQ(warnings.join('\n').toStdString(),
                  (path(QStringLiteral("plan.ini")) +
                   QStringLiteral(": [%1] %2: \"%3\" is listed again; it keeps its first place only")
                       .arg(c.section, c.list, QString::fromUtf8(c.id)))
                      .toStdString());
        // Compared as bytes: order, counts and values must all be the same. Passing a plain
        // boolean keeps two whole plans out of the failure output.
        EXPECT_TRUE(saved == savedOf(c.base, nullptr));
    }
}

// A tree node that does not load takes the rows under it with it: the tree
// would show fewer rows than the chart, so the load is not whole and the
// planner writes nothing of it. A node without children keeps its place as
// a blank row, and the plan stays whole.
TEST_F(HostilePlans, ATreeNodeLostWithRowsUnderItLeavesThePlanIncomplete)
{
    const QString node = QStringLiteral("Tree Node#587"); // 7 children, no grandchildren
    struct Case {
        const char *why;
        QByteArray text;
        int lost;
        int treeRows;
    };
    // The lost node keeps a blank row of its own while its 7 children go: 39 - 7 = 32 tree rows.
    // The node without children takes nothing with it, so 39 rows remain and nothing counts as
    // lost.
    const std::vector<Case> cases = {
        {"a misspelt kind", withValue(example, node, QStringLiteral("typeID"), "Tree Nod"), 1, 32},
        {"another element's kind", withValue(example, node, QStringLiteral("typeID"), "Tree Row"), 1, 32},
        {"a misspelt kind of a node without children",
         withValue(example, QStringLiteral("Tree Node#602"), QStringLiteral("typeID"), "Tree Nod"), 0, 39},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QString p = plan(QStringLiteral("lost.ini"), c.text);
        TPMXDataSource ds;
        ds.setStorage(fileStorage(p));
        const TPMXLoadResult &r = ds.lastLoad();
        EXPECT_EQ(ds.storage(), fileStorage(p)) << r.error.toStdString();
        // The two counts are separate: a missing reference names a section the file does not hold,
        // while here the section is there and only fails to load.
        EXPECT_EQ(r.missingReferences, 0);
        EXPECT_EQ(r.lostObjects, c.lost);
        EXPECT_EQ(r.whole(), c.lost == 0);
        EXPECT_EQ(r.firstLostObject, c.lost ? node : QString());
        EXPECT_EQ(anyContains(r.warnings, p + QStringLiteral(": [%1] children: 7 elements it lists are not loaded "
                                                             "with it; the plan is not whole")
                                                  .arg(node)),
                  c.lost > 0)
            << r.warnings.join('\n').toStdString();
        EXPECT_EQ(ds.Tree()->rowsCount(), c.treeRows);
        // The chart keeps all its rows in each case. With 32 tree rows beside 39 chart rows, tasks
        // would no longer stand next to their own bars, which is why the plan does not count as
        // whole.
        EXPECT_EQ(ds.Table()->countRows(), 39);
    }
    needPlanner();
    // Written again because the loop left the last case's text under this name, and that plan is
    // whole.
    const QString p = plan(QStringLiteral("lost.ini"), cases[0].text);
    const QString out = path(QStringLiteral("out.ini"));
    const PlannerRun r =
        runPlanner({QStringLiteral("--plan"), fileStorage(p), QStringLiteral("--save"), fileStorage(out)});
    EXPECT_EQ(r.exitCode, 1) << r.output.toStdString();
    // The entire output is compared, so the planner may print neither the single warnings nor a
    // line saying that the plan was loaded.
    EXPECT_EQ(r.output, QStringLiteral("tarveno-planner: the plan \"%1\" is incomplete: 1 object left out with what "
                                       "it holds (the first: \"%2\"); nothing is written\n")
                            .arg(fileStorage(p), node));
    EXPECT_FALSE(QFileInfo::exists(out));
}

// A cut plan loads in the library, so it is up to the planner to stop. Each way of writing output
// is tried, including a save over the cut file itself.
TEST_F(HostilePlans, ThePlannerNeitherSavesNorDrawsNorPrintsACutPlan)
{
    needPlanner();
    const QString p = plan(QStringLiteral("cut.ini"), example.left(3000));
    const QString kept = plan(QStringLiteral("kept.ini"), "[old]\r\n");
    // The same cut at 3000 bytes as in ACutPlanLoadsAndSaysWhatItMisses, so the count and the
    // first name must agree with the values there.
    const QString line = QStringLiteral("tarveno-planner: the plan \"%1\" is incomplete: 95 references to objects the "
                                        "file does not hold (the first: \"Default Gantt Row\"); nothing is written\n")
                             .arg(fileStorage(p));
    struct Case {
        QStringList args;
        QString target;
    };
    const std::vector<Case> cases = {
        {{QStringLiteral("--save"), fileStorage(kept)}, kept},
        {{QStringLiteral("--save"), fileStorage(p)}, p},
        {{QStringLiteral("--png"), path(QStringLiteral("cut.png"))}, path(QStringLiteral("cut.png"))},
        {{QStringLiteral("--pdf"), path(QStringLiteral("cut.pdf"))}, path(QStringLiteral("cut.pdf"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // Read before the run and compared after it, so an existing target has to keep its exact
        // bytes. The two drawing targets do not exist beforehand, and that they still don't is
        // checked after the loop.
        const QByteArray before = readAll(c.target);
        const PlannerRun r = runPlanner(QStringList{QStringLiteral("--plan"), fileStorage(p)} + c.args);
        EXPECT_EQ(r.exitCode, 1) << r.output.toStdString();
        // That one line, not a warning for each piece that is missing.
        EXPECT_EQ(r.output, line);
        EXPECT_EQ(readAll(c.target), before);
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("cut.png"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("cut.pdf"))));
}

// The suffix decides which kind of storage reads a file, and it has to be taken from the file name
// alone.
TEST_F(HostilePlans, StorageKindsComeFromTheFileNamesOwnSuffix)
{
    QDir(dir.path()).mkdir(QStringLiteral("dir.d"));
    struct Case {
        QString file;
        bool loads;
    };
    // In dir.d/noext the last dot belongs to the folder; taken from the whole path, the suffix
    // would be "d/noext". PLAN.INI shows that case does not matter, and a name without a suffix is
    // read as a plan. A suffix that belongs to no storage is refused although the content is a
    // valid plan.
    const std::vector<Case> cases = {
        {QStringLiteral("dir.d/noext"), true},
        {QStringLiteral("PLAN.INI"), true},
        {QStringLiteral("noext"), true},
        {QStringLiteral("plan.txt"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString p = plan(c.file, example);
        TPMXDataSource ds;
        ds.setStorage(fileStorage(p));
        EXPECT_EQ(ds.lastLoad().loaded, c.loads) << ds.lastLoad().error.toStdString();
        if (!c.loads) {
            EXPECT_TRUE(ds.lastLoad().error.contains(QStringLiteral("names no kind of storage")))
                << ds.lastLoad().error.toStdString();
        }
    }
}

TEST_F(HostilePlans, AFailedWriteSaysWhatTheSystemSaid)
{
    needPlanner();
    // A file-size limit (with its signal ignored, as a shell can) makes the
    // write fail half way, as a full disk does.
    const QString target = plan(QStringLiteral("plan.ini"), "[old]\r\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the Qt program run where there is no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The words after the script become $0, $1 and $2, so paths with spaces need no quoting of
    // their own. POSIX counts the limit in blocks of 512 bytes: 16 * 512 = 8192 bytes. An ignored
    // signal stays ignored across exec, so the write returns an error instead of the signal ending
    // the planner. Because of exec, the exit code is the planner's own.
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 16; exec \"$0\" --plan \"$1\" --save \"$2\""),
             plannerPath(), fileStorage(examplePlanPath()), fileStorage(target)});
    ASSERT_TRUE(p.waitForFinished(kChildSeconds * 1000));
    const QString out = QString::fromLocal8Bit(p.readAll());
    EXPECT_EQ(p.exitCode(), 1) << out.toStdString();
    // Said once, in one line that names the target.
    const QString reason = QStringLiteral("Cannot write the file \"%1\": writing: File too large").arg(target);
    // The text after "writing:" is the system's own wording for the exceeded limit. The message
    // must pass it on instead of saying only that the save failed.
    EXPECT_EQ(linesOf(out), (QStringLiteral("loaded %1\ntarveno-planner: could not save the plan to \"%2\": %3")
                                 .arg(fileStorage(examplePlanPath()), fileStorage(target), reason)
                                 .toStdString()));
    // The old plan must outlive a write that breaks off in the middle, and the next check shows
    // that no partly written temporary file stays beside it.
    EXPECT_EQ(readAll(target), "[old]\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plan.ini")});

    // Refused before a byte is written: the same one line.
    struct Case {
        QString storage;
        QString reason;
    };
    const std::vector<Case> cases = {
        {fileStorage(dir.path()), QStringLiteral("the name is a folder")},
        {QStringLiteral("default://plan"), QStringLiteral("this storage does not keep plans (use file://<path>.ini)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.storage.toStdString());
        // No --plan is given, so the planner saves its built-in plan. The reason for the refusal
        // can then lie only in the target.
        const PlannerRun r = runPlanner({QStringLiteral("--save"), c.storage});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(linesOf(r.output), (QStringLiteral("loaded the built-in default plan\ntarveno-planner: could not "
                                                     "save the plan to \"%1\": %2")
                                          .arg(c.storage, c.reason)
                                          .toStdString()));
    }
}

// ---------------------------------------------------------------------------
// Two saves at once

TEST_F(HostilePlans, TwoSavesAtOnceEachReportTheirOwnOutcome)
{
    // Two planner processes write different plans to one target. Whichever finishes last wins, but
    // neither may fail because of the other, and the file must never be a mixture of both.
    needPlanner();
    const QString target = path(QStringLiteral("shared.ini"));
    const QString a = fileStorage(examplePlanPath());
    // The two plans as each save writes them.
    ASSERT_EQ(runPlanner({QStringLiteral("--save"), fileStorage(path(QStringLiteral("ref-default.ini")))}).exitCode, 0);
    // Each reference is written by a run with no rival, so that the contents of the shared file
    // can be compared byte for byte with what either save should produce.
    ASSERT_EQ(runPlanner({QStringLiteral("--plan"), a, QStringLiteral("--save"),
                          fileStorage(path(QStringLiteral("ref-example.ini")))})
                  .exitCode,
              0);
    const QByteArray refDefault = readAll(path(QStringLiteral("ref-default.ini")));
    const QByteArray refExample = readAll(path(QStringLiteral("ref-example.ini")));
    // How far the two saves overlap depends on timing, so several rounds are run to give them more
    // chances to collide.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        QProcess one, two;
        for (QProcess *p : {&one, &two}) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            p->setProcessEnvironment(env);
        }
        // Both processes are started before either is waited for; waiting in between would run
        // them one after the other and test nothing.
        one.start(plannerPath(), {QStringLiteral("--save"), fileStorage(target)});
        two.start(plannerPath(), {QStringLiteral("--plan"), a, QStringLiteral("--save"), fileStorage(target)});
        ASSERT_TRUE(one.waitForFinished(kChildSeconds * 1000));
        ASSERT_TRUE(two.waitForFinished(kChildSeconds * 1000));
        // Both were written, so both say so; the file is one of them, whole.
        EXPECT_EQ(one.exitCode(), 0) << one.readAllStandardError().toStdString();
        EXPECT_EQ(two.exitCode(), 0) << two.readAllStandardError().toStdString();
        const QByteArray now = readAll(target);
        // An equal comparison with one of the two references rules out a mixed or shortened file.
        // A failure prints the size, which shows whether the file was cut.
        EXPECT_TRUE(now == refDefault || now == refExample) << now.size();
    }
    // The three files are the two references and the shared plan, so none of the 16 saves left a
    // temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// ---------------------------------------------------------------------------
// Drawing far wider than the window

TEST(HostileDrawing, AGradientDrawsTheVisibleColumnsOfTheWholeRectangle)
{
    // The same gradient on an image that holds all of it, and on a window
    // that shows 200 columns from its middle.
    const int width = 200400, offset = 100000;
    // The full gradient is the reference, and both images have the same format, so their pixels
    // can be compared directly.
    QImage whole(width, 6, QImage::Format_RGB32), window(200, 6, QImage::Format_RGB32);
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal);
        // Both images go back to white before the second direction, so that no pixel of the first
        // gradient can stand in for one that was not painted.
        whole.fill(Qt::white);
        window.fill(Qt::white);
        {
            TCanvas c(&whole);
            TPMXCanvasVC vc(&c);
            vc.gradientFill(TRect(0, 0, width, 6), clRed, clBlue, horizontal);
            c.Release();
        }
        {
            TCanvas c(&window);
            TPMXCanvasVC vc(&c);
            // The same rectangle moved left by the offset: it runs from -100000 to 100400 and
            // keeps its full width of 200400, so window column 0 shows column 100000 of the whole.
            // Shading computed from the visible part instead would run from red to blue within 200
            // pixels and differ.
            vc.gradientFill(TRect(-offset, 0, width - offset, 6), clRed, clBlue, horizontal);
            // Released before the image is read back below.
            c.Release();
        }
        for (int x = 0; x < 200; ++x)
            for (int y = 0; y < 6; ++y)
                ASSERT_EQ(window.pixel(x, y), whole.pixel(x + offset, y)) << x << "," << y;
    }
}

// ---------------------------------------------------------------------------
// Reloading

TEST_F(HostilePlans, ReloadingFreesTheReplacedPlans)
{
#ifndef __GLIBC__
    GTEST_SKIP() << "needs glibc's heap statistics";
#else
    const QString p = plan(QStringLiteral("plan.ini"), example);
    TPMXDataSource ds;
    // uordblks is the number of bytes that malloc has handed out and that are not yet freed, so it
    // falls when a replaced plan is released even if the heap keeps the memory.
    auto inUse = [] { return mallinfo2().uordblks; };
    // The first loads are not measured: they let allocations that are made once and then kept
    // settle before the starting value is taken.
    for (int i = 0; i < 5; ++i)
        ds.setStorage(fileStorage(p));
    const std::size_t after5 = inUse();
    for (int i = 0; i < 40; ++i)
        ds.setStorage(fileStorage(p));
    // Forty loads lie between the two readings. At 0.37 MiB a load, plans that were kept would add
    // about 15 MiB, well over the 2 MiB allowed. The readings are subtracted as doubles because
    // the difference of two unsigned values would wrap to a huge number if the heap had shrunk.
    const std::size_t after45 = inUse();
    // Keeping every plan grew the heap by about 0.37 MiB a load (15 MiB here).
    EXPECT_LT(double(after45) - double(after5), 2.0 * 1024 * 1024);
    // Makes sure that the loads measured were real ones; a load that failed each time would not
    // grow the heap either.
    EXPECT_TRUE(ds.lastLoad().loaded);
#endif
}
