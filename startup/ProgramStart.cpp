/*
 * Prepares the process environment before the program proper runs: it supplies a private runtime
 * folder when XDG_RUNTIME_DIR is unset or empty, and puts a filter in front of Qt's message
 * handler. If no acceptable folder can be had, the variable is left as it was and the start goes
 * on.
 */
#include "ProgramStart.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QtMessageHandler previousHandler = nullptr;

void filterMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support "))
        && QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    // Null only until the filter's installer has stored the earlier handler; a message arriving in
    // between goes to stderr.
    if (previousHandler) {
        previousHandler(type, context, message);
        return;
    }
    const QString line = qFormatLogMessage(type, context, message);
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

} // namespace

QString pmxPrivateRuntimeDir(const QString &parent)
{
    const QString dir = parent + QStringLiteral("/runtime-") + QString::number(::getuid());
    const QByteArray path = QFile::encodeName(dir);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    // Made now or found: either way only a folder that this user alone can
    // reach will do (a shared temporary folder can hold anybody's).
    struct stat st;
    // lstat does not follow a symbolic link, so a link fails the directory test. The mask 07777
    // includes the setuid, setgid and sticky bits, so a mode of 02700 is refused as well.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 07777) != 0700)
        return QString();
    return dir;
}

void pmxInstallMessageFilter()
{
    QtMessageHandler previous = qInstallMessageHandler(filterMessage);
    // On a second call Qt returns filterMessage itself; storing that would make the filter call
    // itself without end.
    if (previous != filterMessage)
        previousHandler = previous;
}

void pmxPrepareProgramStart()
{
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = pmxPrivateRuntimeDir(QDir::tempPath());
        if (!dir.isEmpty())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
    }
    pmxInstallMessageFilter();
}
