#include "IniFile.h"

#include "AtomicFile.h"
#include "Conversions.h"
#include "IniFormat.h"
#include "IniMemory.h"
#include "IniReader.h"
#include "StoredText.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace tarveno {

using namespace IniDetail;

namespace {

// What UpdateFile writes the content through: the lines are converted to
// UTF-8 as they are put and go to the new file in chunks, so a large
// content never exists twice in memory.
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

Output::Output(TAtomicFile &file) : file(file)
{
    buffer.resize(kChunk + 4096);
}

void Output::grow(qsizetype n)
{
    buffer.resize(std::max(buffer.size() * 2, length + n));
}

void Output::putUtf8(QStringView s)
{
    const QByteArray rest = StoredTextUtf8(s);
    put(rest.constData(), rest.size());
}

bool Output::flush()
{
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
    const QStringView v = fileForm(e.raw() ? QStringView(latin1) : QStringView(e.value), encoded, quote);
    if (quote)
        put('"');
    put(v);
    if (quote)
        put('"');
}

} // namespace

// The content is one list of sections (IniReader.h): those of the loaded
// file, whose keys are parsed from the file when read, and those added
// since. A change of a section (a write, a deleted key) first holds the
// file's bytes in memory, then copies the section's keys into entries of
// its own (IniMemory.h, HeldSections); the other sections are still parsed from the
// bytes when read.
struct TIniFile::Impl {
    QString fileName;
    QString loadError;
    std::unique_ptr<Reader> file = std::make_unique<Reader>();
    mutable HeldSections held; // mutable: reads decode raw values in place
    bool modified = false;

    mutable TextCache texts;

    // The first name the file holds twice, told once (SetRepeatHandler).
    TIniFile::TRepeatHandler onRepeat;
    mutable std::optional<std::pair<QString, QString>> untold;
    mutable bool repeatTold = false;
    void tellRepeat(const QString &section, const QString &key) const
    {
        if (repeatTold || untold)
            return;
        untold.emplace(section, key);
        tellUntold();
    }
    void tellUntold() const
    {
        if (!onRepeat || !untold || repeatTold)
            return;
        repeatTold = true;
        const auto [section, key] = std::move(*untold);
        untold.reset();
        onRepeat(section, key);
    }
    // After the keys of the section `arg` names were read.
    void checkKeys(const QString &arg) const
    {
        if (file->hasRepeatedKey()) [[unlikely]]
            tellRepeat(cleanName(arg), file->takeRepeatedKey());
    }

    // Callers read and write the keys of one section in a row: remembering
    // the last section argument saves cleaning, hashing and finding it again.
    mutable QString lastArg;
    mutable int32_t lastAt = -1;
    std::unique_ptr<KeyMemo> keyMemo = std::make_unique<KeyMemo>();

    void forgetLast() const
    {
        lastAt = -1;
        lastArg = QString();
    }

    bool isLastArg(const QString &arg) const
    {
        return lastAt >= 0 && ((arg.constData() == lastArg.constData() && arg.size() == lastArg.size()) || arg == lastArg);
    }

    // The section named `arg`, or -1; with `nearby`, only among those the
    // reader tries before its table.
    int32_t sectionAt(const QString &arg, bool nearby = false) const
    {
        if (isLastArg(arg))
            return lastAt;
        const Probe p(arg);
        const int32_t at = nearby ? file->findNearby(p.hash, p.cmp()) : file->find(p.hash, p.cmp());
        if (at >= 0) {
            lastArg = arg;
            lastAt = at;
        }
        return at;
    }

    int32_t sectionForWrite(const QString &arg)
    {
        if (isLastArg(arg))
            return lastAt;
        // One probe for the search and, when the section is new, its name.
        const Probe p(arg);
        int32_t at = file->find(p.hash, p.cmp());
        if (at < 0)
            at = file->add(p.stored(arg), p.folded, p.hash, p.ascii);
        lastArg = arg;
        lastAt = at;
        return at;
    }

    // The held keys of section `at`, or null while they are in the file.
    Owned *ownedAt(int32_t at) const
    {
        const int32_t o = file->own(at);
        return o >= 0 ? &held[o] : nullptr;
    }

