/*
 * Paints one band of the chart's time header, a row of labelled periods such as months or
 * quarters, and keeps its mode in step with the chart's main mode. The scale stores its mode as a
 * distance from the main mode, which Update turns back into a mode. Draw places the band and calls
 * showLabels, which measures the labels, finds the first period that can show and walks right from
 * it. The drawer's scaleArea and dbl_scaleArea serve as the moving period cursor, so each band
 * must be placed anew. Label measurements are cached between draws, while the drawing context is
 * held only during Draw.
 */
#include "pmxTimeScale.h"

#include "Canvas.h"
#include "Conversions.h"
#include "Exceptions.h"
#include "pmxChartGrid.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttTable.h"
#include "pmxVisualContext.h"

#include <algorithm>
#include <climits>
#include <cmath>

using namespace tarveno;

namespace {

// Turns a computed ordinal into a mode. A value past either end gives tmNone, not the nearest
// mode: one step above tmDecade yields tmNone, and showLabels then paints a band without labels.
TPMXTimeMode clampMode(qint64 m)
{
    if (m < tmNone || m > tmDecade)
        return tmNone;
    return TPMXTimeMode(m);
}

std::int32_t clampInt(qint64 v)
{
    return std::int32_t(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}

// The document at the top of the parent chain, or nullptr (no exception:
// a scale outside a document simply draws nothing).
// Colour text with its default; an empty stored text gives the default too.
TColor readColorText(IPMXMedia &ds, const QString &objID, const QString &key, const QString &def)
{
    return ds.readColorText(objID, key, def);
}

const char *const kLabelFont = "Arial";

} // namespace

// ---------------------------------------------------------------------------
// TPMXTimeScale

PMX_PUBLISHED(TPMXTimeScale, TPMXTimeModeObject,
              pmxProperty("scaleOrder", &TPMXTimeScale::FScaleOrder, &TPMXTimeScale::FScaleOrder),
              pmxProperty("Height", &TPMXTimeScale::scaleHeight, &TPMXTimeScale::SetHeight),
              pmxProperty("Color", &TPMXTimeScale::baseColor, &TPMXTimeScale::baseColor),
              pmxProperty("FontColor", &TPMXTimeScale::FfontColor, &TPMXTimeScale::FfontColor),
              pmxProperty("LineColor", &TPMXTimeScale::FlineColor, &TPMXTimeScale::FlineColor),
              pmxProperty("TimeFormat", &TPMXTimeScale::FTimeFormat, &TPMXTimeScale::FTimeFormat)
                  .withEnumNames({"tmfNone", "tmfHourStandard", "tmfHourAMPM", "tmfHourTime", "tmfDayFull",
                                  "tmfDayShort", "tmfDayOfYear", "tmfDayOfMonth", "tmfDayOfWeek", "tmfWeekYear",
                                  "tmfWeekYearNr", "tmfWeekMonth", "tmfWeekMonthNr", "tmfMonthFull",
                                  "tmfMonthMedium", "tmfMonthShort", "tmfMonthFullYear", "tmfMonthMediumYear",
                                  "tmfMonthShortYear", "tmfMonthNumber", "tmfMonthNumberYear", "tmfQuarterFull",
                                  "tmfQuarterShort", "tmfQuarterFullYear", "tmfQuarterShortYear",
                                  "tmfQuarterRoman", "tmfYearFull", "tmfYearShort", "tmfDecade",
                                  "tmfWeekStartDay", "tmfDayShortDayNumber"}),
              pmxProperty("FontHeight", &TPMXTimeScale::fontSize, &TPMXTimeScale::SetFontSize),
              pmxProperty("ShowDates", &TPMXTimeScale::FShowDates, &TPMXTimeScale::FShowDates))

TPMXTimeScale::TPMXTimeScale() : FScaleDrawer(installDrawer(std::make_unique<TPMXTimeScaleDrawer>(this)))
{
    // Stays without a mode until SetTimeMode or Update gives it one; until then only the
    // background is painted.
    FTimeMode = tmNone;
}

TPMXTimeScale::TPMXTimeScale(TPMXTimeMode TimeMode, TPMXGanttObject *Parent) : TPMXTimeScale()
{
    setParent(Parent);
    SetTimeMode(TimeMode);
}

TPMXTimeScale::~TPMXTimeScale() = default;

// Moves the mode and the stored distance by the same amount, so the main mode they imply stays the
// same. With distance 1, going up two modes gives distance 3; going down two would give -1, and
// the call is ignored because a scale may not lie below the main mode.
void TPMXTimeScale::SetTimeMode(TPMXTimeMode TM)
{
    const qint64 d = qint64(TM) - qint64(FTimeMode);
    const qint64 relative = qint64(FRelativeTM) + d;
    if (relative < 0)
        return;
    FRelativeTM = clampInt(relative);
    FTimeMode = clampMode(TM);
    // Replaces whatever format was set, here and in Update, so a format of one's own has to be
    // assigned after the mode.
    FTimeFormat = DefaultTimeFormat(FTimeMode);
}

void TPMXTimeScale::Update(TPMXTimeMode MainTM)
{
    // A negative distance means none is known yet: it is derived from the current mode, at least
    // 0, and the mode stays. Otherwise the mode follows the main mode, so distance 2 keeps the
    // scale two modes above it.
    if (FRelativeTM < 0)
        FRelativeTM = std::max(int(FTimeMode) - int(MainTM), 0);
    else
        FTimeMode = clampMode(qint64(MainTM) + FRelativeTM);
    FTimeFormat = DefaultTimeFormat(FTimeMode);
}

QString TPMXTimeScale::PeriodToString(TDateTime Date) const
{
    return TPMXTimeModeObject::PeriodToString(Date, FTimeFormat);
}

void TPMXTimeScale::SetHeight(std::int32_t AHeight)
{
    if (AHeight > 0)
        scaleHeight = AHeight;
}

void TPMXTimeScale::SetFontSize(std::int32_t AValue)
{
    if (AValue > 0)
        fontSize = AValue;
    // Fits the band to the text with a fifth to spare. Before the first draw the drawer answers 8,
    // so the height becomes 10 (1.2 * 8 = 9.6, rounded). A value of 0 or less keeps the font size
    // but still refits the height.
    if (TPMXTimeScaleDrawer *d = drawer())
        SetHeight(RoundToInt(1.2 * d->getFontSize(AValue, QStringLiteral("A"))));
}

void TPMXTimeScale::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXTimeScalePersistence::typeId());
    ds.setIntProperty(objID, QStringLiteral("scale height"), scaleHeight);
    ds.setIntProperty(objID, QStringLiteral("font size"), fontSize);
    ds.setStrProperty(objID, QStringLiteral("font color"), ColorToString(FfontColor));
    ds.setStrProperty(objID, QStringLiteral("base color"), ColorToString(baseColor));
    ds.setStrProperty(objID, QStringLiteral("line color"), ColorToString(FlineColor));
    // The mode itself is not written, only its distance; after loading, Update must run with the
    // main mode to bring the mode back.
    ds.setIntProperty(objID, QStringLiteral("relative time mode"), FRelativeTM);
}

