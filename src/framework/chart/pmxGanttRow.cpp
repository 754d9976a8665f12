#include "pmxGanttRow.h"

#include "pmxBarConnection.h"
#include "pmxCalendar.h"
#include "pmxChartGrid.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttBar.h"
#include "pmxGanttTable.h"
#include "pmxPertBar.h"
#include "pmxTaskBar.h"
#include "pmxTextualHalo.h"
#include "pmxVisualContext.h"

#include <algorithm>
#include <cmath>

using namespace tarveno;

namespace {

// What the drawers need from the plan; `ok` is false when the row is not in
// a plan with a table, a document and a time-mode calendar.
struct TRowContext {
    TPMXGanttTable *table = nullptr;
    TPMXDocumentSetup *doc = nullptr;
    TPMXTimeModeObjectIntf *cal = nullptr;
    IPMXTreeRows *tree = nullptr;
    bool ok = false;
};

TRowContext contextOf(const TPMXGanttRow *row)
{
    TRowContext c;
    if (!row)
        return c;
    c.table = row->table();
    c.doc = row->document();
    if (c.doc) {
        c.cal = c.doc->getCalendar();
        c.tree = c.doc->treeRows();
    }
    c.ok = c.table && c.doc && c.cal;
    return c;
}

TPMXGanttObject *locateWith(TPMXGanttObject *obj, TPMXViewType view, int x, int y)
{
    TPMXDrawer *d = obj ? obj->getDrawer(view) : nullptr;
    return d ? d->locateObject(x, y) : nullptr;
}

void drawWith(TPMXGanttObject *obj, TPMXViewType view, TPMXVisualContext &vc)
{
    if (TPMXDrawer *d = obj ? obj->getDrawer(view) : nullptr)
        d->Draw(vc);
}

} // namespace

IPMXTreeRows::~IPMXTreeRows() = default;

void IPMXTreeRows::updateBranch(int index)
{
    (void)index;
    updateRows();
}

bool pmxIsOfClassNamed(const TPMXPublishedObject *obj, const char *className)
{
    if (!obj)
        return false;
    const QLatin1String name(className);
    for (const TPMXClassInfo *ci = &obj->getClassInfo(); ci; ci = ci->ClassParent())
        if (ci->ClassName() == name)
            return true;
    return false;
}

bool pmxIsShadowBar(const TPMXGanttBar *bar)
{
    return pmxIsOfClassNamed(bar, "TPMXShadowTaskBar") || pmxIsOfClassNamed(bar, "TPMXShadowProgressBar");
}

bool pmxIsPertNode(const TPMXGanttObject *obj)
{
    return pmxIsOfClassNamed(obj, "TPMXPertBar");
}

// ---------------------------------------------------------------------------
// TPMXGanttRow

PMX_PUBLISHED(TPMXGanttRow, TPMXGanttObject,
              pmxProperty("Height", &TPMXGanttRow::Height, &TPMXGanttRow::setHeight))

struct TPMXGanttRow::Extras {
    PMX_SMALL_BLOCKS
    QString upperLabel;
    QString lowerLabel;
    std::vector<std::unique_ptr<TPMXGanttBar>> ownNodes;
};

std::unique_ptr<TPMXDrawer> TPMXGanttRow::newDrawer(TPMXViewType view) const
{
    auto *self = const_cast<TPMXGanttRow *>(this);
    if (view == vtPertGraph)
        return std::make_unique<TPMXGanttRowPertDrawer>(self);
    return std::make_unique<TPMXGanttRowDrawer>(self);
}

void TPMXGanttRow::drawerMade(TPMXViewType view, TPMXDrawer *drawer) const
{
    if (view == vtGanttGraph)
        FRowDrawer = static_cast<TPMXGanttRowDrawer *>(drawer);
}

TPMXGanttRow::TPMXGanttRow()
{
    setDrawerWhenWanted(vtGanttGraph);
    setDrawerWhenWanted(vtPertGraph);
}

TPMXGanttRow::~TPMXGanttRow()
{
    FRessourceInformations.clear();
}

