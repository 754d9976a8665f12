// Storage strings, the storage that keeps nothing and the INI storage.

#include "Conversions.h"
#include "DateTime.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "IniFile.h"
#include "pmxMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// Reads the raw bytes, so CR LF line ends stay visible to the checks. A file that cannot be opened
// gives an empty array, which looks the same as an empty file.
QByteArray fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces any earlier content and writes the bytes unchanged. The ASSERT leaves only this helper
// when opening fails; the calling test goes on. The file is closed on return, so it can be read
// straight afterwards.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Keeps the process's current directory across a test.
struct KeepCurrentDir {
    // Taken when the object is created, so it must be declared before anything that could change
    // the directory.
    QString saved = QDir::currentPath();
    ~KeepCurrentDir() { QDir::setCurrent(saved); }
};

} // namespace

// The protocol is the text before the colon, and the path is what follows "://". Without a colon
// the protocol is "default", and without a suffix in the path the type is "ini". The row then
// follows from protocol and type together.
TEST(MediaFactory, StorageStrings)
{
    // The values are the indexes into PMXMediaProtocols, whose entries are checked at the end of
    // the test. Reordering that table means changing these too.
    enum Row { Default = 0, Ini = 1, Nothing = 2 };
    struct Case {
        QString storage, protocol, path, type;
        int row;
    };
    // For "file:plan.ini" the protocol is "file", but with no "://" the path is empty, so the type
    // falls back to "ini" and row 1 is chosen. "FILE:" lands in row 2 because the protocol is
    // matched by case, whereas the suffix "INI" is accepted.
    const std::vector<Case> cases = {
        {"", "default", "", "ini", Default},
        {"plan.ini", "default", "", "ini", Default},
        {"default://anything", "default", "anything", "ini", Default},
        {"file:///home/u/plan.ini", "file", "/home/u/plan.ini", "ini", Ini},
        {"file:///home/u/plan", "file", "/home/u/plan", "ini", Ini},
        {"file:///home/u/plan.txt", "file", "/home/u/plan.txt", "txt", Nothing},
        {"FILE:///home/u/plan.ini", "FILE", "/home/u/plan.ini", "ini", Nothing},
        // The type is the file name's own suffix, in any case.
        {"file:///home/u/plan.INI", "file", "/home/u/plan.INI", "ini", Ini},
        {"C:\\plans\\plan.ini", "C", "", "ini", Nothing},
        {"file:///home/u/a.b/plan", "file", "/home/u/a.b/plan", "ini", Ini},
        {"file:///home/u/a.ini/plan.txt", "file", "/home/u/a.ini/plan.txt", "txt", Nothing},
        {"file:plan.ini", "file", "", "ini", Ini},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.storage.toStdString());
        EXPECT_EQ(TPMXMediaFactory::GetProtocol(c.storage), c.protocol);
        EXPECT_EQ(TPMXMediaFactory::GetPath(c.storage), c.path);
        EXPECT_EQ(TPMXMediaFactory::GetType(c.storage), c.type);
        EXPECT_EQ(TPMXMediaFactory::ProtocolRow(c.storage), c.row);
    }
    // The fields are C strings, so they are compared by content. The last row's "*" takes what the
    // rows before it do not match.
    EXPECT_STREQ(PMXMediaProtocols[0].Protocol, "default");
    EXPECT_STREQ(PMXMediaProtocols[1].MediaType, "ini");
    EXPECT_STREQ(PMXMediaProtocols[2].Protocol, "*");
}

