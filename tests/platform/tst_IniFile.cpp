#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Exceptions.h"
#include "IniFile.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

std::string s(const QString &t) { return t.toStdString(); }

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &name = QStringLiteral("plan.ini")) const { return dir.filePath(name); }

    void writeBytes(const QString &file, const QByteArray &bytes) const
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readBytes(const QString &file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Everything the file holds, as "section/key=value" lines in order.
    static QStringList dump(const TIniFile &ini)
    {
        QStringList out;
        for (const QString &sec : ini.ReadSections()) {
            out << QStringLiteral("[%1]").arg(sec);
            for (const QString &key : ini.ReadSection(sec))
                out << key + QLatin1Char('=') + ini.ReadString(sec, key, QStringLiteral("<absent>"));
        }
        return out;
    }
};

} // namespace

// ---- names

TEST_F(IniFileTest, NamesMatchWithoutRegardToCaseInMemoryAndAfterReload)
{
    struct Case {
        const char *writeSection, *writeKey, *readSection, *readKey;
    };
    const Case cases[] = {
        {"Gantt1", "TypeID", "gantt1", "typeID"},
        {"ROWS", "rows#count", "Rows", "ROWS#COUNT"},
        {"Ärger", "Größe", "äRGER", "GRÖẞE"},   // capital sharp s folds to ß
        {"План", "Ключ", "плАН", "КЛЮЧ"},
        {"ΟΔΟΣ", "ΤΕΛΟΣ", "οδος", "τελος"},     // final sigma folds like sigma
        {"  padded ", " key ", "padded", "key"}, // names are trimmed
    };
    TIniFile ini(path());
    for (const Case &c : cases)
        ini.WriteString(QString::fromUtf8(c.writeSection), QString::fromUtf8(c.writeKey), QStringLiteral("v"));
    ini.UpdateFile();
    TIniFile reloaded(path());
    for (const TIniFile *f : {&ini, &reloaded}) {
        for (const Case &c : cases) {
            const QString sec = QString::fromUtf8(c.readSection), key = QString::fromUtf8(c.readKey);
            EXPECT_EQ(s(f->ReadString(sec, key, QStringLiteral("absent"))), "v") << c.writeSection << "/" << c.writeKey;
            EXPECT_TRUE(f->ValueExists(sec, key)) << c.writeKey;
            EXPECT_TRUE(f->SectionExists(sec)) << c.writeSection;
        }
    }
    EXPECT_EQ(reloaded.ReadSections().size(), qsizetype(std::size(cases)));
}

