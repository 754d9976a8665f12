/*
 * Holds, copies and stores the height and the two colours that progress bars are drawn with.
 * doSave and doLoad meet only through the key names, so a key changed in one must change in the
 * other, or the saved value is not found again.
 */
#include "pmxProgressBarSettings.h"

#include "pmxMedia.h"

PMX_DEFINE_PERSISTENCE(TPMXProgressBarSettingsPersistence)

PMX_PUBLISHED(TPMXProgressBarSettings, TPMXGanttObject,
              pmxProperty("Height", &TPMXProgressBarSettings::GetHeight, &TPMXProgressBarSettings::SetHeight),
              pmxProperty("Color", &TPMXProgressBarSettings::GetColor, &TPMXProgressBarSettings::SetColor),
              pmxProperty("borderColor", &TPMXProgressBarSettings::FBorderColor))

TPMXProgressBarSettings::TPMXProgressBarSettings() = default;
TPMXProgressBarSettings::~TPMXProgressBarSettings() = default;

void TPMXProgressBarSettings::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXProgressBarSettingsPersistence::typeId());
    ds.setIntProperty(objID, QStringLiteral("bar height"), FHeight);
    ds.setColorProperty(objID, QStringLiteral("bar color"), FColor);
    ds.setColorProperty(objID, QStringLiteral("border color"), FBorderColor);
}

// Copies the values and keeps no link to the source, so a later change there does not show here.
void TPMXProgressBarSettings::Assign(const TPMXProgressBarSettings *from)
{
    if (!from)
        return;
    FBorderColor = from->FBorderColor;
    FColor = from->FColor;
    FHeight = from->FHeight;
}

std::unique_ptr<TPMXGanttObject> TPMXProgressBarSettingsPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                             TPMXEntityFactory &)
{
    auto s = std::make_unique<TPMXProgressBarSettings>();
    // The fallbacks 8, $8000 and 0 repeat the member defaults, so a plan without these keys loads
    // like freshly made settings. Only the height is read with limits.
    s->FHeight = ds.readBoundedInt(objID, QStringLiteral("bar height"), 8, 0, 32767);
    s->FColor = ds.readColor(objID, QStringLiteral("bar color"), 0x8000);
    s->FBorderColor = ds.readColor(objID, QStringLiteral("border color"), 0);
    return s;
}
