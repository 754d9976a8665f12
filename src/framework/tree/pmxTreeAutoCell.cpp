/*
 * Gives tree columns whose cells show text computed from the chart row of their tree row. When a
 * cell is painted, the drawer has the column's type calculate the text and stores it in the cell
 * before the ordinary cell painting runs. Sorting likewise passes from the cell to the type's
 * comparison of two chart rows. Saving computes the value anew and checks it against the one
 * remembered after loading, to choose between the new text and the text that was read.
 */
#include "pmxTreeAutoCell.h"
#include "pmxTreeAutoCellNumber.h"

#include "pmxGanttBar.h"
#include "pmxGanttRow.h"
#include "pmxTreeGrid.h"
#include "pmxTreeRow.h"

#include <algorithm>

using namespace tarveno;

// ---------------------------------------------------------------------------
// TPMXTreeAutoCellType

PMX_PUBLISHED(TPMXTreeAutoCellType, TPMXTreeCellType)

TPMXTreeAutoCellType::TPMXTreeAutoCellType() = default;
TPMXTreeAutoCellType::~TPMXTreeAutoCellType() = default;

TClassPMXTreeCell TPMXTreeAutoCellType::TreeCellClass() const
{
    return pmxTreeCellClass<TPMXTreeAutoCell>();
}

void TPMXTreeAutoCellType::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    // typeID() is virtual, so this one method stores the right id for derived kinds as well.
    ds.setStrProperty(objID, QStringLiteral("typeID"), typeID());
}

QString TPMXTreeAutoCellType::calculateValue(TPMXGanttRow *)
{
    return QString();
}

bool TPMXTreeAutoCellType::lessThan(TPMXGanttRow *, TPMXGanttRow *)
{
    // False in both directions makes every pair of rows a tie, so a kind that doesn't override
    // this leaves the order alone.
    return false;
}

QString TPMXTreeAutoCellType::typeID() const
{
    return TPMXTreeAutoCellNumberPersistence::typeId();
}

// Widens the span bar by bar: bars 10 to 12 and 8 to 11 give start 8 and end 12. When it returns
// false, start and end keep what the caller put in them.
bool TPMXTreeAutoCellType::barsSpan(const TPMXGanttRow *row, TDateTime &start, TDateTime &end)
{
    if (!row)
        return false;
    bool any = false;
    for (TPMXGanttBar *b : row->BarList()) {
        if (b->isPlaceholder())
            continue;
        // The first counted bar replaces the caller's values; taking the minimum with an initial
        // 0.0 would otherwise hide later starts.
        start = any ? std::min(start, b->getStartDate()) : b->getStartDate();
        end = any ? std::max(end, b->getEndDate()) : b->getEndDate();
        any = true;
    }
    return any;
}

// ---------------------------------------------------------------------------
// TPMXTreeAutoCell

PMX_PUBLISHED(TPMXTreeAutoCell, TPMXTreeCell, pmxProperty("row", &TPMXTreeAutoCell::rowIndex))

std::unique_ptr<TPMXDrawer> TPMXTreeAutoCell::newDrawer(TPMXViewType view) const
{
    // The drawer writes the computed text into the cell while painting, so it needs a non-const
    // pointer.
    auto *self = const_cast<TPMXTreeAutoCell *>(this);
    if (view == vtPertGraph)
        return nullptr;
    return std::make_unique<TPMXTreeAutoCellDrawer>(self);
}

TPMXTreeAutoCell::TPMXTreeAutoCell()
{
    setDrawerWhenWanted(vtGanttGraph);
}

TPMXTreeAutoCell::~TPMXTreeAutoCell() = default;

TClassPMXTreeCellType TPMXTreeAutoCell::DataTypeClass() const
{
    return nullptr;
}

int TPMXTreeAutoCell::rowIndex() const
{
    TPMXTreeRow *r = row();
    return r ? r->rowIndex() : -1;
}

TPMXGanttRow *TPMXTreeAutoCell::chartRow() const
{
    TPMXTreeRow *r = row();
    return r ? r->getRow() : nullptr;
}