// Goes from storage string to object: an INI file path must give the INI storage with that same
// path, and a type with no row of its own must give the storage that keeps nothing.
TEST(MediaFactory, CreatesTheStorageOfTheRow)
{
    KeepCurrentDir keep;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.ini"));
    std::shared_ptr<IPMXMedia> ini = TPMXMediaFactory::CreateMedia(QStringLiteral("file://") + path);
    auto *iniMedia = dynamic_cast<TPMXINIFIle *>(ini.get());
    // Stops here when the factory made some other type, since the pointer is used next.
    ASSERT_NE(iniMedia, nullptr);
    EXPECT_EQ(iniMedia->Path(), path);
    // Creating an INI storage leaves the current directory as it is.
    EXPECT_NE(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());

    std::shared_ptr<IPMXMedia> nothing = TPMXMediaFactory::CreateMedia(QStringLiteral("file:///x/plan.txt"));
    // Compares the exact dynamic type; a cast would also accept a class derived from it.
    EXPECT_EQ(typeid(*nothing), typeid(TPMXDummyMedia));
}

// Each output variable starts with a value other than the default passed in, so a getter that
// leaves its output untouched fails. Scalars must become the default and arrays must become empty,
// both with the answer false.
TEST(DummyMedia, KeepsNothing)
{
    TPMXDummyMedia m(QStringLiteral("p"));
    int i = 1;
    QString s = QStringLiteral("x");
    bool b = false;
    double r = 0;
    TColor c = 0;
    stringArray sa{QStringLiteral("old")};
    intArray ia{1};
    // Stored under the same object and key that the next line reads, so the false answer shows
    // that the value was dropped.
    m.setIntProperty(QStringLiteral("o"), QStringLiteral("k"), 5);
    EXPECT_FALSE(m.getIntProperty(QStringLiteral("o"), QStringLiteral("k"), 7, i));
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(m.getStrProperty(QStringLiteral("o"), QStringLiteral("k"), QStringLiteral("d"), s));
    EXPECT_EQ(s, QStringLiteral("d"));
    EXPECT_FALSE(m.getBoolProperty(QStringLiteral("o"), QStringLiteral("k"), true, b));
    EXPECT_TRUE(b);
    EXPECT_FALSE(m.getRealProperty(QStringLiteral("o"), QStringLiteral("k"), 1.5, r));
    EXPECT_EQ(r, 1.5);
    EXPECT_FALSE(m.getColorProperty(QStringLiteral("o"), QStringLiteral("k"), clRed, c));
    EXPECT_EQ(c, clRed);
    EXPECT_FALSE(m.getStrArrayProperty(QStringLiteral("o"), QStringLiteral("k"), sa));
    EXPECT_TRUE(sa.isEmpty());
    EXPECT_FALSE(m.getIntArrayProperty(QStringLiteral("o"), QStringLiteral("k"), ia));
    EXPECT_TRUE(ia.empty());
    // Passes no picture at all and still expects an answer: a fixed text in place of a file path.
    EXPECT_EQ(m.setGraphic(QStringLiteral("a.bmp"), QStringLiteral("image/bmp"), nullptr),
              QStringLiteral("dummy filename that does not exists."));
}

// Gives each test its own temporary folder with one plan path in it. The file does not exist until
// a test writes it or a storage is flushed.
class IniMedia : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the current directory is put back after the temporary
    // folder has gone.
    KeepCurrentDir keep;
    QTemporaryDir dir;
    // Initialised from dir, so it has to be declared after it.
    QString path = dir.filePath(QStringLiteral("plan.ini"));
    // Lower case on purpose: some tests write the section as [Obj] and still find it through this
    // name.
    const QString o = QStringLiteral("obj");

    // With no argument the file on disk is left as it is, which is how tests reopen what they
    // saved. The check is for null, not empty, so passing "" would write an empty file. The
    // storage belongs to the caller, and destroying it writes what was not flushed.
    std::unique_ptr<TPMXINIFIle> open(const QByteArray &text = QByteArray())
    {
        if (!text.isNull())
            writeFile(path, text);
        return std::make_unique<TPMXINIFIle>(path);
    }
};

