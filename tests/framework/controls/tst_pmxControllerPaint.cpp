// What the chart controller paints, on the offscreen platform: the notice
// without a data source, the chart again after a load, two controls on one
// plan that agree after a change in either, a data source destroyed under
// its controls, and the chart painted to a bitmap and saved to files.

#include "ControllerPlan.h"

#include "pmxDocumentCalendar.h"
#include "pmxGanttRow.h"
#include "pmxPertGraph.h"
#include "pmxTaskBar.h"
#include "pmxTreeGrid.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace tarveno;

// ---------------------------------------------------------------------------
// Painting

TEST(ControllerPaint, WithoutADataSourceTheControlSaysSo)
{
    TestControl c;
    c.resize(400, 200);
    c.Paint();
    const QImage &img = c.bufferImage();
    bool dark = false;
    for (int y = 0; y < img.height() && !dark; ++y)
        for (int x = 0; x < img.width() && !dark; ++x)
            dark = qGray(img.pixel(x, y)) < 100;
    EXPECT_TRUE(dark);
    EXPECT_FALSE(c.DocScroller()->isVisible());
}

TEST(ControllerPaint, ALoadOfTheDataSourceRepaintsTheControlOnTheSameWindow)
{
    QWidget window;
    auto *ds = new TPMXDataSource(&window);
    auto *c = new TestControl();
    c->setParent(&window);
    c->resize(600, 300);
    c->setDataSource(ds);
    // Spoil the buffer: only a repaint after the load brings the chart back.
    c->Canvas()->Release();
    const_cast<QImage &>(c->bufferImage()).fill(Qt::red);
    ds->setStorage(QString());
    EXPECT_NE(c->bufferImage().pixel(5, 5), QColor(Qt::red).rgb());
    EXPECT_EQ(c->DataSource(), ds);
}

// Two controls on one data source, the second a PERT chart beside the
// Gantt control: whatever changes the plan, in one control or through the
// data source, the other draws the plan anew at its next paint.
TEST(ControllerPaint, TwoControlsOnOnePlanAgree)
{
    ControlPlan p(3);
    TPMXTaskBar *bar = p.addBar(1, kMonday + 1, kMonday + 3);
    TPMXPertGraph pert;
    pert.resize(600, 300);
    pert.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pert));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.w.get()));
    pert.setDataSource(p.ds.get());
    ASSERT_TRUE(p.ds->PertBarAdd(1, 100, 100));
    EXPECT_EQ(p.ds->views().size(), 2u);

    // Spoils a control's buffer; only drawing the plan again brings it back.
    auto spoil = [](TPMXController &c) {
        c.Canvas()->Release();
        const_cast<QImage &>(c.bufferImage()).fill(Qt::red);
    };
    auto nextPaint = [](TPMXController &c) { c.repaint(); };
    // A pixel in the middle of the chart area.
    auto middle = [](TPMXController &c) { return c.bufferImage().pixel(c.width() / 2, c.height() / 2); };
    auto redrawnAtNextPaint = [&](TPMXController &c) {
        nextPaint(c);
        return middle(c) != QColor(Qt::red).rgb();
    };

    // A drag in the Gantt control.
    spoil(pert);
    p.dragTo(centre(bar), centre(bar) + QPoint(2 * p.colW(), 0));
    ASSERT_DOUBLE_EQ(bar->getStartDate(), kMonday + 3);
    EXPECT_TRUE(redrawnAtNextPaint(pert));
    // Undo and redo with the keys of the Gantt control.
    spoil(pert);
    p.key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_DOUBLE_EQ(bar->getStartDate(), kMonday + 1);
    EXPECT_TRUE(redrawnAtNextPaint(pert));
    // A change method of the data source reaches both.
    spoil(pert);
    spoil(*p.w);
    ASSERT_TRUE(p.ds->BarAssignTime(bar, kMonday + 4, kMonday + 5));
    EXPECT_TRUE(redrawnAtNextPaint(pert));
    EXPECT_TRUE(redrawnAtNextPaint(*p.w));
    // A gesture in the PERT chart: Ctrl-press makes a node (and a task bar)
    // for the first row without one; the Gantt control shows the new bar.
    spoil(*p.w);
    const QPoint empty(pert.width() - 80, pert.height() - 80);
    QTest::mousePress(&pert, Qt::LeftButton, Qt::ControlModifier, empty);
    QTest::mouseRelease(&pert, Qt::LeftButton, Qt::NoModifier, empty);
    ASSERT_NE(p.table().getRow(0)->pertNode(), nullptr);
    EXPECT_TRUE(redrawnAtNextPaint(*p.w));

    // A control that leaves the data source is told nothing more.
    pert.setDataSource(nullptr);
    EXPECT_EQ(p.ds->views().size(), 1u);
    spoil(pert);
    ASSERT_TRUE(p.ds->BarAssignTime(bar, kMonday + 2, kMonday + 3));
    nextPaint(pert);
    EXPECT_EQ(middle(pert), QColor(Qt::red).rgb());
}

