/*
 * Cuts the bytes of a registry file into lines and hands each, in file order, to the prologue or
 * to the section opened last. A "[" line opens a section; until the first one, lines go to the
 * prologue and a value line is an error. Items keep their lines raw, line ends included, so the
 * raw pieces joined in order give the input again. The first fault ends the parse: what was
 * gathered is dropped and the input comes back as one prologue item beside the error.
 */
#include "WineRegistryParser.h"

#include "WineRegistryText.h"

using namespace WineRegText;

namespace {

// Wine's parse_hex: bytes of any number of hex digits with a value up to
// 0xff, separated by commas and white space. Answers the
// position after the last byte, or -1 for a bad byte.
int parseHexBytes(const QByteArray &s, int pos)
{
    // Stops at the first character that cannot start a byte, such as the backslash of a continued
    // line, and leaves the caller to judge it. With no hex digit at `pos`, the position comes back
    // unchanged.
    while (pos < s.size() && isHexDigit(s[pos])) {
        unsigned value = 0;
        while (pos < s.size() && isHexDigit(s[pos])) {
            value = value * 16 + unsigned(hexValue(s[pos++]));
            // Checked after every digit, so a long run cannot overflow: "0ff" passes as 255, while
            // "100" reaches 256 at its third digit and fails.
            if (value > 0xff)
                return -1;
        }
        pos = skipSpaces(s, pos);
        // The comma is optional: "01 02" is two bytes, and "01," may end the text.
        if (pos < s.size() && s[pos] == ',')
            ++pos;
        pos = skipSpaces(s, pos);
    }
    return pos;
}

} // namespace

TWineRegPieces parseWineRegistry(const QByteArray &bytes)
{
    using Item = TWineRegItem;
    using ValueKind = TWineRegValueKind;
    TWineRegPieces out;
    // Lines with their line ends.
    std::vector<QByteArray> lines;
    // A last line without "\n" ends at bytes.size(). Empty input gives no lines, which the
    // signature test has to catch before it reads lines[0].
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype nl = bytes.indexOf('\n', start);
        const qsizetype end = nl < 0 ? bytes.size() : nl + 1;
        lines.push_back(bytes.mid(start, end - start));
        start = end;
    }
    auto fail = [&](size_t lineIndex, const char *what) {
        out.error = QStringLiteral("line %1: %2").arg(lineIndex + 1).arg(QLatin1String(what));
        out.prologue.clear();
        out.sections.clear();
        out.arch.clear();
        out.prologue.push_back(Item{bytes, Item::Other, {}, ValueKind::Other, {}});
        return std::move(out);
    };
    if (lines.empty() || content(lines[0]) != kWineRegistrySignature)
        return fail(0, "the first line is not \"WINE REGISTRY Version 2\"");
    if (lines[0].endsWith("\r\n"))
        out.lineEnd = "\r\n";
    out.prologue.push_back(Item{lines[0], Item::Other, {}, ValueKind::Other, {}});

    for (size_t i = 1; i < lines.size(); ++i) {
        const QByteArray line = content(lines[i]);
        const int p = skipSpaces(line, 0);
        Item item{lines[i], Item::Other, {}, ValueKind::Other, {}};
        const char c = p < line.size() ? line[p] : '\0';
        if (c == '[') {
            int pos = p + 1;
            QString name;
            // The text after the closing bracket, such as the time, is not examined and lives on
            // in raw.
            if (!unescape(line, pos, ']', name))
                return fail(i, "a key without its closing bracket");
            item.kind = Item::Header;
            TWineRegSection s;
            // Splitting comes after unescaping: the file's "Software\\Borland" is Software\Borland
            // by now, which gives two components.
            s.path = splitPath(name);
            s.items.push_back(std::move(item));
            out.sections.push_back(std::move(s));
            continue;
        }
        if (c == '@' || c == '"') {
            if (out.sections.empty())
                return fail(i, "a value without a key");
            int pos = p + 1;
            if (c == '"' && !unescape(line, pos, '"', item.name))
                return fail(i, "a value name without its closing quote");
            pos = skipSpaces(line, pos);
            if (pos >= line.size() || line[pos] != '=')
                return fail(i, "a value without \"=\"");
            pos = skipSpaces(line, pos + 1);
            item.kind = Item::Value;
            int stringAt = -1;
            bool binary = false;
            if (startsWith(line, pos, "\"")) {
                item.valueKind = ValueKind::String;
                stringAt = pos + 1;
            } else if (startsWith(line, pos, "str:\"")) {
                item.valueKind = ValueKind::String;
                stringAt = pos + 5;
            } else if (startsWith(line, pos, "str(2):\"")) {
                item.valueKind = ValueKind::ExpandString;
                stringAt = pos + 8;
            } else if (startsWith(line, pos, "str(7):\"")) {
                stringAt = pos + 8; // a multi-string: parsed, kept as it is
            } else if (startsWith(line, pos, "dword:")) {
                if (!isHexDigit(pos + 6 < line.size() ? line[pos + 6] : '\0'))
                    return fail(i, "a dword value without its number");
            } else if (startsWith(line, pos, "hex:")) {
                binary = true;
                pos += 4;
            } else if (startsWith(line, pos, "hex(")) {
                // In "hex(7):01" q stops at the ")" and pos ends up on the "0" after the colon;
                // "hex():" has no digit and fails.
                int q = pos + 4;
                while (q < line.size() && isHexDigit(line[q]))
                    ++q;
                if (q == pos + 4 || !startsWith(line, q, "):"))
                    return fail(i, "a value of an unknown type");
                binary = true;
                pos = q + 2;
            } else {
                return fail(i, "a value of an unknown type");
            }
            if (stringAt >= 0) {
                QString data;
                if (!unescape(line, stringAt, '"', data))
                    return fail(i, "a string without its closing quote");
                // A multi-string was decoded only to find its closing quote; its kind is still
                // Other, so the text is dropped.
                if (item.valueKind != ValueKind::Other)
                    item.data = data;
            }
            // Binary data runs on over lines that end with a backslash.
            const size_t first = i;
            QByteArray rest = line;
            while (binary) {
                pos = parseHexBytes(rest, skipSpaces(rest, pos));
                if (pos < 0)
                    return fail(i, "a binary value with a bad byte");
                pos = skipSpaces(rest, pos);
                // The end of a line without a backslash completes the value, so "hex:" alone is
                // accepted, with no bytes.
                if (pos >= rest.size())
                    break;
                if (rest[pos] != '\\')
                    return fail(i, "a binary value with a bad byte");
                if (i + 1 >= lines.size())
                    return fail(first, "a binary value cut short");
                // Advancing the outer loop's index keeps the continuation from being read again as
                // a line of its own.
                ++i;
                item.raw += lines[i];
                rest = content(lines[i]);
                pos = 0;
            }
            out.sections.back().items.push_back(std::move(item));
            continue;
        }
        if (c == '#') {
            if (out.sections.empty()) {
                if (startsWith(line, p, "#arch="))
                    out.arch = QString::fromLatin1(line.mid(p + 6)).trimmed();
            } else if (startsWith(line, p, "#time=")) {
                item.kind = Item::Time;
            }
        } else if (c != ';' && c != '\0') {
            return fail(i, "a line that is neither a key, a value, an option nor a comment");
        }
        if (out.sections.empty())
            out.prologue.push_back(std::move(item));
        else
            out.sections.back().items.push_back(std::move(item));
    }
    return out;
}