// A section's number is the same under every spelling of its name, differs
// from every other section's, and stays while other sections are read,
// erased and added. The nearby answer is the same number or -1.
TEST_F(IniFileTest, SectionNumbersNameOneSectionWhateverIsReadOrChanged)
{
    QByteArray text;
    for (int i = 0; i < 40; ++i)
        text += "[Sec" + QByteArray::number(i) + "]\nk=" + QByteArray::number(i) + "\n";
    writeBytes(path(), text);
    TIniFile ini(path());
    std::vector<qsizetype> numbers;
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("Sec%1").arg(i);
        numbers.push_back(ini.SectionNumber(name));
        EXPECT_GE(numbers.back(), 0) << i;
        EXPECT_EQ(ini.SectionNumber(name.toUpper()), numbers.back()) << i;
    }
    std::vector<qsizetype> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(ini.SectionNumber(QStringLiteral("absent")), -1);
    EXPECT_EQ(ini.SectionNumberNearby(QStringLiteral("absent")), -1);

    ini.EraseSection(QStringLiteral("Sec3"));
    ini.WriteString(QStringLiteral("added"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(ini.SectionNumber(QStringLiteral("Sec3")), -1);
    const qsizetype added = ini.SectionNumber(QStringLiteral("ADDED"));
    EXPECT_GE(added, 0);
    EXPECT_EQ(std::find(numbers.begin(), numbers.end(), added), numbers.end());
    // Read from the far end back to the start, then forward again: the
    // nearby answer never names another section.
    for (int pass = 0; pass < 2; ++pass) {
        for (int j = 0; j < 40; ++j) {
            const int i = pass == 0 ? 39 - j : j;
            if (i == 3)
                continue;
            const QString name = QStringLiteral("sec%1").arg(i);
            const qsizetype nearby = ini.SectionNumberNearby(name);
            EXPECT_TRUE(nearby == -1 || nearby == numbers[std::size_t(i)]) << i;
            EXPECT_EQ(ini.SectionNumber(name), numbers[std::size_t(i)]) << i;
            EXPECT_EQ(s(ini.ReadString(name, QStringLiteral("k"), QString())), std::to_string(i));
        }
    }
    // Read in order, the next section is found nearby.
    ini.SectionNumber(QStringLiteral("Sec10"));
    EXPECT_EQ(ini.SectionNumberNearby(QStringLiteral("Sec11")), numbers[11]);
}

TEST_F(IniFileTest, SectionsAndKeysKeepTheOrderAndSpellingOfTheirFirstWrite)
{
    TIniFile ini(path());
    ini.WriteString(QStringLiteral("Zeta"), QStringLiteral("b"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("alpha"), QStringLiteral("x"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("Zeta"), QStringLiteral("A"), QStringLiteral("2"));
    ini.WriteString(QStringLiteral("ZETA"), QStringLiteral("B"), QStringLiteral("3")); // same key, new value
    ini.WriteString(QStringLiteral("Mid"), QStringLiteral("k"), QStringLiteral("1"));
    const QStringList expected = {QStringLiteral("[Zeta]"), QStringLiteral("b=3"), QStringLiteral("A=2"),
                                  QStringLiteral("[alpha]"), QStringLiteral("x=1"),
                                  QStringLiteral("[Mid]"), QStringLiteral("k=1")};
    EXPECT_EQ(dump(ini), expected);
    ini.UpdateFile();
    EXPECT_EQ(dump(TIniFile(path())), expected);
}

TEST_F(IniFileTest, LineBreaksInNamesCannotForgeSectionsOrKeys)
{
    TIniFile ini(path());
    ini.WriteString(QStringLiteral("a\r\n[evil]"), QStringLiteral("k\nx=1"), QStringLiteral("v\r\n[evil2]\r\ny=2"));
    ini.UpdateFile();
    TIniFile reloaded(path());
    EXPECT_EQ(reloaded.ReadSections(), QStringList{QStringLiteral("a  [evil]")});
    EXPECT_EQ(reloaded.ReadSection(QStringLiteral("a  [evil]")).size(), 1);
    EXPECT_EQ(s(reloaded.ReadString(QStringLiteral("a  [evil]"), QStringLiteral("k x"), {})), "1=v\r\n[evil2]\r\ny=2")
        << "a key holding \"=\" splits at it on reading";
}

// ---- values

TEST_F(IniFileTest, ValuesRoundTripThroughTheFile)
{
    struct Case {
        const char *name;
        QString written;
        QString read; // after a reload (and in memory)
    };
    const QString longValue = QString(100000, QLatin1Char('x')) + QStringLiteral("end");
    const Case cases[] = {
        {"empty", QString(), QString()},
        {"plain", QStringLiteral("Task 1"), QStringLiteral("Task 1")},
        {"leading blank", QStringLiteral("  lead"), QStringLiteral("  lead")},
        {"trailing blank", QStringLiteral("trail "), QStringLiteral("trail ")},
        {"only blanks", QStringLiteral("   "), QStringLiteral("   ")},
        {"double quoted", QStringLiteral("\"quoted\""), QStringLiteral("\"quoted\"")},
        {"single quoted", QStringLiteral("'single'"), QStringLiteral("'single'")},
        {"two quotes", QStringLiteral("\"\""), QStringLiteral("\"\"")},
        {"one quote", QStringLiteral("\""), QStringLiteral("\"")},
        {"open quote", QStringLiteral("\"open"), QStringLiteral("\"open")},
        {"equals signs", QStringLiteral("a=b=c"), QStringLiteral("a=b=c")},
        {"semicolon", QStringLiteral("; not a comment"), QStringLiteral("; not a comment")},
        {"brackets", QStringLiteral("[not a section]"), QStringLiteral("[not a section]")},
        {"non-ASCII", QStringLiteral("Größe € 日本 \U0001F600"), QStringLiteral("Größe € 日本 \U0001F600")},
        {"tab inside", QStringLiteral("a\tb"), QStringLiteral("a\tb")},
        {"windows path", QStringLiteral("C:\\new\\rates.ini"), QStringLiteral("C:\\new\\rates.ini")},
        {"CR LF", QStringLiteral("line1\r\nline2"), QStringLiteral("line1\r\nline2")},
        {"LF and CR", QStringLiteral("a\nb\rc"), QStringLiteral("a\nb\rc")},
        {"LF CR", QStringLiteral("a\n\rb"), QStringLiteral("a\n\rb")},
        {"mixed", QStringLiteral("\n1\r\n2\r\r\n3\n\n4\r"), QStringLiteral("\n1\r\n2\r\r\n3\n\n4\r")},
        {"trailing line break", QStringLiteral("a\r\n"), QStringLiteral("a\r\n")},
        {"line break then blank", QStringLiteral("\r\n "), QStringLiteral("\r\n ")},
        {"LF then blank", QStringLiteral("\n "), QStringLiteral("\n ")},
        {"CR LF marker text reads as line break", QStringLiteral("a_NEXTLINESEPARATORCR_b"), QStringLiteral("a\r\nb")},
        {"LF marker text reads as line break", QStringLiteral("a_NEXTLINESEPARATORLF_b"), QStringLiteral("a\nb")},
        {"CR marker text reads as line break", QStringLiteral("a_NEXTLINESEPARATORCRONLY_b"), QStringLiteral("a\rb")},
        {"the markers' start alone", QStringLiteral("a_NEXTLINESEPARATOR_b_NEXTLINESEPARATOR"),
         QStringLiteral("a_NEXTLINESEPARATOR_b_NEXTLINESEPARATOR")},
        {"long", longValue, longValue},
    };
    {
        TIniFile ini(path());
        for (const Case &c : cases)
            ini.WriteString(QStringLiteral("S"), QString::fromLatin1(c.name), c.written);
        for (const Case &c : cases) {
            if (c.written == c.read) { // marker texts are read as markers after the reload only
                EXPECT_EQ(s(ini.ReadString(QStringLiteral("S"), QString::fromLatin1(c.name), QStringLiteral("?"))), s(c.read))
                    << "in memory: " << c.name;
            }
        }
        ini.UpdateFile();
    }
    TIniFile reloaded(path());
    for (const Case &c : cases)
        EXPECT_EQ(s(reloaded.ReadString(QStringLiteral("S"), QString::fromLatin1(c.name), QStringLiteral("?"))), s(c.read))
            << c.name;
    EXPECT_EQ(reloaded.ReadSection(QStringLiteral("S")).size(), qsizetype(std::size(cases)));
}

TEST_F(IniFileTest, WritesUtf8WithCrLfAndQuotesOnlyWhatReadingWouldChange)
{
    TIniFile ini(path());
    ini.WriteString(QStringLiteral("Gantt"), QStringLiteral("name"), QStringLiteral("Größe"));
    ini.WriteString(QStringLiteral("Gantt"), QStringLiteral("pad"), QStringLiteral(" x "));
    ini.WriteString(QStringLiteral("Gantt"), QStringLiteral("text"), QStringLiteral("a\r\nb"));
    ini.WriteInteger(QStringLiteral("Row"), QStringLiteral("height"), -20);
    ini.WriteBool(QStringLiteral("Row"), QStringLiteral("on"), true);
    ini.WriteBool(QStringLiteral("Row"), QStringLiteral("off"), false);
    ini.UpdateFile();
    EXPECT_EQ(readBytes(path()).toStdString(),
              "[Gantt]\r\nname=Gr\xC3\xB6\xC3\x9F" "e\r\npad=\" x \"\r\ntext=a_NEXTLINESEPARATORCR_b\r\n"
              "\r\n[Row]\r\nheight=-20\r\non=1\r\noff=0\r\n");
}

// Each line break keeps a marker of its own; CR LF keeps the one that files
// have always held. Both writers write the same bytes.
TEST_F(IniFileTest, EachLineBreakIsWrittenAsAMarkerOfItsOwn)
{
    const struct {
        QString written;
        const char *line;
    } cases[] = {
        {QStringLiteral("a\r\nb"), "k=a_NEXTLINESEPARATORCR_b"},
        {QStringLiteral("a\nb"), "k=a_NEXTLINESEPARATORLF_b"},
        {QStringLiteral("a\rb"), "k=a_NEXTLINESEPARATORCRONLY_b"},
        {QStringLiteral("\n\r"), "k=_NEXTLINESEPARATORLF__NEXTLINESEPARATORCRONLY_"},
        {QStringLiteral("\r\r\n\n"), "k=_NEXTLINESEPARATORCRONLY__NEXTLINESEPARATORCR__NEXTLINESEPARATORLF_"},
        {QStringLiteral(" \n\u00e4"), "k=\" _NEXTLINESEPARATORLF_\xC3\xA4\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const QByteArray expected = QByteArray("[s]\r\n") + c.line + "\r\n";
        TIniFile ini(path(), TIniFile::kDoNotLoad);
        ini.WriteString(QStringLiteral("s"), QStringLiteral("k"), c.written);
        ini.UpdateFile();
        EXPECT_EQ(readBytes(path()).toStdString(), expected.toStdString());
        TIniFileWriter writer;
        writer.WriteString(QStringLiteral("s"), QStringLiteral("k"), c.written);
        writer.WriteFile(path(QStringLiteral("streamed.ini")));
        EXPECT_EQ(readBytes(path(QStringLiteral("streamed.ini"))).toStdString(), expected.toStdString());
        EXPECT_EQ(TIniFile(path()).ReadString(QStringLiteral("s"), QStringLiteral("k"), {}).toStdU16String(),
                  c.written.toStdU16String());
    }
}

// A lone surrogate has no UTF-8 form: the file holds U+FFFD in its place,
// never "?", whichever writer wrote it.
TEST_F(IniFileTest, ALoneSurrogateIsWrittenAsTheReplacementCharacter)
{
    const QString written = QStringLiteral("a") + QChar(char16_t(0xD800)) + QStringLiteral("\u00e4\U0001F600")
                            + QChar(char16_t(0xDC00));
    const QString read = QStringLiteral("a\uFFFD\u00e4\U0001F600\uFFFD");
    TIniFile ini(path(), TIniFile::kDoNotLoad);
    ini.WriteString(QStringLiteral("s"), QStringLiteral("k"), written);
    EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("k"), {}), written) << "kept as written until saved";
    ini.UpdateFile();
    TIniFileWriter writer;
    writer.WriteString(QStringLiteral("s"), QStringLiteral("k"), written);
    writer.WriteFile(path(QStringLiteral("streamed.ini")));
    for (const QString &file : {path(), path(QStringLiteral("streamed.ini"))}) {
        EXPECT_EQ(readBytes(file), "[s]\r\nk=" + read.toUtf8() + "\r\n");
        EXPECT_EQ(TIniFile(file).ReadString(QStringLiteral("s"), QStringLiteral("k"), {}), read);
    }
}

TEST_F(IniFileTest, NumbersBooleansAndFloats)
{
    writeBytes(path(), "[n]\r\n"
                       "dec=42\r\nneg=-7\r\nhex0x=0x1F\r\nhexDollar=$FF\r\npadded=  12  \r\n"
                       "text=abc\r\nempty=\r\nfrac=1.5\r\nhuge=99999999999\r\n"
                       "two=2\r\nzero=0\r\nminus=-1\r\ntrue=true\r\n"
                       "point=1.5\r\ncomma=2,25\r\ndate=41701.75\r\nexp=1E-5\r\n");
    const TIniFile ini(path());
    const QString n = QStringLiteral("n");
    struct IntCase { const char *key; int expected; };
    for (const IntCase &c : {IntCase{"dec", 42}, {"neg", -7}, {"hex0x", 31}, {"hexDollar", 255}, {"padded", 12},
                             {"text", -99}, {"empty", -99}, {"frac", -99}, {"huge", -99}, {"absent", -99}})
        EXPECT_EQ(ini.ReadInteger(n, QString::fromLatin1(c.key), -99), c.expected) << c.key;

    struct BoolCase { const char *key; bool def; bool expected; };
    for (const BoolCase &c : {BoolCase{"two", false, true}, {"zero", true, false}, {"minus", false, true},
                              {"true", false, false}, {"true", true, true}, {"absent", true, true},
                              {"empty", true, true}})
        EXPECT_EQ(ini.ReadBool(n, QString::fromLatin1(c.key), c.def), c.expected) << c.key << " def " << c.def;

    struct FloatCase { const char *key; double expected; };
    for (const FloatCase &c : {FloatCase{"point", 1.5}, {"comma", 2.25}, {"date", 41701.75}, {"exp", 1e-5},
                               {"dec", 42.0}, {"text", -1.0}, {"empty", -1.0}, {"absent", -1.0}})
        EXPECT_DOUBLE_EQ(ini.ReadFloat(n, QString::fromLatin1(c.key), -1.0), c.expected) << c.key;
}

TEST_F(IniFileTest, FloatsRoundTripExactly)
{
    const double values[] = {0.0, -0.25, 1.0 / 3.0, 41701.5, 1e-5, 123456789.123, -1e300};
    {
        TIniFile ini(path());
        for (int i = 0; i < int(std::size(values)); ++i)
            ini.WriteFloat(QStringLiteral("f"), QString::number(i), values[i]);
        ini.UpdateFile();
    }
    const TIniFile ini(path());
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(ini.ReadFloat(QStringLiteral("f"), QString::number(i), 999.0), values[i]) << values[i];
}

// ---- reading files written elsewhere

TEST_F(IniFileTest, ReadsFilesOfEveryShape)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *section, *key;
        std::optional<QString> expected; // nullopt: the key is absent
    };
    const Case cases[] = {
        {"UTF-8 BOM", "\xEF\xBB\xBF[s]\r\nk=v\r\n", "s", "k", QStringLiteral("v")},
        {"LF line ends", "[s]\nk=v\nm=w\n", "s", "m", QStringLiteral("w")},
        {"CR line ends", "[s]\rk=v\rm=w", "s", "m", QStringLiteral("w")},
        {"no final line end", "[s]\r\nk=v", "s", "k", QStringLiteral("v")},
        {"blanks around key and value", "[s]\r\n  k \t=   v w  \r\n", "s", "k", QStringLiteral("v w")},
        {"blanks around section name", "  [ s ]  \r\nk=v\r\n", "s", "k", QStringLiteral("v")},
        {"double quotes removed", "[s]\r\nk=  \"  v  \"  \r\n", "s", "k", QStringLiteral("  v  ")},
        {"single quotes removed", "[s]\r\nk='v'\r\n", "s", "k", QStringLiteral("v")},
        {"unmatched quotes kept", "[s]\r\nk=\"v'\r\n", "s", "k", QStringLiteral("\"v'")},
        {"value holding =", "[s]\r\nk==a=b\r\n", "s", "k", QStringLiteral("=a=b")},
        {"empty value", "[s]\r\nk=\r\n", "s", "k", QString()},
        {"empty key", "[s]\r\n=v\r\n", "s", "", QStringLiteral("v")},
        {"Windows-1252 file", "[s]\r\nk=Gr\xF6\xDF" "e \x80\r\n", "s", "k", QStringLiteral("Größe €")},
        {"Windows-1252 name", "[\xC4nderung]\r\nk=v\r\n", "\xC3\x84nderung", "k", QStringLiteral("v")},
        {"UTF-8 lines kept beside a 1252 line", "[s]\r\na=\xC3\xBC\r\nb=\xFC\r\n", "s", "a", QStringLiteral("ü")},
        {"1252 line beside UTF-8 lines", "[s]\r\na=\xC3\xBC\r\nb=\xFC\r\n", "s", "b", QStringLiteral("ü")},
        {"UTF-16LE BOM", QByteArray("\xFF\xFE[\0s\0]\0\r\0\n\0k\0=\0\xE4\0", 18), "s", "k", QStringLiteral("ä")},
        {"section name holding ]", "[a]b]\r\nk=v\r\n", "a]b", "k", QStringLiteral("v")},
        {"truncated section line", "[s\r\nk=v\r\n", "s", "k", QStringLiteral("v")},
        {"truncated in a UTF-8 sequence", "[s]\r\nk=v\r\nx=\xC3", "s", "k", QStringLiteral("v")},
        {"duplicate key: first wins", "[s]\r\nk=first\r\nK=second\r\n", "s", "k", QStringLiteral("first")},
        {"duplicate section merged", "[s]\r\na=1\r\n[t]\r\nb=2\r\n[S]\r\nc=3\r\na=9\r\n", "s", "c", QStringLiteral("3")},
        {"duplicate section: first value wins", "[s]\r\na=1\r\n[S]\r\na=9\r\n", "s", "a", QStringLiteral("1")},
        {"comment line", "[s]\r\n;k=v\r\n", "s", ";k", std::nullopt},
        {"line without =", "[s]\r\njust text\r\nk=v\r\n", "s", "just text", std::nullopt},
        {"key before any section", "k=v\r\n[s]\r\n", "s", "k", std::nullopt},
        {"NUL bytes", QByteArray("[s]\r\nk=a\0b\r\n", 12), "s", "k", QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))},
        {"empty file", "", "s", "k", std::nullopt},
    };
    for (const Case &c : cases) {
        writeBytes(path(), c.bytes);
        const TIniFile ini(path());
        const QString sec = QString::fromUtf8(c.section), key = QString::fromUtf8(c.key);
        if (c.expected) {
            EXPECT_TRUE(ini.ValueExists(sec, key)) << c.name;
            EXPECT_EQ(s(ini.ReadString(sec, key, QStringLiteral("<absent>"))), s(*c.expected)) << c.name;
        } else {
            EXPECT_FALSE(ini.ValueExists(sec, key)) << c.name;
        }
        EXPECT_FALSE(ini.Modified()) << c.name;
    }
}

