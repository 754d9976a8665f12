#include "IniFile.h"

#include "Conversions.h"
#include "Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>

#include <vector>

namespace {

// Multi-line values are kept on one line of the file by this marker; the
// print profiles write it themselves, so both layers agree on it.
const QString kLineBreakMarker = QStringLiteral("_NEXTLINESEPARATORCR_");
const QString kCrLf = QStringLiteral("\r\n");

// Sections with more keys than this get a hash index; smaller ones are
// searched linearly, which is faster and saves memory for the many small
// sections of a plan.
constexpr qsizetype kLinearLimit = 8;

// Windows-1252 for 0x80..0x9F; the undefined bytes keep their Latin-1 value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromCp1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *p = out.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *p++ = QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return out;
}

// The whole file as text. Valid UTF-8 (the usual case) is decoded in one go;
// otherwise each line is decoded as UTF-8 when it is valid and as
// Windows-1252 when not, so one stray byte does not garble the whole file.
QString decodeFile(QByteArrayView raw)
{
    if (raw.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(raw[0]), b1 = static_cast<unsigned char>(raw[1]);
        if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
            QStringDecoder dec(b0 == 0xFF ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
            return dec.decode(raw.sliced(2));
        }
    }
    if (raw.startsWith("\xEF\xBB\xBF"))
        raw = raw.sliced(3);

    {
        QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = dec.decode(raw);
        if (!dec.hasError())
            return text;
    }

    QString text;
    text.reserve(raw.size());
    qsizetype start = 0;
    while (start < raw.size()) {
        qsizetype end = raw.indexOf('\n', start);
        if (end < 0)
            end = raw.size();
        const QByteArrayView line = raw.sliced(start, end - start);
        QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = dec.decode(line);
        text += dec.hasError() ? fromCp1252(line) : decoded;
        if (end < raw.size())
            text += QLatin1Char('\n');
        start = end + 1;
    }
    return text;
}

QString fold(const QString &name) { return name.toCaseFolded(); }

// Names as they are stored and looked up: trimmed, no line breaks (a line
// break would split the line and could forge sections in the file).
QString cleanName(const QString &name)
{
    if (name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n'))) {
        QString s = name;
        s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return s.trimmed();
    }
    return name.trimmed();
}

// Every line break of a value becomes CR LF, the form it reads back as.
QString normalizeLineBreaks(const QString &value)
{
    if (!value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')))
        return value;
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\r')) {
            out += kCrLf;
            if (i + 1 < value.size() && value[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += kCrLf;
        } else {
            out += c;
        }
    }
    return out;
}

bool isQuote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }

bool enclosedInQuotes(QStringView v)
{
    return v.size() >= 2 && isQuote(v.front()) && v.back() == v.front();
}

// The value as it appears in the file, so that reading gives it back.
QString encodeValue(const QString &value)
{
    QString enc = value;
    if (enc.contains(QLatin1Char('\r')))
        enc.replace(kCrLf, kLineBreakMarker);
    if (!enc.isEmpty() && (enc.front().isSpace() || enc.back().isSpace() || enclosedInQuotes(enc)))
        return QLatin1Char('"') + enc + QLatin1Char('"');
    return enc;
}

QString decodeValue(QStringView raw)
{
    QStringView v = raw.trimmed();
    if (enclosedInQuotes(v))
        v = v.sliced(1, v.size() - 2);
    QString value = v.toString();
    if (value.contains(kLineBreakMarker))
        value.replace(kLineBreakMarker, kCrLf);
    return value;
}

struct Entry {
    QString name;
    QString folded;
    QString value;
    bool live = true;
};

struct Section {
    QString name;
    QString folded;
    std::vector<Entry> entries;
    QHash<QString, qsizetype> index; // folded key -> entry; only for big sections
    qsizetype liveCount = 0;
    bool live = true;
    bool shrunk = false;

    qsizetype find(const QString &foldedKey) const
    {
        if (!index.isEmpty())
            return index.value(foldedKey, -1);
        for (qsizetype i = 0; i < qsizetype(entries.size()); ++i)
            if (entries[i].live && entries[i].folded == foldedKey)
                return i;
        return -1;
    }

