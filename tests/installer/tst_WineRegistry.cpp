// The registry of a Wine prefix: the text format, byte-for-byte writes, the
// refusals, the 32-bit view of a 64-bit prefix, drive paths and the Wine
// server probe.

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "InstallerFixtures.h"
#include "WinePrefixLock.h"
#include "WineRegistry.h"

namespace {

// Both overloads turn Qt text into std::string, so that a failed EXPECT_EQ prints readable text
// and can be compared with a plain literal. The QString one yields UTF-8, the QByteArray one
// copies the bytes as they are.
std::string s(const QString &t) { return t.toStdString(); }
std::string s(const QByteArray &t) { return t.toStdString(); }

// A file with most of what Wine writes: comments, options, every value
// type, a binary value over three lines, escapes, a key written twice and
// keys out of the usual order.
const QByteArray kRich = R"(WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win32

[Software\\Borland\\Delphi\\7.0] 1700000000
#time=1da1747c66d0000
"App"="C:\\Program Files\\Borland\\Delphi7\\Bin\\delphi32.exe"
@="default \"quoted\""
"Count"=dword:0000002a
"Blob"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\
  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,\
  2f,30
"Expand"=str(2):"%SystemRoot%\\system32"
"Multi"=str(7):"a\0b\0"
"Typed"=hex(7):61,00,00,00
"Unicode"="caf\x00e9 \xe4f0"
"Utf8"="Grüße"

[Software\\Classes\\.txt] 1700000000
#time=1da1747c66d0000
#class="text"
@="txtfile"

;; a comment between keys
[Software\\Embarcadero\\BDS\\16.0] 1700000100
#time=1da17480207ca00
"RootDir"="C:\\Studio\\"

[Software\\Borland\\Delphi\\7.0] 1700000200
#time=1da17483da29400
"Later"="second section of the same key"
)";

