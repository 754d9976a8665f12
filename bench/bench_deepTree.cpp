// A chain of rows, each the only child of the one before, made through the
// data source as a user makes it (RowChildInsert on the last row, each an
// undo entry), then saved, loaded back and undone row by row. Making and
// undoing must stay linear in the rows made, whatever the depth.
//
// Run: bench_deepTree [depth ...]   (default 100 350 700 and the deepest tree
// the library can store)

#include "pmxDataSource.h"
#include "pmxGanttTable.h"
#include "pmxTreeGrid.h"
#include "pmxTreeNode.h"
#include "ProgramStart.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void run(int depth, const QString &file)
{
    TPMXDataSource ds;
    // Row 0 is the chain's first row.
    const auto b0 = Clock::now();
    int made = 1;
    while (made < depth && ds.RowChildInsert(made - 1))
        ++made;
    const double buildMs = msSince(b0);
    const auto s0 = Clock::now();
    const bool saved = ds.SaveToMedia(QStringLiteral("file://") + file);
    const double saveMs = msSince(s0);
    const int rows = ds.Tree()->rowsCount();
    const auto u0 = Clock::now();
    int undone = 0;
    while (undone < made - 1 && ds.UndoRedoStack().undo())
        ++undone;
    const double undoMs = msSince(u0);
    TPMXDataSource again;
    const auto l0 = Clock::now();
    again.setStorage(QStringLiteral("file://") + file);
    const double loadMs = msSince(l0);
    std::printf("depth %5d (made %5d): build %9.1f ms (%7.1f us a row), undo %9.1f ms, save %s %6.1f ms, "
                "load %6.1f ms: %d tree rows, %d chart rows (saved %d)\n",
                depth, made, buildMs, buildMs * 1e3 / made, undoMs, saved ? "ok" : "FAILED", saveMs, loadMs,
                again.Tree()->rowsCount(), again.Table()->countRows(), rows);
}

} // namespace

int main(int argc, char **argv)
{
    pmxPrepareProgramStart();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> depths;
    for (int i = 1; i < argc; ++i)
        depths.push_back(std::atoi(argv[i]));
    if (depths.empty())
        depths = {100, 350, 700, TPMXTreeNode::maxDepth};
    QTemporaryDir dir;
    for (int depth : depths)
        run(depth, dir.filePath(QStringLiteral("deep.ini")));
    return 0;
}
