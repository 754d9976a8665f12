// The INI file content: names without regard to case, values and how they
// are quoted and marked in the file, reading files written elsewhere in
// every shape, changing the content, and saves that fail.

#include "IniFile.h"

#include "Exceptions.h"
#include "IniFileFixture.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

using namespace tarveno;

// ---- names

TEST_F(IniFileTest, NamesMatchWithoutRegardToCaseInMemoryAndAfterReload)
{
    // A value is written under the first pair of names and has to be found under the second.
    struct Case {
        const char *writeSection, *writeKey, *readSection, *readKey;
    };
    // The names go beyond ASCII, so lowering A to Z would not be enough: the comparison has to
    // fold case by the Unicode rules, in which different letters can fold to the same one.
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
    // The object that wrote the values and one that loaded them from the file must find names
    // alike, so both go through the same checks.
    for (const TIniFile *f : {&ini, &reloaded}) {
        for (const Case &c : cases) {
            const QString sec = QString::fromUtf8(c.readSection), key = QString::fromUtf8(c.readKey);
            EXPECT_EQ(s(f->ReadString(sec, key, QStringLiteral("absent"))), "v") << c.writeSection << "/" << c.writeKey;
            EXPECT_TRUE(f->ValueExists(sec, key)) << c.writeKey;
            EXPECT_TRUE(f->SectionExists(sec)) << c.writeSection;
        }
    }
    // One section for each row: no section was split in two, and no two different names fell
    // together.
    EXPECT_EQ(reloaded.ReadSections().size(), qsizetype(std::size(cases)));
}