// Parses one rich text and checks it from the outside in: the untouched bytes first, then which
// keys exist, then the names of a key's values, and last the kind and text of single values. No
// value is written here, so the bytes must equal the input exactly.
TEST(WineRegistryFile, ReadsKeysAndValuesAndKeepsEveryByte)
{
    const TWineRegistryFile f(kRich);
    ASSERT_FALSE(f.isDamaged()) << s(f.error());
    EXPECT_EQ(s(f.bytes()), s(kRich));
    // The architecture comes from the "#arch=win32" line, which stands before the first key and
    // belongs to the file as a whole.
    EXPECT_EQ(s(f.arch()), "win32");

    // Keys: case does not matter, parents exist through their children.
    EXPECT_TRUE(f.keyExists(QStringLiteral("Software\\Borland\\Delphi\\7.0")));
    EXPECT_TRUE(f.keyExists(QStringLiteral("SOFTWARE\\borland\\DELPHI\\7.0")));
    // No section is headed Software\Borland. The key exists because a longer path runs through it,
    // and a lookup that knew only the section headers would miss it.
    EXPECT_TRUE(f.keyExists(QStringLiteral("Software\\Borland")));
    EXPECT_TRUE(f.keyExists(QStringLiteral("Software")));
    // A trailing backslash names the same key.
    EXPECT_TRUE(f.keyExists(QStringLiteral("Software\\Borland\\Delphi\\7.0\\")));
    EXPECT_FALSE(f.keyExists(QStringLiteral("Software\\Borland\\Delphi\\6.0")));
    EXPECT_FALSE(f.keyExists(QStringLiteral("Software\\Borland\\Delphi\\7.0\\Globals")));
    // "7" is how "7.0" begins, but not a whole part of the path. A search for parents has to
    // compare up to a backslash; a plain text comparison of the beginnings would find a key here
    // that is not there.
    EXPECT_FALSE(f.keyExists(QStringLiteral("Software\\Borland\\Delphi\\7")));

    // Values: names without regard to case, both sections of a key.
    const auto names = f.valueNames(QStringLiteral("software\\borland\\delphi\\7.0"));
    ASSERT_TRUE(names);
    // The names come in file order and in the file's spelling, with the empty string for the
    // default value "@". "Later" is last because it stands in the second section of the key, which
    // is joined to the first.
    EXPECT_EQ(*names, (QStringList{"App", "", "Count", "Blob", "Expand", "Multi", "Typed", "Unicode", "Utf8", "Later"}));
    // A key that exists only through its children gives an empty list, while an unknown key gives
    // no list at all. Callers can tell "no values" from "no key" by this.
    EXPECT_EQ(f.valueNames(QStringLiteral("Software\\Borland")), QStringList());
    EXPECT_FALSE(f.valueNames(QStringLiteral("Software\\Nothing")));

    using K = TWineRegistryFile::ValueKind;
    auto v = f.value(QStringLiteral("Software\\Borland\\Delphi\\7.0"), QStringLiteral("app"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->kind, K::String);
    EXPECT_EQ(s(v->data), "C:\\Program Files\\Borland\\Delphi7\\Bin\\delphi32.exe");
    EXPECT_EQ(s(f.value(QStringLiteral("Software\\Borland\\Delphi\\7.0"), QString())->data), "default \"quoted\"");
    // A dword, a binary value and a str(7) list are all reported as Other. Only plain strings and
    // str(2) strings have a text kind of their own.
    EXPECT_EQ(f.value(QStringLiteral("Software\\Borland\\Delphi\\7.0"), QStringLiteral("Count"))->kind, K::Other);
    EXPECT_EQ(f.value(QStringLiteral("Software\\Borland\\Delphi\\7.0"), QStringLiteral("Blob"))->kind, K::Other);
    EXPECT_EQ(f.value(QStringLiteral("Software\\Borland\\Delphi\\7.0"), QStringLiteral("Multi"))->kind, K::Other);
    // A str(2) value is marked as expandable, but its text is handed over as stored: %SystemRoot%
    // is still in it, and the file class replaces no variables.
    v = f.value(QStringLiteral("Software\\Borland\\Delphi\\7.0"), QStringLiteral("Expand"));
    EXPECT_EQ(v->kind, K::ExpandString);
    EXPECT_EQ(s(v->data), "%SystemRoot%\\system32");
    // An \x escape takes up to four hex digits. "\x00e9" is the one character U+00E9, and the
    // blank after it stays text; "\xe4f0" is the one character U+E4F0, not U+00E4 followed by
    // "f0".
    EXPECT_EQ(f.value(QStringLiteral("Software\\Borland\\Delphi\\7.0"), QStringLiteral("Unicode"))->data,
              QStringLiteral("caf") + QChar(0xe9) + QStringLiteral(" ") + QChar(0xe4f0));
    // Letters outside ASCII can also stand in the file unescaped, and are then read as UTF-8.
    EXPECT_EQ(f.value(QStringLiteral("Software\\Borland\\Delphi\\7.0"), QStringLiteral("Utf8"))->data,
              QString::fromUtf8("Grüße"));
    EXPECT_EQ(s(f.value(QStringLiteral("Software\\Borland\\Delphi\\7.0"), QStringLiteral("Later"))->data),
              "second section of the same key");
    EXPECT_EQ(s(f.value(QStringLiteral("Software\\Classes\\.txt"), QString())->data), "txtfile");
    EXPECT_FALSE(f.value(QStringLiteral("Software\\Classes\\.txt"), QStringLiteral("none")));
}

// Checks the writer against fixed texts and then sends each result back through the reader, so
// that the two cannot drift apart. The end of the test covers input that the writer does not
// produce but the reader has to handle.
TEST(WineRegistryFile, EscapesAsWineDoes)
{
    struct Case {
        QString text;
        const char *file;
    };
    // A numeric escape is short unless the next character could be read as part of it. Character 1
    // before "x" becomes \1, but character 2 before "7" becomes \002, since \27 would be one octal
    // number. In the same way é is \xe9 before "z" and \x00e9 before "a", which is a hex digit.
    const Case cases[] = {
        {QStringLiteral("C:\\a b\\"), R"(C:\\a b\\)"},
        {QStringLiteral("say \"hi\""), R"(say \"hi\")"},
        {QStringLiteral("tab\there\nline\r"), R"(tab\there\nline\r)"},
        {QString(QChar(1)) + QStringLiteral("x") + QChar(2) + QStringLiteral("7"), R"(\1x\0027)"},
        {QString::fromUtf8("é"), R"(\xe9)"},
        {QString::fromUtf8("éa"), R"(\x00e9a)"},
        {QString::fromUtf8("éz"), R"(\xe9z)"},
        {QStringLiteral("[key]"), "[key]"},
        {QString(QChar(0x7f)), "\x7f"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(s(TWineRegistryFile::escapeString(c.text)), c.file);
        // unescapeString reads up to a closing quote, which escapeString does not write, so it is
        // added here. After a good read pos stands behind that quote, which is why it must equal
        // the length of the line.
        QByteArray line = TWineRegistryFile::escapeString(c.text) + "\"";
        int pos = 0;
        QString back;
        ASSERT_TRUE(TWineRegistryFile::unescapeString(line, pos, '"', back)) << c.file;
        EXPECT_EQ(back, c.text) << c.file;
        EXPECT_EQ(pos, line.size());
    }
    // The second argument names further characters that need a backslash. Brackets need one in a
    // key's header, where a bare "]" would end the name, but not in a value, as the "[key]" case
    // above shows.
    EXPECT_EQ(s(TWineRegistryFile::escapeString(QStringLiteral("a[b]"), "[]")), R"(a\[b\])");
    // A string without its end, and escapes Wine reads leniently.
    int pos = 0;
    QString out;
    EXPECT_FALSE(TWineRegistryFile::unescapeString("abc", pos, '"', out));
    pos = 0;
    // The only quote here has a backslash before it, so it belongs to the text and the string
    // still has no end.
    EXPECT_FALSE(TWineRegistryFile::unescapeString("abc\\\"", pos, '"', out));
    pos = 0;
    // An unknown escape gives the character itself, so \q is "q". \x without a hex digit gives
    // "x". \101 is octal for 65, the letter "A". pos goes in and out of the call, so it is set
    // back to 0 before each one.
    ASSERT_TRUE(TWineRegistryFile::unescapeString(R"(\q\x\101")", pos, '"', out));
    EXPECT_EQ(s(out), "qxA");
}

// Writes one value and compares the whole file, so a change of any other byte shows. The expected
// text is the original with just the header's time, the #time line and the value replaced.
TEST(WineRegistryFile, ChangesOnlyTheWrittenValueAndItsKeysTime)
{
    TWineRegistryFile f(kRich);
    // Key and name are given in another case than the file's. The existing entry must be found and
    // keep its spelling, "RootDir"; a second value "rootdir" beside it would be a duplicate.
    f.setString(QStringLiteral("SOFTWARE\\Embarcadero\\BDS\\16.0"), QStringLiteral("rootdir"),
                QStringLiteral("D:\\New \"Studio\"\\"), fixtureNow());
    QByteArray expected = kRich;
    expected.replace("[Software\\\\Embarcadero\\\\BDS\\\\16.0] 1700000100\n#time=1da17480207ca00\n\"RootDir\"=\"C:\\\\Studio\\\\\"",
                     QByteArray("[Software\\\\Embarcadero\\\\BDS\\\\16.0] ") + fixtureStamp()
                         + "\"RootDir\"=\"D:\\\\New \\\"Studio\\\"\\\\\"");
    // Guards the test itself: if the text to replace were not found, the expected bytes would
    // equal the original, and a write that did nothing would pass.
    ASSERT_NE(expected, kRich);
    EXPECT_EQ(s(f.bytes()), s(expected));
    EXPECT_EQ(s(f.value(QStringLiteral("Software\\Embarcadero\\BDS\\16.0"), QStringLiteral("RootDir"))->data),
              "D:\\New \"Studio\"\\");
    // Parsed again, the file says the same.
    const TWineRegistryFile again(f.bytes());
    EXPECT_FALSE(again.isDamaged());
    EXPECT_EQ(s(again.value(QStringLiteral("Software\\Embarcadero\\BDS\\16.0"), QStringLiteral("RootDir"))->data),
              "D:\\New \"Studio\"\\");
}

// "Blob" is a binary value over three lines. The write has to take out all three and put one
// string line in their place; a leftover continuation line would be neither a key nor a value and
// would damage the file.
TEST(WineRegistryFile, AWriteOverAValueOfAnotherKindMakesItAString)
{
    TWineRegistryFile f(kRich);
    f.setString(QStringLiteral("Software\\Borland\\Delphi\\7.0"), QStringLiteral("Blob"), QStringLiteral("x"),
                fixtureNow());
    QByteArray expected = kRich;
    // The range to cut runs from the name "Blob" to the name of the value after it, which takes in
    // the continuation lines and the last line end. The replacement therefore ends in a line end
    // of its own.
    const qsizetype a = expected.indexOf("\"Blob\"");
    const qsizetype b = expected.indexOf("\"Expand\"");
    expected.replace(a, b - a, "\"Blob\"=\"x\"\n");
    // The value lives in the first section of the key: that one is stamped.
    expected.replace("[Software\\\\Borland\\\\Delphi\\\\7.0] 1700000000\n#time=1da1747c66d0000\n",
                     QByteArray("[Software\\\\Borland\\\\Delphi\\\\7.0] ") + fixtureStamp());
    EXPECT_EQ(s(f.bytes()), s(expected));
}

// A new value goes behind the last one of its section and before the blank line that parts it from
// the next key. Option lines such as #class stay where they are, and only the section's time is
// renewed.
TEST(WineRegistryFile, AddsAValueAfterTheKeysLastValue)
{
    TWineRegistryFile f(kRich);
    f.setString(QStringLiteral("Software\\Classes\\.txt"), QStringLiteral("New"), QStringLiteral("v"), fixtureNow());
    QByteArray expected = kRich;
    expected.replace("[Software\\\\Classes\\\\.txt] 1700000000\n#time=1da1747c66d0000\n#class=\"text\"\n@=\"txtfile\"\n",
                     QByteArray("[Software\\\\Classes\\\\.txt] ") + fixtureStamp()
                         + "#class=\"text\"\n@=\"txtfile\"\n\"New\"=\"v\"\n");
    EXPECT_EQ(s(f.bytes()), s(expected));

    // A key without values: after its header and options.
    TWineRegistryFile g(regFile(true, "[Software\\\\Empty] 1700000000\n#time=1da1747c66d0000\n\n[Software\\\\Z] 1\n"));
    // With no value to follow, the new one goes behind the #time line. Placed before it, it would
    // part the header from its options; placed after the blank line, it would stand apart from its
    // key.
    g.setString(QStringLiteral("Software\\Empty"), QStringLiteral("a"), QStringLiteral("b"), fixtureNow());
    EXPECT_EQ(s(g.bytes()), s(regFile(true, QByteArray("[Software\\\\Empty] ") + fixtureStamp()
                                                + "\"a\"=\"b\"\n\n[Software\\\\Z] 1\n")));
}

// Starts from the keys B, B\Sub and D for each case and adds one more. The expected file is built
// by inserting the new section at a known piece of text, so both the place and the number of blank
// lines are checked.
TEST(WineRegistryFile, AddsKeysInWinesOrderWithBlankLinesAround)
{
    const QByteArray body = "[Software\\\\B] 1\n\"x\"=\"1\"\n\n[Software\\\\B\\\\Sub] 2\n\"y\"=\"2\"\n\n[Software\\\\D] 3\n\"z\"=\"3\"\n";
    struct Case {
        const char *key;
        const char *after; // the new key comes after this text (empty: before the first key)
    };
    // The order ignores case by comparing upper-case letters, and children follow their parent
    // directly. So "_" (0x5F) comes after "S" (0x53), though it would come before "s" (0x73), and
    // C comes after B\Sub, because everything below B goes before it.
    const Case cases[] = {
        {"Software\\A", ""},
        {"Software\\b\\Sub\\Deeper", "\"y\"=\"2\"\n\n"},
        {"Software\\B\\Sub2", "\"y\"=\"2\"\n\n"},
        {"Software\\B\\_", "\"y\"=\"2\"\n\n"}, // '_' sorts after the upper-case 'S'
        {"Software\\C", "\"y\"=\"2\"\n\n"},
        {"Software\\E", "\"z\"=\"3\"\n"},
        {"Software\\B\\A", "\"x\"=\"1\"\n\n"},
    };
    for (const Case &c : cases) {
        TWineRegistryFile f(regFile(true, body));
        f.setString(QLatin1String(c.key), QStringLiteral("n"), QStringLiteral("v"), fixtureNow());
        // In the file each backslash of a key's path is written twice. The header otherwise
        // repeats the path as the caller spelled it, even where a parent exists in another case,
        // as with "Software\b\Sub\Deeper".
        QByteArray escaped = QByteArray(c.key).replace("\\", "\\\\");
        // The file's keys have no time lines: the new one has none either.
        const QByteArray section = "[" + escaped + "] 1750000000\n\"n\"=\"v\"\n";
        QByteArray expected = regFile(true, body);
        if (!*c.after) {
            // Sections are parted by one blank line, and where it comes from depends on the place.
            // Before the first key and between two keys the new section brings the blank line
            // behind it; at the end of the file it comes before the section, and none follows.
            expected.replace("[Software\\\\B] 1", section + "\n[Software\\\\B] 1");
        } else if (std::strcmp(c.key, "Software\\E") == 0) {
            expected += "\n" + section;
        } else {
            // The text searched for already ends in the blank line after the earlier section, so
            // the insertion point is the start of the next header.
            const qsizetype at = expected.indexOf(c.after) + qsizetype(std::strlen(c.after));
            expected.insert(at, section + "\n");
        }
        EXPECT_EQ(s(f.bytes()), s(expected)) << c.key;
        EXPECT_FALSE(TWineRegistryFile(f.bytes()).isDamaged());
    }
}

// A new section copies the habits of the file around it: line ends, and whether keys have #time
// lines. Each case compares the complete bytes, because a mixed style would still parse and so go
// unnoticed.
TEST(WineRegistryFile, NewKeysFollowTheFilesStyle)
{
    // No time lines in the file (older Wine): none for the new key either;
    // Windows line ends stay Windows line ends; a last line without its end
    // gets one.
    TWineRegistryFile old("WINE REGISTRY Version 2\n\n[A] 1\n\"x\"=\"1\"");
    old.setString(QStringLiteral("B"), QStringLiteral("n"), QStringLiteral("v"), fixtureNow());
    EXPECT_EQ(s(old.bytes()), "WINE REGISTRY Version 2\n\n[A] 1\n\"x\"=\"1\"\n\n[B] 1750000000\n\"n\"=\"v\"\n");

    TWineRegistryFile crlf("WINE REGISTRY Version 2\r\n\r\n[A] 1\r\n#time=1\r\n\"x\"=\"1\"\r\n");
    // The first write renews a key that is there, the second adds one with an unnamed value, which
    // is written as "@". Header and #time line tell the same moment: 1750000000 is in seconds
    // since 1970, 1dbde0718d04000 is hex for steps of 100 nanoseconds since 1601.
    crlf.setString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2"), fixtureNow());
    crlf.setString(QStringLiteral("B"), QString(), QStringLiteral("d"), fixtureNow());
    EXPECT_EQ(s(crlf.bytes()), "WINE REGISTRY Version 2\r\n\r\n[A] 1750000000\r\n#time=1dbde0718d04000\r\n\"x\"=\"2\"\r\n"
                               "\r\n[B] 1750000000\r\n#time=1dbde0718d04000\r\n@=\"d\"\r\n");

    TWineRegistryFile empty("WINE REGISTRY Version 2\n");
    // With no key in the file there is no style to copy, and the new key gets a #time line. The
    // brackets of its name are escaped in the header, and the check below finds it again by the
    // plain name.
    empty.setString(QStringLiteral("Software\\K[1]"), QStringLiteral("n"), QStringLiteral("v"), fixtureNow());
    EXPECT_EQ(s(empty.bytes()), s(QByteArray("WINE REGISTRY Version 2\n\n[Software\\\\K\\[1\\]] ") + fixtureStamp() + "\"n\"=\"v\"\n"));
    EXPECT_TRUE(TWineRegistryFile(empty.bytes()).keyExists(QStringLiteral("software\\k[1]")));
}

// Each damaged text has one fault and must give its exact message with the line number. A sound
// text may look odd but must be accepted, because a file called damaged cannot be changed by the
// installer at all.
TEST(WineRegistryFile, DamagedFilesSayWhere)
{
    struct Case {
        QByteArray bytes;
        const char *error;
    };
    const Case cases[] = {
        {"", "line 1: the first line is not \"WINE REGISTRY Version 2\""},
        {"WINE REGISTRY Version 1\n", "line 1: the first line is not \"WINE REGISTRY Version 2\""},
        {"\x7f" "ELF\x02\x01\x01", "line 1: the first line is not \"WINE REGISTRY Version 2\""},
        {"WINE REGISTRY Version 2\n\"x\"=\"1\"\n", "line 2: a value without a key"},
        {"WINE REGISTRY Version 2\n[Software\\\\A 1\n", "line 2: a key without its closing bracket"},
        {"WINE REGISTRY Version 2\n[A] 1\n\"x=\"1\"\n", "line 3: a value without \"=\""},
        {"WINE REGISTRY Version 2\n[A] 1\n\"x\n", "line 3: a value name without its closing quote"},
        {"WINE REGISTRY Version 2\n[A] 1\n\"x\"=\"abc\n", "line 3: a string without its closing quote"},
        {"WINE REGISTRY Version 2\n[A] 1\n\"x\"=str(2):\"abc\n", "line 3: a string without its closing quote"},
        {"WINE REGISTRY Version 2\n[A] 1\n\"x\"=qword:1\n", "line 3: a value of an unknown type"},
        {"WINE REGISTRY Version 2\n[A] 1\n\"x\"=hex(zz):00\n", "line 3: a value of an unknown type"},
        {"WINE REGISTRY Version 2\n[A] 1\n\"x\"=dword:\n", "line 3: a dword value without its number"},
        {"WINE REGISTRY Version 2\n[A] 1\n\"x\"=hex:00,1g\n", "line 3: a binary value with a bad byte"},
        {"WINE REGISTRY Version 2\n[A] 1\n\"x\"=hex:100\n", "line 3: a binary value with a bad byte"},
        {"WINE REGISTRY Version 2\n[A] 1\n\"x\"=hex:00,01,\\\n", "line 3: a binary value cut short"},
        {"WINE REGISTRY Version 2\n[A] 1\n\"x\"=hex:00,\\\n  zz\n", "line 4: a binary value with a bad byte"},
        {"WINE REGISTRY Version 2\n[A] 1\ngarbage\n", "line 3: a line that is neither a key, a value, an option nor a comment"},
    };
    for (const Case &c : cases) {
        const TWineRegistryFile f(c.bytes);
        EXPECT_TRUE(f.isDamaged()) << c.error;
        EXPECT_EQ(s(f.error()), c.error);
        // The bytes of a damaged file are kept as they came, but none of its keys are offered.
        // Several of these texts have a sound [A] before the fault, and even that one must not be
        // found, so no caller works with half a registry.
        EXPECT_EQ(f.bytes(), c.bytes) << c.error;
        EXPECT_FALSE(f.keyExists(QStringLiteral("A")));
    }
    // What Wine reads without complaint is sound: blank lines with spaces,
    // indented lines, a value's trailing text, an empty registry.
    for (const QByteArray &ok : {QByteArray("WINE REGISTRY Version 2"), QByteArray("WINE REGISTRY Version 2\r\n"),
                                 QByteArray("WINE REGISTRY Version 2\n  \n  [A] \n  \"x\" = \"1\" trailing\n#link\n")}) {
        const TWineRegistryFile f(ok);
        EXPECT_FALSE(f.isDamaged()) << s(ok) << s(f.error());
        EXPECT_EQ(f.bytes(), ok);
    }
}

// ---------------------------------------------------------------------------
// The prefix

TEST(WineRegistry, ReadsBothRootsAndWritesThroughATemporaryFile)
{
    // The first argument lists keys for system.reg, the second is the body of user.reg. The two
    // files hold different keys, so a lookup in the wrong root cannot pass by chance.
    FixturePrefix prefix({QStringLiteral("Software\\Borland\\Delphi\\7.0")},
                         "[Software\\\\Wine] 1\n\"Version\"=\"win7\"\n\"Log\"=dword:00000001\n");
    TWineRegistry &reg = prefix.registry();
    EXPECT_TRUE(reg.keyExists(TRegRoot::LocalMachine, QStringLiteral("SOFTWARE\\Borland\\Delphi\\7.0")));
    EXPECT_FALSE(reg.keyExists(TRegRoot::CurrentUser, QStringLiteral("SOFTWARE\\Borland\\Delphi\\7.0")));
    EXPECT_EQ(reg.readString(TRegRoot::CurrentUser, QStringLiteral("Software\\Wine"), QStringLiteral("version")),
              std::optional<QString>(QStringLiteral("win7")));
    EXPECT_FALSE(reg.readString(TRegRoot::CurrentUser, QStringLiteral("Software\\Wine"), QStringLiteral("none")));
    EXPECT_FALSE(reg.readString(TRegRoot::CurrentUser, QStringLiteral("Software\\None"), QStringLiteral("x")));
    // A missing value or key gives an empty result, but a value that is there and is no string
    // throws. Taking the dword for "not there" could lead a caller to overwrite it.
    EXPECT_THROW(reg.readString(TRegRoot::CurrentUser, QStringLiteral("Software\\Wine"), QStringLiteral("Log")),
                 ERegistryError);
    EXPECT_EQ(reg.writeProblems(), QStringList());

    // Mode 0600 is set so that the check further down means something: a new file made with the
    // usual mode and then renamed would open the user's registry to others.
    QFile::setPermissions(prefix.userReg(), QFile::ReadOwner | QFile::WriteOwner);
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(prefix.userReg()).constData(), &before), 0);
    const QByteArray systemBefore = prefix.system();
    reg.writeString(TRegRoot::CurrentUser, QStringLiteral("Software\\Wine"), QStringLiteral("Version"),
                    QStringLiteral("win10"));
    EXPECT_EQ(s(prefix.user()), s(regFile(false, QByteArray("[Software\\\\Wine] 1750000000\n")
                                                       + "\"Version\"=\"win10\"\n\"Log\"=dword:00000001\n")));
    EXPECT_EQ(prefix.system(), systemBefore);
    // A new file took the old one's place (atomically, by renaming), with
    // its permissions, and no temporary file is left.
    struct stat after;
    ASSERT_EQ(::stat(QFile::encodeName(prefix.userReg()).constData(), &after), 0);
    // The new file was made while the old one still existed, so their inode numbers must differ.
    // Equal numbers would mean that the file was overwritten in place, where a crash could leave
    // half of it.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(after.st_mode & 0777, 0600u);
    // QDir::Files alone leaves out names that begin with a dot, so the lock file is not listed
    // here. The tests of changes below add QDir::Hidden and do list it.
    EXPECT_EQ(QDir(prefix.dir()).entryList(QDir::Files), (QStringList{"system.reg", "user.reg"}));
}

// The registry keeps what it parsed but has to notice when the file on disk is another one. Both a
// read and a write are checked, since a write based on the old text would wipe out the other
// program's keys.
TEST(WineRegistry, ReadsTheFileAgainWhenItChangedOnDisk)
{
    FixturePrefix prefix({}, "[Software\\\\A] 1\n\"x\"=\"1\"\n");
    TWineRegistry &reg = prefix.registry();
    EXPECT_TRUE(reg.keyExists(TRegRoot::CurrentUser, QStringLiteral("Software\\A")));
    // Another program writes the file (longer, so that the size differs).
    writeFile(prefix.userReg(), regFile(false, "[Software\\\\B] 2\n\"y\"=\"2\"\n\n[Software\\\\C] 3\n\"z\"=\"3\"\n"));
    EXPECT_FALSE(reg.keyExists(TRegRoot::CurrentUser, QStringLiteral("Software\\A")));
    // Only the time and value of key C may change, and key B, which the other program wrote, must
    // still be there. The file has no #time lines, so none is added.
    reg.writeString(TRegRoot::CurrentUser, QStringLiteral("Software\\C"), QStringLiteral("z"), QStringLiteral("4"));
    EXPECT_EQ(s(prefix.user()), s(regFile(false, "[Software\\\\B] 2\n\"y\"=\"2\"\n\n[Software\\\\C] 1750000000\n"
                                                       "\"z\"=\"4\"\n")));
}

TEST(WineRegistry, RefusesToWriteWhileAWineServerHoldsThePrefix)
{
    FixturePrefix prefix({QStringLiteral("Software\\Borland\\Delphi\\7.0")});
    TWineRegistry &reg = prefix.registry();
    const QByteArray user = prefix.user(), system = prefix.system();
    prefix.server->running = true;
    const QString line = QStringLiteral("The registry of the Wine prefix %1 cannot be changed while Wine runs in it; "
                                        "close its programs (or run \"wineserver -k\") and install again.")
                             .arg(prefix.dir());
    // writeProblems reports beforehand the same line that a write throws, so a caller can refuse
    // before it has changed anything.
    EXPECT_EQ(reg.writeProblems(), QStringList{line});
    try {
        reg.writeString(TRegRoot::CurrentUser, QStringLiteral("Software\\A"), QStringLiteral("x"), QStringLiteral("1"));
        ADD_FAILURE() << "written";
    } catch (const ERegistryError &e) {
        EXPECT_EQ(s(e.message()), s(line));
    }
    EXPECT_THROW(reg.writeString(TRegRoot::LocalMachine, QStringLiteral("Software\\A"), QStringLiteral("x"),
                                 QStringLiteral("1")),
                 ERegistryError);
    // Reading goes on.
    EXPECT_TRUE(reg.keyExists(TRegRoot::LocalMachine, QStringLiteral("Software\\Borland\\Delphi\\7.0")));
    EXPECT_EQ(prefix.user(), user);
    EXPECT_EQ(prefix.system(), system);
    prefix.server->running = false;
    EXPECT_NO_THROW(reg.writeString(TRegRoot::CurrentUser, QStringLiteral("Software\\A"), QStringLiteral("x"),
                                    QStringLiteral("1")));
}

// Goes through three states in turn: a damaged user.reg, no user.reg, and no prefix folder. In
// each one the problem is named by writeProblems, a read of the affected root throws, and nothing
// is repaired or created.
TEST(WineRegistry, ADamagedOrMissingFileStopsEveryWrite)
{
    FixturePrefix prefix({QStringLiteral("Software\\Borland\\Delphi\\7.0")});
    TWineRegistry &reg = prefix.registry();
    const QByteArray damaged = "WINE REGISTRY Version 2\n[Software\\\\A] 1\n\"x\"=\"cut";
    writeFile(prefix.userReg(), damaged);
    const QByteArray system = prefix.system();
    const QString line = QStringLiteral("The registry file %1/user.reg is damaged (line 3: a string without its "
                                        "closing quote); it was left as it was.")
                             .arg(prefix.dir());
    EXPECT_EQ(reg.writeProblems(), QStringList{line});
    EXPECT_THROW(reg.keyExists(TRegRoot::CurrentUser, QStringLiteral("Software\\A")), ERegistryError);
    EXPECT_THROW(reg.writeString(TRegRoot::CurrentUser, QStringLiteral("Software\\A"), QStringLiteral("x"), QStringLiteral("1")),
                 ERegistryError);
    // system.reg is sound, yet writing to it is refused as well: one bad file blocks writes to
    // both, so an installation cannot end up half registered. Reading the sound file still works,
    // as the next check shows.
    EXPECT_THROW(reg.writeString(TRegRoot::LocalMachine, QStringLiteral("Software\\A"), QStringLiteral("x"), QStringLiteral("1")),
                 ERegistryError);
    EXPECT_TRUE(reg.keyExists(TRegRoot::LocalMachine, QStringLiteral("Software\\Borland\\Delphi\\7.0")));
    EXPECT_EQ(prefix.user(), damaged);
    EXPECT_EQ(prefix.system(), system);

    QFile::remove(prefix.userReg());
    EXPECT_EQ(reg.writeProblems(), QStringList{QStringLiteral("The Wine prefix %1 has no registry file user.reg; start "
                                                              "Wine in it once (wineboot).")
                                                   .arg(prefix.dir())});
    // A missing file is an error and not an empty registry; otherwise the caller would conclude
    // that nothing is installed in the prefix.
    EXPECT_THROW(reg.valueNames(TRegRoot::CurrentUser, QStringLiteral("Software")), ERegistryError);
    EXPECT_FALSE(QFileInfo::exists(prefix.userReg()));

    TWineRegistry none(prefix.dir() + QStringLiteral("/nothing"), prefix.server);
    EXPECT_EQ(none.writeProblems(), QStringList{QStringLiteral("There is no Wine prefix at %1/nothing.").arg(prefix.dir())});
    EXPECT_THROW(none.keyExists(TRegRoot::LocalMachine, QStringLiteral("Software")), ERegistryError);
}

TEST(WineRegistry, AFileAboveTheBoundIsRefusedUnread)
{
    // 64 MiB and one byte, sparse: a file this size is not read at all.
    const qint64 bound = qint64(64) << 20;
    for (const char *name : {"system.reg", "user.reg"}) {
        FixturePrefix prefix({QStringLiteral("Software\\Borland\\Delphi\\7.0")});
        TWineRegistry &reg = prefix.registry();
        const QString file = prefix.dir() + QLatin1Char('/') + QLatin1String(name);
        // truncate lengthens the file beyond its content without writing any data, so the test
        // needs almost no disk space. One byte above the bound is the smallest size that has to be
        // refused.
        ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), bound + 1), 0);
        // The size is rounded up to whole MiB: 64 MiB and one byte is reported as 65. Rounded
        // down, the message would say that 64 is more than 64.
        const QString line =
            QStringLiteral("The registry file %1 holds 65 MiB, more than the 64 MiB the installer reads; it was left as it was.")
                .arg(file);
        EXPECT_EQ(reg.writeProblems(), QStringList{line});
        const TRegRoot root = QLatin1String(name) == QLatin1String("user.reg") ? TRegRoot::CurrentUser : TRegRoot::LocalMachine;
        try {
            reg.keyExists(root, QStringLiteral("Software\\Borland\\Delphi\\7.0"));
            ADD_FAILURE() << "read";
        } catch (const ERegistryError &e) {
            EXPECT_EQ(s(e.message()), s(line));
        }
        // The write goes to the current user's root in both rounds, so in the first one it is
        // system.reg, the other file, that stops it.
        EXPECT_THROW(reg.writeString(TRegRoot::CurrentUser, QStringLiteral("Software\\A"), QStringLiteral("x"),
                                     QStringLiteral("1")),
                     ERegistryError);
        EXPECT_EQ(QFileInfo(file).size(), bound + 1);
    }
}

