// The chart control on a screen scaled by 2 (run in a child process with the
// screen's scale factor set): the chart is drawn at the screen's pixels,
// its texts as crisp as the rest of the window rather than each pixel
// doubled.

#include "ChildProcess.h"
#include "GanttWindow.h"

#include "pmxGanttDocument.h"
#include "pmxTaskBar.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeRow.h"
#include "pmxTreeSimpleTextCell.h"

#include <QApplication>
#include <QImage>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

// What the control paints, at the screen's pixels.
QImage painted(QWidget *w)
{
    QCoreApplication::processEvents();
    return w->grab().toImage();
}

// The 2 x 2 blocks of `r` (in device pixels) whose four pixels are not all
// the same: none where a picture of half the pixels was enlarged.
int mixedBlocks(const QImage &img, const QRect &r)
{
    int n = 0;
    for (int y = r.top() & ~1; y + 1 <= r.bottom() && y + 1 < img.height(); y += 2)
        for (int x = r.left() & ~1; x + 1 <= r.right() && x + 1 < img.width(); x += 2) {
            const QRgb p = img.pixel(x, y);
            n += int(img.pixel(x + 1, y) != p || img.pixel(x, y + 1) != p || img.pixel(x + 1, y + 1) != p);
        }
    return n;
}

} // namespace

TEST(ControllerPixelRatio, DISABLED_TheChartIsDrawnAtTheScreensPixels)
{
    GanttWindow w;
    ASSERT_EQ(w.graph->devicePixelRatioF(), 2.0) << "the screen is not scaled";
    ASSERT_TRUE(w.ds->ColumnAppend(w.ds->objects().make<TPMXTreeSimpleTextCellType>()));
    for (int r = 0; r < 3; ++r)
        w.ds->Tree()->getRow(r)->getCell(1)->SetText(QStringLiteral("Task %1 with a name").arg(r + 1));
    w.addBar(1, kMonday + 1, kMonday + 4);
    w.settle();
    const QImage before = painted(w.graph);
    ASSERT_EQ(before.width(), 2 * w.graph->width()) << "the control is not painted at the screen's pixels";
    // The tree's texts: drawn at the screen's pixels, their edges fall
    // inside the 2 x 2 blocks.
    const QRect tree(0, 0, 2 * w.ds->root()->getTreeWidth(), 2 * w.graph->height() / 2);
    EXPECT_GT(mixedBlocks(before, tree), 100) << "the chart is drawn at half the pixels and enlarged";

}

TEST(ControllerPixelRatio, OnAScreenScaledBy2TheChartIsDrawnAtItsPixels)
{
    ChildLimits limits;
    limits.environment.insert(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("2"));
    const ChildRun r = runTestInChild(QStringLiteral("ControllerPixelRatio.DISABLED_TheChartIsDrawnAtTheScreensPixels"),
                                      limits);
    EXPECT_FALSE(r.killed) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
}