TEST_F(IniFileTest, DuplicateSectionsMergeIntoTheFirstPlace)
{
    writeBytes(path(), "[a]\r\nx=1\r\n[b]\r\ny=2\r\n[A]\r\nz=3\r\nx=4\r\n[c]\r\n");
    const TIniFile ini(path());
    EXPECT_EQ(dump(ini), (QStringList{QStringLiteral("[a]"), QStringLiteral("x=1"), QStringLiteral("z=3"),
                                      QStringLiteral("[b]"), QStringLiteral("y=2"), QStringLiteral("[c]")}));
    EXPECT_EQ(ini.SectionCount(), 3);
}

// A section keeps what it holds, read from the file, changed or erased,
// whatever happens to the sections around it: one held twice, the last one,
// one added since loading.
TEST_F(IniFileTest, EachSectionKeepsItsStateWhateverHappensToTheOthers)
{
    struct Case {
        const char *name;
        std::function<void(TIniFile &)> change;
        QStringList expected;
    };
    const auto lines = [](std::initializer_list<const char *> l) {
        QStringList out;
        for (const char *x : l)
            out << QString::fromUtf8(x);
        return out;
    };
    const Case cases[] = {
        {"nothing", [](TIniFile &) {}, lines({"[a]", "x=1", "[b]", "y=2", "w=4", "[c]", "z=3", "[d]", "v=5"})},
        {"the last one changed", [](TIniFile &i) { i.WriteString(QStringLiteral("d"), QStringLiteral("v"), QStringLiteral("9")); },
         lines({"[a]", "x=1", "[b]", "y=2", "w=4", "[c]", "z=3", "[d]", "v=9"})},
        {"the one held twice changed",
         [](TIniFile &i) { i.WriteString(QStringLiteral("B"), QStringLiteral("u"), QStringLiteral("6")); },
         lines({"[a]", "x=1", "[b]", "y=2", "w=4", "u=6", "[c]", "z=3", "[d]", "v=5"})},
        {"the one held twice erased", [](TIniFile &i) { i.EraseSection(QStringLiteral("b")); },
         lines({"[a]", "x=1", "[c]", "z=3", "[d]", "v=5"})},
        {"the one after it erased, the first changed",
         [](TIniFile &i) {
             i.EraseSection(QStringLiteral("c"));
             i.WriteString(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("7"));
         },
         lines({"[a]", "x=7", "[b]", "y=2", "w=4", "[d]", "v=5"})},
        {"one added, then the last erased",
         [](TIniFile &i) {
             i.WriteString(QStringLiteral("e"), QStringLiteral("t"), QStringLiteral("8"));
             i.EraseSection(QStringLiteral("d"));
         },
         lines({"[a]", "x=1", "[b]", "y=2", "w=4", "[c]", "z=3", "[e]", "t=8"})},
        {"one added, then erased, the one held twice changed",
         [](TIniFile &i) {
             i.WriteString(QStringLiteral("e"), QStringLiteral("t"), QStringLiteral("8"));
             i.EraseSection(QStringLiteral("E"));
             i.DeleteKey(QStringLiteral("b"), QStringLiteral("y"));
         },
         lines({"[a]", "x=1", "[b]", "w=4", "[c]", "z=3", "[d]", "v=5"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path(), "[a]\r\nx=1\r\n[b]\r\ny=2\r\n[c]\r\nz=3\r\n[B]\r\nw=4\r\n[d]\r\nv=5\r\n");
        TIniFile ini(path());
        c.change(ini);
        EXPECT_EQ(dump(ini), c.expected);
        ini.UpdateFile();
        EXPECT_EQ(dump(TIniFile(path())), c.expected);
    }
}

// The first name a file holds twice is told once, from the call that finds
// it: a section's when the handler is set, a key's when its section is read.
TEST_F(IniFileTest, TheFirstNameHeldTwiceIsToldOnce)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QStringList told; // "section/key" once set, then once every section was read
    };
    const Case cases[] = {
        {"nothing twice", "[a]\r\nx=1\r\n[b]\r\nx=2\r\n", {}},
        {"a section twice", "[a]\r\nx=1\r\n[b]\r\n[A]\r\ny=2\r\n[B]\r\n", {QStringLiteral("a/")}},
        {"a key twice", "[a]\r\nx=1\r\n[b]\r\nK=1\r\nk=2\r\n", {QString(), QStringLiteral("b/K")}},
        {"keys twice in two sections", "[a]\r\nx=1\r\nX=1\r\n[b]\r\nk=1\r\nk=2\r\n", {QString(), QStringLiteral("a/x")}},
        {"a section and a key twice", "[a]\r\nx=1\r\nx=2\r\n[a]\r\nz=1\r\n", {QStringLiteral("a/")}},
        {"a key twice on lines not ASCII", "[\xC3\xA4]\r\n\xC3\x84=1\r\n\xC3\xA4=\xC3\xA4\r\n",
         {QString(), QStringLiteral("\u00e4/\u00c4")}},
        {"a key twice in a file of lines ending in CR", "[a]\rk=1\rk=2\r", {QString(), QStringLiteral("a/k")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path(), c.bytes);
        TIniFile ini(path());
        QStringList told;
        ini.SetRepeatHandler([&](const QString &section, const QString &key) { told << section + '/' + key; });
        const QStringList onLoad = told;
        for (int round = 0; round < 2; ++round)
            for (const QString &sec : ini.ReadSections())
                for (const QString &key : {QStringLiteral("x"), QStringLiteral("k"), QStringLiteral("\u00e4")})
                    ini.ReadString(sec, key, {});
        QStringList expected;
        if (!c.told.isEmpty() && !c.told[0].isEmpty())
            expected << c.told[0];
        EXPECT_EQ(onLoad.join(';').toStdString(), expected.join(';').toStdString());
        if (c.told.size() > 1)
            expected << c.told[1];
        EXPECT_EQ(told.join(';').toStdString(), expected.join(';').toStdString());
    }

    // Told by whatever first reads the section, and named as it names it.
    writeBytes(path(), "[Sec]\r\nk=1\r\nK=2\r\n");
    for (const auto &read : std::vector<std::function<void(TIniFile &)>>{
             [](TIniFile &ini) { ini.ReadSection(QStringLiteral(" sEC ")); },
             [](TIniFile &ini) { ini.SectionExists(QStringLiteral(" sEC ")); },
             [](TIniFile &ini) { ini.WriteString(QStringLiteral(" sEC "), QStringLiteral("new"), QStringLiteral("v")); },
             [](TIniFile &ini) { ini.DeleteKey(QStringLiteral(" sEC "), QStringLiteral("absent")); }}) {
        TIniFile ini(path());
        QStringList told;
        ini.SetRepeatHandler([&](const QString &section, const QString &key) { told << section + '/' + key; });
        read(ini);
        ini.ReadString(QStringLiteral("Sec"), QStringLiteral("k"), {});
        EXPECT_EQ(told, QStringList{QStringLiteral("sEC/k")});
    }
    // A handler set after the key was found is told then; a file saved
    // holds each name once.
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sec"), QStringLiteral("K"), {}), QStringLiteral("1"));
    QStringList told;
    ini.SetRepeatHandler([&](const QString &section, const QString &key) { told << section + '/' + key; });
    EXPECT_EQ(told, QStringList{QStringLiteral("Sec/k")});
    ini.WriteString(QStringLiteral("Sec"), QStringLiteral("n"), QStringLiteral("2"));
    ini.UpdateFile();
    EXPECT_EQ(readBytes(path()).toStdString(), "[Sec]\r\nk=1\r\nn=2\r\n");
}

TEST_F(IniFileTest, MissingAndUnreadableFilesGiveAnEmptyContent)
{
    for (const QString &p : {path(QStringLiteral("missing.ini")), dir.path(), QString()}) {
        const TIniFile ini(p);
        EXPECT_TRUE(ini.ReadSections().isEmpty()) << s(p);
        EXPECT_EQ(s(ini.ReadString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("def"))), "def");
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("a"), QStringLiteral("b"), 5), 5);
    }
}

