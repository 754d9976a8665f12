#include "pmxBarConnection.h"

#include "PageMapping.h"
#include "Prefetch.h"
#include "pmxConnectionSettings.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttBar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxMedia.h"
#include "pmxPertBar.h"
#include "pmxPertBarSettings.h"
#include "pmxVisualContext.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>
#include <unordered_set>

using namespace tarveno;

PMX_DEFINE_PERSISTENCE(TPMXBarConnectionPersistence)
PMX_DEFINE_OWN_PERSISTENCE(TPMXBarConnection, TPMXBarConnectionPersistence)

namespace {

constexpr const char *kUnit = "pmxBarConnection";
// Heights above the visible area where the pieces of a connection to a
// scrolled-off row go.
constexpr int kAbove = -10;
constexpr int kFarAbove = -50;
// Long lines are cut this far outside the visible area (more than an
// arrowhead or a wide pen reaches).
constexpr int kClipMargin = 32;
// psDash: 18 pixels on, 6 off.
constexpr int kDashPeriod = 24;

// The look a plan without connection settings gets: what the reader gives
// a stored plan without keys.
const TPMXConnectionSettings &defaultSettings()
{
    static TPMXConnectionSettings s;
    static const bool init = [] {
        s.FShowConnections = true;
        s.FColorHighlighted = 255;
        return true;
    }();
    (void)init;
    return s;
}

// What the connection asks of its bars changed: its plan's change log
// names it (pmxChangeLog.h).
void noteChanged(TPMXBarConnection *c)
{
    TPMXDocumentSetup *doc = pmxDocumentOf(c);
    if (auto *t = doc ? doc->GetTable() : nullptr)
        t->changes().note(c);
}

// The bars a connection names changed: the connection index of its plan (which compares the table's rows
// revision) must be rebuilt, and so must what the document keeps by bar.
void placementChanged(TPMXBarConnection *c)
{
    TPMXDocumentSetup *doc = pmxDocumentOf(c);
    if (auto *t = doc ? doc->GetTable() : nullptr) {
        t->barsChanged();
        t->changes().note(c);
    }
    if (doc)
        doc->connectionEndsChanged(c);
}

} // namespace

// ---------------------------------------------------------------------------
// TPMXBarConnection

PMX_PUBLISHED(TPMXBarConnection, TPMXGanttObject,
              pmxProperty("minDistance", &TPMXBarConnection::minDistance, &TPMXBarConnection::setMinDistance),
              pmxProperty("distanceFixed", &TPMXBarConnection::distanceFixed, &TPMXBarConnection::setDistanceFixed),
              pmxProperty("workingDays", &TPMXBarConnection::workingDays, &TPMXBarConnection::setWorkingDays),
              pmxProperty("origin", &TPMXBarConnection::getFromBar, &TPMXBarConnection::setFromBar),
              pmxProperty("target", &TPMXBarConnection::getToBar, &TPMXBarConnection::setToBar),
              pmxProperty("originType", &TPMXBarConnection::getOriginType, &TPMXBarConnection::setOriginType),
              pmxProperty("targetType", &TPMXBarConnection::getTargetType, &TPMXBarConnection::setTargetType),
              pmxProperty("duration", &TPMXBarConnection::getDuration),
              pmxProperty("effectiveDuration", &TPMXBarConnection::getEffectiveDuration),
              pmxProperty("drawOnSingleRow", &TPMXBarConnection::drawOnSingleRow,
                          &TPMXBarConnection::setDrawOnSingleRow))

std::unique_ptr<TPMXDrawer> TPMXBarConnection::newDrawer(TPMXViewType view) const
{
    auto *self = const_cast<TPMXBarConnection *>(this);
    if (view == vtPertGraph)
        return std::make_unique<TPMXBarConnectionPertDrawer>(self);
    return std::make_unique<TPMXBarConnectionDrawer>(self);
}

TPMXBarConnection::TPMXBarConnection()
{
    setDrawerWhenWanted(vtGanttGraph);
    setDrawerWhenWanted(vtPertGraph);
    setPersistence(std::make_unique<TPMXBarConnectionPersistence>());
}

TPMXBarConnection::TPMXBarConnection(TPMXGanttBar *origin, TPMXGanttBar *target, std::int32_t linkType,
                                     TPMXDocumentSetup *root)
    : TPMXBarConnection()
{
    barFrom = origin;
    barTo = target;
    connType = linkType;
    FRoot = root;
}

TPMXBarConnection::~TPMXBarConnection() = default;

void TPMXBarConnection::setConnType(std::int32_t t)
{
    connType = t;
    noteChanged(this);
}

void TPMXBarConnection::setOriginType(bool start)
{
    connType = start ? (connType | 2) : (connType & ~2);
    noteChanged(this);
}

