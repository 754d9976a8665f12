#pragma once

#include "tarveno_export.h"
// A text element with a layout rectangle: the base of tree cells and legend
// cells.
//
// TPMXCell holds a text and a text arranger (owned: freed with the cell).
// TPMXCellDrawer holds the layout rectangle that the cell's owner assigns
// before drawing, and hit-tests against it with all four edges inside.

#include "Geometry.h"
#include "pmxGanttEntities.h"

#include <memory>

class TPMXTextArranger;

// The drawer of a cell: lays out and paints its text in the cell's rectangle.
class TARVENO_EXPORT TPMXCellDrawer : public TPMXDrawer {
public:
    explicit TPMXCellDrawer(TPMXGanttObject *Target = nullptr);
    ~TPMXCellDrawer() override;

    // Draws nothing; true.
    bool Draw(TPMXVisualContext &vc) override;
    // The target when x0 <= x <= x0 + width and y0 <= y <= y0 + height.
    TPMXGanttObject *locateObject(int x, int y) override;
    bool supportsHighlighting() override { return false; }

    void setLayout(int x, int y, int w, int h);
    void setLayout(const tarveno::TRect &rect);
    tarveno::TRect getLayout() const;

    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Published: "Text" (through SetText), "TextArranger" is not a published
// class and is reached through TextArranger()/SetTextArranger.
class TARVENO_EXPORT TPMXCell : public TPMXGanttObject {
    PMX_CLASS(TPMXCell)
    PMX_DRAWERS_WHEN_WANTED
public:
    // Empty text, no arranger, no persistence object, a TPMXCellDrawer
    // targeting the cell as the Gantt drawer.
    TPMXCell();
    ~TPMXCell() override;

    // Both only store the value (the arranger is owned from then on; the
    // one replaced is freed).
    virtual void SetTextArranger(std::unique_ptr<TPMXTextArranger> Value);
    virtual void SetText(const QString &Value);

    const QString &Text() const { return FText; }
    // The arranger; a kind that makes its arranger when it is first asked
    // for (arrangerWanted) makes it now.
    TPMXTextArranger *TextArranger() const
    {
        if (!FTextArranger)
            arrangerWanted();
        return FTextArranger.get();
    }
    // The Gantt drawer as a cell drawer (nullptr when it is not one).
    TPMXCellDrawer *cellDrawer() const;

protected:
    // Called when the arranger is asked for and there is none; the base
    // makes none.
    virtual void arrangerWanted() const {}

    std::unique_ptr<TPMXTextArranger> FTextArranger;
    QString FText;
};
