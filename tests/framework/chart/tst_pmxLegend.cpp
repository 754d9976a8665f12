// The legend: row and cell rectangles by alignment, the box, cells, frames
// and borders drawn onto an image, the onDrawCell handler, SetOffsetX, the
// asserted preconditions, and the stored form with a save and load round
// trip.

#include "pmxLegend.h"

#include "Canvas.h"
#include "IniFile.h"
#include "pmxCanvasVC.h"
#include "pmxLegendBorder.h"
#include "pmxLegendCell.h"
#include "pmxLegendRow.h"
#include "pmxMedia.h"
#include "pmxPlanKinds.h"
#include "pmxTextArranger.h"
#include "pmxTextSettings.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// A legend whose box is (5, 10) - (305, 110), thickness 1: W = 300, S = 6.
class LegendLayout : public ::testing::Test {
protected:
    // Rectangles are measured from this box plus the border thickness, so the first cell of a
    // left-aligned row starts at (5 + 1, 10 + 1) = (6, 11).
    void SetUp() override
    {
        legend.setBorderThickness(1);
        legend.legendDrawer()->SetLayout(TRect(5, 10, 305, 110));
    }
    // Appends one row with a cell for each width. The new row is fetched as the last one, at
    // rowsCount() - 1, and takes ownership of each cell through the unique_ptr.
    TpmxLegendRow *rowOf(std::initializer_list<int> widths, int height = 20)
    {
        legend.addBlankRow(height, 1);
        TpmxLegendRow *row = legend.getRow(legend.rowsCount() - 1);
        for (int w : widths)
            row->adoptCell(std::make_unique<TPMXLegendCell>(QStringLiteral("x"), w));
        return row;
    }

    TPMXLegend legend;
};

// A row starts below the top by one thickness for each line above it plus the heights of the
// earlier rows. For row 2 that is 10 + 1 + 20 + 1 + 30 + 1 = 63.
TEST_F(LegendLayout, RowsStackWithGaps)
{
    rowOf({10}, 20);
    rowOf({10}, 30);
    rowOf({10}, 5);
    EXPECT_EQ(legend.getRowStartY(0), 11);
    EXPECT_EQ(legend.getRowStartY(1), 10 + 22); // 1 + 20 + 1 below the top
    EXPECT_EQ(legend.getRowStartY(2), 10 + 53);
    // The bottom is the top plus the row height, 32 + 30 = 62, so the gap line lies outside the
    // cell rectangle.
    EXPECT_EQ(legend.getCellRect(1, 0), TRect(6, 32, 16, 62));
    EXPECT_EQ(legend.GetHeight(), 55); // gaps not counted
    EXPECT_EQ(legend.getStartX(), 6);
}

TEST_F(LegendLayout, CellsStepByPreviousRightEdge)
{
    TpmxLegendRow *row = rowOf({40, 60});
    // length(i) adds the widths from cell i onwards, one thickness before each of them and one
    // after the last: 40 + 60 + 3 = 103, and from cell 1 on 60 + 2 = 62.
    EXPECT_EQ(row->length(0), 103);
    EXPECT_EQ(row->length(1), 62);
    EXPECT_EQ(row->length(2), 1); // past the last cell: thickness alone
    EXPECT_EQ(legend.GetMinWidth(), 103);
    const TRect first = row->getCellRect(0);
    const TRect second = row->getCellRect(1);
    EXPECT_EQ(first, TRect(6, 11, 46, 31));
    // The line between two cells is taken out of the later one. The second cell's right edge is
    // the first one's plus its width, 46 + 60 = 106, but its left edge is 47, so it covers 59
    // pixels and the pair still ends 100 from the start.
    EXPECT_EQ(second.Left - first.Left, 41);
    EXPECT_EQ(second.Right - first.Left, 100);
    // Asking past the last cell leaves the last rectangle.
    EXPECT_EQ(row->getCellRect(5), second);
}