// A section's number is the same under every spelling of its name, differs
// from every other section's, and stays while other sections are read,
// erased and added. The nearby answer is the same number or -1.
TEST_F(IniFileTest, SectionNumbersNameOneSectionWhateverIsReadOrChanged)
{
    // Every section holds its own number under k, so that a value read later tells which section
    // it came from.
    QByteArray text;
    for (int i = 0; i < 40; ++i)
        text += "[Sec" + QByteArray::number(i) + "]\nk=" + QByteArray::number(i) + "\n";
    writeBytes(path(), text);
    TIniFile ini(path());
    // Indexed by the section's position in the file. The numbers are noted before any change and
    // serve below as the reference for what must not move.
    std::vector<qsizetype> numbers;
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("Sec%1").arg(i);
        numbers.push_back(ini.SectionNumber(name));
        EXPECT_GE(numbers.back(), 0) << i;
        EXPECT_EQ(ini.SectionNumber(name.toUpper()), numbers.back()) << i;
    }
    // Sorted in a copy, since the original order is still needed as an index. Equal numbers would
    // end up side by side, where adjacent_find sees them.
    std::vector<qsizetype> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(ini.SectionNumber(QStringLiteral("absent")), -1);
    EXPECT_EQ(ini.SectionNumberNearby(QStringLiteral("absent")), -1);

    // Sec3 is erased before another section is added, which gives the new one a chance to take
    // over the number just freed.
    ini.EraseSection(QStringLiteral("Sec3"));
    ini.WriteString(QStringLiteral("added"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(ini.SectionNumber(QStringLiteral("Sec3")), -1);
    const qsizetype added = ini.SectionNumber(QStringLiteral("ADDED"));
    EXPECT_GE(added, 0);
    // The list still includes the number of the erased Sec3, so the check also rules out that a
    // freed number is given to another section.
    EXPECT_EQ(std::find(numbers.begin(), numbers.end(), added), numbers.end());
    // Read from the far end back to the start, then forward again: the
    // nearby answer never names another section.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass runs from 39 down to 0 and the second from 0 up to 39. Section 3 is left
        // out because it was erased above.
        for (int j = 0; j < 40; ++j) {
            const int i = pass == 0 ? 39 - j : j;
            if (i == 3)
                continue;
            const QString name = QStringLiteral("sec%1").arg(i);
            // Asked before SectionNumber looks up the same name, so the nearby search starts from
            // where the previous section was read. It may give up with -1, but a number it does
            // return has to be the right one.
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
    // The writes jump between sections and change the case of names, so the order of writing
    // differs from the order expected in the file.
    TIniFile ini(path());
    ini.WriteString(QStringLiteral("Zeta"), QStringLiteral("b"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("alpha"), QStringLiteral("x"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("Zeta"), QStringLiteral("A"), QStringLiteral("2"));
    ini.WriteString(QStringLiteral("ZETA"), QStringLiteral("B"), QStringLiteral("3")); // same key, new value
    ini.WriteString(QStringLiteral("Mid"), QStringLiteral("k"), QStringLiteral("1"));
    // "A" was written after the section alpha but stands under Zeta, behind b. The write to ZETA
    // and B changed the value in place: the line reads b=3, with the first spelling and in the
    // first position.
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
    // Each CR or LF in a name is turned into a blank, so the section becomes "a", two blanks and
    // "[evil]" on a single line. The key becomes "k x=1". In the value the line breaks are kept,
    // since values have markers for them.
    ini.WriteString(QStringLiteral("a\r\n[evil]"), QStringLiteral("k\nx=1"), QStringLiteral("v\r\n[evil2]\r\ny=2"));
    ini.UpdateFile();
    TIniFile reloaded(path());
    EXPECT_EQ(reloaded.ReadSections(), QStringList{QStringLiteral("a  [evil]")});
    EXPECT_EQ(reloaded.ReadSection(QStringLiteral("a  [evil]")).size(), 1);
    // The line in the file starts with "k x=1=" and is split at its first equals sign. That makes
    // the key "k x" and puts "1=" in front of the value that was written.
    EXPECT_EQ(s(reloaded.ReadString(QStringLiteral("a  [evil]"), QStringLiteral("k x"), {})), "1=v\r\n[evil2]\r\ny=2")
        << "a key holding \"=\" splits at it on reading";
}

// ---- values

TEST_F(IniFileTest, ValuesRoundTripThroughTheFile)
{
    // What is written and what comes back. The two differ only for texts that look like line break
    // markers.
    struct Case {
        const char *name;
        QString written;
        QString read; // after a reload (and in memory)
    };
    // Longer than 100000 characters, with an ending of its own so that a value cut short is
    // noticed.
    const QString longValue = QString(100000, QLatin1Char('x')) + QStringLiteral("end");
    // The rows gather what reading could alter: blanks at the ends, which are trimmed, a pair of
    // quotes, which is taken off, and characters with a meaning at the start of a line. Two quotes
    // alone must not come back as an empty value. The row with only the start of a marker must
    // stay as it is, since a marker counts only when it is complete.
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
        // All rows are keys of one section, so a value that broke its line would disturb the keys
        // after it. The default "?" is no row's value and gives away a missing key.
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
    // As many keys as rows: no value with a line break or an equals sign left an extra key behind.
    EXPECT_EQ(reloaded.ReadSection(QStringLiteral("S")).size(), qsizetype(std::size(cases)));
}

TEST_F(IniFileTest, WritesUtf8WithCrLfAndQuotesOnlyWhatReadingWouldChange)
{
    // One value for each way of writing: text outside ASCII, blanks at the ends, a line break, a
    // negative number and both booleans.
    TIniFile ini(path());
    ini.WriteString(QStringLiteral("Gantt"), QStringLiteral("name"), QStringLiteral("Größe"));
    ini.WriteString(QStringLiteral("Gantt"), QStringLiteral("pad"), QStringLiteral(" x "));
    ini.WriteString(QStringLiteral("Gantt"), QStringLiteral("text"), QStringLiteral("a\r\nb"));
    ini.WriteInteger(QStringLiteral("Row"), QStringLiteral("height"), -20);
    ini.WriteBool(QStringLiteral("Row"), QStringLiteral("on"), true);
    ini.WriteBool(QStringLiteral("Row"), QStringLiteral("off"), false);
    ini.UpdateFile();
    // Only pad is quoted, since its outer blanks would be trimmed on reading. Booleans are stored
    // as 1 and 0, and an empty line stands between sections but not after the last. The literal is
    // split before the e, because a hex escape would take that letter as another digit.
    EXPECT_EQ(readBytes(path()).toStdString(),
              "[Gantt]\r\nname=Gr\xC3\xB6\xC3\x9F" "e\r\npad=\" x \"\r\ntext=a_NEXTLINESEPARATORCR_b\r\n"
              "\r\n[Row]\r\nheight=-20\r\non=1\r\noff=0\r\n");
}

// Each line break keeps a marker of its own; CR LF keeps the one that files
// have always held. Both writers write the same bytes.
TEST_F(IniFileTest, EachLineBreakIsWrittenAsAMarkerOfItsOwn)
{
    // CR followed directly by LF is one break, anything else is a break for each character. So CR,
    // CR, LF, LF gives three markers: the lone CR, the pair, then the lone LF. LF followed by CR
    // is no pair and gives two. In the last row the leading blank forces quotes around the whole
    // value, marker included.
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
        // The writer is given the same section, key and value and must arrive at the same bytes,
        // so that files from either class read alike.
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
    // The first surrogate is followed by an ordinary letter and the last one by nothing, so
    // neither has a partner. The emoji between them is a proper pair and must come through whole,
    // not as two replacement characters.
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
    // Both files are checked for their bytes and for what is read back: each lone surrogate turns
    // into exactly one U+FFFD.
    for (const QString &file : {path(), path(QStringLiteral("streamed.ini"))}) {
        EXPECT_EQ(readBytes(file), "[s]\r\nk=" + read.toUtf8() + "\r\n");
        EXPECT_EQ(TIniFile(file).ReadString(QStringLiteral("s"), QStringLiteral("k"), {}), read);
    }
}

TEST_F(IniFileTest, NumbersBooleansAndFloats)
{
    // One section serves all three readers, so the same text can be tried as an integer, a boolean
    // and a float: "text" and "empty" are read as both integer and float.
    writeBytes(path(), "[n]\r\n"
                       "dec=42\r\nneg=-7\r\nhex0x=0x1F\r\nhexDollar=$FF\r\npadded=  12  \r\n"
                       "text=abc\r\nempty=\r\nfrac=1.5\r\nhuge=99999999999\r\n"
                       "two=2\r\nzero=0\r\nminus=-1\r\ntrue=true\r\n"
                       "point=1.5\r\ncomma=2,25\r\ndate=41701.75\r\nexp=1E-5\r\n");
    const TIniFile ini(path());
    const QString n = QStringLiteral("n");
    struct IntCase { const char *key; int expected; };
    // Hexadecimal is accepted with 0x or with a dollar sign, and blanks around the number are
    // ignored. The default, here -99, comes back for anything that is not wholly an integer, such
    // as 1.5, and for 99999999999, which does not fit in a 32-bit int.
    for (const IntCase &c : {IntCase{"dec", 42}, {"neg", -7}, {"hex0x", 31}, {"hexDollar", 255}, {"padded", 12},
                             {"text", -99}, {"empty", -99}, {"frac", -99}, {"huge", -99}, {"absent", -99}})
        EXPECT_EQ(ini.ReadInteger(n, QString::fromLatin1(c.key), -99), c.expected) << c.key;

    struct BoolCase { const char *key; bool def; bool expected; };
    // Any number other than zero is true, so 2 and -1 both count. The word "true" is not a number
    // and gives the default: the same key yields false with one default and true with the other.
    // An empty value gives the default too.
    for (const BoolCase &c : {BoolCase{"two", false, true}, {"zero", true, false}, {"minus", false, true},
                              {"true", false, false}, {"true", true, true}, {"absent", true, true},
                              {"empty", true, true}})
        EXPECT_EQ(ini.ReadBool(n, QString::fromLatin1(c.key), c.def), c.expected) << c.key << " def " << c.def;

    struct FloatCase { const char *key; double expected; };
    // Point and comma both work as the decimal separator, so "2,25" is 2.25. Text, an empty value
    // and an absent key all give the default of -1.
    for (const FloatCase &c : {FloatCase{"point", 1.5}, {"comma", 2.25}, {"date", 41701.75}, {"exp", 1e-5},
                               {"dec", 42.0}, {"text", -1.0}, {"empty", -1.0}, {"absent", -1.0}})
        EXPECT_DOUBLE_EQ(ini.ReadFloat(n, QString::fromLatin1(c.key), -1.0), c.expected) << c.key;
}

TEST_F(IniFileTest, FloatsRoundTripExactly)
{
    // A third has no finite binary or decimal form, so it survives only if enough digits are
    // written; a double can need 17. The other values add a sign, a very large and a very small
    // magnitude.
    const double values[] = {0.0, -0.25, 1.0 / 3.0, 41701.5, 1e-5, 123456789.123, -1e300};
    {
        TIniFile ini(path());
        for (int i = 0; i < int(std::size(values)); ++i)
            ini.WriteFloat(QStringLiteral("f"), QString::number(i), values[i]);
        ini.UpdateFile();
    }
    const TIniFile ini(path());
    // Compared for equality and not for nearness, because the value must come back bit for bit.
    // The default 999 is none of the values, so a missing key shows.
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(ini.ReadFloat(QStringLiteral("f"), QString::number(i), 999.0), values[i]) << values[i];
}

// ---- reading files written elsewhere

TEST_F(IniFileTest, ReadsFilesOfEveryShape)
{
    // The bytes of a file, and one key to look up in it with the value it should have.
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *section, *key;
        std::optional<QString> expected; // nullopt: the key is absent
    };
    // The encoding is settled line by line: a line that is not valid UTF-8 is read as
    // Windows-1252, while valid lines next to it stay UTF-8. A section name runs to the last
    // bracket, so "[a]b]" names "a]b", and a missing bracket is tolerated. Keys ahead of the first
    // section are dropped. The rows with zero bytes state their length, 18 and 12, because a plain
    // literal would end at the first zero.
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
        // An empty value and an absent key differ here: the first exists and reads as empty text,
        // the second does not exist at all. That is why ValueExists is checked as well as the
        // text.
        if (c.expected) {
            EXPECT_TRUE(ini.ValueExists(sec, key)) << c.name;
            EXPECT_EQ(s(ini.ReadString(sec, key, QStringLiteral("<absent>"))), s(*c.expected)) << c.name;
        } else {
            EXPECT_FALSE(ini.ValueExists(sec, key)) << c.name;
        }
        // Decoding, merging and dropping lines while loading does not count as a change, so a file
        // that was only read is not rewritten.
        EXPECT_FALSE(ini.Modified()) << c.name;
    }
}

TEST_F(IniFileTest, DuplicateSectionsMergeIntoTheFirstPlace)
{
    // The second a section is spelled "A" and comes after b. Its z joins the first a, and its x=4
    // is dropped because x is already there with 1.
    writeBytes(path(), "[a]\r\nx=1\r\n[b]\r\ny=2\r\n[A]\r\nz=3\r\nx=4\r\n[c]\r\n");
    const TIniFile ini(path());
    EXPECT_EQ(dump(ini), (QStringList{QStringLiteral("[a]"), QStringLiteral("x=1"), QStringLiteral("z=3"),
                                      QStringLiteral("[b]"), QStringLiteral("y=2"), QStringLiteral("[c]")}));
    // The section c has no keys but still counts and is listed.
    EXPECT_EQ(ini.SectionCount(), 3);
}

// A section keeps what it holds, read from the file, changed or erased,
// whatever happens to the sections around it: one held twice, the last one,
// one added since loading.
TEST_F(IniFileTest, EachSectionKeepsItsStateWhateverHappensToTheOthers)
{
    // A change to the loaded file, and the lines expected both right after it and after a save.
    struct Case {
        const char *name;
        std::function<void(TIniFile &)> change;
        QStringList expected;
    };
    // Turns the literals of a row into the list form that dump returns.
    const auto lines = [](std::initializer_list<const char *> l) {
        QStringList out;
        for (const char *x : l)
            out << QString::fromUtf8(x);
        return out;
    };
    // In the file, b is held in two parts with c between them: y=2 before c and w=4 after it. Even
    // the row without a change therefore expects w=4 directly behind y=2.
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
             // In the file c lies between the two parts of b, so removing it must not take w=4
             // away.
             i.EraseSection(QStringLiteral("c"));
             i.WriteString(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("7"));
         },
         lines({"[a]", "x=7", "[b]", "y=2", "w=4", "[d]", "v=5"})},
        {"one added, then the last erased",
         [](TIniFile &i) {
             // The new section goes behind d, the last one from the file. Erasing d must then
             // remove d and not the section that is now last.
             i.WriteString(QStringLiteral("e"), QStringLiteral("t"), QStringLiteral("8"));
             i.EraseSection(QStringLiteral("d"));
         },
         lines({"[a]", "x=1", "[b]", "y=2", "w=4", "[c]", "z=3", "[e]", "t=8"})},
        {"one added, then erased, the one held twice changed",
         [](TIniFile &i) {
             // Added and erased again before any save, so e must leave no trace. Deleting y, from
             // the first part of b, has to leave w, which comes from the second.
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
        // The content in memory is checked first and the saved file after it, so a failure shows
        // whether the change or the writing went wrong.
        EXPECT_EQ(dump(ini), c.expected);
        ini.UpdateFile();
        EXPECT_EQ(dump(TIniFile(path())), c.expected);
    }
}

// The first name a file holds twice is told once, from the call that finds
// it: a section's when the handler is set, a key's when its section is read.
TEST_F(IniFileTest, TheFirstNameHeldTwiceIsToldOnce)
{
    // The first entry of told is what is reported on setting the handler, empty if nothing is; the
    // second is what is reported while sections are read.
    struct Case {
        const char *name;
        QByteArray bytes;
        QStringList told; // "section/key" once set, then once every section was read
    };
    // Only the first repeat is told. With a and b both held twice it is a; with a repeated section
    // and a repeated key it is the section, and the key is never mentioned. Names are given in
    // their first spelling: K and then k is told as "b/K".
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
        // A copy taken before any section is read, to separate what setting the handler reports
        // from what reading reports later.
        const QStringList onLoad = told;
        // The second round reads everything again, which would show a repeat that was told more
        // than once.
        for (int round = 0; round < 2; ++round)
            for (const QString &sec : ini.ReadSections())
                for (const QString &key : {QStringLiteral("x"), QStringLiteral("k"), QStringLiteral("\u00e4")})
                    ini.ReadString(sec, key, {});
        QStringList expected;
        // An empty first entry is a placeholder for "nothing told yet" and must not become an
        // expected report.
        if (!c.told.isEmpty() && !c.told[0].isEmpty())
            expected << c.told[0];
        EXPECT_EQ(onLoad.join(';').toStdString(), expected.join(';').toStdString());
        if (c.told.size() > 1)
            expected << c.told[1];
        EXPECT_EQ(told.join(';').toStdString(), expected.join(';').toStdString());
    }

    // Told by whatever first reads the section, and named as it names it.
    writeBytes(path(), "[Sec]\r\nk=1\r\nK=2\r\n");
    // Four different calls that each have to look into the section. None of them saves, so the
    // file still holds its repeated key for the next one.
    for (const auto &read : std::vector<std::function<void(TIniFile &)>>{
             [](TIniFile &ini) { ini.ReadSection(QStringLiteral(" sEC ")); },
             [](TIniFile &ini) { ini.SectionExists(QStringLiteral(" sEC ")); },
             [](TIniFile &ini) { ini.WriteString(QStringLiteral(" sEC "), QStringLiteral("new"), QStringLiteral("v")); },
             [](TIniFile &ini) { ini.DeleteKey(QStringLiteral(" sEC "), QStringLiteral("absent")); }}) {
        // A new object for each call, since an object tells a repeat only once.
        TIniFile ini(path());
        QStringList told;
        ini.SetRepeatHandler([&](const QString &section, const QString &key) { told << section + '/' + key; });
        read(ini);
        ini.ReadString(QStringLiteral("Sec"), QStringLiteral("k"), {});
        // The section is named as the caller wrote it, without the outer blanks, hence "sEC". The
        // key has its first spelling in the file, "k". The ordinary read just before adds no
        // second report.
        EXPECT_EQ(told, QStringList{QStringLiteral("sEC/k")});
    }
    // A handler set after the key was found is told then; a file saved
    // holds each name once.
    TIniFile ini(path());
    // Read while no handler is set: the repeat is found here and has to be remembered until there
    // is someone to tell.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sec"), QStringLiteral("K"), {}), QStringLiteral("1"));
    QStringList told;
    ini.SetRepeatHandler([&](const QString &section, const QString &key) { told << section + '/' + key; });
    EXPECT_EQ(told, QStringList{QStringLiteral("Sec/k")});
    ini.WriteString(QStringLiteral("Sec"), QStringLiteral("n"), QStringLiteral("2"));
    ini.UpdateFile();
    // The second line, K=2, is gone from the saved file: loading kept the first value only, and
    // the save writes what is held in memory.
    EXPECT_EQ(readBytes(path()).toStdString(), "[Sec]\r\nk=1\r\nn=2\r\n");
}