void TPMXBarConnection::setTargetType(bool start)
{
    connType = start ? (connType | 1) : (connType & ~1);
    noteChanged(this);
}

void TPMXBarConnection::setMinDistance(std::int32_t v)
{
    FMinDistance = v;
    noteChanged(this);
}

void TPMXBarConnection::setDistanceFixed(bool v)
{
    FDistanceFixed = v;
    noteChanged(this);
}

void TPMXBarConnection::setFromBar(TPMXGanttBar *bar)
{
    barFrom = bar;
    placementChanged(this);
}

void TPMXBarConnection::setToBar(TPMXGanttBar *bar)
{
    barTo = bar;
    placementChanged(this);
}

TDateTime TPMXBarConnection::originAnchorDate() const
{
    PMX_BAR_ASSERT(barFrom, kUnit);
    return getOriginType() ? barFrom->getStartDate() : barFrom->getEndDate();
}

TDateTime TPMXBarConnection::targetAnchorDate() const
{
    PMX_BAR_ASSERT(barTo, kUnit);
    return getTargetType() ? barTo->getStartDate() : barTo->getEndDate();
}

TDateTime TPMXBarConnection::getDuration() const { return targetAnchorDate() - originAnchorDate(); }

TDateTime TPMXBarConnection::getEffectiveDuration()
{
    PMX_BAR_ASSERT(FParent, kUnit);
    IPMXCalendar *cal = calendar();
    PMX_BAR_ASSERT(cal, kUnit);
    const TDateTime a = originAnchorDate();
    const TDateTime b = targetAnchorDate();
    return cal->diffEffective(std::min(a, b), std::max(a, b));
}

double TPMXBarConnection::findViolationOffset()
{
    if (!barFrom || !barTo || !barFrom->isSummarizable() || !barTo->isSummarizable() || !FParent)
        return 0.0;
    IPMXCalendar *cal = calendar();
    if (!cal)
        return 0.0;
    const TDateTime aO = originAnchorDate();
    const TDateTime aT = targetAnchorDate();
    // A free distance of at most nothing holds while the target's anchor is
    // not before the origin's: the document calendar counts no working time
    // below zero forward, so it need not be asked. Every connection of a
    // plan is asked this after each gesture.
    if (!FDistanceFixed && FMinDistance <= 0 && aT >= aO && typeid(*cal) == typeid(TPMXDocumentCalendar))
        return 0.0;
    const double v = double(FMinDistance) - cal->diffEffective(aO, aT);
    return (v >= 0.0 || FDistanceFixed) ? v : 0.0;
}

TPMXDocumentSetup *TPMXBarConnection::document()
{
    if (!FRoot && !FParent)
        return nullptr;
    try {
        return GetDocumentSetup();
    } catch (const EInvalidCast &) {
        return nullptr;
    }
}

bool TPMXBarConnection::criticalElement() const
{
    if (TPMXGanttTable *t = const_cast<TPMXBarConnection *>(this)->table(); t && t->criticalPathPending())
        t->settleCriticalPath();
    return FCriticalElement;
}

TPMXGanttTable *TPMXBarConnection::table()
{
    TPMXDocumentSetup *doc = document();
    return doc ? doc->GetTable() : nullptr;
}

IPMXCalendar *TPMXBarConnection::calendar()
{
    TPMXDocumentSetup *doc = document();
    return doc ? doc->getCalendar() : nullptr;
}

TPMXConnectionSettings *TPMXBarConnection::settings()
{
    TPMXDocumentSetup *doc = document();
    return doc ? doc->GetConnectionSettings() : nullptr;
}

void TPMXBarConnection::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXBarConnectionPersistence::typeId());
    if (barFrom && barTo) {
        const QString id = barFrom->getUID();
        ds.setStrProperty(objID, QStringLiteral("from"), id);
        factory.saveObject(id, ds, barFrom);
    }
    if (barTo) {
        const QString id = barTo->getUID();
        ds.setStrProperty(objID, QStringLiteral("to"), id);
        factory.saveObject(id, ds, barTo);
    }
    ds.setIntProperty(objID, QStringLiteral("type"), connType);
    ds.setIntProperty(objID, QStringLiteral("distance"), FMinDistance);
    ds.setBoolProperty(objID, QStringLiteral("distanceFixed"), FDistanceFixed);
    ds.setBoolProperty(objID, QStringLiteral("distnaceDaysWorking"), FWorkingDays);
}

