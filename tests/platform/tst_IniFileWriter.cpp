// The streamed INI writer: it writes the bytes a content writes for the same
// writes, in memory and streamed to a file through a scratch file (also for
// a section bigger than it holds at a time), and a write that fails raises
// and leaves the old file.

#include "IniFile.h"

#include "Exceptions.h"
#include "IniFileFixture.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <vector>

using namespace tarveno;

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

// Values and keys of every length up to a few dozen units with one unit
// that is not plain ASCII, or a line break, at every place: each is
// written as the content writes it and reads back as it was written (a
// lone surrogate as U+FFFD).
TEST_F(IniFileTest, AnOddUnitAnywhereInALongValueOrKeyReadsBack)
{
    const char16_t odd[] = {u'\r', u'\n', u'\u00E4', u'\u212A', u'\u0080', u'\u00FF', u'\u0100', 0xD800, u'"', u' '};
    TIniFile content(path(QStringLiteral("content.ini")), TIniFile::kDoNotLoad);
    TIniFileWriter writer;
    std::vector<std::pair<QString, QString>> written;
    for (int length = 1; length <= 26; ++length) {
        for (int at = 0; at < length; ++at) {
            for (char16_t c : odd) {
                QString value(length, QLatin1Char('v'));
                value[at] = QChar(c);
                const QString key = QStringLiteral("a key of some length %1 %2 %3").arg(length).arg(at).arg(int(c));
                content.WriteString(QStringLiteral("values"), key, value);
                writer.WriteString(QStringLiteral("values"), key, value);
                written.emplace_back(key, value);
            }
        }
    }
    content.UpdateFile();
    writer.WriteFile(path(QStringLiteral("streamed.ini")));
    EXPECT_EQ(readBytes(path(QStringLiteral("streamed.ini"))), readBytes(path(QStringLiteral("content.ini"))));
    TIniFile reloaded(path(QStringLiteral("streamed.ini")));
    for (const auto &[key, value] : written) {
        QString expected = value;
        expected.replace(QChar(0xD800), QChar(0xFFFD));
        ASSERT_EQ(reloaded.ReadString(QStringLiteral("values"), key, QStringLiteral("absent")), expected)
            << key.toStdString();
    }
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
