#include "pmxMedia.h"

#include <QDir>
#include <QFileInfo>

#include "AtomicFile.h"
#include "Conversions.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "IniFile.h"
#include "StoredText.h"
#include "pmxCommon.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include "pmxDefaultMedia.h"

using namespace tarveno;

// ---------------------------------------------------------------------------
// IPMXMedia shorthands

int IPMXMedia::readInt(const QString &objID, const QString &propID, int def)
{
    int v = def;
    getIntProperty(objID, propID, def, v);
    return v;
}

QString IPMXMedia::readStr(const QString &objID, const QString &propID, const QString &def)
{
    QString v = def;
    getStrProperty(objID, propID, def, v);
    return v;
}

bool IPMXMedia::readBool(const QString &objID, const QString &propID, bool def)
{
    bool v = def;
    getBoolProperty(objID, propID, def, v);
    return v;
}

double IPMXMedia::readReal(const QString &objID, const QString &propID, double def)
{
    double v = def;
    getRealProperty(objID, propID, def, v);
    return v;
}

TColor IPMXMedia::readColor(const QString &objID, const QString &propID, TColor def)
{
    TColor v = def;
    getColorProperty(objID, propID, def, v);
    return v;
}

stringArray IPMXMedia::readStrArray(const QString &objID, const QString &propID)
{
    stringArray v;
    getStrArrayProperty(objID, propID, v);
    return v;
}

TDateTime IPMXMedia::readDate(const QString &objID, const QString &propID, TDateTime def)
{
    double v = def;
    if (getRealProperty(objID, propID, def, v) && !IsValidDateTime(v)) {
        warn(objID, propID,
             QStringLiteral("%1 is not a date between 1 January 1 and 31 December 9999; %2 is used instead")
                 .arg(FloatToStr(v), FloatToStr(def)));
        v = def;
    }
    return v;
}

double IPMXMedia::readSpan(const QString &objID, const QString &propID, double def)
{
    constexpr double longest = MaxDateTime - MinDateTime;
    double v = def;
    if (getRealProperty(objID, propID, def, v) && !(std::fabs(v) <= longest)) {
        warn(objID, propID,
             QStringLiteral("%1 is longer than the range of dates; %2 is used instead").arg(FloatToStr(v), FloatToStr(def)));
        v = def;
    }
    return v;
}

int IPMXMedia::readBoundedInt(const QString &objID, const QString &propID, int def, int lo, int hi)
{
    int v = def;
    if (getIntProperty(objID, propID, def, v) && (v < lo || v > hi)) {
        const int clamped = std::clamp(v, lo, hi);
        warn(objID, propID,
             QStringLiteral("%1 is outside %2 .. %3; %4 is used instead").arg(v).arg(lo).arg(hi).arg(clamped));
        v = clamped;
    }
    return v;
}

TColor IPMXMedia::readColorText(const QString &objID, const QString &propID, const QString &def)
{
    QString text = readStr(objID, propID, def);
    if (text.isEmpty())
        text = def;
    try {
        return StringToColor(text);
    } catch (const EConvertError &) {
    }
    warn(objID, propID, QStringLiteral("\"%1\" is not a colour; %2 is used instead").arg(text.left(40), def));
    return StringToColor(def);
}

bool IPMXMedia::viewStrProperty(const QString &, const QString &, QAnyStringView &)
{
    return false;
}

bool IPMXMedia::viewStrArrayProperty(const QString &, const QString &, std::vector<QAnyStringView> &)
{
    return false;
}

QString IPMXMedia::location() const
{
    return QString();
}

std::size_t IPMXMedia::objectCountHint()
{
    return 0;
}

void IPMXMedia::readingPaused() {}

qint64 IPMXMedia::objectNumber(const QString &)
{
    return -1;
}

qint64 IPMXMedia::objectNumberNearby(const QString &)
{
    return -1;
}

