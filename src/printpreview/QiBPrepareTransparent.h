#pragma once

#include "tarveno_export.h"
// The colours of a print without background: while a TQiBPrepareTransparent
// lives, the chart's background is white and its time scales white with
// black texts and lines (when the chart is printed), and the table's panes,
// rows and header are white with black header texts (when the table is
// printed), and the page has no background of its own (the options'
// bkIsImage off, bkColor white), so a print job that starts its pages after
// this one prints none. The destructor writes every saved colour back; it
// never throws.
// A constructor that fails half-way restores what it had changed.
//
// The options and the view must not change while the object lives: the
// restore evaluates the same two conditions again. The print job keeps one
// for its whole run. User-interface thread only.

#include "Color.h"

#include <vector>

class TQiBPrintContext;
class TPMXTreeRowSettings;

class TARVENO_EXPORT TQiBPrepareTransparent {
public:
    explicit TQiBPrepareTransparent(TQiBPrintContext *PrintPreview);
    ~TQiBPrepareTransparent();
    TQiBPrepareTransparent(const TQiBPrepareTransparent &) = delete;
    TQiBPrepareTransparent &operator=(const TQiBPrepareTransparent &) = delete;

    TQiBPrintContext *PrintPreview = nullptr;
    tarveno::TColor SavedBaseColor = tarveno::clNone;
    tarveno::TColor SavedUpperPaneColor = tarveno::clNone;
    tarveno::TColor SavedBkColor = tarveno::clNone;
    tarveno::TColor SavedSelectedRowColor = tarveno::clNone;
    tarveno::TColor SavedFocusedRowColor = tarveno::clNone;
    tarveno::TColor SavedGroupRowColor = tarveno::clNone;
    tarveno::TColor SavedHeaderBkColor = tarveno::clNone;
    tarveno::TColor SavedRowResizePaneColor = tarveno::clNone;
    std::vector<tarveno::TColor> SavedScaleColors;
    std::vector<tarveno::TColor> SavedScaleFontColors;
    std::vector<tarveno::TColor> SavedScaleLineColors;
    std::vector<tarveno::TColor> SavedRowColors;
    std::vector<tarveno::TColor> SavedRowGroupColors;
    std::vector<tarveno::TColor> SavedHeaderFontColors;
    bool SavedPageBkIsImage = false;
    tarveno::TColor SavedPageBkColor = tarveno::clWhite;

private:
    void apply();
    void restore() noexcept;
    bool chartPart() const;
    bool tablePart() const;

    bool m_pageSaved = false;
    bool m_chartSaved = false;
    bool m_tableSaved = false;
    // The row settings whose colours were saved, in row order (rows may
    // share one settings object; each is saved once).
    std::vector<TPMXTreeRowSettings *> m_rowSettings;
};
