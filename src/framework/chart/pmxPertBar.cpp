/*
 * Keeps the network node of one chart row and paints it. UpdateRange pulls dates, progress and
 * critical-path values out of the row's bars into the node's fields, and the drawer installed by
 * SetPertType reads those fields when it paints. The drawers start from screenRect, which turns
 * the stored pixel place into view coordinates; drawBase must run before a layout paints, because
 * it sets the innerRect and lastRect the layouts build on. Changes of place or settings made
 * through the setters end in placeChanged, which lets the table follow the box. Saving writes each
 * child under its own id, and doLoad finds the children again through the same keys.
 */
#include "pmxPertBar.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>

#include <QStringList>

#include "Conversions.h"
#include "DateTime.h"
#include "pmxBarConnection.h"
#include "pmxCalendar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxMedia.h"
#include "pmxPertBarSection.h"
#include "pmxPertBarSettings.h"
#include "pmxTaskBar.h"
#include "pmxTextSettings.h"
#include "pmxTimeMode.h"
#include "pmxVisualContext.h"

using namespace tarveno;

PMX_DEFINE_PERSISTENCE(TPMXPertBarPersistence)

QString pmxPertBarDateFormat()
{
    const QString format = FormatSettings().ShortDateFormat;
    // Runs of one date letter and the literal runs between them.
    QStringList runs;
    // i marks the start of a run and j looks for its end, so a run holds at least one character
    // and the r.at(0) tests below stay in range. "yyyy-mm-dd" gives the five runs yyyy, -, mm, -,
    // dd.
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i).toLower();
        const bool letter = c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y');
        int j = i + 1;
        while (j < format.size()) {
            const QChar n = format.at(j).toLower();
            const bool nLetter = n == QLatin1Char('d') || n == QLatin1Char('m') || n == QLatin1Char('y');
            // A letter run ends at any other character, so "ddmm" still splits into dd and mm; a
            // literal run ends at the next date letter. Case is ignored in both tests.
            if (letter ? n != c : nLetter)
                break;
            ++j;
        }
        runs.push_back(format.mid(i, j - i));
        i = j;
    }
    auto isYear = [](const QString &r) { return r.at(0).toLower() == QLatin1Char('y'); };
    auto isLetters = [](const QString &r) {
        const QChar c = r.at(0).toLower();
        return c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y');
    };
    for (int k = 0; k < runs.size(); ++k) {
        if (!isYear(runs[k]))
            continue;
        // The year goes with the separator that joins it to the rest.
        int from = k, to = k;
        // The separator before the year is preferred: dd . mm . yyyy loses ". yyyy" and leaves
        // dd.mm. When there is none before it, the one after goes: yyyy - mm - dd loses "yyyy -"
        // and leaves mm-dd.
        if (k > 0 && !isLetters(runs[k - 1]))
            from = k - 1;
        else if (k + 1 < runs.size() && !isLetters(runs[k + 1]))
            to = k + 1;
        // The end iterator of erase is exclusive, hence the + 1 that includes the run at to.
        runs.erase(runs.begin() + from, runs.begin() + to + 1);
        break;
    }
    const QString dayMonth = runs.join(QString());
    if (!dayMonth.contains(QLatin1Char('d'), Qt::CaseInsensitive)
        || !dayMonth.contains(QLatin1Char('m'), Qt::CaseInsensitive))
        return QStringLiteral("dd.mm");
    return dayMonth;
}

