// The lock of a Wine prefix: a second holder waits for the first and gives
// up after its bound, in one process and across processes; the lock file
// stays usable to the prefix's owner.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <csignal>
#include <sys/stat.h>
#include <thread>

#include "InstallerFixtures.h"
#include "WinePrefixLock.h"
#include "WineRegistry.h"

namespace {

using namespace std::chrono_literals;

std::string s(const QString &t) { return t.toStdString(); }

QString busy(const QString &prefix, const char *within)
{
    return QStringLiteral("Another installer is changing the registry of the Wine prefix %1 and did not finish "
                          "within %2; the registry was left as it was. Install again when it has finished.")
        .arg(prefix, QLatin1String(within));
}

// The message of the ERegistryError that `f` throws; empty when none.
template<typename F>
QString thrown(F f)
{
    try {
        f();
    } catch (const ERegistryError &e) {
        return e.message();
    }
    return QString();
}

TEST(WinePrefixLock, ASecondHolderWaitsForTheFirstAndGivesUpAfterItsBound)
{
    QTemporaryDir tmp;
    TWinePrefixLock first(tmp.path()), second(tmp.path());
    first.acquire(1s);
    EXPECT_TRUE(first.isHeld());
    EXPECT_EQ(s(thrown([&] { second.acquire(150ms); })), s(busy(tmp.path(), "0.15 seconds")));
    EXPECT_FALSE(second.isHeld());
    // Let go while the second waits: it takes the lock then, not before.
    std::atomic<bool> released = false;
    std::thread holder([&] {
        std::this_thread::sleep_for(100ms);
        released = true;
        first.release();
    });
    second.acquire(30s);
    EXPECT_TRUE(released);
    EXPECT_TRUE(second.isHeld());
    holder.join();
    // Taken again by its holder, it stays held.
    second.acquire(0ms);
    EXPECT_TRUE(second.isHeld());
    EXPECT_EQ(s(thrown([&] { first.acquire(0ms); })), s(busy(tmp.path(), "0 seconds")));
    second.release();
    first.acquire(0ms);
    EXPECT_EQ(s(TWinePrefixLock::busyLine(tmp.path(), 30s)), s(busy(tmp.path(), "30 seconds")));
    EXPECT_EQ(s(TWinePrefixLock::busyLine(tmp.path(), 1s)), s(busy(tmp.path(), "1 second")));
}

TEST(WinePrefixLock, AProcessThatEndsLetsGoOfItsLock)
{
    QTemporaryDir tmp;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The holder is killed while it holds the lock, as a killed installer.
    const StartedChild child = startChild([&](int) {
        TWinePrefixLock lock(tmp.path());
        lock.acquire(1s);
        (void)!::write(ready[1], "y", 1);
        ::pause();
        return 0;
    });
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    TWinePrefixLock mine(tmp.path());
    EXPECT_EQ(s(thrown([&] { mine.acquire(50ms); })), s(busy(tmp.path(), "0.05 seconds")));
    ::kill(child.pid, SIGKILL);
    EXPECT_EQ(finishChild(child).signal, SIGKILL);
    mine.acquire(0ms);
    EXPECT_TRUE(mine.isHeld());
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(WinePrefixLock, TheLockFileIsReadableByAllAndThePrefixOwnersAndAMissingPrefixHasNone)
{
    QTemporaryDir tmp;
    const QString prefix = tmp.path() + QStringLiteral("/prefix");
    // No prefix folder: nothing to lock, nothing made.
    TWinePrefixLock none(prefix);
    none.acquire(0ms);
    EXPECT_FALSE(none.isHeld());
    EXPECT_FALSE(QFileInfo::exists(prefix));

    QDir().mkpath(prefix);
    const bool root = runsAsRoot();
    if (root)
        chownTree(tmp.path(), kOrdinaryUser, kOrdinaryGroup);
    const mode_t umask = ::umask(077);
    {
        TWinePrefixLock lock(prefix);
        lock.acquire(0ms);
        EXPECT_TRUE(lock.isHeld());
    }
    ::umask(umask);
    const QString file = prefix + QStringLiteral("/.tarveno-setup.lock");
    EXPECT_EQ(s(TWinePrefixLock(prefix).fileName()), s(file));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(st.st_size, 0);
    if (!root)
        return;
    // Made by root in nobody's prefix, it is nobody's, and a file that its
    // user cannot write still locks.
    EXPECT_EQ(st.st_uid, kOrdinaryUser);
    EXPECT_EQ(st.st_gid, kOrdinaryGroup);
    ::chown(QFile::encodeName(file).constData(), 0, 0);
    const ChildResult r = runInChild(
        [&](int out) {
            TWinePrefixLock lock(prefix);
            const QString e = thrown([&] { lock.acquire(0ms); });
            writeLines(out, {e});
            return lock.isHeld() ? 0 : 1;
        },
        kOrdinaryUser);
    EXPECT_EQ(r.status, 0) << r.output.toStdString();

    // A lock file that cannot be made: said, with the reason.
    const QString locked = tmp.path() + QStringLiteral("/read-only");
    QDir().mkpath(locked);
    ::chmod(QFile::encodeName(locked).constData(), 0555);
    const ChildResult refused = runInChild(
        [&](int out) {
            TWinePrefixLock lock(locked);
            writeLines(out, {thrown([&] { lock.acquire(0ms); })});
            return 0;
        },
        kOrdinaryUser);
    EXPECT_EQ(s(QString::fromUtf8(refused.output)),
              s(QStringLiteral("Could not lock the file %1/.tarveno-setup.lock, which keeps other installers out of "
                               "the registry meanwhile: Permission denied; the registry was left as it was.")
                    .arg(locked)));
}

// A lock file that is not a regular file is refused at once with a line
// that says so: a FIFO is opened without waiting for a writer (the child's
// alarm ends a hang), and nothing is written to it or made beside it.
TEST(WinePrefixLock, ALockFileThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    struct Case {
        const char *why;
        std::function<bool(const QByteArray &)> make;
    };
    const std::vector<Case> cases = {
        {"a FIFO", [](const QByteArray &f) { return ::mkfifo(f.constData(), 0644) == 0; }},
        {"a folder", [](const QByteArray &f) { return ::mkdir(f.constData(), 0755) == 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir tmp;
        const QString file = tmp.path() + QStringLiteral("/.tarveno-setup.lock");
        ASSERT_TRUE(c.make(QFile::encodeName(file)));
        const ChildResult r = runInChild([&](int out) {
            TWinePrefixLock lock(tmp.path());
            writeLines(out, {thrown([&] { lock.acquire(30s); })});
            return lock.isHeld() ? 1 : 0;
        });
        EXPECT_EQ(r.signal, 0) << "the child hung";
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(s(QString::fromUtf8(r.output)),
                  s(QStringLiteral("Could not lock the file %1, which keeps other installers out of the registry "
                                   "meanwhile: it is not a regular file (remove it, and the installer makes a new "
                                   "one); the registry was left as it was.")
                        .arg(file)));
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral(".tarveno-setup.lock")});
    }
}

} // namespace