void TPMXGanttRow::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXGanttRowPersistence::typeId());
    ds.setIntProperty(objID, QStringLiteral("height"), FHeight);
    std::vector<TPMXGanttBar *> bars;
    bars.reserve(FBarList.size());
    for (TPMXGanttBar *b : FBarList)
        if (!pmxIsShadowBar(b))
            bars.push_back(b);
    factory.saveObjectList(objID, QStringLiteral("bars"), ds, bars);
    // The node writes the link "pert bar" into this section, then itself.
    if (FPertBar)
        FPertBar->doSave(objID, ds, factory);
}

void TPMXGanttRow::setOrder(int value)
{
    if (value == FOrder)
        return;
    FOrder = value;
    if (TPMXGanttTable *t = table())
        t->rowOrderChanged();
}

void TPMXGanttRow::AddBar(TPMXGanttBar *bar)
{
    if (!bar)
        return;
    FBarList.push_back(bar);
    bar->setParent(this);
    if (TPMXGanttTable *t = table())
        t->barsChanged(bar);
}

void TPMXGanttRow::RemoveBar(TPMXGanttBar *bar)
{
    auto it = std::find(FBarList.begin(), FBarList.end(), bar);
    if (it == FBarList.end())
        return;
    FBarList.erase(it);
    if (TPMXGanttTable *t = table())
        t->barsChanged(bar);
}