// ---------------------------------------------------------------------------
// Changes of both files in one step

using Step = TWineRegistry::CommitStep;

const char *stepName(Step step)
{
    return step == Step::Write ? "write" : step == Step::Sync ? "sync" : "replace";
}

// A change of both files: one value in each.
void changeBoth(TWineRegistry &reg, const char *value)
{
    reg.writeString(TRegRoot::LocalMachine, QStringLiteral("Software\\A"), QStringLiteral("x"), QLatin1String(value));
    reg.writeString(TRegRoot::CurrentUser, QStringLiteral("Software\\B"), QStringLiteral("y"), QLatin1String(value));
}

QString valueOf(TWineRegistry &reg, TRegRoot root, const char *key, const char *name)
{
    return reg.readString(root, QLatin1String(key), QLatin1String(name)).value_or(QStringLiteral("<none>"));
}

// The hook notes each step of a commit with its file, which makes the order visible. All the steps
// that are likely to fail, such as writing to a full disk, come before the first original is
// touched.
TEST(WineRegistryChange, BothFilesAreWrittenAndSyncedBeforeEitherReplacesItsOriginal)
{
    FixturePrefix prefix;
    TWineRegistry &reg = prefix.registry();
    const QByteArray user = prefix.user(), system = prefix.system();
    QStringList steps;
    // The hook is called with the step and the root it concerns. It only records here; the next
    // test throws from it to play a failing disk.
    reg.setCommitHook([&](Step step, TRegRoot root) {
        steps << QStringLiteral("%1 %2").arg(QLatin1String(stepName(step)),
                                              root == TRegRoot::LocalMachine ? QStringLiteral("system.reg") : QStringLiteral("user.reg"));
    });
    reg.beginChange();
    changeBoth(reg, "1");
    // Until the commit the change is only in memory, where reads see it.
    EXPECT_EQ(s(valueOf(reg, TRegRoot::LocalMachine, "Software\\A", "x")), "1");
    EXPECT_EQ(s(valueOf(reg, TRegRoot::CurrentUser, "Software\\B", "y")), "1");
    // Nothing may reach the disk before the commit, although the reads just above already see the
    // new values.
    EXPECT_EQ(prefix.user(), user);
    EXPECT_EQ(prefix.system(), system);
    reg.commitChange();
    // Each step is done for both files before the next one begins. If one file were replaced
    // before the other was written and synced, a full disk could leave new keys in system.reg
    // without their counterparts in user.reg.
    EXPECT_EQ(steps, (QStringList{"write system.reg", "write user.reg", "sync system.reg", "sync user.reg",
                                  "replace system.reg", "replace user.reg"}));
    EXPECT_EQ(s(prefix.system()), s(regFile(true, "[Software\\\\A] " + QByteArray(fixtureStamp()) + "\"x\"=\"1\"\n")));
    EXPECT_EQ(s(prefix.user()), s(regFile(false, "[Software\\\\B] " + QByteArray(fixtureStamp()) + "\"y\"=\"1\"\n")));
    EXPECT_EQ(QDir(prefix.dir()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{TWinePrefixLock::kFileName, "system.reg", "user.reg"}));

    // A change of one file writes only that one; a write outside a change
    // is a change of its own.
    steps.clear();
    reg.writeString(TRegRoot::CurrentUser, QStringLiteral("Software\\B"), QStringLiteral("y"), QStringLiteral("2"));
    EXPECT_EQ(steps, (QStringList{"write user.reg", "sync user.reg", "replace user.reg"}));
    EXPECT_EQ(s(valueOf(reg, TRegRoot::CurrentUser, "Software\\B", "y")), "2");
}

