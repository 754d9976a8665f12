#include "WineRegistry.h"

#include "WineDrives.h"
#include "WinePrefixLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

ERegistryError::ERegistryError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

// ---------------------------------------------------------------------------
// TWineRegistryFile

const char *const TWineRegistryFile::kSignature = "WINE REGISTRY Version 2";

namespace {

// The white space of C's isspace, which Wine's loader skips.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

int skipSpaces(const QByteArray &s, int pos)
{
    while (pos < s.size() && isSpace(s[pos]))
        ++pos;
    return pos;
}

// The line without its line end.
QByteArray content(const QByteArray &raw)
{
    int n = int(raw.size());
    if (n > 0 && raw[n - 1] == '\n')
        --n;
    if (n > 0 && raw[n - 1] == '\r')
        --n;
    return raw.left(n);
}

// Wine's parse_hex: bytes of any number of hex digits with a value up to
// 0xff, separated by commas and white space. Answers the
// position after the last byte, or -1 for a bad byte.
int parseHexBytes(const QByteArray &s, int pos)
{
    while (pos < s.size() && isHexDigit(s[pos])) {
        unsigned value = 0;
        while (pos < s.size() && isHexDigit(s[pos])) {
            value = value * 16 + unsigned(hexValue(s[pos++]));
            if (value > 0xff)
                return -1;
        }
        pos = skipSpaces(s, pos);
        if (pos < s.size() && s[pos] == ',')
            ++pos;
        pos = skipSpaces(s, pos);
    }
    return pos;
}

bool startsWith(const QByteArray &s, int pos, const char *prefix)
{
    const int n = int(std::strlen(prefix));
    return s.size() - pos >= n && std::memcmp(s.constData() + pos, prefix, size_t(n)) == 0;
}

} // namespace

TWineRegistryFile::TWineRegistryFile(const QByteArray &bytes)
{
    parse(bytes);
}

QByteArray TWineRegistryFile::escapeString(const QString &text, const char *escapes)
{
    static const char cEscapes[33] = ".......abtnvfr.............e....";
    QByteArray out;
    out.reserve(text.size() + 8);
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        const bool nextIsHex = i + 1 < n && text[i + 1].unicode() < 128 && isHexDigit(char(text[i + 1].unicode()));
        if (c > 127) {
            out += nextIsHex ? QByteArray("\\x") + QByteArray::number(uint(c), 16).rightJustified(4, '0')
                             : QByteArray("\\x") + QByteArray::number(uint(c), 16);
            continue;
        }
        if (c < 32) {
            if (cEscapes[c] != '.') {
                out += '\\';
                out += cEscapes[c];
            } else if (i + 1 < n && text[i + 1] >= QLatin1Char('0') && text[i + 1] <= QLatin1Char('7')) {
                out += '\\' + QByteArray::number(uint(c), 8).rightJustified(3, '0');
            } else {
                out += '\\' + QByteArray::number(uint(c), 8);
            }
            continue;
        }
        if (c == '\\' || std::strchr(escapes, char(c)))
            out += '\\';
        out += char(c);
    }
    return out;
}

