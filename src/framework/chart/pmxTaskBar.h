#pragma once

#include "tarveno_export.h"
// Task bars: the main bar kind of the chart, and their appearance settings.
//
// A task bar holds its length as an effective duration, the working time
// between start and end in the document's calendar; the end date is derived
// from start and effective duration and cached in FendDate (0: not derived
// yet). FEffectiveDuration <= 0 means "not derived yet" (the constructor
// sets -1). Reading the end through getEndDate fills the cache; everything
// in this unit that needs the end (resize, overlap, operations) reads it
// that way, so a bar that was never painted has its real end.
//
// The lock blocks setStartDate, setEndDate, setEffectiveDuration, Resize and
// moves (the move a locked bar answers keeps it in place, pmxBarOperations.h);
// it does not block setPeriod (a move operation built by the data source
// moves a locked bar).
//
// OWNERSHIP: the settings a task bar's constructor makes, and those that
// GetSettings makes when the bar has none, are held by the bar; settings
// given through SetSettings or loaded belong to their store or caller. The
// same holds for the goodie of TPMXTaskBarSettings.

#include "Color.h"
#include "pmxGanttBar.h"

#include <memory>

class TPMXEffectiveRun;
class TPMXVisualGoodie;

// ---------------------------------------------------------------------------
// TPMXTaskBarSettings: colours, frame and band height of task bars, and the
// body's fill (the goodie). The document holds one instance as the plan's
// task-bar settings; every task bar holds its own. Published: Height,
// BorderColor, Color, BorderThickness, ProgressColor, visualGoodie
// (read-only).
class TARVENO_EXPORT TPMXTaskBarSettings : public TPMXGanttObject {
    PMX_CLASS(TPMXTaskBarSettings)
    PMX_OWN_PERSISTENCE
public:
    // Every value 0 and a new goodie with its own defaults.
    TPMXTaskBarSettings();
    ~TPMXTaskBarSettings() override;

    // "typeID", "border thickness", "bar height", "border color", "bar
    // color", "progress color", and "goodie" followed by the goodie's section.
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    // Copies border colour, colour, progress colour, border thickness and
    // height, then lets the own goodie Assign the other's goodie.
    virtual void Assign(TPMXTaskBarSettings *from);

    int GetHeight() const { return FHeight; }
    void SetHeight(int value) { FHeight = value; }
    tarveno::TColor GetBorderColor() const { return FBorderColor; }
    void SetBorderColor(tarveno::TColor value) { FBorderColor = value; }
    tarveno::TColor GetColor() const { return FColor; }
    void SetColor(tarveno::TColor value) { FColor = value; }
    int GetBorderThickness() const { return FBorderThickness; }
    void SetBorderThickness(int value) { FBorderThickness = value; }
    tarveno::TColor GetProgressColor() const { return FProgressColor; }
    void SetProgressColor(tarveno::TColor value) { FProgressColor = value; }
    TPMXVisualGoodie *visualGoodie() const { return FVisualGoodie; }
    // The goodie in use (loading puts the stored one here; none is allowed).
    void setVisualGoodie(TPMXVisualGoodie *value) { FVisualGoodie = value; }

    tarveno::TColor FBorderColor = 0;
    tarveno::TColor FColor = 0;
    tarveno::TColor FProgressColor = 0;
    std::int32_t FBorderThickness = 0;
    std::int32_t FHeight = 0;

private:
    friend class TPMXTaskBarSettingsPersistence;
    TPMXVisualGoodie *FVisualGoodie = nullptr;
    std::unique_ptr<TPMXVisualGoodie> FOwnGoodie;
};

// ---------------------------------------------------------------------------
// TPMXTaskBar
class TARVENO_EXPORT TPMXTaskBar : public TPMXGanttBar {
    PMX_CLASS(TPMXTaskBar)
    PMX_DRAWERS_WHEN_WANTED
    PMX_OWN_PERSISTENCE
public:
    // The bar base constructor, FendDate = endDate unchanged (0 leaves the end
    // to be derived), a TPMXTaskBarDrawer, new own settings (blue gradient
    // body, height 18, black frame 1), a TPMXTaskBarPersistence, not fixed,
    // not locked, effective duration -1 (not derived).
    TPMXTaskBar(tarveno::TDateTime startDate, tarveno::TDateTime endDate, int row);
    ~TPMXTaskBar() override;