TEST_F(LegendLayout, AlignmentsPlaceTheCells)
{
    struct Case {
        const char *name;
        int alignment;
        int splitAt;
        std::vector<int> widths;
        std::vector<std::pair<int, int>> spans; // Left, Right of each cell
    };
    // Right alignment subtracts the bare widths, 300 + 6 - 100 = 206, while unsplit stretch
    // subtracts the length with its lines, 306 - 103 = 203. Centring gives 6 + (300 - 103) div 2 =
    // 6 + 98 = 104. With a split at 2, cells 0 and 1 stay at the left edge and the others move
    // right as a group: 30 + 40 + 3 = 73, and 306 - 73 = 233.
    const std::vector<Case> cases = {
        {"left", raLeft, 0, {40, 60}, {{6, 46}, {47, 106}}},
        {"right: W + S - sum of widths", raRight, 0, {40, 60}, {{206, 246}, {247, 306}}},
        {"centre: S + (W - length) div 2", raCenter, 0, {40, 60}, {{104, 144}, {145, 204}}},
        {"stretch unsplit: W + S - length", raStretch, 0, {40, 60}, {{203, 243}, {244, 303}}},
        {"stretch split at 2", raStretch, 2, {10, 20, 30, 40}, {{6, 16}, {17, 36}, {233, 263}, {264, 303}}},
        {"unknown value aligns left", 7, 0, {40}, {{6, 46}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh legend for each case keeps the tested row at index 0, whatever the earlier cases
        // added.
        TPMXLegend l;
        l.setBorderThickness(1);
        l.legendDrawer()->SetLayout(TRect(5, 10, 305, 110));
        l.addBlankRow(20, 1);
        TpmxLegendRow *row = l.getRow(0);
        // The alignment is kept as an int in the table so that 7, which is none of the named
        // alignments, can be passed too.
        row->setAlignment(PMXRowAlignment(c.alignment));
        row->setSplitAt(c.splitAt);
        for (int w : c.widths)
            row->adoptCell(std::make_unique<TPMXLegendCell>(QString(), w));
        for (std::size_t i = 0; i < c.spans.size(); ++i) {
            const TRect r = l.getCellRect(0, int(i));
            EXPECT_EQ(r.Left, c.spans[i].first) << "cell " << i;
            EXPECT_EQ(r.Right, c.spans[i].second) << "cell " << i;
            EXPECT_EQ(r.Top, 11);
            EXPECT_EQ(r.Bottom, 31);
        }
    }
}

// Only an index that is too high is moved to the last row. A negative index throws, and so does
// any lookup in a legend without rows, which has no last row to use.
TEST_F(LegendLayout, RowIndexBeyondTheLastMeansTheLastRow)
{
    rowOf({40}, 20);
    rowOf({30, 50}, 30);
    EXPECT_EQ(legend.getCellRect(9, 1), legend.getCellRect(1, 1));
    // The left edge is 6 + 30 + 1 = 37 and the right edge 6 + 30 + 50 = 86.
    EXPECT_EQ(legend.getCellRect(9, 1), TRect(37, 32, 86, 62));
    EXPECT_THROW(legend.getCellRect(-1, 0), Exception);
    TPMXLegend empty;
    EXPECT_THROW(empty.getCellRect(0, 0), Exception);
}

// The argument is the new left edge itself, not a distance added to the old one: after 30, a call
// with 0 puts the box at 0. The right edge moves along, 30 + 300 = 330, and top and bottom stay.
TEST_F(LegendLayout, SetOffsetXKeepsTheWidth)
{
    legend.SetOffsetX(30);
    EXPECT_EQ(legend.legendDrawer()->LayoutRect, TRect(30, 10, 330, 110));
    legend.SetOffsetX(0);
    EXPECT_EQ(legend.legendDrawer()->LayoutRect, TRect(0, 10, 300, 110));
    EXPECT_EQ(legend.legendDrawer()->Width(), 300);
    EXPECT_EQ(legend.getStartX(), 1);
}

TEST_F(LegendLayout, RowIndexesAndLists)
{
    legend.addBlankRow(15, 3);
    ASSERT_EQ(legend.rowsCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(legend.getRow(i)->rowIndex(), i);
        EXPECT_EQ(legend.getRow(i)->height(), 15);
        EXPECT_EQ(legend.getRow(i)->getParent(), &legend);
    }
    // getRow answers null on either side of the range, unlike getCellRect, which throws for a
    // negative index.
    EXPECT_EQ(legend.getRow(3), nullptr);
    EXPECT_EQ(legend.getRow(-1), nullptr);

    // A stale cached index is not trusted: rows put back in another order
    // answer their new positions.
    TpmxLegendRow *a = legend.getRow(0);
    TpmxLegendRow *c = legend.getRow(2);
    // The rows are used again after this call, so clearing must only empty the list and leave the
    // row objects alive.
    legend.clearRows();
    EXPECT_EQ(legend.rowsCount(), 0);
    legend.addRow(c);
    legend.addRow(a);
    EXPECT_EQ(c->rowIndex(), 0);
    EXPECT_EQ(a->rowIndex(), 1);
    EXPECT_EQ(legend.getRowIndex(a), 1);

    TpmxLegendRow orphan;
    // The legend answers -1 for a row it does not hold, but the row's own index and length need a
    // parent and throw without one.
    EXPECT_EQ(legend.getRowIndex(&orphan), -1);
    EXPECT_THROW(orphan.getRowIndex(), Exception);
    EXPECT_THROW(orphan.length(0), Exception);
    EXPECT_EQ(orphan.getCell(0), nullptr);

    EXPECT_EQ(legend.bordersCount(), 0);
    // An index without a border throws here, where getRow would answer null.
    EXPECT_THROW(legend.getBorder(0), Exception);
    legend.adoptBorder(std::make_unique<TPMXLegendBorder>());
    EXPECT_EQ(legend.getBorder(0)->getParent(), &legend);
    legend.clearborders();
    EXPECT_EQ(legend.bordersCount(), 0);
}

// ---------------------------------------------------------------------------
// Drawing onto an image.

class LegendDrawing : public ::testing::Test {
protected:
    // The pixel checks compare exact colours, so text smoothing is turned off before anything is
    // drawn; blended edge pixels would match no expected colour. The white fill makes every place
    // that is not drawn on recognisable.
    void SetUp() override
    {
        SetCanvasTextAntialiasing(false);
        image = QImage(340, 140, QImage::Format_RGB32);
        image.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&image);
        vc = std::make_unique<TPMXCanvasVC>(canvas.get());

        legend.setBackGroungColor(clSilver);
        legend.setBorderColor(clBlue);
        legend.setBorderThickness(1);
        legend.legendDrawer()->SetLayout(TRect(10, 10, 310, 110));
        yellow.SetColor(clYellow);
        legend.setDefaultTextSettings(&yellow);
        // Two rows of height 20 put the row tops at 11 and 32, with a one-pixel line between them
        // at y = 31.
        legend.addBlankRow(20, 2);
        for (int r = 0; r < 2; ++r) {
            legend.getRow(r)->adoptCell(std::make_unique<TPMXLegendCell>(QString(), 40));
            legend.getRow(r)->adoptCell(std::make_unique<TPMXLegendCell>(QString(), 60));
        }
    }
    // The visual context was built on the canvas and the canvas on the image, so they are released
    // in the reverse order while the image still exists. The smoothing switch is global and has to
    // be turned on again for later tests.
    void TearDown() override
    {
        vc.reset();
        canvas.reset();
        SetCanvasTextAntialiasing(true);
    }
    bool draw() { return legend.getDrawer(vtGanttGraph)->Draw(*vc); }
    // QRgb and TColor hold red and blue in opposite places, so the pixel is rebuilt through RGB
    // before it can be compared with a cl constant.
    TColor at(int x, int y) const
    {
        const QRgb c = image.pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
    // Pixels of `rect` whose colour differs from `color`.
    int otherThan(const TRect &rect, TColor color) const
    {
        // Right and bottom are left out, as in the cell rectangles, so a result of 0 means that
        // the whole cell has the one colour and the line beside it is not counted.
        int n = 0;
        for (int y = rect.Top; y < rect.Bottom; ++y)
            for (int x = rect.Left; x < rect.Right; ++x)
                n += at(x, y) != color;
        return n;
    }

    QImage image;
    std::unique_ptr<TCanvas> canvas;
    std::unique_ptr<TPMXCanvasVC> vc;
    TPMXLegend legend;
    TPMXTextSettings yellow;
};

TEST_F(LegendDrawing, BoxOutlineAndShadow)
{
    // Without rows only the box itself is drawn, so no cell or frame can cover the pixels checked
    // below.
    legend.clearRows();
    EXPECT_TRUE(draw());
    EXPECT_EQ(at(100, 50), clSilver);
    // The outline is black although the border colour is set to blue; that colour goes to the
    // frames around the cells.
    EXPECT_EQ(at(10, 50), clBlack);  // outline, left
    EXPECT_EQ(at(100, 10), clBlack); // outline, top
    // The shadow: columns 308-309 (the last one is the outline) and rows
    // 109-110, one of them below the box; nothing left of or above it.
    EXPECT_EQ(at(308, 50), clBlack);
    EXPECT_EQ(at(309, 50), clBlack);
    EXPECT_EQ(at(307, 50), clSilver);
    EXPECT_EQ(at(100, 108), clSilver);
    EXPECT_EQ(at(100, 109), clBlack);
    EXPECT_EQ(at(100, 110), clBlack);
    EXPECT_EQ(at(309, 110), clBlack);
    EXPECT_EQ(at(310, 50), clWhite);
    EXPECT_EQ(at(100, 111), clWhite);
    EXPECT_EQ(at(9, 50), clWhite);
    EXPECT_EQ(at(100, 9), clWhite);
}

TEST_F(LegendDrawing, CellsFilledAndFramed)
{
    EXPECT_TRUE(draw());
    // Row 0: cells (11, 11, 51, 31) and (52, 11, 111, 31).
    EXPECT_EQ(otherThan(TRect(11, 11, 51, 31), clYellow), 0);
    EXPECT_EQ(otherThan(TRect(52, 11, 111, 31), clYellow), 0);
    // Frames one pixel wide around each cell in the border colour.
    EXPECT_EQ(otherThan(TRect(10 + 1, 10, 51, 11), clBlue), 0);  // above cell 0
    EXPECT_EQ(otherThan(TRect(51, 11, 52, 31), clBlue), 0);      // between the cells
    EXPECT_EQ(otherThan(TRect(11, 31, 111, 32), clBlue), 0);     // gap to row 1
    EXPECT_EQ(at(112, 20), clSilver);                             // right of the row
    // Row 1 starts one gap below row 0.
    EXPECT_EQ(otherThan(TRect(11, 32, 51, 52), clYellow), 0);
    // Row 1 ends at 52 and its lower frame takes y = 52, so y = 53 is the first line that shows
    // the box again.
    EXPECT_EQ(at(30, 53), clSilver);
}

TEST_F(LegendDrawing, TextIsWrappedAndClippedToTheCell)
{
    // The text is far wider than the 40-pixel cell. The cell's own settings, red on white, take
    // the place of the legend's yellow, so red pixels can only come from this text.
    auto *cell = legend.getRow(0)->getCell(0);
    cell->SetText(QStringLiteral("WWWWWWWW WWWWWWWW WWWWWWWW"));
    TPMXTextSettings own;
    own.SetColor(clWhite);
    TFont f = *own.GetFont();
    f.Color = clRed;
    own.SetFont(f);
    cell->setTextSettings(&own);
    EXPECT_TRUE(draw());
    const TRect R(11, 11, 51, 31);
    int red = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x)
            red += at(x, y) == clRed;
    // The count only has to show that text was drawn; the exact number depends on the font.
    EXPECT_GT(red, 20);
    // The neighbour cell and the frame between them keep their colours.
    EXPECT_EQ(otherThan(TRect(51, 11, 52, 31), clBlue), 0);
    EXPECT_EQ(otherThan(TRect(52, 11, 111, 31), clYellow), 0);
    // Drawing leaves the broken lines in the arranger, and more than one of them proves that the
    // text was wrapped.
    EXPECT_GT(cell->TextArranger()->textLines.size(), 1);
}

TEST_F(LegendDrawing, OnDrawCellReplacesThePaintButNotTheFrame)
{
    struct Call {
        int row, cell;
        TRect rect;
    };
    std::vector<Call> calls;
    // The result decides who paints: true means the handler has dealt with the cell and the normal
    // fill and text are skipped, false leaves the cell to the legend. The frame is drawn either
    // way.
    legend.onDrawCell = [&](int row, int cell, TRect rect, TPMXVisualContext &) {
        calls.push_back({row, cell, rect});
        return true;
    };
    EXPECT_TRUE(draw());
    // Two rows of two cells give four calls, row by row and from left to right, so the first entry
    // is cell (0, 0) and the last is cell (1, 1).
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].row, 0);
    EXPECT_EQ(calls[0].cell, 0);
    EXPECT_EQ(calls[0].rect, TRect(11, 11, 51, 31));
    EXPECT_EQ(calls[3].row, 1);
    EXPECT_EQ(calls[3].cell, 1);
    EXPECT_EQ(calls[3].rect, TRect(52, 32, 111, 52));
    // Cells unpainted (the box shows), frames there.
    EXPECT_EQ(otherThan(TRect(11, 11, 51, 31), clSilver), 0);
    EXPECT_EQ(otherThan(TRect(52, 32, 111, 52), clSilver), 0);
    EXPECT_EQ(otherThan(TRect(51, 11, 52, 31), clBlue), 0);

    // A handler that paints only the first cell itself and declines the rest.
    image.fill(Qt::white);
    // Assigning again replaces the first handler, so calls gets no more entries from the second
    // drawing.
    legend.onDrawCell = [&](int row, int cell, TRect rect, TPMXVisualContext &v) {
        if (row == 0 && cell == 0) {
            v.FillArea(rect, clLime, bsSolid);
            return true;
        }
        return false;
    };
    EXPECT_TRUE(draw());
    EXPECT_EQ(otherThan(TRect(11, 11, 51, 31), clLime), 0);
    EXPECT_EQ(otherThan(TRect(52, 11, 111, 31), clYellow), 0);
}

