#pragma once

#include "tarveno_export.h"
// Writing a file so that it is replaced in one step, and reading one with
// limits, for files whose names come from outside (plans and their
// pictures).
//
// TAtomicFile writes a new content for `target`: a temporary file is made in
// the target's folder, the content goes there, and commit() renames it over
// the target. Readers see the old file or the new one, never a mix; two
// writers at once each write their own temporary file, and the last rename
// wins. A failed or abandoned write removes its temporary file and leaves
// the target as it was.
//
// The temporary file is unnamed where the file system can make one
// (O_TMPFILE): a process killed while it writes leaves nothing behind. At
// commit() it is linked under a unique name ".<name>.<random>.tmp" and at
// once renamed over the target. Elsewhere it is created under such a name
// from the start, exclusively (O_CREAT | O_EXCL, so a link planted under
// its name is never followed). While a temporary file is written it is
// locked (flock), and every open() removes what killed writes left:
// temporary files of that pattern for the same target that are regular
// files of this user's, unchanged for kStaleSeconds and not locked.
//
// The target itself:
//  - a symbolic link is followed to the file it names (kFollowLinks), so the
//    link stays and its file gets the content, or refused (kRefuseLinks);
//  - an existing target must be a regular file the process may write (a
//    file without any write bit counts as read-only also for a super-user);
//    its permission bits, and where the process may, its owner and group,
//    are given to the new file;
//  - a new file gets 0666 less the umask, as a plain create would.
//
// Every error names the target (not the temporary file) and gives the
// system's reason ("Permission denied", "No space left on device", ...).
// Not thread-safe; one object writes one file once.

#include <QByteArray>
#include <QString>

namespace tarveno {

class TARVENO_EXPORT TAtomicFile {
public:
    enum TLinkPolicy { kFollowLinks, kRefuseLinks };

    TAtomicFile(const QString &target, TLinkPolicy links);
    // Removes the temporary file unless committed.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile &) = delete;
    TAtomicFile &operator=(const TAtomicFile &) = delete;

    // Checks the target and creates the temporary file; false with
    // errorString() when the target may not be written.
    bool open();
    // False with errorString() when the data could not be written.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &data) { return write(data.constData(), data.size()); }
    // Appends `size` bytes of the open file `fd` from `offset` (in the kernel
    // where it can); false with errorString() when they could not be read or
    // written.
    bool copyFrom(int fd, qint64 offset, qint64 size);
    // Flushes the temporary file to the disk and renames it over the target;
    // false with errorString() (the target then is as it was).
    bool commit();
    // Removes the temporary file; the target stays as it was.
    void cancel();

    // For a writer that opens files by name (a printer): a name for the open
    // temporary file, to write (and read back) its content before commit().
    // Where the system has /proc, the name of the open descriptor itself, so
    // that a file put under the temporary name meanwhile is not the one
    // written; else the temporary file's name. Empty unless open.
    QString writerPath() const;

    // The file the content goes to (the link's file for a followed link).
    const QString &target() const { return FTarget; }

    // A temporary file older than this (by its last change) and not locked
    // is what a killed write left: 5 minutes, far longer than a save writes
    // without a pause.
    static constexpr int kStaleSeconds = 300;
    // Removes the temporary files of `target`'s pattern that are regular
    // files of this user's, unchanged for `olderThanSeconds` and not locked
    // by a writer; answers how many were removed. open() calls it.
    static int removeStaleTemporaryFiles(const QString &target, int olderThanSeconds);
    // "<what failed>: <the system's reason>", or empty.
    const QString &errorString() const { return FError; }

private:
    bool fail(const QString &what, int err);
    bool fail(const QString &what);

    QString FRequested;
    QString FTarget;
    QString FStem; // the folder and ".<name>." of temporary names
    QString FTemp; // the temporary file's name; empty while it is unnamed
    QString FError;
    TLinkPolicy FLinks;
    int FFd = -1;
    bool FExisted = false;
    unsigned FMode = 0;
    unsigned FUid = 0, FGid = 0;
};

// An unnamed file for scratch data in `folder` (O_TMPFILE, readable and
// writable by this process only; gone when it is closed), or -1 when the
// folder's file system cannot make one. The caller closes it.
TARVENO_EXPORT int OpenScratchFile(const QString &folder);

// Reading a file named from outside: only a regular file is read (a FIFO, a
// device or a folder would block, never end or make no sense), and only up
// to `maxSize` bytes. The file is opened without blocking and checked on the
// open descriptor, so it cannot be swapped between the check and the read.
// Answers false with `why` ("not a regular file (a FIFO)", "N bytes, larger
// than the M bytes a file may have" when the open file is too large, "larger
// than M bytes" when it grew past that while read, or the system's reason
// such as "No such file or directory");
// `missing` is set when the file does not exist.
TARVENO_EXPORT bool ReadRegularFile(const QString &path, qint64 maxSize, QByteArray &content, QString &why, bool *missing = nullptr);
// The checks of ReadRegularFile without the read: a descriptor open for
// blocking reads of the regular file (the caller closes it), or -1 with `why`
// and `missing` as ReadRegularFile sets them. The size is checked when the
// file is opened; a reader that reads on must stop at maxSize itself.
TARVENO_EXPORT int OpenRegularFile(const QString &path, qint64 maxSize, QString &why, bool *missing = nullptr);

} // namespace tarveno
