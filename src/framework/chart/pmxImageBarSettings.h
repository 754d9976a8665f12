#pragma once

#include "tarveno_export.h"
// The look of picture bars and milestones: the frame's colour and
// thickness, which the drawers use, and a colour, a height and a picture
// file name kept for the application. The document holds one instance as
// the plan's picture-bar settings; a bar without its own uses that one.

#include "Color.h"
#include "pmxGanttEntities.h"

#include <cstdint>

// A plain construction leaves every field zero and imagefile empty.
class TARVENO_EXPORT TPMXImageBarSettings : public TPMXGanttObject {
    PMX_CLASS(TPMXImageBarSettings)
public:
    TPMXImageBarSettings();
    ~TPMXImageBarSettings() override;

    // Keys in order: "typeID" = "Image Bar Settings", "border thickness"
    // (integer), "bar height" (real), "border color", "bar color" (colours).
    // imagefile is not stored.
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    tarveno::TColor borderColor = 0;
    tarveno::TColor color = 0;
    std::int32_t borderThickness = 0;
    double height = 0.0;
    QString imagefile;
};

// Reads "border thickness" [0], "bar height" [0.0], "border color" and
// "bar color" [0]. A colour text that is no colour raises EConvertError
// and ends the load.
class TARVENO_EXPORT TPMXImageBarSettingsPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Image Bar Settings")
};