// ---------------------------------------------------------------------------
// TPMXTimeScaleDrawer

TPMXTimeScaleDrawer::TPMXTimeScaleDrawer(TPMXTimeScale *Scale) : TPMXDrawerOf(Scale) {}

TPMXTimeScaleDrawer::~TPMXTimeScaleDrawer() = default;

int TPMXTimeScaleDrawer::getHeight()
{
    TPMXTimeScale *s = element();
    return s ? s->scaleHeight : 0;
}

int TPMXTimeScaleDrawer::getFontSize(int, const QString &AString)
{
    TPMXTimeScale *s = element();
    // Despite the name, the answer is the height of the text at the scale's font size. The first
    // parameter is not used, and 8 stands in until something has been drawn.
    if (!FHasDrawn || !s)
        return 8;
    // What setFont (height 0) and TextHeight give on any drawing context:
    // text is measured at the fixed resolution.
    TFont font;
    font.Name = QString::fromLatin1(kLabelFont);
    font.SetSize(s->fontSize);
    font.Color = s->FfontColor;
    return MeasureText(font, AString).cy;
}

bool TPMXTimeScaleDrawer::Draw(TPMXVisualContext &context)
{
    TPMXTimeScale *s = element();
    TPMXDocumentSetup *doc = pmxTopDocument(s);
    if (!doc)
        return false;
    vc = &context;
    FHasDrawn = true;
    startDate = doc->getStartDate();
    endDate = doc->getEndDate();

    const int left = pmxChartGridOf(doc).chartLeft();
    const int right = context.getVisibleArea().Right;
    auto placeBand = [&](int top) {
        // Sets the integer and the floating-point rectangle together. showLabels reads the band's
        // top and bottom from the first and the left start from the second.
        scaleArea = TRect(left, top, right, top + s->scaleHeight);
        dbl_scaleArea = TDoubleRect{double(scaleArea.Top), double(scaleArea.Left), double(scaleArea.Right),
                                    double(scaleArea.Bottom)};
    };

    placeBand(doc->scaleStartY(s));
    context.SetClipRect(scaleArea);
    try {
        showLabels();
    } catch (...) {
        // Clip and context are reset on the failure path too, so that an exception leaves neither
        // a stale clip nor a dangling pointer behind.
        context.ResetClipRect();
        vc = nullptr;
        throw;
    }
    context.ResetClipRect();

    if (doc->getTimeScaleUnder()) {
        // The first pass moved both rectangles along its periods, so the band is placed again
        // before the second one.
        placeBand(doc->scaleStartUnderY(s));
        try {
            showLabels();
        } catch (...) {
            vc = nullptr;
            throw;
        }
    }
    // The context belongs to the caller and may not outlive this draw.
    vc = nullptr;
    return true;
}

