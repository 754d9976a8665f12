/*
 * Swaps a set of files for new versions in three passes over m_files, so that no original is
 * touched until each new version is written and synced. run() sends the entries through writeNew,
 * syncNew and replaceBy, and an entry's fd and name carry its state between them: an empty name
 * means there is nothing to unlink. add() and keepOwnerAndMode() have to come before run(), since
 * writeNew applies the stored owner and mode. The destructor closes and unlinks what is still
 * pending.
 */
#include "WineRegistryReplacement.h"

#include "InstallerRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    size_t left = size_t(bytes.size());
    // write() may take only part of the bytes: if it takes 4096 of 10000, p moves on and 5904
    // remain.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

} // namespace

QString TRegistryReplacement::targetOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // Empty for a link whose target does not exist; the link's own path is answered then.
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty())
            return target;
    }
    return path;
}

QString TRegistryReplacement::NewFile::folder() const
{
    // The new file is made in the original's own folder, because rename() cannot move a file
    // across file systems.
    return QFileInfo(path).absolutePath();
}

QString TRegistryReplacement::NewFile::base() const
{
    return QFileInfo(path).fileName();
}

void TRegistryReplacement::NewFile::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void TRegistryReplacement::NewFile::abandon()
{
    close();
    // A file without a name needs no unlink: it vanishes with its last descriptor.
    if (!name.isEmpty())
        ::unlink(encoded(name).constData());
    name.clear();
}

TRegistryReplacement::~TRegistryReplacement()
{
    for (NewFile &f : m_files)
        f.abandon();
}

void TRegistryReplacement::add(const QString &path, QByteArray bytes, QByteArray original)
{
    NewFile f;
    f.path = path;
    f.bytes = std::move(bytes);
    f.original = std::move(original);
    m_files.push_back(std::move(f));
}

void TRegistryReplacement::keepOwnerAndMode(std::size_t file, const struct stat &original)
{
    NewFile &f = m_files[file];
    f.owner = original.st_uid;
    f.group = original.st_gid;
    // Drops the file type bits: 0100644 becomes 0644.
    f.mode = original.st_mode & 07777;
}

// Writes the new file without a name where the file system allows it, so
// that a process killed before the replacement leaves nothing behind; gives
// it the original's owner and mode. Throws ERegistryError.
void TRegistryReplacement::writeNew(NewFile &f)
{
    f.fd = ::open(encoded(f.folder()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (f.fd < 0) {
        // For system.reg the pattern is ".system.reg.XXXXXX"; mkostemp fills in the X's in place,
        // so the real name is read from the pattern afterwards.
        QByteArray pattern = encoded(f.folder() + QStringLiteral("/.") + f.base() + QStringLiteral(".XXXXXX"));
        f.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (f.fd < 0)
            throw ERegistryError(QStringLiteral("Could not write the registry file %1: %2.").arg(f.path, systemError(errno)));
        f.name = QFile::decodeName(pattern);
    }
    if (!writeAll(f.fd, f.bytes))
        throw ERegistryError(QStringLiteral("Could not write the registry file %1: %2.").arg(f.path, systemError(errno)));
    // The owner first: a change of owner clears set-id bits of the mode.
    struct stat st;
    // fchown is skipped when owner and group already fit, as an ordinary user may not give files
    // away.
    if (::fstat(f.fd, &st) == 0 && (st.st_uid != f.owner || st.st_gid != f.group) && ::fchown(f.fd, f.owner, f.group) != 0)
        throw ERegistryError(QStringLiteral("Could not give the new registry file the owner of %1: %2.")
                                 .arg(f.path, systemError(errno)));
    if (::fchmod(f.fd, f.mode) != 0)
        throw ERegistryError(QStringLiteral("Could not give the new registry file the mode of %1: %2.")
                                 .arg(f.path, systemError(errno)));
}

void TRegistryReplacement::syncNew(NewFile &f)
{
    // Without this, a crash after the rename could leave the original's name on a file whose data
    // never reached the disk.
    if (::fsync(f.fd) != 0)
        throw ERegistryError(QStringLiteral("Could not write the registry file %1 to disk: %2.").arg(f.path, systemError(errno)));
}

// Names the new file in its folder (when it has no name yet) and renames it
// over the original, which is atomic. Throws ERegistryError.
void TRegistryReplacement::replaceBy(NewFile &f)
{
    if (f.name.isEmpty()) {
        // linkat follows this link to the open file and gives it a name. The rename below needs
        // one, and linkat itself refuses to overwrite an existing file.
        const QByteArray proc = "/proc/self/fd/" + QByteArray::number(f.fd);
        // A taken name (EEXIST) gets a new random suffix, until the 102nd failure in a row gives
        // up; other errors give up at once.
        for (int attempt = 0; f.name.isEmpty(); ++attempt) {
            const QString name = f.folder() + QStringLiteral("/.") + f.base() + QLatin1Char('.')
                               + QString::number(QRandomGenerator::global()->generate(), 36);
            if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, encoded(name).constData(), AT_SYMLINK_FOLLOW) == 0)
                f.name = name;
            else if (errno != EEXIST || attempt > 100)
                throw ERegistryError(QStringLiteral("Could not write the registry file %1: %2.").arg(f.path, systemError(errno)));
        }
    }
    if (::rename(encoded(f.name).constData(), encoded(f.path).constData()) != 0)
        throw ERegistryError(QStringLiteral("Could not replace the registry file %1: %2.").arg(f.path, systemError(errno)));
    // The temporary name is gone; clearing it keeps abandon() from unlinking whatever bears that
    // name later.
    f.name.clear();
    f.close();
}

// The folder's entries (the renames) on disk too. The files are in place
// whatever it answers, so it is no reason to report a failure.
void TRegistryReplacement::syncFolder(const QString &folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void TRegistryReplacement::run(const Hook &hook)
{
    auto step = [&](Step s, std::size_t file) {
        if (hook)
            hook(s, file);
    };
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        step(Step::Write, i);
        writeNew(m_files[i]);
    }
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        step(Step::Sync, i);
        syncNew(m_files[i]);
    }
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        // The hook runs inside the try too, so its ERegistryError rolls back like a failed rename.
        try {
            step(Step::Replace, i);
            replaceBy(m_files[i]);
        } catch (const ERegistryError &e) {
            // Put back the files replaced before this one, as they were.
            QString message = e.message();
            // Entry i itself was not replaced, so a failure at index 2 restores 0 and 1.
            for (std::size_t k = 0; k < i; ++k) {
                // The copy keeps path, owner and mode, and goes through the same three steps with
                // the original's bytes.
                NewFile old = m_files[k];
                old.bytes = old.original;
                old.fd = -1;
                old.name.clear();
                try {
                    writeNew(old);
                    syncNew(old);
                    replaceBy(old);
                } catch (const ERegistryError &again) {
                    // The copy is not in m_files, so the destructor would not clean it up. The
                    // loop still goes on to the other files.
                    old.abandon();
                    message += QLatin1Char(' ') + again.message();
                }
            }
            throw ERegistryError(message);
        }
    }
    QStringList folders;
    for (const NewFile &f : m_files)
        if (!folders.contains(f.folder()))
            folders << f.folder();
    for (const QString &folder : folders)
        syncFolder(folder);
}
