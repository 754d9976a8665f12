/*
 * Turns print settings into INI sections and back, checks the names users give to profiles, and
 * fits page margins to a printer's unprintable border. Constructing the options runs init, which
 * lets a TQiBIniSerializer call Read on the new object. Read takes most numbers, dates and texts
 * through TBoundedReader, which replaces what is out of range and collects the warnings. Store
 * goes the other way: name check, then Write, then UpdateFile. Read and Write must agree on key
 * names, on the mapping of an empty section name and on the text limit, or a profile will not read
 * back as it was saved.
 */
#include "QiBPrintOptions.h"

#include "Conversions.h"
#include "IniFile.h"
#include "StoredText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>

#include <algorithm>
#include <cassert>
#include <cmath>

using namespace tarveno;

namespace {

// Stands in for a line break inside a stored value, because an INI value occupies a single line.
// The spelling is part of the file format: profiles already saved contain it, so it has to stay as
// it is.
const QString kLineMarker = QStringLiteral("_NEXTLINESEPARATORCR_");
const QString kCRLF = QStringLiteral("\r\n");
const QString kTitlePrefix = QStringLiteral("Page Title-title");
const QString kBoxPrefix = QStringLiteral("Header and Footer-box");
// Old profiles hold the frame flag under the frame colour's key; the colour
// has a key of its own.
const QString kBorderShowKey = QStringLiteral("Page Setup-Border Color");
const QString kBorderColorKey = QStringLiteral("Page Setup-Border Color Value");

// Read and Write both map the empty name here, so the last settings are saved and found in the
// same section. The two Delete methods do not use it, so an empty name there does not reach that
// section.
QString sectionName(const QString &section)
{
    return section.isEmpty() ? QIB_DEFAULT_SECTION : section;
}

// Builds the key of one title or box value: "Page Title-title" and "halign" give "Page
// Title-title_halign". For box 2 the prefix is "Header and Footer-box2".
QString prefixed(const QString &prefix, const char *key)
{
    return prefix + QLatin1Char('_') + QLatin1String(key);
}

// A list's text as the platform's string list gives it: every line
// followed by CR LF.
QString listText(const QStringList &list)
{
    // The break after the last line matters: a list holding one empty string gives CR LF, while an
    // empty list gives an empty text. textList can therefore tell the two apart when the profile
    // is read again.
    QString text;
    for (const QString &line : list)
        text += line + kCRLF;
    return text;
}

// The lines of a text; a break at the very end opens no further line.
QStringList textList(const QString &text)
{
    QString s = text;
    // The pairs have to go first. If single CRs were replaced before them, each CR LF would turn
    // into two breaks and add an empty line.
    s.replace(kCRLF, QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Splitting an empty text would give a list with one empty string, not an empty list, so this
    // case returns early.
    if (s.isEmpty())
        return {};
    // Just one break is dropped, so empty lines at the end of the list survive: "A\n\n" becomes
    // "A\n" and splits into "A" and "".
    if (s.endsWith(QLatin1Char('\n')))
        s.chop(1);
    return s.split(QLatin1Char('\n'));
}

// Reads the values of one section of a settings file and keeps each within
// its range (the top of QiBPrintOptions.h); a value replaced is told in the
// warnings and the log.
class TBoundedReader {
public:
    // The reader keeps references to the file and the section name, so both must outlive it. A
    // null warnings pointer is allowed; problems then go to the log alone.
    TBoundedReader(const TIniFile &ini, const QString &section, QStringList *warnings)
        : m_ini(ini), m_section(section), m_warnings(warnings)
    {
    }

    // A text that is no integer is reported first, and the range test still follows. A value
    // outside lo .. hi moves to the nearer end: with 0 .. 10000, a stored -5 gives 0 and 20000
    // gives 10000. The default should lie within the range itself, or a missing key would cause a
    // warning.
    int integer(const QString &key, int def, int lo, int hi) const
    {
        int v = def;
        bool parsed = true;
        m_ini.TryReadInteger(m_section, key, def, v, &parsed);
        if (!parsed)
            unparsed(key, QStringLiteral("an integer"), QString::number(def));
        if (v >= lo && v <= hi)
            return v;
        const int used = std::clamp(v, lo, hi);
        warn(key, QStringLiteral("%1 is outside %2 .. %3; %4 is used instead").arg(v).arg(lo).arg(hi).arg(used));
        return used;
    }

    // Works as integer does, for fractions: a zoom of 750 with the range 1 .. 500 gives 500.
    double real(const QString &key, double def, double lo, double hi) const
    {
        double v = def;
        bool parsed = true;
        m_ini.TryReadFloat(m_section, key, def, v, &parsed);
        if (!parsed)
            unparsed(key, QStringLiteral("a number"), FloatToStr(def));
        if (v >= lo && v <= hi)
            return v;
        // NaN fails both comparisons of the range test and so arrives here. It has no nearest end
        // and clamp would not replace it, so the default is taken. An infinite value is clamped
        // like any other.
        const double used = std::isnan(v) ? def : std::clamp(v, lo, hi);
        warn(key, QStringLiteral("%1 is outside %2 .. %3; %4 is used instead")
                      .arg(FloatToStr(v), FloatToStr(lo), FloatToStr(hi), FloatToStr(used)));
        return used;
    }

    TDateTime date(const QString &key, TDateTime def) const
    {
        // Dates are stored as plain floating-point numbers, as Write puts them with WriteFloat, so
        // they are read as such and checked afterwards.
        double v = def;
        bool parsed = true;
        m_ini.TryReadFloat(m_section, key, def, v, &parsed);
        if (!parsed)
            unparsed(key, QStringLiteral("a date"), FloatToStr(def));
        if (IsValidDateTime(v))
            return v;
        warn(key, QStringLiteral("%1 is not a date between 1 January 1 and 31 December 9999; %2 is used instead")
                      .arg(FloatToStr(v), FloatToStr(def)));
        // Unlike a number, a bad date falls back to the default and not to the nearest end of the
        // range. The default is returned unchecked, so the caller has to pass a valid date.
        return def;
    }

    QString text(const QString &key, const QString &def) const
    {
        return capped(key, m_ini.ReadString(m_section, key, def));
    }

    QString multiline(const QString &key) const
    {
        // The length is measured after the markers have become CR LF again, so a break counts as
        // two characters here. The writing side cuts before it inserts the markers, so both sides
        // measure the same form of the text.
        return capped(key, readMultiline(m_section, key, m_ini));
    }

private:
    void unparsed(const QString &key, const QString &kind, const QString &def) const
    {
        // The failed parse leaves no text to show, so the raw value is read again for the message
        // and shortened to 40 characters to keep the line readable.
        QString text = m_ini.ReadString(m_section, key, QString());
        if (text.size() > 40)
            text = text.left(40) + QStringLiteral("...");
        // All three texts go into one arg call, which fills the places in a single pass. With
        // chained calls, a "%2" inside the stored text would itself be taken for a place to fill.
        warn(key, QStringLiteral("\"%1\" is not %2; %3 is used instead").arg(text, kind, def));
    }

    QString capped(const QString &key, QString value) const
    {
        // The kept length can be a little below the limit, because a cut must not split a
        // surrogate pair. The warning therefore reports the length really kept.
        const qsizetype kept = StoredTextLength(value, QIB_MAX_TEXT_LENGTH);
        if (kept < value.size()) {
            warn(key, QStringLiteral("a text of %1 characters is cut to %2").arg(value.size()).arg(kept));
            value.truncate(kept);
        }
        return value;
    }

    // Every replacement made by this reader is reported here, so the warnings list and the log
    // carry the same line: file, section, key and problem.
    void warn(const QString &key, const QString &problem) const
    {
        const QString line = m_ini.FileName() + QStringLiteral(": [") + m_section + QStringLiteral("] ") + key
                             + QStringLiteral(": ") + problem;
        if (m_warnings)
            m_warnings->append(line);
        QiBCommonDefs::addlogQuietly(line);
    }

    const TIniFile &m_ini;
    const QString &m_section;
    QStringList *m_warnings;
};

// A text as reading gives it back (TBoundedReader): a longer one is written
// cut, and the log says so.
QString writtenText(const QString &section, const QString &key, const QString &text)
{
    // Expects the text with real line breaks, before writeMultiline puts in the markers. Section
    // and key serve only for the log line; the caller does the writing.
    const qsizetype kept = StoredTextLength(text, QIB_MAX_TEXT_LENGTH);
    if (kept == text.size())
        return text;
    QiBCommonDefs::addlogQuietly(QStringLiteral("[%1] %2: a text of %3 characters is saved cut to %4")
                                     .arg(section, key).arg(text.size()).arg(kept));
    return text.left(kept);
}

bool isForbiddenNameChar(QChar c)
{
    // The category test adds the control characters U+0080 to U+009F to the two ranges compared by
    // number. A blank inside a name is allowed.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control)
        return true;
    switch (c.unicode()) {
    case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return true;
    default:
        return false;
    }
}

} // namespace

TQiBProfileNameCheck QiBCheckProfileName(const QString &name)
{
    // The tests run in a fixed order and the first that applies decides: a name that is both too
    // long and holds a "/" is reported as TooLong. Length is counted without the outer blanks.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return TQiBProfileNameCheck::Empty;
    if (trimmed.size() > QIB_MAX_TEXT_LENGTH)
        return TQiBProfileNameCheck::TooLong;
    // Two dots in a row are refused anywhere in the name, so "a..b" fails as well; single dots, as
    // in "v1.2", pass.
    if (std::any_of(trimmed.begin(), trimmed.end(), isForbiddenNameChar)
        || trimmed.contains(QStringLiteral("..")))
        return TQiBProfileNameCheck::Unsafe;
    // The comparison ignores case because GetSections hides the default section in any spelling. A
    // profile called "DefaultSection" could otherwise be stored but would not appear in the list.
    if (trimmed.compare(QIB_DEFAULT_SECTION, Qt::CaseInsensitive) == 0)
        return TQiBProfileNameCheck::Reserved;
    return TQiBProfileNameCheck::Ok;
}

QString QiBSettingsFilePath(const QString &currentDir, const QString &name)
{
    // An empty result is how callers learn that the name was refused, so they must test for it
    // before using the path.
    if (QiBCheckProfileName(name) != TQiBProfileNameCheck::Ok)
        return QString();
    // Folder and file path are both cleaned, so doubled slashes or dots in currentDir cannot make
    // the folder comparison below fail. That comparison appends a dummy file "x" to the folder, so
    // that absolutePath strips one component from each side.
    const QString folder = QDir::cleanPath(currentDir + QLatin1Char('/') + QiBCommonDefs::INI_PATH);
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + name.trimmed() + QStringLiteral(".ini"));
    // The name holds no separator, so this only guards against surprises.
    if (QFileInfo(path).absolutePath() != QFileInfo(folder + QStringLiteral("/x")).absolutePath())
        return QString();
    return path;
}