// Steps p to the next period, or leaves it unchanged and answers false when there is none or when
// Next does not advance. The walking loops rely on this to end.
bool TPMXTimeScaleDrawer::nextPeriod(TDateTime &p) const
{
    TDateTime n;
    try {
        n = element()->Next(p);
    } catch (const EConvertError &) {
        return false; // past the last representable date
    }
    if (!(n > p))
        return false;
    p = n;
    return true;
}

double TPMXTimeScaleDrawer::periodWidth(TDateTime p, const TPMXChartGrid &grid) const
{
    const TPMXTimeMode mode = element()->getTimeMode();
    // On a month grid, quarters and years are multiples of the column: with 20 pixel columns a
    // quarter takes 60 and a year 240. Other modes are measured by the grid from date to date.
    const int colWidth = grid.columnWidth();
    if (grid.calendar()->getTimeMode() == tmMonth) {
        // Month columns have one width, whatever the month's length.
        if (mode == tmMonth)
            return colWidth;
        if (mode == tmQuarter)
            return 3.0 * colWidth;
        if (mode == tmYear)
            return 12.0 * colWidth;
    }
    TDateTime n = p;
    // Without a following period there is no right edge to measure to, so the width is 0.
    if (!nextPeriod(n))
        return 0;
    return grid.widthOf(p, n);
}

int TPMXTimeScaleDrawer::periodsUpToEnd(TDateTime p) const
{
    if (!(p < endDate))
        return 0;
    const TPMXTimeScale &s = *element();
    // The end may lie past the last date a period can name: count to the
    // start of the last period there is.
    const TDateTime end = std::min(endDate, MaxDateTime);
    try {
        // Counts the periods that start before the end. If the end lies 2.6 hours after p, Diff
        // gives 3 and the start at hour 3 is past the end, so the answer is 3. At 2.4 hours Diff
        // gives 2, the start at hour 2 is still before the end, and the answer is again 3.
        const int whole = std::max(0, s.Diff(end, p));
        // Diff rounds hours to the nearest: a last start may lie past the end.
        return s.Add(p, whole) < endDate ? whole + 1 : std::max(whole, 1);
    } catch (const EConvertError &) {
        // The count cannot be worked out with representable dates, so the largest int stands for a
        // very long range.
        return INT_MAX;
    }
}