TPMXTreeAutoCellType *TPMXTreeAutoCell::autoType() const
{
    // Gives nullptr for a missing type as well as for one of another family, so callers need just
    // one check.
    return dynamic_cast<TPMXTreeAutoCellType *>(FDataType);
}

bool TPMXTreeAutoCell::lessThan(TPMXTreeCell *cell)
{
    auto *other = dynamic_cast<TPMXTreeAutoCell *>(cell);
    TPMXTreeAutoCellType *type = autoType();
    if (!other || !type)
        return false;
    TPMXGanttRow *a = chartRow();
    TPMXGanttRow *b = other->chartRow();
    if (!a || !b)
        return false;
    // This cell's type judges both rows; the other cell's own type is not asked.
    return type->lessThan(a, b);
}

void TPMXTreeAutoCell::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    saveCommon(TPMXTreeAutoCellPersistence::typeId(), objID, ds, factory);
    // What the cell shows of the plan now, as its next paint computes it: the
    // text of its last paint may be older than an undo, a sort or a row that
    // was never drawn. A cell outside the tree's rows (a default one) keeps
    // its text.
    TPMXTreeAutoCellType *type = autoType();
    TPMXGanttRow *shown = type ? shownRow() : nullptr;
    if (!shown) {
        ds.setStrProperty(objID, QStringLiteral("text"), FText);
        return;
    }
    const QString value = type->calculateValue(shown);
    // Unchanged since the load: the text read then (another locale's date,
    // or none for a cell never painted before it was saved).
    const bool asLoaded = FLoadedValueKnown && value == FLoadedValue;
    // Say "A" was read while the value computed at load was "B": "A" is written as long as the
    // value is "B", "C" once it becomes "C", and "A" again after an undo.
    ds.setStrProperty(objID, QStringLiteral("text"), asLoaded ? FLoadedText : value);
}

void TPMXTreeAutoCell::noteLoaded()
{
    TPMXTreeAutoCellType *type = autoType();
    TPMXGanttRow *shown = type ? shownRow() : nullptr;
    // Keeps "empty value at load" apart from "no row at load"; without the flag, an empty value
    // now would match the default FLoadedValue and bring back the text read.
    FLoadedValueKnown = shown != nullptr;
    FLoadedValue = shown ? type->calculateValue(shown) : QString();
    // Mostly the text read: share its characters instead of holding a copy.
    if (FLoadedValue == FLoadedText)
        FLoadedValue = FLoadedText;
}

TPMXGanttRow *TPMXTreeAutoCell::shownRow() const
{
    TPMXTreeRow *r = row();
    TPMXTreeGrid *t = r ? tree() : nullptr;
    // Looking up the row's own index must lead back to the same row; this rules out rows that
    // merely carry an index without standing in the grid.
    return t && t->getRow(r->rowIndex()) == r ? chartRow() : nullptr;
}

// ---------------------------------------------------------------------------
// TPMXTreeAutoCellDrawer

TPMXTreeAutoCellDrawer::TPMXTreeAutoCellDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXTreeAutoCellDrawer::Draw(TPMXVisualContext &vc)
{
    if (auto *c = element()) {
        TPMXTreeAutoCellType *type = c->autoType();
        TPMXGanttRow *r = c->chartRow();
        // Without a type or a chart row the text is cleared, so nothing from an earlier paint
        // stays visible.
        c->SetText(type && r ? type->calculateValue(r) : QString());
    }
    return TPMXTreeCellDrawer::Draw(vc);
}

// ---------------------------------------------------------------------------
// TPMXTreeAutoCellPersistence

void TPMXTreeAutoCellPersistence::readValues(TPMXTreeAutoCell &cell, const QString &objID, IPMXMedia &ds,
                                            TPMXEntityFactory &)
{
    cell.setLoadedText(ds.readStr(objID, QStringLiteral("text"), QString()));
}

PMX_DEFINE_PERSISTENCE(TPMXTreeAutoCellPersistence)
PMX_DEFINE_OWN_PERSISTENCE(TPMXTreeAutoCell, TPMXTreeAutoCellPersistence)
