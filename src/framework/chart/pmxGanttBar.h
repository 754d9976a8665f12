#pragma once

#include "tarveno_export.h"
// The base of every bar of the chart (TPMXGanttBar), of the bar drawers
// (TPMXGanttBarDrawer) and of the bar persistence classes
// (TPMXGanttBarPersistence). The undoable changes of bars are operations
// (pmxBarOperations.h); a bar only offers the state changes they make.
//
// A bar lives in the bar list of one chart row (TPMXGanttRow); the row is its
// parent (plain pointer). getRow, the geometry and the calendar questions need
// that parent; asking them of a bar without one is a programming error
// (assertion). The row's index in the table is cached in FRow by getRow.
//
// OWNERSHIP: a bar is owned by an object store (pmxGanttEntities.h). The text
// halo a bar's constructor makes is held by the bar itself (FOwnTextHalo);
// a loaded halo belongs to the loader's store. textHalo() names whichever is
// in use (or none).
//
// Rules by kind (canResizeVertically, canMoveVertically, acceptConnections,
// isSummarizable, multiRow, inRow, getFakeClass) are virtual; every kind
// answers its row of the rules table and inherits what it does not change.

#include "DateTime.h"
#include "Geometry.h"
#include "pmxDrawerOf.h"
#include "pmxGanttEntities.h"

#include <functional>
#include <memory>

class IPMXCalendar;
namespace tarveno { class TCanvas; }
class TPMXDataSource;
class TPMXGanttBar;
class TPMXGanttBarDrawer;
class TPMXGanttRow;
class TPMXGanttTable;
class TPMXPertBar;
class TPMXTextHalo;

// A broken precondition of the bar units (a programming error): raised
// with the unit's name and the line, "Assertion failure (pmxTaskBar, line 42)".
class TARVENO_EXPORT EPMXBarAssertion : public tarveno::Exception {
    using tarveno::Exception::Exception;
};
// Not exported: for the library's own units.
[[noreturn]] void pmxBarAssertionFailed(const char *unit, int line);
#define PMX_BAR_ASSERT(cond, unit)                                                       \
    do {                                                                                 \
        if (!(cond))                                                                     \
            pmxBarAssertionFailed(unit, __LINE__);                                       \
    } while (false)

// Class reference of a bar kind: its class information and its
// Create(startDate, endDate, row). Two references are equal when they name
// the same class.
struct TARVENO_EXPORT TPMXGanttBarClass {
    const TPMXClassInfo *ClassInfo = nullptr;
    std::unique_ptr<TPMXGanttBar> (*Create)(tarveno::TDateTime startDate, tarveno::TDateTime endDate, int row)
        = nullptr;

    friend bool operator==(const TPMXGanttBarClass &a, const TPMXGanttBarClass &b)
    {
        return a.ClassInfo == b.ClassInfo;
    }
};

// The class reference of bar kind T (T must have T(TDateTime, TDateTime, int)).
template <class T>
TPMXGanttBarClass pmxBarClass()
{
    return TPMXGanttBarClass{&T::staticClassInfo(),
                             [](tarveno::TDateTime s, tarveno::TDateTime e, int r) -> std::unique_ptr<TPMXGanttBar> {
                                 return std::make_unique<T>(s, e, r);
                             }};
}


// ---------------------------------------------------------------------------
// TPMXGanttBar
class TARVENO_EXPORT TPMXGanttBar : public TPMXGanttObject {
    PMX_CLASS(TPMXGanttBar)
public:
    // Every field zero, false or empty, visible, no text halo, no drawer.
    TPMXGanttBar();
    // As above, then the period [startDate, endDate) (endDate <= startDate
    // gives startDate + 1 day), FRow = row, a new text halo (with new text
    // settings) whose parent is the bar. Kinds add their Gantt drawer.
    TPMXGanttBar(tarveno::TDateTime startDate, tarveno::TDateTime endDate, int row);
    ~TPMXGanttBar() override;
    TPMXGanttBar *asBar() override { return this; }
    // The bar as a node of the PERT chart (pmxPertBar.h); none for the
    // other kinds.
    virtual TPMXPertBar *asPertNode() { return nullptr; }