QString IPMXMedia::shownName(const QString &name)
{
    constexpr qsizetype shownWhole = 200, shownStart = 40;
    if (name.size() <= shownWhole)
        return name;
    // A start that ends in the middle of a pair would not convert.
    qsizetype start = shownStart;
    if (name.at(start - 1).isHighSurrogate())
        --start;
    return name.left(start) + QStringLiteral("... (%1 characters)").arg(name.size());
}

QString IPMXMedia::quotedId(const QString &id)
{
    if (id.size() < MaxTextLength)
        return QLatin1Char('"') + shownName(id) + QLatin1Char('"');
    const QString start = shownName(id);
    return QStringLiteral("an id of %1 characters or more, too long to name an object (\"%2...\")")
        .arg(MaxTextLength)
        .arg(QStringView(start).left(start.indexOf(QStringLiteral("... ("))));
}

void IPMXMedia::warn(const QString &objID, const QString &propID, const QString &problem)
{
    // A hostile plan can hold millions of bad values: the first ones say
    // enough, and logging each would cost more than the load.
    constexpr int maxLogged = 1000;
    ++FWarningCount;
    if (FWarningCount > maxLogged && FWarningCount > MaxWarnings)
        return;
    const QString where = location();
    QString line = where.isEmpty() ? QString() : where + QStringLiteral(": ");
    line += QLatin1Char('[') + shownName(objID) + QLatin1Char(']');
    if (!propID.isEmpty())
        line += QLatin1Char(' ') + shownName(propID);
    line += QStringLiteral(": ") + problem;
    if (FWarningCount <= MaxWarnings)
        FWarnings.append(line);
    try {
        if (FWarningCount <= maxLogged)
            addlog(line, false);
        if (FWarningCount == maxLogged)
            addlog(QStringLiteral("(further problems of this plan are not logged)"), false);
    } catch (const Exception &) {
        // The log must not end a load.
    }
}

// ---------------------------------------------------------------------------
// TPMXDummyMedia

TPMXDummyMedia::TPMXDummyMedia(const QString &Path) : FPath(Path) {}
TPMXDummyMedia::~TPMXDummyMedia() = default;

bool TPMXDummyMedia::getIntProperty(const QString &, const QString &, int def, int &propVal)
{
    propVal = def;
    return false;
}

bool TPMXDummyMedia::getIntArrayProperty(const QString &, const QString &, intArray &propVal)
{
    propVal.clear();
    return false;
}

bool TPMXDummyMedia::getStrProperty(const QString &, const QString &, const QString &def, QString &propVal)
{
    propVal = def;
    return false;
}

bool TPMXDummyMedia::getStrArrayProperty(const QString &, const QString &, stringArray &propVal)
{
    propVal.clear();
    return false;
}

bool TPMXDummyMedia::getBoolProperty(const QString &, const QString &, bool def, bool &propVal)
{
    propVal = def;
    return false;
}

bool TPMXDummyMedia::getBoolArrayProperty(const QString &, const QString &, boolArray &propVal)
{
    propVal.clear();
    return false;
}

bool TPMXDummyMedia::getRealProperty(const QString &, const QString &, double def, double &propVal)
{
    propVal = def;
    return false;
}

bool TPMXDummyMedia::getRealArrayProperty(const QString &, const QString &, extendedArray &propVal)
{
    propVal.clear();
    return false;
}

void TPMXDummyMedia::setIntProperty(const QString &, const QString &, int) {}
void TPMXDummyMedia::setIntArrayProperty(const QString &, const QString &, const intArray &) {}
void TPMXDummyMedia::setStrProperty(const QString &, const QString &, const QString &) {}
void TPMXDummyMedia::setStrArrayProperty(const QString &, const QString &, const stringArray &) {}
void TPMXDummyMedia::setBoolProperty(const QString &, const QString &, bool) {}
void TPMXDummyMedia::setBoolArrayProperty(const QString &, const QString &, const boolArray &) {}
void TPMXDummyMedia::setRealProperty(const QString &, const QString &, double) {}
void TPMXDummyMedia::setRealArrayProperty(const QString &, const QString &, const extendedArray &) {}