TPMXGanttBar *TPMXGanttRow::GetBarInRow(int Index) const
{
    if (Index < 0 || Index >= int(FBarList.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FBarList[std::size_t(Index)];
}

int TPMXGanttRow::indexOf(const TPMXGanttBar *bar) const
{
    auto it = std::find(FBarList.begin(), FBarList.end(), bar);
    return it == FBarList.end() ? -1 : int(it - FBarList.begin());
}

int TPMXGanttRow::countBarsOfKind(const TPMXClassInfo &kind) const
{
    int n = 0;
    for (TPMXGanttBar *b : FBarList)
        if (b && b->getClassInfo().InheritsFrom(kind))
            ++n;
    return n;
}

TPMXGanttBar *TPMXGanttRow::getBarOfKind(const TPMXClassInfo &kind, int i) const
{
    for (TPMXGanttBar *b : FBarList)
        if (b && b->getClassInfo().InheritsFrom(kind) && i-- == 0)
            return b;
    return nullptr;
}

int TPMXGanttRow::GetSummarizableBarCount() const
{
    int n = 0;
    for (TPMXGanttBar *b : FBarList)
        if (b->isSummarizable())
            ++n;
    return n;
}

TPMXGanttBar *TPMXGanttRow::findFirstSummarizable() const
{
    TPMXGanttBar *best = nullptr;
    TDateTime bestStart = 0.0;
    for (TPMXGanttBar *b : FBarList) {
        if (!b->isSummarizable())
            continue;
        const TDateTime s = b->getStartDate();
        if (!best || s < bestStart) {
            best = b;
            bestStart = s;
        }
    }
    return best;
}

TPMXGanttBar *TPMXGanttRow::findLastSummarizable() const
{
    TPMXGanttBar *best = nullptr;
    TDateTime bestEnd = 0.0;
    for (TPMXGanttBar *b : FBarList) {
        if (!b->isSummarizable())
            continue;
        const TDateTime e = b->getEndDate();
        if (!best || e > bestEnd) {
            best = b;
            bestEnd = e;
        }
    }
    return best;
}

// 0 doubles as "nothing found yet", so a date of exactly 0 is never kept.
namespace {

// "No date" is a flag, not the value 0: dates before 30 December 1899 are
// negative, and that day itself is 0.
bool rangeOf(const std::vector<TPMXGanttBar *> &bars, bool summarizedOnly, TDateTime &start, TDateTime &end)
{
    bool found = false;
    TDateTime s = 0.0, e = 0.0;
    for (TPMXGanttBar *b : bars) {
        if ((summarizedOnly && !b->isSummarizable()) || !b->hasDates())
            continue;
        const TDateTime bs = b->getStartDate(), be = b->getEndDate();
        if (!found || bs < s)
            s = bs;
        if (!found || be > e)
            e = be;
        found = true;
    }
    if (found) {
        start = s;
        end = e;
    }
    return found;
}

} // namespace

bool TPMXGanttRow::summarizedRange(TDateTime &start, TDateTime &end) const
{
    return rangeOf(FBarList, true, start, end);
}

bool TPMXGanttRow::barsRange(TDateTime &start, TDateTime &end) const
{
    return rangeOf(FBarList, false, start, end);
}

TDateTime TPMXGanttRow::FindStartDate() const
{
    TDateTime s = 0.0, e = 0.0;
    return summarizedRange(s, e) ? s : 0.0;
}

TDateTime TPMXGanttRow::FindEndDate() const
{
    TDateTime s = 0.0, e = 0.0;
    return summarizedRange(s, e) ? e : 0.0;
}

TDateTime TPMXGanttRow::FindFirstStartDate() const
{
    TDateTime s = 0.0, e = 0.0;
    return barsRange(s, e) ? s : 0.0;
}

TDateTime TPMXGanttRow::FindLastEndDate() const
{
    TDateTime s = 0.0, e = 0.0;
    return barsRange(s, e) ? e : 0.0;
}

void TPMXGanttRow::Clear()
{
    FBarList.clear();
    FRessourceInformations.clear();
    if (TPMXGanttTable *t = table())
        t->barsChanged();
}

void TPMXGanttRow::RecalculateEffective()
{
    const int n = countBarsOfKind<TPMXTaskBar>();
    for (int i = 0; i < n; ++i) {
        TPMXTaskBar *tb = getBarOfKind<TPMXTaskBar>(i);
        tb->setEffectiveDuration(tb->getEffectiveDuration());
    }
}

TPMXGanttRow::Extras &TPMXGanttRow::extras()
{
    if (!FExtras)
        FExtras = std::make_unique<Extras>();
    return *FExtras;
}

const QString &TPMXGanttRow::RowUpperLabel() const
{
    static const QString none;
    return FExtras ? FExtras->upperLabel : none;
}

void TPMXGanttRow::setRowUpperLabel(const QString &value)
{
    if (FExtras || !value.isEmpty())
        extras().upperLabel = value;
}

const QString &TPMXGanttRow::RowLowerLabel() const
{
    static const QString none;
    return FExtras ? FExtras->lowerLabel : none;
}

void TPMXGanttRow::setRowLowerLabel(const QString &value)
{
    if (FExtras || !value.isEmpty())
        extras().lowerLabel = value;
}

TPMXGanttBar *TPMXGanttRow::createPertBar(int x, int y)
{
    if (!FPertBar) {
        TPMXGanttTable *t = table();
        auto node = std::make_unique<TPMXPertBar>(x, y, t ? t->defaultPertSettingsObject() : nullptr);
        node->setParent(this);
        FPertBar = node.get();
        extras().ownNodes.push_back(std::move(node));
        pertNodeChanged();
    }
    return FPertBar;
}

void TPMXGanttRow::removePertBar()
{
    FPertBar = nullptr;
    pertNodeChanged();
}

void TPMXGanttRow::setPertNode(TPMXGanttBar *node)
{
    FPertBar = node;
    if (node)
        node->setParent(this);
    pertNodeChanged();
}

void TPMXGanttRow::pertNodeChanged()
{
    if (TPMXGanttTable *t = table())
        t->pertNodeChanged(this);
}

void TPMXGanttRow::AddBlockedDate(TDateTime ADateTime)
{
    BlockedDates.push_back(ADateTime);
    pmxCalendarChanged(this);
}

void TPMXGanttRow::ClearBlockedDates()
{
    if (BlockedDates.empty())
        return;
    BlockedDates.clear();
    pmxCalendarChanged(this);
}

bool TPMXGanttRow::IsBlocked(TDateTime ADateTime) const
{
    const double day = std::trunc(ADateTime);
    for (TDateTime d : BlockedDates)
        if (std::trunc(d) == day)
            return true;
    return false;
}

void TPMXGanttRow::AddRessourceLabel(TDateTime AStart, TDateTime AEnde, TColor BackGroundColor,
                                     TColor ForeGroundColor, const QString &AText1, const QString &AText2,
                                     std::uint8_t AMode)
{
    for (const TRessourceInformation &r : FRessourceInformations)
        if (r.StartDate == AStart && r.EndDate == AEnde)
            return;
    TRessourceInformation info;
    info.StartDate = AStart;
    info.EndDate = AEnde;
    info.BackGroundColor = BackGroundColor;
    info.TextColor = ForeGroundColor;
    info.Text1 = AText1;
    info.Text2 = AText2;
    info.Mode = AMode;
    info.lastRect = TRect();
    FRessourceInformations.push_back(info);
}

void TPMXGanttRow::ClearRessourceLabels()
{
    FRessourceInformations.clear();
}

TRessourceInformation TPMXGanttRow::GetRessourceLabel(int i) const
{
    if (i < 0 || i >= int(FRessourceInformations.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(i));
    return FRessourceInformations[std::size_t(i)];
}

bool TPMXGanttRow::IsGroup()
{
    TPMXDocumentSetup *doc = document();
    IPMXTreeRows *tree = doc ? doc->treeRows() : nullptr;
    return tree && tree->treeRowIsGroup(FOrder);
}

void TPMXGanttRow::setHeight(int value)
{
    if (FHeight == value)
        return;
    FHeight = value;
    geometryChanged();
}

void TPMXGanttRow::setVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
    geometryChanged();
}

void TPMXGanttRow::setCollapsed(bool value)
{
    if (FCollapsed == value)
        return;
    FCollapsed = value;
    geometryChanged();
}

void TPMXGanttRow::geometryChanged()
{
    if (TPMXGanttTable *t = table())
        t->rowGeometryChanged(this);
}

TPMXGanttTable *TPMXGanttRow::table() const
{
    return FParent ? FParent->asGanttTable() : nullptr;
}

TPMXDocumentSetup *TPMXGanttRow::document() const
{
    if (FRoot)
        return FRoot;
    return pmxTopDocument(this);
}

// ---------------------------------------------------------------------------
// TPMXGanttRowPersistence

PMX_DEFINE_PERSISTENCE(TPMXGanttRowPersistence)
PMX_DEFINE_OWN_PERSISTENCE(TPMXGanttRow, TPMXGanttRowPersistence)

std::unique_ptr<TPMXGanttObject> TPMXGanttRowPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                 TPMXEntityFactory &factory)
{
    auto row = std::make_unique<TPMXGanttRow>();
    row->setHeight(ds.readBoundedInt(objID, QStringLiteral("height"), 25, 0, 32767));
    for (TPMXGanttBar *b : factory.loadOwnedObjectListAs<TPMXGanttBar>(objID, QStringLiteral("bars"), ds, row.get())) {
        if (!b)
            continue;
        row->AddBar(b);
    }
    // Most rows have no node: look for the key first, so that loading a
    // large plan does not write a "missing child" log line per row.
    QString nodeID;
    if (ds.getStrProperty(objID, QStringLiteral("pert bar"), QString(), nodeID)) {
        TPMXGanttObject *obj = loadChild(QStringLiteral("pert bar"), ds, factory, row.get());
        if (pmxIsPertNode(obj))
            row->setPertNode(dynamic_cast<TPMXGanttBar *>(obj));
    }
    return row;
}

// ---------------------------------------------------------------------------
// TPMXGanttRowDrawer

TPMXGanttRowDrawer::TPMXGanttRowDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXGanttRowDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXGanttRow *r = element();
    if (!r)
        return true;
    vc.setFont(QStringLiteral("Arial"), 8, clBlack, true, false, false, 0);
    if (r->RessourceLabelsCount() > 0)
        DrawRessources(vc);
    if (r->RowLabelMode() > 0)
        DrawRowLabels(vc);

    // Bars whose period lies wholly outside the visible area (widened by
    // its width on both sides, for the texts beside a bar) are skipped; they
    // lose their last rectangle so that they are not hit where they were.
    const TRowContext c = contextOf(r);
    const TRect vis = vc.getVisibleArea();
    const bool cull = c.ok && !vis.IsEmpty();
    const int lo = vis.Left - vis.Width();
    const int hi = vis.Right + vis.Width();
    const TPMXChartGrid grid = cull ? c.table->chartGrid(*c.doc, *c.cal) : TPMXChartGrid();
    auto offScreen = [&](TPMXGanttBar *b) {
        if (!cull)
            return false;
        const TPMXPixelSpan x = grid.spanOf(b->getStartDate(), b->getEndDate());
        if (x.Right >= lo && x.Left <= hi)
            return false;
        if (TPMXDrawer *d = b->getDrawer(vtGanttGraph))
            d->forgetPainting();
        return true;
    };

    const std::vector<TPMXGanttBar *> &bars = r->BarList();
    for (TPMXGanttBar *b : bars)
        if (b->Visible() && pmxIsShadowBar(b) && !offScreen(b))
            drawWith(b, vtGanttGraph, vc);
    TPMXGanttTable *t = r->table();
    for (TPMXGanttBar *b : bars) {
        if (!b->Visible() || pmxIsShadowBar(b) || offScreen(b))
            continue;
        bool DefaultPaint = true;
        if (t && t->OnDrawBar)
            t->OnDrawBar(b, DefaultPaint);
        if (DefaultPaint)
            drawWith(b, vtGanttGraph, vc);
    }
    return true;
}

