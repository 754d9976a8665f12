/*
 * Converts between QString text and the escaped bytes of a registry line, and holds the small
 * helpers for positions and line ends. escape() works by UTF-16 units and writes ASCII only;
 * unescape() walks the bytes from a position, turns escapes back and gathers raw UTF-8 bytes until
 * they can be decoded. escape() pads its numbers because unescape() reads up to four hex or three
 * octal digits greedily.
 */
#include "WineRegistryText.h"

#include <cstring>

namespace WineRegText {

int skipSpaces(const QByteArray &s, int pos)
{
    while (pos < s.size() && isSpace(s[pos]))
        ++pos;
    return pos;
}

bool startsWith(const QByteArray &s, int pos, const char *prefix)
{
    const int n = int(std::strlen(prefix));
    // The length is tested first, which keeps memcmp inside the array.
    return s.size() - pos >= n && std::memcmp(s.constData() + pos, prefix, size_t(n)) == 0;
}

QByteArray content(const QByteArray &raw)
{
    int n = int(raw.size());
    if (n > 0 && raw[n - 1] == '\n')
        --n;
    // Only one is cut: "a\r\r\n" keeps its first "\r".
    if (n > 0 && raw[n - 1] == '\r')
        --n;
    return raw.left(n);
}

QStringList splitPath(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QByteArray escape(const QString &text, const char *escapes)
{
    // Indexed by the control code: 10 finds 'n', and '.' marks a code written in octal.
    static const char cEscapes[33] = ".......abtnvfr.............e....";
    QByteArray out;
    out.reserve(text.size() + 8);
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        // The range test comes before the cast to char, which would turn U+0141 into 'A'.
        const bool nextIsHex = i + 1 < n && text[i + 1].unicode() < 128 && isHexDigit(char(text[i + 1].unicode()));
        if (c > 127) {
            // U+00E9 before "a" is written \x00e9a; an unpadded \xe9a would be read back as the
            // one unit U+0E9A.
            out += nextIsHex ? QByteArray("\\x") + QByteArray::number(uint(c), 16).rightJustified(4, '0')
                             : QByteArray("\\x") + QByteArray::number(uint(c), 16);
            continue;
        }
        if (c < 32) {
            if (cEscapes[c] != '.') {
                out += '\\';
                out += cEscapes[c];
            } else if (i + 1 < n && text[i + 1] >= QLatin1Char('0') && text[i + 1] <= QLatin1Char('7')) {
                // Code 1 before "7" becomes \0017, as \17 would be read back as code 15.
                out += '\\' + QByteArray::number(uint(c), 8).rightJustified(3, '0');
            } else {
                out += '\\' + QByteArray::number(uint(c), 8);
            }
            continue;
        }
        // c is not 0 here; strchr would match a 0 with the terminator of `escapes`.
        if (c == '\\' || std::strchr(escapes, char(c)))
            out += '\\';
        out += char(c);
    }
    return out;
}

bool unescape(const QByteArray &line, int &pos, char end, QString &out)
{
    out.clear();
    QByteArray pending; // bytes of UTF-8 characters not decoded yet
    auto flush = [&] {
        if (!pending.isEmpty()) {
            out += QString::fromUtf8(pending);
            pending.clear();
        }
    };
    // Working on a copy leaves `pos` untouched on failure, though `out` may then hold part of the
    // text.
    int p = pos;
    const int n = int(line.size());
    while (p < n && line[p] != end) {
        char ch = line[p];
        if (ch == '\\') {
            ++p;
            if (p >= n)
                return false;
            ch = line[p];
            char16_t code = 0;
            bool escaped = true;
            switch (ch) {
            case 'a': code = '\a'; ++p; break;
            case 'b': code = '\b'; ++p; break;
            case 'e': code = 0x1b; ++p; break;
            case 'f': code = '\f'; ++p; break;
            case 'n': code = '\n'; ++p; break;
            case 'r': code = '\r'; ++p; break;
            case 't': code = '\t'; ++p; break;
            case 'v': code = '\v'; ++p; break;
            case 'x':
                ++p;
                if (p >= n || !isHexDigit(line[p])) {
                    code = 'x';
                } else {
                    for (int k = 0; k < 4 && p < n && isHexDigit(line[p]); ++k)
                        code = char16_t(code * 16 + hexValue(line[p++]));
                }
                break;
            case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7':
                for (int k = 0; k < 3 && p < n && line[p] >= '0' && line[p] <= '7'; ++k)
                    code = char16_t(code * 8 + (line[p++] - '0'));
                break;
            default:
                // Goes on to the plain path below, so \" adds a quote without ending the string.
                escaped = false; // the character itself
                break;
            }
            if (escaped) {
                // Bytes gathered before the escape have to go out first, or the characters would
                // change order.
                flush();
                out += QChar(code);
                continue;
            }
        }
        if (uchar(ch) < 0x80) {
            flush();
            out += QLatin1Char(ch);
        } else {
            pending += ch;
        }
        ++p;
    }
    flush();
    if (p >= n)
        return false;
    pos = p + 1;
    return true;
}

} // namespace WineRegText
