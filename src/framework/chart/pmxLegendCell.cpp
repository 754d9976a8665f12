#include "pmxLegendCell.h"

#include "pmxLegend.h"
#include "pmxLegendRow.h"
#include "pmxMedia.h"
#include "pmxTextArranger.h"
#include "pmxTextSettings.h"
#include "pmxVisualContext.h"

using namespace tarveno;

PMX_PUBLISHED(TPMXLegendCell, TPMXCell, pmxProperty("width", &TPMXLegendCell::FWidth, &TPMXLegendCell::FWidth),
              pmxProperty("textSettings", &TPMXLegendCell::getTextSettings, &TPMXLegendCell::setTextSettings))

PMX_DEFINE_PERSISTENCE(TPMXLegendCellPersistence)

namespace {

[[noreturn]] void assertionFailed(int line)
{
    throw Exception(QStringLiteral("Assertion failed (pmxLegendCell.cpp, line %1)").arg(line));
}

} // namespace

// ---------------------------------------------------------------------------
// TPMXLegendCellDrawer

TPMXLegendCellDrawer::TPMXLegendCellDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXLegendCellDrawer::Draw(TPMXVisualContext &vc)
{
    auto *cell = element();
    if (!cell || !cell->getParent())
        assertionFailed(__LINE__);
    TPMXTextSettings *ts = cell->getTextSettings();
    if (!ts)
        return true;
    if (!cell->TextArranger())
        cell->SetTextArranger(std::make_unique<TPMXTextArranger>(nullptr));
    TPMXTextArranger &arranger = *cell->TextArranger();
    arranger.setTextSettings(ts);
    const TRect R = getLayout();
    vc.FillArea(R, ts->GetColor(), bsSolid);
    arranger.wordWrapText(cell->Text(), width, true);
    vc.SetClipRect(R);
    arranger.drawText(vc, R, true, ts->GetFont() ? ts->GetFont()->Color : clDefault);
    vc.ResetClipRect();
    return true;
}

// ---------------------------------------------------------------------------
// TPMXLegendCell

TPMXLegendCell::TPMXLegendCell()
{
    setDrawer(std::make_unique<TPMXLegendCellDrawer>(this));
    SetTextArranger(std::make_unique<TPMXTextArranger>(nullptr));
}

TPMXLegendCell::TPMXLegendCell(const QString &text, int width) : TPMXLegendCell()
{
    SetText(text);
    FWidth = width;
}

TPMXLegendCell::~TPMXLegendCell() = default;

TPMXLegend *TPMXLegendCell::legend() const
{
    auto *row = dynamic_cast<TpmxLegendRow *>(getParent());
    return row ? row->legend() : nullptr;
}

TPMXTextSettings *TPMXLegendCell::getTextSettings()
{
    if (!getParent())
        assertionFailed(__LINE__);
    if (FTextSettings)
        return FTextSettings;
    TPMXLegend *l = legend();
    if (!l)
        return nullptr;
    if (TPMXTextSettings *d = l->defaultTextSettings())
        return d;
    return l->fallbackTextSettings();
}

void TPMXLegendCell::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXLegendCellPersistence::typeId());
    ds.setStrProperty(objID, QStringLiteral("text"), FText);
    ds.setIntProperty(objID, QStringLiteral("width"), FWidth);
    if (FTextSettings) {
        const QString id = FTextSettings->getUID();
        ds.setStrProperty(objID, QStringLiteral("text settings"), id);
        FTextSettings->doSave(id, ds, factory);
    }
}

// ---------------------------------------------------------------------------
// TPMXLegendCellPersistence

std::unique_ptr<TPMXGanttObject> TPMXLegendCellPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                    TPMXEntityFactory &factory)
{
    auto cell = std::make_unique<TPMXLegendCell>();
    cell->SetText(ds.readStr(objID, QStringLiteral("text"), QString()));
    cell->FWidth = ds.readBoundedInt(objID, QStringLiteral("width"), 20, 0, 32767);
    cell->FTextSettings = loadChildAs<TPMXTextSettings>(QStringLiteral("text settings"), ds, factory, cell.get());
    return cell;
}