    // ---- virtual operations, in slot order --------------------------------
    // Moves one end by dc periods of the calendar's time mode (dr: vertical
    // change in pixels, used only by kinds with a height). Keeps at least one
    // period. Answers whether the bar accepted the resize.
    virtual bool Resize(double dc, int dr, bool right);
    // getStartDate <= date < getEndDate and row = FRow (not re-read).
    virtual bool occupies(tarveno::TDateTime date, int row);
    // The Gantt drawer's getRect(startDate); (0, 0, 0, 0) without a bar drawer.
    virtual tarveno::TRect getRect(tarveno::TDateTime startDate);
    virtual tarveno::TDateTime getStartDate();
    virtual tarveno::TDateTime getEndDate();
    virtual void setEndDate(tarveno::TDateTime d);
    // row = getRow.
    virtual bool inRow(int row);
    // Does placing `candidate` (may be none) over [startDate, endDate) in
    // `row` collide with this bar? The base test: row = getRow and the
    // periods meet (dates read through the getters); each true answer writes
    // the log line "true".
    virtual bool overlap(tarveno::TDateTime startDate, tarveno::TDateTime endDate, int row, TPMXGanttBar *candidate);
    // True when overlap answers false for every row but the bar's own (the
    // base test and the kinds built on it); a kind whose overlap can claim
    // another row answers false, so that the table asks it for every row.
    virtual bool overlapsOwnRowOnly() const { return true; }
    // setStartDate(s), then setEndDate(e).
    virtual void setPeriod(tarveno::TDateTime startDate, tarveno::TDateTime endDate);
    virtual bool canResizeVertically();
    virtual bool isSummarizable();
    // False for a bar that holds no dates of its own now (a summary bar
    // whose group holds no summarizable bar): a row's range leaves it out.
    // Any date, 0 and dates before 30 December 1899 included, is a date.
    virtual bool hasDates() const { return true; }
    virtual bool multiRow();
    virtual bool acceptConnections();
    virtual bool canMoveVertically();
    // Base: the number of days d from getStartDate (step one day) with
    // d < getEndDate on which the calendar's isWorking(d, getRow, tmDay).
    virtual tarveno::TDateTime getEffectiveDuration();
    // Base: FendDate = FstartDate + Value (calendar days).
    virtual void setEffectiveDuration(const tarveno::TDateTime &Value);
    // False while the bar's length waits to be derived from the calendar
    // (a task bar's effective duration); the base keeps its dates as given.
    virtual bool durationDerived() const { return true; }
    virtual void setStartDate(const tarveno::TDateTime &Value);
    // The placeholder class the controller uses while a bar of this kind is
    // created.
    virtual TPMXGanttBarClass getFakeClass();
    // Marks a chart control's placeholder (of the getFakeClass kind): the
    // invisible bar it moves through the rows while a bar or a link is
    // drawn, which is no date of the plan. False unless set.
    bool isPlaceholder() const { return FPlaceholder; }
    void setPlaceholder(bool placeholder) { FPlaceholder = placeholder; }
    // Puts back a period saved by an operation (undo of a resize): the
    // stored start and end become exactly these. Answers false when the bar
    // refuses (a locked task bar).
    virtual bool restorePeriod(tarveno::TDateTime startDate, tarveno::TDateTime endDate);
    // The height a vertical resize changes (0 for kinds whose height follows
    // their settings), and putting it back on undo.
    virtual int resizedHeight() const { return 0; }
    virtual void restoreResizedHeight(int height) { (void)height; }

    // ---- rules of a kind that the views, operations and controls ask -----
    // Kinds placed freely in their row (pictures that are not milestones,
    // text bars) keep a vertical offset in it that a move carries; the
    // others have none (false, 0, and setting it changes nothing).
    virtual bool hasRowOffset() const { return false; }
    virtual int rowOffset() const { return 0; }
    virtual void setRowOffset(int offset) { (void)offset; }
    // Whether a dropped bar lands on a whole column when the view snaps to
    // its cells. True; a picture lands where it is dropped.
    virtual bool snapsToCell() const { return true; }
    // Drawing a new bar of this kind with the mouse: the letter the
    // placeholder carries meanwhile, which other kinds' overlap rules read
    // (0: the placeholder keeps its own); whether the outline follows the
    // pointer vertically (false); the end the drawn columns give (the last
    // column's date); and the drawn outline's height, taken once the bar is
    // inserted (ignored).
    virtual std::int32_t drawingTag() const { return 0; }
    virtual bool drawnWithHeight() const { return false; }
    virtual tarveno::TDateTime drawnEnd(tarveno::TDateTime start, tarveno::TDateTime lastColumn) const
    {
        (void)start;
        return lastColumn;
    }
    virtual void takeDrawnHeight(int height) { (void)height; }
    // Kinds whose period follows other bars (summary bars, PERT nodes)
    // derive it again; the others keep theirs.
    virtual void UpdateRange() {}
    // Kinds whose effective duration follows the calendar (task bars)
    // derive it now, as a critical-path calculation would, which can move
    // their stored end; the others keep what they have.
    virtual void deriveEffectiveDuration() {}
    // Kinds drawn in a row's upper band, above the progress strip (task
    // bars): a progress bar does not collide with them. False.
    virtual bool inTaskBand() const { return false; }
    // The last row the bar spans as stored: its own row (storedRow), but
    // for a summary bar, which spans the rows of its group.
    virtual int lastSpannedRow() const { return FRow; }