bool TPMXGanttRowDrawer::DrawRessources(TPMXVisualContext &vc)
{
    TPMXGanttRow *r = element();
    const TRowContext c = contextOf(r);
    if (!c.ok)
        return true;
    const TPMXChartGrid grid = c.table->chartGrid(*c.doc, *c.cal);
    for (TRessourceInformation &info : r->FRessourceInformations) {
        // A label covers the days from one day after its start to the end of
        // the day after its end.
        const TPMXPixelSpan x = grid.spanOf(info.StartDate + 1.0, info.EndDate + 1.0);
        int L = x.Left;
        const int R = x.Right;
        int T = c.table->getRowStartY(r->order());
        const int B = T + c.table->getRowHeight(r->order());
        ++L;
        ++T;
        info.lastRect = TRect(L + 2, T + 2, R - 2, B - 2);
        if (info.BackGroundColor != clNone)
            vc.FillArea(TRect(L, T, R, B), info.BackGroundColor, bsSolid);
        vc.setFont(QStringLiteral("Arial"), 8, clBlack, false, false, false, 0);
        if (info.Mode == 0) {
            vc.centerText(TRect(L, T, R, B), info.Text1, true);
        } else {
            const int mid = T + (B - T) / 2;
            vc.centerText(TRect(L, T, R, mid), info.Text1, true);
            vc.centerText(TRect(L, mid + 1, R, B), info.Text2, true);
            vc.setDrawingColor(c.table->GetGridColor());
            vc.drawLine(L, mid, R, mid);
        }
    }
    return true;
}