std::unique_ptr<TPMXGanttObject> TPMXBarConnectionPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                       TPMXEntityFactory &factory)
{
    auto c = std::make_unique<TPMXBarConnection>();
    // The rows are loaded before the connections, so the loader hands out
    // the bars it built for them; their parents stay the rows.
    c->barFrom = loadChildAs<TPMXGanttBar>(QStringLiteral("from"), ds, factory, c.get());
    c->barTo = loadChildAs<TPMXGanttBar>(QStringLiteral("to"), ds, factory, c.get());
    c->connType = ds.readInt(objID, QStringLiteral("type"), pmxConnFF);
    c->FMinDistance = ds.readInt(objID, QStringLiteral("distance"), 0);
    c->FDistanceFixed = ds.readBool(objID, QStringLiteral("distanceFixed"), true);
    c->FWorkingDays = ds.readBool(objID, QStringLiteral("distnaceDaysWorking"), true);
    return c;
}

// ---------------------------------------------------------------------------
// TPMXBarConnectionDrawer

TPMXBarConnectionDrawer::TPMXBarConnectionDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}
TPMXBarConnectionDrawer::~TPMXBarConnectionDrawer() = default;

void TPMXBarConnectionDrawer::addSegment(int x1, int y1, int x2, int y2)
{
    TPMXSegment s;
    s.Left = std::min(x1, x2);
    s.Right = std::max(x1, x2);
    s.Top = std::min(y1, y2);
    s.Bottom = std::max(y1, y2);
    segments.push_back(s);
}

void TPMXBarConnectionDrawer::line(TPMXVisualContext &vc, int x1, int y1, int x2, int y2)
{
    paintLine(vc, x1, y1, x2, y2);
    addSegment(x1, y1, x2, y2);
}

// A connection between rows far apart runs over many screens; the canvas walks every pixel of a thin line,
// so the part far outside the visible area is left out. Leaving out the far end changes no visible pixel
// (the end point is never painted); the start is cut for solid lines anywhere, for dashed ones only by
// whole dash periods and only where logical and device pixels are the same (the pattern counts device
// pixels from the start).
void TPMXBarConnectionDrawer::paintLine(TPMXVisualContext &vc, int x1, int y1, int x2, int y2)
{
    if (x1 != x2 && y1 != y2) {
        vc.drawLine(x1, y1, x2, y2);
        return;
    }
    const TRect area = vc.getVisibleArea();
    int startCut = 0; // 0: anywhere; > 0: by multiples of it; < 0: not at all
    if (FDashed) {
        startCut = -1;
        if (const TCanvas *canvas = vc.canvas()) {
            const TCanvas &c = *canvas;
            const QTransform t = c.MappingTransform();
            if (t.type() <= QTransform::TxTranslate && t.dx() == std::trunc(t.dx()) &&
                t.dy() == std::trunc(t.dy()) && c.Pen.Width <= 1)
                startCut = kDashPeriod;
        }
    }
    auto clip = [startCut](int &a, int &b, int lo, int hi) {
        if (std::max(a, b) < lo || std::min(a, b) > hi)
            return false;
        b = std::clamp(b, lo, hi);
        if (a < lo || a > hi) {
            const int excess = a < lo ? lo - a : a - hi;
            const int cut = startCut == 0 ? excess : startCut > 0 ? excess / startCut * startCut : 0;
            a += a < lo ? cut : -cut;
        }
        return true;
    };
    const int left = area.Left - kClipMargin, right = area.Right + kClipMargin;
    const int top = area.Top - kClipMargin, bottom = area.Bottom + kClipMargin;
    if (x1 == x2) {
        if (x1 < left || x1 > right || !clip(y1, y2, top, bottom))
            return;
    } else if (y1 < top || y1 > bottom || !clip(x1, x2, left, right)) {
        return;
    }
    vc.drawLine(x1, y1, x2, y2);
}

TPMXGanttObject *TPMXBarConnectionDrawer::locateObject(int x, int y)
{
    for (const TPMXSegment &s : segments) {
        if (s.Top == s.Bottom) {
            if (std::abs(y - s.Top) <= HitDistance && s.Left <= x && x <= s.Right)
                return target;
        } else if (s.Left == s.Right) {
            if (std::abs(x - s.Left) <= HitDistance && s.Top <= y && y <= s.Bottom)
                return target;
        }
    }
    return nullptr;
}

void TPMXBarConnectionDrawer::setHighlighted(bool highlighted)
{
    highlightedMode = highlighted;
    if (TPMXBarConnection *c = element()) {
        for (TPMXGanttBar *b : {c->barFrom, c->barTo})
            if (b)
                if (TPMXDrawer *d = b->getDrawer(vtGanttGraph))
                    d->setHighlighted(highlighted);
    }
}

bool TPMXBarConnectionDrawer::isLeftToRight() const
{
    TPMXBarConnection *c = element();
    return c && c->barFrom && c->barTo && c->originAnchorDate() < c->targetAnchorDate();
}

bool TPMXBarConnectionDrawer::typeIs(bool a, bool b) const
{
    TPMXBarConnection *c = element();
    return c && c->getOriginType() == a && c->getTargetType() == b;
}

