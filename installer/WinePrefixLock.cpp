/*
 * Keeps installers on one Wine prefix apart with an exclusive flock on a file in the prefix
 * folder. acquire gets a descriptor from open and polls for the lock until the timeout; the
 * descriptor kept in m_fd is the held lock, and release or the destructor closes it. The file
 * itself stays behind for the next run.
 */
#include "WinePrefixLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "WineRegistry.h"

const char *const TWinePrefixLock::kFileName = ".tarveno-setup.lock";

TWinePrefixLock::TWinePrefixLock(QString prefixDir) : m_prefix(std::move(prefixDir)) {}

TWinePrefixLock::~TWinePrefixLock()
{
    release();
}

QString TWinePrefixLock::fileName() const
{
    return m_prefix + QLatin1Char('/') + QLatin1String(kFileName);
}

QString TWinePrefixLock::busyLine(const QString &prefixDir, std::chrono::milliseconds timeout)
{
    // 1000 ms reads "1 second", 1500 ms "1.5 seconds".
    return QStringLiteral("Another installer is changing the registry of the Wine prefix %1 and did not finish "
                          "within %2 %3; the registry was left as it was. Install again when it has finished.")
        .arg(prefixDir, QString::number(double(timeout.count()) / 1000),
             timeout == std::chrono::seconds(1) ? QStringLiteral("second") : QStringLiteral("seconds"));
}

// The lock file, made when missing; -1 (errno set) when it cannot be opened.
int TWinePrefixLock::open()
{
    const QByteArray name = QFile::encodeName(fileName());
    // O_EXCL tells a new file from one already there: only a new one gets its owner and mode set.
    // fchmod repeats the mode because the umask may have cut it.
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        // Whoever made it, the prefix's owner can take the lock later.
        struct stat st;
        if (::geteuid() == 0 && ::stat(QFile::encodeName(m_prefix).constData(), &st) == 0)
            (void)!::fchown(fd, st.st_uid, st.st_gid);
        (void)!::fchmod(fd, 0644);
        return fd;
    }
    if (errno != EEXIST)
        return -1;
    // A lock needs no more than reading; the file may be another user's.
    // Without blocking: a FIFO planted there would wait for a writer
    // before the lock's own timeout began.
    fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    // A symbolic link ends here too, as O_NOFOLLOW refuses it.
    if (fd < 0)
        return -1;
    struct stat st;
    const bool stated = ::fstat(fd, &st) == 0;
    // Saved because close may overwrite errno, which acquire reads after a -1.
    const int error = errno;
    if (stated && S_ISREG(st.st_mode))
        return fd;
    ::close(fd);
    errno = error;
    return stated ? kNotAFile : -1;
}

void TWinePrefixLock::acquire(std::chrono::milliseconds timeout)
{
    // Calls do not nest here: a second one changes nothing, and a single release lets go.
    if (m_fd >= 0)
        return;
    const int fd = open();
    if (fd == kNotAFile)
        throw ERegistryError(notAFileLine());
    if (fd < 0) {
        const int error = errno;
        struct stat st;
        // Without a prefix folder this returns with no lock held and m_fd still -1; any other
        // failure to open is thrown.
        if (error == ENOENT && ::stat(QFile::encodeName(m_prefix).constData(), &st) != 0)
            return;
        throw ERegistryError(failureLine(error));
    }
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        // flock has no timeout of its own, so it is tried without blocking and repeated. Even a
        // zero timeout gets one try.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || deadline.hasExpired())
            break;
        // Sleeps 20 ms at most and less near the end: with 7 ms left, 7. The lower bound of 1
        // keeps the loop from spinning.
        QThread::msleep(ulong(std::clamp<qint64>(deadline.remainingTime(), 1, 20)));
    }
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
        throw ERegistryError(busyLine(m_prefix, timeout));
    throw ERegistryError(failureLine(error));
}

QString TWinePrefixLock::failureLine(int error) const
{
    return QStringLiteral("Could not lock the file %1, which keeps other installers out of the registry meanwhile: "
                          "%2; the registry was left as it was.")
        .arg(fileName(), QString::fromLocal8Bit(std::strerror(error)));
}

QString TWinePrefixLock::notAFileLine() const
{
    return QStringLiteral("Could not lock the file %1, which keeps other installers out of the registry meanwhile: "
                          "it is not a regular file (remove it, and the installer makes a new one); the registry "
                          "was left as it was.")
        .arg(fileName());
}

void TWinePrefixLock::release()
{
    // Makes a repeated release harmless, such as the destructor's after an explicit one.
    if (m_fd < 0)
        return;
    // Closing it lets go of the lock.
    ::close(m_fd);
    m_fd = -1;
}