bool TPMXDummyMedia::getColorProperty(const QString &, const QString &, TColor def, TColor &propVal)
{
    propVal = def;
    return false;
}

void TPMXDummyMedia::setColorProperty(const QString &, const QString &, TColor) {}

QString TPMXDummyMedia::setGraphic(const QString &, const QString &, const TGraphic *)
{
    return QStringLiteral("dummy filename that does not exists.");
}

void TPMXDummyMedia::beginSave() {}
void TPMXDummyMedia::flush() {}

// ---------------------------------------------------------------------------
// TPMXINIFIle

namespace {

// The keys "propID#count", "propID#0", "propID#1", ... of an array, built in
// one buffer: reading an array then makes no key string per element.
class ElementKeys {
public:
    explicit ElementKeys(const QString &propID) : key(propID), base(propID.size() + 1)
    {
        key.reserve(base + 11);
        key += QLatin1Char('#');
    }
    const QString &count()
    {
        reuse();
        key += QLatin1String("count");
        return key;
    }
    const QString &at(int i)
    {
        char digits[16];
        const auto res = std::to_chars(digits, digits + sizeof digits, i);
        reuse();
        key += QLatin1String(digits, res.ptr - digits);
        return key;
    }

private:
    // Back to "propID#". A key the storage kept (a new key written) is left
    // to it, and the buffer starts anew.
    void reuse()
    {
        if (key.isDetached()) {
            key.truncate(base);
            return;
        }
        QString fresh;
        fresh.reserve(base + 11);
        fresh += QStringView(key).first(base);
        key = std::move(fresh);
    }

    QString key;
    qsizetype base;
};

// Counts beyond this are checked against the keys that the section holds,
// so that a damaged count cannot make a reader allocate without bound.
constexpr int plausibleArrayCount = 65536;

// Arrays are stored as "key#count" followed by "key#0", "key#1", ...; an
// absent count (-1) reads as an empty array and false.
template <class Array, class ReadOne>
bool readArray(const TIniFile &ini, const QString &objID, const QString &propID, int count, Array &out,
               ReadOne readOne)
{
    out.clear();
    if (count == -1)
        return false;
    ElementKeys keys(propID);
    out.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i)
        out.push_back(readOne(ini, objID, keys.at(i)));
    return true;
}

template <class Media, class Array, class WriteOne>
void writeArray(Media &ini, const QString &objID, const QString &propID, const Array &values, WriteOne writeOne)
{
    ElementKeys keys(propID);
    ini.setIntProperty(objID, keys.count(), int(values.size()));
    for (int i = 0; i < int(values.size()); ++i)
        writeOne(ini, objID, keys.at(i), values[i]);
}

} // namespace

TPMXINIFIle::TPMXINIFIle(const QString &Path, bool loadFile)
    : TPMXDummyMedia(Path),
      iniFile(loadFile ? std::make_unique<TIniFile>(Path) : std::make_unique<TIniFile>(Path, TIniFile::kDoNotLoad))
{
    watchRepeats();
}

void TPMXINIFIle::watchRepeats()
{
    // A save writes each name once: what the file held twice is told now.
    iniFile->SetRepeatHandler([this](const QString &section, const QString &key) {
        if (key.isEmpty())
            warn(section, key,
                 QStringLiteral("the section appears more than once in the file; it is read as one section, a repeated "
                                "key keeping its first value, and a save writes it once (further repeats in this file "
                                "are not reported)"));
        else
            warn(section, key,
                 QStringLiteral("the key appears more than once in the section; its first value is read, and a save "
                                "keeps only that one (further repeats in this file are not reported)"));
    });
}