// A data source destroyed while its controls live lets go of them first.
TEST(ControllerPaint, ADestroyedDataSourceLeavesItsControlsEmpty)
{
    auto ds = std::make_unique<TPMXDataSource>();
    TestControl c;
    c.resize(400, 200);
    c.setDataSource(ds.get());
    ds.reset();
    EXPECT_EQ(c.DataSource(), nullptr);
    c.Paint(); // "No datasource assigned"
}

TEST(ControllerBinding, ADestroyedDataSourceLeavesTheControl)
{
    auto ds = std::make_unique<TPMXDataSource>();
    TestControl c;
    c.resize(600, 300);
    c.setDataSource(ds.get());
    ASSERT_EQ(c.DataSource(), ds.get());
    ds.reset();
    EXPECT_EQ(c.DataSource(), nullptr);
    EXPECT_FALSE(c.DocScroller()->isVisible());
    c.Paint();
}

// ---------------------------------------------------------------------------
// Export

TEST(ControllerExport, PaintToBitmapSizesTheImageByRowsAndDates)
{
    ControlPlan p;
    p.addBar(1, kMonday + 1, kMonday + 3);
    TBitmap bmp;
    p.w->PaintToBitmap(&bmp, 0, 1, kMonday, kMonday + 5);
    const int tableTop = p.doc().GetTableStartY();
    EXPECT_EQ(bmp.Height(), tableTop + p.table().getRowHeight(0) + p.table().getRowHeight(1));
    const int treePart = p.doc().tree()->getCellWidth(0) + p.doc().getTreeStartX();
    EXPECT_EQ(bmp.Width(), treePart + 5 * p.colW());
    // The control's own state is back.
    EXPECT_DOUBLE_EQ(p.doc().getStartDate(), kMonday);
    EXPECT_EQ(p.table().scrolledLines(), 0);
}

TEST(ControllerExport, WeekModeCountsWeeksAndTheFilesAreWritten)
{
    ControlPlan p;
    p.ds->Calendar()->SetTimeMode(tmWeek);
    TBitmap bmp;
    p.w->PaintToBitmap(&bmp, 0, 0, kMonday, kMonday + 8);
    const int treePart = p.doc().tree()->getCellWidth(0) + p.doc().getTreeStartX();
    EXPECT_EQ(bmp.Width(), treePart + 2 * p.colW());

    QTemporaryDir dir;
    const QString bmpFile = dir.filePath(QStringLiteral("chart.bmp"));
    const QString jpgFile = dir.filePath(QStringLiteral("chart.jpg"));
    ASSERT_TRUE(p.w->SaveToBitmap(bmpFile, pf24bit, 0, 2, kMonday, kMonday + 30));
    ASSERT_TRUE(p.w->SaveToJpeg(jpgFile, pf24bit, 80, 0, 2, kMonday, kMonday + 30));
    QImage a(bmpFile), b(jpgFile);
    EXPECT_FALSE(a.isNull());
    EXPECT_EQ(a.size(), b.size());
    // The busy cursor of the export is taken back.
    EXPECT_EQ(pmxScreenCursor().value, crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