namespace {

// The row a bar in row `row` is drawn at: the row itself, unless it is collapsed away under a group at or
// below the first row shown; then the row of that collapsed group: the nearest ancestor that is not
// collapsed away, or without a tree the nearest such row above (a group's rows follow it in pre-order). A
// collapsed row without such a group stays itself.
int shownRowOf(const TPMXGanttTable &tab, TPMXDocumentSetup &doc, int row, int firstShown)
{
    TPMXGanttRow *r = row >= 0 && row < tab.countRows() ? tab.getRow(row) : nullptr;
    if (!r || !r->Collapsed() || row < firstShown)
        return row;
    if (IPMXTreeRows *tree = doc.treeRows()) {
        for (int p = tree->treeRowParent(row); p >= 0 && p < tab.countRows(); p = tree->treeRowParent(p))
            if (!tab.getRow(p)->Collapsed())
                return p;
        return row;
    }
    for (int p = row - 1; p >= 0; --p)
        if (!tab.getRow(p)->Collapsed())
            return p;
    return row;
}

// A bar's rectangle moved from its own row to row `to`, keeping its place
// inside the row.
TRect shiftedToRow(TRect r, const TPMXGanttTable &tab, int from, int to)
{
    if (from == to)
        return r;
    const int dy = tab.getRowStartY(to) - tab.getRowStartY(from);
    r.Top += dy;
    r.Bottom += dy;
    return r;
}

} // namespace

// The Gantt route. Pixels: yO, yT are the middles of the rows' displayed bands; a row scrolled off the top
// ("hidden") sends its pieces to a height above the visible area so that the line still comes down into
// view.
bool TPMXBarConnectionDrawer::Draw(TPMXVisualContext &vc)
{
    segments.clear();
    TPMXBarConnection *c = element();
    if (!c)
        return true;
    TPMXGanttBar *bO = c->barFrom;
    TPMXGanttBar *bT = c->barTo;
    if (!bO || !bT || bO == bT)
        return true;
    const TPMXConnectionSettings *cs = c->settings();
    if (!cs)
        cs = &defaultSettings();
    if (!cs->FShowConnections)
        return true;
    TPMXDocumentSetup *doc = c->document();
    TPMXGanttTable *tab = c->table();
    TPMXGanttRow *rowO = bO->parentRow();
    TPMXGanttRow *rowT = bT->parentRow();
    if (!doc || !tab || !rowO || !rowT)
        return true;

    const TDateTime D = doc->getStartDate();
    const TDateTime E = doc->getEndDate();
    if (bO->getEndDate() < D && bT->getEndDate() < D)
        return true;
    if (bO->getStartDate() > E && bT->getStartDate() > E)
        return true;
    if (!rowO->IsVisible() && !rowT->IsVisible())
        return true;
    if (rowO == rowT && !c->FDrawOnSingleRow)
        return true;

    // A bar under a collapsed group is shown where its group is: the end
    // goes to the group's row, at the bar's dates. Rows scrolled off the
    // top keep the route from above (hidden, below).
    const int firstShown = tab->ScrolledLines();
    const int iO = shownRowOf(*tab, *doc, bO->getRow(), firstShown);
    const int iT = shownRowOf(*tab, *doc, bT->getRow(), firstShown);
    if (iO < 0 || iT < 0 || iO >= tab->countRows() || iT >= tab->countRows())
        return true;
    if (iO == iT && rowO != rowT && !c->FDrawOnSingleRow)
        return true;
    const bool oStart = c->getOriginType();
    const bool tStart = c->getTargetType();
    const TRect RO = shiftedToRow(bO->getRect(D), *tab, bO->getRow(), iO);
    const TRect RT = shiftedToRow(bT->getRect(D), *tab, bT->getRow(), iT);
    int xO = oStart ? RO.Left : RO.Right;
    int xT = tStart ? RT.Left : RT.Right;
    const int yO = (tab->getRowStartY(iO) + tab->getRowStartY(iO + 1)) / 2;
    const int yT = (tab->getRowStartY(iT) + tab->getRowStartY(iT + 1)) / 2;
    const bool hiddenO = !tab->getRow(iO)->IsVisible() && iO < firstShown;
    const bool hiddenT = !tab->getRow(iT)->IsVisible() && iT < firstShown;
    if (yO == yT && xO == xT)
        return true;
    int dx = xO > xT ? -1 : +1;
    const int dy = yO > yT ? -1 : +1;
    auto rowMiddle = [tab](int i) { return tab->getRowStartY(i) + tab->getRowHeight(i) / 2; };

    TColor color;
    if (c->criticalElement())
        color = tab->criticalPathColor();
    else if (highlightedMode)
        color = cs->FColorHighlighted;
    else
        color = cs->getColor(c->connType);
    vc.setDrawingColor(color);
    FDashed = c->findViolationOffset() != 0.0;
    vc.setPenStyle(FDashed ? psDash : psSolid);

    // Origin stub.
    {
        const int y = hiddenO ? kAbove : yO;
        const int x2 = oStart ? xO - STUB : xO + STUB;
        line(vc, xO, y, x2, y);
        xO = x2;
        fromX = xO;
    }

    // A finish-start link whose target starts where the origin ends: one
    // arrow straight down (or up) onto the target.
    if (c->connType == pmxConnFS && dx == +1 && bO->getEndDate() == bT->getStartDate()) {
        // drawVertArrow's line and head, the line cut like every other.
        const int yEnd = dy == +1 ? RT.Top : RT.Bottom;
        paintLine(vc, xO, yO, xO, yEnd);
        vc.drawTriangle(xO, yEnd, 8, yO < yEnd ? 2 : 0);
        addSegment(xO, yO, xO, yEnd);
        vc.setPenStyle(psSolid);
        FDashed = false;
        return true;
    }

    // Target stub with the arrowhead onto the anchored edge.
    {
        const int x1 = tStart ? xT - STUB : xT + STUB;
        if (hiddenT) {
            addSegment(x1, kAbove, xT, kAbove);
        } else {
            vc.drawHorzArrow(yT, x1, xT);
            addSegment(x1, yT, xT, yT);
        }
        xT = x1;
        toX = xT;
    }

    if (dx == +1 && xO > xT)
        dx = -1;
    else if (dx == -1 && xO < xT)
        dx = +1;

    int yM;
    if ((dx == +1 && !oStart) || (dx == -1 && oStart))
        yM = hiddenO ? kAbove : rowMiddle(iO);
    else
        yM = hiddenT ? kAbove : rowMiddle(iT);

    // Backward links run between rows so that they do not cross the bars.
    const bool backward = (c->connType == pmxConnSF && dx == +1) || (c->connType == pmxConnFS && dx == -1);
    if (backward) {
        if (std::abs(iO - iT) == 1) {
            if (dy == +1)
                yM = hiddenT ? kAbove : tab->getRowStartY(iT);
            else
                yM = hiddenO ? kAbove : tab->getRowStartY(iO);
        } else if (c->connType == pmxConnFS) {
            yM = hiddenT ? kFarAbove : rowMiddle(iT - dy);
        } else {
            yM = rowMiddle(iO + dy);
            if (RO.Top < yM && yM < RO.Bottom)
                yM = kAbove;
        }
    }

    if (hiddenO && oStart) {
        line(vc, xO, 0, xO, yM);
        line(vc, xT, yT, xT, yM);
        line(vc, xO, yM, xT, yM);
    } else if (hiddenO) {
        line(vc, xT, yT, xT, 0);
    } else {
        line(vc, xO, yO, xO, yM);
        line(vc, xT, yT, xT, yM);
        line(vc, xO, yM, xT, yM);
    }
    vc.setPenStyle(psSolid);
    FDashed = false;
    return true;
}