const QString &TPMXINIFIle::loadError() const
{
    return iniFile->LoadError();
}

TPMXINIFIle::~TPMXINIFIle()
{
    try {
        if (FWriter)
            FWriter->WriteFile(FPath);
        else if (iniFile && iniFile->Modified())
            iniFile->UpdateFile();
    } catch (...) {
        // A destructor cannot report; flush() is the checked way.
    }
}

TIniFile &TPMXINIFIle::content()
{
    if (FWriter) {
        iniFile->Assign(*FWriter);
        FWriter.reset();
    } else if (FReloadPending) {
        FReloadPending = false;
        iniFile = std::make_unique<TIniFile>(iniFile->FileName());
        watchRepeats();
    }
    return *iniFile;
}

TIniFile &TPMXINIFIle::ini()
{
    return content();
}

std::size_t TPMXINIFIle::objectCountHint()
{
    return std::size_t(content().SectionCount());
}

void TPMXINIFIle::readingPaused()
{
    // Nothing to free while a save's content is pending.
    if (!FWriter && !FReloadPending)
        iniFile->ReleaseReadAhead();
}

qint64 TPMXINIFIle::objectNumber(const QString &objID)
{
    return content().SectionNumber(objID);
}

qint64 TPMXINIFIle::objectNumberNearby(const QString &objID)
{
    return content().SectionNumberNearby(objID);
}

void TPMXINIFIle::discard()
{
    FWriter.reset();
    FReloadPending = false;
    iniFile->Discard();
}

int TPMXINIFIle::arrayCount(const QString &objID, const QString &propID)
{
    const TIniFile &ini = content();
    ElementKeys keys(propID);
    int count = -1;
    bool parsed = true;
    if (!ini.TryReadInteger(objID, keys.count(), -1, count, &parsed))
        return -1; // no list
    // A count that agrees with the entries the section lists costs one
    // lookup more: the entry after the last.
    const bool lastThere = count <= 0 || ini.ValueExists(objID, keys.at(count - 1));
    if (parsed && count >= 0 && lastThere && !ini.ValueExists(objID, keys.at(count)))
        return count;
    // A count that does not convert, is negative or is too low: the
    // entries that are there are read (a hand edit or a tool broke the
    // count, not the list). The section's keys bound the walk.
    int listed = 0;
    if (parsed && count > 0 && lastThere)
        listed = count;
    while (listed < std::numeric_limits<int>::max() && ini.ValueExists(objID, keys.at(listed)))
        ++listed;
    const bool tooHigh = parsed && count > listed;
    const QString list = objID.toCaseFolded() + QLatin1Char('\n') + propID.toCaseFolded();
    if (!FWarnedCounts.contains(list)) {
        FWarnedCounts.insert(list);
        QString stated = ini.ReadString(objID, keys.count(), QString());
        if (stated.size() > 40)
            stated = stated.left(40) + QStringLiteral("...");
        warn(objID, keys.count(),
             tooHigh ? QStringLiteral("%1, but the section lists %2 entries; the %3 it lacks are left empty, and the "
                                      "plan is not whole")
                           .arg(count)
                           .arg(listed)
                           .arg(count - listed)
                     : QStringLiteral("\"%1\" is not the count of the %2 entries the section lists; all of them are "
                                      "read")
                           .arg(stated)
                           .arg(listed));
    }
    if (!tooHigh)
        return listed;
    // A count too high: the entries it names and the section lacks stay
    // empty, each a missing reference, within the keys the section holds.
    if (count > plausibleArrayCount)
        count = std::min(count, int(ini.ReadSection(objID).size()));
    return count;
}

bool TPMXINIFIle::getIntProperty(const QString &objID, const QString &propID, int def, int &propVal)
{
    bool parsed = true;
    const bool found = content().TryReadInteger(objID, propID, def, propVal, &parsed);
    if (!parsed)
        warnUnparsed(objID, propID, QStringLiteral("an integer"), QString::number(def));
    return found;
}

