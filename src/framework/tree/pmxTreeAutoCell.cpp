#include "pmxTreeAutoCell.h"
#include "pmxTreeAutoCellNumber.h"

#include "pmxGanttRow.h"
#include "pmxTreeRow.h"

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
    ds.setStrProperty(objID, QStringLiteral("typeID"), typeID());
}

QString TPMXTreeAutoCellType::calculateValue(TPMXGanttRow *)
{
    return QString();
}

bool TPMXTreeAutoCellType::lessThan(TPMXGanttRow *, TPMXGanttRow *)
{
    return false;
}

QString TPMXTreeAutoCellType::typeID() const
{
    return TPMXTreeAutoCellNumberPersistence::typeId();
}

// ---------------------------------------------------------------------------
// TPMXTreeAutoCell

PMX_PUBLISHED(TPMXTreeAutoCell, TPMXTreeCell, pmxProperty("row", &TPMXTreeAutoCell::rowIndex))

TPMXTreeAutoCell::TPMXTreeAutoCell()
{
    setDrawer(std::make_unique<TPMXTreeAutoCellDrawer>(this));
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
    return type->lessThan(a, b);
}

void TPMXTreeAutoCell::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    saveCommon(TPMXTreeAutoCellPersistence::typeId(), objID, ds, factory);
    ds.setStrProperty(objID, QStringLiteral("text"), FText);
}

// ---------------------------------------------------------------------------
// TPMXTreeAutoCellDrawer

TPMXTreeAutoCellDrawer::TPMXTreeAutoCellDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXTreeAutoCellDrawer::Draw(TPMXVisualContext &vc)
{
    if (auto *c = element()) {
        TPMXTreeAutoCellType *type = c->autoType();
        TPMXGanttRow *r = c->chartRow();
        c->SetText(type && r ? type->calculateValue(r) : QString());
    }
    return TPMXTreeCellDrawer::Draw(vc);
}

// ---------------------------------------------------------------------------
// TPMXTreeAutoCellPersistence

std::unique_ptr<TPMXTreeCell> TPMXTreeAutoCellPersistence::newCell()
{
    return std::make_unique<TPMXTreeAutoCell>();
}

PMX_DEFINE_PERSISTENCE(TPMXTreeAutoCellPersistence)