// Runs six cases, three steps for each of two files, each in a fresh prefix. The value "1" is
// committed first, the change to "2" fails, and "3" must then go through, so the value read tells
// which of the three states the registry is in.
TEST(WineRegistryChange, AFailureAtAnyStepLeavesBothFilesAsTheyWere)
{
    for (Step failing : {Step::Write, Step::Sync, Step::Replace})
        for (TRegRoot failingRoot : {TRegRoot::LocalMachine, TRegRoot::CurrentUser}) {
            SCOPED_TRACE(std::string(stepName(failing)) + (failingRoot == TRegRoot::LocalMachine ? " system.reg" : " user.reg"));
            FixturePrefix prefix;
            TWineRegistry &reg = prefix.registry();
            // Written before the hook is set, so this succeeds and puts real sections into both
            // files. The failed change then has something to replace and to restore.
            changeBoth(reg, "1");
            const QByteArray user = prefix.user(), system = prefix.system();
            reg.setCommitHook([&](Step step, TRegRoot root) {
                if (step == failing && root == failingRoot)
                    throw ERegistryError(QStringLiteral("No space left on the test's disk."));
            });
            reg.beginChange();
            changeBoth(reg, "2");
            try {
                reg.commitChange();
                ADD_FAILURE() << "committed";
            } catch (const ERegistryError &e) {
                EXPECT_EQ(s(e.message()), "No space left on the test's disk.");
            }
            // Replaced already, system.reg was put back as it was.
            EXPECT_EQ(s(prefix.system()), s(system));
            EXPECT_EQ(s(prefix.user()), s(user));
            // Just the lock file and the two registry files may be left. A temporary file would
            // show here, even with a name that begins with a dot.
            EXPECT_EQ(QDir(prefix.dir()).entryList(QDir::Files | QDir::Hidden),
                      (QStringList{TWinePrefixLock::kFileName, "system.reg", "user.reg"}));
            // The change is gone from memory too, and the next one goes.
            EXPECT_EQ(s(valueOf(reg, TRegRoot::LocalMachine, "Software\\A", "x")), "1");
            EXPECT_EQ(s(valueOf(reg, TRegRoot::CurrentUser, "Software\\B", "y")), "1");
            reg.setCommitHook(nullptr);
            changeBoth(reg, "3");
            // Parses the bytes on disk afresh and does not ask the registry object. Had the failed
            // commit left its change open, the "3" would sit in memory only, where a read through
            // the object would still find it.
            EXPECT_EQ(s(TWineRegistryFile(prefix.system()).value(QStringLiteral("Software\\A"), QStringLiteral("x"))->data), "3");
            EXPECT_EQ(s(TWineRegistryFile(prefix.user()).value(QStringLiteral("Software\\B"), QStringLiteral("y"))->data), "3");
        }
}

