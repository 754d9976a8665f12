// The start of every program: its private runtime folder, and the filter
// that keeps the offscreen platform's notices out of the output.

#include "ProgramStart.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives the permission bits, with the set-id and sticky bits, of the entry itself: lstat does not
// follow a link, so a link never shows its target's mode. A path that cannot be read gives 0,
// which matches no expected mode.
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(ProgramStart, MakesAPrivateRuntimeFolderAndUsesItAgain)
{
    QTemporaryDir parent;
    const QString expected = parent.path() + QStringLiteral("/runtime-") + QString::number(::getuid());
    EXPECT_EQ(pmxPrivateRuntimeDir(parent.path()), expected);
    EXPECT_EQ(modeOf(expected), mode_t(0700));
    // The folder exists by now, so this call has to accept it as it stands.
    EXPECT_EQ(pmxPrivateRuntimeDir(parent.path()), expected);
}

// In a shared temporary folder the name can be taken by someone else
// first: only a real folder that this user alone reaches is used.
TEST(ProgramStart, RefusesARuntimeFolderOthersCanReach)
{
    // Each case puts one thing at the path the function would use; only the link needs the second
    // path, for its target.
    struct Case {
        const char *what;
        void (*prepare)(const QString &path, const QString &elsewhere);
    };
    const Case cases[] = {
        {"a folder others can read",
         [](const QString &path, const QString &) {
             ASSERT_TRUE(QDir().mkdir(path));
             // chmod sets the mode exactly, whereas the mode from mkdir depends on the umask.
             ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
         }},
        {"a link to a private folder",
         [](const QString &path, const QString &elsewhere) {
             // The target has mode 0700 itself, so only the link can be the reason for the
             // refusal.
             ASSERT_TRUE(QDir().mkdir(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
             ASSERT_TRUE(QFile::link(elsewhere, path));
         }},
        {"a file", [](const QString &path, const QString &) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new parent for each case keeps the entry of one from blocking the next.
        QTemporaryDir parent;
        const QString path = parent.path() + QStringLiteral("/runtime-") + QString::number(::getuid());
        c.prepare(path, parent.path() + QStringLiteral("/elsewhere"));
        EXPECT_EQ(pmxPrivateRuntimeDir(parent.path()), QString());
    }
    EXPECT_EQ(pmxPrivateRuntimeDir(QStringLiteral("/nonexistent-folder")), QString());
}

// At namespace scope because a Qt message handler is a plain function and cannot carry state.
QStringList captured;
void capture(QtMsgType, const QMessageLogContext &, const QString &message) { captured << message; }

TEST(ProgramStart, DropsOnlyTheOffscreenPlatformsNotices)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    // Installed before the filter, so that the messages the filter lets through arrive here.
    qInstallMessageHandler(capture);
    pmxInstallMessageFilter();
    qWarning("This plugin does not support propagateSizeHints()");
    qWarning("This plugin does not support raise()");
    qWarning("The plan could not be loaded");
    // The notice's text inside a longer message, and the same text at debug level below, must both
    // pass: of five messages, three remain, in order.
    qWarning("A note: This plugin does not support raise()");
    qDebug("This plugin does not support raise()");
    // Puts Qt's default handler back, so that messages of later tests are not captured.
    qInstallMessageHandler(nullptr);
    EXPECT_EQ(captured, QStringList({QStringLiteral("The plan could not be loaded"),
                                     QStringLiteral("A note: This plugin does not support raise()"),
                                     QStringLiteral("This plugin does not support raise()")}));
}

} // namespace