// Random junk must load, and what it loads must survive a save and a reload
// unchanged (the writer never produces text that reads differently).
TEST_F(IniFileTest, JunkLoadsAndItsContentSurvivesASave)
{
    QRandomGenerator rng(20240601);
    const char alphabet[] = "[]=;\"' \t\r\nab\xC3\xA4\xFF\x80\0_NEXTLINESEPARATORCR_";
    for (int round = 0; round < 200; ++round) {
        QByteArray junk;
        const int len = int(rng.bounded(400));
        for (int i = 0; i < len; ++i) {
            junk += rng.bounded(4) == 0 ? char(rng.bounded(256))
                                        : alphabet[rng.bounded(int(sizeof(alphabet)) - 1)];
        }
        writeBytes(path(), junk);
        TIniFile ini(path());
        const QStringList first = dump(ini);
        if (!ini.ReadSections().isEmpty()) {
            // Force a save of exactly what was loaded.
            const QString sec = ini.ReadSections().first();
            ini.WriteString(sec, QStringLiteral("probe"), QStringLiteral("1"));
            ini.DeleteKey(sec, QStringLiteral("probe"));
            ASSERT_TRUE(ini.Modified());
            ini.UpdateFile();
            EXPECT_EQ(dump(TIniFile(path())), first) << "round " << round << ": " << junk.toHex().toStdString();
        }
    }
}

// ---- big files read from disk

namespace {

// A plan-sized file of every shape the reader meets: many small sections,
// one bigger than any buffer a reader might use, headers repeated in other
// cases, repeated keys, all three line ends, blanks, comments, quotes, the
// line-break marker, and lines in UTF-8 and in Windows-1252.
QByteArray bigFile(QRandomGenerator &rng, int sections)
{
    const char *const ends[] = {"\r\n", "\n", "\r"};
    const QByteArray values[] = {"plain", "  \"quoted  \"  ", "'single'", "a_NEXTLINESEPARATORCR_b", "",
                                 "Gr\xC3\xB6\xC3\x9F" "e", "Gr\xF6\xDF" "e", "x=y=z", "12345", "-3.25"};
    QByteArray out;
    out.reserve(sections * 120);
    out += "key=before any section\r\n";
    for (int i = 0; i < sections; ++i) {
        // Every seventh header repeats an earlier one in another case.
        const int id = (i % 7 == 6) ? int(rng.bounded(i)) : i;
        QByteArray name = "AutoID:" + QByteArray::number(id * 7919);
        if (i % 7 == 6)
            name = name.toUpper().replace("AUTOID", "autoid");
        if (i % 101 == 50)
            name = "\xC3\x84nderung " + QByteArray::number(id); // non-ASCII name
        const QByteArray end = ends[rng.bounded(3)];
        out += (rng.bounded(5) == 0 ? "  [ " : "[") + name + "]" + end;
        const int keys = i == sections / 2 ? 60000 : int(rng.bounded(12));
        for (int k = 0; k < keys; ++k) {
            const int pick = int(rng.bounded(40));
            if (pick == 0)
                out += ";comment=" + QByteArray::number(k) + end;
            else if (pick == 1)
                out += "no equals sign" + end;
            QByteArray key = (keys > 100 ? "item#" : "k") + QByteArray::number(k % 9 == 8 ? k - 1 : k);
            if (pick == 2)
                key = key.toUpper();
            if (pick == 3)
                key = "n\xC3\xA4me" + QByteArray::number(k);
            out += (pick == 4 ? "\t" : "") + key + (pick == 5 ? " = " : "=") + values[rng.bounded(10)] + end;
        }
    }
    return out;
}

} // namespace

// A file read from disk answers every read exactly as the same content does
// once it has been changed (and so is held key by key): in any order, for
// names in any case, also for keys and sections that are absent.
TEST_F(IniFileTest, ABigFileReadsAsTheContentItLoadsInto)
{
    QRandomGenerator rng(4711);
    const QByteArray bytes = bigFile(rng, 80000);
    ASSERT_GT(bytes.size(), 6 << 20); // more than any buffer of the reader
    writeBytes(path(), bytes);

    const TIniFile fromFile(path());
    TIniFile changed(path());
    changed.WriteString(QStringLiteral("zz added"), QStringLiteral("k"), QStringLiteral("v"));

    QStringList sections = changed.ReadSections();
    ASSERT_EQ(sections.takeLast(), QStringLiteral("zz added"));
    ASSERT_EQ(fromFile.ReadSections(), sections);
    ASSERT_GT(sections.size(), 50000);
    EXPECT_EQ(fromFile.SectionCount(), sections.size());
    EXPECT_EQ(changed.SectionCount(), sections.size() + 1);
    // Sections in random order, so that reads go back and forth in the file,
    // and each one's keys read again after the next section's, as a loader
    // goes back to an element after each of its children.
    QString previous;
    QStringList previousKeys;
    for (int round = 0; round < 3000; ++round) {
        QString sec = sections.at(int(rng.bounded(sections.size())));
        if (round % 3 == 1)
            sec = sec.toLower();
        else if (round % 3 == 2)
            sec = QStringLiteral(" %1 ").arg(sec.toUpper());
        const QStringList keys = changed.ReadSection(sec);
        ASSERT_EQ(fromFile.ReadSection(sec), keys) << s(sec);
        ASSERT_EQ(fromFile.SectionExists(sec), changed.SectionExists(sec)) << s(sec);
        QStringList probes = keys;
        probes << QStringLiteral("absent") << QStringLiteral("K1") << QStringLiteral("ITEM#59999");
        for (const QString &key : std::as_const(probes)) {
            QString a, b;
            ASSERT_EQ(fromFile.TryReadString(sec, key, QStringLiteral("<def>"), a),
                      changed.TryReadString(sec, key, QStringLiteral("<def>"), b)) << s(sec) << " " << s(key);
            ASSERT_EQ(s(a), s(b)) << s(sec) << " " << s(key);
            ASSERT_EQ(fromFile.ReadInteger(sec, key, -7), changed.ReadInteger(sec, key, -7)) << s(sec) << " " << s(key);
            QAnyStringView view;
            if (fromFile.TryViewString(sec, key, view)) {
                ASSERT_EQ(s(view.toString()), s(b)) << s(sec) << " " << s(key);
            }
        }
        for (const QString &key : std::as_const(previousKeys)) {
            QAnyStringView view;
            ASSERT_TRUE(fromFile.TryViewString(previous, key, view)) << s(previous) << " " << s(key);
            ASSERT_EQ(s(view.toString()), s(changed.ReadString(previous, key, QString()))) << s(previous) << " " << s(key);
        }
        previous = sec;
        previousKeys = keys;
    }
    for (const char *absent : {"AutoID:1", "", "autoid:x"})
        EXPECT_EQ(fromFile.SectionExists(QString::fromUtf8(absent)), changed.SectionExists(QString::fromUtf8(absent)))
            << absent;
    EXPECT_FALSE(fromFile.Modified());
}