// TRegistryChange begins a change when it is made and drops it at the end of its scope unless it
// was committed. An exception on the way out of an installation therefore undoes the change
// without a call of its own.
TEST(WineRegistryChange, ADiscardedChangeWritesNothing)
{
    FixturePrefix prefix;
    TWineRegistry &reg = prefix.registry();
    const QByteArray user = prefix.user(), system = prefix.system();
    {
        TRegistryChange change(reg);
        changeBoth(reg, "1");
        EXPECT_EQ(s(valueOf(reg, TRegRoot::CurrentUser, "Software\\B", "y")), "1");
    } // not committed
    EXPECT_EQ(s(valueOf(reg, TRegRoot::LocalMachine, "Software\\A", "x")), "<none>");
    EXPECT_EQ(s(valueOf(reg, TRegRoot::CurrentUser, "Software\\B", "y")), "<none>");
    EXPECT_EQ(prefix.user(), user);
    EXPECT_EQ(prefix.system(), system);
}

// The other program writes after the change has begun and before it is committed. The commit has
// to compare the file with the state it started from, since its prepared text lacks the other
// program's key and would erase it.
TEST(WineRegistryChange, AFileAnotherProgramChangedMeanwhileIsNotOverwritten)
{
    FixturePrefix prefix;
    TWineRegistry &reg = prefix.registry();
    const QByteArray system = prefix.system();
    reg.beginChange();
    changeBoth(reg, "1");
    const QByteArray theirs = regFile(false, "[Software\\\\Theirs] 1\n\"z\"=\"9\"\n");
    writeFile(prefix.userReg(), theirs);
    try {
        reg.commitChange();
        ADD_FAILURE() << "committed";
    } catch (const ERegistryError &e) {
        EXPECT_EQ(s(e.message()), s(QStringLiteral("The registry file %1 was changed by another program during the "
                                                   "installation; the registry was left as it was.")
                                        .arg(prefix.userReg())));
    }
    EXPECT_EQ(prefix.user(), theirs);
    // system.reg was not touched by the other program, but its half of the change is dropped too:
    // a change goes in for both files or for neither.
    EXPECT_EQ(prefix.system(), system);
    // After the refusal reads show the other program's file and not the text prepared for the
    // dropped change.
    EXPECT_EQ(s(valueOf(reg, TRegRoot::CurrentUser, "Software\\Theirs", "z")), "9");
}

