// What reading a file of each shape costs: a plan-like file, a section of
// millions of short keys, millions of blank lines inside a section, and
// millions of tiny sections are each read within twice their size (and a
// little more), or refused with the reason before that memory is taken. Each
// file is read in a child process whose address space is limited to that.

#include "IniFile.h"

#include "ChildProcess.h"
#include "IniFileFixture.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace tarveno;

namespace {

constexpr qint64 kFileBytes = qint64(64) << 20;
// What the test program maps before it reads a byte (code, libraries,
// thread stacks, the heap's arenas).
constexpr qint64 kProgram = qint64(320) << 20;

// Writes lines made by `line(i)` (the first `head` bytes before them) until
// the file holds kFileBytes, then `tail`.
void writeShape(const QString &file, const QByteArray &head, const std::function<QByteArray(qint64)> &line,
                const QByteArray &tail)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray chunk = head;
    qint64 written = 0;
    for (qint64 i = 0; written + chunk.size() < kFileBytes; ++i) {
        chunk += line(i);
        if (chunk.size() > (1 << 20)) {
            ASSERT_EQ(f.write(chunk), chunk.size());
            written += chunk.size();
            chunk.clear();
        }
    }
    chunk += tail;
    ASSERT_EQ(f.write(chunk), chunk.size());
}

} // namespace

// Run by the test below in a child: reads the file named in the
// environment, every section of it, and says what it found.
TEST(IniFileShapes, DISABLED_ReadTheFileNamedInTheEnvironment)
{
    const QString file = qEnvironmentVariable("PMX_SHAPE_FILE");
    const TIniFile ini(file);
    if (!ini.LoadError().isEmpty()) {
        std::printf("refused: %s\n", qPrintable(ini.LoadError()));
        return;
    }
    qint64 found = 0;
    for (const QString &s : ini.ReadSections())
        found += ini.ReadString(s, QStringLiteral("last"), QString()).isEmpty() ? 0 : 1;
    std::printf("read: %lld sections, %lld with \"last\"\n", qint64(ini.SectionCount()), found);
}

TEST_F(IniFileTest, EveryShapeOfFileIsReadWithinTwiceItsSizeOrRefusedWithTheReason)
{
    struct Shape {
        const char *why;
        QByteArray head;
        std::function<QByteArray(qint64)> line;
        QByteArray tail;
        // What the child says: refused, or the start of what it read.
        const char *outcome;
    };
    const Shape shapes[] = {
        {"plan-like sections", "",
         [](qint64 i) {
             return "[Task Bar#" + QByteArray::number(i) + "]\r\ntypeID=Task Bar\r\nstart date=46447\r\nend date=46448"
                    "\r\ntext=Collect space requirements\r\nlast=1\r\n\r\n";
         },
         "", "read: "},
        {"a section of short keys", "[keys]\r\n", [](qint64 i) { return "k" + QByteArray::number(i) + "=1\n"; },
         "last=1\n", "refused: reading it could take up to "},
        {"blank lines in a section", "[blank]\r\nfirst=1\r\n", [](qint64) { return QByteArray(1000, '\n'); },
         "last=1\r\n", "read: 1 sections, 1 with \"last\""},
        {"tiny sections", "", [](qint64 i) { return "[" + QByteArray::number(i) + "]\n"; }, "",
         "refused: reading it could take up to "},
    };
    for (const Shape &s : shapes) {
        SCOPED_TRACE(s.why);
        writeShape(path(), s.head, s.line, s.tail);
        const qint64 size = QFileInfo(path()).size();
        ASSERT_GE(size, kFileBytes - (1 << 20));
        ChildLimits limits;
        limits.seconds = 120;
        limits.addressSpaceLimit = kProgram + 2 * size + (qint64(32) << 20);
        limits.environment.insert(QStringLiteral("PMX_SHAPE_FILE"), path());
        const ChildRun r = runTestInChild(QStringLiteral("IniFileShapes.DISABLED_ReadTheFileNamedInTheEnvironment"), limits);
        ASSERT_FALSE(r.killed) << r.output.toStdString();
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        EXPECT_TRUE(r.output.contains(QLatin1String(s.outcome))) << r.output.toStdString();
        EXPECT_FALSE(r.output.contains(QStringLiteral("bad_alloc"))) << r.output.toStdString();
    }
}