bool TWineRegistryFile::unescapeString(const QByteArray &line, int &pos, char end, QString &out)
{
    out.clear();
    QByteArray pending; // bytes of UTF-8 characters not decoded yet
    auto flush = [&] {
        if (!pending.isEmpty()) {
            out += QString::fromUtf8(pending);
            pending.clear();
        }
    };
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
                escaped = false; // the character itself
                break;
            }
            if (escaped) {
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

QStringList TWineRegistryFile::split(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// Wine orders and matches names by their upper-case forms.
int TWineRegistryFile::compareNames(const QString &a, const QString &b)
{
    const QString ua = a.toUpper(), ub = b.toUpper();
    const int n = int(std::min(ua.size(), ub.size()));
    for (int i = 0; i < n; ++i)
        if (ua[i] != ub[i])
            return ua[i].unicode() < ub[i].unicode() ? -1 : 1;
    return ua.size() == ub.size() ? 0 : (ua.size() < ub.size() ? -1 : 1);
}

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

void TWineRegistryFile::parse(const QByteArray &bytes)
{
    // Lines with their line ends.
    std::vector<QByteArray> lines;
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype nl = bytes.indexOf('\n', start);
        const qsizetype end = nl < 0 ? bytes.size() : nl + 1;
        lines.push_back(bytes.mid(start, end - start));
        start = end;
    }
    auto fail = [&](size_t lineIndex, const char *what) {
        m_error = QStringLiteral("line %1: %2").arg(lineIndex + 1).arg(QLatin1String(what));
        m_prologue.clear();
        m_sections.clear();
        m_arch.clear();
        m_prologue.push_back(Item{bytes, Item::Other, {}, ValueKind::Other, {}});
    };
    if (lines.empty() || content(lines[0]) != kSignature)
        return fail(0, "the first line is not \"WINE REGISTRY Version 2\"");
    if (lines[0].endsWith("\r\n"))
        m_lineEnd = "\r\n";
    m_prologue.push_back(Item{lines[0], Item::Other, {}, ValueKind::Other, {}});

    for (size_t i = 1; i < lines.size(); ++i) {
        const QByteArray line = content(lines[i]);
        const int p = skipSpaces(line, 0);
        Item item{lines[i], Item::Other, {}, ValueKind::Other, {}};
        const char c = p < line.size() ? line[p] : '\0';
        if (c == '[') {
            int pos = p + 1;
            QString name;
            if (!unescapeString(line, pos, ']', name))
                return fail(i, "a key without its closing bracket");
            item.kind = Item::Header;
            Section s;
            s.path = split(name);
            s.items.push_back(std::move(item));
            m_sections.push_back(std::move(s));
            continue;
        }
        if (c == '@' || c == '"') {
            if (m_sections.empty())
                return fail(i, "a value without a key");
            int pos = p + 1;
            if (c == '"' && !unescapeString(line, pos, '"', item.name))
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
                if (!unescapeString(line, stringAt, '"', data))
                    return fail(i, "a string without its closing quote");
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
                if (pos >= rest.size())
                    break;
                if (rest[pos] != '\\')
                    return fail(i, "a binary value with a bad byte");
                if (i + 1 >= lines.size())
                    return fail(first, "a binary value cut short");
                ++i;
                item.raw += lines[i];
                rest = content(lines[i]);
                pos = 0;
            }
            m_sections.back().items.push_back(std::move(item));
            continue;
        }
        if (c == '#') {
            if (m_sections.empty()) {
                if (startsWith(line, p, "#arch="))
                    m_arch = QString::fromLatin1(line.mid(p + 6)).trimmed();
            } else if (startsWith(line, p, "#time=")) {
                item.kind = Item::Time;
            }
        } else if (c != ';' && c != '\0') {
            return fail(i, "a line that is neither a key, a value, an option nor a comment");
        }
        if (m_sections.empty())
            m_prologue.push_back(std::move(item));
        else
            m_sections.back().items.push_back(std::move(item));
    }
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

bool TWineRegistryFile::keyExists(const QString &path) const
{
    const QStringList key = split(path);
    if (key.isEmpty())
        return true;
    for (const Section &s : m_sections)
        if (samePath(s.path, key) || isBelow(s.path, key))
            return true;
    return false;
}

std::optional<QStringList> TWineRegistryFile::valueNames(const QString &path) const
{
    if (!keyExists(path))
        return std::nullopt;
    const QStringList key = split(path);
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
    const QStringList key = split(path);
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

QByteArray TWineRegistryFile::headerLine(const QByteArray &escapedPath, const QDateTime &now)
{
    return '[' + escapedPath + "] " + QByteArray::number(quint32(now.toSecsSinceEpoch()));
}

// The modification time as Wine writes it: 100-ns ticks since 1601 in hex.
QByteArray TWineRegistryFile::timeLine(const QDateTime &now)
{
    const quint64 ticks = quint64(now.toMSecsSinceEpoch()) * 10000ull + 116444736000000000ull;
    return "#time=" + QByteArray::number(ticks, 16);
}

QByteArray TWineRegistryFile::valueLine(const QString &name, const QString &data)
{
    const QByteArray n = name.isEmpty() ? QByteArray("@") : '"' + escapeString(name) + '"';
    return n + "=\"" + escapeString(data) + '"';
}

void TWineRegistryFile::setString(const QString &path, const QString &name, const QString &data, const QDateTime &now)
{
    Q_ASSERT(!isDamaged());
    const QStringList key = split(path);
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
        for (size_t k = 1; k < section->items.size(); ++k) {
            const Item &i = section->items[k];
            const QByteArray c = content(i.raw).trimmed();
            if (i.kind == Item::Value || (at == k && c.startsWith('#')))
                at = k + 1;
        }
        section->items.insert(section->items.begin() + qsizetype(at), std::move(value));
    }
    if (section) {
        // Stamp the key: the header keeps its key text, and the time line.
        Item &header = section->items.front();
        const QByteArray line = content(header.raw);
        int pos = skipSpaces(line, 0) + 1;
        QString ignored;
        unescapeString(line, pos, ']', ignored);
        header.raw = line.left(pos) + ' ' + QByteArray::number(quint32(now.toSecsSinceEpoch())) + m_lineEnd;
        for (Item &i : section->items)
            if (i.kind == Item::Time) {
                i.raw = content(i.raw).left(content(i.raw).indexOf('#')) + timeLine(now) + m_lineEnd;
                break;
            }
        return;
    }

    // A new key, in Wine's order (parents before children, names by their
    // upper-case forms), with a time line when the file's keys have them.
    bool timeLines = m_sections.empty();
    for (const Section &s : m_sections)
        for (const Item &i : s.items)
            timeLines = timeLines || i.kind == Item::Time;
    size_t at = m_sections.size();
    for (size_t k = 0; k < m_sections.size(); ++k)
        if (comparePaths(m_sections[k].path, key) > 0) {
            at = k;
            break;
        }
    QByteArray escapedPath;
    for (int k = 0; k < key.size(); ++k)
        escapedPath += (k ? QByteArray("\\\\") : QByteArray()) + escapeString(key[k], "[]");
    Section s;
    s.path = key;
    s.items.push_back(Item{headerLine(escapedPath, now) + m_lineEnd, Item::Header, {}, ValueKind::Other, {}});
    if (timeLines)
        s.items.push_back(Item{timeLine(now) + m_lineEnd, Item::Time, {}, ValueKind::Other, {}});
    s.items.push_back(std::move(value));
    // A blank line before every key: after the one before, or after this one
    // when a key follows.
    std::vector<Item> &before = at == 0 ? m_prologue : m_sections[at - 1].items;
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
        if (first < before.size() && first > 0 && isBlank(before[first - 1])) {
            s.items.insert(s.items.end(), std::make_move_iterator(before.begin() + qsizetype(first)),
                           std::make_move_iterator(before.end()));
            before.erase(before.begin() + qsizetype(first), before.end());
        }
    }
    if (before.empty() || !isBlank(before.back()))
        before.push_back(Item{m_lineEnd, Item::Other, {}, ValueKind::Other, {}});
    m_sections.insert(m_sections.begin() + qsizetype(at), std::move(s));
}

