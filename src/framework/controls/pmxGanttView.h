#pragma once

#include "tarveno_export.h"
// The view of the Gantt chart. It draws the data source's document through
// the document's Gantt drawer (tree grid, table, connections, time scales)
// and, when printing, the legend; converts pixels to chart positions; scrolls
// the chart by whole periods; and owns the drag outline: the dotted
// rectangle that follows the pointer while a bar or a handle is dragged or
// resized, drawn over a saved copy of the area under it, and the conversion
// of its last place into a move operation.
//
// COORDINATES are those of the drawing context: the tree grid starts at the
// document's docStartX + treeStartX, the chart area at getColStartX(0) (the
// tree width), rows at the document's TableStartY.
//
// OUTLINE STATES: none (outlinedObject empty) and shown. showOutline enters
// shown for a bar or a handle whose processDragging is true; hideOutline and
// hideOutlineAndMove go back to none (hideOutlineAndMove leaves a handle's
// outline registered: the controller deals with handles and then calls
// hideOutline). Every change of a shown outline restores the area saved last
// and saves the area under the new outline before drawing it, so exactly one
// saved area exists. All outline operations draw on lastVC, the context of
// the last Draw, and do nothing (false / none) without it or without an
// outline.
//
// OWNERSHIP: the data source, lastVC and the outlined object are not owned.
// A caller that draws the view on a short-lived context (an export bitmap)
// must call forgetVC(vc) before the context goes.
//
// The outline sets its control's cursor through setScreenCursor (pmxView.h).

#include "Color.h"
#include "DateTime.h"
#include "pmxChartGrid.h"
#include "pmxGanttEntities.h"
#include "pmxView.h"

#include <utility>
#include <vector>

// Pixels by which a bar's outline lies outside the bar's rectangle on each
// side (2). An exported variable: the application may change it.
extern TARVENO_EXPORT std::int32_t shiftOutline;

class TPMXGanttDocument;
class TPMXGanttTable;

class TARVENO_EXPORT TPMXGanttView : public TPMXView {
    Q_OBJECT
public:
    // No data source, no context, no outline; vtGanttGraph; snapToCell off.
    explicit TPMXGanttView(QObject *parent = nullptr);
    ~TPMXGanttView() override;

    bool getSnapToCell() override { return FSnapToCell; }
    void setSnapToCell(bool Value) override { FSnapToCell = Value; }
    // True.
    bool GetIsGantt() override;
    void Draw(TPMXDataSource *ds, TPMXVisualContext &vc, bool PrintPreview) override;
    // Nothing without a data source (lastVC stays). Not printing: the
    // document's EndDate := Add(StartDate, (visible width - getColStartX(0))
    // div ColumnWidth + 1). Then the document's Gantt drawer; when printing
    // and the plan prints its legend, the legend (under the chart from
    // getColStartX(0) to the print range's right, or beside it in the last
    // MinWidth pixels of the print range). lastVC := &vc.
    void Draw(TPMXVisualContext &vc, bool PrintPreview) override;
    // StartDate := Add(StartDate, offset), at least 0.0, at least
    // LeftScrollLimit and at most RightScrollLimit - trunc(table width /
    // ColumnWidth) + 1 when the data source uses those limits. With an
    // outline shown it moves left by offset * ColumnWidth, the chart is
    // redrawn (buffered) on lastVC, the outline drawn again and the data
    // source's OnViewChanged fires with the view; without one the caller
    // repaints and fires the event. Nothing without a data source.
    void scroll(int offset) override;
    // The element under the point as the document's Gantt drawer finds it.
    TPMXGanttObject *locateDraggingObject(int x, int y) override;
    void setDataSource(TPMXDataSource *ds) override { dataSource = ds; }

