/*
 * Writes and reads the look of picture bars as four plain values in one section, without child
 * objects, so the factory is not used. Writer and reader are tied together only by the key texts,
 * which must match exactly: a key spelled differently on one side would silently load as zero.
 */
#include "pmxImageBarSettings.h"

#include "pmxMedia.h"

PMX_DEFINE_PERSISTENCE(TPMXImageBarSettingsPersistence)

PMX_PUBLISHED(TPMXImageBarSettings, TPMXGanttObject)

TPMXImageBarSettings::TPMXImageBarSettings() = default;
TPMXImageBarSettings::~TPMXImageBarSettings() = default;

void TPMXImageBarSettings::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXImageBarSettingsPersistence::typeId());
    ds.setIntProperty(objID, QStringLiteral("border thickness"), borderThickness);
    ds.setRealProperty(objID, QStringLiteral("bar height"), height);
    ds.setColorProperty(objID, QStringLiteral("border color"), borderColor);
    ds.setColorProperty(objID, QStringLiteral("bar color"), color);
}

std::unique_ptr<TPMXGanttObject> TPMXImageBarSettingsPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                          TPMXEntityFactory &)
{
    // The unique_ptr frees the half-filled object when one of the colour reads raises.
    auto s = std::make_unique<TPMXImageBarSettings>();
    // The defaults equal the field initialisers in the header, so a section without these keys
    // loads like a newly constructed object.
    s->borderThickness = ds.readInt(objID, QStringLiteral("border thickness"), 0);
    s->height = ds.readReal(objID, QStringLiteral("bar height"), 0.0);
    // The colour read: an absent key (or an empty text) is colour 0, any
    // other text goes through StringToColor.
    s->borderColor = ds.readColor(objID, QStringLiteral("border color"), 0);
    s->color = ds.readColor(objID, QStringLiteral("bar color"), 0);
    return s;
}