// ---------------------------------------------------------------------------
// TWineServerSocketProbe

TWineServerSocketProbe::TWineServerSocketProbe(QString root) : m_root(std::move(root)) {}

QString TWineServerSocketProbe::defaultRoot()
{
    return QStringLiteral("/tmp/.wine-%1").arg(uint(::getuid()));
}

QString TWineServerSocketProbe::serverDir(const QString &prefixDir) const
{
    struct stat st;
    if (::stat(QFile::encodeName(prefixDir).constData(), &st) != 0)
        return QString();
    return m_root + QStringLiteral("/server-%1-%2").arg(qulonglong(st.st_dev), 0, 16).arg(qulonglong(st.st_ino), 0, 16);
}

bool TWineServerSocketProbe::isRunning(const QString &prefixDir)
{
    const QString dir = serverDir(prefixDir);
    if (dir.isEmpty())
        return false;
    // The server holds a write lock on its lock file while it runs.
    const QByteArray lock = QFile::encodeName(dir + QStringLiteral("/lock"));
    const int fd = ::open(lock.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct flock fl;
        std::memset(&fl, 0, sizeof fl);
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0;
        fl.l_len = 0;
        const int r = ::fcntl(fd, F_GETLK, &fl);
        ::close(fd);
        if (r == 0)
            return fl.l_type != F_UNLCK;
    }
    // No lock to ask: a socket that accepts a connection has a server.
    const QByteArray socketPath = QFile::encodeName(dir + QStringLiteral("/socket"));
    struct sockaddr_un addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (size_t(socketPath.size()) >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, socketPath.constData(), size_t(socketPath.size()));
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    const int r = ::connect(s, reinterpret_cast<const sockaddr *>(&addr), sizeof addr);
    const int err = errno;
    ::close(s);
    return r == 0 || err == EAGAIN;
}