QString readMultiline(const QString &section, const QString &key, const TIniFile &ini)
{
    QString value = ini.ReadString(section, key, QString());
    value.replace(kLineMarker, kCRLF);
    return value;
}

void writeMultiline(const QString &section, const QString &key, TIniFile &ini, const QString &text)
{
    // Lines must be separated by CR LF, since only that pair is exchanged for the marker. The
    // title contents and the result of listText have this form.
    QString value = text;
    value.replace(kCRLF, kLineMarker);
    ini.WriteString(section, key, value);
}

// ---------------------------------------------------------------- serializers

TQiBSerializable::~TQiBSerializable() = default;
TQiBSerializer::~TQiBSerializer() = default;

TQiBIniSerializer::TQiBIniSerializer(const QString &FileName)
    : IniFile(std::make_unique<TIniFile>(ResolveFileName(FileName)))
{
}

TQiBIniSerializer::~TQiBIniSerializer()
{
    // An exception leaving a destructor would end the program, so write errors stop here. A caller
    // that needs to know whether saving worked has to rely on Store or Delete.
    try {
        IniFile->UpdateFile();
    } catch (const Exception &) {
        // Store and Delete have reported their write errors already.
    }
}

QString TQiBIniSerializer::ResolveFileName(const QString &FileName)
{
    const QString name = FileName.isEmpty() ? QStringLiteral("drucken.ini") : FileName;
    // The test holds just when the name has no folder part: "a.ini" is placed in the program's
    // folder, while "cfg/a.ini" is returned unchanged and so stays relative to the current folder.
    if (QFileInfo(name).fileName() == name)
        return QDir(QCoreApplication::applicationDirPath()).filePath(name);
    return name;
}

