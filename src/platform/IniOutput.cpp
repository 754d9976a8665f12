/*
 * Gathers encoded text in a growing buffer that flush() hands to the file. Values held as raw
 * bytes on one line are copied with at most quotes added, while the others get their written form
 * from fileForm() first.
 */
#include "IniOutput.h"

#include "AtomicFile.h"
#include "Exceptions.h"
#include "IniLines.h"
#include "IniValue.h"
#include "StoredText.h"

#include <algorithm>

namespace IniDetail {

void raiseWriteError(const QString &fileName, const QString &reason)
{
    throw EInOutError(QStringLiteral("Cannot write the file \"%1\": %2").arg(fileName, reason));
}

Output::Output(TAtomicFile &file) : file(file)
{
    buffer.resize(kChunk + 4096);
}

void Output::grow(qsizetype n)
{
    // With 200 bytes of buffer, 100 used and 1000 to add, doubling is not enough and the size
    // becomes 1100.
    buffer.resize(std::max(buffer.size() * 2, length + n));
}

void Output::putUtf8(QStringView s)
{
    const QByteArray rest = StoredTextUtf8(s);
    put(rest.constData(), rest.size());
}

bool Output::flush()
{
    // On failure `length` is kept, so the pending bytes are not dropped.
    if (length > 0 && !file.write(buffer.constData(), length))
        return false;
    length = 0;
    return true;
}

void Output::putValue(const Entry &e)
{
    if (e.raw() && !std::memchr(e.rawData, '\r', std::size_t(e.rawLength))
        && !std::memchr(e.rawData, '\n', std::size_t(e.rawLength))) {
        // Bytes as they were read (the markers still in place) or an ASCII
        // value on one line; only quotes need adding.
        const bool quote = needsQuotesAscii(e.rawData, e.rawLength);
        if (quote)
            put('"');
        put(e.rawData, e.rawLength);
        if (quote)
            put('"');
        return;
    }
    const QString latin1 = e.raw() ? QString::fromLatin1(e.rawData, e.rawLength) : QString();
    QString encoded;
    bool quote = false;
    // `v` may view `latin1` or `encoded`, so both must outlive the put() below.
    const QStringView v = fileForm(e.raw() ? QStringView(latin1) : QStringView(e.value), encoded, quote);
    if (quote)
        put('"');
    put(v);
    if (quote)
        put('"');
}

} // namespace IniDetail