// ---------------------------------------------------------------------------
// TPMXBarConnectionPertDrawer

TPMXBarConnectionPertDrawer::TPMXBarConnectionPertDrawer(TPMXGanttObject *Target)
    : TPMXBarConnectionDrawer(Target)
{
}

bool TPMXBarConnectionPertDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXBarConnection *c = element();
    if (!c || !c->barFrom || !c->barTo || c->barFrom == c->barTo)
        return false;
    segments.clear();
    TPMXDrawer *d1 = c->barFrom->getDrawer(vtPertGraph);
    TPMXDrawer *d2 = c->barTo->getDrawer(vtPertGraph);
    if (!d1 || !d2)
        return false;
    const TRect R1 = d1->getRect();
    const TRect R2 = d2->getRect();

    int thickness = 0;
    auto *node = pmxPertNodeOf(c->barTo);
    PMX_BAR_ASSERT(node && node->Settings(), kUnit);
    thickness = node->Settings()->BorderThickness();
    auto moveBack = [thickness](int from, int to) {
        if (from < to)
            return to - thickness;
        if (from > to)
            return to + thickness;
        return to;
    };

    const TPMXConnectionSettings *cs = c->settings();
    if (!cs)
        cs = &defaultSettings();
    vc.setDrawingColor(highlightedMode ? TColor(255) : cs->FColorFF);
    const bool twoWay = c->connType != 0;

    if (R1.Top <= R2.Bottom && R2.Top <= R1.Bottom) {
        const int y1 = (R1.Top + R1.Bottom) / 2;
        const int y2 = (R2.Top + R2.Bottom) / 2;
        int x1, x2;
        if (R1.Left > R2.Right) {
            x1 = R1.Left;
            x2 = R2.Right;
        } else {
            x1 = R1.Right;
            x2 = R2.Left;
        }
        x2 = moveBack(x1, x2);
        const int xm = (x1 + x2) / 2;
        if (twoWay)
            vc.drawHorzArrow(y1, xm, x1);
        else
            vc.drawLine(x1, y1, xm, y1);
        addSegment(x1, y1, xm, y1);
        line(vc, xm, y1, xm, y2);
        vc.drawHorzArrow(y2, xm, x2);
        addSegment(xm, y2, x2, y2);
    } else {
        const int x1 = (R1.Left + R1.Right) / 2;
        const int x2 = (R2.Left + R2.Right) / 2;
        int y1, y2;
        if (R1.Top > R2.Bottom) {
            y1 = R1.Top;
            y2 = R2.Bottom;
        } else {
            y1 = R1.Bottom;
            y2 = R2.Top;
        }
        y2 = moveBack(y1, y2);
        const int ym = (y1 + y2) / 2;
        if (twoWay)
            vc.drawVertArrow(x1, ym, y1);
        else
            vc.drawLine(x1, y1, x1, ym);
        addSegment(x1, y1, x1, ym);
        line(vc, x1, ym, x2, ym);
        vc.drawVertArrow(x2, ym, y2);
        addSegment(x2, ym, x2, y2);
    }
    return true;
}