// Two versions of the same product key are laid out, 16.0 below Wow6432Node and 15.0 outside it.
// In a win64 prefix a 32-bit program sees only the first, and the registry class has to look there
// under the plain name.
TEST(WineRegistry, TheInstallersLocalMachineSoftwareKeysOfA64BitPrefixAreWow6432Node)
{
    FixturePrefix prefix({QStringLiteral("Software\\Wow6432Node\\Embarcadero\\BDS\\16.0"),
                          QStringLiteral("Software\\Embarcadero\\BDS\\15.0")},
                         {}, "win64");
    TWineRegistry &reg = prefix.registry();
    EXPECT_TRUE(reg.keyExists(TRegRoot::LocalMachine, QStringLiteral("SOFTWARE\\Embarcadero\\BDS\\16.0")));
    EXPECT_FALSE(reg.keyExists(TRegRoot::LocalMachine, QStringLiteral("SOFTWARE\\Embarcadero\\BDS\\15.0")));
    // A path that already names Wow6432Node is used as it is. Mapped once more, it would lead to
    // Wow6432Node\Wow6432Node, which does not exist.
    EXPECT_TRUE(reg.keyExists(TRegRoot::LocalMachine, QStringLiteral("Software\\Wow6432Node\\Embarcadero\\BDS\\16.0")));
    // The mapping works on the path alone: there is no Globals key yet, and the answer is still
    // the place where a write would create it.
    EXPECT_EQ(s(reg.fileKey(TRegRoot::LocalMachine, QStringLiteral("Software\\Embarcadero\\BDS\\16.0\\Globals"))),
              "Software\\Wow6432Node\\Embarcadero\\BDS\\16.0\\Globals");
    // The current user's Software keys are shared by both views.
    EXPECT_EQ(s(reg.fileKey(TRegRoot::CurrentUser, QStringLiteral("Software\\Embarcadero\\BDS\\16.0"))),
              "Software\\Embarcadero\\BDS\\16.0");
    reg.writeString(TRegRoot::LocalMachine, QStringLiteral("Software\\Embarcadero\\BDS\\16.0\\Globals"),
                    QStringLiteral("ForceEnvOptionsUpdate"), QStringLiteral("1"));
    EXPECT_TRUE(prefix.system().contains("[Software\\\\Wow6432Node\\\\Embarcadero\\\\BDS\\\\16.0\\\\Globals] "));

    // Without "#arch" lines (older Wine), a syswow64 folder tells.
    FixturePrefix old;
    writeFile(old.systemReg(), "WINE REGISTRY Version 2\n\n[Software\\\\Wow6432Node\\\\Borland\\\\Delphi\\\\7.0] 1\n");
    writeFile(old.userReg(), "WINE REGISTRY Version 2\n");
    // With neither an #arch line nor the syswow64 folder the prefix counts as 32-bit. The plain
    // path is then taken literally, and the key below Wow6432Node is not found by it.
    EXPECT_FALSE(old.registry().keyExists(TRegRoot::LocalMachine, QStringLiteral("SOFTWARE\\Borland\\Delphi\\7.0")));
    QDir().mkpath(old.dir() + QStringLiteral("/drive_c/windows/syswow64"));
    // The files are unchanged since the failed lookup; only the folder is new. Whether the prefix
    // is 64-bit must therefore not be settled for good at the first lookup.
    EXPECT_TRUE(old.registry().keyExists(TRegRoot::LocalMachine, QStringLiteral("SOFTWARE\\Borland\\Delphi\\7.0")));
}