TEST_F(LegendDrawing, BorderFrameIsCentredOnTheRangeEdge)
{
    // The arguments are start row, start cell, end row, end cell, thickness and colour. Both ends
    // belong to the range, so it covers all four cells here.
    legend.adoptBorder(std::make_unique<TPMXLegendBorder>(0, 0, 1, 1, 4, clRed));
    EXPECT_TRUE(draw());
    // The range runs from (11, 11) to (111, 52): the frame covers 2 pixels
    // outside and 2 inside each edge.
    for (int x : {9, 10, 11, 12})
        EXPECT_EQ(at(x, 30), clRed) << x;
    // The pixels just past the frame on either side prove its width is exactly 4. Column 8 is also
    // outside the box, which starts at 10, so the frame may reach beyond the box.
    EXPECT_EQ(at(8, 30), clWhite);
    EXPECT_EQ(at(13, 30), clYellow);
    for (int y : {9, 10, 11, 12})
        EXPECT_EQ(at(60, y), clRed) << y;
    for (int x : {109, 110, 111, 112})
        EXPECT_EQ(at(x, 40), clRed) << x;
    // The right edge 111 gives columns 109 to 112, and the bottom edge 52 gives rows 50 to 53, so
    // pixel 108 and row 49 still show the cell.
    EXPECT_EQ(at(108, 40), clYellow);
    for (int y : {50, 51, 52, 53})
        EXPECT_EQ(at(60, y), clRed) << y;
    EXPECT_EQ(at(60, 49), clYellow);
}