void TPMXINIFIle::warnUnparsed(const QString &objID, const QString &propID, const QString &kind, const QString &def)
{
    QString text = content().ReadString(objID, propID, QString());
    if (text.size() > 40)
        text = text.left(40) + QStringLiteral("...");
    warn(objID, propID, QStringLiteral("\"%1\" is not %2; %3 is used instead").arg(text, kind, def));
}

bool TPMXINIFIle::getIntArrayProperty(const QString &objID, const QString &propID, intArray &propVal)
{
    return readArray(content(), objID, propID, arrayCount(objID, propID), propVal,
                     [](const TIniFile &ini, const QString &sec, const QString &key) { return ini.ReadInteger(sec, key, 0); });
}

void TPMXINIFIle::boundText(const QString &objID, const QString &propID, QString &text)
{
    const qsizetype kept = StoredTextLength(text, MaxTextLength);
    if (kept == text.size())
        return;
    warn(objID, propID, QStringLiteral("a text of %1 characters is cut to %2").arg(text.size()).arg(kept));
    text.truncate(kept);
}

bool TPMXINIFIle::getStrProperty(const QString &objID, const QString &propID, const QString &def, QString &propVal)
{
    const bool found = content().TryReadString(objID, propID, def, propVal);
    boundText(objID, propID, propVal);
    return found;
}

bool TPMXINIFIle::getStrArrayProperty(const QString &objID, const QString &propID, stringArray &propVal)
{
    return readArray(content(), objID, propID, arrayCount(objID, propID), propVal,
                     [this](const TIniFile &ini, const QString &sec, const QString &key) {
                         QString v = ini.ReadString(sec, key, QString());
                         boundText(sec, key, v);
                         return v;
                     });
}

bool TPMXINIFIle::viewStrProperty(const QString &objID, const QString &propID, QAnyStringView &propVal)
{
    QAnyStringView v;
    if (!content().TryViewString(objID, propID, v) || v.size() > MaxTextLength)
        return false;
    propVal = v;
    return true;
}

bool TPMXINIFIle::viewStrArrayProperty(const QString &objID, const QString &propID, std::vector<QAnyStringView> &propVal)
{
    const int count = arrayCount(objID, propID);
    if (count < 0)
        return false;
    std::vector<QAnyStringView> out;
    out.reserve(std::size_t(count));
    ElementKeys keys(propID);
    const TIniFile &ini = content();
    for (int i = 0; i < count; ++i) {
        QAnyStringView v;
        if (!ini.TryViewString(objID, keys.at(i), v) || v.size() > MaxTextLength)
            return false;
        out.push_back(v);
    }
    propVal = std::move(out);
    return true;
}

bool TPMXINIFIle::getBoolProperty(const QString &objID, const QString &propID, bool def, bool &propVal)
{
    bool parsed = true;
    const bool found = content().TryReadBool(objID, propID, def, propVal, &parsed);
    if (!parsed)
        warnUnparsed(objID, propID, QStringLiteral("a Boolean (an integer)"), def ? QStringLiteral("1") : QStringLiteral("0"));
    return found;
}

bool TPMXINIFIle::getBoolArrayProperty(const QString &objID, const QString &propID, boolArray &propVal)
{
    return readArray(content(), objID, propID, arrayCount(objID, propID), propVal,
                     [](const TIniFile &ini, const QString &sec, const QString &key) { return ini.ReadBool(sec, key, false); });
}

bool TPMXINIFIle::getRealProperty(const QString &objID, const QString &propID, double def, double &propVal)
{
    bool parsed = true;
    const bool found = content().TryReadFloat(objID, propID, def, propVal, &parsed);
    if (!parsed)
        warnUnparsed(objID, propID, QStringLiteral("a number"), FloatToStr(def));
    return found;
}