// ---------------------------------------------------------------------------
// TPMXConnectionIndex

TPMXConnectionIndex::TPMXConnectionIndex() = default;
TPMXConnectionIndex::~TPMXConnectionIndex() = default;

void TPMXConnectionIndex::setConnections(const std::vector<TPMXBarConnection *> *list, const TPMXGanttTable *table)
{
    // Callers may hand the same list over before every paint.
    if (list == FList && table == FTable)
        return;
    FList = list;
    FTable = table;
    FPainted.clear();
    FStale = true;
}

TPMXConnectionIndex::TSpan TPMXConnectionIndex::spanOf(const TPMXBarConnection *c)
{
    TSpan s;
    if (!c || !c->barFrom || !c->barTo)
        return s;
    s.from = c->barFrom;
    s.to = c->barTo;
    TPMXGanttRow *ra = c->barFrom->parentRow();
    TPMXGanttRow *rb = ra ? c->barTo->parentRow() : nullptr;
    if (!rb)
        return s;
    const int a = ra->order();
    const int b = rb->order();
    if (a < 0 || b < 0)
        return s;
    s.lo = std::min(a, b);
    s.hi = std::max(a, b);
    return s;
}

bool TPMXConnectionIndex::due() const
{
    const std::size_t size = FList ? FList->size() : 0;
    const quint64 rowsRev = FTable ? FTable->rowsRevision() : 0;
    return FStale || FListChanged || size != FBuiltSize || rowsRev != FBuiltRowsRevision;
}

void TPMXConnectionIndex::rebuildIfStale()
{
    if (!due())
        return;
    const std::size_t size = FList ? FList->size() : 0;
    const quint64 rowsRev = FTable ? FTable->rowsRevision() : 0;
    const bool followed = !FStale && followChanges(rowsRev);
    if (!followed) {
        FSpans.resize(size);
        for (std::size_t i = 0; i < size; ++i) {
            // Each connection waits on memory (its bars, then their rows):
            // ask for those of the connections ahead.
            if (i + 16 < size)
                Prefetch((*FList)[i + 16]);
            if (i + 8 < size)
                if (const TPMXBarConnection *ahead = (*FList)[i + 8]) {
                    Prefetch(ahead->barFrom);
                    Prefetch(ahead->barTo);
                }
            FSpans[i] = spanOf((*FList)[i]);
        }
    }
    if (FList)
        FBuiltList = *FList;
    else
        FBuiltList.clear();
    // A few connections changed: the sorted spans stay, and those few are
    // looked at one by one, until they are many.
    if (!followed || FUnsorted.size() + FSortedGone.size() > std::max<std::size_t>(256, size / 64)) {
        sortSpans();
        FSortedGone.clear();
        FUnsorted.clear();
        FSinceSorted = false;
    }
    FStale = false;
    FListChanged = false;
    FBuiltSize = size;
    FBuiltRowsRevision = rowsRev;
}