// ---------------------------------------------------------------------------
// TRegistryChange

TRegistryChange::TRegistryChange(TInstallerRegistry &registry) : m_registry(registry)
{
    m_registry.beginChange();
}

TRegistryChange::~TRegistryChange()
{
    if (m_open)
        m_registry.discardChange();
}

void TRegistryChange::commit()
{
    m_open = false;
    m_registry.commitChange();
}

void TRegistryChange::discard()
{
    if (m_open)
        m_registry.discardChange();
    m_open = false;
}

// ---------------------------------------------------------------------------
// Replacing registry files

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// The file a registry file's name stands for: a symbolic link's target, so
// that replacing it keeps the link.
QString targetOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty())
            return target;
    }
    return path;
}

// A new version of a registry file on its way to replace the original.
struct NewFile {
    TRegRoot root;
    QString path;     // the file it replaces
    QByteArray bytes; // what it holds
    uid_t owner = 0;  // the original's owner and mode, which it keeps
    gid_t group = 0;
    mode_t mode = 0600;
    int fd = -1;
    QString name; // its name in the folder, once it has one

    QString folder() const { return QFileInfo(path).absolutePath(); }
    QString base() const { return QFileInfo(path).fileName(); }

    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // Closes it and takes it away again (unless it replaced the original).
    void abandon()
    {
        close();
        if (!name.isEmpty())
            ::unlink(encoded(name).constData());
        name.clear();
    }
};

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

// Writes the new file without a name where the file system allows it, so
// that a process killed before the replacement leaves nothing behind; gives
// it the original's owner and mode. Throws ERegistryError.
void writeNew(NewFile &f)
{
    f.fd = ::open(encoded(f.folder()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (f.fd < 0) {
        QByteArray pattern = encoded(f.folder() + QStringLiteral("/.") + f.base() + QStringLiteral(".XXXXXX"));
        f.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (f.fd < 0)
            throw ERegistryError(QStringLiteral("Could not write the registry file %1: %2.").arg(f.path, systemError(errno)));
        f.name = QFile::decodeName(pattern);
    }
    if (!writeAll(f.fd, f.bytes))
        throw ERegistryError(QStringLiteral("Could not write the registry file %1: %2.").arg(f.path, systemError(errno)));
    // The owner first: a change of owner clears set-id bits of the mode.
    struct stat st;
    if (::fstat(f.fd, &st) == 0 && (st.st_uid != f.owner || st.st_gid != f.group) && ::fchown(f.fd, f.owner, f.group) != 0)
        throw ERegistryError(QStringLiteral("Could not give the new registry file the owner of %1: %2.")
                                 .arg(f.path, systemError(errno)));
    if (::fchmod(f.fd, f.mode) != 0)
        throw ERegistryError(QStringLiteral("Could not give the new registry file the mode of %1: %2.")
                                 .arg(f.path, systemError(errno)));
}

void syncNew(NewFile &f)
{
    if (::fsync(f.fd) != 0)
        throw ERegistryError(QStringLiteral("Could not write the registry file %1 to disk: %2.").arg(f.path, systemError(errno)));
}

// Names the new file in its folder (when it has no name yet) and renames it
// over the original, which is atomic. Throws ERegistryError.
void replaceBy(NewFile &f)
{
    if (f.name.isEmpty()) {
        const QByteArray proc = "/proc/self/fd/" + QByteArray::number(f.fd);
        for (int attempt = 0; f.name.isEmpty(); ++attempt) {
            const QString name = f.folder() + QStringLiteral("/.") + f.base() + QLatin1Char('.')
                               + QString::number(QRandomGenerator::global()->generate(), 36);
            if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, encoded(name).constData(), AT_SYMLINK_FOLLOW) == 0)
                f.name = name;
            else if (errno != EEXIST || attempt > 100)
                throw ERegistryError(QStringLiteral("Could not write the registry file %1: %2.").arg(f.path, systemError(errno)));
        }
    }
    if (::rename(encoded(f.name).constData(), encoded(f.path).constData()) != 0)
        throw ERegistryError(QStringLiteral("Could not replace the registry file %1: %2.").arg(f.path, systemError(errno)));
    f.name.clear();
    f.close();
}

