/*
 * Tells whether a server runs for a prefix by the traces it keeps, without starting one.
 * isRunning() has serverDir() build the folder name from the prefix's stat data, asks about the
 * lock file there, and turns to the socket only when the lock cannot be queried. Nothing is
 * cached, so each call looks afresh.
 */
#include "WineServerProbe.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

TWineServerSocketProbe::TWineServerSocketProbe(QString root) : m_root(std::move(root)) {}

QString TWineServerSocketProbe::defaultRoot()
{
    return QStringLiteral("/tmp/.wine-%1").arg(uint(::getuid()));
}

QString TWineServerSocketProbe::serverDir(const QString &prefixDir) const
{
    struct stat st;
    if (::stat(QFile::encodeName(prefixDir).constData(), &st) != 0)
        return QString();
    // Device 2050 and inode 255 give "server-802-ff".
    return m_root + QStringLiteral("/server-%1-%2").arg(qulonglong(st.st_dev), 0, 16).arg(qulonglong(st.st_ino), 0, 16);
}

bool TWineServerSocketProbe::isRunning(const QString &prefixDir)
{
    const QString dir = serverDir(prefixDir);
    if (dir.isEmpty())
        return false;
    // The server holds a write lock on its lock file while it runs.
    const QByteArray lock = QFile::encodeName(dir + QStringLiteral("/lock"));
    const int fd = ::open(lock.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct flock fl;
        std::memset(&fl, 0, sizeof fl);
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0;
        fl.l_len = 0;
        // F_GETLK takes no lock; it sets l_type to F_UNLCK when no other process's lock is in the
        // way.
        const int r = ::fcntl(fd, F_GETLK, &fl);
        ::close(fd);
        if (r == 0)
            return fl.l_type != F_UNLCK;
    }
    // No lock to ask: a socket that accepts a connection has a server.
    const QByteArray socketPath = QFile::encodeName(dir + QStringLiteral("/socket"));
    struct sockaddr_un addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // ">=" leaves room for the terminating zero that memset put there.
    if (size_t(socketPath.size()) >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, socketPath.constData(), size_t(socketPath.size()));
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    const int r = ::connect(s, reinterpret_cast<const sockaddr *>(&addr), sizeof addr);
    // Saved at once, because close() may change errno.
    const int err = errno;
    ::close(s);
    // EAGAIN means a listener whose queue is full, so a server is there.
    return r == 0 || err == EAGAIN;
}