void TQiBIniSerializer::Load(TQiBSerializable &obj, const QString &Section,
                             TQiBSpecialProgramOptions SkipOptionsWhichAreSetByProgram)
{
    obj.Read(*IniFile, Section, SkipOptionsWhichAreSetByProgram);
}

void TQiBIniSerializer::Store(const TQiBSerializable &obj, const QString &Section)
{
    // The check must come before Write. Otherwise the keys of a refused profile would already be
    // in IniFile, and the next UpdateFile, at the latest the one in the destructor, would save
    // them. The name is checked trimmed but used as given, so callers pass it already trimmed.
    if (!Section.isEmpty() && QiBCheckProfileName(Section) != TQiBProfileNameCheck::Ok)
        throw EQiBProfileNameError(QStringLiteral("The profile name \"%1\" cannot be used.").arg(Section));
    obj.Write(*IniFile, Section);
    IniFile->UpdateFile();
}

void TQiBIniSerializer::Delete(const QString &Section)
{
    // No name check is made here, so a section whose name Store would refuse can still be removed.
    IniFile->EraseSection(Section);
    IniFile->UpdateFile();
}

QString QiBUnreadableSettingsLine(const TIniFile &ini)
{
    if (ini.LoadError().isEmpty())
        return QString();
    return ini.FileName() + QStringLiteral(": the print settings could not be read (%1); the defaults are used")
                                .arg(ini.LoadError());
}

void TQiBIniSerializer::GetSections(QStringList &list)
{
    list = IniFile->ReadSections();
    list.removeIf([](const QString &s) { return s.compare(QIB_DEFAULT_SECTION, Qt::CaseInsensitive) == 0; });
    // The warnings belong to the latest call, so the old ones go before the line about an
    // unreadable file is put first.
    FReadWarnings.clear();
    if (const QString unread = QiBUnreadableSettingsLine(*IniFile); !unread.isEmpty())
        FReadWarnings << unread;
    // The predicate also records the warning, so every section it drops leaves a line. The default
    // section is already gone from the list and cannot be reported.
    list.removeIf([this](const QString &s) {
        if (s.size() <= QIB_MAX_TEXT_LENGTH)
            return false;
        FReadWarnings << IniFile->FileName()
                             + QStringLiteral(": a profile name of %1 characters is longer than %2: the profile is left out")
                                   .arg(s.size())
                                   .arg(QIB_MAX_TEXT_LENGTH);
        return true;
    });
}

// ---------------------------------------------------------------- title and boxes

TQiBPageTitleOptions::TQiBPageTitleOptions() = default;
TQiBPageTitleOptions::~TQiBPageTitleOptions() = default;

