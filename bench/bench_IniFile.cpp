// Writes and reads back an INI file of 500,000 sections with 5 keys each and
// compares the times with writing and reading the same bytes raw.
// Usage: bench_IniFile [sections]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "IniFile.h"
#include "ProgramStart.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace tarveno;

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Processor time of the process, which a busy machine disturbs less than
// the elapsed time.
double cpuMs() { return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC; }

} // namespace

int main(int argc, char **argv)
{
    pmxPrepareProgramStart();
    QCoreApplication app(argc, argv);
    const int sections = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.ini"));
    const QString keys[] = {QStringLiteral("TypeID"), QStringLiteral("start"), QStringLiteral("end"),
                            QStringLiteral("row"), QStringLiteral("caption")};

    // What making the names and values costs the caller, to tell it apart.
    QElapsedTimer t;
    t.start();
    {
        qsizetype total = 0;
        for (int i = 0; i < sections; ++i) {
            total += QStringLiteral("TPMXGanttBar%1").arg(i).size();
            total += QString::number(41701.0 + i * 0.25).size() + QString::number(i).size();
            total += QStringLiteral("Task number %1 with a caption").arg(i).size();
        }
        std::printf("making the texts %9.1f ms (%lld chars, not counted below)\n", ms(t), (long long)total);
    }
    t.restart();
    const double cpuWriteStart = cpuMs();
    {
        TIniFile ini(file);
        for (int i = 0; i < sections; ++i) {
            const QString sec = QStringLiteral("TPMXGanttBar%1").arg(i);
            ini.WriteString(sec, keys[0], QStringLiteral("TaskBar"));
            ini.WriteFloat(sec, keys[1], 41701.0 + i * 0.25);
            ini.WriteFloat(sec, keys[2], 41703.5 + i * 0.25);
            ini.WriteInteger(sec, keys[3], i);
            ini.WriteString(sec, keys[4], QStringLiteral("Task number %1 with a caption").arg(i));
        }
        const double fill = ms(t);
        ini.UpdateFile();
        std::printf("fill in memory   %9.1f ms\n", fill);
        std::printf("UpdateFile       %9.1f ms\n", ms(t) - fill);
    }
    const double iniWrite = ms(t);
    const double iniWriteCpu = cpuMs() - cpuWriteStart;

    t.restart();
    const double cpuReadStart = cpuMs();
    long long found = 0;
    {
        const TIniFile ini(file);
        const double load = ms(t);
        for (int i = 0; i < sections; ++i) {
            const QString sec = QStringLiteral("tpmxganttbar%1").arg(i);
            found += ini.ReadString(sec, QStringLiteral("typeid"), QString()).size() > 0;
            found += ini.ReadFloat(sec, keys[1], -1) > 0;
            found += ini.ReadFloat(sec, keys[2], -1) > 0;
            found += ini.ReadInteger(sec, keys[3], -1) == i;
            found += !ini.ReadString(sec, keys[4], QString()).isEmpty();
        }
        std::printf("load             %9.1f ms\n", load);
        std::printf("read every value %9.1f ms\n", ms(t) - load);
    }
    const double iniRead = ms(t);
    const double iniReadCpu = cpuMs() - cpuReadStart;

    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    t.restart();
    const QByteArray bytes = f.readAll();
    const double rawRead = ms(t);
    f.close();
    t.restart();
    {
        QFile out(dir.filePath(QStringLiteral("raw.ini")));
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(bytes);
    }
    const double rawWrite = ms(t);

    // The least any in-memory content costs: the file decoded and split
    // into one string per line.
    t.restart();
    qsizetype lines = 0;
    {
        const QStringList split = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
        lines = split.size();
    }
    const double splitRead = rawRead + ms(t);

    std::printf("\n%d sections x 5 keys, %.1f MB, %lld of %lld values found\n", sections,
                bytes.size() / 1e6, found, 5LL * sections);
    std::printf("INI write (fill + save) %9.1f ms   raw write %7.1f ms   ratio %6.1f\n", iniWrite, rawWrite,
                iniWrite / std::max(rawWrite, 0.001));
    std::printf("INI read (load + reads) %9.1f ms   raw read  %7.1f ms   ratio %6.1f\n", iniRead, rawRead,
                iniRead / std::max(rawRead, 0.001));
    std::printf("INI read (load + reads) %9.1f ms   decode and split into %lld lines %7.1f ms   ratio %6.1f\n",
                iniRead, (long long)lines, splitRead, iniRead / std::max(splitRead, 0.001));
    std::printf("processor time: INI write %.1f ms, INI read %.1f ms\n", iniWriteCpu, iniReadCpu);
    return found == 5LL * sections ? 0 : 2;
}
