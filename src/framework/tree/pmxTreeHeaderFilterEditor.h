#pragma once

#include "tarveno_export.h"
// The column filter's editor: it opens the check list of a column's
// distinct texts (a check-list control of the editor factory, held by the
// filter area) over the chart control and closes it. Every change of a
// check mark rebuilds the tree's filter at once
// (TPMXTreeHeaderFilterArea::OnClickContent); the editor answers no
// operation: filtering leaves no undo entry.
//
// It is the filter area's editor (TPMXTreeHeaderFilterArea::DefaultEditor).

#include "pmxObjectEditor.h"
#include "pmxTreeHeader.h"

// The editor of a column's filter button: opens the check list of the column's
// values.
class TARVENO_EXPORT TPMXTreeHeaderFilterAreaEditor : public TPMXObjectEditor {
public:
    // Opens the check list below the button: state 3, parent the chart
    // control, width the column's, right edge at the column's right edge,
    // items "Alles" and the distinct texts, the current filter's values
    // checked. No operation; nothing without an editor factory.
    std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) override;
    // Hides the list, state 1; none.
    std::unique_ptr<TPMXOperation> FinishEditing() override;
    bool IsModal() override { return false; }

    TPMXTreeHeaderFilterArea *FTarget = nullptr;
};