    // The keys of section `at`, held from now on.
    Owned &own(int32_t at)
    {
        if (Owned *o = ownedAt(at))
            return *o;
        const bool inFile = file->section(at).line != kAdded;
        const int32_t id = held.make();
        file->setOwn(at, id);
        Owned &o = held[id];
        if (inFile)
            copyKeys(o, file->keysOf(at), file->keysHeld());
        return o;
    }

    // Copies `keys`, parsed from the file, into the empty held section `s`.
    // `inMemory`: their raw bytes stay valid as long as the content does;
    // else they are decoded now.
    void copyKeys(Owned &s, const std::vector<LazyKey> &keys, bool inMemory)
    {
        for (const LazyKey &k : keys) {
            const int32_t name = k.fromBytes()
                ? held.internName(k.hash, true, k.bytes, [&] { return QString::fromLatin1(k.bytes.p, k.bytes.n); }, QString())
                : held.internName(k.hash, k.ascii(), units(k.text()), [&] { return k.text(); }, k.folded());
            Entry &e = held.addEntry(s, name);
            if (!k.e.raw()) {
                e.value = k.e.value;
            } else if (inMemory) {
                e.rawData = k.e.rawData;
                e.rawLength = k.e.rawLength;
            } else {
                e.value = decodeRaw(k.e.rawData, k.e.rawLength); // bytes of a repeated section's joined runs
            }
        }
    }

    Entry *lookup(const QString &section, const QString &key) const
    {
        const int32_t at = sectionAt(section);
        if (at < 0)
            return nullptr;
        if (const Owned *o = ownedAt(at)) {
            const KeyProbe k(key, *keyMemo);
            const int32_t id = held.findEntry(*o, k.hash, k.cmp());
            return id < 0 ? nullptr : &held.entry(id);
        }
        LazyKey *found = nullptr;
        if (file->nextKey(at, key, found) == ParsedSections::Next::kUnknown) {
            const KeyProbe k(key, *keyMemo);
            found = file->findKey(at, k.hash, k.cmp());
        }
        checkKeys(section);
        return found ? &found->e : nullptr;
    }

    void removeSection(int32_t at)
    {
        forgetLast();
        if (Owned *s = ownedAt(at))
            held.drop(*s);
        file->erase(at);
    }

    void clear()
    {
        file = std::make_unique<Reader>();
        held.clear();
        forgetLast();
    }

    void load();
    void write(TAtomicFile &to);
};

void TIniFile::Impl::load()
{
    if (fileName.isEmpty())
        return;
    bool missing = false;
    QString why;
    const int fd = OpenRegularFile(fileName, TIniFile::MaxFileSize, why, &missing);
    if (fd < 0) {
        // Missing: an empty content, as for a new file. Anything else is
        // reported and reads as empty too.
        if (!missing)
            loadError = why;
        return;
    }
    QByteArray whole;
    switch (file->build(fd, TIniFile::MaxFileSize, why, whole)) {
    case IndexResult::kFailed:
        loadError = why;
        file = std::make_unique<Reader>();
        return;
    case IndexResult::kIndexed:
        if (!file->repeatedSection().isEmpty())
            tellRepeat(file->repeatedSection(), QString());
        return;
    case IndexResult::kNotIndexed:
        break;
    }
    // UTF-16: converted, then indexed in memory.
    const auto b0 = static_cast<unsigned char>(whole[0]);
    QStringDecoder dec(b0 == 0xFF ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                       QStringConverter::Flag::Stateless);
    const QByteArray utf8 = QString(dec.decode(QByteArrayView(whole).sliced(2))).toUtf8();
    whole = QByteArray();
    file = std::make_unique<Reader>();
    if (!file->buildFrom(utf8, why)) {
        loadError = why;
        file = std::make_unique<Reader>();
        return;
    }
    if (!file->repeatedSection().isEmpty())
        tellRepeat(file->repeatedSection(), QString());
}