namespace {

// Null for a null object as well as for an object of another class, so callers need a single test.
const TPMXPertBarSettings *asSettings(const TPMXGanttObject *o)
{
    return dynamic_cast<const TPMXPertBarSettings *>(o);
}

// Far-off values kept within half of int's range, so that a position or a
// count made of them leaves room to add to.
double withinReach(double v)
{
    // With a 32-bit int this is 1073741823; a value of 1e12 is cut to that, and about as much
    // again stays free for an origin to be added.
    constexpr double reach = double(std::numeric_limits<int>::max() / 2);
    return std::clamp(v, -reach, reach);
}

// r is a copy, so the caller's rectangle keeps its size; a negative by shrinks.
TRect grown(TRect r, int by)
{
    InflateRect(r, by, by);
    return r;
}

// A finish at midnight reads as the last day worked: the day before.
TDateTime lastDayOf(TDateTime d)
{
    // Only the time part decides: 45000.0 becomes 44999.0, while 45000.5 comes back unchanged, its
    // time included.
    return TimeOf(d) == 0 ? Prev(d, tmDay) : d;
}

// The format is worked out at each call, so changed format settings show at the next paint.
QString dateText(TDateTime d)
{
    return FormatDateTime(pmxPertBarDateFormat(), d);
}


// The tree row number shown in the parent box: "(n)" with n the 1-based
// number of the parent node's row, "--" for a top-level row or without a
// tree.
QString parentText(TPMXPertBar *node)
{
    TPMXGanttRow *row = node->parentRow();
    TPMXDocumentSetup *doc = node->document();
    IPMXTreeRows *tree = doc ? doc->treeRows() : nullptr;
    // -1 also stands for a missing row, document or tree, which therefore read "--" like a
    // top-level row. A parent index of 4 reads "(5)".
    const int parent = row && tree ? tree->treeRowParent(row->order()) : -1;
    if (parent < 0)
        return QStringLiteral("--");
    return QStringLiteral("(") + QString::number(parent + 1) + QStringLiteral(")");
}

// A number set by the user wins over the row's place. Otherwise the zero-based order is shown plus
// one, so order 0 reads "1"; without a parent row the stored row number is used in its place.
QString numberText(TPMXPertBar *node)
{
    if (!node->UserDefinedNumber().isEmpty())
        return node->UserDefinedNumber();
    const TPMXGanttRow *row = node->parentRow();
    return QString::number((row ? row->order() : node->storedRow()) + 1);
}

// A start of 0 is the mark UpdateRange leaves for a row without dates. UpdateRange also cuts both
// ends to whole days, so work within one day compares equal here and prints a single date.
QString periodText(TPMXPertBar *node)
{
    if (node->FstartDate == 0)
        return QStringLiteral("--");
    if (node->FstartDate == node->FendDate)
        return dateText(node->FstartDate);
    return dateText(node->FstartDate) + QStringLiteral(" - ") + dateText(node->FendDate);
}

void setNodeFont(TPMXVisualContext &vc)
{
    vc.setFont(QStringLiteral("Arial"), 10, clBlack, false, false, false, 0);
}

void textBox(TPMXVisualContext &vc, const TRect &box, const QString &text, TColor border)
{
    vc.drawRect(box, psSolid, border);
    vc.centerText(box, text, true);
}

// A missing section, or one without a drawer, leaves its area untouched, so callers pass their
// sections unchecked. The rectangle has to be set first, as the drawing calls do not receive it.
void drawSection(TPMXPertBarSection *s, const TRect &r, TPMXVisualContext &vc, bool gradient)
{
    TPMXPertBarSectionDrawer *d = s ? s->sectionDrawer() : nullptr;
    if (!d)
        return;
    d->setRect(r);
    if (gradient)
        d->DrawGradient(vc);
    else
        d->Draw(vc);
}

// Removes the first match only: a bar entered twice needs two removals. A bar that is not listed
// changes nothing, and the pointers are compared without being followed.
void dropFrom(std::vector<TPMXGanttBar *> &list, TPMXGanttBar *bar)
{
    auto it = std::find(list.begin(), list.end(), bar);
    if (it != list.end())
        list.erase(it);
}

} // namespace

// Answers a function to call rather than a drawer, so the caller supplies the target. A value
// outside the enum, which may come from stored data, still yields a drawer that paints the bare
// box.
TClassPMXPertBarPertDrawer DrawerType(int PertType)
{
    switch (PertType) {
    case pmxpbtTimeSpan:
        return &TPMXPertBarTimespanPertDrawer::create;
    case pmxpbtNoTimeSpan:
        return &TPMXPertBarNoTimespanPertDrawer::create;
    default:
        return &TPMXPertBarPertDrawer::create;
    }
}

// ---------------------------------------------------------------------------
// TPMXPertBar

PMX_PUBLISHED(TPMXPertBar, TPMXGanttBar,
              pmxProperty("Settings", &TPMXPertBar::Settings),
              pmxProperty("PertType", &TPMXPertBar::PertType, &TPMXPertBar::setPertType),
              pmxProperty("Detailed", &TPMXPertBar::Detailed, &TPMXPertBar::setDetailed),
              pmxProperty("MainSection", &TPMXPertBar::MainSection),
              pmxProperty("TopSection", &TPMXPertBar::TopSection),
              pmxProperty("BottomSection", &TPMXPertBar::BottomSection),
              pmxProperty("X", &TPMXPertBar::X, &TPMXPertBar::setX),
              pmxProperty("Y", &TPMXPertBar::Y, &TPMXPertBar::setY),
              pmxProperty("UserDefinedNumber", &TPMXPertBar::UserDefinedNumber,
                          &TPMXPertBar::setUserDefinedNumber))

TPMXPertBar::TPMXPertBar(int x, int y, const TPMXGanttObject *settings)
{
    Fx = x;
    Fy = y;
    SetPertType(pmxpbtTimeSpan);
    FDetailed = true;
    auto ts = std::make_unique<TPMXTextSettings>();
    ts->SetTransparent(true);
    // This picks the std::unique_ptr overload: FOwnSections keeps the section alive and
    // FMainSection only names it.
    setMainSection(std::make_unique<TPMXPertBarSection>(std::move(ts), this));
    // When the given object is null or of another class, FSettings stays null and screenRect
    // answers a zero-size box.
    if (const TPMXPertBarSettings *s = asSettings(settings))
        applySettings(s);
}