TEST_F(IniFileTest, MissingAndUnreadableFilesGiveAnEmptyContent)
{
    // A file that does not exist, a folder and an empty name: each one gives empty content and the
    // caller's defaults, with no exception.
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
    // A fixed seed gives the same junk on every run, so a failing round can be repeated.
    QRandomGenerator rng(20240601);
    // Rich in what the format treats specially: brackets, equals signs, quotes, line ends, bytes
    // that are not UTF-8, a zero byte and the letters of a marker.
    const char alphabet[] = "[]=;\"' \t\r\nab\xC3\xA4\xFF\x80\0_NEXTLINESEPARATORCR_";
    for (int round = 0; round < 200; ++round) {
        QByteArray junk;
        const int len = int(rng.bounded(400));
        for (int i = 0; i < len; ++i) {
            // About one byte in four is entirely random and the rest come from the alphabet. Its
            // length is taken with sizeof because it holds a zero byte, less one for the
            // terminator.
            junk += rng.bounded(4) == 0 ? char(rng.bounded(256))
                                        : alphabet[rng.bounded(int(sizeof(alphabet)) - 1)];
        }
        writeBytes(path(), junk);
        TIniFile ini(path());
        const QStringList first = dump(ini);
        // The forced save needs a section to write to, so rounds whose junk forms none end with
        // the loading.
        if (!ini.ReadSections().isEmpty()) {
            // Force a save of exactly what was loaded.
            const QString sec = ini.ReadSections().first();
            // Adding a key and deleting it again leaves the content as it was but marks it
            // modified; without that UpdateFile would write nothing and the reload would just read
            // the junk again.
            ini.WriteString(sec, QStringLiteral("probe"), QStringLiteral("1"));
            ini.DeleteKey(sec, QStringLiteral("probe"));
            ASSERT_TRUE(ini.Modified());
            ini.UpdateFile();
            // The junk is printed in hex, since it can hold zero bytes and characters that would
            // garble the message.
            EXPECT_EQ(dump(TIniFile(path())), first) << "round " << round << ": " << junk.toHex().toStdString();
        }
    }
}

