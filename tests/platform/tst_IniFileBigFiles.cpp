// Big INI files read from disk: a plan-sized file of every shape reads as
// the content it loads into, also after the read-ahead is released, when
// indexed on several threads, with a section repeated many times, and when
// the file changes on disk while it is read.

#include "IniFile.h"

#include "IniFileFixture.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace tarveno;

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