bool TPMXINIFIle::getRealArrayProperty(const QString &objID, const QString &propID, extendedArray &propVal)
{
    return readArray(content(), objID, propID, arrayCount(objID, propID), propVal,
                     [](const TIniFile &ini, const QString &sec, const QString &key) { return ini.ReadFloat(sec, key, 0.0); });
}

void TPMXINIFIle::setIntProperty(const QString &objID, const QString &propID, int propVal)
{
    if (FWriter)
        FWriter->WriteInteger(objID, propID, propVal);
    else
        content().WriteInteger(objID, propID, propVal);
}

void TPMXINIFIle::setIntArrayProperty(const QString &objID, const QString &propID, const intArray &propVal)
{
    writeArray(*this, objID, propID, propVal,
               [](TPMXINIFIle &ini, const QString &sec, const QString &key, auto v) { ini.setIntProperty(sec, key, v); });
}

void TPMXINIFIle::setStrProperty(const QString &objID, const QString &propID, const QString &propVal)
{
    // Saved as the next load will read it: within the bound, and without
    // what UTF-8 cannot hold.
    QString fixed;
    const QString *text = &propVal;
    if (propVal.size() > MaxTextLength || HasLoneSurrogate(propVal)) {
        fixed = propVal;
        boundText(objID, propID, fixed);
        if (HasLoneSurrogate(fixed)) {
            warn(objID, propID, QStringLiteral("the text holds half of a character (a lone surrogate), which the file "
                                               "cannot keep; it is saved as U+FFFD"));
            fixed = ReplaceLoneSurrogates(fixed);
        }
        text = &fixed;
    }
    if (FWriter)
        FWriter->WriteString(objID, propID, *text);
    else
        content().WriteString(objID, propID, *text);
}

void TPMXINIFIle::setStrArrayProperty(const QString &objID, const QString &propID, const stringArray &propVal)
{
    writeArray(*this, objID, propID, propVal,
               [](TPMXINIFIle &ini, const QString &sec, const QString &key, auto v) { ini.setStrProperty(sec, key, v); });
}

void TPMXINIFIle::setBoolProperty(const QString &objID, const QString &propID, bool propVal)
{
    if (FWriter)
        FWriter->WriteBool(objID, propID, propVal);
    else
        content().WriteBool(objID, propID, propVal);
}

void TPMXINIFIle::setBoolArrayProperty(const QString &objID, const QString &propID, const boolArray &propVal)
{
    writeArray(*this, objID, propID, propVal,
               [](TPMXINIFIle &ini, const QString &sec, const QString &key, auto v) { ini.setBoolProperty(sec, key, v); });
}

void TPMXINIFIle::setRealProperty(const QString &objID, const QString &propID, double propVal)
{
    if (FWriter)
        FWriter->WriteFloat(objID, propID, propVal);
    else
        content().WriteFloat(objID, propID, propVal);
}

void TPMXINIFIle::setRealArrayProperty(const QString &objID, const QString &propID, const extendedArray &propVal)
{
    writeArray(*this, objID, propID, propVal,
               [](TPMXINIFIle &ini, const QString &sec, const QString &key, auto v) { ini.setRealProperty(sec, key, v); });
}

bool TPMXINIFIle::getColorProperty(const QString &objID, const QString &propID, TColor def, TColor &propVal)
{
    QString text;
    getStrProperty(objID, propID, QString(), text);
    propVal = def;
    if (!text.isEmpty()) {
        try {
            propVal = StringToColor(text);
        } catch (const EConvertError &) {
            warnUnparsed(objID, propID, QStringLiteral("a colour"), ColorToString(def));
        }
    }
    return true;
}

void TPMXINIFIle::setColorProperty(const QString &objID, const QString &propID, TColor propVal)
{
    setStrProperty(objID, propID, ColorToString(propVal));
}

