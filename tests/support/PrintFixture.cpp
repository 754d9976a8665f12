/*
 * Builds a print preview on a plan and takes snapshots of the plan's display values and colours. A
 * test takes a snapshot before and after a print and compares the two, so both captures read the
 * live document through ds.root(). The fixture makes the data source before the preview that
 * points to it and takes them down the other way round. usePlainPages() then changes the preview's
 * options in place.
 */
#include "PrintFixture.h"

#include "pmxGanttDocument.h"
#include "pmxGanttTable.h"
#include "pmxTextualHaloSettings.h"
#include "pmxTimeScale.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeRow.h"
#include "pmxTreeRowsResizePane.h"

#include <QDir>
#include <QPrinter>

using namespace tarveno;

QString examplePlanStorage()
{
    // The macro is a string literal joined at compile time. cleanPath() works on the text alone:
    // "/src/tests/data/../../examples" becomes "/src/examples".
    return QStringLiteral("file://")
        + QDir::cleanPath(QStringLiteral(PMX_TEST_DATA_DIR "/../../examples/plans/office-move.ini"));
}

PlanDisplayState capturePlanDisplayState(TPMXDataSource &ds)
{
    PlanDisplayState s;
    TPMXGanttDocument *doc = ds.root();
    TPMXGanttTable *t = doc->table();
    s.treeWidth = doc->tree()->width();
    s.treeStartX = doc->getTreeStartX();
    s.scrolledLines = t->scrolledLines();
    // Without halo settings the five text flags keep their default false, so two such snapshots
    // still compare equal.
    if (TPMXTextHaloSettings *h = doc->textHaloSettings()) {
        s.textLeft = h->PrintTextLeft();
        s.textRight = h->PrintTextRight();
        s.textTop = h->PrintTextTop();
        s.textBottom = h->PrintTextBottom();
        s.textCenter = h->PrintTextCenter();
    }
    s.startDate = doc->getStartDate();
    s.endDate = doc->getEndDate();
    s.columnWidth = t->GetColumnWidth();
    s.timeScaleUnder = doc->TimeScaleUnder();
    s.drawConnections = doc->DrawConnections();
    s.printLegend = doc->PrintLegend();
    // A date line that does not exist counts the same as a hidden one.
    s.dateLine = t->DateLine() && t->DateLine()->Visible;
    s.dateLine2 = t->DateLine2() && t->DateLine2()->Visible;
    s.currentDateLine = t->CurrentDateLine() && t->CurrentDateLine()->Visible;
    s.drawPertGrid = t->DrawPertGrid();
    s.pertStartX = t->pertStartX();
    s.pertStartY = t->pertStartY();
    return s;
}

std::vector<unsigned> capturePlanColors(TPMXDataSource &ds)
{
    // The values carry no labels, so two snapshots match only position by position. With two time
    // scales, entry 0 is the table, 1 to 6 the scales, 7 to 13 the tree and its parts, and the
    // rows start at 14. Adding or removing a scale shifts all that follows.
    std::vector<unsigned> c;
    TPMXGanttDocument *doc = ds.root();
    c.push_back(doc->table()->GetBaseColor());
    for (int i = 0; i < doc->getScalesCount(); ++i) {
        TPMXTimeScale *s = doc->getTimeScale(i);
        c.push_back(s->getColor());
        c.push_back(s->getFontColor());
        c.push_back(s->getLineColor());
    }
    TPMXTreeGrid *tree = doc->tree();
    c.push_back(tree->upperPaneColor());
    c.push_back(tree->bkColor());
    c.push_back(tree->selectedRowColor());
    c.push_back(tree->focusedRowColor());
    c.push_back(tree->groupRowColor());
    c.push_back(tree->header()->bkColor());
    c.push_back(tree->rowsResizePane()->color());
    for (int i = 0; i < tree->rowsCount(); ++i) {
        c.push_back(tree->getRow(i)->settings()->Color());
        c.push_back(tree->getRow(i)->settings()->groupColor());
        // The settings the row's cells paint with.
        for (int k = 0; k < tree->getRow(i)->cellsCount(); ++k)
            if (TPMXTreeCell *cell = tree->getRow(i)->getCell(k); cell && cell->RowSettings()) {
                c.push_back(cell->RowSettings()->Color());
                c.push_back(cell->RowSettings()->groupColor());
            }
    }
    for (int i = 0; i < tree->header()->countCells(); ++i)
        c.push_back(tree->header()->getHeaderCell(i)->color());
    return c;
}

PrintFixture::PrintFixture(const QString &storage)
{
    ds = std::make_unique<TPMXDataSource>();
    if (!storage.isEmpty())
        ds->setStorage(storage);
    pp = std::make_unique<TQiBPrintPreview>();
    // This only names the file; nothing creates it here. Its folder is deleted together with the
    // fixture.
    settingsFile = settingsDir.filePath(QStringLiteral("drucken.ini"));
    pp->SetIniFileName(settingsFile);
    pp->SetDataSource(ds.get());
    pp->PrintOptions().SetPrintTable(true);
    pp->PrintOptions().SetPrintGraph(true);
}

PrintFixture::~PrintFixture()
{
    // The preview was given a raw pointer to the data source, so it has to go first. Both are gone
    // before the members, and with them the settings folder, are destroyed.
    pp.reset();
    ds.reset();
}

void PrintFixture::usePlainPages(QPrinter &printer)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The printer is passed by address and stays the caller's, so it must live until printing is
    // done.
    pp->SetPrinter(&printer);
    TQiBPrintOptions &o = pp->PrintOptions();
    o.SetFitToPage(false);
    o.SetManualZoom(100);
    o.SetTitleShow(false);
    o.SetBorderShow(false);
    o.bkColor = clWhite;
    // The boxes count from 1; entry 0 is left alone.
    for (int i = 1; i <= 6; ++i)
        o.HdrFtrOptions[i].contents.clear();
}