void TQiBPageTitleOptions::write(const QString &section, const QString &prefix, TIniFile &Dest) const
{
    Dest.WriteString(section, prefixed(prefix, "font face"), writtenText(section, prefixed(prefix, "font face"), font.Name));
    Dest.WriteBool(section, prefixed(prefix, "font style bold"), font.Style.Contains(fsBold));
    Dest.WriteBool(section, prefixed(prefix, "font style italic"), font.Style.Contains(fsItalic));
    Dest.WriteBool(section, prefixed(prefix, "font style underline"), font.Style.Contains(fsUnderline));
    Dest.WriteBool(section, prefixed(prefix, "font style strikeOut"), font.Style.Contains(fsStrikeOut));
    Dest.WriteInteger(section, prefixed(prefix, "font size"), font.Size());
    Dest.WriteInteger(section, prefixed(prefix, "font color"), font.Color);
    // The cut is made on the text with its real breaks. If it were made after the markers were
    // inserted, it could split a marker, and the remainder would show up as text.
    writeMultiline(section, prefixed(prefix, "contents"), Dest, writtenText(section, prefixed(prefix, "contents"), contents));
    Dest.WriteInteger(section, prefixed(prefix, "bk color"), color);
    Dest.WriteInteger(section, prefixed(prefix, "halign"), halign);
}

void TQiBPageTitleOptions::read(const QString &section, const QString &prefix, const TIniFile &Dest,
                                TQiBSpecialProgramOptions SkipOptionsWhichAreSetByProgram, QStringList *warnings)
{
    // In the other modes the present contents stay untouched, while font, colour and alignment are
    // still replaced from the profile.
    readCommon(section, prefix, Dest, SkipOptionsWhichAreSetByProgram == poNone, warnings);
}

void TQiBPageTitleOptions::readCommon(const QString &section, const QString &prefix, const TIniFile &Dest,
                                      bool readContents, QStringList *warnings)
{
    const TBoundedReader bounded(Dest, section, warnings);
    // The font is built anew and assigned as a whole, so nothing of the previous font survives.
    // Missing keys give Arial, size 10, with no style set.
    TFont f;
    f.Style = TFontStyles();
    f.Name = bounded.text(prefixed(prefix, "font face"), QStringLiteral("Arial"));
    f.Style.Set(fsBold, Dest.ReadBool(section, prefixed(prefix, "font style bold"), false));
    f.Style.Set(fsItalic, Dest.ReadBool(section, prefixed(prefix, "font style italic"), false));
    f.Style.Set(fsUnderline, Dest.ReadBool(section, prefixed(prefix, "font style underline"), false));
    f.Style.Set(fsStrikeOut, Dest.ReadBool(section, prefixed(prefix, "font style strikeOut"), false));
    // The range reaches below zero because a negative size is a valid stored form, for a font
    // given by its cell height.
    f.SetSize(bounded.integer(prefixed(prefix, "font size"), 10, -QIB_MAX_FONT_SIZE, QIB_MAX_FONT_SIZE));
    f.Color = Dest.ReadInteger(section, prefixed(prefix, "font color"), 0);
    font = f;
    if (readContents)
        contents = bounded.multiline(prefixed(prefix, "contents"));
    color = Dest.ReadInteger(section, prefixed(prefix, "bk color"), 0xFFFFFF);
    halign = Dest.ReadInteger(section, prefixed(prefix, "halign"), 0);
}

void TQiBHdrFtrBoxOptions::write(const QString &section, const QString &prefix, TIniFile &Dest) const
{
    // write and read are not virtual: a call through a TQiBPageTitleOptions reference handles the
    // common keys alone. Boxes have to be stored and loaded through their own type, as
    // TQiBSixBoxes does by returning it.
    TQiBPageTitleOptions::write(section, prefix, Dest);
    Dest.WriteBool(section, prefixed(prefix, "isImage"), isImage);
    Dest.WriteString(section, prefixed(prefix, "imageFile"), writtenText(section, prefixed(prefix, "imageFile"), imageFile));
    Dest.WriteInteger(section, prefixed(prefix, "imageStyle"), imageStyle);
    Dest.WriteInteger(section, prefixed(prefix, "valign"), valign);
}

void TQiBHdrFtrBoxOptions::read(const QString &section, const QString &prefix, const TIniFile &Dest,
                                QStringList *warnings)
{
    // The contents are read whatever program embeds the preview, because the mode is not passed to
    // the boxes at all.
    readCommon(section, prefix, Dest, true, warnings);
    isImage = Dest.ReadBool(section, prefixed(prefix, "isImage"), false);
    imageFile = TBoundedReader(Dest, section, warnings).text(prefixed(prefix, "imageFile"), QString());
    imageStyle = Dest.ReadInteger(section, prefixed(prefix, "imageStyle"), 1);
    valign = Dest.ReadInteger(section, prefixed(prefix, "valign"), 0);
}

TQiBHdrFtrBoxOptions &TQiBSixBoxes::operator[](int n)
{
    // Box numbers start at 1 and array positions at 0: box 1 is m_boxes[0], box 6 is m_boxes[5].
    // The assertion disappears in builds with NDEBUG, so callers must keep to the range
    // themselves.
    assert(n >= Low && n <= High && "header and footer boxes are numbered 1 to 6");
    return m_boxes[std::size_t(n - Low)];
}

const TQiBHdrFtrBoxOptions &TQiBSixBoxes::operator[](int n) const
{
    assert(n >= Low && n <= High && "header and footer boxes are numbered 1 to 6");
    return m_boxes[std::size_t(n - Low)];
}

