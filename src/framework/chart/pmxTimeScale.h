#pragma once

#include "tarveno_export.h"
// Time scales: bands of period labels above the chart (and, when the
// document asks for it, a second time under the rows).
//
// A scale labels the periods of its own time mode, kept a fixed number of
// steps (FRelativeTM) coarser than the calendar's mode. The document owns
// the list of scales, places them (scaleStartY / scaleStartUnderY) and calls
// Update with the calendar's mode whenever that changes.
//
// Stored keys (own section): "typeID" = "Time Scale", "scale height",
// "font size", "font color", "base color", "line color", "relative time
// mode". The mode, the format, ShowDates and scaleOrder are not stored; a
// loaded scale has tmNone until the document's UpdateTimeScales.
//
// OWNERSHIP: a scale owns its drawer; the scale itself belongs to the
// document's object store like every element.

#include "Color.h"
#include "DateTime.h"
#include "Geometry.h"
#include "pmxDrawerOf.h"
#include "pmxCalendar.h"
#include "pmxGanttEntities.h"
#include "pmxTimeMode.h"

#include <QString>
#include <cstdint>
#include <memory>

class TPMXChartGrid;
class TPMXTimeScaleDrawer;

// A rectangle with unrounded edges (x positions of periods).
struct TARVENO_EXPORT TDoubleRect {
    double Top = 0;
    double Left = 0;
    double Right = 0;
    double Bottom = 0;
};

class TARVENO_EXPORT TPMXTimeScale : public TPMXTimeModeObject {
    PMX_CLASS(TPMXTimeScale)
public:
    // Mode tmNone, offset -1 (not set), format tmfNone; makes the drawer.
    TPMXTimeScale();
    // As above, then the parent, then SetTimeMode(TimeMode).
    TPMXTimeScale(TPMXTimeMode TimeMode, TPMXGanttObject *Parent);
    ~TPMXTimeScale() override;

    // Moves the mode and the relative offset together by the same number of
    // steps; refused (nothing changes) when the offset would become
    // negative. A mode above tmDecade becomes tmNone. The format becomes the
    // mode's default.
    void SetTimeMode(TPMXTimeMode TM) override;
    // Brings the scale to the calendar's mode MainTM (see the top of this
    // file). An offset not yet set (< 0) is taken from the current mode; the
    // format always becomes the default of the resulting mode.
    void Update(TPMXTimeMode MainTM);
    using TPMXTimeModeObject::PeriodToString;
    // The label of Date's period in the scale's mode and format.
    QString PeriodToString(tarveno::TDateTime Date) const;

    // Only a value > 0 is taken.
    void SetHeight(std::int32_t AHeight);
    // A value > 0 becomes the font size; then the height follows the font:
    // Round(1.2 * the drawer's getFontSize), also when the value was refused.
    void SetFontSize(std::int32_t AValue);

    // Writes the stored keys into section objID (the scale's own id).
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    // The drawer the constructor made (the scale keeps no other).
    TPMXTimeScaleDrawer *drawer() const { return FScaleDrawer; }

    // Accessors of the published properties.
    std::int32_t getHeight() const { return scaleHeight; }
    std::int32_t getFontSize() const { return fontSize; }
    tarveno::TColor getColor() const { return baseColor; }
    void setColor(tarveno::TColor c) { baseColor = c; }
    tarveno::TColor getFontColor() const { return FfontColor; }
    void setFontColor(tarveno::TColor c) { FfontColor = c; }
    tarveno::TColor getLineColor() const { return FlineColor; }
    void setLineColor(tarveno::TColor c) { FlineColor = c; }
    TPMXTimeFormat getTimeFormat() const { return FTimeFormat; }
    void setTimeFormat(TPMXTimeFormat f) { FTimeFormat = f; }
    bool getShowDates() const { return FShowDates; }
    void setShowDates(bool v) { FShowDates = v; }
    std::int32_t getScaleOrder() const { return FScaleOrder; }
    void setScaleOrder(std::int32_t v) { FScaleOrder = v; }
    std::int32_t getRelativeTM() const { return FRelativeTM; }
    void setRelativeTM(std::int32_t v) { FRelativeTM = v; }