bool TPMXConnectionIndex::followChanges(quint64 rowsRevision)
{
    if (!FList || !FTable)
        return false;
    std::vector<const TPMXGanttBar *> moved;
    if (rowsRevision != FBuiltRowsRevision && !FTable->barsMovedSince(FBuiltRowsRevision, moved))
        return false;
    const std::vector<TPMXBarConnection *> &list = *FList;
    const std::size_t n = list.size(), built = FBuiltList.size();
    // The connections that stayed, in their order; the places of those
    // taken out are noted, ascending. What follows the last one that stayed
    // is new here. Reading many is no cheaper than reading all.
    const std::size_t many = std::max<std::size_t>(64, n / 8);
    std::vector<std::size_t> gone;
    std::size_t i = 0, j = 0;
    while (i < built && j < n) {
        const auto [a, b] = std::mismatch(FBuiltList.begin() + std::ptrdiff_t(i), FBuiltList.end(),
                                          list.begin() + std::ptrdiff_t(j), list.end());
        i = std::size_t(a - FBuiltList.begin());
        j = std::size_t(b - list.begin());
        if (i < built && j < n) {
            gone.push_back(i++);
            if (gone.size() > many)
                return false;
        }
    }
    if (built - i + gone.size() > many || n - j > many)
        return false;
    for (; i < built; ++i)
        gone.push_back(i);
    // The spans of those that stayed close up.
    for (std::size_t k = 0, w = gone.empty() ? built : gone.front(); k < gone.size(); ++k) {
        const std::size_t from = gone[k] + 1, to = k + 1 < gone.size() ? gone[k + 1] : built;
        std::move(FSpans.begin() + std::ptrdiff_t(from), FSpans.begin() + std::ptrdiff_t(to),
                  FSpans.begin() + std::ptrdiff_t(w));
        w += to - from;
    }
    FSpans.resize(n);
    if (!FSinceSorted) {
        FSortedGone.clear();
        FSortedSize = built;
    }
    // Those taken out that were sorted, as places of the list they were
    // sorted for; the ones not sorted leave the others.
    const std::size_t sortedStayed = FSortedSize - FSortedGone.size();
    std::vector<std::size_t> sortedGone;
    for (std::size_t at : gone)
        if (at < sortedStayed)
            sortedGone.push_back(at + sortedGoneUpTo(at));
    const auto placeNow = [&](std::size_t at) {
        const auto it = std::lower_bound(gone.begin(), gone.end(), at);
        return it != gone.end() && *it == at ? -1 : int(at - std::size_t(it - gone.begin()));
    };
    std::size_t kept = 0;
    for (int at : FUnsorted)
        if (const int now = placeNow(std::size_t(at)); now >= 0)
            FUnsorted[kept++] = now;
    FUnsorted.resize(kept);
    const std::size_t before = FSortedGone.size();
    FSortedGone.insert(FSortedGone.end(), sortedGone.begin(), sortedGone.end());
    std::inplace_merge(FSortedGone.begin(), FSortedGone.begin() + std::ptrdiff_t(before), FSortedGone.end());
    FSinceSorted = true;
    for (std::size_t t = j; t < n; ++t) {
        FSpans[t] = spanOf(list[t]);
        FUnsorted.push_back(int(t));
    }
    // The connections of bars that came into or went out of rows.
    if (!moved.empty()) {
        std::sort(moved.begin(), moved.end());
        moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
        if (moved.size() > 64)
            return false;
        // Asked of every connection, of a few bars: a plain loop.
        auto isMoved = [&](const TPMXGanttBar *b) {
            for (const TPMXGanttBar *m : moved)
                if (m == b)
                    return true;
            return false;
        };
        for (std::size_t t = 0; t < j; ++t)
            if (isMoved(FSpans[t].from) || isMoved(FSpans[t].to)) {
                FSpans[t] = spanOf(list[t]);
                FUnsorted.push_back(int(t));
            }
    }
    return true;
}