TEST_F(LegendDrawing, SettingsFallBackToTheLegend)
{
    TPMXLegendCell *cell = legend.getRow(0)->getCell(0);
    // The same pointer comes back, so the cell shares the legend's default settings and holds no
    // copy.
    EXPECT_EQ(cell->getTextSettings(), &yellow);
    // Without default settings the cell draws on the legend's background.
    legend.setDefaultTextSettings(nullptr);
    TPMXTextSettings *fallback = cell->getTextSettings();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetColor(), clSilver);
    EXPECT_TRUE(draw());
    EXPECT_EQ(otherThan(TRect(11, 11, 51, 31), clSilver), 0);

    // A cell, row or border without a parent cannot find its settings or its place, so drawing it
    // throws instead of being skipped silently.
    TPMXLegendCell loose;
    EXPECT_THROW(loose.getTextSettings(), Exception);
    EXPECT_THROW(loose.getDrawer(vtGanttGraph)->Draw(*vc), Exception);
    TpmxLegendRow orphan;
    EXPECT_THROW(orphan.getDrawer(vtGanttGraph)->Draw(*vc), Exception);
    TPMXLegendBorder border;
    EXPECT_THROW(border.getDrawer(vtGanttGraph)->Draw(*vc), Exception);
}

// ---------------------------------------------------------------------------
// Stored form.

