#pragma once

#include "tarveno_export.h"
// The document-wide look of bar connections: whether the Gantt view draws
// them, and their colours by link type and while highlighted. One instance
// per plan (the document's "connection settings").

#include "Color.h"
#include "pmxGanttEntities.h"

#include <cstdint>

// A plain construction leaves every field 0 / False (connections hidden,
// black); the reader shows them and highlights in red.
class TARVENO_EXPORT TPMXConnectionSettings : public TPMXGanttObject {
    PMX_CLASS(TPMXConnectionSettings)
public:
    TPMXConnectionSettings();
    ~TPMXConnectionSettings() override;

    // Keys in order: "typeID" = "Connection Settings", "show connections",
    // "colorSS", "colorSF", "colorFS", "colorFF", "colorHighLighted".
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    // By the bits of a link type (bit 1: origin at its start, bit 0: target
    // at its start): both SS, bit 1 only SF, bit 0 only FS, neither FF.
    tarveno::TColor getColor(std::int32_t connType) const;

    bool showConnections() const { return FShowConnections; }
    void setShowConnections(bool value) { FShowConnections = value; }
    tarveno::TColor colorSS() const { return FColorSS; }
    void setColorSS(tarveno::TColor value) { FColorSS = value; }
    tarveno::TColor colorSF() const { return FColorSF; }
    void setColorSF(tarveno::TColor value) { FColorSF = value; }
    tarveno::TColor colorFS() const { return FColorFS; }
    void setColorFS(tarveno::TColor value) { FColorFS = value; }
    tarveno::TColor colorFF() const { return FColorFF; }
    void setColorFF(tarveno::TColor value) { FColorFF = value; }
    tarveno::TColor colorHighlighted() const { return FColorHighlighted; }
    void setColorHighlighted(tarveno::TColor value) { FColorHighlighted = value; }

    bool FShowConnections = false;
    tarveno::TColor FColorSS = 0;
    tarveno::TColor FColorSF = 0;
    tarveno::TColor FColorFS = 0;
    tarveno::TColor FColorFF = 0;
    tarveno::TColor FColorHighlighted = 0;
};

// Builds a plain settings object and reads "show connections" [True], the
// four type colours [0] and "colorHighLighted" [255, red].
class TARVENO_EXPORT TPMXConnectionSettingsPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Connection Settings")
};