// A reader that frees its read-ahead between reads (as a loader does while
// it works out what it loaded) reads on as before: sections parsed lately,
// the big one among them, come again from the file, and a change made after
// the release starts from what the file holds.
TEST_F(IniFileTest, ReadsAfterTheReadAheadIsReleasedAnswerWhatTheFileSays)
{
    QRandomGenerator rng(815);
    writeBytes(path(), bigFile(rng, 80000));
    const TIniFile reference(path());
    TIniFile ini(path());
    const QStringList sections = reference.ReadSections();
    ASSERT_GT(sections.size(), 50000);
    const QString big = QStringLiteral("AutoID:%1").arg(40000 * 7919); // bigFile's section of 60,000 keys
    ASSERT_GT(reference.ReadSection(big).size(), 10000);
    auto sameSection = [&](const QString &sec) {
        const QStringList keys = reference.ReadSection(sec);
        ASSERT_EQ(ini.ReadSection(sec), keys) << s(sec);
        for (const QString &key : keys)
            ASSERT_EQ(s(ini.ReadString(sec, key, QStringLiteral("<absent>"))),
                      s(reference.ReadString(sec, key, QStringLiteral("<absent>"))))
                << s(sec) << " " << s(key);
    };
    ini.ReleaseReadAhead(); // before anything was read
    for (int round = 0; round < 1500; ++round) {
        if (round % 5 == 0)
            ini.ReleaseReadAhead();
        sameSection(round % 50 == 0 ? big : sections.at(int(rng.bounded(sections.size()))));
    }
    ini.ReleaseReadAhead();
    const QString changed = sections.at(int(rng.bounded(sections.size())));
    ini.WriteString(changed, QStringLiteral("added"), QStringLiteral("after the release"));
    ini.ReleaseReadAhead(); // the content is held now: nothing to free
    QStringList expected = dump(reference);
    const qsizetype at = expected.indexOf(QStringLiteral("[%1]").arg(changed)) + 1 + reference.ReadSection(changed).size();
    expected.insert(at, QStringLiteral("added=after the release"));
    EXPECT_EQ(dump(ini), expected);
}

// A loader reads a list's owner again after each element it lists, and the
// elements of several lists nested in each other: every read of the lists
// and of the elements between them answers what the file says, however many
// lists are open at once, in a file larger than the reader keeps in memory.
TEST_F(IniFileTest, NestedListsReadBackAfterEachElementAnswerWhatTheFileSays)
{
    constexpr int kLists = 4, kItems = 1500, kElements = 80000;
    QByteArray bytes;
    auto list = [&](int l) {
        bytes += "[list " + QByteArray::number(l) + "]\n";
        for (int i = 0; i < kItems; ++i)
            bytes += "item#" + QByteArray::number(i) + "=L" + QByteArray::number(l) + "-" + QByteArray::number(i) + "\n";
    };
    for (int e = 0; e < kElements; ++e) {
        if (e % (kElements / kLists) == 0)
            list(e / (kElements / kLists));
        bytes += "[element " + QByteArray::number(e) + "]\ntypeID=Task\nname=element number " + QByteArray::number(e) +
                 "\nstart=" + QByteArray::number(e * 3) + "\n";
    }
    ASSERT_GT(bytes.size(), 5 << 20);
    writeBytes(path(), bytes);
    const TIniFile ini(path());

    const QString item = QStringLiteral("item#%1");
    auto listValue = [&](int l, int i) {
        return ini.ReadString(QStringLiteral("list %1").arg(l), item.arg(i), QStringLiteral("<absent>"));
    };
    QRandomGenerator rng(99);
    for (int round = 0; round < 2 * kItems; ++round) {
        const int i = round % kItems;
        // Every list open at once, the outer ones read again after the
        // elements of the inner ones, and now and then a jump elsewhere.
        for (int l = 0; l < kLists; ++l) {
            ASSERT_EQ(s(listValue(l, i)), "L" + std::to_string(l) + "-" + std::to_string(i)) << round;
            const int e = l * (kElements / kLists) + (i * 7 + round) % (kElements / kLists);
            ASSERT_EQ(ini.ReadInteger(QStringLiteral("element %1").arg(e), QStringLiteral("start"), -1), e * 3) << e;
            const int far = int(rng.bounded(kElements));
            ASSERT_EQ(s(ini.ReadString(QStringLiteral("element %1").arg(far), QStringLiteral("name"), QString())),
                      "element number " + std::to_string(far));
        }
        ASSERT_EQ(s(listValue(0, kItems - 1 - i)), "L0-" + std::to_string(kItems - 1 - i));
    }
    EXPECT_EQ(ini.ReadSection(QStringLiteral("list 2")).size(), kItems);
}

// Loading on several threads reads as loading on one: the same sections in
// the same order, each with the same keys and values, for files cut into
// pieces at every kind of line end, files larger than the reader's first
// buffer, and pieces of a single byte; read in file order, in the loader's
// order (each section read again after the few that follow it, a jump
// ahead now and then) and at random.
TEST_F(IniFileTest, AFileIndexedOnSeveralThreadsReadsAsOnOne)
{
    QRandomGenerator rng(1234);
    // Values full of "[": a piece that began inside a line would take them
    // for headers. Lines that are not UTF-8, repeated keys and sections,
    // comments, lines without "=" and a header cut short.
    const QByteArray crafted = "\xEF\xBB\xBF;c\r[A]\rk=1\r\r[\xC3\x84]\nk=\xC3\xA4\n  [a ]\r\nk=late\r\nj=2\r\n"
                               "[b\r\n[B]x=1\n[unclosed\nk=v\n" + QByteArray("w=[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\n").repeated(6)
                               + "[c]\r\nK=first\r\nk=second\r\n;k=comment\r\nno equals\r\n\xE9t\xE9=caf\xE9\r\n"
                                 "n=\"_NEXTLINESEPARATORCR_\"\r\n[\xFF\xFE]\r\nq=' x '\r\n[A]\r\nk=again\r\nm=3\r\n[c";
    const QByteArray files[] = {crafted, bigFile(rng, 300), bigFile(rng, 50000)};
    enum Order { kFileOrder, kLoaderOrder, kRandom };
    struct Way {
        int threads;
        qsizetype minBytes;
    };
    for (const QByteArray &bytes : files) {
        SCOPED_TRACE(bytes.size());
        writeBytes(path(), bytes);
        const bool big = bytes.size() > 4 << 20; // over the first buffer
        const std::vector<Way> ways = big ? std::vector<Way>{{1, 1}, {3, 64 << 10}} : std::vector<Way>{{1, 1}, {7, 1}};
        for (const Order order : {kFileOrder, kLoaderOrder, kRandom}) {
            std::vector<QStringList> seen; // per way: every section, key and value
            for (const Way &way : ways) {
                TIniFile::SetLoadThreads(way.threads, way.minBytes);
                const TIniFile ini(path());
                const QStringList sections = ini.ReadSections();
                std::vector<qsizetype> reads;
                QRandomGenerator pick(77);
                // The big file in other orders only in part, to stay quick.
                const qsizetype count = big && order != kFileOrder ? std::min<qsizetype>(sections.size(), 8000) : sections.size();
                for (qsizetype i = 0; i < count; ++i) {
                    if (order == kRandom) {
                        reads.push_back(qsizetype(pick.bounded(int(sections.size()))));
                        continue;
                    }
                    reads.push_back(i);
                    if (order == kLoaderOrder && i >= 6 && i % 7 == 0)
                        reads.push_back(i - 6);
                    if (order == kLoaderOrder && i % 500 == 250)
                        reads.push_back(std::min(sections.size() - 1, i + 3000));
                }
                QStringList all;
                for (const qsizetype i : reads) {
                    const QString &sec = sections.at(i);
                    all << QStringLiteral("[%1]").arg(sec);
                    for (const QString &key : ini.ReadSection(sec))
                        all << key + QLatin1Char('=') + ini.ReadString(sec, key, QStringLiteral("<absent>"));
                    all << QString::number(ini.ReadInteger(sec, QStringLiteral("k"), -1));
                }
                seen.push_back(all);
            }
            TIniFile::SetLoadThreads(0);
            ASSERT_GT(seen[0].size(), 3);
            if (&bytes == &files[2]) {
                ASSERT_TRUE(big);
            }
            for (std::size_t i = 1; i < seen.size(); ++i)
                EXPECT_EQ(seen[i], seen[0]) << "threads " << ways[i].threads << ", order " << order;
        }
    }
}