// ---------------------------------------------------------------- print options

TQiBPrintOptions::TQiBPrintOptions(const TQiBPrinter *printer) : FPrinter(printer)
{
    FPixelFormat = pf32bit;
    // The path is completed here on purpose: ResolveFileName would place a bare file name in the
    // program's folder, not in the current one.
    init(QDir::current().filePath(QiBCommonDefs::DEFAULT_INI_FILE));
}

TQiBPrintOptions::TQiBPrintOptions(const QString &FileName, const TQiBPrinter *printer) : FPrinter(printer)
{
    init(FileName);
}

TQiBPrintOptions::~TQiBPrintOptions() = default;

void TQiBPrintOptions::init(const QString &FileName)
{
    FCurrentDir = QDir::currentPath();
    // The title options must exist before the load below, because Read uses the pointer without
    // testing it.
    FTitleOptions = std::make_unique<TQiBPageTitleOptions>();
    TQiBIniSerializer serializer(FileName);
    // This runs inside the constructor, so the virtual Read resolves to the version of this class,
    // even when the object being built belongs to a derived one.
    serializer.Load(*this, QString(), poNone);
}

void TQiBPrintOptions::refit() const
{
    if (FOnSetFitToPage)
        FOnSetFitToPage();
}

void TQiBPrintOptions::SetFitWeeks(bool v)
{
    FFitWeeks = v;
    if (v) {
        // The other flag is cleared before the refit, so the handler never sees both set. Both may
        // be off at the same time; switching one off leaves the other alone and does not refit.
        FFitToPage = false;
        refit();
    }
}

void TQiBPrintOptions::SetFitToPage(bool v)
{
    FFitToPage = v;
    if (v) {
        FFitWeeks = false;
        refit();
    }
}

void TQiBPrintOptions::SetOnSetFitToPage(TQiBProcedure handler)
{
    FOnSetFitToPage = std::move(handler);
    // The new handler runs at once, so whatever it uses must be ready before it is installed. An
    // empty handler removes the old one and calls nothing.
    refit();
}