bool TPMXGanttRowDrawer::DrawRowLabels(TPMXVisualContext &vc)
{
    TPMXGanttRow *r = element();
    if (!r || r->RowLabelMode() <= 0)
        return true;
    const TRowContext c = contextOf(r);
    if (!c.ok)
        return true;
    vc.setFont(QStringLiteral("Arial"), 8, TColor(0x6E6E6E), false, false, false, 0);
    const TPMXChartGrid grid = c.table->chartGrid(*c.doc, *c.cal);
    const int L = grid.columnX(0) + 1;
    const int R = grid.columnX(1);
    const int T = c.table->getRowStartY(r->order()) + 1;
    const int B = T - 1 + r->Height();
    TPMXTreeRowColors colors;
    if (c.tree && c.tree->treeRowColors(r->order(), colors))
        vc.FillArea(TRect(L, T, R, B), colors.Color, bsSolid);
    if (r->RowLabelMode() == 1) {
        vc.centerText(TRect(L, T, R, B), r->RowUpperLabel(), true);
    } else if (r->RowLabelMode() == 2) {
        const int mid = T + (B - T) / 2;
        vc.centerText(TRect(L, T, R, mid), r->RowUpperLabel(), true);
        vc.centerText(TRect(L, mid + 1, R, B), r->RowLowerLabel(), true);
    }
    return true;
}