class LegendStorage : public ::testing::Test {
protected:
    // The section keys are copied while the writer is still open, so a test can check which keys
    // each object stored after the writer is gone.
    void save(TPMXLegend &legend)
    {
        TPMXINIFIle out(path);
        TPMXEntityFactory fac{pmxPlanKinds()};
        out.beginSave();
        fac.saveObject(QStringLiteral("legend"), out, &legend);
        for (const QString &sec : out.ini().ReadSections())
            sections.insert(sec, out.ini().ReadSection(sec));
        out.flush();
    }
    // The factory and the reader are members, so they outlive this call while the test works with
    // the returned raw pointer. A second call replaces both. The result is null when the loaded
    // object is no legend.
    TPMXLegend *load()
    {
        factory = std::make_unique<TPMXEntityFactory>(pmxPlanKinds());
        media = std::make_unique<TPMXINIFIle>(path);
        return dynamic_cast<TPMXLegend *>(factory->loadObject(QStringLiteral("legend"), *media, nullptr));
    }
    // An unknown section gives an empty list, so an object that was not stored shows up as a
    // failed comparison.
    QStringList keys(const QString &section) { return sections.value(section); }

    QTemporaryDir dir;
    // Built from dir, which therefore has to be declared before it, as members are initialised in
    // the order of declaration.
    QString path = QDir(dir.path()).filePath(QStringLiteral("legend.ini"));
    QHash<QString, QStringList> sections;
    std::unique_ptr<TPMXEntityFactory> factory;
    std::unique_ptr<TPMXINIFIle> media;
};