// A header repeated a hundred thousand times, far apart in the file, reads
// as one section holding every key in file order, the first value of each.
TEST_F(IniFileTest, ASectionRepeatedManyTimesReadsAsOneSection)
{
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i) {
        bytes += i % 2 ? "[Big]\r\n" : "[bIG]\r\n";
        bytes += "k" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\nk0=late\r\n";
        bytes += "[filler" + QByteArray::number(i) + "]\r\nx=" + QByteArray(40, 'x') + "\r\n";
    }
    writeBytes(path(), bytes);
    const TIniFile ini(path());
    const QStringList keys = ini.ReadSection(QStringLiteral("big"));
    ASSERT_EQ(keys.size(), 100000);
    EXPECT_EQ(keys.first(), QStringLiteral("k0"));
    EXPECT_EQ(keys.last(), QStringLiteral("k99999"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("BIG"), QStringLiteral("k0"), QString()), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("big"), QStringLiteral("K77777"), -1), 77777);
    EXPECT_EQ(ini.ReadSections().size(), 100001);
    EXPECT_EQ(ini.ReadSections().first(), QStringLiteral("bIG"));
}

// The reader keeps what it indexed without holding the bytes: a file that is
// replaced, cut short or overwritten on disk meanwhile never crashes it. A
// replaced file (the way every save writes) still reads as it was loaded; a
// file changed in place reads what it now holds, or absent keys.
TEST_F(IniFileTest, AFileChangedOnDiskWhileItIsReadNeverCrashesTheReader)
{
    QRandomGenerator rng(99);
    const QByteArray bytes = bigFile(rng, 60000);
    ASSERT_GT(bytes.size(), 6 << 20);
    enum Change { kReplaced, kTruncated, kOverwritten, kEmptied };
    for (const Change change : {kReplaced, kTruncated, kOverwritten, kEmptied}) {
        writeBytes(path(), bytes);
        const TIniFile ini(path());
        TIniFile held(path());
        held.WriteString(QStringLiteral("zz added"), QStringLiteral("k"), QStringLiteral("v"));
        const QStringList sections = ini.ReadSections();
        // A section near the start is read first, so the rest is not held.
        ASSERT_EQ(ini.ReadSection(sections.first()), held.ReadSection(sections.first()));
        switch (change) {
        case kReplaced: {
            writeBytes(path(QStringLiteral("new.ini")), "[other]\r\nk=v\r\n");
            ASSERT_TRUE(QFile::remove(path()));
            ASSERT_TRUE(QFile::rename(path(QStringLiteral("new.ini")), path()));
            break;
        }
        case kTruncated: {
            QFile f(path());
            ASSERT_TRUE(f.resize(bytes.size() / 2));
            break;
        }
        case kOverwritten: {
            QByteArray junk(bytes.size(), '\0');
            for (char &c : junk)
                c = "[]=\r\nab"[rng.bounded(7)];
            writeBytes(path(), junk);
            break;
        }
        case kEmptied:
            writeBytes(path(), QByteArray());
            break;
        }
        int same = 0;
        for (qsizetype i = sections.size() - 1; i >= 0; i -= 7) {
            const QString &sec = sections.at(i);
            const QStringList keys = ini.ReadSection(sec);
            for (const QString &key : keys)
                (void)ini.ReadString(sec, key, QString());
            (void)ini.ReadInteger(sec, QStringLiteral("k1"), 0);
            if (keys == held.ReadSection(sec))
                ++same;
        }
        (void)ini.ReadSections();
        if (change == kReplaced) {
            EXPECT_EQ(same, (sections.size() + 6) / 7);
            EXPECT_EQ(ini.ReadSections().size(), sections.size());
        }
    }
}

// ---- changing the content

TEST_F(IniFileTest, EraseDeleteAndClear)
{
    TIniFile ini(path());
    for (const char *sec : {"a", "b", "c"})
        for (const char *key : {"x", "y"})
            ini.WriteString(QString::fromLatin1(sec), QString::fromLatin1(key), QStringLiteral("1"));

    ini.EraseSection(QStringLiteral("B"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("b")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("b"), QStringLiteral("x")));
    ini.WriteString(QStringLiteral("b"), QStringLiteral("z"), QStringLiteral("2")); // comes back at the end
    ini.DeleteKey(QStringLiteral("A"), QStringLiteral("X"));
    ini.DeleteKey(QStringLiteral("c"), QStringLiteral("x"));
    ini.DeleteKey(QStringLiteral("c"), QStringLiteral("y")); // c is now empty
    ini.DeleteKey(QStringLiteral("nope"), QStringLiteral("x"));
    ini.EraseSection(QStringLiteral("nope"));

    const QStringList expected = {QStringLiteral("[a]"), QStringLiteral("y=1"), QStringLiteral("[c]"),
                                  QStringLiteral("[b]"), QStringLiteral("z=2")};
    EXPECT_EQ(dump(ini), expected);
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("c"))) << "an empty section counts as absent";
    EXPECT_EQ(ini.SectionCount(), ini.ReadSections().size());
    ini.UpdateFile();
    EXPECT_EQ(dump(TIniFile(path())), expected);
    TIniFile reloaded(path());
    reloaded.EraseSection(QStringLiteral("a"));
    reloaded.EraseSection(QStringLiteral("a"));
    EXPECT_EQ(reloaded.SectionCount(), 2);

    ini.Clear();
    EXPECT_EQ(ini.SectionCount(), 0);
    EXPECT_TRUE(ini.Modified());
    ini.UpdateFile();
    EXPECT_EQ(readBytes(path()), QByteArray());
}

// Keys read from the file, on ASCII lines and others, in a section of a few
// keys and in one of many: each is found under any case of its name and
// keeps its spelling, value and place, also once the section changed.
TEST_F(IniFileTest, KeysOnLinesOfEveryKindAreFoundBySpellingAndKeepTheirPlace)
{
    struct Case {
        const char *name;
        int keys;
    };
    const Case cases[] = {{"a few keys", 6}, {"many keys", 60}};
    // Key i: an ASCII name and value, a name that is not ASCII, or an ASCII
    // name with a value that is not.
    const auto keyName = [](int i) {
        return i % 3 == 1 ? QStringLiteral("\u00c4rger%1").arg(i) : QStringLiteral("Key%1").arg(i);
    };
    const auto value = [](int i) {
        return i % 3 == 2 ? QStringLiteral("\u00e4%1").arg(i) : QStringLiteral("v%1").arg(i);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = "[other]\r\nx=1\r\n[s]\r\n";
        QStringList expected;
        for (int i = 0; i < c.keys; ++i) {
            bytes += (keyName(i) + QLatin1Char('=') + value(i) + QStringLiteral("\r\n")).toUtf8();
            expected << keyName(i);
        }
        writeBytes(path(), bytes);
        TIniFile ini(path());
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "as loaded" : "once changed");
            EXPECT_EQ(ini.ReadSection(QStringLiteral("s")), expected);
            for (int i = 0; i < c.keys; ++i) {
                EXPECT_EQ(s(ini.ReadString(QStringLiteral("S"), keyName(i).toUpper(), QStringLiteral("<absent>"))),
                          s(value(i)));
                EXPECT_EQ(s(ini.ReadString(QStringLiteral("s"), keyName(i).toLower(), QStringLiteral("<absent>"))),
                          s(value(i)));
            }
            EXPECT_FALSE(ini.ValueExists(QStringLiteral("s"), QStringLiteral("\u00c4rger0")));
            EXPECT_EQ(s(ini.ReadString(QStringLiteral("other"), QStringLiteral("X"), {})), "1");
            ini.WriteString(QStringLiteral("s"), QStringLiteral("added"), QStringLiteral("a"));
            expected << QStringLiteral("added");
            ini.DeleteKey(QStringLiteral("s"), QStringLiteral("added"));
            expected.removeLast();
        }
    }
}

