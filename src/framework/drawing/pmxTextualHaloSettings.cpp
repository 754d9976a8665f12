/*
 * Writes the five print flags of the halo settings to the media and reads them back, each under a
 * key of its own. Saving and loading meet only in the key strings, so a key changed on one side
 * alone makes that flag load as its default.
 */
#include "pmxTextualHaloSettings.h"

#include "pmxMedia.h"

PMX_DEFINE_PERSISTENCE(TPMXTextHaloSettingsPersistence)
PMX_DEFINE_OWN_PERSISTENCE(TPMXTextHaloSettings, TPMXTextHaloSettingsPersistence)

PMX_PUBLISHED(TPMXTextHaloSettings, TPMXGanttObject)

TPMXTextHaloSettings::TPMXTextHaloSettings() = default;
TPMXTextHaloSettings::~TPMXTextHaloSettings() = default;

void TPMXTextHaloSettings::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXTextHaloSettingsPersistence::typeId());
    ds.setBoolProperty(objID, QStringLiteral("PrintTextLeft"), FPrintTextLeft);
    ds.setBoolProperty(objID, QStringLiteral("PrintTextRight"), FPrintTextRight);
    ds.setBoolProperty(objID, QStringLiteral("PrintTextTop"), FPrintTextTop);
    ds.setBoolProperty(objID, QStringLiteral("PrintTextBottom"), FPrintTextBottom);
    ds.setBoolProperty(objID, QStringLiteral("PrintTextCenter"), FPrintTextCenter);
}

std::unique_ptr<TPMXGanttObject> TPMXTextHaloSettingsPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                          TPMXEntityFactory &)
{
    auto hs = std::make_unique<TPMXTextHaloSettings>();
    // The True passed here matters because a freshly built object has each flag False. A section
    // that lacks "PrintTextLeft" therefore loads with the left text switched on, while a stored
    // False stays False.
    hs->FPrintTextLeft = ds.readBool(objID, QStringLiteral("PrintTextLeft"), true);
    hs->FPrintTextRight = ds.readBool(objID, QStringLiteral("PrintTextRight"), true);
    hs->FPrintTextTop = ds.readBool(objID, QStringLiteral("PrintTextTop"), true);
    hs->FPrintTextBottom = ds.readBool(objID, QStringLiteral("PrintTextBottom"), true);
    hs->FPrintTextCenter = ds.readBool(objID, QStringLiteral("PrintTextCenter"), true);
    return hs;
}