void TQiBPrintOptions::Read(const TIniFile &Source, const QString &Section,
                            TQiBSpecialProgramOptions SkipOptionsWhichAreSetByProgram)
{
    const QString s = sectionName(Section);
    const TQiBSpecialProgramOptions mode = SkipOptionsWhichAreSetByProgram;
    const TIniFile &ini = Source;
    FReadWarnings.clear();
    if (const QString unread = QiBUnreadableSettingsLine(ini); !unread.isEmpty()) {
        FReadWarnings << unread;
        QiBCommonDefs::addlogQuietly(unread);
    }
    QStringList *warnings = &FReadWarnings;
    // The reader holds a reference to s, the mapped section name, which lives until the end of
    // this method.
    const TBoundedReader bounded(ini, s, warnings);
    const auto length = [&](const char *key, int def) {
        return bounded.integer(QLatin1String(key), def, 0, QIB_MAX_PAPER_MM);
    };

    // From here on the fields are assigned directly and not through their setters. The setters
    // would call the refit handler again and again on a half-read profile.
    FPageMarginLeft = length("Page Margins-Left", 10);
    FPageMarginBottom = length("Page Margins-Bottom", 10);
    FPageMarginRight = length("Page Margins-Right", 10);
    FPageMarginTop = length("Page Margins-Top", 16);
    FPageMarginHeader = length("Page Margins-Header", 10);
    FPageMarginFooter = length("Page Margins-Footer", 13);
    FPageMarginTitle = length("Page Margins-Title", 13);
    FPageOffsetX = length("Page Margins-OffsetX", 0);
    FPageOffsetY = length("Page Margins-OffsetY", 0);
    // Paper code, printer and format name are written for the record only.
    if (mode == poZentoman || mode == poBrix) {
        FPrintTable = ini.ReadBool(s, QStringLiteral("Optional prints-PrintTable"), true);
        FPrintGraph = ini.ReadBool(s, QStringLiteral("Optional prints-PrintGraph"), true);
    }
    // The page-setup dialog's legend box: what a profile printed, it prints again.
    FPrintLegend = ini.ReadBool(s, QStringLiteral("Optional prints-PrintLegend"), false);
    FZoom = bounded.real(QStringLiteral("Zoom-Zoom"), 100.0, 1.0, 500.0);
    FManualZoom = bounded.real(QStringLiteral("Zoom-ManualZoom"), 100.0, 1.0, 500.0);
    FFitToPage = ini.ReadBool(s, QStringLiteral("Zoom-FitToPage"), true);
    // Depends on FFitToPage having been read just above. If a file has both flags set, fit to page
    // wins, so the rule that the two exclude each other holds after loading too.
    FFitWeeks = ini.ReadBool(s, QStringLiteral("Zoom-FitWeeks"), false) && !FFitToPage;
    FPrintMonochrom = ini.ReadBool(s, QStringLiteral("Monochrom"), false);
    FTitleOptions->read(s, kTitlePrefix, ini, mode, warnings);
    FTitleEachPage = ini.ReadBool(s, QStringLiteral("Page Title-On each page"), false);
    FTitleShow = ini.ReadBool(s, QStringLiteral("Page Title-Show"), true);
    FBorderColor = ini.ReadInteger(s, kBorderColorKey, 0);
    FBorderSize = bounded.integer(QStringLiteral("Page Setup-Border Size"), 1, 0, QIB_MAX_BORDER_SIZE);
    FBorderShow = ini.ReadBool(s, kBorderShowKey, true);
    // The spelling of this key is part of the file format and Write uses the same one. Changing it
    // in either place would make the setting fall back to its default.
    bkIsImage = ini.ReadBool(s, QStringLiteral("Page Setup-Backgound is image"), false);
    bkFileName = bounded.text(QStringLiteral("Page Setup-Background file"), QString());
    bkColor = ini.ReadInteger(s, QStringLiteral("Page Setup-Background color"), 0xFFFFFF);
    bkStyle = ini.ReadInteger(s, QStringLiteral("Page Setup-Background style"), 0);
    FPageBreak = ini.ReadBool(s, QStringLiteral("Gantt options-Page break"), true);
    FColumnBreak = ini.ReadBool(s, QStringLiteral("Gantt options-Column break"), true);
    FPrintBarText = ini.ReadBool(s, QStringLiteral("Gantt options-PrintBarText"), true);
    FPrintBarTextLeft = ini.ReadBool(s, QStringLiteral("Gantt options-PrintBarTextLeft"), true);
    FPrintBarTextRight = ini.ReadBool(s, QStringLiteral("Gantt options-PrintBarTextRight"), true);
    FPrintBarTextTop = ini.ReadBool(s, QStringLiteral("Gantt options-PrintBarTextTop"), true);
    FPrintBarTextBottom = ini.ReadBool(s, QStringLiteral("Gantt options-PrintBarTextBottom"), true);
    FPrintBarTextCenter = ini.ReadBool(s, QStringLiteral("Gantt options-PrintBarTextCenter"), true);
    FPrintTimeScaleUnder = ini.ReadBool(s, QStringLiteral("Gantt options-PrintTimeScaleUnder"), false);
    FPrintConnections = ini.ReadBool(s, QStringLiteral("Gantt options-PrintConnections"), true);
    for (int n = TQiBSixBoxes::Low; n <= TQiBSixBoxes::High; ++n)
        HdrFtrOptions[n].read(s, kBoxPrefix + QString::number(n), ini, warnings);
    if (mode != poZentoman) {
        // The day is taken once for both defaults, so the fallback range always spans today to
        // today + 3, even when midnight passes in between.
        const TDateTime today = Date();
        FStartDate = bounded.date(QStringLiteral("Gantt options-StartDate"), today);
        FEndDate = bounded.date(QStringLiteral("Gantt options-EndDate"), today + 3);
        FTimeRangeAuto = ini.ReadBool(s, QStringLiteral("Gantt options-Time range auto"), true);
    }
    // Stands outside the condition, so in poZentoman mode it logs the flag the object already had,
    // not one from the file.
    QiBCommonDefs::addlog(FTimeRangeAuto ? QStringLiteral("loading FTimeRangeAuto : TRUE")
                                         : QStringLiteral("loading FTimeRangeAuto : FALSE"));
    // Negative offsets are allowed. The limit works out as 1456 * 32 / 10 = 4659 in integer
    // arithmetic, so a stored 5000 becomes 4659 with a warning.
    FTimeRangeLeftOffset = bounded.integer(QStringLiteral("Gantt options-Left offset"), 3, -QIB_MAX_PAGE_PERIODS,
                                           QIB_MAX_PAGE_PERIODS);
    FTimeRangeRightOffset = bounded.integer(QStringLiteral("Gantt options-Right offset"), 3, -QIB_MAX_PAGE_PERIODS,
                                            QIB_MAX_PAGE_PERIODS);
    FDisplayColumns = textList(bounded.multiline(QStringLiteral("Gantt options-Columns")));
    // The preview zoom always restarts at 100 %. Write records the factor, but it is not read
    // back.
    FZoomFactor = 1.0;

    // Orientation and paper name come from the printer's current page layout, not from the
    // profile. Without a printer both keep their values.
    if (FPrinter) {
        const QPrinter &printer = FPrinter->device();
        paperOrientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
        // Nothing else names the paper; the status bar and the page-setup dialog show this.
        paperformatName = printer.pageLayout().pageSize().name();
    }
}