    // ---- non-virtual ------------------------------------------------------
    // The parent row's order (its index in the table), stored into FRow.
    int getRow();
    // Position in the parent row's bar list; -1 when not there or no parent.
    int getIndexInRow();
    // getEndDate - getStartDate, in days.
    tarveno::TDateTime getDuration();

    // Property-style access.
    int indexInRow() { return getIndexInRow(); }
    tarveno::TDateTime duration() { return getDuration(); }
    tarveno::TDateTime effectiveDuration() { return getEffectiveDuration(); }
    tarveno::TDateTime StartDate() { return getStartDate(); }
    tarveno::TDateTime EndDate() { return getEndDate(); }
    int row() { return getRow(); }
    // Writes FRow (the property's write side).
    void setRow(int value) { FRow = value; }
    // FRow as stored, without asking the parent.
    int storedRow() const { return FRow; }
    TPMXTextHalo *textHalo() const { return FTextHalo; }
    // The halo in use; a halo given here belongs to the store or caller.
    void setTextHalo(TPMXTextHalo *value) { FTextHalo = value; }
    // A loader's halo (none when the plan names none) replaces the one the
    // constructor made, which is freed.
    void useLoadedTextHalo(TPMXTextHalo *value);
    bool focused() const { return FFocused; }
    void setFocused(bool value) { FFocused = value; }
    bool PreventLeftAlign() const { return FPreventLeftAlign; }
    void setPreventLeftAlign(bool value) { FPreventLeftAlign = value; }
    bool Visible() const { return FVisible; }
    void setVisible(bool value) { FVisible = value; }
    // Raw stored dates (FstartDate, FendDate), as the persistence and the
    // fast paths of the table see them.
    tarveno::TDateTime storedStartDate() const { return FstartDate; }
    tarveno::TDateTime storedEndDate() const { return FendDate; }

    // The Gantt drawer, a bar drawer as every kind's is; none until the
    // kind made one.
    TPMXGanttBarDrawer *barDrawer() const
    {
        if (!FBarDrawer && drawerDue(vtGanttGraph))
            getDrawer(vtGanttGraph); // a kind that makes it when wanted: now
        return FBarDrawer;
    }
    // Gives the bar its Gantt drawer, which draws it (in place of
    // TPMXGanttObject::setDrawer, which a bar is never given another
    // drawer through); the drawer replaced is freed.
    void setDrawer(std::unique_ptr<TPMXGanttBarDrawer> drawer);

    // The parent as a chart row (nullptr when none or not a row).
    TPMXGanttRow *parentRow() const;
    // Document parts reached through the parent chain; nullptr when the bar
    // is not in a plan (or the part is not there).
    TPMXDocumentSetup *document();
    TPMXGanttTable *table();
    IPMXCalendar *calendar();
    // The data source of the bar's document; nullptr outside a plan.
    TPMXDataSource *dataSource();
    // Offers the bar to the application's own drawing (OnCustomDrawBar of
    // the plan's owner): true when the application painted it, and then
    // rect may have been changed.
    bool customDraw(tarveno::TCanvas *canvas, tarveno::TRect &rect);

