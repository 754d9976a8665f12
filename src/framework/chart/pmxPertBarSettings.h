#pragma once

#include "tarveno_export.h"
// The look of PERT nodes: box size, border, background colours and the
// colours of the progress strip. The Gantt table keeps the default settings
// that new nodes copy; every node holds its own copy.

#include "Color.h"
#include "pmxGanttEntities.h"

#include <cstdint>

// A plain construction leaves every field 0; the reader's defaults are those
// of a usable node (see TPMXPertBarSettingsPersistence).
class TARVENO_EXPORT TPMXPertBarSettings : public TPMXGanttObject {
    PMX_CLASS(TPMXPertBarSettings)
public:
    TPMXPertBarSettings();
    ~TPMXPertBarSettings() override;

    // Keys in order: "typeID" = "Pert Bar Settings", "border thickness",
    // "height", "width" (integers), "border color", "background color",
    // "background summary color", "progress bar color", "progress bar
    // finished color" (colours).
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    // Copies all eight fields; none changes nothing.
    virtual void Assign(const TPMXPertBarSettings *from);

    tarveno::TColor BorderColor() const { return FBorderColor; }
    void setBorderColor(tarveno::TColor value) { FBorderColor = value; }
    tarveno::TColor backGroundColor() const { return FBackGroundColor; }
    void setBackGroundColor(tarveno::TColor value) { FBackGroundColor = value; }
    tarveno::TColor BackgroundSummaryColor() const { return FBackgroundSummaryColor; }
    void setBackgroundSummaryColor(tarveno::TColor value) { FBackgroundSummaryColor = value; }
    tarveno::TColor ProgressBarColor() const { return FProgressBarColor; }
    void setProgressBarColor(tarveno::TColor value) { FProgressBarColor = value; }
    tarveno::TColor ProgressBarFinishedColor() const { return FProgressBarFinishedColor; }
    void setProgressBarFinishedColor(tarveno::TColor value) { FProgressBarFinishedColor = value; }
    int BorderThickness() const { return FBorderThickness; }
    void setBorderThickness(int value) { FBorderThickness = value; }
    // The size of the nodes that use the settings. A change (here or by
    // Assign) tells the first Gantt table up the parent chain that node
    // boxes changed (TPMXGanttTable::pertNodesChanged), as several nodes may
    // share one settings object.
    int height() const { return FHeight; }
    void setHeight(int value);
    int width() const { return FWidth; }
    void setWidth(int value);

    tarveno::TColor FBorderColor = 0;
    tarveno::TColor FBackGroundColor = 0;
    tarveno::TColor FBackgroundSummaryColor = 0;
    std::int32_t FBorderThickness = 0;
    tarveno::TColor FProgressBarFinishedColor = 0;
    tarveno::TColor FProgressBarColor = 0;

private:
    friend class TPMXPertBarSettingsPersistence;
    friend class TPMXGanttTable;  // prefetches the size when it reads every node
    void sizeChanged();

    std::int32_t FHeight = 0;
    std::int32_t FWidth = 0;
};

// Reads "border thickness" [2], "height" [100], "width" [200], "border
// color" [0], "background color" [$FFFFFF], "background summary color"
// [$FFFF], "progress bar color" [255], "progress bar finished color"
// [$8000].
class TARVENO_EXPORT TPMXPertBarSettingsPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Pert Bar Settings")
};