TPMXPertBar::~TPMXPertBar()
{
    // Drops the names only. Sections held in FOwnSections are freed with that member, and sections
    // owned elsewhere stay untouched.
    FAdditionalSections.clear();
}

// The drawer is replaced even when t equals the current type. A pointer taken from pertDrawer()
// earlier must not be used afterwards, and the new drawer has no painted rectangle until it has
// drawn.
void TPMXPertBar::SetPertType(int t)
{
    FPertBarType = t;
    setDrawerPert(DrawerType(t)(this));
}

void TPMXPertBar::applySettings(const TPMXGanttObject *settings)
{
    const TPMXPertBarSettings *from = asSettings(settings);
    if (!from)
        return;
    if (!FSettings) {
        FOwnSettings = std::make_unique<TPMXPertBarSettings>();
        FOwnSettings->setParent(this);
        FSettings = FOwnSettings.get();
    }
    // Assign writes into whatever object FSettings names. After setSettingsRef that is the object
    // given there, so its other users see the change too.
    FSettings->Assign(from);
    placeChanged();
}

void TPMXPertBar::setSettingsRef(TPMXPertBarSettings *value)
{
    FSettings = value;
    // The new reference is stored before the node's own copy is freed, so FSettings does not name
    // a deleted object. Passing the node's own settings object back keeps it alive.
    if (FOwnSettings && FOwnSettings.get() != value)
        FOwnSettings.reset();
    placeChanged();
}

void TPMXPertBar::setX(int value)
{
    if (Fx == value)
        return;
    Fx = value;
    placeChanged();
}

void TPMXPertBar::setY(int value)
{
    if (Fy == value)
        return;
    Fy = value;
    placeChanged();
}

// Only the node the row names in its PERT slot reports. A node that merely has the row as its
// parent stays silent, so it cannot alter what the table holds for the row's real node.
void TPMXPertBar::placeChanged()
{
    TPMXGanttRow *r = parentRow();
    if (r && r->pertNode() == this)
        if (TPMXGanttTable *t = r->table())
            t->pertNodeChanged(r);
}

// A section stays in FOwnSections after a setter has replaced it, until the node is destroyed or
// doLoad clears the list. Growing the vector moves the owning pointers and not the sections, so
// plain pointers answered earlier stay valid.
TPMXPertBarSection *TPMXPertBar::keep(std::unique_ptr<TPMXPertBarSection> s)
{
    if (!s)
        return nullptr;
    s->setParent(this);
    FOwnSections.push_back(std::move(s));
    return FOwnSections.back().get();
}

// Only the name changes: the section named before is neither freed nor given another parent.
void TPMXPertBar::setMainSection(TPMXPertBarSection *s)
{
    FMainSection = s;
    if (s)
        s->setParent(this);
}

void TPMXPertBar::setTopSection(TPMXPertBarSection *s)
{
    FTopSection = s;
    if (s)
        s->setParent(this);
}

void TPMXPertBar::setBottomSection(TPMXPertBarSection *s)
{
    FBottomSection = s;
    if (s)
        s->setParent(this);
}

// keep answers null for an empty pointer, so handing over nothing clears the slot.
void TPMXPertBar::setMainSection(std::unique_ptr<TPMXPertBarSection> s)
{
    setMainSection(keep(std::move(s)));
}

void TPMXPertBar::setTopSection(std::unique_ptr<TPMXPertBarSection> s)
{
    setTopSection(keep(std::move(s)));
}

void TPMXPertBar::setBottomSection(std::unique_ptr<TPMXPertBarSection> s)
{
    setBottomSection(keep(std::move(s)));
}

// The list order is the drawing order from top to bottom. A null section is ignored, so the
// drawers can rely on non-null entries.
void TPMXPertBar::addAdditionalSection(TPMXPertBarSection *s)
{
    if (!s)
        return;
    s->setParent(this);
    FAdditionalSections.push_back(s);
}

void TPMXPertBar::addAdditionalSection(std::unique_ptr<TPMXPertBarSection> s)
{
    addAdditionalSection(keep(std::move(s)));
}

// Null for a TPMXFakePertBar, whose drawer does not descend from TPMXPertBarPertDrawer.
TPMXPertBarPertDrawer *TPMXPertBar::pertDrawer() const
{
    return dynamic_cast<TPMXPertBarPertDrawer *>(FDrawerPert.get());
}

