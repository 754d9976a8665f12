// Print state and the colours of a print without background, on the
// example plan: what a print sets, and that everything the screen showed
// comes back, field by field, also when the print fails half-way.

#include "QiBPreparePreview.h"
#include "QiBPrepareTransparent.h"

#include "PrintFixture.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttTable.h"
#include "pmxLegend.h"
#include "pmxLegendCell.h"
#include "pmxLegendRow.h"
#include "pmxCanvasVC.h"

#include <QImage>
#include "pmxTextualHaloSettings.h"
#include "pmxTimeScale.h"
#include "pmxTreeGrid.h"
#include "pmxGanttView.h"
#include "pmxTreeHeader.h"
#include "pmxTreeRow.h"
#include "pmxTreeRowsResizePane.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tarveno;

namespace {

class PrintState : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = f.ds->root();
        ASSERT_NE(doc, nullptr);
        table = doc->table();
        tree = doc->tree();
        ASSERT_GT(table->countRows(), 20);
        // The tree measures its columns when drawn.
        QImage image(1200, 600, QImage::Format_RGB32);
        {
            TCanvas canvas(&image);
            TPMXCanvasVC vc(&canvas);
            vc.setVisibleArea(TRect(0, 0, 1200, 600));
            doc->getDrawer(vtGanttGraph)->Draw(vc);
        }
        // A screen state that differs from print state everywhere.
        table->SetScrolledLines(5);
        doc->setTreeStartX(-30);
        table->DateLine()->Visible = true;
        table->CurrentDateLine()->Visible = true;
        doc->setDrawConnections(false);
        doc->setTimeScaleUnder(true);
        doc->setPrintLegend(false);
        table->setPertStartX(40);
        table->setPertStartY(60);
        tree->select(2, true);
        tree->focus(3);
        TQiBPrintOptions &o = f.pp->PrintOptions();
        o.SetPrintConnections(true);
        o.SetPrintTimeScaleUnder(false);
        o.SetPrintLegend(true);
        o.SetPrintBarText(true);
        o.SetPrintBarTextLeft(true);
        o.SetPrintBarTextRight(false);
        o.SetPrintBarTextTop(true);
        o.SetPrintBarTextBottom(false);
        o.SetPrintBarTextCenter(true);
    }

    // The visible columns as the table draws them: side by side, each
    // sharing its right grid line with the next, the last one's included.
    int visibleColumnsWidth() const
    {
        int sum = 1;
        for (int i = 0; i < tree->header()->countCells(); ++i)
            if (tree->header()->getHeaderCell(i)->visible())
                sum += tree->header()->getHeaderCell(i)->getWidth() - 1;
        return sum;
    }

    PrintFixture f;
    TPMXGanttDocument *doc = nullptr;
    TPMXGanttTable *table = nullptr;
    TPMXTreeGrid *tree = nullptr;
};

TEST_F(PrintState, GanttPrintStateFollowsTheOptionsAndEverythingComesBack)
{
    f.pp->CreateView();
    const PlanDisplayState before = capturePlanDisplayState(*f.ds);
    ASSERT_EQ(before.scrolledLines, 5);
    ASSERT_NE(before.treeStartX, 0);
    {
        TQiBPreparePreview state(f.pp.get());
        const PlanDisplayState during = capturePlanDisplayState(*f.ds);
        EXPECT_EQ(during.scrolledLines, 0);
        EXPECT_EQ(during.treeStartX, 0);
        // The row-indicator pane (which the print leaves out), every visible
        // column and the tree's grip: the chart begins right after the last
        // column, and the print shows the columns and the grip.
        const int pane = tree->rowsResizePane()->size();
        EXPECT_EQ(during.treeWidth, pane + visibleColumnsWidth() + kTreeGridResizerBand);
        TPMXView *view = f.pp->View();
        EXPECT_EQ(view->GetGraphPrintRange().Left - view->GetPrintRange().Left,
                  visibleColumnsWidth() + kTreeGridResizerBand);
        EXPECT_FALSE(during.dateLine);
        EXPECT_FALSE(during.currentDateLine);
        EXPECT_TRUE(during.drawConnections);
        EXPECT_FALSE(during.timeScaleUnder);
        EXPECT_TRUE(during.printLegend);
        EXPECT_TRUE(during.textLeft);
        EXPECT_FALSE(during.textRight);
        EXPECT_TRUE(during.textTop);
        EXPECT_FALSE(during.textBottom);
        EXPECT_TRUE(during.textCenter);
        // The whole plan, with the automatic offsets of 3 periods.
        TPMXDocumentCalendar *cal = doc->calendar();
        EXPECT_EQ(during.startDate, cal->StartOfPeriod(cal->Add(table->CalculateStartDate(), -3)));
        EXPECT_EQ(during.endDate, cal->Add(table->CalculateEndDate(), 3));
        EXPECT_EQ(tree->getSelectedRowsCount(), 0);
        EXPECT_EQ(tree->focusedRow(), nullptr);
    }
    EXPECT_EQ(capturePlanDisplayState(*f.ds), before);
    // Selection and focus are not given back.
    EXPECT_EQ(tree->getSelectedRowsCount(), 0);
    EXPECT_EQ(tree->focusedRow(), nullptr);
}