double TPMXTimeScaleDrawer::offsetFrom(TDateTime p, TDateTime d, const TPMXChartGrid &grid) const
{
    const TPMXTimeMode mode = element()->getTimeMode();
    if (grid.calendar()->getTimeMode() == tmMonth && (mode == tmMonth || mode == tmQuarter || mode == tmYear)) {
        // As periodWidth: month columns have one width.
        const double months = mode == tmMonth ? 1.0 : mode == tmQuarter ? 3.0 : 12.0;
        // Has to agree with periodWidth, or labels reached by a jump would sit elsewhere than
        // those reached by walking. Two quarters on with 20 pixel columns gives 3 * 20 * 2 = 120.
        return months * grid.columnWidth() * element()->Diff(d, p);
    }
    return grid.widthOf(p, d);
}

void TPMXTimeScaleDrawer::findWidest(TDateTime p)
{
    TPMXTimeScale &s = *element();
    const QString firstLabel = s.PeriodToString(p);
    TWidestCache &c = FWidest;
    // The cached result holds only while range, mode, format and size are the same. The first
    // label's text and width are compared as well, which catches a changed spelling or a context
    // that measures differently.
    if (c.valid && c.first == p && c.end == endDate && c.mode == s.getTimeMode() && c.format == s.FTimeFormat &&
        c.size == s.fontSize && c.firstLabel == firstLabel && c.firstWidth == vc->TextWidth(firstLabel))
        return;

    c.valid = true;
    c.first = p;
    c.end = endDate;
    c.mode = s.getTimeMode();
    c.format = s.FTimeFormat;
    c.size = s.fontSize;
    c.firstLabel = firstLabel;
    c.firstWidth = vc->TextWidth(firstLabel);
    c.widest.clear();
    c.wholeRange = true;
    int widestWidth = vc->TextWidth(c.widest);
    int count = 0;
    for (TDateTime d = p; d < endDate;) {
        if (count == kWidestOverTheWholeRange) {
            // Too many to walk at every change: each draw takes the widest
            // of the labels it shows.
            c.wholeRange = false;
            c.widest.clear();
            // The walk has just shown that one more period starts before the end, so the count is
            // at least count + 1 even if the estimate is lower.
            c.count = std::max(periodsUpToEnd(p), count + 1);
            return;
        }
        const QString label = count == 0 ? firstLabel : s.PeriodToString(d);
        const int w = vc->TextWidth(label);
        if (w > widestWidth) {
            widestWidth = w;
            c.widest = label;
        }
        ++count;
        if (!nextPeriod(d))
            break;
    }
    c.count = count;
}