    std::int32_t FRelativeTM = -1;
    TPMXTimeFormat FTimeFormat = tmfNone;
    std::int32_t FScaleOrder = 0;
    tarveno::TColor baseColor = 0;
    std::int32_t scaleHeight = 14;
    std::int32_t fontSize = 7;
    tarveno::TColor FfontColor = 0xFFFFFF;
    tarveno::TColor FlineColor = 0xFFFFFF;
    bool FShowDates = true;
    // Set by the application on one scale: that scale reports the number of
    // periods it labelled to the calendar (FColumnsPainted).
    bool IsFirstTimeScale = false;

private:
    TPMXTimeScaleDrawer *FScaleDrawer = nullptr;
};

// Paints one scale: the band's background, then for every period from the
// document's start date up to its end date a separator line and the label,
// centred in the period, moved into the visible part of a period cut by the
// clip edge when the widest label fits there, and drawn at the largest font
// size (down to 2) at which the widest label fits the period.
//
// Only periods that meet the clipping area are looked at: a draw costs the
// labels it shows, however long the date range, and the periods are reached
// from the chart grid, not walked from the start date. The widest label,
// which sets the font size of every period, is taken over all periods from
// the start to the end date when there are at most kWidestOverTheWholeRange
// of them, and kept until the dates, mode, format, font size or the first
// label change (print pages share one walk, so every page has the same
// size); over a longer range it is the widest of the labels a draw shows
// (and two periods either side).
class TARVENO_EXPORT TPMXTimeScaleDrawer : public TPMXDrawerOf<TPMXTimeScale> {
public:
    static constexpr int kWidestOverTheWholeRange = 10000;

    explicit TPMXTimeScaleDrawer(TPMXTimeScale *Scale);
    ~TPMXTimeScaleDrawer() override;

    // Paints the band at the document's scaleStartY, clipped to it, and
    // again at scaleStartUnderY when the scales are drawn under the table.
    // False (nothing drawn) when the scale does not belong to a document.
    bool Draw(TPMXVisualContext &vc) override;
    // The scale's height.
    int getHeight() override;
    // The label pass over scaleArea / dbl_scaleArea; needs vc set.
    virtual void showLabels();
    // 8 before the first draw; afterwards the pixel height of AString in
    // "Arial" at the scale's font size (FSize is not used). Measured at the
    // fixed text resolution, so the answer does not depend on a drawing
    // context outliving its draw.
    int getFontSize(int FSize, const QString &AString);

    // The drawing context of the draw in progress (nullptr outside Draw).
    TPMXVisualContext *vc = nullptr;
    tarveno::TRect scaleArea;
    TDoubleRect dbl_scaleArea;
    tarveno::TDateTime startDate = 0;
    tarveno::TDateTime endDate = 0;

private:
    // Width in pixels of the scale's period starting at p.
    double periodWidth(tarveno::TDateTime p, const TPMXChartGrid &grid) const;
    // The next period start after p; false at the end of the date range.
    bool nextPeriod(tarveno::TDateTime &p) const;
    // The number of period starts in [p, endDate), p a period start, from
    // the period arithmetic (for a range too long to walk).
    int periodsUpToEnd(tarveno::TDateTime p) const;
    // Pixels from the left edge of period p to that of period d (d >= p), as
    // the widths of the periods between add up.
    double offsetFrom(tarveno::TDateTime p, tarveno::TDateTime d, const TPMXChartGrid &grid) const;
    // Fills FWidest for the periods [p, endDate) unless it already holds them.
    void findWidest(tarveno::TDateTime p);

    bool FHasDrawn = false;
    struct TWidestCache {
        bool valid = false;
        tarveno::TDateTime first = 0;
        tarveno::TDateTime end = 0;
        TPMXTimeMode mode = tmNone;
        TPMXTimeFormat format = tmfNone;
        int size = 0;
        QString firstLabel;
        int firstWidth = 0;
        QString widest;
        int count = 0;
        // The widest is that of every period (else of those a draw shows).
        bool wholeRange = true;
    } FWidest;
};

// The stored form of a time scale: reads and writes its keys.
class TARVENO_EXPORT TPMXTimeScalePersistence : public TPMXPersistence {
public:
    // Create, then the stored keys with their defaults ("scale height" 14,
    // "font size" 7, "font color" clWhite, "base color" $02C56A31, "line
    // color" clWhite, "relative time mode" 0). A stored height or font size
    // of 0 or less keeps the default.
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Time Scale")
};