    void add(QString name, QString foldedKey, QString value)
    {
        if (entries.empty())
            entries.reserve(kLinearLimit);
        entries.push_back(Entry{std::move(name), std::move(foldedKey), std::move(value), true});
        ++liveCount;
        const qsizetype at = qsizetype(entries.size()) - 1;
        if (!index.isEmpty())
            index.insert(entries.back().folded, at);
        else if (qsizetype(entries.size()) > kLinearLimit)
            rebuildIndex();
    }

    void remove(qsizetype at)
    {
        Entry &e = entries[at];
        e.live = false;
        e.value.clear();
        if (!index.isEmpty())
            index.remove(e.folded);
        --liveCount;
        // Drop the dead entries once they outnumber the live ones, so that
        // deleting many keys stays linear overall.
        if (qsizetype(entries.size()) > 16 && liveCount < qsizetype(entries.size()) / 2)
            compact();
    }

    // Gives back the spare capacity (the growth of a section of a few keys
    // would otherwise leave room for twice as many in every section).
    void shrink()
    {
        if (entries.capacity() > entries.size())
            std::vector<Entry>(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()))
                .swap(entries);
    }

    void compact()
    {
        std::vector<Entry> kept;
        kept.reserve(liveCount);
        for (Entry &e : entries)
            if (e.live)
                kept.push_back(std::move(e));
        entries = std::move(kept);
        rebuildIndex();
    }

    void rebuildIndex()
    {
        index.clear();
        if (qsizetype(entries.size()) <= kLinearLimit)
            return;
        index.reserve(entries.size());
        for (qsizetype i = 0; i < qsizetype(entries.size()); ++i)
            if (entries[i].live)
                index.insert(entries[i].folded, i);
    }
};

} // namespace

struct TIniFile::Impl {
    // Key names repeat in every section of a kind ("TypeID", "start", ...);
    // sharing one copy of each name and its folded form saves two
    // allocations per key. Bounded, so unique names (array elements) do not
    // fill it.
    struct KeyName {
        QString name, folded;
    };
    static constexpr qsizetype kInternLimit = 4096;
    mutable QHash<QString, KeyName> keyNames;

    // `name` has gone through cleanName.
    KeyName keyName(QString name) const
    {
        const auto it = keyNames.constFind(name);
        if (it != keyNames.cend())
            return it.value();
        KeyName k{name, fold(name)};
        if (keyNames.size() < kInternLimit)
            keyNames.insert(std::move(name), k);
        return k;
    }

    QString fileName;
    std::vector<Section> sections;
    QHash<QString, qsizetype> sectionIndex; // folded name -> section
    qsizetype deadSections = 0;
    bool modified = false;

    // Callers read and write the keys of one section in a row: remembering
    // the last section found saves folding and hashing its name each time.
    mutable QString lastName;
    mutable qsizetype lastAt = -1;

    // `cleaned` has gone through cleanName; -1 when absent.
    qsizetype sectionAt(const QString &cleaned) const
    {
        if (lastAt >= 0 && cleaned == lastName)
            return lastAt;
        const qsizetype at = sectionIndex.value(fold(cleaned), -1);
        if (at >= 0) {
            lastName = cleaned;
            lastAt = at;
        }
        return at;
    }
    void forgetLast() const
    {
        lastAt = -1;
        lastName.clear();
        lastWrittenAt = -1;
    }

    // Saving a plan writes one section after the other. When writing moves
    // on, the section just finished gives back its spare capacity, once (so
    // writes that go back and forth between sections stay linear).
    mutable qsizetype lastWrittenAt = -1;
    void wroteTo(qsizetype at)
    {
        if (at == lastWrittenAt)
            return;
        if (lastWrittenAt >= 0 && lastWrittenAt < qsizetype(sections.size())) {
            Section &prev = sections[lastWrittenAt];
            if (!prev.shrunk) {
                prev.shrink();
                prev.shrunk = true;
            }
        }
        lastWrittenAt = at;
    }