// For the int, bool, real and string getters the answer says whether the key is present, not
// whether its text could be read. So "word=abc" answers true and gives the default 3, while an
// absent key answers false and gives its default 4.
TEST_F(IniMedia, ScalarValueFormsAndWhatTheGettersAnswer)
{
    auto m = open("[Obj]\nhex=0x10\nword=abc\ntwo=2\nzero=0\nreal=2.5\nbadreal=two\ncolorname=clGray\n"
                  "colornum=$00FF0000\nempty=\n");
    int i = 0;
    bool b = false;
    double r = 0;
    QString s;
    TColor c = 0;
    // Keys and sections match without regard to case.
    EXPECT_TRUE(m->getIntProperty(o, QStringLiteral("HEX"), 0, i));
    EXPECT_EQ(i, 16);
    EXPECT_TRUE(m->getIntProperty(o, QStringLiteral("word"), 3, i)); // present, not a number
    EXPECT_EQ(i, 3);
    EXPECT_FALSE(m->getIntProperty(o, QStringLiteral("absent"), 4, i));
    EXPECT_EQ(i, 4);
    // Any number other than zero should count as true, so 2 is tried here rather than 1.
    EXPECT_TRUE(m->getBoolProperty(o, QStringLiteral("two"), false, b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(m->getBoolProperty(o, QStringLiteral("zero"), true, b));
    EXPECT_FALSE(b);
    EXPECT_TRUE(m->getRealProperty(o, QStringLiteral("real"), 0, r));
    EXPECT_EQ(r, 2.5);
    EXPECT_TRUE(m->getRealProperty(o, QStringLiteral("badreal"), 9.0, r));
    EXPECT_EQ(r, 9.0);
    // A key with nothing after the equals sign is present: the string is empty and the default "d"
    // is not used. For a colour, the same empty value does give the default.
    EXPECT_TRUE(m->getStrProperty(o, QStringLiteral("empty"), QStringLiteral("d"), s));
    EXPECT_EQ(s, QString());
    EXPECT_FALSE(m->getStrProperty(o, QStringLiteral("absent"), QStringLiteral("d"), s));
    EXPECT_EQ(s, QStringLiteral("d"));
    EXPECT_TRUE(m->getColorProperty(o, QStringLiteral("colorname"), clRed, c));
    EXPECT_EQ(c, clGray);
    // Colours hold blue in the highest of the three colour bytes and red in the lowest, so
    // $00FF0000 is blue.
    EXPECT_TRUE(m->getColorProperty(o, QStringLiteral("colornum"), clRed, c));
    EXPECT_EQ(c, clBlue);
    EXPECT_TRUE(m->getColorProperty(o, QStringLiteral("absent"), clRed, c)); // always true
    EXPECT_EQ(c, clRed);
    EXPECT_TRUE(m->getColorProperty(o, QStringLiteral("empty"), clLime, c));
    EXPECT_EQ(c, clLime);
    // A text that is no colour: the default, and a warning naming the key.
    EXPECT_TRUE(m->getColorProperty(o, QStringLiteral("word"), clRed, c));
    EXPECT_EQ(c, clRed);
    // Must stop the test when there is no warning, because last() needs a list that is not empty.
    ASSERT_FALSE(m->warnings().isEmpty());
    EXPECT_TRUE(m->warnings().last().contains(QStringLiteral("] word: "))) << m->warnings().last().toStdString();
}

// Checks the text on disk first and the values read back second. A round trip alone would pass
// even if writer and reader changed the format together, which would make existing plans
// unreadable.
TEST_F(IniMedia, WritesEachValueInItsForm)
{
    auto m = open();
    m->setIntProperty(o, QStringLiteral("int"), -5);
    m->setBoolProperty(o, QStringLiteral("yes"), true);
    m->setBoolProperty(o, QStringLiteral("no"), false);
    m->setRealProperty(o, QStringLiteral("real"), 2.5);
    m->setColorProperty(o, QStringLiteral("c1"), clGray);
    // A colour without a name is written as a dollar sign and eight hex digits, where clGray above
    // is written by its name.
    m->setColorProperty(o, QStringLiteral("c2"), TColor(0x00123456));
    m->setStrProperty(o, QStringLiteral("text"), QStringLiteral("plain text"));
    // A value has to fit on one line, so line breaks are replaced by markers. CR LF becomes one
    // marker ending in CR_, and a lone LF the one ending in LF_, which lets the reader restore
    // each as it was.
    m->setStrProperty(o, QStringLiteral("lines"), QStringLiteral("one\r\ntwo\nthree"));
    m->flush();
    const QByteArray text = fileText(path);
    // Each expected line includes its CR LF, so a value with extra characters after it does not
    // match. The real number goes through FloatToStr so that the expected text is formatted as
    // that function does it.
    for (const QByteArray &line :
         {QByteArray("int=-5\r\n"), QByteArray("yes=1\r\n"), QByteArray("no=0\r\n"),
          "real=" + FloatToStr(2.5).toUtf8() + "\r\n", QByteArray("c1=clGray\r\n"), QByteArray("c2=$00123456\r\n"),
          QByteArray("text=plain text\r\n"),
          QByteArray("lines=one_NEXTLINESEPARATORCR_two_NEXTLINESEPARATORLF_three\r\n")})
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << " in\n" << text.toStdString();

    // A second storage on the same path sees only what reached the disk, so the first must have
    // been flushed before this.
    auto back = open();
    EXPECT_EQ(back->readStr(o, QStringLiteral("lines"), QString()), QStringLiteral("one\r\ntwo\nthree"));
    EXPECT_EQ(back->readReal(o, QStringLiteral("real"), 0), 2.5);
    EXPECT_EQ(back->readColor(o, QStringLiteral("c2"), 0), TColor(0x00123456));
}

// An array is stored as one "#count" key followed by one key per element, numbered from 0. {3, -4}
// under "ints" becomes ints#count, ints#0 and ints#1.
TEST_F(IniMedia, Arrays)
{
    auto m = open();
    m->setStrArrayProperty(o, QStringLiteral("rows"), {QStringLiteral("r0"), QStringLiteral("r1")});
    m->setStrArrayProperty(o, QStringLiteral("none"), {});
    m->setIntArrayProperty(o, QStringLiteral("ints"), {3, -4});
    m->setBoolArrayProperty(o, QStringLiteral("bools"), {true, false});
    m->setRealArrayProperty(o, QStringLiteral("reals"), {0.5, 41701.25});
    EXPECT_EQ(m->ini().ReadSection(o),
              (QStringList{"rows#count", "rows#0", "rows#1", "none#count", "ints#count", "ints#0", "ints#1",
                           "bools#count", "bools#0", "bools#1", "reals#count", "reals#0", "reals#1"}));
    // The count of 0 is what tells an empty array from an absent one: reading "none" answers true
    // with no elements, reading "absent" answers false.
    EXPECT_EQ(m->ini().ReadString(o, QStringLiteral("none#count"), QString()), QStringLiteral("0"));
    m->flush();

    auto back = open();
    // Starts with an old element to show that reading replaces the content instead of adding to
    // it.
    stringArray sa{QStringLiteral("stale")};
    intArray ia;
    boolArray ba;
    extendedArray ra;
    EXPECT_TRUE(back->getStrArrayProperty(o, QStringLiteral("ROWS"), sa));
    EXPECT_EQ(sa, (QStringList{"r0", "r1"}));
    EXPECT_TRUE(back->getStrArrayProperty(o, QStringLiteral("none"), sa));
    EXPECT_TRUE(sa.isEmpty());
    EXPECT_FALSE(back->getStrArrayProperty(o, QStringLiteral("absent"), sa));
    EXPECT_TRUE(back->getIntArrayProperty(o, QStringLiteral("ints"), ia));
    EXPECT_EQ(ia, (intArray{3, -4}));
    EXPECT_TRUE(back->getBoolArrayProperty(o, QStringLiteral("bools"), ba));
    EXPECT_EQ(ba, (boolArray{true, false}));
    EXPECT_TRUE(back->getRealArrayProperty(o, QStringLiteral("reals"), ra));
    // Both numbers have an exact binary form, so comparing them with equality is sound.
    EXPECT_EQ(ra, (extendedArray{0.5, 41701.25}));

    // Missing elements read as their defaults; a damaged count cannot make a
    // reader allocate without bound.
    auto damaged = open("[obj]\nids#count=3\nids#1=b\nhuge#count=2000000000\nhuge#0=a\n");
    // The count decides the length: with 3 announced and only #1 stored, elements 0 and 2 come
    // back empty and "b" keeps its index.
    EXPECT_TRUE(damaged->getStrArrayProperty(o, QStringLiteral("ids"), sa));
    EXPECT_EQ(sa, (QStringList{"", "b", ""}));
    EXPECT_TRUE(damaged->getStrArrayProperty(o, QStringLiteral("huge"), sa));
    // The file announces 2000000000 elements but holds one. Only an upper limit is fixed here, not
    // an exact length.
    EXPECT_LE(sa.size(), 4);
    // Uses value() because it returns an empty text when the list has no element 0, where indexing
    // would be invalid.
    EXPECT_EQ(sa.value(0), QStringLiteral("a"));
}

// After beginSave the old content no longer counts: the file ends up with just the keys set since
// then. That is how a deleted object's section disappears, here [deleted bar], along with "old
// key" in a section that is written again.
TEST_F(IniMedia, ASaveWritesANewFile)
{
    writeFile(path, "[root]\ntypeID=Document\nold key=1\n[deleted bar]\ntypeID=Task Bar\n");
    {
        auto m = open();
        m->beginSave();
        m->setStrProperty(QStringLiteral("root"), QStringLiteral("typeID"), QStringLiteral("Document"));
        m->flush();
    }
    // Read through a fresh TIniFile, so the check depends on the file itself and not on what the
    // storage holds in memory.
    EXPECT_EQ(TIniFile(path).ReadSections(), QStringList{QStringLiteral("root")});
    EXPECT_EQ(TIniFile(path).ReadSection(QStringLiteral("root")), QStringList{QStringLiteral("typeID")});

    // Writes that were not flushed are written when the storage goes.
    {
        auto m = open();
        m->setIntProperty(QStringLiteral("root"), QStringLiteral("later"), 3);
    }
    EXPECT_EQ(TIniFile(path).ReadInteger(QStringLiteral("root"), QStringLiteral("later"), 0), 3);

    // A storage whose folder is missing reports the failed write on flush.
    TPMXINIFIle lost(dir.filePath(QStringLiteral("no/such/folder/plan.ini")));
    // Stands outside the EXPECT_THROW, so creating the storage and setting a value must both
    // succeed although the folder is missing.
    lost.setIntProperty(o, QStringLiteral("k"), 1);
    EXPECT_THROW(lost.flush(), EInOutError);
}

// The picture's name is resolved against the folder of the plan, and the resulting full path is
// returned for the caller to keep.
TEST_F(IniMedia, PicturesAreStoredBesideThePlan)
{
    auto m = open();
    TBitmap bmp(4, 3);
    const QString bmpPath = m->setGraphic(QStringLiteral("pic.bmp"), QStringLiteral("image/bmp"), &bmp);
    EXPECT_EQ(bmpPath, dir.path() + QStringLiteral("/pic.bmp"));
    EXPECT_TRUE(QFileInfo::exists(bmpPath));
    const QString pngPath = m->setGraphic(QStringLiteral("pic.png"), QStringLiteral("image/png"), &bmp);
    EXPECT_EQ(pngPath, dir.path() + QStringLiteral("/pic.png"));
    // A returned path does not prove that a file was written: for image/png the path is answered
    // but nothing appears on disk. Only an empty answer signals failure.
    EXPECT_FALSE(QFileInfo::exists(pngPath));
    // A picture that cannot be written answers "" and a warning says why.
    EXPECT_EQ(m->setGraphic(QStringLiteral("no/dir/x.bmp"), QStringLiteral("image/bmp"), &bmp), QString());
    ASSERT_FALSE(m->warnings().isEmpty());
    EXPECT_TRUE(m->warnings().last().contains(QStringLiteral("No such file or directory")))
        << m->warnings().last().toStdString();
}

// What a save writes is what the next load reads: a text longer than the
// bound is cut when it is saved, where no character is split, and the
// load then finds nothing more to cut.
TEST_F(IniMedia, TextsAreBoundAlikeWhenSavedAndLoaded)
{
    const qsizetype bound = IPMXMedia::MaxTextLength;
    // The cases below spell out lengths around 65536, so a changed bound must stop the test here
    // instead of failing each case.
    ASSERT_EQ(bound, 65536);
    // One character outside the basic plane, stored as two UTF-16 units, so its size() is 2.
    const QString pair = QStringLiteral("\U0001F600");
    struct Case {
        qsizetype length;
        qsizetype pairAt; // where a surrogate pair starts, or -1
        qsizetype kept;   // the length saved and read back
    };
    // With 65537 units and a pair at 65535, a cut to 65536 would keep only the first half of the
    // pair, so 65535 units are kept. A pair at 65534 fits completely and nothing is cut. A pair at
    // 65536 starts just behind the cut and is dropped whole, leaving 65536.
    const Case cases[] = {
        {65535, -1, 65535},         {65536, -1, 65536},         {65537, -1, 65536},
        {70000, -1, 65536},         {65536, 65534, 65536},      {65537, bound - 1, bound - 1},
        {70000, bound - 1, bound - 1}, {70000, bound, bound},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " units, a pair at " << c.pairAt);
        QString text(c.length, QLatin1Char('x'));
        // Two units are replaced by two, so the length stays as the case states; the ASSERT after
        // it confirms that.
        if (c.pairAt >= 0)
            text.replace(c.pairAt, 2, pair);
        ASSERT_EQ(text.size(), c.length);
        {
            TPMXINIFIle out(path, false);
            out.beginSave();
            out.setStrProperty(o, QStringLiteral("text"), text);
            out.setStrArrayProperty(o, QStringLiteral("list"), {text});
            out.flush();
            // The same text is written once as a value and once as a list element, so a cut must
            // give exactly two warnings, in the order of writing. The element is named by its
            // stored key, list#0.
            if (c.kept < c.length) {
                const auto said = [&](const char *key) {
                    // The arg() calls apply to the literal only and the path is added afterwards,
                    // so a percent sign in the path cannot be taken for a placeholder.
                    return path + QStringLiteral(": [obj] %1: a text of %2 characters is cut to %3")
                                      .arg(QLatin1String(key)).arg(c.length).arg(c.kept);
                };
                EXPECT_EQ(out.warnings().join('\n').toStdString(), (said("text") + '\n' + said("list#0")).toStdString());
            } else {
                EXPECT_TRUE(out.warnings().isEmpty()) << out.warnings().join('\n').toStdString();
            }
        }
        auto back = open();
        const QString read = back->readStr(o, QStringLiteral("text"), QString());
        EXPECT_EQ(read.size(), c.kept);
        // Compared inside EXPECT_TRUE so that a failure does not print two texts of up to 65536
        // characters.
        EXPECT_TRUE(read == text.left(c.kept));
        const stringArray list = back->readStrArray(o, QStringLiteral("list"));
        ASSERT_EQ(list.size(), 1);
        EXPECT_TRUE(list[0] == read);
        // This is the point of the test: what a save has cut already fits the bound, so loading it
        // gives no warning.
        EXPECT_EQ(back->warningCount(), 0) << back->warnings().join('\n').toStdString();
    }

    // A longer text in a file written elsewhere is cut on reading, where no
    // character is split.
    const QString across = QString(bound - 1, QLatin1Char('x')) + pair + QString(100, QLatin1Char('y'));
    // The text has 65535 + 2 + 100 = 65637 units, with a pair lying across the bound. It is put
    // into the file directly, so the cut has to happen on reading, and it moves back to 65535 to
    // leave the pair out whole.
    auto m = open("[obj]\ntext=" + across.toUtf8() + "\n");
    EXPECT_EQ(m->readStr(o, QStringLiteral("text"), QString()), across.left(bound - 1));
    EXPECT_EQ(m->warnings().join('\n').toStdString(),
              (path + QStringLiteral(": [obj] text: a text of 65637 characters is cut to 65535")).toStdString());
}

// Each line break of a text comes back as it was written; a lone surrogate,
// which UTF-8 cannot hold, is saved as U+FFFD, with a warning.
TEST_F(IniMedia, TextsComeBackAsTheyWereSaved)
{
    // The two halves of U+1F600, used singly here. Either one without its partner is not a
    // character and has no valid UTF-8 form.
    const QChar high(char16_t(0xD83D)), low(char16_t(0xDE00)), fffd(QChar::ReplacementCharacter);
    struct Case {
        const char *what;
        QString text;
        QString back = QString(); // when it differs
    };
    // The mixed orders test how breaks are grouped: "\n\r\n" must return as LF then CR LF, and
    // "\r\r\n\n" as CR, CR LF, LF. Breaks and blanks at either end are included because INI values
    // are easily trimmed there.
    const Case cases[] = {
        {"CR LF", QStringLiteral("a\r\nb")},
        {"LF", QStringLiteral("a\nb")},
        {"CR", QStringLiteral("a\rb")},
        {"LF CR", QStringLiteral("a\n\rb")},
        {"LF CR LF", QStringLiteral("a\n\r\nb")},
        {"CR CR LF LF", QStringLiteral("a\r\r\n\nb")},
        {"mixed", QStringLiteral("one\r\ntwo\nthree\rfour\n\nfive")},
        {"LF at the start", QStringLiteral("\nstart")},
        {"CR at the start", QStringLiteral("\rstart")},
        {"CR LF at the start", QStringLiteral("\r\nstart")},
        {"LF at the end", QStringLiteral("end\n")},
        {"CR at the end", QStringLiteral("end\r")},
        {"CR LF at the end", QStringLiteral("end\r\n")},
        {"only line breaks", QStringLiteral("\n\r\r\n\n")},
        {"line breaks and blanks", QStringLiteral(" \n ")},
        {"line breaks beside other text", QStringLiteral("Größe\n\U0001F600\r")},
        {"a pair", QStringLiteral("a\U0001F600b")},
        {"a lone high surrogate", QStringLiteral("a") + high + QStringLiteral("b"), QStringLiteral("a") + fffd + QStringLiteral("b")},
        {"a lone low surrogate", QStringLiteral("a") + low + QStringLiteral("b"), QStringLiteral("a") + fffd + QStringLiteral("b")},
        {"a high surrogate at the end", QStringLiteral("ab") + high, QStringLiteral("ab") + fffd},
        {"a low surrogate at the start", low + QStringLiteral("\nab"), fffd + QStringLiteral("\nab")},
    };
    for (const Case &c : cases) {
        // A case without its own expected text must come back unchanged. The same null test
        // decides below whether a warning is expected.
        const QString back = c.back.isNull() ? c.text : c.back;
        // Saved as a plan is saved (streamed), and written into the content.
        for (const bool streamed : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (streamed ? ", streamed" : ", into the content"));
            // Without this, the run that does not call beginSave would start from the content of
            // the run before it.
            QFile::remove(path);
            {
                TPMXINIFIle out(path, false);
                if (streamed)
                    out.beginSave();
                out.setStrProperty(o, QStringLiteral("text"), c.text);
                out.flush();
                if (c.back.isNull())
                    EXPECT_TRUE(out.warnings().isEmpty()) << out.warnings().join('\n').toStdString();
                else
                    EXPECT_EQ(out.warnings().join('\n').toStdString(),
                              (path + QStringLiteral(": [obj] text: the text holds half of a character (a lone "
                                                     "surrogate), which the file cannot keep; it is saved as U+FFFD"))
                                  .toStdString());
            }
            const QByteArray bytes = fileText(path);
            // No case contains a question mark, so one in the file would mean that a character was
            // replaced by it instead of by U+FFFD.
            EXPECT_FALSE(bytes.contains('?')) << bytes.toStdString();
            // Counts the raw line feeds: a break that reached the file unreplaced would add one
            // and split the value over two lines.
            EXPECT_EQ(bytes.count('\n'), 2) << "one line for the section and one for the text: " << bytes.toStdString();
            // Compared as UTF-16 units, so a lone surrogate or a changed line break shows up as a
            // different unit.
            EXPECT_EQ(open()->readStr(o, QStringLiteral("text"), QString()).toStdU16String(), back.toStdU16String());
        }
    }
}

