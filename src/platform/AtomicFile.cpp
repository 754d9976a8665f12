#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <QDir>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarveno {

namespace {

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// What a file is, for messages.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

// "<stem><random>.tmp": the name of a temporary file for the target whose
// names start with `stem` (".<name>.").
QString temporaryName(const QString &stem)
{
    return stem + QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral(".tmp");
}

// Whether `name` (a file name without folder) is one temporaryName gives
// for `stemName` (".<name>.").
bool isTemporaryName(const QString &name, const QString &stemName)
{
    if (!name.startsWith(stemName) || !name.endsWith(QLatin1String(".tmp")))
        return false;
    const QStringView random = QStringView(name).sliced(stemName.size(), name.size() - stemName.size() - 4);
    if (random.isEmpty() || random.size() > 13) // 2^64 in base 36
        return false;
    for (const QChar c : random)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
            return false;
    return true;
}

} // namespace

int TAtomicFile::removeStaleTemporaryFiles(const QString &target, int olderThanSeconds)
{
    const QFileInfo fi(target);
    const QString stemName = QStringLiteral(".") + fi.fileName() + QLatin1Char('.');
    const QDir folder(fi.absolutePath());
    const QStringList names =
        folder.entryList(QStringList{stemName + QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    for (const QString &name : names) {
        if (!isTemporaryName(name, stemName))
            continue;
        const QByteArray path = encoded(folder.filePath(name));
        // Only a regular file of this user's that nobody has written lately
        // and no writer holds (a save holds its file locked until it is
        // renamed): what a killed save left.
        struct stat ls {};
        if (::lstat(path.constData(), &ls) != 0 || !S_ISREG(ls.st_mode) || ls.st_uid != ::geteuid() ||
            now - ls.st_mtime < olderThanSeconds)
            continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_ino == ls.st_ino &&
            st.st_dev == ls.st_dev && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

TAtomicFile::TAtomicFile(const QString &target, TLinkPolicy links) : FRequested(target), FTarget(target), FLinks(links)
{
}

TAtomicFile::~TAtomicFile()
{
    cancel();
}

bool TAtomicFile::fail(const QString &what, int err)
{
    FError = what + QStringLiteral(": ") + systemError(err);
    cancel();
    return false;
}

bool TAtomicFile::fail(const QString &what)
{
    FError = what;
    cancel();
    return false;
}

bool TAtomicFile::open()
{
    FError.clear();
    if (FRequested.isEmpty())
        return fail(QStringLiteral("no file name"));
    FTarget = QFileInfo(FRequested).absoluteFilePath();

    // Follow a chain of links to the file it names (a link to a link to a
    // missing file names that missing file).
    for (int hops = 0;; ++hops) {
        struct stat ls {};
        if (::lstat(encoded(FTarget).constData(), &ls) != 0 || !S_ISLNK(ls.st_mode))
            break;
        if (FLinks == kRefuseLinks)
            return fail(QStringLiteral("is a symbolic link (refused)"));
        if (hops >= 32)
            return fail(QStringLiteral("resolving the link"), ELOOP);
        const QString next = QFileInfo(FTarget).symLinkTarget();
        if (next.isEmpty())
            return fail(QStringLiteral("resolving the link"), EINVAL);
        FTarget = next;
    }

    struct stat st {};
    if (::stat(encoded(FTarget).constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return fail(kindOf(st.st_mode));
        // No write bit at all is read-only even for a super-user, whom the
        // access check lets through.
        if ((st.st_mode & 0222) == 0)
            return fail(QStringLiteral("the file is read-only"), EACCES);
        if (::access(encoded(FTarget).constData(), W_OK) != 0)
            return fail(QStringLiteral("the file may not be written"), errno);
        FExisted = true;
        FMode = st.st_mode & 07777;
        FUid = st.st_uid;
        FGid = st.st_gid;
    } else if (errno != ENOENT) {
        return fail(QStringLiteral("cannot examine the file"), errno);
    }

    const QFileInfo fi(FTarget);
    FStem = fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QLatin1Char('.');
    // A new file is created with the permissions a plain create would give;
    // an existing one's are set before the rename, and until then no one
    // else may read the content.
    const mode_t createMode = FExisted ? 0600 : 0666;
#ifdef O_TMPFILE
    // Unnamed where the file system can: a write killed before commit then
    // leaves nothing behind. Otherwise (or when it fails) a named file.
    FFd = ::open(encoded(fi.absolutePath()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode);
#endif
    for (int attempt = 0; FFd < 0 && attempt < 100; ++attempt) {
        const QString candidate = temporaryName(FStem);
        const int fd = ::open(encoded(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              createMode);
        if (fd >= 0) {
            FFd = fd;
            FTemp = candidate;
        } else if (errno != EEXIST) {
            return fail(QStringLiteral("cannot create a file in its folder"), errno);
        }
    }
    if (FFd < 0)
        return fail(QStringLiteral("cannot create a file in its folder"), EEXIST);
    // Held until the rename: it tells the clean-up below that this file is
    // being written.
    ::flock(FFd, LOCK_EX | LOCK_NB);
    removeStaleTemporaryFiles(FTarget, kStaleSeconds);
    return true;
}

QString TAtomicFile::writerPath() const
{
    if (FFd < 0)
        return QString();
    const QString self = QStringLiteral("/proc/self/fd/%1").arg(FFd);
    struct stat viaProc {}, open {};
    if (::stat(encoded(self).constData(), &viaProc) == 0 && ::fstat(FFd, &open) == 0 && viaProc.st_dev == open.st_dev
        && viaProc.st_ino == open.st_ino)
        return self;
    return FTemp;
}

bool TAtomicFile::write(const char *data, qint64 size)
{
    if (FFd < 0)
        return fail(QStringLiteral("the file is not open"));
    while (size > 0) {
        const ssize_t n = ::write(FFd, data, std::size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(QStringLiteral("writing"), errno);
        }
        if (n == 0)
            return fail(QStringLiteral("writing"), EIO);
        data += n;
        size -= n;
    }
    return true;
}

bool TAtomicFile::copyFrom(int fd, qint64 offset, qint64 size)
{
    if (FFd < 0)
        return fail(QStringLiteral("the file is not open"));
    off_t from = off_t(offset);
    bool inKernel = true;
    while (size > 0) {
        if (inKernel) {
            const ssize_t n = ::copy_file_range(fd, &from, FFd, nullptr, std::size_t(size), 0);
            if (n > 0) {
                size -= n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                return fail(QStringLiteral("writing"), errno);
            inKernel = false; // not offered here (or the source ended): copy through memory
        }
        char buf[1 << 16];
        const ssize_t got = ::pread(fd, buf, std::size_t(std::min<qint64>(size, qint64(sizeof buf))), from);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return fail(QStringLiteral("reading"), got < 0 ? errno : EIO);
        if (!write(buf, got))
            return false;
        from += got;
        size -= got;
    }
    return true;
}

bool TAtomicFile::commit()
{
    if (FFd < 0)
        return fail(QStringLiteral("the file is not open"));
    if (FExisted) {
        // The owner first: changing it may clear set-id bits, which the mode
        // then restores.
        if (::fchown(FFd, FUid, FGid) != 0) {
            // Not permitted for others' files; the content is what matters.
        }
        if (::fchmod(FFd, FMode) != 0)
            return fail(QStringLiteral("keeping the permissions"), errno);
    }
    if (::fsync(FFd) != 0)
        return fail(QStringLiteral("writing"), errno);
    // An unnamed file gets a name of its own first (a link cannot replace
    // the target), for the moment until the rename.
    for (int attempt = 0; FTemp.isEmpty(); ++attempt) {
        if (attempt == 100)
            return fail(QStringLiteral("replacing the file"), EEXIST);
        const QString candidate = temporaryName(FStem);
        const QByteArray proc = "/proc/self/fd/" + QByteArray::number(FFd);
        int r = ::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, encoded(candidate).constData(), AT_SYMLINK_FOLLOW);
#ifdef AT_EMPTY_PATH
        if (r != 0 && errno == ENOENT) // no /proc
            r = ::linkat(FFd, "", AT_FDCWD, encoded(candidate).constData(), AT_EMPTY_PATH);
#endif
        if (r == 0)
            FTemp = candidate;
        else if (errno != EEXIST)
            return fail(QStringLiteral("replacing the file"), errno);
    }
    // Renamed while it is still open and locked, so that no clean-up takes
    // it meanwhile.
    if (::rename(encoded(FTemp).constData(), encoded(FTarget).constData()) != 0)
        return fail(QStringLiteral("replacing the file"), errno);
    FTemp.clear();
    const int fd = FFd;
    FFd = -1;
    ::close(fd); // the content is on the disk already (fsync)
    return true;
}

void TAtomicFile::cancel()
{
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
    if (!FTemp.isEmpty()) {
        ::unlink(encoded(FTemp).constData());
        FTemp.clear();
    }
}

int OpenScratchFile(const QString &folder)
{
#ifdef O_TMPFILE
    return ::open(encoded(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#else
    (void)folder;
    return -1;
#endif
}

int OpenRegularFile(const QString &path, qint64 maxSize, QString &why, bool *missing)
{
    why.clear();
    if (missing)
        *missing = false;
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (missing)
            *missing = errno == ENOENT;
        why = systemError(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        why = systemError(errno);
    else if (!S_ISREG(st.st_mode))
        why = QStringLiteral("not a regular file (%1)").arg(kindOf(st.st_mode));
    else if (st.st_size > maxSize)
        why = QStringLiteral("%1 bytes, larger than the %2 bytes a file may have").arg(qint64(st.st_size)).arg(maxSize);
    if (!why.isEmpty()) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool ReadRegularFile(const QString &path, qint64 maxSize, QByteArray &content, QString &why, bool *missing)
{
    content.clear();
    const int fd = OpenRegularFile(path, maxSize, why, missing);
    if (fd < 0)
        return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = systemError(errno);
        return false;
    }
    // The size may change while reading; never read more than the limit.
    content.resize(qsizetype(st.st_size));
    qint64 have = 0;
    for (;;) {
        if (have == content.size()) {
            if (have >= maxSize + 1)
                break;
            content.resize(qsizetype(std::min<qint64>(maxSize + 1, std::max<qint64>(have * 2, have + 65536))));
        }
        const ssize_t n = ::read(fd, content.data() + have, std::size_t(content.size() - have));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            why = systemError(errno);
            content.clear();
            return false;
        }
        if (n == 0)
            break;
        have += n;
    }
    if (have > maxSize) {
        why = QStringLiteral("larger than %1 bytes").arg(maxSize);
        content.clear();
        return false;
    }
    content.resize(qsizetype(have));
    return true;
}

} // namespace tarveno