QString TPMXINIFIle::setGraphic(const QString &filename, const QString &MimeType, const TGraphic *AGraphic)
{
    QString folder = QFileInfo(FPath).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString path = folder + filename;
    if (AGraphic && (MimeType == QLatin1String("image/bmp") || MimeType == QLatin1String("image/jpg"))) {
        // A picture that cannot be written is left out with a warning; the
        // plan is saved.
        QString why;
        try {
            const QByteArray bytes = AGraphic->SaveToBytes();
            TAtomicFile file(path, TAtomicFile::kRefuseLinks);
            if (bytes.isEmpty())
                why = QStringLiteral("the picture cannot be encoded");
            else if (!file.open() || !file.write(bytes) || !file.commit())
                why = file.errorString();
        } catch (const std::exception &e) {
            why = QString::fromLocal8Bit(e.what());
        }
        if (!why.isEmpty()) {
            warn(filename, QString(), QStringLiteral("the picture file \"%1\" was not written: %2").arg(path, why));
            return QString();
        }
    }
    return path;
}

void TPMXINIFIle::beginSave()
{
    FReloadPending = false;
    iniFile->Clear();
    if (!FWriter)
        FWriter = std::make_unique<TIniFileWriter>(FPath);
    FWriter->Clear();
}

void TPMXINIFIle::flush()
{
    if (!FWriter) {
        content().UpdateFile();
        return;
    }
    if (FWriter->IsEmpty()) {
        // Nothing written: as a content that was only emptied.
        FWriter.reset();
        iniFile->UpdateFile();
        return;
    }
    FWriter->WriteFile(FPath);
    FWriter.reset();
    // The emptied content must not be written over the file later.
    iniFile->Discard();
    FReloadPending = true;
}

// ---------------------------------------------------------------------------
// TPMXMediaFactory

namespace {

template <class M>
std::shared_ptr<IPMXMedia> makeMedia(const QString &path)
{
    return std::make_shared<M>(path);
}

} // namespace

const TPMXMediaProtocolEntry PMXMediaProtocols[3] = {
    {"default", "*", &makeMedia<TPMXDefaultMedia>},
    {"file", "ini", &makeMedia<TPMXINIFIle>},
    {"*", "*", &makeMedia<TPMXDummyMedia>},
};

QString TPMXMediaFactory::GetProtocol(const QString &Storage)
{
    const qsizetype colon = Storage.indexOf(QLatin1Char(':'));
    return colon < 0 ? QStringLiteral("default") : Storage.left(colon);
}

QString TPMXMediaFactory::GetPath(const QString &Storage)
{
    const qsizetype slashes = Storage.indexOf(QLatin1String("//"));
    return slashes < 0 ? QString() : Storage.mid(slashes + 2);
}

QString TPMXMediaFactory::GetType(const QString &Storage)
{
    const QString path = Storage.contains(QLatin1String("//")) ? GetPath(Storage) : Storage;
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QStringLiteral("ini") : name.mid(dot + 1).toLower();
}

bool TPMXMediaFactory::NamesKnownKind(const QString &Storage)
{
    return ProtocolRow(Storage) != int(std::size(PMXMediaProtocols)) - 1;
}

int TPMXMediaFactory::ProtocolRow(const QString &Storage)
{
    const QString protocol = GetProtocol(Storage);
    const QString type = GetType(Storage);
    const int rows = int(std::size(PMXMediaProtocols));
    for (int i = 0; i < rows; ++i) {
        const QLatin1String p(PMXMediaProtocols[i].Protocol), t(PMXMediaProtocols[i].MediaType);
        if ((p == QLatin1String("*") || p == protocol) && (t == QLatin1String("*") || t == type))
            return i;
    }
    return rows - 1;
}

std::shared_ptr<IPMXMedia> TPMXMediaFactory::CreateMedia(const QString &Storage)
{
    return PMXMediaProtocols[ProtocolRow(Storage)].MediaClass(GetPath(Storage));
}