void TPMXTimeScaleDrawer::showLabels()
{
    TPMXTimeScale &s = *element();
    TPMXDocumentSetup *doc = pmxTopDocument(&s);
    auto *table = doc ? doc->GetTable() : nullptr;
    const int top = scaleArea.Top;
    const int bottom = scaleArea.Bottom;

    vc->FillArea(scaleArea, s.baseColor, bsSolid);
    // The shading covers the top third of the band, 4 rows of a band 14 high, and goes over the
    // fill just painted.
    if (table && table->Draw3D())
        vc->gradientFill(TRect(scaleArea.Left, top, scaleArea.Right, top + (bottom - top) / 3), clWhite, s.baseColor,
                         false);

    // The background is already painted, so a scale without mode or dates still shows as an empty
    // band. FShowDates counts only when there is a table.
    if (s.getTimeMode() == tmNone || (table && !s.FShowDates))
        return;
    // Positions come from the calendar and the table's column width; without
    // either there is nothing to place the labels by.
    const TPMXChartGrid grid = pmxChartGridOf(doc).startingAt(startDate);
    if (!grid.valid())
        return;

    const QString face = QString::fromLatin1(kLabelFont);
    vc->setFont(face, s.fontSize, s.FfontColor, false, false, false, 0);
    vc->setDrawingColor(s.FlineColor);

    // First period: it may begin left of the column start.
    const TDateTime p = s.StartOfPeriod(startDate);
    // When the period begins before the chart's start, the offset moves this edge left of the
    // band, so the first label box can start outside it.
    const double firstLeft = dbl_scaleArea.Left + grid.offsetOf(p);
    // Moves the period cursor to period d (d >= p).
    auto placeAt = [&](TDateTime d) {
        // Measured from the first period instead of summed step by step, so the cursor can jump to
        // a period far right without walking there.
        dbl_scaleArea.Left = firstLeft + (d == p ? 0.0 : offsetFrom(p, d, grid));
        const double w = periodWidth(d, grid);
        dbl_scaleArea.Right = dbl_scaleArea.Left + w;
        scaleArea.Left = d == p ? grid.edgeX(p) : RoundToInt(dbl_scaleArea.Left);
        scaleArea.Right = scaleArea.Left + RoundToInt(w);
    };
    placeAt(p);

    // Measures with the font set above, so it has to come after setFont.
    findWidest(p);
    // Stored before the test for visibility, so the column count does not depend on which part of
    // the chart is being painted.
    if (s.IsFirstTimeScale)
        if (auto *dc = doc->getCalendar())
            dc->FColumnsPainted = FWidest.count;

    const TRect clip = vc->clippingArea();
    if (clip.Left >= clip.Right || clip.Top >= clip.Bottom || bottom <= clip.Top || top >= clip.Bottom)
        return; // nothing of the band can show

    // The first period to look at: the one holding x, or p. Periods are
    // reached from the grid, so a page far right costs what it shows.
    auto periodAt = [&](int x) {
        if (x <= RoundToInt(firstLeft))
            return p;
        TDateTime d = p;
        try {
            d = std::max(p, s.StartOfPeriod(grid.dateAt(x)));
            // The grid's date may lie a little off: step back until the period
            // before ends left of x.
            for (int i = 0; d > p && i < 64; ++i) {
                const TDateTime before = std::max(p, s.Prev(d));
                // Stops at the first period that starts at or left of x. The second test catches a
                // Prev that does not move back, and the limit of 64 steps bounds the search.
                if (firstLeft + offsetFrom(p, d, grid) <= x || before >= d)
                    break;
                d = before;
            }
        } catch (const EConvertError &) {
            // Falls back to the first period, from which the painting loop still reaches the
            // visible ones, only with more steps.
            d = p;
        }
        return d;
    };

    if (!FWidest.wholeRange) {
        // The labels that can show, and two periods either side.
        FWidest.widest.clear();
        int widestWidth = 0;
        // Starts a little left of the clip, because a label from a neighbouring period can
        // overhang into it.
        TDateTime d = periodAt(clip.Left);
        for (int i = 0; i < 2 && d > p; ++i)
            d = std::max(p, s.Prev(d));
        double left = firstLeft + (d == p ? 0.0 : offsetFrom(p, d, grid));
        for (int after = 0; d < endDate && after <= 2;) {
            if (RoundToInt(left) >= clip.Right)
                ++after;
            const QString label = d == p ? FWidest.firstLabel : s.PeriodToString(d);
            const int lw = vc->TextWidth(label);
            if (lw > widestWidth) {
                widestWidth = lw;
                FWidest.widest = label;
            }
            left += periodWidth(d, grid);
            if (!nextPeriod(d))
                break;
        }
    }

    const QString &widest = FWidest.widest;
    // Taken before the loop below, which may set smaller fonts; measured later, the width could
    // come out too small.
    const int widestWidth = vc->TextWidth(widest);
    // A label centred in its period overhangs it by less than its own width:
    // periods farther than that from the clip paint nothing visible.
    const int reach = widestWidth + 1;
    // The font size found for the last label box (boxes of equal size shrink
    // alike).
    int lastBoxWidth = -1, lastBoxHeight = -1, lastSize = s.fontSize;

    // Starts as far left as a label can reach. A period found too early does no harm, as the loop
    // skips what ends before the clip.
    TDateTime d = periodAt(clip.Left - reach);
    if (d != p)
        placeAt(d);
    while (d < endDate) {
        // Edges are rounded from the floating-point cursor, so rounding does not add up: ten
        // periods of 10.4 pixels end at 104, where summed whole widths would end at 100.
        const int x1 = RoundToInt(dbl_scaleArea.Left);
        const int x2 = RoundToInt(dbl_scaleArea.Right);
        if (x1 - reach >= clip.Right)
            break; // every later period lies farther right
        if (x2 + reach > clip.Left) {
            TRect t(x1, top, x2, bottom);
            // Centres the label in the visible part of a period cut off by the clip, if the widest
            // label has room there. A period from 0 to 300 with the clip starting at 200 and a
            // widest label of 60 gets its label centred at 250 instead of 150. The same is done on
            // the right, with the left edge already moved.
            if (t.Left < clip.Left && clip.Left < t.Right && widestWidth < t.Right - clip.Left)
                t.Left = clip.Left;
            if (t.Left < clip.Right && clip.Right < t.Right && widestWidth < clip.Right - t.Left)
                t.Right = clip.Right;

            int n = s.fontSize;
            if (t.Width() == lastBoxWidth && t.Height() == lastBoxHeight) {
                n = lastSize;
                vc->setFont(face, n, s.FfontColor, false, false, false, 0);
            } else {
                vc->setFont(face, n, s.FfontColor, false, false, false, 0);
                // The size is chosen by the widest label, not by the one being drawn, so periods
                // of equal size get the same font. At full size an exact fit is accepted; while
                // shrinking, the text must be smaller than the box, and size 2 is taken if nothing
                // fits.
                if (vc->TextWidth(widest) > t.Width() || vc->TextHeight(widest) > t.Height()) {
                    while (n > 2) {
                        --n;
                        vc->setFont(face, n, s.FfontColor, false, false, false, 0);
                        if (vc->TextWidth(widest) < t.Width() && vc->TextHeight(widest) < t.Height())
                            break;
                    }
                }
                lastBoxWidth = t.Width();
                lastBoxHeight = t.Height();
                lastSize = n;
            }

            vc->centerText(t, d == p ? FWidest.firstLabel : s.PeriodToString(d), false);
            // The lines use the period's own edges, not the box narrowed for the label, so
            // dividers stay on the period boundaries. The band's last pixel row is bottom - 1.
            vc->drawLine(x1, top, x1, bottom);
            vc->drawLine(x1, bottom - 1, x2, bottom - 1);
        }

        if (!nextPeriod(d))
            break;
        const double w = periodWidth(d, grid);
        scaleArea.Left = scaleArea.Right;
        scaleArea.Right += RoundToInt(w);
        // The next period begins exactly where this one ended, so no gap opens between neighbours.
        dbl_scaleArea.Left = dbl_scaleArea.Right;
        dbl_scaleArea.Right += w;
    }
}

