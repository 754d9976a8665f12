/*
 * Prepares text for storage and restores it: cuts it without splitting a surrogate pair, replaces
 * surrogates that UTF-8 can't carry, and swaps line breaks for markers so that a value stays on
 * one line. Encoding and decoding share the marker constants, so a change to one of them leaves
 * values already stored undecoded.
 */
#include "StoredText.h"

#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarveno {

namespace {

// Every marker starts alike, so one search finds whether a value holds any.
const QString kCrLfMarker = QStringLiteral("_NEXTLINESEPARATORCR_");
const QString kLfMarker = QStringLiteral("_NEXTLINESEPARATORLF_");
const QString kCrMarker = QStringLiteral("_NEXTLINESEPARATORCRONLY_");
const QString kMarkerStart = QStringLiteral("_NEXTLINESEPARATOR");
// The same start as bytes, for values not yet decoded; it must match kMarkerStart, or raw values
// would keep their markers.
constexpr std::string_view kMarkerStartBytes = "_NEXTLINESEPARATOR";

} // namespace

qsizetype StoredTextLength(QStringView text, qsizetype limit)
{
    if (text.size() <= limit)
        return text.size();
    // If the cut falls inside a pair, the whole pair goes: with limit 5, a high surrogate at 4 and
    // its low half at 5 give 4. Since the text is longer than the limit, text[limit] exists.
    if (limit > 0 && text[limit - 1].isHighSurrogate() && text[limit].isLowSurrogate())
        return limit - 1;
    return limit;
}

bool HasLoneSurrogate(QStringView text)
{
    const char16_t *u = text.utf16();
    const qsizetype n = text.size();
    // Most texts hold no surrogate at all: one pass without a branch, eight
    // units at a time where the processor can.
    bool any = false;
    qsizetype i = 0;
#if defined(__SSE2__)
    // The top five bits are the same for all surrogates: 0xDC00 & 0xF800 is 0xD800, while 0xE000
    // stays 0xE000.
    const __m128i mask = _mm_set1_epi16(short(0xF800)), surrogate = _mm_set1_epi16(short(0xD800));
    __m128i seen = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + i));
        seen = _mm_or_si128(seen, _mm_cmpeq_epi16(_mm_and_si128(v, mask), surrogate));
    }
    any = _mm_movemask_epi8(seen) != 0;
#endif
    // Takes the last units, up to seven after the vector loop, or the whole text without SSE2.
    for (; i < n; ++i)
        any |= (u[i] & 0xF800) == 0xD800;
    if (!any)
        return false;
    // Some surrogate was seen; this slower pass tells proper pairs, which it steps over, from lone
    // halves.
    for (qsizetype i = 0; i < n; ++i) {
        if (QChar::isHighSurrogate(u[i]) && i + 1 < n && QChar::isLowSurrogate(u[i + 1]))
            ++i;
        else if (QChar::isSurrogate(u[i]))
            return true;
    }
    return false;
}

QString ReplaceLoneSurrogates(QStringView text)
{
    // Works on a copy, and swaps one unit for one, so the length and the pairs' positions stay the
    // same.
    QString out = text.toString();
    char16_t *u = reinterpret_cast<char16_t *>(out.data());
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (QChar::isHighSurrogate(u[i]) && i + 1 < n && QChar::isLowSurrogate(u[i + 1]))
            ++i;
        else if (QChar::isSurrogate(u[i]))
            u[i] = QChar::ReplacementCharacter;
    }
    return out;
}

QByteArray StoredTextUtf8(QStringView text)
{
    return HasLoneSurrogate(text) ? ReplaceLoneSurrogates(text).toUtf8() : text.toUtf8();
}

QString EncodeLineBreaks(QStringView text)
{
    QString out;
    out.reserve(text.size() + 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            // A CR LF pair becomes one marker and its LF is skipped; "\r\r\n" thus gives the lone
            // CR marker, then the pair's.
            const bool pair = i + 1 < text.size() && text[i + 1] == QLatin1Char('\n');
            out += pair ? kCrLfMarker : kCrMarker;
            i += pair ? 1 : 0;
        } else if (c == QLatin1Char('\n')) {
            out += kLfMarker;
        } else {
            out += c;
        }
    }
    return out;
}

QString DecodeLineBreaks(QString text)
{
    qsizetype at = text.indexOf(kMarkerStart);
    if (at < 0)
        return text;
    const QStringView v(text);
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (; at >= 0; at = text.indexOf(kMarkerStart, from)) {
        out += v.sliced(from, at - from);
        const QStringView rest = v.sliced(at);
        // The underscore after CR keeps this marker from matching the CRONLY one, so the order of
        // the tests doesn't matter.
        if (rest.startsWith(kCrLfMarker)) {
            out += QLatin1StringView("\r\n");
            from = at + kCrLfMarker.size();
        } else if (rest.startsWith(kLfMarker)) {
            out += QLatin1Char('\n');
            from = at + kLfMarker.size();
        } else if (rest.startsWith(kCrMarker)) {
            out += QLatin1Char('\r');
            from = at + kCrMarker.size();
        } else {
            // Not a known marker: the start is kept as text and the search resumes behind it, so
            // the loop moves on.
            out += kMarkerStart;
            from = at + kMarkerStart.size();
        }
    }
    out += v.sliced(from);
    return out;
}

bool HoldsLineBreak(QStringView text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

bool HoldsLineBreakMarker(const char *bytes, qsizetype n)
{
    return n >= qsizetype(kMarkerStartBytes.size())
           && std::string_view(bytes, std::size_t(n)).find(kMarkerStartBytes) != std::string_view::npos;
}

} // namespace tarveno