// The folder's entries (the renames) on disk too. The files are in place
// whatever it answers, so it is no reason to report a failure.
void syncFolder(const QString &folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// TWineRegistry

TWineRegistry::TWineRegistry(QString prefixDir, std::shared_ptr<TWineServerProbe> probe)
    : m_prefix(QDir::cleanPath(QDir(prefixDir).absolutePath())), m_probe(std::move(probe)),
      m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    if (!m_probe)
        m_probe = std::make_shared<TWineServerSocketProbe>();
}

TWineRegistry::~TWineRegistry() = default;

QString TWineRegistry::defaultPrefix()
{
    const QString env = qEnvironmentVariable("WINEPREFIX");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.wine") : env;
}

QString TWineRegistry::fileName(TRegRoot root) const
{
    return m_prefix + (root == TRegRoot::LocalMachine ? QStringLiteral("/system.reg") : QStringLiteral("/user.reg"));
}

namespace {

QString tooLarge(const QString &file, qint64 size)
{
    return QStringLiteral("The registry file %1 holds %2 MiB, more than the %3 MiB the installer reads; "
                          "it was left as it was.")
        .arg(file)
        .arg((size + (1 << 20) - 1) >> 20) // rounded up: never "64 MiB, more than 64 MiB"
        .arg(TWineRegistry::kMaxFileSize >> 20);
}

} // namespace