    tarveno::TDateTime FstartDate = 0.0;
    tarveno::TDateTime FendDate = 0.0;
    std::int32_t FProgress = 0;

protected:
    // The base overlap test on [startDate, endDate) in `row`.
    bool baseOverlap(tarveno::TDateTime startDate, tarveno::TDateTime endDate, int row);
    // The base resize rule on the stored dates (always true).
    bool baseResize(double dc, bool right);
    // The calendar; asserts that there is one.
    IPMXCalendar &requireCalendar();
    // Tells the table's change log that the bar's dates or duration
    // changed (pmxChangeLog.h); nothing outside a table. Every setter of
    // them calls it, derived kinds' too.
    void noteDatesChanged();
    // What the stored kinds share, in the order they write it: "settings"
    // (when there are settings) and "text halo" (when the bar has one), each
    // the child's id and then the child's own section; and "start date",
    // "end date" as stored.
    void saveSettingsAndHalo(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory,
                             TPMXGanttObject *settings);
    void saveDates(const QString &objID, IPMXMedia &ds);

    std::int32_t FRow = 0;
    TPMXTextHalo *FTextHalo = nullptr;
    bool FFocused = false;
    bool FPreventLeftAlign = false;
    bool FVisible = true;

private:
    mutable TPMXGanttBarDrawer *FBarDrawer = nullptr;
    // A drawer made when wanted is the bar's typed drawer too.
    void drawerMade(TPMXViewType view, TPMXDrawer *drawer) const override;
    bool FPlaceholder = false;
    std::unique_ptr<TPMXTextHalo> FOwnTextHalo;
};

// The element as a PERT node; none for none and for any other element.
inline TPMXPertBar *pmxPertNodeOf(TPMXGanttObject *element)
{
    TPMXGanttBar *bar = element ? element->asBar() : nullptr;
    return bar ? bar->asPertNode() : nullptr;
}

// ---------------------------------------------------------------------------
// TPMXGanttBarDrawer: base of the bar drawers. lastRect is the rectangle
// painted last, (-1, -1, -1, -1) while there is none; every hit test uses it
// until the next painting.
class TARVENO_EXPORT TPMXGanttBarDrawer : public TPMXDrawerOf<TPMXGanttBar> {
public:
    explicit TPMXGanttBarDrawer(TPMXGanttObject *Target = nullptr);
    ~TPMXGanttBarDrawer() override;

    // lastRect.
    tarveno::TRect getRect() override;
    // The bar when (x, y) lies in lastRect (left and top edges inside, right
    // and bottom outside); otherwise none.
    TPMXGanttObject *locateObject(int x, int y) override;
    // |x - lastRect.Left| <= |x - lastRect.Right|.
    virtual bool closerToStart(int x, int y);
    // The bar's full row band with the chart starting at relativeStart:
    // Left = x0 + nearest(colW * RealDiff(start, relativeStart)), Right =
    // Left + nearest(colW * RealDiff(end, start)), Top = the table's
    // getRowStartY(row), Bottom = Top + getRowHeight(row); nearest rounds
    // halves to even. Kinds narrow it to their band.
    virtual tarveno::TRect getRect(tarveno::TDateTime relativeStart);
    // When highlighting is on: rect grown by 2 on every side, dotted, red.
    virtual void highlight(TPMXVisualContext &vc, const tarveno::TRect &rect);
    // lastRect = (-1, -1, -1, -1): the bar cannot be hit.
    void clearLastRect();
    // clearLastRect.
    void forgetPainting() override { clearLastRect(); }
    // Offers the bar to the application's own drawing (customDraw on the
    // context's canvas): true when the application painted it, and then
    // rect, as the application may have changed it, becomes lastRect.
    bool paintedByApplication(TPMXVisualContext &vc, tarveno::TRect &rect);
    // The target as a bar (element()).
    TPMXGanttBar *bar() const { return element(); }

    static constexpr tarveno::TRect NoRect{-1, -1, -1, -1};
    tarveno::TRect lastRect = NoRect;
};

// ---------------------------------------------------------------------------
// TPMXGanttBarPersistence: base of the persistence classes of task,
// progress, picture, milestone and text bars, which build their bars in
// doLoadBar. load = the base load, then the bar's text halo =
// loadChild("text halo") (none when the key is missing).
class TARVENO_EXPORT TPMXGanttBarPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> load(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    // doLoadBar.
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) final;
    // The kind's doLoad: a new bar of the kind, read from section objID.
    virtual std::unique_ptr<TPMXGanttBar> doLoadBar(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
        = 0;

protected:
    // The stored dates: "start date" and "end date" (0 when absent or out
    // of range).
    static void loadDates(const QString &objID, IPMXMedia &ds, TPMXGanttBar &bar);
};