TEST_F(PrintState, BarTextsOffPrintsNoneAndTableOffIsZeroWide)
{
    f.pp->CreateView();
    f.pp->PrintOptions().SetPrintBarText(false);
    f.pp->PrintOptions().SetPrintTable(false);
    TQiBPreparePreview state(f.pp.get());
    const PlanDisplayState during = capturePlanDisplayState(*f.ds);
    EXPECT_FALSE(during.textLeft || during.textRight || during.textTop || during.textBottom || during.textCenter);
    EXPECT_EQ(during.treeWidth, 0);
}

TEST_F(PrintState, PertPrintStateHidesTheGridAtTheOriginAndGivesThemBack)
{
    f.pp->PrintOptions().SetGraphKind(qibgkPert);
    f.pp->CreateView();
    ASSERT_FALSE(f.pp->isGantt());
    for (bool grid : {true, false}) {
        table->setDrawPertGrid(grid);
        const PlanDisplayState before = capturePlanDisplayState(*f.ds);
        ASSERT_NE(before.pertStartX, 0);
        {
            TQiBPreparePreview state(f.pp.get());
            EXPECT_FALSE(table->DrawPertGrid());
            EXPECT_EQ(table->pertStartX(), 0);
            EXPECT_EQ(table->pertStartY(), 0);
            EXPECT_FALSE(table->DateLine()->Visible);
            // The Gantt settings are not touched for the network.
            EXPECT_EQ(table->scrolledLines(), 5);
        }
        EXPECT_EQ(capturePlanDisplayState(*f.ds), before) << "grid " << grid;
    }
}

TEST_F(PrintState, TimeRangeShorterThanTheLegendIsWidenedAndFlagged)
{
    f.pp->CreateView();
    TQiBPrintOptions &o = f.pp->PrintOptions();
    o.SetTimeRangeAuto(false);
    o.SetStartDate(EncodeDate(2027, 2, 1));
    o.SetEndDate(EncodeDate(2027, 2, 1));
    doc->legend()->addBlankRow(20, 1);
    doc->legend()->getRow(0)->adoptCell(std::make_unique<TPMXLegendCell>(QStringLiteral("Legend"), 300));
    const int cw = table->GetColumnWidth();
    const int n = (doc->legend()->GetMinWidth() + cw - 1) / cw;
    ASSERT_GT(n, 2);
    TQiBPreparePreview state(f.pp.get());
    TPMXDocumentCalendar *cal = doc->calendar();
    EXPECT_EQ(doc->getStartDate(), EncodeDate(2027, 2, 1));
    EXPECT_EQ(doc->getEndDate(), cal->Add(EncodeDate(2027, 2, 1), n));
    EXPECT_TRUE(f.pp->LegendTooLarge());

    // Without the legend the chosen range stands: start of the day after
    // the end date.
    o.SetPrintLegend(false);
    f.pp->SetLegendTooLarge(false);
    f.pp->SetStartEndDate();
    EXPECT_EQ(doc->getEndDate(), EncodeDate(2027, 2, 2));
    EXPECT_FALSE(f.pp->LegendTooLarge());
}

TEST_F(PrintState, LeavingRestoresWhenDrawingRaises)
{
    f.pp->CreateView();
    const PlanDisplayState before = capturePlanDisplayState(*f.ds);
    const std::vector<unsigned> colors = capturePlanColors(*f.ds);
    EXPECT_THROW(
        {
            TQiBPrepareTransparent white(f.pp.get());
            TQiBPreparePreview state(f.pp.get());
            throw std::runtime_error("page failed");
        },
        std::runtime_error);
    EXPECT_EQ(capturePlanDisplayState(*f.ds), before);
    EXPECT_EQ(capturePlanColors(*f.ds), colors);
}

TEST_F(PrintState, NoBackgroundTurnsBackgroundsWhiteAndTextsBlackThenBack)
{
    f.pp->CreateView();
    // Two rows sharing one settings object must both get their colour back.
    tree->getRow(1)->setSettings(tree->getRow(0)->settings());
    tree->getRow(0)->settings()->setColor(0x123456);
    const std::vector<unsigned> before = capturePlanColors(*f.ds);
    {
        TQiBPrepareTransparent white(f.pp.get());
        EXPECT_EQ(table->GetBaseColor(), clWhite);
        for (int i = 0; i < doc->getScalesCount(); ++i) {
            EXPECT_EQ(doc->getTimeScale(i)->getColor(), clWhite);
            EXPECT_EQ(doc->getTimeScale(i)->getFontColor(), clBlack);
            EXPECT_EQ(doc->getTimeScale(i)->getLineColor(), clBlack);
        }
        EXPECT_EQ(tree->bkColor(), clWhite);
        EXPECT_EQ(tree->header()->bkColor(), clWhite);
        EXPECT_EQ(tree->rowsResizePane()->color(), clWhite);
        EXPECT_EQ(tree->getRow(0)->settings()->Color(), clWhite);
        EXPECT_EQ(tree->getRow(4)->settings()->groupColor(), clWhite);
        EXPECT_EQ(tree->header()->getHeaderCell(0)->color(), clBlack);
    }
    EXPECT_EQ(capturePlanColors(*f.ds), before);

    // Only what is printed changes: without the chart the chart keeps its
    // colours.
    f.pp->PrintOptions().SetPrintGraph(false);
    {
        TQiBPrepareTransparent white(f.pp.get());
        EXPECT_EQ(table->GetBaseColor(), TColor(before[0]));
        EXPECT_EQ(tree->bkColor(), clWhite);
    }
    EXPECT_EQ(capturePlanColors(*f.ds), before);
}

} // namespace