void TPMXPertBar::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    const QString id = getUID();
    ds.setStrProperty(objID, QStringLiteral("pert bar"), id);
    ds.setStrProperty(id, QStringLiteral("typeID"), TPMXPertBarPersistence::typeId());
    ds.setIntProperty(id, QStringLiteral("x"), Fx);
    ds.setIntProperty(id, QStringLiteral("y"), Fy);
    ds.setIntProperty(id, QStringLiteral("type"), FPertBarType);
    if (FSettings) {
        // The node stores the child's id under a key, and the child then writes its own values
        // under that id. Loading follows the same reference.
        const QString sid = FSettings->getUID();
        ds.setStrProperty(id, QStringLiteral("settings"), sid);
        FSettings->doSave(sid, ds, factory);
    }
    // The spelling of the keys is part of the stored form: "MainSection" has no space, the other
    // two have one. doLoad looks for exactly these strings, so both places must change together.
    const std::pair<const char *, TPMXPertBarSection *> sections[] = {
        {"MainSection", FMainSection}, {"Top Section", FTopSection}, {"Bottom Section", FBottomSection}};
    for (const auto &[key, section] : sections) {
        if (!section)
            continue;
        const QString sid = section->getUID();
        ds.setStrProperty(id, QString::fromLatin1(key), sid);
        section->doSave(sid, ds, factory);
    }
    if (!FAdditionalSections.empty())
        factory.saveObjectList(id, QStringLiteral("Additional Sections"), ds, FAdditionalSections);
}

TPoint TPMXPertBar::movePosition(TDateTime startDate, int row)
{
    // startDate carries pixels here: 131.7 becomes 132, and with a horizontal origin of 200 the
    // point handed to the grid is 332. The clamp comes before the rounding so that the result fits
    // an int and leaves room for the origin.
    int x = RoundToInt(withinReach(startDate));
    int y = row;
    if (TPMXGanttTable *t = table()) {
        const TPoint p = t->snapToGrid(x + t->pertStartX(), y + t->pertStartY(), true);
        x = p.X;
        y = p.Y;
    } else {
        x = std::max(x, 0);
        y = std::max(y, 0);
    }
    return TPoint{x, y};
}

TRect TPMXPertBar::getRect(TDateTime)
{
    // Asks FDrawerPert directly instead of pertDrawer(), which would be null for a fake node and
    // lose its position.
    TPMXDrawer *d = FDrawerPert.get();
    return d ? d->getRect() : TRect();
}

bool TPMXPertBar::overlap(TDateTime startDate, TDateTime endDate, int row, TPMXGanttBar *candidate)
{
    // A null candidate skips the class tests and goes on to the base test.
    if (candidate &&
        (pmxIsOfClassNamed(candidate, "TPMXProgressBar") || pmxIsOfClassNamed(candidate, "TPMXFakeProgressBar")))
        return false;
    return TPMXGanttBar::overlap(startDate, endDate, row, candidate);
}

// With X 300, pertStartX 120, a first column starting at 50 and a width of 100, the box runs from
// 230 to 330. The column start shifts only the horizontal side. Nothing is cached, so scrolling
// the origin takes effect at the next call.
TRect TPMXPertBar::screenRect()
{
    int left = Fx;
    int top = Fy;
    if (TPMXGanttTable *t = table()) {
        left -= t->pertStartX();
        top -= t->pertStartY();
    }
    if (TPMXDocumentSetup *doc = document())
        left += doc->getColStartX(0);
    const int w = FSettings ? FSettings->width() : 0;
    const int h = FSettings ? FSettings->height() : 0;
    return TRect(left, top, left + w, top + h);
}

