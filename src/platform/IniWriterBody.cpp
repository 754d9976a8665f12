/*
 * Collects bytes in a buffer and, when a scratch file is open, writes the buffer out as it fills.
 * An offset below onDisk lies in the file, one from onDisk on in the buffer, so a read may need
 * both. The first error text is kept until close().
 */
#include "IniWriterBody.h"

#include "AtomicFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace IniDetail {

void Body::useFileIn(const QString &folder)
{
    if (fd < 0 && size() == 0)
        fd = OpenScratchFile(folder);
}

bool Body::makeRoom(qsizetype n)
{
    // With a file, the buffer is emptied first and grows just when the request is larger than its
    // whole capacity.
    if (fd >= 0 && used > 0 && !spill())
        return false;
    if (used + n > cap)
        grow(used + n);
    return true;
}

bool Body::read(qint64 offset, qsizetype n, char *out)
{
    // With 100 bytes on disk and 50 held, reading 20 from offset 90 takes 10 here and 10 from the
    // buffer's start. pread leaves the file position alone, so later writes still append.
    while (n > 0 && offset < onDisk) {
        const ssize_t got = ::pread(fd, out, std::size_t(std::min<qint64>(n, onDisk - offset)), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return fail(got < 0 ? errno : EIO);
        out += got;
        offset += got;
        n -= got;
    }
    if (n > 0)
        std::memcpy(out, buf.get() + (offset - onDisk), std::size_t(n));
    return true;
}

bool Body::copyTo(TAtomicFile &file, qint64 offset, qint64 n)
{
    if (fd >= 0) {
        // copyFrom reads from the descriptor, so the held bytes must be in the file first.
        if (used > 0 && !spill())
            return false;
        return file.copyFrom(fd, offset, n);
    }
    return file.write(buf.get() + offset, n);
}

bool Body::appendTo(QByteArray &out, qint64 offset, qint64 n)
{
    const qsizetype at = out.size();
    out.resize(at + qsizetype(n));
    return read(offset, qsizetype(n), out.data() + at);
}

void Body::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    onDisk = used = 0;
    why.clear();
}

bool Body::fail(int err)
{
    if (why.isEmpty())
        why = QStringLiteral("writing: ") + QString::fromLocal8Bit(std::strerror(err));
    return false;
}

bool Body::spill()
{
    qsizetype done = 0;
    while (done < used) {
        const ssize_t n = ::write(fd, buf.get() + done, std::size_t(used - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : EIO);
        done += n;
    }
    onDisk += used;
    used = 0;
    return true;
}

void Body::grow(qsizetype need)
{
    // Doubling keeps repeated appends cheap: in memory, a full 64 KiB buffer that needs one more
    // byte becomes 128 KiB.
    const qsizetype size = std::max({need, cap * 2, fd >= 0 ? kBlock : qsizetype(64) << 10});
    auto grown = std::make_unique_for_overwrite<char[]>(std::size_t(size));
    if (used > 0)
        std::memcpy(grown.get(), buf.get(), std::size_t(used));
    buf = std::move(grown);
    cap = size;
}

} // namespace IniDetail