// ---- changing the content

TEST_F(IniFileTest, EraseDeleteAndClear)
{
    // Three sections with two keys each, so that one can be erased, one emptied and one only
    // shortened.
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
    // Deleting from a section that does not exist, or erasing one, is allowed and changes nothing.
    ini.DeleteKey(QStringLiteral("nope"), QStringLiteral("x"));
    ini.EraseSection(QStringLiteral("nope"));

    // The emptied c keeps its place and its header line, while b, erased and written again, has
    // moved to the end with only its new key.
    const QStringList expected = {QStringLiteral("[a]"), QStringLiteral("y=1"), QStringLiteral("[c]"),
                                  QStringLiteral("[b]"), QStringLiteral("z=2")};
    EXPECT_EQ(dump(ini), expected);
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("c"))) << "an empty section counts as absent";
    // The count and the list agree, and both include the empty c, although SectionExists denies
    // it.
    EXPECT_EQ(ini.SectionCount(), ini.ReadSections().size());
    ini.UpdateFile();
    EXPECT_EQ(dump(TIniFile(path())), expected);
    TIniFile reloaded(path());
    reloaded.EraseSection(QStringLiteral("a"));
    // Erasing the same section a second time must not lower the count again: of a, c and b two
    // remain.
    reloaded.EraseSection(QStringLiteral("a"));
    EXPECT_EQ(reloaded.SectionCount(), 2);

    // Clearing is a change like any other. The save that follows writes a file of no bytes and
    // does not leave the old content in place.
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
        // Another section stands in front, so the keys of s do not begin at the start of the file,
        // and there is a neighbour to check for damage.
        QByteArray bytes = "[other]\r\nx=1\r\n[s]\r\n";
        QStringList expected;
        for (int i = 0; i < c.keys; ++i) {
            bytes += (keyName(i) + QLatin1Char('=') + value(i) + QStringLiteral("\r\n")).toUtf8();
            expected << keyName(i);
        }
        writeBytes(path(), bytes);
        TIniFile ini(path());
        // The first round sees the section as it was loaded. The changes at its end make the
        // second round see one that has been modified, with the same content expected.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "as loaded" : "once changed");
            EXPECT_EQ(ini.ReadSection(QStringLiteral("s")), expected);
            for (int i = 0; i < c.keys; ++i) {
                // Upper and lower case are both tried, because at least one of them differs from
                // the spelling in the file: "KEY0" and "key0" for "Key0".
                EXPECT_EQ(s(ini.ReadString(QStringLiteral("S"), keyName(i).toUpper(), QStringLiteral("<absent>"))),
                          s(value(i)));
                EXPECT_EQ(s(ini.ReadString(QStringLiteral("s"), keyName(i).toLower(), QStringLiteral("<absent>"))),
                          s(value(i)));
            }
            EXPECT_FALSE(ini.ValueExists(QStringLiteral("s"), QStringLiteral("\u00c4rger0")));
            EXPECT_EQ(s(ini.ReadString(QStringLiteral("other"), QStringLiteral("X"), {})), "1");
            // Written and deleted again: the section has been changed, but its keys are the same
            // as before. The expected list goes through the same two steps.
            ini.WriteString(QStringLiteral("s"), QStringLiteral("added"), QStringLiteral("a"));
            expected << QStringLiteral("added");
            ini.DeleteKey(QStringLiteral("s"), QStringLiteral("added"));
            expected.removeLast();
        }
    }
}