void TPMXPertBar::UpdateRange()
{
    TPMXGanttRow *r = parentRow();
    if (!r)
        return;
    // The old dates are kept so that noteDatesChanged is called only when the aggregated period
    // really differs.
    const TDateTime wasStart = FstartDate, wasEnd = FendDate;
    TDateTime start = 0.0, end = 0.0;
    // A row without bars keeps 0: the node shows "--".
    const bool dated = r->summarizedRange(start, end);
    // Bars running from 45000.25 to 45003.0 give 45000 and 45002: the start loses its time, and
    // the midnight finish counts as the day before.
    FstartDate = dated ? DateOf(start) : 0.0;
    FendDate = dated ? DateOf(lastDayOf(end)) : 0.0;
    if (FstartDate != wasStart || FendDate != wasEnd)
        noteDatesChanged();

    // Reset at each refresh, because the row may have lost its summary bar since the last one. A
    // single summary bar is enough to set it again.
    FIsSummary = false;
    for (TPMXGanttBar *b : r->BarList())
        if (pmxIsOfClassNamed(b, "TPMXSummaryBar")) {
            FIsSummary = true;
            break;
        }
    const int n = r->countBarsOfKind<TPMXTaskBar>();
    FHasTaskBar = n > 0;
    // Without task bars the progress falls to 0, but the critical-path fields keep their former
    // values. Readers must check HasTaskBar first, as drawNormal does before it shows them.
    FProgress = 0;
    if (n == 0)
        return;

    // The first task bar seeds the extremes. Starting from 0 would make std::min keep 0 against
    // ordinary positive dates. The sums do start at 0, since the loop counts the first bar again.
    TPMXTaskBar *first = r->getBarOfKind<TPMXTaskBar>(0);
    FLSTime = first->getLSTime();
    FESTime = first->ESTime();
    FLFTime = first->LFTime();
    FEFTime = first->getEFTime();
    FLBTime = 0;
    FGBTime = 0;
    FEffectiveDuration = 0;
    std::int64_t progress = 0; // a sum of stored progresses, each up to the int range
    for (int i = 0; i < n; ++i) {
        TPMXTaskBar *tb = r->getBarOfKind<TPMXTaskBar>(i);
        progress += tb->getProgress();
        // Start times keep the earliest value and finish times the latest, while the remaining
        // three are added up: durations of 3 and 4 give 7.
        FLSTime = std::min(FLSTime, tb->getLSTime());
        FESTime = std::min(FESTime, tb->ESTime());
        FLFTime = std::max(FLFTime, tb->LFTime());
        FEFTime = std::max(FEFTime, tb->getEFTime());
        FLBTime += tb->getLBTime();
        FGBTime += tb->GBTime();
        FEffectiveDuration += tb->getEffectiveDuration();
    }
    // Only values just aggregated are moved back: moving them again at every
    // refresh would let a row without task bars drift.
    FLFTime = lastDayOf(FLFTime);
    FEFTime = lastDayOf(FEFTime);
    // A plain average over the task bars, not weighted by their length: 50, 25 and 100 give 175 /
    // 3 = 58.
    FProgress = static_cast<std::int32_t>(progress > 0 ? progress / n : progress);
}

// Changes this node's list only. The incoming list of the other node needs its own
// newConnectionFrom call.
void TPMXPertBar::newConnectionTo(TPMXGanttBar *bar)
{
    FOutgoingConnections.push_back(bar);
}

void TPMXPertBar::newConnectionFrom(TPMXGanttBar *bar)
{
    FIncomingConnections.push_back(bar);
}

void TPMXPertBar::removeConnectionTo(TPMXGanttBar *bar)
{
    dropFrom(FOutgoingConnections, bar);
}

void TPMXPertBar::removeConnectionFrom(TPMXGanttBar *bar)
{
    dropFrom(FIncomingConnections, bar);
}

// The table is asked and not FOutgoingConnections, so the lists have no say in the answer. The
// test works on rows, so two bars in the same row get the same result.
bool TPMXPertBar::connectionTo(TPMXGanttBar *bar)
{
    TPMXGanttTable *t = table();
    if (!t || !bar)
        return false;
    return t->findPertBarsConnection(parentRow(), bar->parentRow()) != nullptr;
}

bool TPMXPertBar::connectedWith(TPMXGanttBar *bar)
{
    TPMXGanttTable *t = table();
    if (!t || !bar)
        return false;
    // The table's lookup takes a source row and a target row, so both orders are tried.
    return t->findPertBarsConnection(parentRow(), bar->parentRow()) ||
           t->findPertBarsConnection(bar->parentRow(), parentRow());
}

// ---------------------------------------------------------------------------
// TPMXPertBarPertDrawer

TPMXPertBarPertDrawer::TPMXPertBarPertDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}
TPMXPertBarPertDrawer::~TPMXPertBarPertDrawer() = default;

// Matches the TClassPMXPertBarPertDrawer signature, which lets DrawerType hand out its address.
// The subclasses' create functions do the same and answer their own class through the base
// pointer.
std::unique_ptr<TPMXPertBarPertDrawer> TPMXPertBarPertDrawer::create(TPMXGanttObject *Target)
{
    return std::make_unique<TPMXPertBarPertDrawer>(Target);
}

TRect TPMXPertBarPertDrawer::getRect()
{
    TPMXPertBar *n = element();
    return n ? n->screenRect() : TRect();
}

TRect TPMXPertBarPertDrawer::getRect(TDateTime)
{
    // Reaches the overridden getRect(), so a layout that enlarges its rectangle answers the same
    // here.
    return getRect();
}

TPMXGanttObject *TPMXPertBarPertDrawer::locateObject(int x, int y)
{
    return TPMXGanttBarDrawer::locateObject(x, y);
}

bool TPMXPertBarPertDrawer::Draw(TPMXVisualContext &vc)
{
    drawBase(vc);
    drawHighlight(vc);
    return true;
}

