#pragma once

// What TIniFile::UpdateFile writes the content through: the lines are
// converted to UTF-8 as they are put and go to the new file in chunks, so a
// large content never exists twice in memory; and the one error that
// every write of an INI file raises.
//
// An Output writes to a TAtomicFile it does not own, on the caller's
// thread; it is used for one file.

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <cstring>

class TAtomicFile;

namespace IniDetail {

struct Entry;

// Raises EInOutError: "Cannot write the file \"name\": " and the reason.
[[noreturn]] void raiseWriteError(const QString &fileName, const QString &reason);

class Output {
public:
    static constexpr qsizetype kChunk = 1 << 20;
    explicit Output(TAtomicFile &file);

    void put(const char *s, qsizetype n)
    {
        std::memcpy(room(n), s, std::size_t(n));
        length += n;
    }
    void put(char c)
    {
        *room(1) = c;
        ++length;
    }
    void put(QLatin1StringView ascii) { put(ascii.data(), ascii.size()); }
    // UTF-8, a lone surrogate as U+FFFD.
    void put(QStringView s)
    {
        char *out = room(s.size());
        const char16_t *u = s.utf16();
        qsizetype i = 0;
        for (; i < s.size() && u[i] < 0x80; ++i)
            out[i] = char(u[i]);
        length += i;
        if (i < s.size())
            putUtf8(s.sliced(i));
    }
    // The value as it appears in the file, so that reading gives it back.
    void putValue(const Entry &e);

    // True once a chunk's worth is waiting to be flushed.
    bool full() const { return length >= kChunk; }
    // False, with the file's error, when the write failed.
    bool flush();

private:
    char *room(qsizetype n)
    {
        if (length + n > buffer.size())
            grow(n);
        return buffer.data() + length;
    }
    void grow(qsizetype n);
    void putUtf8(QStringView s);

    TAtomicFile &file;
    QByteArray buffer;
    qsizetype length = 0;
};

} // namespace IniDetail
