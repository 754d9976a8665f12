#include "pmxLegendBorder.h"

#include "pmxLegend.h"
#include "pmxMedia.h"
#include "pmxVisualContext.h"

using namespace tarveno;

PMX_PUBLISHED(TPMXLegendBorder, TPMXCell,
              pmxProperty("thickness", &TPMXLegendBorder::FThickness, &TPMXLegendBorder::FThickness),
              pmxProperty("color", &TPMXLegendBorder::FColor, &TPMXLegendBorder::FColor),
              pmxProperty("startRow", &TPMXLegendBorder::FStartRow, &TPMXLegendBorder::FStartRow),
              pmxProperty("startCell", &TPMXLegendBorder::FStartCell, &TPMXLegendBorder::FStartCell),
              pmxProperty("endRow", &TPMXLegendBorder::FEndRow, &TPMXLegendBorder::FEndRow),
              pmxProperty("endCell", &TPMXLegendBorder::FEndCell, &TPMXLegendBorder::FEndCell))

PMX_DEFINE_PERSISTENCE(TPMXLegendBorderPersistence)

namespace {

[[noreturn]] void assertionFailed(int line)
{
    throw Exception(QStringLiteral("Assertion failed (pmxLegendBorder.cpp, line %1)").arg(line));
}

} // namespace

// ---------------------------------------------------------------------------
// TPMXLegendBorderDrawer

TPMXLegendBorderDrawer::TPMXLegendBorderDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXLegendBorderDrawer::Draw(TPMXVisualContext &vc)
{
    auto *border = element();
    TPMXLegend *legend = border ? border->legend() : nullptr;
    if (!legend)
        assertionFailed(__LINE__);
    const TRect r1 = legend->getCellRect(border->FStartRow, border->FStartCell);
    const TRect r2 = legend->getCellRect(border->FEndRow, border->FEndCell);
    const int t = border->FThickness;
    // Centred on the range's edge: half outside, half inside.
    const TRect outer(r1.Left - t / 2, r1.Top - t / 2, r2.Right + t / 2, r2.Bottom + t / 2);
    const TRect inner(outer.Left + t, outer.Top + t, outer.Right - t, outer.Bottom - t);
    setLayout(outer);
    if (t > 0)
        vc.fillBounds(outer, inner, border->FColor, bsSolid);
    return true;
}

// ---------------------------------------------------------------------------
// TPMXLegendBorder

TPMXLegendBorder::TPMXLegendBorder()
{
    setDrawer(std::make_unique<TPMXLegendBorderDrawer>(this));
}

TPMXLegendBorder::TPMXLegendBorder(int startRow, int startCell, int endRow, int endCell, int thickness, TColor color)
    : TPMXLegendBorder()
{
    FStartRow = startRow;
    FStartCell = startCell;
    FEndRow = endRow;
    FEndCell = endCell;
    FThickness = thickness;
    FColor = color;
}

TPMXLegendBorder::~TPMXLegendBorder() = default;

TPMXLegend *TPMXLegendBorder::legend() const
{
    return dynamic_cast<TPMXLegend *>(getParent());
}

void TPMXLegendBorder::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXLegendBorderPersistence::typeId());
    ds.setIntProperty(objID, QStringLiteral("thickness"), FThickness);
    ds.setColorProperty(objID, QStringLiteral("color"), FColor);
    ds.setIntProperty(objID, QStringLiteral("start row"), FStartRow);
    ds.setIntProperty(objID, QStringLiteral("start cell"), FStartCell);
    ds.setIntProperty(objID, QStringLiteral("end row"), FEndRow);
    ds.setIntProperty(objID, QStringLiteral("end cell"), FEndCell);
}

// ---------------------------------------------------------------------------
// TPMXLegendBorderPersistence

std::unique_ptr<TPMXGanttObject> TPMXLegendBorderPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                      TPMXEntityFactory &)
{
    auto border = std::make_unique<TPMXLegendBorder>();
    border->FThickness = ds.readInt(objID, QStringLiteral("thickness"), 0);
    border->FColor = ds.readColor(objID, QStringLiteral("color"), 0);
    border->FStartRow = ds.readInt(objID, QStringLiteral("start row"), 0);
    border->FStartCell = ds.readInt(objID, QStringLiteral("start cell"), 0);
    border->FEndRow = ds.readInt(objID, QStringLiteral("end row"), 0);
    border->FEndCell = ds.readInt(objID, QStringLiteral("end cell"), 0);
    return border;
}