void TPMXPertBarPertDrawer::drawBase(TPMXVisualContext &vc)
{
    TPMXPertBar *n = element();
    if (!n)
        return;
    const TRect R = n->screenRect();
    // Begins as the bare box at each paint. The step at the end of this method and the
    // no-time-span layout lengthen it downward, and the hit test uses the result.
    lastRect = R;
    const TPMXPertBarSettings *s = n->Settings();
    const TColor background = s ? (n->IsSummary() ? s->BackgroundSummaryColor() : s->backGroundColor()) : clWhite;
    const TColor border = s ? s->BorderColor() : clBlack;
    const int thickness = s ? s->BorderThickness() : 0;
    vc.FillArea(R, background, bsSolid);
    innerRect = R;
    // A border of 2 turns a box of 100 by 60 into an inner one of 96 by 56.
    InflateRect(innerRect, -thickness, -thickness);
    vc.fillBounds(R, innerRect, border, bsSolid);
    if (TPMXGanttTable *t = n->table()) {
        // In PERT coordinates relative to the origin, as the table's extent
        // is what the network scrolls over.
        TPMXDocumentSetup *doc = n->document();
        t->registerPertCoords(R.Left - (doc ? doc->getColStartX(0) : 0), R.Top);
    }
    // Clicks on the detail grid hit the node.
    if (n->PertType() == pmxpbtTimeSpan && n->Detailed() && !n->IsSummary())
        lastRect.Bottom += 50;
}

void TPMXPertBarPertDrawer::drawHighlight(TPMXVisualContext &vc)
{
    // getRect is virtual, so the highlight also encloses what a layout adds below the box.
    highlight(vc, getRect());
}

// ---------------------------------------------------------------------------
// TPMXPertBarTimespanPertDrawer

TPMXPertBarTimespanPertDrawer::TPMXPertBarTimespanPertDrawer(TPMXGanttObject *Target) : TPMXPertBarPertDrawer(Target)
{
}

std::unique_ptr<TPMXPertBarPertDrawer> TPMXPertBarTimespanPertDrawer::create(TPMXGanttObject *Target)
{
    return std::make_unique<TPMXPertBarTimespanPertDrawer>(Target);
}

TRect TPMXPertBarTimespanPertDrawer::getRect()
{
    TRect r = TPMXPertBarPertDrawer::getRect();
    TPMXPertBar *n = element();
    // Integer halving: a node 80 high answers 120, and one 81 high answers 121.
    if (n && n->Detailed() && !n->IsSummary() && n->Settings())
        r.Bottom += n->Settings()->height() / 2;
    return r;
}

bool TPMXPertBarTimespanPertDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXPertBar *n = element();
    if (!n)
        return true;
    drawBase(vc);
    // One pixel larger than the inner box on each side, so with a border the outer frames of the
    // fields run over its inner edge.
    const TRect I = grown(innerRect, 1);
    setNodeFont(vc);
    if (n->IsSummary())
        drawSummary(vc, n, I);
    else
        drawNormal(vc, n, I);
    drawHighlight(vc);
    return true;
}

void TPMXPertBarTimespanPertDrawer::drawNormal(TPMXVisualContext &vc, TPMXPertBar *n, const TRect &I)
{
    const TPMXPertBarSettings *s = n->Settings();
    const TColor border = s ? s->BorderColor() : clBlack;
    const int W = I.Width();
    const int H = I.Height();

    // With H = 60 the top line takes 15 pixels and the progress strip 12, leaving 33 for the
    // section between them.
    drawSection(n->MainSection(), TRect(I.Left, I.Top + H / 4, I.Right, I.Bottom - H / 5), vc, false);
    // The section was painted through the same context, so the font is set again instead of
    // trusting what the section left behind.
    setNodeFont(vc);

    const TRect number(I.Left, I.Top, I.Left + W / 4, I.Top + H / 4);
    textBox(vc, number, numberText(n), border);
    const TRect dates(number.Right, I.Top, number.Right + W / 2, I.Top + H / 4);
    textBox(vc, dates, periodText(n), border);
    // This box ends at I.Right and takes the rounding remainder: W = 103 gives widths of 25, 51
    // and 27.
    textBox(vc, TRect(dates.Right, I.Top, I.Right, I.Top + H / 4), parentText(n), border);

    TRect strip(I.Left, I.Bottom - H / 5, I.Right, I.Bottom);
    vc.drawRect(strip, psSolid, border);
    InflateRect(strip, -1, -1);
    const int progress = n->Progress();
    // Clamped so that a stored progress beyond 0 to 100 cannot paint outside the strip. A strip 96
    // wide at 50 percent is filled for 48 pixels, and 120 percent fills it once.
    const int done = strip.Width() * std::clamp(progress, 0, 100) / 100;
    if (done > 0 && s)
        vc.FillArea(TRect(strip.Left, strip.Top, strip.Left + done, strip.Bottom),
                    progress >= 100 ? s->ProgressBarFinishedColor() : s->ProgressBarColor(), bsSolid);

    if (n->Detailed() && n->HasTaskBar())
        drawDetails(vc, n, I);
}

