/*
 * Turns the page background and the colours of the printed chart and table white, with black for
 * scale text, scale lines and header cells, for as long as the object lives. The constructor runs
 * apply, which works in three groups: page, chart and table. Each group saves its values first,
 * then sets its flag and only then changes anything, so restore knows which groups were reached.
 * restore asks chartPart and tablePart again, so the view and the print options behind them must
 * stay the same until the destructor has run.
 */
#include "QiBPrepareTransparent.h"

#include "QiBPrintContext.h"
#include "pmxGanttDocument.h"
#include "pmxGanttTable.h"
#include "pmxTextSettings.h"
#include "pmxTimeScale.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeRow.h"
#include "pmxTreeRowsResizePane.h"

#include <algorithm>
#include <unordered_set>

using namespace tarveno;

TQiBPrepareTransparent::TQiBPrepareTransparent(TQiBPrintContext *printPreview) : PrintPreview(printPreview)
{
    // The destructor does not run for an object whose constructor threw, so the colours changed so
    // far are put back here.
    try {
        apply();
    } catch (...) {
        restore();
        throw;
    }
}

TQiBPrepareTransparent::~TQiBPrepareTransparent()
{
    restore();
}

// A view other than the Gantt chart keeps its chart colours, whatever PrintGraph says.
bool TQiBPrepareTransparent::chartPart() const
{
    return PrintPreview->isGantt() && PrintPreview->PrintOptions().PrintGraph();
}

bool TQiBPrepareTransparent::tablePart() const
{
    return PrintPreview->PrintOptions().PrintTable();
}

void TQiBPrepareTransparent::apply()
{
    TPMXGanttDocument *doc = PrintPreview->document();
    if (!doc)
        return;
    // The page's own background, a picture or a colour, goes too; the pages
    // read it when the job starts them, after this.
    TQiBPrintOptions &o = PrintPreview->PrintOptions();
    SavedPageBkIsImage = o.bkIsImage;
    SavedPageBkColor = o.bkColor;
    m_pageSaved = true;
    o.bkIsImage = false;
    o.bkColor = clWhite;
    if (chartPart()) {
        TPMXGanttTable *table = doc->table();
        SavedBaseColor = table ? table->GetBaseColor() : clNone;
        // The three lists are filled in step, so index i means the same scale in each.
        for (int i = 0; i < doc->getScalesCount(); ++i) {
            TPMXTimeScale *s = doc->getTimeScale(i);
            SavedScaleColors.push_back(s->getColor());
            SavedScaleFontColors.push_back(s->getFontColor());
            SavedScaleLineColors.push_back(s->getLineColor());
        }
        // Set after the last read and before the first write: an error while saving leaves the
        // chart untouched, and one while whitening brings the saved colours back.
        m_chartSaved = true;
        if (table)
            table->SetBaseColor(clWhite);
        for (int i = 0; i < doc->getScalesCount(); ++i) {
            TPMXTimeScale *s = doc->getTimeScale(i);
            s->setColor(clWhite);
            s->setFontColor(clBlack);
            s->setLineColor(clBlack);
        }
    }
    if (tablePart()) {
        TPMXTreeGrid *tree = doc->tree();
        // Without a tree m_tableSaved stays false, and restore skips the table.
        if (!tree)
            return;
        SavedUpperPaneColor = tree->upperPaneColor();
        SavedBkColor = tree->bkColor();
        SavedSelectedRowColor = tree->selectedRowColor();
        SavedFocusedRowColor = tree->focusedRowColor();
        SavedGroupRowColor = tree->groupRowColor();
        SavedHeaderBkColor = tree->header() ? tree->header()->bkColor() : clNone;
        SavedRowResizePaneColor = tree->rowsResizePane() ? tree->rowsResizePane()->color() : clNone;
        // A row's cells paint with row settings of their own (a loaded
        // cell keeps the ones it was saved with): those turn white too.
        std::unordered_set<TPMXTreeRowSettings *> seen;
        // Records each settings object once, however many rows and cells point to it: 200 rows
        // sharing one object give one entry. m_rowSettings and the two colour lists grow together
        // and are read back by the same index. restore writes through these pointers, so the
        // settings objects must still exist when it runs.
        auto take = [&](TPMXTreeRowSettings *s) {
            if (!s || !seen.insert(s).second)
                return;
            m_rowSettings.push_back(s);
            SavedRowColors.push_back(s->Color());
            SavedRowGroupColors.push_back(s->groupColor());
        };
        for (int i = 0; i < tree->rowsCount(); ++i) {
            TPMXTreeRow *row = tree->getRow(i);
            if (!row)
                continue;
            take(row->settings());
            for (int k = 0; k < row->cellsCount(); ++k)
                if (TPMXTreeCell *cell = row->getCell(k)) {
                    take(cell->RowSettings());
                    if (TPMXTreeTextSettings *text = cell->treeTextSettings())
                        take(text->RowSettings);
                }
        }
        if (TPMXTreeHeader *h = tree->header())
            for (int i = 0; i < h->countCells(); ++i)
                SavedHeaderFontColors.push_back(h->getHeaderCell(i)->color());
        m_tableSaved = true;

        tree->setUpperPaneColor(clWhite);
        tree->setBkColor(clWhite);
        tree->setSelectedRowColor(clWhite);
        tree->setFocusedRowColor(clWhite);
        tree->setGroupRowColor(clWhite);
        if (TPMXTreeHeader *h = tree->header()) {
            h->setBkColor(clWhite);
            for (int i = 0; i < h->countCells(); ++i)
                h->getHeaderCell(i)->setColor(clBlack);
        }
        if (TPMXTreeRowsResizePane *p = tree->rowsResizePane())
            p->setColor(clWhite);
        // Done after the whole collection, so the saved row colours were all read before any of
        // them turned white.
        for (TPMXTreeRowSettings *s : m_rowSettings) {
            s->setColor(clWhite);
            s->setGroupColor(clWhite);
        }
    }
}