// The file may hold a section twice, or a key twice in a section (names
// alike without regard to case). Reading keeps the first key and merges the
// sections, so a save keeps one of each: the load says so once per file,
// naming the first such section or key it meets.
TEST_F(IniMedia, ANameHeldTwiceIsWarnedOnceAtLoad)
{
    struct Case {
        const char *what;
        QByteArray file;
        QString warning; // after the path; empty: none
        QString first;   // [a] x, read after loading
    };
    // The message names the section as it is first spelled, so [a] followed by [A] is reported as
    // [a].
    const QString section = QStringLiteral(": [a]: the section appears more than once in the file; it is read as one "
                                           "section, a repeated key keeping its first value, and a save writes it once "
                                           "(further repeats in this file are not reported)");
    // Names the key by its first spelling too: X=1 followed by x=5 is reported as X.
    const QString key = QStringLiteral(": [a] X: the key appears more than once in the section; its first value is "
                                       "read, and a save keeps only that one (further repeats in this file are not "
                                       "reported)");
    // In "a section twice", x=4 under [A] loses to x=1 under [a] once the sections are merged.
    // Where a file repeats both a section and a key, the section warning is the one expected, even
    // though the repeated key stands earlier in the file. The cases with bytes outside ASCII check
    // that such a line still counts as a repeat and that the first value is still the one read.
    const Case cases[] = {
        {"no repeats", "[a]\nx=1\ny=2\n[b]\nx=3\n", QString(), "1"},
        {"a section twice", "[a]\nx=1\n[b]\ny=2\n[A]\nz=3\nx=4\n", section, "1"},
        {"a key twice", "[a]\nX=1\ny=2\nx=5\n[b]\ny=3\n", key, "1"},
        {"a key twice, in two sections", "[a]\nX=1\nx=2\n[b]\ny=3\nY=4\n", key, "1"},
        {"a key twice, the second on a line not ASCII", "[a]\nX=1\nx=\xC3\xA4\n", key, "1"},
        {"a key twice, the first on a line not ASCII", "[a]\nX=\xC3\xA4\nx=2\n", key, QStringLiteral("\u00e4")},
        {"a section and a key twice", "[a]\nx=1\nx=2\n[A]\nx=3\n[b]\ny=1\ny=2\n", section, "1"},
        {"the same key in different sections", "[a]\nx=1\n[b]\nx=2\n", QString(), "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the plan file and loads it with a new storage, so the warnings
        // start empty.
        auto m = open(c.file);
        // As a loader reads: every key of each section, some more than once.
        for (int round = 0; round < 2; ++round)
            for (const QString &sec : {QStringLiteral("a"), QStringLiteral("b")})
                for (const QString &k : {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")})
                    m->readStr(sec, k, QString());
        EXPECT_EQ(m->readStr(QStringLiteral("a"), QStringLiteral("x"), QString()).toStdString(), c.first.toStdString());
        // The whole warning list is compared as one text, so a second warning, whether from
        // another repeat or from the repeated reads above, makes the case fail.
        if (c.warning.isEmpty())
            EXPECT_TRUE(m->warnings().isEmpty()) << m->warnings().join('\n').toStdString();
        else
            EXPECT_EQ(m->warnings().join('\n').toStdString(), (path + c.warning).toStdString());
    }
}
