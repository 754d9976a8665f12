#pragma once

#include "tarveno_export.h"
// The column filter's user interface: the check list of a column's distinct
// texts (TPMXFilterCheckList, a Qt list with check boxes) and the editor
// that opens and closes it over the chart control
// (TPMXTreeHeaderFilterAreaEditor). Every change of a check mark rebuilds
// the tree's filter at once (TPMXTreeHeaderFilterArea::OnClickContent); the
// editor answers no operation: filtering leaves no undo entry.
//
// It is the filter area's editor (TPMXTreeHeaderFilterArea::DefaultEditor).

#include <QLineEdit>

#include "pmxObjectEditor.h"
#include "pmxTreeHeader.h"

#include <QListWidget>

// The check list; it belongs to its filter area (Qt parent ownership once it
// is shown on the chart control).
class TARVENO_EXPORT TPMXFilterCheckList : public QListWidget {
    Q_OBJECT
public:
    explicit TPMXFilterCheckList(TPMXTreeHeaderFilterArea *area);

    // Replaces the items (each with a check box) without reporting changes.
    void setItems(const QStringList &items, const std::vector<bool> &checked);
    QStringList items() const;
    std::vector<bool> checks() const;

    TPMXTreeHeaderFilterArea *area() const { return FArea; }

private:
    void checkChanged(QListWidgetItem *item);
    TPMXTreeHeaderFilterArea *FArea;
    bool FFilling = false;
};

class TARVENO_EXPORT TPMXTreeHeaderFilterAreaEditor : public TPMXObjectEditor {
public:
    // Opens the check list below the button: state 3, parent the chart
    // control, width the column's, right edge at the column's right edge,
    // items "Alles" and the distinct texts, the current filter's values
    // checked. No operation.
    std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) override;
    // Hides the list, state 1; none.
    std::unique_ptr<TPMXOperation> FinishEditing() override;
    bool IsModal() override { return false; }

    TPMXTreeHeaderFilterArea *FTarget = nullptr;
};