TEST(WineRegistry, NamesLocalFoldersByThePrefixsDrives)
{
    FixturePrefix prefix;
    TWineRegistry &reg = prefix.registry();
    QTemporaryDir other;
    // Drive links are followed to real paths, so the folder has to be given by its real path too.
    // The temporary folder could itself lie behind a link, and the expected text would then not
    // match.
    const QString root = QFileInfo(other.path()).canonicalFilePath();
    QDir().mkpath(root + QStringLiteral("/dist/bin"));
    // No drives: the Z: drive of the root.
    EXPECT_EQ(s(reg.registryPath(root + QStringLiteral("/dist/bin/"))),
              s(QStringLiteral("Z:") + QString(root).replace('/', '\\') + QStringLiteral("\\dist\\bin\\")));
    const QString dev = prefix.dir() + QStringLiteral("/dosdevices");
    QDir().mkpath(dev);
    QDir().mkpath(prefix.dir() + QStringLiteral("/drive_c/Program Files"));
    // The target is relative and counts from dosdevices, the folder of the link, so it leads to
    // the prefix's own drive_c.
    ASSERT_TRUE(QFile::link(QStringLiteral("../drive_c"), dev + QStringLiteral("/c:")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/"), dev + QStringLiteral("/z:")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/dist"), dev + QStringLiteral("/d:")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/missing"), dev + QStringLiteral("/e:")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/"), dev + QStringLiteral("/com1")));
    // The drive that holds the path most closely.
    EXPECT_EQ(s(reg.registryPath(root + QStringLiteral("/dist/bin/"))), "D:\\bin\\");
    EXPECT_EQ(s(reg.registryPath(root + QStringLiteral("/dist/bin/x.bpl"))), "D:\\bin\\x.bpl");
    EXPECT_EQ(s(reg.registryPath(root + QStringLiteral("/dist/"))), "D:\\");
    // The root of a drive always keeps its backslash, even when the folder is given without a
    // slash, because "D:" alone means the current folder of that drive.
    EXPECT_EQ(s(reg.registryPath(root + QStringLiteral("/dist"))), "D:\\");
    EXPECT_EQ(s(reg.registryPath(prefix.dir() + QStringLiteral("/drive_c/Program Files/"))), "C:\\Program Files\\");
    // "distx" begins like "dist" but does not lie in it, so d: must not be used and z: is left.
    // The folder does not exist either, and it still gets its name.
    EXPECT_EQ(s(reg.registryPath(root + QStringLiteral("/distx/"))),
              s(QStringLiteral("Z:") + QString(root).replace('/', '\\') + QStringLiteral("\\distx\\")));
}