    // A dragging handle: its getOutline, framed dotted green. A bar: its
    // getRect(StartDate) grown by shiftOutline, framed dotted black. Both
    // save the area first and set outlinedRect, firstOutline and
    // outlinedObject. Anything else: no outline.
    void showOutline(TPMXGanttObject *obj) override;
    // A handle: nextOutline(outlinedRect, shiftX, shiftY). A bar: moved by
    // (shiftX, shiftY) when relative, else its top-left corner put at
    // (shiftX, shiftY). Then shown (refused places in red, or filled
    // $9090ff for handles; accepted ones black / $90ff90).
    bool moveOutline(int shiftX, int shiftY, bool relative) override;
    // From the current outline: right end Right := max(Right + changeX,
    // Left), else Left := min(Left + changeX, Right); Bottom += changeY.
    bool resizeOutline(int changeX, int changeY, bool &right) override;
    // The insertion mark of a row drag in the tree grid (a black bar with a
    // grey line and an arrow head at XFrom). AInit: the first mark (nothing
    // to restore). Uses the saved area and outlinedRect without registering
    // an outlined object. Answers true.
    bool drawRowDragTargetLine(int y, int XFrom, int XTo, bool AInit) override;
    // From firstOutline: right end Right := max(first Right + sizeX, first
    // Left), else Left := min(first Left + sizeX, first Right); Bottom :=
    // max(first Top + 10, first Bottom + sizeY).
    bool setOutline(int sizeX, int sizeY, bool &right) override;
    // The end of a bar drag: restores the area; for an accepted place the
    // bar's unperformed moveTo(dropStart, row) to the row one pixel inside
    // the bar's top-left corner (image and text bars take the row offset
    // with the move). A refused place answers none; when the table snaps
    // bars together and the row exists, the move is performed at once (not
    // recorded) and the row left-aligned. An outlined handle answers none
    // and stays registered.
    std::unique_ptr<TPMXOperation> hideOutlineAndMove() override;
    // Where the outlined bar starts when it is dropped now. With snapToCell,
    // for a kind that lands on whole columns: the start of the column one
    // pixel inside the outline's top-left corner, rounded to the nearest
    // whole column (dropPlace). Otherwise the bar's own start moved by
    // columnsMoved of the distance its outline went since it was shown:
    // whole periods keep the bar's time of day, no pixel of the corner
    // becomes time, and a drag and its reverse give the dates back exactly.
    tarveno::TDateTime dropStart(TPMXGanttBar *bar, const TPMXColRow &place) const;
    // The columns a gesture moved an edge of a bar of `bar`'s kind by, when
    // it took the edge `pixels` far: the nearest whole number (halves to the
    // even one) for a kind that lands on whole columns, the exact fraction
    // for one that lands where it is dropped (a picture). 0 without a chart.
    double columnsMoved(int pixels, const TPMXGanttBar *bar) const;
    // For a bar's outline on a refused place while the table snaps bars
    // together: the move that hideOutlineAndMove would perform at once there,
    // not performed, so that a caller can perform and record it with the
    // chaining of the rows (one undo entry for the gesture); none otherwise.
    // The outline stays shown.
    std::unique_ptr<TPMXOperation> refusedSnapMove();
    // With an outline: restores the area, no outline, screen cursor
    // crDefault.
    void hideOutline() override;
    // outlinedRect := firstOutline, nothing drawn.
    void restoreOutline() override;
    // A shown outline drawn again at its place after the chart was drawn
    // anew under it (a control's paint in the middle of a gesture); nothing
    // to put back.
    void showOutlineAgain();

    // Pixel to chart position. Rows are counted from the first row shown
    // (scrolledLines); rows that are not visible or whose tree row is hidden
    // take no space; a point on a row's bottom edge belongs to the next
    // counted row (the bottom edge of the last one to the last one). Above
    // the rows or below the last one: (-1.0, -1). x := (x - getColStartX(0))
    // / ColumnWidth, rounded halves to even with snapToCell. `strict` has no
    // effect.
    TPMXColRow getColRow(int x, int y, bool strict) override;
    using TPMXView::getColRow;
    // As getColRow, except that below the last row the rows go on with the
    // last row's height (row index countRows or more, yoffset 0).
    TPMXColRow getColRowExtended(int x, int y, bool strict = false);
    // outlinedRect shrunk by shiftOutline on each side.
    tarveno::TRect getOutline() override;
    // Can the outline's place take the outlined bar: the bar's top-left
    // corner lies on a row of the table and no other bar of that row
    // (shadow bars aside) meets the dates from the bar's left to its right
    // edge there (each bar's overlap test; only that row's bars are asked,
    // as every kind answers for its own row, so a move costs one row). With
    // no outlined object the same test runs for the outline's place. Unless
    // the table snaps bars together the screen cursor becomes crNoDrop /
    // crDefault. An outlined handle is always accepted (the cursor is left
    // alone).
    bool acceptOutline() override;
    // Left: 0 without tree width, else the indicator pane's width; Top 0;
    // Right: Diff(StartOfNextPeriod(EndDate), StartOfPreviousPeriod(
    // StartDate)) * ColumnWidth + tree width; Bottom: the document's Height;
    // a legend printed beside the chart adds its MinWidth to Right and makes
    // Bottom at least its height.
    tarveno::TRect GetPrintRange() override;
    // GetPrintRange with the time scales above and no legend, its Left grown
    // by max(tree width - indicator pane width, 0).
    tarveno::TRect GetGraphPrintRange() override;
    // The legend a print draws under the chart (the document prints its
    // legend there), across in GetPrintRange's units: its box, from the
    // chart's left to the print range's right (left and right 0 when the
    // legend is not printed under the chart); its cells' left edges, from
    // the frame's line at their left, and right edges, where the next
    // cell's line begins, as they lie in a box from `left` to `right`;
    // and the box a print draws it in instead (equal left and right: its
    // own box), which a page painter sets while it draws a page.
    std::pair<int, int> printedLegendBox();
    std::vector<std::pair<int, int>> printedLegendCells(int left, int right);
    void setPrintedLegendAcross(int left, int right) { FLegendAcross = {left, right}; }
    std::pair<int, int> printedLegendAcross() const { return FLegendAcross; }