TEST_F(IniFileTest, LargeSectionsAndManyDeletionsKeepLookupsAndOrder)
{
    // Large enough in both directions, a thousand keys in one section and three hundred more
    // sections, that lookups have to hold up while entries are added and removed.
    TIniFile ini(path());
    for (int i = 0; i < 1000; ++i)
        ini.WriteInteger(QStringLiteral("Rows"), QStringLiteral("Row#%1").arg(i), i);
    for (int i = 0; i < 300; ++i)
        ini.WriteInteger(QStringLiteral("Sec%1").arg(i), QStringLiteral("k"), i);
    // Deletes the 334 keys from 0 to 999 that are divisible by three, using another spelling than
    // the one they were written with.
    for (int i = 0; i < 1000; i += 3)
        ini.DeleteKey(QStringLiteral("rows"), QStringLiteral("ROW#%1").arg(i));
    // Keeps every fifth section, 60 of the 300, so most of the entries are erased and the
    // survivors lie scattered among them.
    for (int i = 0; i < 300; ++i)
        if (i % 5 != 0)
            ini.EraseSection(QStringLiteral("sec%1").arg(i));
    ini.WriteInteger(QStringLiteral("Rows"), QStringLiteral("row#0"), -1); // re-added at the end

    // Run on the object itself and on a reloaded one, so that memory and file are held to the same
    // content and order.
    auto check = [](const TIniFile &f, const char *when) {
        QStringList keys;
        // Starts at 1, because row 0 was deleted and then written again, which puts it at the end
        // of the list.
        for (int i = 1; i < 1000; ++i)
            if (i % 3 != 0)
                keys << QStringLiteral("Row#%1").arg(i);
        keys << QStringLiteral("row#0"); // a deleted key comes back with its new spelling
        EXPECT_EQ(f.ReadSection(QStringLiteral("ROWS")), keys) << when;
        // Every key is looked up, the deleted ones too. The default -2 differs from all stored
        // values, including the -1 of the key added last, so an absent key is recognised for
        // certain.
        for (int i = 1; i < 1000; ++i)
            EXPECT_EQ(f.ReadInteger(QStringLiteral("rows"), QStringLiteral("row#%1").arg(i), -2), i % 3 ? i : -2)
                << when << " " << i;
        QStringList sections{QStringLiteral("Rows")};
        for (int i = 0; i < 300; i += 5)
            sections << QStringLiteral("Sec%1").arg(i);
        EXPECT_EQ(f.ReadSections(), sections) << when;
        // 295 is divisible by five and was kept; its neighbour 296 was erased and has to give the
        // default.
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
    // Saving without a change does nothing at all: the file is not even created.
    ini.UpdateFile();
    EXPECT_FALSE(QFile::exists(path())) << "nothing to write";
    ini.WriteString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_TRUE(ini.Modified());
    ini.UpdateFile();
    EXPECT_FALSE(ini.Modified());
    // Found under another spelling and given the value it already has, the key stays as it is and
    // the content counts as unmodified.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    EXPECT_FALSE(ini.Modified()) << "same value";
    // Names ignore case but values do not, so "V" in place of "v" is a real change.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("V"));
    EXPECT_TRUE(ini.Modified());
}

// ---- failing writes

TEST_F(IniFileTest, AFailedWriteRaisesAndLeavesTheOldFileIntact)
{
    // What the read-only file holds before the attempt and must still hold after it, byte for
    // byte.
    const QByteArray old = "[old]\r\nk=v\r\n";
    // A place where saving cannot work, with the steps that prepare it and those that undo it.
    struct Case {
        const char *name;
        QString file;
        std::function<void()> setUp, tearDown;
    };
    const QString readOnly = path(QStringLiteral("readonly.ini"));
    const QString inMissing = dir.filePath(QStringLiteral("no/such/folder/plan.ini"));
    const QString isFolder = path(QStringLiteral("folder.ini"));
    // The ways to fail: no folder to write to, a file without write permission, a folder that has
    // the file's name, and no name at all. The read-only row takes care on POSIX systems, where
    // putting a new file in place of an old one needs rights on the folder only, so the file's own
    // permission has to be respected separately.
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
        // Listed after setUp, so that what the row itself prepared is in both lists. Hidden
        // entries are included because a temporary file may have a name that starts with a dot.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        TIniFile ini(c.file);
        ini.WriteString(QStringLiteral("new"), QStringLiteral("k"), QStringLiteral("v"));
        try {
            ini.UpdateFile();
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const EInOutError &e) {
            // The message has to name the file that could not be written. The row without a name
            // has nothing to look for.
            if (!c.file.isEmpty()) {
                EXPECT_TRUE(e.Message().contains(c.file)) << c.name << ": " << s(e.Message());
            }
        }
        // A failed save must leave the content marked as modified; otherwise a later UpdateFile
        // would take it for saved and write nothing.
        EXPECT_TRUE(ini.Modified()) << c.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before)
            << c.name << ": no stray temporary file";
        if (c.file == readOnly) {
            EXPECT_EQ(readBytes(readOnly), old);
        }
        // For the read-only row this gives back the write permission, which the save after the
        // loop relies on.
        c.tearDown();
    }
    // Once the file can be written, the same object saves.
    TIniFile ini(readOnly);
    ini.WriteString(QStringLiteral("new"), QStringLiteral("k"), QStringLiteral("v"));
    ini.UpdateFile();
    // The old section was loaded from the untouched file and is written again in front of the new
    // one, with an empty line between them.
    EXPECT_EQ(readBytes(readOnly).toStdString(), "[old]\r\nk=v\r\n\r\n[new]\r\nk=v\r\n");
}

TEST_F(IniFileTest, ASaveKeepsThePermissionsAndLeavesNoTemporaryFile)
{
    // The file has to exist with its permissions set before the save, as those are what the save
    // must carry over.
    writeBytes(path(), "[a]\r\nk=1\r\n");
    // Readable by the group but not by others, a mix that a newly created file would seldom get by
    // itself, so finding it afterwards shows that it was carried over.
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path(), perms));
    TIniFile ini(path());
    ini.WriteInteger(QStringLiteral("a"), QStringLiteral("k"), 2);
    ini.UpdateFile();
    // Tested flag by flag, because Qt also reports what the current user may do and the whole set
    // would not equal the one that was set.
    const auto now = QFile::permissions(path());
    EXPECT_TRUE(now & QFileDevice::ReadGroup);
    EXPECT_FALSE(now & QFileDevice::WriteGroup);
    EXPECT_FALSE(now & QFileDevice::ReadOther);
    // The file itself is all that may be left in the folder; hidden names are listed too, so a
    // leftover temporary file would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plan.ini")});
    EXPECT_EQ(TIniFile(path()).ReadInteger(QStringLiteral("A"), QStringLiteral("K"), 0), 2);
}