    // ---- overrides, in slot order ------------------------------------------
    // The keys of a stored task bar ("typeID" "Task Bar", "settings", "text
    // halo", "start date", "end date", "left buffer time", "right buffer
    // time", "effective duration", "Fixed", "progress").
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    // Refused (false) when locked or dc = dr = 0; otherwise the base rule on
    // the stored dates (end derived first), then the effective duration is
    // derived from the new dates.
    bool Resize(double dc, int dr, bool right) override;
    // getStartDate <= date < getEndDate and row = getRow.
    bool occupies(tarveno::TDateTime date, int row) override;
    tarveno::TRect getRect(tarveno::TDateTime startDate) override;
    tarveno::TDateTime getStartDate() override;
    // Fills the end-date cache from start and effective duration when it is
    // empty and the bar has a parent; 0 for a bar without parent and end.
    tarveno::TDateTime getEndDate() override;
    // Unless locked: FendDate = d, then the effective duration derived.
    void setEndDate(tarveno::TDateTime d) override;
    bool inRow(int row) override;
    // False for a progress-bar candidate (class or tag 'P') and for shadow
    // bars; otherwise the base test.
    bool overlap(tarveno::TDateTime startDate, tarveno::TDateTime endDate, int row, TPMXGanttBar *candidate) override;
    // Stores the start and empties the end-date cache (endDate unused; the
    // lock is not consulted): the effective duration stays.
    void setPeriod(tarveno::TDateTime startDate, tarveno::TDateTime endDate) override;
    bool isSummarizable() override { return true; }
    bool durationDerived() const override { return FEffectiveDuration > 0; }
    bool acceptConnections() override { return true; }
    // Drawn with tag 'T' (progress bars may overlap it).
    std::int32_t drawingTag() const override { return 'T'; }
    tarveno::TDateTime getEffectiveDuration() override;
    // getEffectiveDuration, for what it derives.
    void deriveEffectiveDuration() override { getEffectiveDuration(); }
    // True: progress bars lie in the strip below.
    bool inTaskBand() const override { return true; }
    // Unless locked: stores Value and empties the end-date cache.
    void setEffectiveDuration(const tarveno::TDateTime &Value) override;
    // Unless locked: stores the start and empties the end-date cache.
    void setStartDate(const tarveno::TDateTime &Value) override;
    // Unless locked: the stored dates and the effective duration between them.
    bool restorePeriod(tarveno::TDateTime startDate, tarveno::TDateTime endDate) override;

    // Exchanges the bar with the last bar of its row's list (painted on top).
    void BringToFront();

    // ---- properties ----------------------------------------------------------
    int getProgress() const { return FProgress; }
    // Clamped to 0 .. 100.
    void SetProgress(int a);
    bool Locked() const { return FLocked; }
    void setLocked(bool value) { FLocked = value; }
    bool fixed() const { return FFixed; }
    void setFixed(bool value) { FFixed = value; }
    // The bar's settings; a bar without any gets its own copy of the
    // document's task-bar settings first.
    TPMXTaskBarSettings *GetSettings();
    // Stores the reference (none allowed); the caller or store keeps it.
    void SetSettings(TPMXTaskBarSettings *Value);
    // The settings as stored (none possible), without making any.
    TPMXTaskBarSettings *storedSettings() const { return FSettings; }
    // The critical path's results; a calculation that is due runs first
    // (TPMXGanttTable::invalidateCriticalPath).
    bool criticalElement() const { return settled().FCriticalElement; }
    void setCriticalElement(bool value) { FCriticalElement = value; }
    tarveno::TDateTime ESTime() const { return settled().FESTime; }
    void setESTime(tarveno::TDateTime value) { FESTime = value; }
    tarveno::TDateTime LFTime() const { return settled().FLFTime; }
    void setLFTime(tarveno::TDateTime value) { FLFTime = value; }
    tarveno::TDateTime getLBTime() const { return settled().FLBTime; }
    void setLBTime(tarveno::TDateTime value) { FLBTime = value; }
    tarveno::TDateTime GBTime() const { return settled().FGBTime; }
    void setGBTime(tarveno::TDateTime value) { FGBTime = value; }
    // FLFTime - getDuration.
    tarveno::TDateTime getLSTime();
    // getDuration + FESTime.
    tarveno::TDateTime getEFTime();
    // addEffective(getStartDate, getEffectiveDuration, false), anew each time.
    tarveno::TDateTime getEffectiveEnd();
    // findFirstEffective(FstartDate).
    tarveno::TDateTime getEffectiveStart();
    // The same four with the calendar's answers taken from `run` where it
    // is a run of the bar's own calendar (pmxEffectiveRun.h): the same
    // results and the same values kept, found faster when many bars are
    // asked in a row. A bar of a derived kind answers through its own
    // overrides, as without the run.
    tarveno::TDateTime getEffectiveDuration(TPMXEffectiveRun &run);
    tarveno::TDateTime getEndDate(TPMXEffectiveRun &run);
    tarveno::TDateTime getEffectiveEnd(TPMXEffectiveRun &run);
    tarveno::TDateTime getEffectiveStart(TPMXEffectiveRun &run);
    tarveno::TDateTime bufferTimeLeft() const { return FBufferTimeLeft; }
    void setBufferTimeLeft(tarveno::TDateTime value) { FBufferTimeLeft = value; }
    tarveno::TDateTime bufferTimeRight() const { return FBufferTimeRight; }
    void setBufferTimeRight(tarveno::TDateTime value) { FBufferTimeRight = value; }
    // The stored effective duration (<= 0: not derived), without deriving it.
    tarveno::TDateTime storedEffectiveDuration() const { return FEffectiveDuration; }