TEST_F(IniFileTest, LargeSectionsAndManyDeletionsKeepLookupsAndOrder)
{
    TIniFile ini(path());
    for (int i = 0; i < 1000; ++i)
        ini.WriteInteger(QStringLiteral("Rows"), QStringLiteral("Row#%1").arg(i), i);
    for (int i = 0; i < 300; ++i)
        ini.WriteInteger(QStringLiteral("Sec%1").arg(i), QStringLiteral("k"), i);
    for (int i = 0; i < 1000; i += 3)
        ini.DeleteKey(QStringLiteral("rows"), QStringLiteral("ROW#%1").arg(i));
    for (int i = 0; i < 300; ++i)
        if (i % 5 != 0)
            ini.EraseSection(QStringLiteral("sec%1").arg(i));
    ini.WriteInteger(QStringLiteral("Rows"), QStringLiteral("row#0"), -1); // re-added at the end

    auto check = [](const TIniFile &f, const char *when) {
        QStringList keys;
        for (int i = 1; i < 1000; ++i)
            if (i % 3 != 0)
                keys << QStringLiteral("Row#%1").arg(i);
        keys << QStringLiteral("row#0"); // a deleted key comes back with its new spelling
        EXPECT_EQ(f.ReadSection(QStringLiteral("ROWS")), keys) << when;
        for (int i = 1; i < 1000; ++i)
            EXPECT_EQ(f.ReadInteger(QStringLiteral("rows"), QStringLiteral("row#%1").arg(i), -2), i % 3 ? i : -2)
                << when << " " << i;
        QStringList sections{QStringLiteral("Rows")};
        for (int i = 0; i < 300; i += 5)
            sections << QStringLiteral("Sec%1").arg(i);
        EXPECT_EQ(f.ReadSections(), sections) << when;
        EXPECT_EQ(f.ReadInteger(QStringLiteral("SEC295"), QStringLiteral("K"), -2), 295) << when;
        EXPECT_EQ(f.ReadInteger(QStringLiteral("SEC296"), QStringLiteral("K"), -2), -2) << when;
    };
    check(ini, "in memory");
    ini.UpdateFile();
    check(TIniFile(path()), "reloaded");
}

TEST_F(IniFileTest, ModifiedTracksRealChangesAndAnUnmodifiedSaveWritesNothing)
{
    TIniFile ini(path());
    EXPECT_FALSE(ini.Modified());
    ini.UpdateFile();
    EXPECT_FALSE(QFile::exists(path())) << "nothing to write";
    ini.WriteString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_TRUE(ini.Modified());
    ini.UpdateFile();
    EXPECT_FALSE(ini.Modified());
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    EXPECT_FALSE(ini.Modified()) << "same value";
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("V"));
    EXPECT_TRUE(ini.Modified());
}

// ---- failing writes

TEST_F(IniFileTest, AFailedWriteRaisesAndLeavesTheOldFileIntact)
{
    const QByteArray old = "[old]\r\nk=v\r\n";
    struct Case {
        const char *name;
        QString file;
        std::function<void()> setUp, tearDown;
    };
    const QString readOnly = path(QStringLiteral("readonly.ini"));
    const QString inMissing = dir.filePath(QStringLiteral("no/such/folder/plan.ini"));
    const QString isFolder = path(QStringLiteral("folder.ini"));
    const Case cases[] = {
        {"missing folder", inMissing, [] {}, [] {}},
        {"read-only file", readOnly,
         [&] { writeBytes(readOnly, old); QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadUser); },
         [&] { QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner); }},
        {"a folder in the way", isFolder, [&] { QDir(dir.path()).mkdir(QStringLiteral("folder.ini")); }, [] {}},
        {"no file name", QString(), [] {}, [] {}},
    };
    for (const Case &c : cases) {
        c.setUp();
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        TIniFile ini(c.file);
        ini.WriteString(QStringLiteral("new"), QStringLiteral("k"), QStringLiteral("v"));
        try {
            ini.UpdateFile();
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const EInOutError &e) {
            if (!c.file.isEmpty()) {
                EXPECT_TRUE(e.Message().contains(c.file)) << c.name << ": " << s(e.Message());
            }
        }
        EXPECT_TRUE(ini.Modified()) << c.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before)
            << c.name << ": no stray temporary file";
        if (c.file == readOnly) {
            EXPECT_EQ(readBytes(readOnly), old);
        }
        c.tearDown();
    }
    // Once the file can be written, the same object saves.
    TIniFile ini(readOnly);
    ini.WriteString(QStringLiteral("new"), QStringLiteral("k"), QStringLiteral("v"));
    ini.UpdateFile();
    EXPECT_EQ(readBytes(readOnly).toStdString(), "[old]\r\nk=v\r\n\r\n[new]\r\nk=v\r\n");
}

TEST_F(IniFileTest, ASaveKeepsThePermissionsAndLeavesNoTemporaryFile)
{
    writeBytes(path(), "[a]\r\nk=1\r\n");
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path(), perms));
    TIniFile ini(path());
    ini.WriteInteger(QStringLiteral("a"), QStringLiteral("k"), 2);
    ini.UpdateFile();
    const auto now = QFile::permissions(path());
    EXPECT_TRUE(now & QFileDevice::ReadGroup);
    EXPECT_FALSE(now & QFileDevice::WriteGroup);
    EXPECT_FALSE(now & QFileDevice::ReadOther);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plan.ini")});
    EXPECT_EQ(TIniFile(path()).ReadInteger(QStringLiteral("A"), QStringLiteral("K"), 0), 2);
}

namespace {

// One write, for a writer and a TIniFile alike.
struct IniWrite {
    enum Kind { kString, kInteger, kBool, kFloat } kind;
    QString section, key, text;
    int number = 0;
    double real = 0;
};

template <class Target>
void apply(Target &t, const IniWrite &w)
{
    switch (w.kind) {
    case IniWrite::kString: t.WriteString(w.section, w.key, w.text); break;
    case IniWrite::kInteger: t.WriteInteger(w.section, w.key, w.number); break;
    case IniWrite::kBool: t.WriteBool(w.section, w.key, w.number != 0); break;
    case IniWrite::kFloat: t.WriteFloat(w.section, w.key, w.real); break;
    }
}

} // namespace

// The streamed writer must give the bytes a TIniFile gives for the same
// writes: names in every case and spelling, repeated and interleaved
// sections and keys, values that need quotes or markers, non-ASCII text,
// numbers of every form, and sections big enough to be indexed.
TEST_F(IniFileTest, TheStreamedWriterWritesWhatTheContentWrites)
{
    const QStringList sections{"root", "ROOT", " Root ", "Größe", "GRÖSSE", "größe", "a]b", "AutoID:140737488355328",
                               "Task Bar#7", "line\nbreak", ""};
    const QStringList keys{"typeID", "TYPEID", "text", "Text ", "Farbe ä", "FARBE Ä", "bars#count", "bars#0",
                           "multi\r\nline", "K", "\u212A"};
    const QStringList texts{"", "plain", " lead", "trail ", "\"quoted\"", "'single'", "\"half", "a\r\nb", "a\rb\nc",
                            "_NEXTLINESEPARATORCR_", "Büro – Umzug “Start”", "tab\t", "\u00A0nbsp", "x=y", "[z]"};
    const double reals[]{0.0, -0.0, 1.5, -2.25, 1e-5, 0.0001, 1e15, 123456789012345.0, 46023.375, 1.0 / 3, -1e300};
    QRandomGenerator rng(19);
    std::vector<IniWrite> writes;
    for (int i = 0; i < 4000; ++i) {
        IniWrite w{IniWrite::Kind(rng.bounded(4)), sections[rng.bounded(int(sections.size()))],
                   keys[rng.bounded(int(keys.size()))], texts[rng.bounded(int(texts.size()))]};
        w.number = int(rng.generate()) >> rng.bounded(31);
        w.real = reals[rng.bounded(int(std::size(reals)))];
        writes.push_back(w);
    }
    // A big section (indexed) whose keys are written twice.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 300; ++i)
            writes.push_back({IniWrite::kInteger, "connections", QStringLiteral("connections#%1").arg(i), {}, i * round});

    TIniFile content(path(QStringLiteral("content.ini")), TIniFile::kDoNotLoad);
    TIniFileWriter writer;
    EXPECT_TRUE(writer.IsEmpty());
    for (const IniWrite &w : writes) {
        apply(content, w);
        apply(writer, w);
    }
    content.UpdateFile();
    writer.WriteFile(path(QStringLiteral("streamed.ini")));
    const QByteArray expected = readBytes(path(QStringLiteral("content.ini")));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(readBytes(path(QStringLiteral("streamed.ini"))), expected);

    // Assigned to a content, the writes read back as they were written.
    TIniFile assigned(path(QStringLiteral("assigned.ini")), TIniFile::kDoNotLoad);
    assigned.Assign(writer);
    EXPECT_TRUE(writer.IsEmpty());
    EXPECT_TRUE(assigned.Modified());
    TIniFile reloaded(path(QStringLiteral("content.ini")));
    EXPECT_EQ(dump(assigned), dump(reloaded));
    assigned.UpdateFile();
    EXPECT_EQ(readBytes(path(QStringLiteral("assigned.ini"))), expected);
}