// ---------------------------------------------------------------------------
// TPMXTimeScalePersistence

PMX_DEFINE_PERSISTENCE(TPMXTimeScalePersistence)

std::unique_ptr<TPMXGanttObject> TPMXTimeScalePersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                  TPMXEntityFactory &)
{
    auto s = std::make_unique<TPMXTimeScale>();
    // A stored 0 passes the reader but SetHeight ignores it, so the height from construction
    // stays.
    s->SetHeight(ds.readBoundedInt(objID, QStringLiteral("scale height"), 14, 0, 32767));
    const int size = ds.readInt(objID, QStringLiteral("font size"), 7);
    if (size > 0)
        s->fontSize = size; // the stored height stays: no SetFontSize here
    s->FfontColor = readColorText(ds, objID, QStringLiteral("font color"), QStringLiteral("clWhite"));
    s->baseColor = readColorText(ds, objID, QStringLiteral("base color"), QStringLiteral("$02C56A31"));
    s->FlineColor = readColorText(ds, objID, QStringLiteral("line color"), QStringLiteral("clWhite"));
    // Only the distance is restored. The mode is still tmNone here, and a stored negative distance
    // makes Update derive a new one.
    s->FRelativeTM = ds.readInt(objID, QStringLiteral("relative time mode"), 0);
    return s;
}