TEST_F(LegendStorage, RoundTripKeepsTheLegend)
{
    // The defaults and the one cell's own settings differ in colour, so the test can tell after
    // loading which of the two a cell uses.
    TPMXTextSettings defaults;
    defaults.SetColor(clAqua);
    TFont f = *defaults.GetFont();
    f.Name = QStringLiteral("Tahoma");
    defaults.SetFont(f);
    TPMXTextSettings own;
    own.SetColor(clFuchsia);

    TPMXLegend legend;
    legend.setBackGroungColor(clSilver);
    legend.setBorderColor(clNavy);
    legend.setBorderThickness(2);
    legend.setDefaultTextSettings(&defaults);
    legend.addBlankRow(25, 2);
    TpmxLegendRow *r0 = legend.getRow(0);
    r0->setAlignment(raStretch);
    r0->setSplitAt(1);
    r0->adoptCell(std::make_unique<TPMXLegendCell>(QStringLiteral("Task"), 50));
    // The text holds a line break although an INI value takes one line, so the break has to
    // survive being stored.
    TPMXLegendCell *c01 = r0->adoptCell(std::make_unique<TPMXLegendCell>(QStringLiteral("two\r\nlines"), 70));
    c01->setTextSettings(&own);
    legend.getRow(1)->setAlignment(raCenter);
    legend.getRow(1)->adoptCell(std::make_unique<TPMXLegendCell>(QStringLiteral("Milestone"), 90));
    legend.adoptBorder(std::make_unique<TPMXLegendBorder>(0, 1, 1, 0, 3, clMaroon));
    save(legend);

    EXPECT_EQ(keys(QStringLiteral("legend")),
              (QStringList{"typeID", "background color", "rows#count", "rows#0", "rows#1", "borders#count",
                           "borders#0", "default cell settings", "border color", "border thickness"}));
    // Child objects are stored in sections named by their UID, and the parent lists them under
    // numbered keys after a count.
    const QString rowId = r0->getUID();
    EXPECT_EQ(keys(rowId), (QStringList{"typeID", "cells#count", "cells#0", "cells#1", "height", "alignment",
                                        "split at"}));
    // Only the cell with settings of its own writes a text settings key. The other cell leaves it
    // out, which is how it falls back to the legend's defaults after loading.
    EXPECT_EQ(keys(c01->getUID()), (QStringList{"typeID", "text", "width", "text settings"}));
    EXPECT_EQ(keys(r0->getCell(0)->getUID()), (QStringList{"typeID", "text", "width"}));
    EXPECT_EQ(keys(legend.getBorder(0)->getUID()),
              (QStringList{"typeID", "thickness", "color", "start row", "start cell", "end row", "end cell"}));

    TPMXLegend *back = load();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->backGroungColor(), clSilver);
    EXPECT_EQ(back->borderColor(), clNavy);
    EXPECT_EQ(back->borderThickness(), 2);
    ASSERT_NE(back->defaultTextSettings(), nullptr);
    EXPECT_EQ(back->defaultTextSettings()->GetColor(), clAqua);
    EXPECT_EQ(back->defaultTextSettings()->GetFont()->Name, QStringLiteral("Tahoma"));
    ASSERT_EQ(back->rowsCount(), 2);
    TpmxLegendRow *b0 = back->getRow(0);
    // Parents are checked because index, layout and settings lookups go through them; a child
    // loaded without its parent would throw at the first use.
    EXPECT_EQ(b0->getParent(), back);
    EXPECT_EQ(b0->height(), 25);
    EXPECT_EQ(b0->alignment(), raStretch);
    EXPECT_EQ(b0->splitAt(), 1);
    EXPECT_EQ(b0->rowIndex(), 0);
    EXPECT_EQ(back->getRow(1)->rowIndex(), 1);
    EXPECT_EQ(back->getRow(1)->alignment(), raCenter);
    ASSERT_EQ(b0->cellsCount(), 2);
    EXPECT_EQ(b0->getCell(0)->Text(), QStringLiteral("Task"));
    EXPECT_EQ(b0->getCell(0)->width(), 50);
    EXPECT_EQ(b0->getCell(0)->getParent(), b0);
    // Comparing pointers shows that the loaded cell uses the loaded legend's settings object and
    // not an equal copy.
    EXPECT_EQ(b0->getCell(0)->getTextSettings(), back->defaultTextSettings());
    EXPECT_EQ(b0->getCell(1)->Text(), QStringLiteral("two\r\nlines"));
    ASSERT_NE(b0->getCell(1)->ownTextSettings(), nullptr);
    EXPECT_EQ(b0->getCell(1)->getTextSettings()->GetColor(), clFuchsia);
    EXPECT_EQ(back->getRow(1)->getCell(0)->Text(), QStringLiteral("Milestone"));
    ASSERT_EQ(back->bordersCount(), 1);
    TPMXLegendBorder *bb = back->getBorder(0);
    EXPECT_EQ(bb->getParent(), back);
    EXPECT_EQ(bb->FStartRow, 0);
    // Start cell 1 and end cell 0 are kept as given; saving and loading do not sort the corners of
    // the range.
    EXPECT_EQ(bb->FStartCell, 1);
    EXPECT_EQ(bb->FEndRow, 1);
    EXPECT_EQ(bb->FEndCell, 0);
    EXPECT_EQ(bb->FThickness, 3);
    EXPECT_EQ(bb->FColor, clMaroon);

    // The loaded legend lays out as the saved one.
    legend.legendDrawer()->SetLayout(TRect(0, 0, 400, 100));
    // Both legends need the same box first, since the cell rectangles depend on it. Row 0 is
    // stretched with a split at 1 and row 1 is centred, so a lost alignment, split or width would
    // move a cell.
    back->legendDrawer()->SetLayout(TRect(0, 0, 400, 100));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < legend.getRow(r)->cellsCount(); ++c)
            EXPECT_EQ(back->getCellRect(r, c), legend.getCellRect(r, c)) << r << "," << c;
}