TEST_F(IniFileTest, TheStreamedWriterWritesNothingWhenEmptyAndRaisesLikeTheContent)
{
    TIniFileWriter writer;
    writer.WriteFile(path(QStringLiteral("never.ini")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("never.ini"))));

    writer.WriteInteger("s", "k", 1);
    EXPECT_THROW(writer.WriteFile(dir.filePath(QStringLiteral("missing/folder/plan.ini"))), EInOutError);
    EXPECT_FALSE(writer.IsEmpty());
    writer.WriteFile(path());
    EXPECT_EQ(readBytes(path()), QByteArray("[s]\r\nk=1\r\n"));
}

namespace {

// Writes shaped like a plan's save, big enough to pass the writer's memory
// several times: elements write some keys, then their children's sections,
// then more keys of their own; and now and then an old section gets its keys
// again, new values, other spellings, new keys, keys holding "=", names that
// are not ASCII, and a big section that is extended after it was written.
std::vector<IniWrite> planLikeWrites(int elements, quint32 seed)
{
    QRandomGenerator rng(seed);
    std::vector<IniWrite> writes;
    std::vector<QString> stack, done;
    const QStringList keys{"typeID", "height", "bar color", "text=left", "Größe", "start date", "bars#count"};
    auto name = [](int i) { return i % 97 == 0 ? QStringLiteral("Ärger %1").arg(i) : QStringLiteral("AutoID:%1").arg(140000000000000LL + 16 * i); };
    for (int i = 0; i < elements; ++i) {
        // Back up the stack (the parents get keys of their own).
        while (!stack.empty() && rng.bounded(3) == 0) {
            writes.push_back({IniWrite::kInteger, stack.back(), QStringLiteral("closing"), {}, i});
            done.push_back(stack.back());
            stack.pop_back();
        }
        const QString sec = name(i);
        stack.push_back(sec);
        for (int k = 0; k < 8; ++k)
            writes.push_back({IniWrite::Kind(k % 4), sec, keys[k % keys.size()] + QString::number(k / keys.size()),
                              QStringLiteral("value %1 of %2").arg(k).arg(i), i * 7 + k, i + k / 8.0});
        if (!done.empty() && rng.bounded(50) == 0) {
            const QString old = done[rng.bounded(int(done.size()))];
            writes.push_back({IniWrite::kString, old.toLower(), QStringLiteral("TYPEID0"), QStringLiteral("again %1").arg(i)});
            writes.push_back({IniWrite::kInteger, old, QStringLiteral("TEXT=LEFT0"), {}, -i});
            writes.push_back({IniWrite::kBool, old, QStringLiteral("new key %1").arg(i), {}, 1});
        }
        if (i % 5000 == 0)
            for (int k = 0; k < 40; ++k)
                writes.push_back({IniWrite::kInteger, QStringLiteral("rows"), QStringLiteral("rows#%1").arg(i / 5000 * 40 + k), {}, k});
    }
    for (int k = 0; k < 40; ++k)
        writes.push_back({IniWrite::kString, QStringLiteral("ROWS"), QStringLiteral("Rows#%1").arg(k), QStringLiteral("x")});
    return writes;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

} // namespace

TEST_F(IniFileTest, AWriterForAFileStreamsWhatTheContentWrites)
{
    const std::vector<IniWrite> writes = planLikeWrites(60000, 24);
    TIniFile content(path(QStringLiteral("content.ini")), TIniFile::kDoNotLoad);
    for (const IniWrite &w : writes)
        apply(content, w);
    content.UpdateFile();
    const QByteArray expected = readBytes(path(QStringLiteral("content.ini")));
    ASSERT_GT(expected.size(), 8 << 20); // several rounds of the writer's memory

    const QString target = path(QStringLiteral("streamed.ini"));
    writeBytes(target, "[old]\r\nk=v\r\n");
    const QStringList before = entries(dir.path());
    {
        TIniFileWriter writer(target);
        for (const IniWrite &w : writes)
            apply(writer, w);
        // Until WriteFile, the old file stays and nothing else shows up.
        EXPECT_EQ(readBytes(target), QByteArray("[old]\r\nk=v\r\n"));
        EXPECT_EQ(entries(dir.path()), before);
        writer.WriteFile(target);
        // The content stays, for another file too.
        writer.WriteFile(path(QStringLiteral("second.ini")));
    }
    EXPECT_EQ(readBytes(target), expected);
    EXPECT_EQ(readBytes(path(QStringLiteral("second.ini"))), expected);
    QFile::remove(path(QStringLiteral("second.ini")));
    EXPECT_EQ(entries(dir.path()), before);

    // Read back through a content, the streamed writes are those written.
    TIniFileWriter again(path(QStringLiteral("never.ini")));
    for (const IniWrite &w : writes)
        apply(again, w);
    TIniFile assigned(path(QStringLiteral("assigned.ini")), TIniFile::kDoNotLoad);
    assigned.Assign(again);
    EXPECT_TRUE(again.IsEmpty());
    assigned.UpdateFile();
    EXPECT_EQ(readBytes(path(QStringLiteral("assigned.ini"))), expected);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("never.ini"))));
}

// A section larger than what the writer holds at a time (the list of every
// row of a large plan), written to again between other sections, is read
// back from the scratch file now and then, not before each of its keys:
// before, each key cost a read and a write of the whole section and a
// block of memory of its size, and a save of 150,000 rows ran out of memory.
TEST_F(IniFileTest, AStreamingWriterWritesToAHugeSectionBetweenOthersInLinearTime)
{
    std::vector<IniWrite> writes;
    const QString list = QStringLiteral("root");
    for (int i = 0; i < 150000; ++i) // about 6 MB
        writes.push_back(IniWrite{IniWrite::kString, list, QStringLiteral("Item%1").arg(i),
                                  QStringLiteral("AutoID:1402791856%1").arg(i, 7, 10, QLatin1Char('0'))});
    for (int i = 0; i < 40000; ++i) {
        writes.push_back(IniWrite{IniWrite::kString, QStringLiteral("AutoID:%1").arg(i), QStringLiteral("typeID"),
                                  QStringLiteral("TPMXTaskBar")});
        writes.push_back(IniWrite{IniWrite::kInteger, list, QStringLiteral("Done%1").arg(i), {}, i});
        if (i % 1000 == 0) // a key written again keeps its place
            writes.push_back(IniWrite{IniWrite::kString, list, QStringLiteral("item%1").arg(i), QStringLiteral("again")});
    }
    TIniFile content(path(QStringLiteral("content.ini")), TIniFile::kDoNotLoad);
    for (const IniWrite &w : writes)
        apply(content, w);
    content.UpdateFile();
    const QByteArray expected = readBytes(path(QStringLiteral("content.ini")));
    ASSERT_GT(expected.indexOf("\r\n\r\n"), 5 << 20) << "the list alone is more than the writer holds";

    const QString target = path(QStringLiteral("streamed.ini"));
    TIniFileWriter writer(target);
    for (const IniWrite &w : writes)
        apply(writer, w);
    writer.WriteFile(target);
    EXPECT_EQ(readBytes(target), expected);
}

TEST_F(IniFileTest, AStreamingWriterThatCannotWriteRaisesAndLeavesTheOldFile)
{
    const std::vector<IniWrite> writes = planLikeWrites(30000, 7);
    const QByteArray old = "[old]\r\nk=v\r\n";
    const QString readOnly = path(QStringLiteral("readonly.ini"));
    writeBytes(readOnly, old);
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    const QString inMissing = dir.filePath(QStringLiteral("no/such/folder/plan.ini"));
    const QStringList before = entries(dir.path());
    for (const QString &file : {readOnly, inMissing}) {
        TIniFileWriter writer(file);
        for (const IniWrite &w : writes)
            apply(writer, w);
        try {
            writer.WriteFile(file);
            ADD_FAILURE() << s(file) << ": no exception";
        } catch (const EInOutError &e) {
            EXPECT_TRUE(e.Message().contains(file)) << s(e.Message());
        }
        EXPECT_EQ(entries(dir.path()), before) << s(file);
    }
    EXPECT_EQ(readBytes(readOnly), old);

    // Once the file can be written, the writer that failed writes it whole.
    TIniFileWriter writer(readOnly);
    for (const IniWrite &w : writes)
        apply(writer, w);
    EXPECT_THROW(writer.WriteFile(readOnly), EInOutError);
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    writer.WriteFile(readOnly);
    TIniFile content(path(QStringLiteral("content.ini")), TIniFile::kDoNotLoad);
    for (const IniWrite &w : writes)
        apply(content, w);
    content.UpdateFile();
    EXPECT_EQ(readBytes(readOnly), readBytes(path(QStringLiteral("content.ini"))));

    // A writer given up before WriteFile leaves nothing behind.
    {
        TIniFileWriter abandoned(path(QStringLiteral("abandoned.ini")));
        for (const IniWrite &w : writes)
            apply(abandoned, w);
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("abandoned.ini"))));
}