void TQiBPrintOptions::Write(TIniFile &Dest, const QString &Section) const
{
    // Each key that Read takes must be written here under the same name and in the same form. A
    // new setting needs a line in both methods, with its default and range in Read.
    const QString s = sectionName(Section);
    TIniFile &ini = Dest;

    ini.WriteInteger(s, QStringLiteral("Page Margins-Left"), FPageMarginLeft);
    ini.WriteInteger(s, QStringLiteral("Page Margins-Bottom"), FPageMarginBottom);
    ini.WriteInteger(s, QStringLiteral("Page Margins-Right"), FPageMarginRight);
    ini.WriteInteger(s, QStringLiteral("Page Margins-Top"), FPageMarginTop);
    ini.WriteInteger(s, QStringLiteral("Page Margins-Header"), FPageMarginHeader);
    ini.WriteInteger(s, QStringLiteral("Page Margins-Footer"), FPageMarginFooter);
    ini.WriteInteger(s, QStringLiteral("Page Margins-Title"), FPageMarginTitle);
    ini.WriteInteger(s, QStringLiteral("Page Margins-OffsetX"), FPageOffsetX);
    ini.WriteInteger(s, QStringLiteral("Page Margins-OffsetY"), FPageOffsetY);
    ini.WriteInteger(s, QStringLiteral("Page Size-Code"), paperCode);
    ini.WriteString(s, QIB_PRINTER_KEY, printerName);
    ini.WriteString(s, QIB_PAPER_KEY, paperformatName);
    // For the profile's description only: reading takes the orientation
    // from the printer.
    ini.WriteInteger(s, QIB_ORIENTATION_KEY, paperOrientation);
    ini.WriteBool(s, QStringLiteral("Optional prints-PrintTable"), FPrintTable);
    ini.WriteBool(s, QStringLiteral("Optional prints-PrintGraph"), FPrintGraph);
    ini.WriteBool(s, QStringLiteral("Optional prints-PrintLegend"), FPrintLegend);
    ini.WriteFloat(s, QStringLiteral("Zoom-Zoom"), FZoom);
    ini.WriteFloat(s, QStringLiteral("Zoom-ManualZoom"), FManualZoom);
    ini.WriteBool(s, QStringLiteral("Zoom-FitToPage"), FFitToPage);
    ini.WriteBool(s, QStringLiteral("Zoom-FitWeeks"), FFitWeeks);
    ini.WriteBool(s, QStringLiteral("Monochrom"), FPrintMonochrom);
    FTitleOptions->write(s, kTitlePrefix, ini);
    ini.WriteBool(s, QStringLiteral("Page Title-On each page"), FTitleEachPage);
    ini.WriteBool(s, QStringLiteral("Page Title-Show"), FTitleShow);
    ini.WriteBool(s, kBorderShowKey, FBorderShow);
    ini.WriteInteger(s, QStringLiteral("Page Setup-Border Size"), FBorderSize);
    ini.WriteInteger(s, kBorderColorKey, FBorderColor);
    ini.WriteBool(s, QStringLiteral("Page Setup-Backgound is image"), bkIsImage);
    ini.WriteString(s, QStringLiteral("Page Setup-Background file"),
                    writtenText(s, QStringLiteral("Page Setup-Background file"), bkFileName));
    ini.WriteInteger(s, QStringLiteral("Page Setup-Background color"), bkColor);
    ini.WriteInteger(s, QStringLiteral("Page Setup-Background style"), bkStyle);
    ini.WriteBool(s, QStringLiteral("Gantt options-Page break"), FPageBreak);
    ini.WriteBool(s, QStringLiteral("Gantt options-Column break"), FColumnBreak);
    ini.WriteBool(s, QStringLiteral("Gantt options-PrintBarText"), FPrintBarText);
    ini.WriteBool(s, QStringLiteral("Gantt options-PrintBarTextLeft"), FPrintBarTextLeft);
    ini.WriteBool(s, QStringLiteral("Gantt options-PrintBarTextRight"), FPrintBarTextRight);
    ini.WriteBool(s, QStringLiteral("Gantt options-PrintBarTextTop"), FPrintBarTextTop);
    ini.WriteBool(s, QStringLiteral("Gantt options-PrintBarTextBottom"), FPrintBarTextBottom);
    ini.WriteBool(s, QStringLiteral("Gantt options-PrintBarTextCenter"), FPrintBarTextCenter);
    ini.WriteBool(s, QStringLiteral("Gantt options-PrintTimeScaleUnder"), FPrintTimeScaleUnder);
    ini.WriteBool(s, QStringLiteral("Gantt options-PrintConnections"), FPrintConnections);
    for (int n = TQiBSixBoxes::Low; n <= TQiBSixBoxes::High; ++n)
        HdrFtrOptions[n].write(s, kBoxPrefix + QString::number(n), ini);
    // The dates are saved even when the range is automatic, so a fixed range chosen earlier is
    // still there when the flag is switched off.
    ini.WriteFloat(s, QStringLiteral("Gantt options-StartDate"), FStartDate);
    ini.WriteFloat(s, QStringLiteral("Gantt options-EndDate"), FEndDate);
    ini.WriteBool(s, QStringLiteral("Gantt options-Time range auto"), FTimeRangeAuto);
    ini.WriteInteger(s, QStringLiteral("Gantt options-Left offset"), FTimeRangeLeftOffset);
    ini.WriteInteger(s, QStringLiteral("Gantt options-Right offset"), FTimeRangeRightOffset);
    // The titles "A" and "B" become "A", CR LF, "B", CR LF, are cut if too long, and are stored
    // with a marker in place of each break. Read undoes these steps in the opposite order.
    writeMultiline(s, QStringLiteral("Gantt options-Columns"), ini,
                   writtenText(s, QStringLiteral("Gantt options-Columns"), listText(FDisplayColumns)));
    ini.WriteFloat(s, QStringLiteral("Zoom-Preview Zoom Factor"), FZoomFactor);
}

void TQiBPrintOptions::Delete(TIniFile &Source, const QString &Section) const
{
    // Changes only the TIniFile object handed in; saving it with UpdateFile is left to the caller,
    // as TQiBIniSerializer::Delete does for its own file.
    Source.EraseSection(Section);
}

