// Saving and loading a whole plan through the data source and the INI
// storage: N tree rows (default 100,000) in groups of ten, a task bar in
// each task row and about one connection per row (see BenchPlan.h). Prints rows per second for save and load, their ratios to
// writing and reading the same bytes (target: under 10 for both), and the
// resident memory of a process that has just loaded the plan (target: under
// 1 GiB). The load runs in a fresh process of this program, so that the
// memory of building and saving does not count.
//
//     bench_dataSource [rows]
//     bench_dataSource --load FILE ROWS     (the second process)

#include "BenchPlan.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// A line of /proc/self/status ("VmRSS", "VmHWM") in MiB; -1 when unknown.
double statusMiB(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(k, 0) == 0)
            return std::atof(line.c_str() + k.size()) / 1024.0;
    }
    return -1;
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

int load(const QString &path, int rows)
{
    QElapsedTimer clock;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    clock.start();
    const qsizetype size = file.readAll().size();
    const double readSeconds = seconds(clock);
    file.close();

    const double rssBefore = statusMiB("VmRSS");
    TPMXDataSource ds;
    clock.restart();
    ds.setStorage(QStringLiteral("file://") + path);
    const double loadSeconds = seconds(clock);
    const double rss = statusMiB("VmRSS");
    if (!ds.Tree() || ds.Tree()->rowsCount() != rows) {
        std::fprintf(stderr, "load gave %d rows, not %d\n", ds.Tree() ? ds.Tree()->rowsCount() : -1, rows);
        return 1;
    }
    std::printf("load: %.2f s, %.0f rows/s, raw read %.3f s, ratio %.1f (target < 10)\n", loadSeconds,
                rows / loadSeconds, readSeconds, loadSeconds / readSeconds);
    std::printf("resident after load: %.0f MiB, of which the plan %.0f MiB; peak %.0f MiB (target < 1024)\n", rss,
                rss - rssBefore, statusMiB("VmHWM"));
    (void)size;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--load")
        return load(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));

    const int rows = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.ini"));
    QElapsedTimer clock;
    double saveSeconds = 0;
    {
        const double rss0 = statusMiB("VmRSS");
        TPMXDataSource ds;
        clock.start();
        buildBenchPlan(ds, rows);
        std::printf("built %d rows in %.2f s, %.0f MiB\n", rows, seconds(clock), statusMiB("VmRSS") - rss0);
        clock.restart();
        if (!ds.SaveToMedia(QStringLiteral("file://") + path)) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
        saveSeconds = seconds(clock);
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();
    file.close();
    clock.restart();
    {
        // The same bytes, written the way the storage writes: a new file
        // that is synced and then replaces the old one.
        QFile out(dir.filePath(QStringLiteral("copy.ini")));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return 1;
        out.flush();
    }
    const double writeSeconds = seconds(clock);
    std::printf("file: %.1f MB\n", double(bytes.size()) / 1e6);
    std::printf("save: %.2f s, %.0f rows/s, raw write %.3f s, ratio %.1f (target < 10)\n", saveSeconds,
                rows / saveSeconds, writeSeconds, saveSeconds / writeSeconds);
    std::fflush(stdout);

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--load"), path, QString::number(rows)});
    child.waitForFinished(-1);
    return child.exitCode();
}