    const Section *findSection(const QString &name) const
    {
        const qsizetype at = sectionAt(cleanName(name));
        return at < 0 ? nullptr : &sections[at];
    }
    Section *findSection(const QString &name)
    {
        return const_cast<Section *>(static_cast<const Impl *>(this)->findSection(name));
    }

    const Entry *findEntry(const QString &section, const QString &key) const
    {
        const Section *s = findSection(section);
        if (!s)
            return nullptr;
        const qsizetype at = s->find(keyName(cleanName(key)).folded);
        return at < 0 ? nullptr : &s->entries[at];
    }

    // `cleanedName` has gone through cleanName.
    Section &sectionFor(const QString &cleanedName)
    {
        const qsizetype at = sectionAt(cleanedName);
        if (at >= 0)
            return sections[at];
        QString folded = fold(cleanedName);
        lastName = cleanedName;
        lastAt = qsizetype(sections.size());
        sectionIndex.insert(folded, lastAt);
        Section s;
        s.name = cleanedName;
        s.folded = std::move(folded);
        sections.push_back(std::move(s));
        return sections.back();
    }

    void removeSection(qsizetype at)
    {
        forgetLast();
        Section &s = sections[at];
        sectionIndex.remove(s.folded);
        s = Section();
        s.live = false;
        ++deadSections;
        if (sections.size() > 64 && deadSections > qsizetype(sections.size()) / 2)
            compactSections();
    }

    void compactSections()
    {
        std::vector<Section> kept;
        kept.reserve(sections.size() - deadSections);
        for (Section &s : sections)
            if (s.live)
                kept.push_back(std::move(s));
        sections = std::move(kept);
        deadSections = 0;
        forgetLast();
        sectionIndex.clear();
        sectionIndex.reserve(sections.size());
        for (qsizetype i = 0; i < qsizetype(sections.size()); ++i)
            sectionIndex.insert(sections[i].folded, i);
    }

    void load();
    void parse(const QString &text);
    static void serializeSection(const Section &s, QString &out);
};

void TIniFile::Impl::load()
{
    if (fileName.isEmpty())
        return;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return; // missing or unreadable: empty content
    const QByteArray raw = f.readAll();
    parse(decodeFile(raw));
}

void TIniFile::Impl::parse(const QString &text)
{
    const QChar *const begin = text.constData();
    const qsizetype n = text.size();
    {
        // Room for every section header, so the section table never moves.
        qsizetype headers = 0;
        bool lineStart = true;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = begin[i].unicode();
            if (lineStart && c == u'[')
                ++headers;
            lineStart = c == u'\n' || c == u'\r';
        }
        sections.reserve(sections.size() + headers);
        sectionIndex.reserve(sectionIndex.size() + headers);
    }
    Section *current = nullptr;
    qsizetype pos = 0;
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && begin[end] != QLatin1Char('\n') && begin[end] != QLatin1Char('\r'))
            ++end;
        const QStringView line = QStringView(begin + pos, end - pos).trimmed();
        pos = end + 1;
        if (line.isEmpty() || line.front() == QLatin1Char(';'))
            continue;
        if (line.front() == QLatin1Char('[')) {
            if (current)
                current->shrink();
            const qsizetype close = line.lastIndexOf(QLatin1Char(']'));
            const QStringView name = close > 0 ? line.sliced(1, close - 1) : line.sliced(1);
            current = &sectionFor(name.trimmed().toString());
            continue;
        }
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        KeyName key = keyName(line.first(eq).trimmed().toString());
        if (current->find(key.folded) >= 0)
            continue; // first wins
        current->add(std::move(key.name), std::move(key.folded), decodeValue(line.sliced(eq + 1)));
    }
    if (current)
        current->shrink();
}

void TIniFile::Impl::serializeSection(const Section &s, QString &out)
{
    out += QLatin1Char('[');
    out += s.name;
    out += QLatin1String("]\r\n");
    for (const Entry &e : s.entries) {
        if (!e.live)
            continue;
        out += e.name;
        out += QLatin1Char('=');
        out += encodeValue(e.value);
        out += kCrLf;
    }
}

TIniFile::TIniFile(const QString &fileName) : d(std::make_unique<Impl>())
{
    d->fileName = fileName;
    d->load();
}