// Runs from the destructor and while a constructor error is on its way to the caller, so nothing
// may be thrown from here; errors end in the empty catch.
void TQiBPrepareTransparent::restore() noexcept
{
    try {
        if (m_pageSaved) {
            TQiBPrintOptions &o = PrintPreview->PrintOptions();
            o.bkIsImage = SavedPageBkIsImage;
            o.bkColor = SavedPageBkColor;
        }
        TPMXGanttDocument *doc = PrintPreview->document();
        if (!doc)
            return;
        if (m_chartSaved && chartPart()) {
            if (TPMXGanttTable *table = doc->table())
                table->SetBaseColor(SavedBaseColor);
            // The smaller count keeps the index valid on both sides: with 3 scales saved and 2
            // present now, only the first 2 are written.
            const int n = std::min(doc->getScalesCount(), int(SavedScaleColors.size()));
            for (int i = 0; i < n; ++i) {
                TPMXTimeScale *s = doc->getTimeScale(i);
                s->setColor(SavedScaleColors[std::size_t(i)]);
                s->setFontColor(SavedScaleFontColors[std::size_t(i)]);
                s->setLineColor(SavedScaleLineColors[std::size_t(i)]);
            }
        }
        if (m_tableSaved && tablePart()) {
            if (TPMXTreeGrid *tree = doc->tree()) {
                tree->setUpperPaneColor(SavedUpperPaneColor);
                tree->setBkColor(SavedBkColor);
                tree->setSelectedRowColor(SavedSelectedRowColor);
                tree->setFocusedRowColor(SavedFocusedRowColor);
                tree->setGroupRowColor(SavedGroupRowColor);
                if (TPMXTreeHeader *h = tree->header()) {
                    h->setBkColor(SavedHeaderBkColor);
                    const int n = std::min(h->countCells(), int(SavedHeaderFontColors.size()));
                    for (int i = 0; i < n; ++i)
                        h->getHeaderCell(i)->setColor(SavedHeaderFontColors[std::size_t(i)]);
                }
                if (TPMXTreeRowsResizePane *p = tree->rowsResizePane())
                    p->setColor(SavedRowResizePaneColor);
                // Goes by the stored pointers rather than by the rows, so the present order of the
                // rows plays no part.
                for (std::size_t i = 0; i < m_rowSettings.size(); ++i) {
                    m_rowSettings[i]->setColor(SavedRowColors[i]);
                    m_rowSettings[i]->setGroupColor(SavedRowGroupColors[i]);
                }
            }
        }
    } catch (...) {
    }
    // With the flags cleared, a further call would put nothing back a second time.
    m_pageSaved = m_chartSaved = m_tableSaved = false;
}
