// The memory of a loaded plan: plans of N rows in groups of ten, a task bar
// in each task row and about one connection per row (BenchPlan.h), written
// once and then loaded by fresh processes of this program, so that nothing
// of building and saving counts.
//
//     bench_memory [--rounds R] [rows ...]
//         For each size (default 10,000, 11,000, 20,000, 44,000, 66,000 and
//         100,000 rows), R rounds (default 3) of two processes, and the
//         medians of their figures:
//         - a process that loads the plan: its resident memory after the
//           load, the plan's part of it a row (target: 3.2 KB a row at
//           every size, and at 100,000 rows 360 MiB resident), and its peak
//           during the load against that resident memory (target: within
//           1.2 times);
//         - a process such as a tool that shows a plan: an application with
//           widgets that loads the plan and paints one screen of the Gantt
//           chart (1600 x 900, from the plan's start): its peak resident
//           memory, the whole process (targets: 77 MiB at 10,000 rows,
//           115 MiB at 20,000, and below the peer's, KGantt 2.8 loading a
//           plan of as many tree rows and showing one screen, at 11,000,
//           44,000 and 66,000 rows).
//         The load average is printed before and after.
//     bench_memory --resident FILE ROWS
//     bench_memory --screen FILE ROWS
//         One such process on a written plan (what the rounds run).

#include "BenchPlan.h"
#include "BenchStart.h"
#include "BenchStatus.h"

#include "Canvas.h"
#include "pmxCanvasVC.h"
#include "pmxGanttView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tarveno;

namespace {

constexpr double kRowTargetKB = 3.2;
constexpr double kResidentTargetMiB = 360; // at 100,000 rows
constexpr double kPeakTarget = 1.2;
// The peer's max RSS at 11,000, 44,000 and 66,000 tree rows, as its
// measurement on this machine's kind gave it (76, 191 and 267 MiB: it grows
// 3,633 bytes a row).
const std::map<int, double> kScreenTargetMiB = {{10000, 77}, {11000, 76}, {20000, 115}, {44000, 191}, {66000, 267}};

// Loads the plan; false (and a line) when it did not give `rows` rows.
bool loadPlan(TPMXDataSource &ds, const QString &path, int rows)
{
    ds.setStorage(QStringLiteral("file://") + path);
    if (ds.Tree() && ds.Tree()->rowsCount() == rows)
        return true;
    std::fprintf(stderr, "load gave %d rows, not %d\n", ds.Tree() ? ds.Tree()->rowsCount() : -1, rows);
    return false;
}

int resident(const QString &path, int rows)
{
    const double before = statusMiB("VmRSS");
    TPMXDataSource ds;
    if (!loadPlan(ds, path, rows))
        return 1;
    const double after = statusMiB("VmRSS");
    std::printf("figures %f %f %f\n", after, after - before, statusMiB("VmHWM"));
    return 0;
}

int screen(const QString &path, int rows)
{
    TPMXDataSource ds;
    if (!loadPlan(ds, path, rows))
        return 1;
    // As a tool draws the plan's top left into a picture of a window's size.
    TPMXGanttDocument *doc = ds.root();
    QImage image(1600, 900, QImage::Format_RGB32);
    image.fill(Qt::white);
    doc->setDocStartX(0);
    doc->table()->setWidth(std::max(1, image.width() - doc->getTreeWidth()));
    {
        TCanvas canvas(&image);
        {
            TPMXCanvasVC vc(&canvas);
            vc.setVisibleArea(TRect(0, 0, image.width(), image.height()));
            TPMXGanttView view;
            view.Draw(&ds, vc, false);
            view.forgetVC(&vc);
        }
        canvas.Release();
    }
    std::printf("figures %f\n", statusMiB("VmHWM"));
    return 0;
}

// The figures a child printed on its "figures" line; empty when it failed.
std::vector<double> runChild(const char *mode, const QString &path, int rows)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), path, QString::number(rows)});
    child.waitForFinished(-1);
    std::vector<double> figures;
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith("figures "))
            continue;
        for (const QByteArray &f : line.mid(8).split(' '))
            figures.push_back(f.toDouble());
    }
    if (child.exitCode() != 0)
        figures.clear();
    return figures;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

int measure(int rounds, const std::vector<int> &sizes)
{
    printLoadAverage("before");
    QTemporaryDir dir;
    for (int rows : sizes) {
        const QString path = dir.filePath(QStringLiteral("plan-%1.ini").arg(rows));
        {
            TPMXDataSource ds;
            buildBenchPlan(ds, rows);
            if (!ds.SaveToMedia(QStringLiteral("file://") + path)) {
                std::fprintf(stderr, "save failed\n");
                return 1;
            }
        }
        std::vector<double> total, perRow, ratio, screenPeak;
        for (int r = 0; r < rounds; ++r) {
            const std::vector<double> res = runChild("--resident", path, rows);
            const std::vector<double> scr = runChild("--screen", path, rows);
            if (res.size() != 3 || scr.size() != 1)
                return 1;
            total.push_back(res[0]);
            perRow.push_back(res[1] * 1048.576 / rows);
            ratio.push_back(res[2] / res[0]);
            screenPeak.push_back(scr[0]);
        }
        std::printf("%d rows (medians of %d):\n", rows, rounds);
        std::printf("  resident after the load: %.0f MiB, the plan %.2f KB a row (target <= %.1f KB", median(total),
                    median(perRow), kRowTargetKB);
        if (rows == 100000)
            std::printf(", resident <= %.0f MiB", kResidentTargetMiB);
        std::printf(")\n  peak during the load: %.2f x resident (target <= %.1f)\n", median(ratio), kPeakTarget);
        std::printf("  max RSS of a process loading the plan and painting one screen: %.0f MiB", median(screenPeak));
        if (const auto t = kScreenTargetMiB.find(rows); t != kScreenTargetMiB.end())
            std::printf(" (target <= %.0f MiB)", t->second);
        std::printf("\n");
        std::fflush(stdout);
    }
    printLoadAverage("after");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    prepareBenchStart();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc == 4 && mode == "--screen") {
        // A tool's process: an application with widgets.
        QApplication app(argc, argv);
        return screen(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    QGuiApplication app(argc, argv);
    if (argc == 4 && mode == "--resident")
        return resident(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    int rounds = 3, first = 1;
    if (mode == "--rounds" && argc > 2) {
        rounds = std::max(1, std::atoi(argv[2]));
        first = 3;
    }
    std::vector<int> sizes;
    for (int i = first; i < argc; ++i)
        sizes.push_back(std::max(10, std::atoi(argv[i])));
    if (sizes.empty())
        sizes = {10000, 11000, 20000, 44000, 66000, 100000};
    return measure(rounds, sizes);
}