TIniFile::~TIniFile() = default;

const QString &TIniFile::FileName() const { return d->fileName; }

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const Entry *e = d->findEntry(section, key);
    return e ? e->value : def;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const Entry *e = d->findEntry(section, key);
    return e ? StrToIntDef(e->value, def) : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString &section, const QString &key, double def) const
{
    const Entry *e = d->findEntry(section, key);
    if (!e || e->value.isEmpty())
        return def;
    return StrToFloatDef(e->value, def);
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    Section &s = d->sectionFor(cleanName(section));
    d->wroteTo(&s - d->sections.data());
    Impl::KeyName name = d->keyName(cleanName(key));
    const qsizetype at = s.find(name.folded);
    QString stored = normalizeLineBreaks(value);
    if (at >= 0) {
        Entry &e = s.entries[at];
        if (e.value == stored)
            return;
        e.value = std::move(stored);
    } else {
        s.add(std::move(name.name), std::move(name.folded), std::move(stored));
    }
    d->modified = true;
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    WriteString(section, key, FloatToStr(value));
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    names.reserve(qsizetype(d->sections.size()) - d->deadSections);
    for (const Section &s : d->sections)
        if (s.live)
            names.append(s.name);
    return names;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    if (const Section *s = d->findSection(section)) {
        keys.reserve(s->liveCount);
        for (const Entry &e : s->entries)
            if (e.live)
                keys.append(e.name);
    }
    return keys;
}

bool TIniFile::SectionExists(const QString &section) const
{
    const Section *s = d->findSection(section);
    return s && s->liveCount > 0;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    return d->findEntry(section, key) != nullptr;
}

void TIniFile::EraseSection(const QString &section)
{
    const qsizetype at = d->sectionAt(cleanName(section));
    if (at < 0)
        return;
    d->removeSection(at);
    d->modified = true;
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    Section *s = d->findSection(section);
    if (!s)
        return;
    const qsizetype at = s->find(fold(cleanName(key)));
    if (at < 0)
        return;
    s->remove(at);
    d->modified = true;
}

void TIniFile::Clear()
{
    if (!d->sections.empty())
        d->modified = true;
    d->sections.clear();
    d->sectionIndex.clear();
    d->deadSections = 0;
    d->forgetLast();
}

bool TIniFile::Modified() const { return d->modified; }

namespace {

[[noreturn]] void raiseWriteError(const QString &fileName, const QString &reason)
{
    throw EInOutError(QStringLiteral("Cannot write the file \"%1\": %2").arg(fileName, reason));
}

} // namespace

void TIniFile::UpdateFile()
{
    if (!d->modified)
        return;
    const QString &fileName = d->fileName;
    if (fileName.isEmpty())
        raiseWriteError(fileName, QStringLiteral("no file name"));

    // The rename of the save would replace a read-only file; refuse it the
    // way a direct write would be refused.
    const QFileInfo info(fileName);
    if (info.exists() && info.isFile()) {
        // No write bit at all is read-only even for a super-user, whom the
        // access check lets through.
        const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        if (!info.isWritable() || !(info.permissions() & writeBits))
            raiseWriteError(fileName, QStringLiteral("the file is read-only"));
    }

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        raiseWriteError(fileName, file.errorString());

    // Written in chunks, so a large file never exists twice in memory.
    QString chunk;
    constexpr qsizetype kChunk = 1 << 20;
    chunk.reserve(kChunk + 4096);
    bool first = true;
    auto flush = [&] {
        const QByteArray bytes = chunk.toUtf8();
        if (file.write(bytes) != bytes.size()) {
            const QString reason = file.errorString();
            file.cancelWriting();
            raiseWriteError(fileName, reason);
        }
        chunk.clear();
    };
    for (const Section &s : d->sections) {
        if (!s.live)
            continue;
        if (!first)
            chunk += kCrLf;
        first = false;
        Impl::serializeSection(s, chunk);
        if (chunk.size() >= kChunk)
            flush();
    }
    flush();
    if (!file.commit())
        raiseWriteError(fileName, file.errorString());
    d->modified = false;
}