    bool FLocked = false;
    bool FFixed = false;
    std::int32_t FProgress = 0;
    bool FCriticalElement = false;
    tarveno::TDateTime FESTime = 0.0;
    tarveno::TDateTime FLFTime = 0.0;
    tarveno::TDateTime FLBTime = 0.0;
    tarveno::TDateTime FGBTime = 0.0;
    tarveno::TDateTime FEffectiveDuration = -1.0;
    tarveno::TDateTime FBufferTimeLeft = 0.0;
    tarveno::TDateTime FBufferTimeRight = 0.0;

    // Empties the end-date cache, deriving the effective duration first when
    // it was never derived (the length would be lost with the end): what a
    // move does to the bar once its operation is built.
    void keepDurationAndDropEnd();

private:
    friend class TPMXTaskBarPersistence;
    // Tells the table when the bar is left without an effective duration.
    void noteDuration();
    // This bar, after its table's due critical path was calculated.
    const TPMXTaskBar &settled() const;
    // getEffectiveDuration and getEndDate of this class, with the answers of
    // `run` where it is a run of the bar's calendar (none: the calendar's).
    tarveno::TDateTime deriveEffectiveDuration(TPMXEffectiveRun *run);
    tarveno::TDateTime deriveEndDate(TPMXEffectiveRun *run);
    // Whether the bar is of this class itself (no overrides to go through).
    bool plainKind() const;

    TPMXTaskBarSettings *FSettings = nullptr;
    std::unique_ptr<TPMXTaskBarSettings> FOwnSettings;
};

// ---------------------------------------------------------------------------
// TPMXTaskBarDrawer: band centred in the row with a frame, the goodie's body
// (sliced into working stretches when the table draws bars sliced), the
// non-working time brightened, the progress strip, the fixed label of a
// locked bar, and the text halo.
class TARVENO_EXPORT TPMXTaskBarDrawer : public TPMXDrawerOf<TPMXTaskBar, TPMXGanttBarDrawer> {
public:
    explicit TPMXTaskBarDrawer(TPMXGanttObject *Target = nullptr);
    using TPMXGanttBarDrawer::getRect;

    bool Draw(TPMXVisualContext &vc) override;
    bool supportsHighlighting() override { return true; }
    // The row band narrowed to the settings' height, centred (half rounded
    // to even).
    tarveno::TRect getRect(tarveno::TDateTime relativeStart) override;

    // Rebuilds the goodie's slices: the bar's working stretches inside the
    // document's range (+/- 2 days), inset by a pixels (day and hour modes).
    void gettimeslices(int a);
    // Brightens the non-working time inside the body (day and hour modes).
    void emphasizeExceptions(TPMXVisualContext &vc);
    // x of a date: getColStartX(0) + trunc(colW * RealDiff(x, document start)).
    int getCoords(tarveno::TDateTime x);

    // The inside of the frame of the last painting (narrowed to the progress
    // strip by the painting).
    tarveno::TRect inner;
};

// ---------------------------------------------------------------------------
// The stored form of a task bar: reads and writes its keys.
class TARVENO_EXPORT TPMXTaskBarPersistence : public TPMXGanttBarPersistence {
public:
    std::unique_ptr<TPMXGanttBar> doLoadBar(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Task Bar")
};

// The stored form of task bar settings: reads and writes their keys.
class TARVENO_EXPORT TPMXTaskBarSettingsPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Task Bar Settings")
};
