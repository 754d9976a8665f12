/*
 * Keeps a registry file as items, each holding the raw bytes of a piece beside what the parser
 * made of it. Queries read the parsed fields, while bytes() joins the raw ones, so a change must
 * set both; whatever is not changed comes out byte for byte. Lookups run from the end where a
 * later entry wins over an earlier one. setString() rewrites the value where it stands, adds it to
 * the key's last section, or builds a new section that insertSection() puts in order.
 */
#include "WineRegistryFile.h"

#include "WineRegistryText.h"

#include <algorithm>
#include <iterator>

using namespace WineRegText;

TWineRegistryFile::TWineRegistryFile(const QByteArray &bytes)
{
    TWineRegPieces pieces = parseWineRegistry(bytes);
    m_prologue = std::move(pieces.prologue);
    m_sections = std::move(pieces.sections);
    m_error = std::move(pieces.error);
    m_arch = std::move(pieces.arch);
    m_lineEnd = std::move(pieces.lineEnd);
}

QByteArray TWineRegistryFile::escapeString(const QString &text, const char *escapes)
{
    return escape(text, escapes);
}

bool TWineRegistryFile::unescapeString(const QByteArray &line, int &pos, char end, QString &out)
{
    return unescape(line, pos, end, out);
}

// Wine orders and matches names by their upper-case forms.
int TWineRegistryFile::compareNames(const QString &a, const QString &b)
{
    // Lengths are compared on the upper-case forms, which can be longer than the names. Upper case
    // also decides the order: a_ becomes A_ and comes after AB, while in lower case the underscore
    // would come first.
    const QString ua = a.toUpper(), ub = b.toUpper();
    const int n = int(std::min(ua.size(), ub.size()));
    for (int i = 0; i < n; ++i)
        if (ua[i] != ub[i])
            return ua[i].unicode() < ub[i].unicode() ? -1 : 1;
    return ua.size() == ub.size() ? 0 : (ua.size() < ub.size() ? -1 : 1);
}

