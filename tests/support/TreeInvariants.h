#pragma once
// The pairing of tree rows and chart rows, checked, and a small plan with a
// tree grid to check it on.
//
// pmxCheckTreeInvariants answers "" when the tree and the Gantt table agree,
// otherwise the first thing that differs:
//   - the table holds as many rows as the tree numbers;
//   - tree row i (pre-order) has rowIndex i, and the tree's lookups by index
//     (findNodeByIndex, the grid's getRow) answer that row;
//   - chart row i has order i and, when the pair was marked with
//     pmxPairRows, is the chart row of tree row i;
//   - running numbers "i+1." and hierarchical numbers (parent's + position);
//   - each chart row's collapsed flag says whether an ancestor is collapsed,
//     and its selected, focused and hidden flags mirror the tree row's.
// Run it after every structural change (EXPECT_TREE_OK).
//
// TreePlan: a test document with a Gantt table and a tree grid (header,
// root node, default row and column settings, an indicator pane of the
// document's size) built in code. addColumn/addRow keep tree and table
// paired; every element made belongs to the plan's store.
//
// TTestTextCell / TTestTextCellType: an editable text column for tests (the
// framework's own text kinds come with the editable cell kinds): cells
// compare by text, the type owns a QLineEdit, and the cell's editor is a
// TPMXTreeCellEditor that fills and reads the line edit.

#include <QString>
#include <QStringList>

#include <memory>

#include "PlanFixture.h"
#include "pmxTreeCell.h"

class TPMXTreeGrid;
class TPMXTreeHeader;
class TPMXTreeHeaderCell;
class TPMXTreeNode;
class TPMXTreeRow;
class TPMXTreeRowSettings;
class TPMXTreeColSettings;

QString pmxCheckTreeInvariants(TPMXTreeNode *root, TPMXGanttTable *table, TPMXTreeGrid *grid = nullptr);
QString pmxCheckTreeInvariants(TPMXTreeGrid &grid);
// Marks tree row and chart row as a pair (the chart row's Data names the
// tree row), so that the checker can tell the rows apart.
void pmxPairRows(TPMXTreeRow *treeRow, TPMXGanttRow *chartRow);

#define EXPECT_TREE_OK(...) EXPECT_EQ(pmxCheckTreeInvariants(__VA_ARGS__).toStdString(), std::string())
#define ASSERT_TREE_OK(...) ASSERT_EQ(pmxCheckTreeInvariants(__VA_ARGS__).toStdString(), std::string())

// ---------------------------------------------------------------------------
class TTestTextCell : public TPMXTreeCell {
    PMX_CLASS(TTestTextCell)
public:
    bool lessThan(TPMXTreeCell *cell) override;
    std::unique_ptr<TPMXObjectEditorIntf> DefaultEditor() const override;
};

class TTestTextCellType : public TPMXTreeCellType {
    PMX_CLASS(TTestTextCellType)
public:
    // A hidden QLineEdit without parent as the control.
    TTestTextCellType();
    TClassPMXTreeCell TreeCellClass() const override { return pmxTreeCellClass<TTestTextCell>(); }
    bool canSort() const override { return true; }
    QLineEdit *edit() const;
};

class TTestTextCellEditor : public TPMXTreeCellEditor {
public:
    std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) override;
    std::unique_ptr<TPMXOperation> FinishEditing() override;
};

// ---------------------------------------------------------------------------
class TPMXTreeTestDocument : public TPMXTestDocument {
public:
    TPMXTreeGrid *GetTree() override { return tree; }
    // The tree grid answers the tree-row questions.
    IPMXTreeRows *treeRows() override;
    TPMXTreeGrid *tree = nullptr;
};

struct TreePlan {
    TreePlan();
    ~TreePlan();
    TreePlan(const TreePlan &) = delete;
    TreePlan &operator=(const TreePlan &) = delete;

    // A column at the end with its own settings (width), type and title.
    TPMXTreeHeaderCell *addColumn(TPMXTreeCellType *type, const QString &title = QString(), int width = 100);
    // A new row as the last child of `parent` (nullptr: the root), with the
    // given cell texts, and its chart row inserted at the paired index; the
    // rows are renumbered.
    TPMXTreeNode *addRow(TPMXTreeNode *parent, const QStringList &texts = {});
    // The node of row i.
    TPMXTreeNode *node(int i) const;
    TPMXTreeRow *row(int i) const;
    TPMXGanttRow *chartRow(int i) const;
    // Cell texts of column `col` in row order, joined by " ".
    QString columnTexts(int col) const;
    // The tree rows' first cell texts, in row order, joined by " ", read
    // through each chart row's pair mark (so it shows where chart rows went).
    QString chartOrder(int col) const;

    template <class T, class... A>
    T *make(A &&...args)
    {
        return store.make<T>(std::forward<A>(args)...);
    }

    std::unique_ptr<TPMXTreeTestDocument> doc;
    TPMXObjectStore store;
    TPMXTreeGrid *grid = nullptr;
    TPMXTreeHeader *header = nullptr;
    TPMXTreeNode *root = nullptr;
    TPMXTreeRowSettings *rowSettings = nullptr;
    TPMXTreeColSettings *colSettings = nullptr;
    TPMXGanttTable &table() { return doc->table(); }
};