TRect TQiBPrintOptions::GetPrintableArea() const
{
    // For a page of 210 x 297 mm with margins left 10, top 16, right 10 and bottom 10 this gives
    // (10, 16, 200, 287). Page width and height are 0 until set, which makes the right and bottom
    // edges negative, so set them first.
    return TRect(FPageMarginLeft, FPageMarginTop, FPageWidth - FPageMarginRight, FPageHeight - FPageMarginBottom);
}

TRect TQiBPrintOptions::PrinterMinimumMargins(const TQiBDeviceMetrics &printer)
{
    using namespace QiBCommonDefs;
    const int left = PixelsToMMX(printer, printer.PHYSICALOFFSETX);
    // The right border is what remains of the sheet after the printable width and the left offset:
    // 4960 - 4760 - 100 = 100 pixels. The bottom is found the same way. The TRect returned holds
    // four border widths, not the corners of a rectangle.
    const int right = PixelsToMMX(printer, printer.PHYSICALWIDTH - printer.HORZRES - printer.PHYSICALOFFSETX);
    const int top = PixelsToMMY(printer, printer.PHYSICALOFFSETY);
    const int bottom = PixelsToMMY(printer, printer.PHYSICALHEIGHT - printer.VERTRES - printer.PHYSICALOFFSETY);
    return TRect(left, top, right, bottom);
}

QString TQiBPrintOptions::CheckPrintOffsets(const TQiBDeviceMetrics &printer) const
{
    const TRect minimum = PrinterMinimumMargins(printer);
    const QString lineEnd = QStringLiteral("\n\r");
    QString lines;
    // A margin equal to the printer's minimum passes. A left margin of 3 against a minimum of 4
    // adds "User left margin : 3 mm <---> Printer left margin : 4 mm".
    const auto check = [&](int margin, int min, const char *label, const char *middle) {
        if (margin < min)
            lines += QString::fromUtf8(label) + QString::number(margin) + QString::fromUtf8(middle)
                     + QString::number(min) + QStringLiteral(" mm") + lineEnd;
    };
    check(FPageMarginLeft, minimum.Left, "User left margin : ", " mm <---> Printer left margin : ");
    check(FPageMarginRight, minimum.Right, "User right margin : ", " mm <---> Printer right margin : ");
    // The header is compared with the top border, not the top margin, which has no check of its
    // own here.
    check(FPageMarginHeader, minimum.Top, "User header margin : ", " mm <---> Printer top margin : ");
    // The footer's band begins at the footer or the bottom margin, the one
    // nearer the paper's edge.
    if (FPageMarginBottom < FPageMarginFooter)
        check(FPageMarginBottom, minimum.Bottom, "User bottom margin : ", " mm <---> Printer botttom margin : ");
    else
        check(FPageMarginFooter, minimum.Bottom, "User footer margin : ", " mm <---> Printer botttom margin : ");
    if (lines.isEmpty())
        return QString();
    // The closing question offers three ways on: correct the margins by hand, have them adjusted,
    // which is the work of FixPrintOffsets, or print with them unchanged.
    return QStringLiteral("Die folgenden Ränder sind kleiner als die Druckerränder:") + lineEnd + lineEnd + lines
           + lineEnd
           + QStringLiteral("Wollen Sie die Ränder manuell korrigieren, sollen diese automatisch angepasst werden "
                            "oder soll der Ausdruck mit den unveränderten Rändern erfolgen ?");
}

void TQiBPrintOptions::FixPrintOffsets(const TQiBDeviceMetrics &printer)
{
    const TRect minimum = PrinterMinimumMargins(printer);
    if (FPageMarginLeft < minimum.Left)
        SetPageMarginLeft(minimum.Left);
    // The left margin is settled first because the limit here depends on it: the right margin may
    // take no more than the width the left one leaves. Page width and height must already be set.
    if (FPageMarginRight < minimum.Right)
        SetPageMarginRight(std::min(minimum.Right, FPageWidth - FPageMarginLeft));
    if (FPageMarginHeader < minimum.Top) {
        // Both old values are needed to keep the distance between header and top margin: header 2,
        // top 8 and a minimum of 5 give header 5 and top 11. The header setter does not refit, so
        // the handler first runs when both have moved.
        const int oldTop = FPageMarginTop;
        const int oldHeader = FPageMarginHeader;
        SetPageMarginHeader(minimum.Top);
        SetPageMarginTop(minimum.Top + oldTop - oldHeader);
    }
    // Footer and bottom margin move by the same amount, so their distance stays. With footer 3,
    // bottom 5 and a minimum of 6, outer is 3 and both rise by 3, to 6 and 8. The move is limited
    // to the height left between the top margin and the larger of the two, so the printable area
    // cannot be turned upside down.
    const int oldFooter = FPageMarginFooter;
    const int oldBottom = FPageMarginBottom;
    if (const int outer = std::min(oldFooter, oldBottom); outer < minimum.Bottom) {
        // Both move up as far, the chart keeping its top.
        const int by = std::min(minimum.Bottom - outer, FPageHeight - FPageMarginTop - std::max(oldFooter, oldBottom));
        SetPageMarginFooter(oldFooter + by);
        SetPageMarginBottom(oldBottom + by);
    }
}
