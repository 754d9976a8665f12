#pragma once
// Wine's registry text at the level of its characters, as its loader reads
// them and its server writes them: the white space it skips, hex digits,
// key paths, and the escapes of key names, value names and string data.
// Those are C's escapes, with \x taking up to four hex digits (one UTF-16
// unit) and an octal escape up to three digits; every other byte is UTF-8
// text.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace WineRegText {

// The white space of C's isspace.
constexpr bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

constexpr bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of a hex digit (isHexDigit(c) holds).
constexpr int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

// The first position from `pos` on that holds no white space.
int skipSpaces(const QByteArray &s, int pos);
bool startsWith(const QByteArray &s, int pos, const char *prefix);
// The line without its line end ("\n" or "\r\n").
QByteArray content(const QByteArray &raw);
// The components of a key path as written between its "\" separators.
QStringList splitPath(const QString &path);

// `text` escaped as Wine writes it: backslashes, control characters, the
// characters in `escapes`, and every character beyond ASCII as \x (of four
// digits when a hex digit follows).
QByteArray escape(const QString &text, const char *escapes = "\"");
// Parses an escaped string from `pos` up to the unescaped `end` character
// into `out`; answers the index after it in `pos`, or false (`pos` as it
// was) when the string does not end on the line.
bool unescape(const QByteArray &line, int &pos, char end, QString &out);

} // namespace WineRegText