// The sections in order, each section's keys from where they are.
void TIniFile::Impl::write(TAtomicFile &to)
{
    Output out(to);
    auto flush = [&] {
        if (!out.flush())
            raiseWriteError(fileName, to.errorString());
    };
    bool first = true;
    Reader &content = *file;
    HeaderName h;
    for (std::size_t i = 0; i < content.sectionCount(); ++i) {
        const auto at = int32_t(i);
        if (!content.live(i))
            continue;
        // An added section's name is written from where it is kept.
        const QString *name = content.addedName(at);
        if (!name && !content.header(at, h))
            continue;
        if (!first)
            out.put("\r\n", 2);
        first = false;
        out.put('[');
        if (name)
            out.put(*name);
        else if (h.fromBytes)
            out.put(h.bytes.p, h.bytes.n);
        else
            out.put(h.text);
        out.put("]\r\n", 3);
        auto line = [&](const auto &name, const Entry &e) {
            out.put(name);
            out.put('=');
            out.putValue(e);
            out.put("\r\n", 2);
            if (out.full())
                flush();
        };
        if (const Owned *s = ownedAt(at)) {
            held.forEach(*s, [&](const QString &key, const Entry &e) { line(QStringView(key), e); });
        } else {
            for (const LazyKey &k : content.keysOf(at)) {
                if (k.fromBytes())
                    line(QLatin1StringView(k.bytes.p, k.bytes.n), k.e);
                else
                    line(QStringView(k.text()), k.e);
            }
            if (content.hasRepeatedKey())
                checkKeys(name ? *name : h.toString());
        }
    }
    flush();
}

void TIniFile::SetRepeatHandler(TRepeatHandler handler)
{
    d->onRepeat = std::move(handler);
    d->tellUntold();
}

void TIniFile::SetLoadThreads(int threads, qsizetype minBytes)
{
    setIndexThreads(threads, minBytes);
}

TIniFile::TIniFile(const QString &fileName) : d(std::make_unique<Impl>())
{
    d->fileName = fileName;
    d->load();
}

TIniFile::TIniFile(const QString &fileName, TNoLoad) : d(std::make_unique<Impl>())
{
    d->fileName = fileName;
}

TIniFile::~TIniFile() = default;

const QString &TIniFile::FileName() const { return d->fileName; }

const QString &TIniFile::LoadError() const { return d->loadError; }

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    Entry *e = d->lookup(section, key);
    return e ? valueOf(*e, d->texts) : def;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    Entry *e = d->lookup(section, key);
    return e ? intOf(*e, d->texts, def) : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString &section, const QString &key, double def) const
{
    Entry *e = d->lookup(section, key);
    return e ? floatOf(*e, d->texts, def) : def;
}

bool TIniFile::TryReadString(const QString &section, const QString &key, const QString &def, QString &value) const
{
    Entry *e = d->lookup(section, key);
    value = e ? valueOf(*e, d->texts) : def;
    return e != nullptr;
}

bool TIniFile::TryReadInteger(const QString &section, const QString &key, int def, int &value, bool *parsed) const
{
    Entry *e = d->lookup(section, key);
    if (parsed)
        *parsed = true;
    value = e ? intOf(*e, d->texts, def, parsed) : def;
    return e != nullptr;
}

bool TIniFile::TryViewString(const QString &section, const QString &key, QAnyStringView &value) const
{
    Entry *e = d->lookup(section, key);
    if (!e)
        return false;
    // Raw bytes are ASCII; only a line-break marker needs the decoded text.
    if (e->raw() && !HoldsLineBreakMarker(e->rawData, e->rawLength))
        value = QLatin1StringView(e->rawData, e->rawLength);
    else
        value = QStringView(valueOf(*e, d->texts));
    return true;
}

bool TIniFile::TryReadBool(const QString &section, const QString &key, bool def, bool &value, bool *parsed) const
{
    Entry *e = d->lookup(section, key);
    if (parsed)
        *parsed = true;
    value = (e ? intOf(*e, d->texts, def ? 1 : 0, parsed) : (def ? 1 : 0)) != 0;
    return e != nullptr;
}

bool TIniFile::TryReadFloat(const QString &section, const QString &key, double def, double &value, bool *parsed) const
{
    Entry *e = d->lookup(section, key);
    if (parsed)
        *parsed = true;
    value = e ? floatOf(*e, d->texts, def, parsed) : def;
    return e != nullptr;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    d->file->holdAll();
    Owned &s = d->own(d->sectionForWrite(section));
    d->checkKeys(section);
    const Probe k(key);
    const int32_t id = d->held.findEntry(s, k.hash, k.cmp());
    QString stored = value;
    if (id >= 0) {
        if (!d->held.setValue(d->held.entry(id), std::move(stored), false, d->texts))
            return;
    } else {
        const int32_t name = d->held.internName(k.hash, k.ascii, units(k.text), [&] { return k.stored(key); }, k.folded);
        d->held.setValue(d->held.addEntry(s, name), std::move(stored), true, d->texts);
    }
    d->modified = true;
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    static const QString one = QStringLiteral("1"), zero = QStringLiteral("0");
    WriteString(section, key, value ? one : zero);
}

void TIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    WriteString(section, key, FloatToStr(value));
}

qsizetype TIniFile::SectionCount() const
{
    return qsizetype(d->file->liveCount());
}

qsizetype TIniFile::SectionNumber(const QString &section) const
{
    return d->sectionAt(section);
}

qsizetype TIniFile::SectionNumberNearby(const QString &section) const
{
    return d->sectionAt(section, true);
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    Reader &file = *d->file;
    names.reserve(qsizetype(file.sectionCount()));
    HeaderName h;
    for (std::size_t i = 0; i < file.sectionCount(); ++i)
        if (file.live(i) && file.header(int32_t(i), h))
            names.append(h.toString());
    return names;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    const int32_t at = d->sectionAt(section);
    if (at < 0)
        return keys;
    if (const Owned *s = d->ownedAt(at)) {
        keys.reserve(s->liveCount);
        d->held.forEach(*s, [&](const QString &key, const Entry &) { keys.append(key); });
        return keys;
    }
    const std::vector<LazyKey> &lazyKeys = d->file->keysOf(at);
    keys.reserve(qsizetype(lazyKeys.size()));
    for (const LazyKey &k : lazyKeys)
        keys.append(k.toString());
    d->checkKeys(section);
    return keys;
}

bool TIniFile::SectionExists(const QString &section) const
{
    const int32_t at = d->sectionAt(section);
    if (at < 0)
        return false;
    if (const Owned *s = d->ownedAt(at))
        return s->liveCount > 0;
    const bool any = !d->file->keysOf(at).empty();
    d->checkKeys(section);
    return any;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    return d->lookup(section, key) != nullptr;
}

void TIniFile::EraseSection(const QString &section)
{
    d->file->holdAll();
    const int32_t at = d->sectionAt(section);
    if (at < 0)
        return;
    d->removeSection(at);
    d->modified = true;
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    d->file->holdAll();
    const int32_t at = d->sectionAt(section);
    if (at < 0)
        return;
    const Probe k(key);
    if (!d->ownedAt(at)) {
        const bool found = d->file->findKey(at, k.hash, k.cmp()) != nullptr;
        d->checkKeys(section);
        if (!found)
            return;
    }
    Owned &s = d->own(at);
    const int32_t id = d->held.findEntry(s, k.hash, k.cmp());
    if (id < 0)
        return;
    d->held.removeEntry(s, id);
    d->modified = true;
}

void TIniFile::Clear()
{
    if (d->file->sectionCount() > 0)
        d->modified = true;
    d->clear();
}

void TIniFile::Discard()
{
    QString name = std::move(d->fileName);
    QString error = std::move(d->loadError);
    d = std::make_unique<Impl>();
    d->fileName = std::move(name);
    d->loadError = std::move(error);
}

void TIniFile::ReleaseReadAhead() { d->file->releaseReadAhead(); }

bool TIniFile::Modified() const { return d->modified; }

void TIniFile::UpdateFile()
{
    if (!d->modified)
        return;
    const QString &fileName = d->fileName;
    if (fileName.isEmpty())
        raiseWriteError(fileName, QStringLiteral("no file name"));
    TAtomicFile file(fileName, TAtomicFile::kFollowLinks);
    if (!file.open())
        raiseWriteError(fileName, file.errorString());
    d->write(file);
    if (!file.commit())
        raiseWriteError(fileName, file.errorString());
    d->modified = false;
}

void TIniFile::Assign(TIniFileWriter &writer)
{
    const QByteArray bytes = writer.takeContent();
    QString name = std::move(d->fileName);
    d = std::make_unique<Impl>();
    d->fileName = std::move(name);
    QString why;
    // What this library writes is never of a shape the reader refuses.
    if (!d->file->buildFrom(bytes, why))
        raiseWriteError(d->fileName, why);
    d->modified = d->file->sectionCount() > 0;
}

} // namespace tarveno
