// Replacing a file in one step: what a write killed half way leaves behind,
// and how a later write clears what killed writes of older kinds left.

#include "AtomicFile.h"

#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace tarveno;

namespace {

constexpr int kChildSeconds = 60;
const char *const kChildTargetVar = "PMX_ATOMIC_TARGET";

// The folder's entries, sorted, one text.
std::string folderEntries(const QString &folder)
{
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    names.sort();
    return names.join(QLatin1Char(' ')).toStdString();
}

// Sets the last change of `path` (not following a link) `seconds` back.
void age(const QString &path, int seconds)
{
    const struct timespec when[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), when, AT_SYMLINK_NOFOLLOW), 0);
}

bool replace(const QString &target, const QByteArray &content)
{
    TAtomicFile f(target, TAtomicFile::kFollowLinks);
    return f.open() && f.write(content) && f.commit();
}

} // namespace

// The child mode: writes a new content for the target named by the
// environment and is killed before it commits.
TEST(AtomicFileChild, DISABLED_KilledWhileWriting)
{
    const QString target = qEnvironmentVariable(kChildTargetVar);
    ASSERT_FALSE(target.isEmpty());
    alarm(kChildSeconds);
    TAtomicFile f(target, TAtomicFile::kFollowLinks);
    ASSERT_TRUE(f.open()) << f.errorString().toStdString();
    ASSERT_TRUE(f.write(QByteArray(1 << 20, 'x'))) << f.errorString().toStdString();
    ::raise(SIGKILL);
}

TEST(AtomicFile, AWriteKilledBeforeItsCommitLeavesNothingBehind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("plan.ini"));
    writeAll(target, "[old]\r\n");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildTargetVar), target);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=AtomicFileChild.DISABLED_KilledWhileWriting")});
        ASSERT_TRUE(child.waitForFinished(kChildSeconds * 1000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
        EXPECT_EQ(folderEntries(dir.path()), "plan.ini");
        EXPECT_EQ(readAll(target), "[old]\r\n");
    }
}

TEST(AtomicFile, AWriteRemovesOnlyWhatKilledWritesLeft)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("plan.ini"));
    writeAll(target, "[old]\r\n");
    const int old = TAtomicFile::kStaleSeconds + 60;
    struct Case {
        const char *name;
        int age;
        bool removed;
    };
    const std::vector<Case> cases = {
        {".plan.ini.k3j2h1.tmp", old, true},
        {".plan.ini.3w5e11264sgsf.tmp", old, true}, // the longest random part
        {".plan.ini.abc.tmp", 10, false},           // written lately: a save may be writing it
        {".plan.ini.lockd.tmp", old, false},        // a writer holds it
        {".other.ini.k3j2h1.tmp", old, false},      // another file's
        {".plan.ini.tmp", old, false},              // not of the pattern
        {".plan.ini.ABC.tmp", old, false},
        {".plan.ini.k3j2h1.tmp.bak", old, false},
        {"plan.ini.k3j2h1.tmp", old, false},
    };
    for (const Case &c : cases) {
        writeAll(dir.filePath(QString::fromLatin1(c.name)), "left over");
        age(dir.filePath(QString::fromLatin1(c.name)), c.age);
    }
    // A link and a folder of the pattern are never removed, nor what the
    // link names.
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    writeAll(victim, "keep me");
    ASSERT_TRUE(QFile::link(victim, dir.filePath(QStringLiteral(".plan.ini.l1nk.tmp"))));
    age(dir.filePath(QStringLiteral(".plan.ini.l1nk.tmp")), old);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".plan.ini.f0lder.tmp")));
    age(dir.filePath(QStringLiteral(".plan.ini.f0lder.tmp")), old);

    const int held = ::open(QFile::encodeName(dir.filePath(QStringLiteral(".plan.ini.lockd.tmp"))).constData(),
                            O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(replace(target, "[new]\r\n"));
    ::close(held);

    QStringList expected{QStringLiteral("plan.ini"), QStringLiteral("victim.txt"), QStringLiteral(".plan.ini.l1nk.tmp"),
                         QStringLiteral(".plan.ini.f0lder.tmp")};
    for (const Case &c : cases)
        if (!c.removed)
            expected << QString::fromLatin1(c.name);
    expected.sort();
    EXPECT_EQ(folderEntries(dir.path()), expected.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(readAll(target), "[new]\r\n");
    EXPECT_EQ(readAll(victim), "keep me");

    // Once unlocked, the last one is left over too, and goes with the next
    // write.
    ASSERT_TRUE(replace(target, "[newer]\r\n"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral(".plan.ini.lockd.tmp"))));
}