TEST_F(LegendStorage, ReaderDefaults)
{
    {
        // Written by hand with only type ids and links, so each remaining value has to come from
        // the reader. Section names such as R and C are free, as long as the links match them.
        TIniFile ini(path);
        ini.WriteString(QStringLiteral("legend"), QStringLiteral("typeID"), QStringLiteral("Legend"));
        ini.WriteString(QStringLiteral("legend"), QStringLiteral("rows#count"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("legend"), QStringLiteral("rows#0"), QStringLiteral("R"));
        ini.WriteString(QStringLiteral("legend"), QStringLiteral("borders#count"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("legend"), QStringLiteral("borders#0"), QStringLiteral("B"));
        ini.WriteString(QStringLiteral("R"), QStringLiteral("typeID"), QStringLiteral("Legend Row"));
        ini.WriteString(QStringLiteral("R"), QStringLiteral("cells#count"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("R"), QStringLiteral("cells#0"), QStringLiteral("C"));
        ini.WriteString(QStringLiteral("C"), QStringLiteral("typeID"), QStringLiteral("Legend Cell"));
        ini.WriteString(QStringLiteral("B"), QStringLiteral("typeID"), QStringLiteral("Custom Legend Border"));
        ini.UpdateFile();
    }
    TPMXLegend *back = load();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->backGroungColor(), TColor(0xE0E0E0));
    EXPECT_EQ(back->borderColor(), TColor(0x808080));
    EXPECT_EQ(back->borderThickness(), 1);
    EXPECT_EQ(back->defaultTextSettings(), nullptr);
    // A legend made at run time in place of a stored one looks the same.
    TPMXLegend fresh;
    // Called explicitly because the test wants a legend built in code to match one read from a
    // file with no colours or thickness.
    fresh.setStoredDefaults();
    EXPECT_EQ(fresh.backGroungColor(), back->backGroungColor());
    EXPECT_EQ(fresh.borderColor(), back->borderColor());
    EXPECT_EQ(fresh.borderThickness(), back->borderThickness());
    ASSERT_EQ(back->rowsCount(), 1);
    TpmxLegendRow *row = back->getRow(0);
    // A row without keys gets height 20, left alignment and no split, and a cell gets width 20, so
    // neither collapses to nothing.
    EXPECT_EQ(row->height(), 20);
    EXPECT_EQ(row->alignment(), raLeft);
    EXPECT_EQ(row->splitAt(), 0);
    ASSERT_EQ(row->cellsCount(), 1);
    EXPECT_EQ(row->getCell(0)->width(), 20);
    EXPECT_EQ(row->getCell(0)->Text(), QString());
    EXPECT_EQ(row->getCell(0)->ownTextSettings(), nullptr);
    ASSERT_EQ(back->bordersCount(), 1);
    const TPMXLegendBorder *b = back->getBorder(0);
    // The border's defaults are plain zeros, unlike those of the row and the cell.
    EXPECT_EQ(b->FThickness, 0);
    EXPECT_EQ(b->FColor, TColor(0));
    EXPECT_EQ(b->FEndCell, 0);
}

} // namespace