std::size_t TPMXConnectionIndex::sortedGoneUpTo(std::size_t stayed) const
{
    // The sorted place of the stayed-th one that stayed is stayed plus the
    // places taken out before it: those whose place, less the ones before
    // them, is at most stayed.
    std::size_t lo = 0, hi = FSortedGone.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (FSortedGone[mid] - mid <= stayed)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int TPMXConnectionIndex::sortedPlaceNow(std::size_t sorted) const
{
    const auto it = std::lower_bound(FSortedGone.begin(), FSortedGone.end(), sorted);
    if (it != FSortedGone.end() && *it == sorted)
        return -1;
    return int(sorted - std::size_t(it - FSortedGone.begin()));
}

void TPMXConnectionIndex::sortSpans()
{
    // Spans by upper row, bucketed (counting sort: rows are small integers).
    int maxRow = -1;
    std::size_t m = 0;
    for (const TSpan &s : FSpans) {
        if (s.lo < 0)
            continue;
        ++m;
        maxRow = std::max(maxRow, s.hi);
    }
    // The tables are taken mapped (PageMapping.h): on the first paint after
    // a load they are fresh memory, which faulted in page by page cost more
    // than building them.
    std::vector<int, TMappedAllocator<int>> start(std::size_t(maxRow + 2), 0);
    for (const TSpan &s : FSpans)
        if (s.lo >= 0)
            ++start[std::size_t(s.lo) + 1];
    for (std::size_t r = 1; r < start.size(); ++r)
        start[r] += start[r - 1];
    for (std::vector<int> *v : {&FLo, &FHi, &FIdx}) {
        if (v->capacity() < m) {
            std::vector<int>().swap(*v);
            ReserveMapped(*v, m);
        }
        v->resize(m);
    }
    for (std::size_t i = 0; i < FSpans.size(); ++i) {
        const TSpan &s = FSpans[i];
        if (s.lo < 0)
            continue;
        const std::size_t at = std::size_t(start[std::size_t(s.lo)]++);
        FLo[at] = s.lo;
        FHi[at] = s.hi;
        FIdx[at] = int(i);
    }
    FLeaves = 1;
    while (FLeaves < m)
        FLeaves *= 2;
    AssignMapped(FMaxHi, 2 * FLeaves, INT_MIN);
    for (std::size_t i = 0; i < m; ++i)
        FMaxHi[FLeaves + i] = FHi[i];
    for (std::size_t n = FLeaves - 1; n >= 1; --n)
        FMaxHi[n] = std::max(FMaxHi[2 * n], FMaxHi[2 * n + 1]);
}

std::vector<int> TPMXConnectionIndex::query(int firstRow, int lastRow)
{
    rebuildIfStale();
    std::vector<int> out;
    if (lastRow < firstRow)
        return out;
    const auto meets = [&](int at) {
        const TSpan &s = FSpans[std::size_t(at)];
        return s.lo >= 0 && s.lo <= lastRow && s.hi >= firstRow;
    };
    // The sorted spans, as of the list they were sorted for, then those of
    // the connections that came or changed since, each asked again.
    sortedQuery(firstRow, lastRow, out);
    if (FSinceSorted) {
        std::size_t kept = 0;
        for (int at : out)
            if (const int now = sortedPlaceNow(std::size_t(at)); now >= 0 && meets(now))
                out[kept++] = now;
        out.resize(kept);
        for (int at : FUnsorted)
            if (meets(at))
                out.push_back(at);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void TPMXConnectionIndex::sortedQuery(int firstRow, int lastRow, std::vector<int> &out) const
{
    if (FLo.empty())
        return;
    // Spans starting at or above lastRow are the candidates; of those, the
    // ones reaching down to firstRow meet the band.
    const std::size_t p = std::size_t(std::upper_bound(FLo.begin(), FLo.end(), lastRow) - FLo.begin());
    if (p == 0)
        return;
    // Node n covers leaves [lo, lo + width); walk only subtrees that start
    // before p and hold a lower row >= firstRow.
    struct Item {
        std::size_t node, lo, width;
    };
    std::vector<Item> work{{1, 0, FLeaves}};
    while (!work.empty()) {
        const Item it = work.back();
        work.pop_back();
        if (it.lo >= p || FMaxHi[it.node] < firstRow)
            continue;
        if (it.width == 1) {
            out.push_back(FIdx[it.lo]);
            continue;
        }
        const std::size_t half = it.width / 2;
        work.push_back({2 * it.node + 1, it.lo + half, half});
        work.push_back({2 * it.node, it.lo, half});
    }
}

void TPMXConnectionIndex::visibleRows(TPMXVisualContext &vc, const TPMXGanttTable &table, int &firstRow,
                                      int &lastRow)
{
    const TRect visible = vc.getVisibleArea();
    // A few rows early: a connection can show a little beyond its rows.
    firstRow = std::max(table.ScrolledLines(), table.firstRowReaching(visible.Top) - 3);
    lastRow = table.firstRowStartingAtOrBelow(visible.Bottom);
}

int TPMXConnectionIndex::drawVisible(TPMXVisualContext &vc, const TPMXDrawConnectionEvent &onDraw)
{
    std::vector<TPMXBarConnection *> painted;
    if (FList && FTable) {
        int first = 0;
        int last = -1;
        visibleRows(vc, *FTable, first, last);
        for (int i : query(first, last)) {
            TPMXBarConnection *c = (*FList)[std::size_t(i)];
            bool DefaultPaint = true;
            if (onDraw)
                onDraw(c, DefaultPaint);
            if (!DefaultPaint)
                continue;
            if (TPMXDrawer *d = c->getDrawer(vtGanttGraph)) {
                d->Draw(vc);
                painted.push_back(c);
            }
        }
    }
    if (!FPainted.empty()) {
        std::unordered_set<TPMXBarConnection *> now(painted.begin(), painted.end());
        for (TPMXBarConnection *c : FPainted)
            if (!now.count(c))
                if (TPMXDrawer *d = c->getDrawer(vtGanttGraph))
                    d->forgetPainting();
    }
    FPainted = std::move(painted);
    return int(FPainted.size());
}

TPMXBarConnection *TPMXConnectionIndex::locate(int x, int y)
{
    for (TPMXBarConnection *c : FPainted)
        if (TPMXDrawer *d = c->getDrawer(vtGanttGraph))
            if (d->locateObject(x, y))
                return c;
    return nullptr;
}