// ---------------------------------------------------------------------------
// The Wine server probe

TEST(WineServerSocketProbe, NamesTheServerFolderAfterThePrefixsDeviceAndInode)
{
    QTemporaryDir root, prefix;
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(prefix.path()).constData(), &st), 0);
    char expected[64];
    // Both numbers are in hex without leading zeros or "0x". Device 0x801 and inode 0x1a2b, for
    // example, would give "/server-801-1a2b".
    std::snprintf(expected, sizeof expected, "/server-%llx-%llx", (unsigned long long)st.st_dev,
                  (unsigned long long)st.st_ino);
    TWineServerSocketProbe probe(root.path());
    EXPECT_EQ(s(probe.serverDir(prefix.path())), s(root.path() + QLatin1String(expected)));
    // Without a prefix folder there is no device or inode to build the name from, and the answer
    // is empty. isRunning has to cope with that and say no.
    EXPECT_EQ(s(probe.serverDir(prefix.path() + QStringLiteral("/missing"))), "");
    EXPECT_EQ(s(TWineServerSocketProbe::defaultRoot()), s(QStringLiteral("/tmp/.wine-%1").arg(::getuid())));
    EXPECT_FALSE(probe.isRunning(prefix.path()));
    EXPECT_FALSE(probe.isRunning(prefix.path() + QStringLiteral("/missing")));
}

TEST(WineServerSocketProbe, ASocketThatAcceptsIsAServerAndAStaleOneIsNot)
{
    // The root is put directly below /tmp to keep the path short. A Unix socket address has room
    // for only about a hundred bytes, and a long temporary folder plus the server folder's name
    // could go beyond that.
    QTemporaryDir root(QStringLiteral("/tmp/wsp-XXXXXX")), prefix;
    TWineServerSocketProbe probe(root.path());
    const QString dir = probe.serverDir(prefix.path());
    QDir().mkpath(dir);
    const QByteArray path = QFile::encodeName(dir + QStringLiteral("/socket"));
    sockaddr_un addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // Less than and not equal: one byte must stay free for the terminating zero, which the memset
    // above has already put there.
    ASSERT_LT(size_t(path.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    // No accept is needed. A listening socket takes connections into its queue by itself, and that
    // is enough for the probe to connect.
    ASSERT_EQ(::listen(s, 4), 0);
    EXPECT_TRUE(probe.isRunning(prefix.path()));
    ::close(s); // the socket file stays, nobody listens
    // The file outlives the socket, as after a server that was killed. The probe must therefore
    // try to connect; a check that the file exists would report a server for ever.
    EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(path)));
    EXPECT_FALSE(probe.isRunning(prefix.path()));
}

TEST(WineServerSocketProbe, TheLockOfARunningServerIsHeldAndAStaleLockIsNot)
{
    QTemporaryDir root, prefix;
    TWineServerSocketProbe probe(root.path());
    const QString dir = probe.serverDir(prefix.path());
    QDir().mkpath(dir);
    const QByteArray lock = QFile::encodeName(dir + QStringLiteral("/lock"));
    writeFile(QFile::decodeName(lock), "12345");
    // The lock file is there and has content, but no process holds a lock on it, so it counts as
    // left behind.
    EXPECT_FALSE(probe.isRunning(prefix.path()));

    // A "server" in another process holds the lock as Wine's does (a write
    // lock on the first byte) until the test lets it go.
    int ready[2], quit[2];
    // Two pipes keep the processes in step without waiting times: through ready the child tells
    // that its lock is set, through quit the parent lets it end.
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(quit), 0);
    // A real second process is needed, because fcntl locks belong to a process and never conflict
    // with its own. A lock taken by the test itself would be invisible to the probe.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(lock.constData(), O_WRONLY);
        struct flock fl;
        std::memset(&fl, 0, sizeof fl);
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        // The memset left the start at 0, so together with SEEK_SET this covers exactly the first
        // byte. A length of 0 would mean the whole file.
        fl.l_len = 1;
        const char ok = (fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0) ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        // Blocks until the parent writes, which keeps the process and with it the lock alive. The
        // lock ends with the process and is not released by hand.
        char c;
        (void)!::read(quit[0], &c, 1);
        ::_exit(0);
    }
    char ok = 0;
    // Waits for the child's word before probing; otherwise the probe could run before the lock is
    // set. The byte also carries the outcome, "n" if the file could not be opened or locked.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    EXPECT_TRUE(probe.isRunning(prefix.path()));
    (void)!::write(quit[1], "q", 1);
    // The child is waited for before the last probe. Only when it has ended is its lock certain to
    // be gone, while the lock file itself is still there.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_FALSE(probe.isRunning(prefix.path()));
    for (int fd : {ready[0], ready[1], quit[0], quit[1]})
        ::close(fd);
}

} // namespace