    // The chart grid as the plan stands now (the document's start date and
    // getColStartX(0), the table's ColumnWidth, the calendar): the one the
    // drawers draw with and every position here is read by.
    TPMXChartGrid grid() const;
    // The date at pixel column x: RealAdd(StartDate, (x - getColStartX(0)) /
    // ColumnWidth). 0.0 without a plan.
    tarveno::TDateTime getTime(int x);
    // Chains the bars of row ARow in time order (each after the first, unless
    // PreventLeftAlign, starts at its predecessor's end); placeholder bars
    // take no part. No operation is made.
    void LeftAlignAllBars(int ARow);
    // The same, and answers the change as a step for the undo/redo stack
    // (already done; undo takes it back), or none when no bar moved. The
    // controller records it with the gesture that snapped the bars.
    std::unique_ptr<TPMXOperation> leftAlignAllBarsRecorded(int ARow, TPMXDocumentSetup *doc);

    // lastVC forgets vc (and a shown outline is dropped without restoring)
    // when it is the context of the last Draw.
    void forgetVC(TPMXVisualContext *vc);

    // ---- state, read only ---------------------------------------------------------
    TPMXDataSource *DataSource() const { return dataSource; }
    TPMXVisualContext *LastVC() const { return lastVC; }
    TPMXGanttObject *OutlinedObject() const { return outlinedObject; }
    tarveno::TRect OutlinedRect() const { return outlinedRect; }
    tarveno::TRect FirstOutline() const { return firstOutline; }
    TPMXViewType ViewType() const { return FViewType; }

protected:
    // The data source's document and table; none when missing.
    TPMXGanttDocument *document() const;
    TPMXGanttTable *table() const;
    // The column and row one pixel inside the outlined bar's top-left
    // corner; snapToCell: the column rounded to a whole one.
    TPMXColRow dropPlace(bool snapToCell) const;
    // Whether a drop of `bar` lands on a whole column: SnapToCell, unless
    // the kind places itself freely (pictures that are not milestones).
    bool dropSnaps(const TPMXGanttBar *bar) const;
    // getColRow's answer with the column rounded when snapToCell.
    TPMXColRow colRowAt(int x, int y, bool snapToCell) const;
    // The shared display step of a changed outline; fromScroll: nothing to
    // restore.
    void displayOutline(bool fromScroll);
    // Saves the area under rect, then frames it dotted in `color`, and
    // registers obj with rect as its outline.
    void startOutline(TPMXGanttObject *obj, const tarveno::TRect &rect, tarveno::TColor color);
    // Puts back the area saved last / saves the area under rect; both tell
    // OnOutlineArea the part of lastVC they change (the one to put back
    // and the one drawn over next).
    void putBackArea();
    void keepArea(const tarveno::TRect &rect);
    void outlineAreaChanged(const tarveno::TRect &rect);
    // The legend's Gantt drawer draws in rect.
    void drawLegend(TPMXVisualContext &vc, const tarveno::TRect &rect);
    // Where a print draws the legend under the chart.
    tarveno::TRect legendUnderRect();

    TPMXDataSource *dataSource = nullptr;
    TPMXVisualContext *lastVC = nullptr;
    TPMXGanttObject *outlinedObject = nullptr;
    tarveno::TRect outlinedRect;
    tarveno::TRect firstOutline;
    TPMXViewType FViewType = vtGanttGraph;
    std::pair<int, int> FLegendAcross{0, 0};
    bool FSnapToCell = false;
    // The part of lastVC saved last, as told to OnOutlineArea.
    tarveno::TRect FKeptArea;
};