bool TPMXGanttRowDrawer::DrawBack(TPMXVisualContext &vc)
{
    TPMXGanttRow *r = element();
    const TRowContext c = contextOf(r);
    if (!c.ok || r->BlockedDates.empty())
        return true;
    TPMXTreeRowColors colors;
    if (!c.tree || !c.tree->treeRowColors(r->order(), colors))
        return true;
    TColor color = colors.Color;
    if (r->IsGroup())
        color = colors.groupColor;
    if (r->selected())
        color = colors.selectedRowColor;
    if (r->focused())
        color = colors.focusedRowColor;
    const TPMXChartGrid grid = c.table->chartGrid(*c.doc, *c.cal);
    for (TDateTime d : r->BlockedDates) {
        const TPMXPixelSpan x = grid.spanOf(d, d + 1.0);
        int L = x.Left;
        const int R = x.Right;
        int T = c.table->getRowStartY(r->order());
        const int B = T + r->Height();
        ++L;
        ++T;
        vc.FillArea(TRect(L, T, R, B), color, bsSolid);
    }
    return true;
}

TPMXGanttObject *TPMXGanttRowDrawer::locateObject(int x, int y)
{
    TPMXGanttRow *r = element();
    if (!r)
        return nullptr;
    for (TPMXGanttBar *b : r->BarList())
        if (TPMXGanttObject *hit = locateWith(b, vtGanttGraph, x, y))
            return hit;
    TPMXGanttTable *t = r->table();
    if (!t || !t->HightlightRessourceLabels())
        return nullptr;
    TPMXRessourceLabelSelector *sel = t->RessourceLabelSelector();
    sel->setActive(false);
    for (const TRessourceInformation &info : r->FRessourceInformations) {
        const TRect &lr = info.lastRect;
        if (!PtInRect(lr, TPoint{x, y}))
            continue;
        if (info.Mode == 1) {
            const int mid = lr.Top + (lr.Bottom - lr.Top) / 2;
            if (y > mid + 2) {
                sel->SetFRect(lr.Left, mid + 2, lr.Right, lr.Bottom);
            } else if (y < mid - 2) {
                sel->SetFRect(lr.Left, lr.Top, lr.Right, mid - 2);
            } else {
                sel->SetFRect(-1, -1, -1, -1);
                sel->setActive(false);
                return nullptr;
            }
        } else {
            sel->SetFRect(lr.Left, lr.Top, lr.Right, lr.Bottom);
        }
        sel->setActive(true);
        return sel;
    }
    sel->SetFRect(-1, -1, -1, -1);
    return nullptr;
}

// ---------------------------------------------------------------------------
// TPMXGanttRowPertDrawer

TPMXGanttRowPertDrawer::TPMXGanttRowPertDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXGanttRowPertDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXGanttRow *r = element();
    if (r && r->pertNode() && !r->IsGroup())
        drawWith(r->pertNode(), vtPertGraph, vc);
    return true;
}

TPMXGanttObject *TPMXGanttRowPertDrawer::locateObject(int x, int y)
{
    TPMXGanttRow *r = element();
    if (!r || !r->pertNode())
        return nullptr;
    return locateWith(r->pertNode(), vtPertGraph, x, y);
}

// ---------------------------------------------------------------------------
// TPMXRessourceLabelSelector

PMX_PUBLISHED(TPMXRessourceLabelSelector, TPMXGanttObject,
              pmxProperty("Active", &TPMXRessourceLabelSelector::Active, &TPMXRessourceLabelSelector::setActive))

TPMXRessourceLabelSelector::TPMXRessourceLabelSelector()
{
    setDrawer(std::make_unique<TPMXRessourceLabelSelectorDrawer>(this));
    SetFRect(-1, -1, -1, -1);
}

TPMXRessourceLabelSelector::~TPMXRessourceLabelSelector() = default;

void TPMXRessourceLabelSelector::SetFRect(int ALeft, int ATop, int ARight, int ABottom)
{
    FFrame = TRect(ALeft, ATop, ARight, ABottom);
}

TPMXRessourceLabelSelectorDrawer::TPMXRessourceLabelSelectorDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXRessourceLabelSelectorDrawer::Draw(TPMXVisualContext &vc)
{
    const TPMXRessourceLabelSelector *selector = element();
    if (!selector)
        return false;
    const TRect f = selector->frameRect();
    vc.DrawRessourceLabelRect(TRect(f.Left - 2, f.Top - 2, f.Right + 2, f.Bottom + 2), TColor(0x666666));
    return true;
}

bool pmxIsSummaryBar(const TPMXGanttBar *bar)
{
    return pmxIsOfClassNamed(bar, "TPMXSummaryBar");
}