void TPMXPertBarTimespanPertDrawer::drawDetails(TPMXVisualContext &vc, TPMXPertBar *n, const TRect &I)
{
    // The times shown are those of a settled critical path.
    if (TPMXGanttTable *t = n->table())
        t->settleCriticalPath();
    const TPMXPertBarSettings *s = n->Settings();
    const TColor border = s ? s->BorderColor() : clBlack;
    // The grid hangs below the box, starting at its bottom edge, with half its height.
    TRect G(I.Left, I.Bottom, I.Right, I.Bottom + I.Height() / 2);
    vc.FillArea(G, s ? s->backGroundColor() : clWhite, bsSolid);
    vc.drawRect(grown(G, 1), psSolid, border);
    InflateRect(G, -1, -1);
    const int cw = G.Width() / 4;
    const int rh = G.Height() / 2;
    // The last column reaches to G.Right and takes the remainder: a grid 98 wide has three columns
    // of 24 and one of 26.
    auto cell = [&](int col, int row) {
        const int left = G.Left + col * cw;
        const int right = col == 3 ? G.Right : left + cw;
        return TRect(left, G.Top + row * rh, right, G.Top + (row + 1) * rh);
    };
    // Must stay below the settleCriticalPath call, as the fields are read here. The first index is
    // the grid row. Sums lose their fraction: 2.75 shows as 2.
    const QString texts[2][4] = {
        {QString::number(TruncToInt(withinReach(n->FEffectiveDuration))), dateText(n->FESTime), dateText(n->FEFTime),
         QString::number(TruncToInt(withinReach(n->FLBTime)))},
        {QString::number(n->Progress()) + QStringLiteral("%"), dateText(n->FLSTime), dateText(n->FLFTime),
         QString::number(TruncToInt(withinReach(n->FGBTime)))},
    };
    // The first column gets one frame around both rows, which is why the loop draws only its texts
    // and leaves out the cell frames.
    vc.drawRect(TRect(G.Left, G.Top, G.Left + cw, G.Top + 2 * rh), psSolid, border);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col) {
            const TRect c = cell(col, row);
            if (col > 0)
                vc.drawRect(c, psSolid, border);
            vc.centerText(c, texts[row][col], true);
        }
}

void TPMXPertBarTimespanPertDrawer::drawSummary(TPMXVisualContext &vc, TPMXPertBar *n, const TRect &I)
{
    const TPMXPertBarSettings *s = n->Settings();
    const TColor border = s ? s->BorderColor() : clBlack;
    const int W = I.Width();
    const int H = I.Height();

    // 2 * (H / 4) matches the bottom of the second text line exactly. With H = 63 both lie at 30,
    // where H / 2 would give 31 and leave a gap of a pixel.
    drawSection(n->MainSection(), TRect(I.Left, I.Top + 2 * (H / 4), I.Right, I.Bottom), vc, false);
    setNodeFont(vc);

    textBox(vc, TRect(I.Left, I.Top, I.Right, I.Top + H / 4), QStringLiteral("Sammelvorgang"), border);
    const TRect number(I.Left, I.Top + H / 4, I.Left + W / 4, I.Top + 2 * (H / 4));
    textBox(vc, number, numberText(n), border);
    textBox(vc, TRect(number.Right, number.Top, I.Right, number.Bottom), periodText(n), border);
}

// ---------------------------------------------------------------------------
// TPMXPertBarNoTimespanPertDrawer

TPMXPertBarNoTimespanPertDrawer::TPMXPertBarNoTimespanPertDrawer(TPMXGanttObject *Target)
    : TPMXPertBarPertDrawer(Target)
{
}

std::unique_ptr<TPMXPertBarPertDrawer> TPMXPertBarNoTimespanPertDrawer::create(TPMXGanttObject *Target)
{
    return std::make_unique<TPMXPertBarNoTimespanPertDrawer>(Target);
}

TRect TPMXPertBarNoTimespanPertDrawer::getRect()
{
    TRect r = TPMXPertBarPertDrawer::getRect();
    TPMXPertBar *n = element();
    if (n && n->Detailed() && !n->AdditionalSections().empty() && n->Settings())
        r.Bottom += n->Settings()->height() * int(n->AdditionalSections().size()) / 5;
    return r;
}

bool TPMXPertBarNoTimespanPertDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXPertBar *n = element();
    if (!n)
        return true;
    drawBase(vc);
    TRect I = grown(innerRect, 1);
    const int H = I.Height();
    if (n->TopSection())
        drawSection(n->TopSection(), TRect(I.Left, I.Top, I.Right, I.Top + H / 4), vc, true);
    // The top quarter stays reserved when there is no top section. With H = 62 the parts are 15,
    // 31 and 16 high, the bottom one taking the remainder.
    const int mainTop = I.Top + H / 4;
    const int mainBottom = mainTop + H / 2;
    drawSection(n->MainSection(), TRect(I.Left, mainTop, I.Right, mainBottom), vc, false);
    if (n->BottomSection())
        drawSection(n->BottomSection(), TRect(I.Left, mainBottom, I.Right, I.Bottom), vc, false);

    if (n->Detailed() && !n->AdditionalSections().empty()) {
        InflateRect(I, 1, 1);
        const TColor border = n->Settings() ? n->Settings()->BorderColor() : clBlack;
        const int h = I.Height() / 5;
        for (TPMXPertBarSection *s : n->AdditionalSections()) {
            // Each box starts where lastRect ends and then moves that end down, which stacks the
            // sections and lets clicks on them hit the node. It relies on drawBase having reset
            // lastRect in this same paint; otherwise the stack would sink with each repaint.
            const TRect box(I.Left + I.Height() / 4, lastRect.Bottom, I.Right, lastRect.Bottom + h);
            lastRect.Bottom = box.Bottom;
            drawSection(s, box, vc, false);
            // The frame comes after the section, so the section's own painting cannot cover it.
            vc.drawRect(box, psSolid, border);
        }
    }
    drawHighlight(vc);
    return true;
}

// ---------------------------------------------------------------------------
// TPMXFakePertBar

PMX_PUBLISHED(TPMXFakePertBar, TPMXPertBar)

TPMXFakePertBar::TPMXFakePertBar(int x, int y, TPMXPertBarSettings *settings) : TPMXPertBar(x, y, settings)
{
    Fx = x;
    Fy = y;
    // The base constructor has copied the given settings; this drops the copy and names the given
    // object itself. Later changes to that object show here, and it has to outlive its use by this
    // node.
    setSettingsRef(settings);
    // Replaces the time-span drawer installed by the base constructor. A later SetPertType would
    // put a painting drawer back.
    setDrawerPert(std::make_unique<TPMXFakePertBarPertDrawer>(this));
    FOutgoingConnections.clear();
    FIncomingConnections.clear();
}

TPMXFakePertBar::~TPMXFakePertBar() = default;

TPMXFakePertBarPertDrawer::TPMXFakePertBarPertDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXFakePertBarPertDrawer::Draw(TPMXVisualContext &)
{
    return true;
}

// The placeholder never counts as the object hit, even when the point tested lies exactly on it.
TPMXGanttObject *TPMXFakePertBarPertDrawer::locateObject(int, int)
{
    return nullptr;
}

TRect TPMXFakePertBarPertDrawer::getRect()
{
    TPMXPertBar *n = element();
    if (!n)
        return TRect();
    // Given settings would make screenRect a full box, so only its corner is used: a node at (40,
    // 25) answers (40, 25, 40, 25).
    const TRect r = n->screenRect();
    return TRect(r.Left, r.Top, r.Left, r.Top);
}

TRect TPMXFakePertBarPertDrawer::getRect(TDateTime)
{
    return getRect();
}

// ---------------------------------------------------------------------------
// TPMXPertBarPersistence

std::unique_ptr<TPMXGanttObject> TPMXPertBarPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                TPMXEntityFactory &factory)
{
    auto node = std::make_unique<TPMXPertBar>(0, 0, nullptr);
    TPMXPertBar *n = node.get();
    n->Fx = ds.readInt(objID, QStringLiteral("x"), 0);
    n->Fy = ds.readInt(objID, QStringLiteral("y"), 0);
    // Optional children: a missing key is no error, so no "missing child"
    // log line is written for it; a child of another kind is none.
    auto has = [&](const QString &key) {
        // Only the presence of the key counts; the id read here is discarded, and loadChildAs
        // looks up the child itself.
        QString id;
        return ds.getStrProperty(objID, key, QString(), id);
    };
    const QString settings = QStringLiteral("settings");
    n->setSettingsRef(has(settings) ? loadChildAs<TPMXPertBarSettings>(settings, ds, factory, n) : nullptr);
    // The constructor made a main section that the stored node may not have. The name is cleared
    // before the list frees the section, so FMainSection does not point to a deleted object.
    n->FMainSection = nullptr;
    n->FOwnSections.clear();
    auto section = [&](const QString &key) {
        return has(key) ? loadChildAs<TPMXPertBarSection>(key, ds, factory, n) : nullptr;
    };
    n->setMainSection(section(QStringLiteral("MainSection")));
    n->setTopSection(section(QStringLiteral("Top Section")));
    n->setBottomSection(section(QStringLiteral("Bottom Section")));
    for (TPMXPertBarSection *s :
         factory.loadOwnedObjectListAs<TPMXPertBarSection>(objID, QStringLiteral("Additional Sections"), ds, n))
        if (s)
            n->addAdditionalSection(s);
    // A missing "type" means 0, the time-span layout. An unknown number is kept as the node's type
    // and gets the plain base drawer through DrawerType.
    n->SetPertType(ds.readInt(objID, QStringLiteral("type"), 0));
    return node;
}
