#pragma once

#include "tarveno_export.h"
// Which of the five texts around a bar are drawn, on screen and on paper
// alike. Normally one document-wide instance that every halo shares.

#include "pmxGanttEntities.h"

// A plain construction leaves every flag False; the halo makes its own with
// all flags True, and the reader defaults each flag to True.
class TARVENO_EXPORT TPMXTextHaloSettings : public TPMXGanttObject {
    PMX_CLASS(TPMXTextHaloSettings)
    PMX_OWN_PERSISTENCE
public:
    TPMXTextHaloSettings();
    ~TPMXTextHaloSettings() override;

    bool PrintTextLeft() const { return FPrintTextLeft; }
    void setPrintTextLeft(bool Value) { FPrintTextLeft = Value; }
    bool PrintTextRight() const { return FPrintTextRight; }
    void setPrintTextRight(bool Value) { FPrintTextRight = Value; }
    bool PrintTextTop() const { return FPrintTextTop; }
    void setPrintTextTop(bool Value) { FPrintTextTop = Value; }
    bool PrintTextBottom() const { return FPrintTextBottom; }
    void setPrintTextBottom(bool Value) { FPrintTextBottom = Value; }
    bool PrintTextCenter() const { return FPrintTextCenter; }
    void setPrintTextCenter(bool Value) { FPrintTextCenter = Value; }

    // Keys in order: "typeID" = "Textual Halo Settings", "PrintTextLeft",
    // "PrintTextRight", "PrintTextTop", "PrintTextBottom", "PrintTextCenter".
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    bool FPrintTextRight = false;
    bool FPrintTextBottom = false;
    bool FPrintTextLeft = false;
    bool FPrintTextTop = false;
    bool FPrintTextCenter = false;
};

// Builds a plain settings object and reads the five flags, default True.
class TARVENO_EXPORT TPMXTextHaloSettingsPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Textual Halo Settings")
};
