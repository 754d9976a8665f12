#pragma once

#include "tarveno_export.h"
// The look of progress bars: strip height, fill and frame colour. The
// document holds one instance as the plan's progress-bar settings; a bar
// without its own settings draws with that one (shared, not copied).
// Published: Height, Color, borderColor.

#include "Color.h"
#include "pmxGanttEntities.h"

#include <cstdint>

class TARVENO_EXPORT TPMXProgressBarSettings : public TPMXGanttObject {
    PMX_CLASS(TPMXProgressBarSettings)
public:
    // Height 8, colour $8000 (green), border colour 0 (black).
    TPMXProgressBarSettings();
    ~TPMXProgressBarSettings() override;

    // Keys in order: "typeID" = "Progress Bar Settings", "bar height",
    // "bar color", "border color" (colours).
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    // Copies border colour, colour and height; none changes nothing.
    virtual void Assign(const TPMXProgressBarSettings *from);

    int GetHeight() const { return FHeight; }
    void SetHeight(int value) { FHeight = value; }
    tarveno::TColor GetColor() const { return FColor; }
    void SetColor(tarveno::TColor value) { FColor = value; }

    tarveno::TColor getBorderColor() const { return FBorderColor; }
    void setBorderColor(tarveno::TColor value) { FBorderColor = value; }

    tarveno::TColor FColor = 0x8000;
    tarveno::TColor FBorderColor = 0;
    std::int32_t FHeight = 8;
};

// Reads "bar height" [8], "bar color" [$8000] and "border color" [0].
class TARVENO_EXPORT TPMXProgressBarSettingsPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Progress Bar Settings")
};
