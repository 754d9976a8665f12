#pragma once

// Where the streaming writer's sections go as their bytes are done (the
// body): an unnamed scratch file beside the target, written in blocks of a
// few MiB, or memory where the folder takes no scratch file. Bytes once
// appended stay at their offset, so a section is read back or copied from
// there.
//
// The first error of the scratch file (a full disk) is kept: from then on
// error() says why, and reads and copies answer false. The scratch file
// goes with the body or with close(). Owned by one writer; not thread-safe.

#include <QByteArray>
#include <QString>

#include <cstring>
#include <memory>

class TAtomicFile;

namespace IniDetail {

class Body {
public:
    Body() = default;
    Body(const Body &) = delete;
    Body &operator=(const Body &) = delete;
    ~Body() { close(); }

    // Streams to a scratch file in `folder` from now on; stays in memory
    // when the folder does not take one.
    void useFileIn(const QString &folder);
    bool inFile() const { return fd >= 0; }
    qint64 size() const { return onDisk + used; }
    const QString &error() const { return why; }

    void append(const char *p, qsizetype n)
    {
        if (used + n > cap && !makeRoom(n))
            return;
        std::memcpy(buf.get() + used, p, std::size_t(n));
        used += n;
    }
    void append(char c) { append(&c, 1); }
    // The bytes and a CR LF.
    void appendLine(const char *p, qsizetype n)
    {
        if (used + n + 2 > cap) {
            append(p, n);
            append("\r\n", 2);
            return;
        }
        char *out = buf.get() + used;
        std::memcpy(out, p, std::size_t(n));
        out[n] = '\r';
        out[n + 1] = '\n';
        used += n + 2;
    }

    // Copies [offset, offset + n) of the body to `out`.
    bool read(qint64 offset, qsizetype n, char *out);
    // Writes [offset, offset + n) of the body into `file`.
    bool copyTo(TAtomicFile &file, qint64 offset, qint64 n);
    // Appends [offset, offset + n) of the body to `out`.
    bool appendTo(QByteArray &out, qint64 offset, qint64 n);

    void close();

private:
    static constexpr qsizetype kBlock = qsizetype(4) << 20; // written to the scratch file in blocks of this

    // Room for `n` more bytes: the held bytes written out, or more memory;
    // false when writing failed.
    bool makeRoom(qsizetype n);
    bool fail(int err);
    bool spill();
    void grow(qsizetype need);

    int fd = -1;
    qint64 onDisk = 0;
    std::unique_ptr<char[]> buf;
    qsizetype used = 0, cap = 0;
    QString why;
};

} // namespace IniDetail
