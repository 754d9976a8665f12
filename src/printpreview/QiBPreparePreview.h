#pragma once

#include "tarveno_export.h"
// Print state: while a TQiBPreparePreview lives, the plan of the print
// preview's data source is set up for printing its current view (no
// scrolling, no tree offset, the table from x 0, no date lines, no
// selection or focus; the bar texts, legend, time scales and connections
// the options ask for; the printed time range; the table as wide as its
// visible columns, or zero when the table is not printed). The destructor
// puts every saved setting back, on every path: errors while restoring are
// swallowed, and a constructor that fails half-way restores what it had
// changed before the error reaches the caller. The row selection and the
// focus of rows and bars stay cleared.
//
// The options and the view must not change while the object lives (the
// restore reads them again). Spans do not nest. User-interface thread only.

#include "DateTime.h"

#include <set>

class TPMXTreeGrid;
class TQiBPrintContext;

class TARVENO_EXPORT TQiBPreparePreview {
public:
    explicit TQiBPreparePreview(TQiBPrintContext *PrintPreview);
    ~TQiBPreparePreview();
    TQiBPreparePreview(const TQiBPreparePreview &) = delete;
    TQiBPreparePreview &operator=(const TQiBPreparePreview &) = delete;

    TQiBPrintContext *PrintPreview = nullptr;
    std::set<int> treeColumnsVisible;
    int treeWidth = 0;
    int SavedTreeWidth = 0;
    bool SavedPrintTextLeft = false;
    bool SavedPrintTextRight = false;
    bool SavedPrintTextTop = false;
    bool SavedPrintTextBottom = false;
    bool SavedPrintTextCenter = false;
    bool SavedPrintTimeScaleUnder = false;
    bool SavedPrintLegend = false;
    tarveno::TDateTime SavedStartDate = 0.0;
    tarveno::TDateTime SavedEndDate = 0.0;
    int SavedCellWidth = 0;
    bool SavedDrawConnections = false;
    int SavedScrolledLines = 0;
    int SavedTreeStartX = 0;
    // Where the document draws the table's left edge (a chart control
    // sets it when it paints).
    int SavedDocStartX = 0;
    int SavedPertStartX = 0;
    int SavedPertStartY = 0;
    bool SavedDrawPertGrid = false;
    bool SavedVisibleDateLine = false;
    bool SavedVisibleDateLine2 = false;
    bool SavedVisibleCurDateLine = false;

    // The width print state gives a printed tree grid: its row-indicator
    // pane (which the print range leaves out at the table's left), its
    // visible columns as they are drawn (side by side, each sharing its
    // right grid line with the next) and the grip at the tree's right edge.
    // The chart begins right after it.
    static int printedTreeWidth(const TPMXTreeGrid &tree);

private:
    void enter();
    void restore() noexcept;

    // Which settings were saved, one bit a step (so a failed enter
    // restores only those).
    unsigned m_saved = 0;
    bool m_isGantt = false;
};