TWineRegistry::FileId TWineRegistry::idOf(const struct stat &st)
{
    return FileId{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                  qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

TWineRegistry::Loaded &TWineRegistry::load(TRegRoot root)
{
    Loaded &l = slot(root);
    // A change in progress keeps the file it changes; its commit checks
    // that the file on disk is still that one.
    if (l.changed)
        return l;
    struct stat st;
    if (::stat(encoded(fileName(root)).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        l = Loaded();
        return l;
    }
    const FileId id = idOf(st);
    // Read again when the file changed on disk since.
    if ((l.present || !l.readError.isEmpty()) && l.id == id)
        return l;
    l = Loaded();
    l.id = id;
    if (id.size > kMaxFileSize) {
        l.readError = tooLarge(fileName(root), id.size);
        return l;
    }
    QFile f(fileName(root));
    if (!f.open(QIODevice::ReadOnly)) {
        l.readError = QStringLiteral("Could not read the registry file %1: %2.").arg(fileName(root), f.errorString());
        return l;
    }
    // No more than the bound, also when the file grew since.
    const QByteArray bytes = f.read(kMaxFileSize + 1);
    if (f.error() != QFileDevice::NoError) {
        l.readError = QStringLiteral("Could not read the registry file %1: %2.").arg(fileName(root), f.errorString());
        return l;
    }
    if (bytes.size() > kMaxFileSize) {
        l.readError = tooLarge(fileName(root), f.size());
        return l;
    }
    l.file = TWineRegistryFile(bytes);
    l.present = true;
    return l;
}

QString TWineRegistry::problem(TRegRoot root)
{
    if (!QFileInfo(m_prefix).isDir())
        return QStringLiteral("There is no Wine prefix at %1.").arg(m_prefix);
    const Loaded &l = load(root);
    if (!l.readError.isEmpty())
        return l.readError;
    if (!l.present)
        return QStringLiteral("The Wine prefix %1 has no registry file %2; start Wine in it once (wineboot).")
            .arg(m_prefix, QFileInfo(fileName(root)).fileName());
    if (l.file.isDamaged())
        return QStringLiteral("The registry file %1 is damaged (%2); it was left as it was.")
            .arg(fileName(root), l.file.error());
    return QString();
}

const TWineRegistryFile &TWineRegistry::readable(TRegRoot root)
{
    const QString p = problem(root);
    if (!p.isEmpty())
        throw ERegistryError(p);
    const Loaded &l = slot(root);
    return l.changed ? *l.changed : l.file;
}

bool TWineRegistry::is64Bit()
{
    for (TRegRoot root : {TRegRoot::LocalMachine, TRegRoot::CurrentUser}) {
        const Loaded &l = load(root);
        if (l.present && !l.file.isDamaged() && !l.file.arch().isEmpty())
            return l.file.arch().compare(QLatin1String("win64"), Qt::CaseInsensitive) == 0;
    }
    // Registry files of older Wine versions name no architecture.
    return QFileInfo(m_prefix + QStringLiteral("/drive_c/windows/syswow64")).isDir();
}

QString TWineRegistry::fileKey(TRegRoot root, const QString &key)
{
    QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (root == TRegRoot::LocalMachine && parts.size() >= 2
        && parts[0].compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0
        && parts[1].compare(QLatin1String("Wow6432Node"), Qt::CaseInsensitive) != 0 && is64Bit())
        parts.insert(1, QStringLiteral("Wow6432Node"));
    return parts.join(QLatin1Char('\\'));
}

bool TWineRegistry::keyExists(TRegRoot root, const QString &key)
{
    const QString k = fileKey(root, key);
    return readable(root).keyExists(k);
}

std::optional<QStringList> TWineRegistry::valueNames(TRegRoot root, const QString &key)
{
    const QString k = fileKey(root, key);
    return readable(root).valueNames(k);
}

std::optional<QString> TWineRegistry::readString(TRegRoot root, const QString &key, const QString &name)
{
    const QString k = fileKey(root, key);
    const std::optional<TWineRegistryFile::Value> v = readable(root).value(k, name);
    if (!v)
        return std::nullopt;
    if (v->kind == TWineRegistryFile::ValueKind::Other)
        throw ERegistryError(QStringLiteral("The value \"%1\" of the key %2 is not a string.").arg(name, key));
    return v->data;
}

QString TWineRegistry::replaceProblem(TRegRoot root)
{
    const QString file = targetOf(fileName(root));
    const QString folder = QFileInfo(file).absolutePath();
    // As this user is (the effective ids), not as the user who started it.
    if (::faccessat(AT_FDCWD, encoded(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return QStringLiteral("The folder %1 of the registry file %2 cannot be written by this user (%3); "
                              "the registry was left as it was.")
            .arg(folder, QFileInfo(file).fileName(), systemError(errno));
    if (::faccessat(AT_FDCWD, encoded(file).constData(), W_OK, AT_EACCESS) != 0)
        return QStringLiteral("The registry file %1 cannot be written by this user (%2); the registry was left as it was.")
            .arg(file, systemError(errno));
    // The new file is this user's: only root can give it another owner.
    struct stat st;
    if (::geteuid() != 0 && ::stat(encoded(file).constData(), &st) == 0 && st.st_uid != ::geteuid())
        return QStringLiteral("The registry file %1 belongs to another user, who alone can change it; "
                              "the registry was left as it was.")
            .arg(file);
    return QString();
}

QStringList TWineRegistry::writeProblems()
{
    QStringList problems;
    if (!QFileInfo(m_prefix).isDir())
        return {QStringLiteral("There is no Wine prefix at %1.").arg(m_prefix)};
    for (TRegRoot root : {TRegRoot::LocalMachine, TRegRoot::CurrentUser}) {
        const QString p = problem(root);
        if (!p.isEmpty())
            problems << p;
    }
    // Both files must be replaceable before either is written.
    if (problems.isEmpty())
        for (TRegRoot root : {TRegRoot::LocalMachine, TRegRoot::CurrentUser}) {
            const QString p = replaceProblem(root);
            if (!p.isEmpty())
                problems << p;
        }
    if (m_probe->isRunning(m_prefix))
        problems << QStringLiteral("The registry of the Wine prefix %1 cannot be changed while Wine runs in it; "
                                   "close its programs (or run \"wineserver -k\") and install again.")
                        .arg(m_prefix);
    return problems;
}

void TWineRegistry::writeString(TRegRoot root, const QString &key, const QString &name, const QString &data)
{
    if (!m_inChange) {
        TRegistryChange change(*this);
        writeString(root, key, name, data);
        change.commit();
        return;
    }
    const QStringList problems = writeProblems();
    if (!problems.isEmpty())
        throw ERegistryError(problems.first());
    const QString k = fileKey(root, key);
    Loaded &l = slot(root);
    if (!l.changed)
        l.changed = l.file;
    l.changed->setString(k, name, data, m_clock());
}

void TWineRegistry::dropChanges()
{
    for (Loaded &l : m_files)
        l.changed.reset();
}

void TWineRegistry::beginChange()
{
    Q_ASSERT(!m_inChange);
    dropChanges();
    m_inChange = true;
}

void TWineRegistry::discardChange()
{
    dropChanges();
    m_inChange = false;
}

void TWineRegistry::commitChange()
{
    m_inChange = false;
    // system.reg first: should the process die between the two
    // replacements, the user's file, which holds what makes a package
    // installed, is still the old one and a new run does it all again.
    std::vector<NewFile> files;
    std::vector<QByteArray> originals;
    struct Cleanup {
        TWineRegistry *registry;
        std::vector<NewFile> &files;
        ~Cleanup()
        {
            for (NewFile &f : files)
                f.abandon();
            registry->dropChanges();
        }
    } cleanup{this, files};
    for (TRegRoot root : {TRegRoot::LocalMachine, TRegRoot::CurrentUser}) {
        const Loaded &l = slot(root);
        if (!l.changed)
            continue;
        NewFile f;
        f.root = root;
        f.path = targetOf(fileName(root));
        f.bytes = l.changed->bytes();
        files.push_back(std::move(f));
        originals.push_back(l.file.bytes());
    }
    if (files.empty())
        return;

    // No other installer replaces a file between the checks and the renames.
    TRegistryLock lock(*this);
    const QStringList problems = writeProblems();
    if (!problems.isEmpty())
        throw ERegistryError(problems.first());
    for (NewFile &f : files) {
        struct stat st;
        if (::stat(encoded(f.path).constData(), &st) != 0)
            throw ERegistryError(QStringLiteral("Could not read the registry file %1: %2.").arg(f.path, systemError(errno)));
        if (!(idOf(st) == slot(f.root).id))
            throw ERegistryError(QStringLiteral("The registry file %1 was changed by another program during the "
                                                "installation; the registry was left as it was.")
                                     .arg(f.path));
        f.owner = st.st_uid;
        f.group = st.st_gid;
        f.mode = st.st_mode & 07777;
    }
    auto step = [this](CommitStep s, TRegRoot root) {
        if (m_hook)
            m_hook(s, root);
    };
    for (NewFile &f : files) {
        step(CommitStep::Write, f.root);
        writeNew(f);
    }
    for (NewFile &f : files) {
        step(CommitStep::Sync, f.root);
        syncNew(f);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        try {
            step(CommitStep::Replace, files[i].root);
            replaceBy(files[i]);
        } catch (const ERegistryError &e) {
            // Put back the files replaced before this one, as they were.
            QString message = e.message();
            for (size_t k = 0; k < i; ++k) {
                NewFile old = files[k];
                old.bytes = originals[k];
                old.fd = -1;
                old.name.clear();
                try {
                    writeNew(old);
                    syncNew(old);
                    replaceBy(old);
                } catch (const ERegistryError &again) {
                    old.abandon();
                    message += QLatin1Char(' ') + again.message();
                }
            }
            throw ERegistryError(message);
        }
    }
    QStringList folders;
    for (const NewFile &f : files)
        if (!folders.contains(f.folder()))
            folders << f.folder();
    for (const QString &folder : folders)
        syncFolder(folder);

    for (const NewFile &f : files) {
        Loaded &l = slot(f.root);
        l.file = std::move(*l.changed);
        l.changed.reset();
        struct stat st;
        if (::stat(encoded(fileName(f.root)).constData(), &st) == 0)
            l.id = idOf(st);
    }
}

void TWineRegistry::lock()
{
    if (m_locks == 0) {
        if (!m_lock)
            m_lock = std::make_unique<TWinePrefixLock>(m_prefix);
        m_lock->acquire(m_lockTimeout);
    }
    ++m_locks;
}

void TWineRegistry::unlock()
{
    if (m_locks > 0 && --m_locks == 0)
        m_lock->release();
}

QString TWineRegistry::registryPath(const QString &localPath)
{
    const TWineDrives drives(m_prefix);
    const QString dos = drives.dosPath(localPath);
    if (dos.isEmpty())
        throw ERegistryError(drives.noDriveLine(localPath));
    return dos;
}