// Comparing component by component keeps a key's children right behind it: A\B comes before A-B,
// although in the joined text the backslash sorts after the hyphen.
int TWineRegistryFile::comparePaths(const QStringList &a, const QStringList &b)
{
    const int n = int(std::min(a.size(), b.size()));
    for (int i = 0; i < n; ++i)
        if (const int c = compareNames(a[i], b[i]))
            return c;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool TWineRegistryFile::samePath(const QStringList &a, const QStringList &b)
{
    return a.size() == b.size() && comparePaths(a, b) == 0;
}

bool TWineRegistryFile::isBelow(const QStringList &key, const QStringList &ancestor)
{
    if (key.size() <= ancestor.size())
        return false;
    for (int i = 0; i < ancestor.size(); ++i)
        if (compareNames(key[i], ancestor[i]) != 0)
            return false;
    return true;
}

QByteArray TWineRegistryFile::bytes() const
{
    QByteArray out;
    qsizetype size = 0;
    for (const Item &i : m_prologue)
        size += i.raw.size();
    for (const Section &s : m_sections)
        for (const Item &i : s.items)
            size += i.raw.size();
    out.reserve(size);
    for (const Item &i : m_prologue)
        out += i.raw;
    for (const Section &s : m_sections)
        for (const Item &i : s.items)
            out += i.raw;
    return out;
}

// ---------------------------------------------------------------------------
// Queries

bool TWineRegistryFile::keyExists(const QString &path) const
{
    const QStringList key = splitPath(path);
    if (key.isEmpty())
        return true;
    // A key may have no section of its own: a header for Software\Borland\Delphi makes
    // Software\Borland exist too.
    for (const Section &s : m_sections)
        if (samePath(s.path, key) || isBelow(s.path, key))
            return true;
    return false;
}

// nullopt means no such key; an empty list means a key without values, such as one known only
// through its subkeys.
std::optional<QStringList> TWineRegistryFile::valueNames(const QString &path) const
{
    if (!keyExists(path))
        return std::nullopt;
    const QStringList key = splitPath(path);
    QStringList names;
    for (const Section &s : m_sections) {
        if (!samePath(s.path, key))
            continue;
        for (const Item &i : s.items) {
            if (i.kind != Item::Value)
                continue;
            bool seen = false;
            for (const QString &n : names)
                seen = seen || compareNames(n, i.name) == 0;
            if (!seen)
                names << i.name;
        }
    }
    return names;
}

std::optional<TWineRegistryFile::Value> TWineRegistryFile::value(const QString &path, const QString &name) const
{
    const QStringList key = splitPath(path);
    // A key written twice holds the values of both; the later one wins.
    for (auto s = m_sections.rbegin(); s != m_sections.rend(); ++s) {
        if (!samePath(s->path, key))
            continue;
        for (auto i = s->items.rbegin(); i != s->items.rend(); ++i)
            if (i->kind == Item::Value && compareNames(i->name, name) == 0)
                return Value{i->name, i->valueKind, i->data};
    }
    return std::nullopt;
}

const TWineRegistryFile::Section *TWineRegistryFile::findLastSection(const QStringList &path) const
{
    for (auto s = m_sections.rbegin(); s != m_sections.rend(); ++s)
        if (samePath(s->path, path))
            return &*s;
    return nullptr;
}

TWineRegistryFile::Section *TWineRegistryFile::findSection(const QStringList &path)
{
    return const_cast<Section *>(findLastSection(path));
}

// ---------------------------------------------------------------------------
// Writing a value

QByteArray TWineRegistryFile::headerLine(const QByteArray &escapedPath, const QDateTime &now)
{
    return '[' + escapedPath + "] " + QByteArray::number(quint32(now.toSecsSinceEpoch()));
}

// The modification time as Wine writes it: 100-ns ticks since 1601 in hex.
QByteArray TWineRegistryFile::timeLine(const QDateTime &now)
{
    // One millisecond is 10000 ticks. The start of 1970 in UTC gives the offset alone, written
    // 19db1ded53e8000.
    const quint64 ticks = quint64(now.toMSecsSinceEpoch()) * 10000ull + 116444736000000000ull;
    return "#time=" + QByteArray::number(ticks, 16);
}

QByteArray TWineRegistryFile::valueLine(const QString &name, const QString &data)
{
    const QByteArray n = name.isEmpty() ? QByteArray("@") : '"' + escape(name) + '"';
    return n + "=\"" + escape(data) + '"';
}

void TWineRegistryFile::setString(const QString &path, const QString &name, const QString &data, const QDateTime &now)
{
    Q_ASSERT(!isDamaged());
    const QStringList key = splitPath(path);
    const QByteArray valueRaw = valueLine(name, data) + m_lineEnd;
    Section *section = nullptr;
    // The value where it is, in the last section of the key that holds it.
    for (auto s = m_sections.rbegin(); s != m_sections.rend() && !section; ++s) {
        if (!samePath(s->path, key))
            continue;
        for (auto i = s->items.rbegin(); i != s->items.rend(); ++i) {
            if (i->kind == Item::Value && compareNames(i->name, name) == 0) {
                // The value keeps the name it has, as Windows keeps it.
                i->raw = valueLine(i->name, data) + m_lineEnd;
                // A value of another kind, such as a dword, becomes a string; the parsed fields
                // must follow the new line because queries read them.
                i->valueKind = ValueKind::String;
                i->data = data;
                section = &*s;
                break;
            }
        }
    }
    Item value{valueRaw, Item::Value, name, ValueKind::String, data};
    if (!section && (section = findSection(key))) {
        // After the key's last value, or after its header and options.
        size_t at = 1;
        // Item 0 is the header, so the search starts at 1. With header, time line, one value and a
        // blank line, at goes from 1 to 2 to 3, and the new value lands before the blank line. A #
        // line counts only when it follows the header or another line that counted.
        for (size_t k = 1; k < section->items.size(); ++k) {
            const Item &i = section->items[k];
            const QByteArray c = content(i.raw).trimmed();
            if (i.kind == Item::Value || (at == k && c.startsWith('#')))
                at = k + 1;
        }
        section->items.insert(section->items.begin() + qsizetype(at), std::move(value));
    }
    if (section) {
        stamp(*section, now);
        return;
    }

    // A new key, with a time line when the file's keys have them.
    bool timeLines = m_sections.empty();
    for (const Section &s : m_sections)
        for (const Item &i : s.items)
            timeLines = timeLines || i.kind == Item::Time;
    QByteArray escapedPath;
    // Components are joined by two backslashes, as in a header; brackets are escaped because an
    // unescaped ] ends the key text.
    for (int k = 0; k < key.size(); ++k)
        escapedPath += (k ? QByteArray("\\\\") : QByteArray()) + escape(key[k], "[]");
    Section s;
    s.path = key;
    s.items.push_back(Item{headerLine(escapedPath, now) + m_lineEnd, Item::Header, {}, ValueKind::Other, {}});
    if (timeLines)
        s.items.push_back(Item{timeLine(now) + m_lineEnd, Item::Time, {}, ValueKind::Other, {}});
    s.items.push_back(std::move(value));
    insertSection(std::move(s));
}

// The header keeps its key text and takes the time, as does the time line.
void TWineRegistryFile::stamp(Section &section, const QDateTime &now)
{
    Item &header = section.items.front();
    const QByteArray line = content(header.raw);
    // pos starts behind the [ and unescape() leaves it behind the closing ], past any escaped one
    // inside the name. The line is cut there, so an old time such as 1600000000 gives way to the
    // new one.
    int pos = skipSpaces(line, 0) + 1;
    QString ignored;
    unescape(line, pos, ']', ignored);
    header.raw = line.left(pos) + ' ' + QByteArray::number(quint32(now.toSecsSinceEpoch())) + m_lineEnd;
    for (Item &i : section.items)
        if (i.kind == Item::Time) {
            // Text before the # is kept. Only the first time line is set, and a key without one
            // gets none.
            i.raw = content(i.raw).left(content(i.raw).indexOf('#')) + timeLine(now) + m_lineEnd;
            break;
        }
}

// A new key in Wine's order: parents before children, names by their
// upper-case forms.
void TWineRegistryFile::insertSection(Section s)
{
    size_t at = m_sections.size();
    // The first greater key marks the place: with A, A\B and C, a new A\C goes to index 2, before
    // C. Without a greater one the key goes to the end.
    for (size_t k = 0; k < m_sections.size(); ++k)
        if (comparePaths(m_sections[k].path, s.path) > 0) {
            at = k;
            break;
        }
    // A blank line before every key: after the one before, or after this one
    // when a key follows.
    std::vector<Item> &before = at == 0 ? m_prologue : m_sections[at - 1].items;
    // A file may end without a line end; the new header would otherwise run on in its last line.
    if (!before.empty() && !before.back().raw.endsWith('\n'))
        before.back().raw += m_lineEnd;
    auto isBlank = [](const Item &i) { return i.kind == Item::Other && content(i.raw).trimmed().isEmpty(); };
    if (at < m_sections.size()) {
        s.items.push_back(Item{m_lineEnd, Item::Other, {}, ValueKind::Other, {}});
        // Comment lines between a blank line and the next key belong to
        // that key: they stay in front of it.
        size_t first = before.size();
        while (first > 0 && before[first - 1].kind == Item::Other && content(before[first - 1].raw).trimmed().startsWith(';'))
            --first;
        // From header, value, blank line and comment, first is 3: the comment moves behind the
        // blank line of the new section and stays with the next key. Comments that directly follow
        // a value stay with the key before.
        if (first < before.size() && first > 0 && isBlank(before[first - 1])) {
            s.items.insert(s.items.end(), std::make_move_iterator(before.begin() + qsizetype(first)),
                           std::make_move_iterator(before.end()));
            before.erase(before.begin() + qsizetype(first), before.end());
        }
    }
    if (before.empty() || !isBlank(before.back()))
        before.push_back(Item{m_lineEnd, Item::Other, {}, ValueKind::Other, {}});
    // Done last, since before refers into m_sections and inserting may move its elements.
    m_sections.insert(m_sections.begin() + qsizetype(at), std::move(s));
}
