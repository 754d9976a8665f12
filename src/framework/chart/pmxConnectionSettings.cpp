/*
 * Picks the colour of a connection from its link type, and carries the connection settings to and
 * from a plan's storage. doSave writes the flag and the five colours under one object ID, and
 * doLoad reads them into a new object by the same keys, so a key changed in one must change in the
 * other. getColor chooses among the four type colours only; the highlight colour is read through
 * its own getter.
 */
#include "pmxConnectionSettings.h"

#include "pmxMedia.h"

using namespace tarveno;

PMX_DEFINE_PERSISTENCE(TPMXConnectionSettingsPersistence)

// showConnections is read only: the application switches connections with
// the document's DrawConnections; the stored flag is the plan's.
PMX_PUBLISHED(TPMXConnectionSettings, TPMXGanttObject,
              pmxProperty("showConnections", &TPMXConnectionSettings::showConnections),
              pmxProperty("colorSS", &TPMXConnectionSettings::colorSS, &TPMXConnectionSettings::setColorSS),
              pmxProperty("colorSF", &TPMXConnectionSettings::colorSF, &TPMXConnectionSettings::setColorSF),
              pmxProperty("colorFS", &TPMXConnectionSettings::colorFS, &TPMXConnectionSettings::setColorFS),
              pmxProperty("colorFF", &TPMXConnectionSettings::colorFF, &TPMXConnectionSettings::setColorFF),
              pmxProperty("colorHighlighted", &TPMXConnectionSettings::colorHighlighted,
                          &TPMXConnectionSettings::setColorHighlighted))

TPMXConnectionSettings::TPMXConnectionSettings() = default;
TPMXConnectionSettings::~TPMXConnectionSettings() = default;

// Only the two low bits count, so every value gets a colour: 2 gives SF, 1 gives FS, 0 gives FF,
// and 6 gives SF like 2.
TColor TPMXConnectionSettings::getColor(std::int32_t connType) const
{
    const bool originStart = (connType & 2) != 0;
    const bool targetStart = (connType & 1) != 0;
    // Both bits must be tested first: a type of 3 would otherwise stop at the next test and come
    // out as SF.
    if (originStart && targetStart)
        return FColorSS;
    if (originStart)
        return FColorSF;
    if (targetStart)
        return FColorFS;
    return FColorFF;
}

void TPMXConnectionSettings::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXConnectionSettingsPersistence::typeId());
    ds.setBoolProperty(objID, QStringLiteral("show connections"), FShowConnections);
    ds.setColorProperty(objID, QStringLiteral("colorSS"), FColorSS);
    ds.setColorProperty(objID, QStringLiteral("colorSF"), FColorSF);
    ds.setColorProperty(objID, QStringLiteral("colorFS"), FColorFS);
    ds.setColorProperty(objID, QStringLiteral("colorFF"), FColorFF);
    // The stored key has a capital L, unlike the published property "colorHighlighted"; doLoad
    // asks for this spelling.
    ds.setColorProperty(objID, QStringLiteral("colorHighLighted"), FColorHighlighted);
}

std::unique_ptr<TPMXGanttObject> TPMXConnectionSettingsPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                            TPMXEntityFactory &)
{
    auto s = std::make_unique<TPMXConnectionSettings>();
    // The fallback here is true although a new object starts with false, so settings stored
    // without this key show their connections.
    s->FShowConnections = ds.readBool(objID, QStringLiteral("show connections"), true);
    s->FColorSS = ds.readColor(objID, QStringLiteral("colorSS"), 0);
    s->FColorSF = ds.readColor(objID, QStringLiteral("colorSF"), 0);
    s->FColorFS = ds.readColor(objID, QStringLiteral("colorFS"), 0);
    s->FColorFF = ds.readColor(objID, QStringLiteral("colorFF"), 0);
    s->FColorHighlighted = ds.readColor(objID, QStringLiteral("colorHighLighted"), 255);
    return s;
}
