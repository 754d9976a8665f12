#include "pmxGanttRow.h"

#include "pmxBarConnection.h"
#include "pmxCalendar.h"
#include "pmxDataSource.h"
#include "pmxGanttBar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttTable.h"
#include "pmxPertBar.h"
#include "pmxPertBarSection.h"
#include "pmxTaskBar.h"
#include "pmxTextualHalo.h"
#include "pmxVisualContext.h"

#include <algorithm>
#include <cmath>

namespace {

// Reals to integers: halves to the even neighbour.
int nearest(double v)
{
    return int(std::nearbyint(v));
}

// What the drawers need from the plan; `ok` is false when the row is not in
// a plan with a table, a document and a time-mode calendar.
struct TRowContext {
    TPMXGanttTable *table = nullptr;
    TPMXDocumentSetup *doc = nullptr;
    TPMXTimeModeObjectIntf *cal = nullptr;
    bool ok = false;
};

TRowContext contextOf(const TPMXGanttRow *row)
{
    TRowContext c;
    if (!row)
        return c;
    c.table = row->table();
    c.doc = row->document();
    if (c.doc)
        c.cal = dynamic_cast<TPMXTimeModeObjectIntf *>(c.doc->getCalendar());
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

TPMXGanttRowHooks &pmxGanttRowHooks()
{
    static TPMXGanttRowHooks hooks;
    return hooks;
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

TPMXGanttRow::TPMXGanttRow()
{
    setDrawer(std::make_unique<TPMXGanttRowDrawer>(this));
    setDrawerPert(std::make_unique<TPMXGanttRowPertDrawer>(this));
}

TPMXGanttRow::~TPMXGanttRow()
{
    FRessourceInformations.clear();
}

void TPMXGanttRow::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), QStringLiteral("Gantt Row"));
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

void TPMXGanttRow::AddBar(TPMXGanttBar *bar)
{
    if (!bar)
        return;
    FBarList.push_back(bar);
    bar->setParent(this);
    pmxBarPlacementChanged();
    if (TPMXGanttTable *t = table())
        t->barsChanged();
}

void TPMXGanttRow::RemoveBar(TPMXGanttBar *bar)
{
    auto it = std::find(FBarList.begin(), FBarList.end(), bar);
    if (it == FBarList.end())
        return;
    FBarList.erase(it);
    pmxBarPlacementChanged();
    if (TPMXGanttTable *t = table())
        t->barsChanged();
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
TDateTime TPMXGanttRow::FindStartDate() const
{
    TDateTime r = 0.0;
    for (TPMXGanttBar *b : FBarList)
        if (b->isSummarizable()) {
            const TDateTime s = b->getStartDate();
            if (r == 0.0 || s < r)
                r = s;
        }
    return r;
}

TDateTime TPMXGanttRow::FindEndDate() const
{
    TDateTime r = 0.0;
    for (TPMXGanttBar *b : FBarList)
        if (b->isSummarizable()) {
            const TDateTime e = b->getEndDate();
            if (r == 0.0 || e > r)
                r = e;
        }
    return r;
}

TDateTime TPMXGanttRow::FindFirstStartDate() const
{
    TDateTime r = 0.0;
    for (TPMXGanttBar *b : FBarList) {
        const TDateTime s = b->getStartDate();
        if (r == 0.0 || s < r)
            r = s;
    }
    return r;
}

TDateTime TPMXGanttRow::FindLastEndDate() const
{
    TDateTime r = 0.0;
    for (TPMXGanttBar *b : FBarList) {
        const TDateTime e = b->getEndDate();
        if (r == 0.0 || e > r)
            r = e;
    }
    return r;
}

void TPMXGanttRow::Clear()
{
    FBarList.clear();
    FRessourceInformations.clear();
    pmxBarPlacementChanged();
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

TPMXGanttBar *TPMXGanttRow::createPertBar(int x, int y)
{
    if (!FPertBar && pmxGanttRowHooks().newPertNode) {
        TPMXGanttTable *t = table();
        std::unique_ptr<TPMXGanttBar> node =
            pmxGanttRowHooks().newPertNode(x, y, t ? t->defaultPertSettingsObject() : nullptr);
        if (node) {
            node->setParent(this);
            FPertBar = node.get();
            FOwnNodes.push_back(std::move(node));
        }
    }
    return FPertBar;
}

void TPMXGanttRow::removePertBar()
{
    FPertBar = nullptr;
}

void TPMXGanttRow::setPertNode(TPMXGanttBar *node)
{
    FPertBar = node;
    if (node)
        node->setParent(this);
}

void TPMXGanttRow::AddBlockedDate(TDateTime ADateTime)
{
    BlockedDates.push_back(ADateTime);
    pmxCalendarChanged();
}

void TPMXGanttRow::ClearBlockedDates()
{
    if (BlockedDates.empty())
        return;
    BlockedDates.clear();
    pmxCalendarChanged();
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
    if (!doc || !pmxGanttRowHooks().treeRowIsGroup)
        return false;
    return pmxGanttRowHooks().treeRowIsGroup(*doc, FOrder);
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
    return dynamic_cast<TPMXGanttTable *>(FParent);
}

TPMXDocumentSetup *TPMXGanttRow::document() const
{
    if (FRoot)
        return FRoot;
    const TPMXGanttObject *top = this;
    while (top->getParent())
        top = top->getParent();
    return dynamic_cast<TPMXDocumentSetup *>(const_cast<TPMXGanttObject *>(top));
}

// ---------------------------------------------------------------------------
// TPMXGanttRowPersistence

PMX_DEFINE_PERSISTENCE(TPMXGanttRowPersistence)

std::unique_ptr<TPMXGanttObject> TPMXGanttRowPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                 TPMXEntityFactory &factory)
{
    auto row = std::make_unique<TPMXGanttRow>();
    row->setHeight(ds.readBoundedInt(objID, QStringLiteral("height"), 25, 0, 32767));
    for (TPMXGanttBar *b : factory.loadObjectListAs<TPMXGanttBar>(objID, QStringLiteral("bars"), ds, row.get())) {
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

TPMXGanttRowDrawer::TPMXGanttRowDrawer(TPMXGanttObject *Target) : TPMXDrawer(Target) {}

TPMXGanttRow *TPMXGanttRowDrawer::row() const
{
    return dynamic_cast<TPMXGanttRow *>(target);
}

bool TPMXGanttRowDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXGanttRow *r = row();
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
    int x0 = 0;
    int colW = 0;
    TDateTime D = 0.0;
    if (cull) {
        x0 = c.doc->getColStartX(0);
        colW = c.table->GetColumnWidth();
        D = c.doc->getStartDate();
    }
    auto offScreen = [&](TPMXGanttBar *b) {
        if (!cull)
            return false;
        const TDateTime s = b->getStartDate();
        const TDateTime e = b->getEndDate();
        const int L = x0 + nearest(colW * c.cal->RealDiff(s, D));
        const int R = L + nearest(colW * c.cal->RealDiff(e, s));
        if (R >= lo && L <= hi)
            return false;
        if (auto *bd = dynamic_cast<TPMXGanttBarDrawer *>(b->getDrawer(vtGanttGraph)))
            bd->clearLastRect();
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
    TPMXGanttRow *r = row();
    const TRowContext c = contextOf(r);
    if (!c.ok)
        return true;
    const int x0 = c.doc->getColStartX(0);
    const int colW = c.table->GetColumnWidth();
    const TDateTime D = c.doc->getStartDate();
    for (TRessourceInformation &info : r->FRessourceInformations) {
        // A label covers the days from one day after its start to the end of
        // the day after its end.
        const TDateTime s = info.StartDate + 1.0;
        const TDateTime e = info.EndDate + 1.0;
        int L = x0 + nearest(colW * c.cal->RealDiff(s, D));
        const int R = L + nearest(colW * c.cal->RealDiff(e, s));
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
    TPMXGanttRow *r = row();
    if (!r || r->RowLabelMode() <= 0)
        return true;
    const TRowContext c = contextOf(r);
    if (!c.ok)
        return true;
    vc.setFont(QStringLiteral("Arial"), 8, TColor(0x6E6E6E), false, false, false, 0);
    const int x0 = c.doc->getColStartX(0);
    const int L = x0 + 1;
    const int R = x0 + c.table->GetColumnWidth();
    const int T = c.table->getRowStartY(r->order()) + 1;
    const int B = T - 1 + r->Height();
    TPMXTreeRowColors colors;
    if (pmxGanttRowHooks().treeRowColors && pmxGanttRowHooks().treeRowColors(*c.doc, r->order(), colors))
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
    TPMXGanttRow *r = row();
    const TRowContext c = contextOf(r);
    if (!c.ok || r->BlockedDates.empty())
        return true;
    TPMXTreeRowColors colors;
    if (!pmxGanttRowHooks().treeRowColors || !pmxGanttRowHooks().treeRowColors(*c.doc, r->order(), colors))
        return true;
    TColor color = colors.Color;
    if (r->IsGroup())
        color = colors.groupColor;
    if (r->selected())
        color = colors.selectedRowColor;
    if (r->focused())
        color = colors.focusedRowColor;
    const int x0 = c.doc->getColStartX(0);
    const int colW = c.table->GetColumnWidth();
    const TDateTime D = c.doc->getStartDate();
    for (TDateTime d : r->BlockedDates) {
        int L = x0 + nearest(colW * c.cal->RealDiff(d, D));
        const int R = L + nearest(colW * c.cal->RealDiff(d + 1.0, d));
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
    TPMXGanttRow *r = row();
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

TPMXGanttRowPertDrawer::TPMXGanttRowPertDrawer(TPMXGanttObject *Target) : TPMXDrawer(Target) {}

TPMXGanttRow *TPMXGanttRowPertDrawer::row() const
{
    return dynamic_cast<TPMXGanttRow *>(target);
}

bool TPMXGanttRowPertDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXGanttRow *r = row();
    if (r && r->pertNode() && !r->IsGroup())
        drawWith(r->pertNode(), vtPertGraph, vc);
    return true;
}

TPMXGanttObject *TPMXGanttRowPertDrawer::locateObject(int x, int y)
{
    TPMXGanttRow *r = row();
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
    if (auto *d = dynamic_cast<TPMXRessourceLabelSelectorDrawer *>(FDrawer.get()))
        d->SetFRect(ALeft, ATop, ARight, ABottom);
}

TRect TPMXRessourceLabelSelector::frameRect() const
{
    if (auto *d = dynamic_cast<TPMXRessourceLabelSelectorDrawer *>(FDrawer.get()))
        return TRect(d->FLeft, d->FTop, d->FRight, d->FBottom);
    return TRect(-1, -1, -1, -1);
}

TPMXRessourceLabelSelectorDrawer::TPMXRessourceLabelSelectorDrawer(TPMXGanttObject *Target) : TPMXDrawer(Target) {}

bool TPMXRessourceLabelSelectorDrawer::Draw(TPMXVisualContext &vc)
{
    vc.DrawRessourceLabelRect(TRect(FLeft - 2, FTop - 2, FRight + 2, FBottom + 2), TColor(0x666666));
    return true;
}

void TPMXRessourceLabelSelectorDrawer::SetFRect(int ALeft, int ATop, int ARight, int ABottom)
{
    FLeft = ALeft;
    FTop = ATop;
    FRight = ARight;
    FBottom = ABottom;
}

// ===========================================================================
// Row bar and PERT-node operations

namespace {

TPMXGanttDocument *ganttDocumentOf(TPMXGanttTable *t)
{
    return t ? dynamic_cast<TPMXGanttDocument *>(t->document()) : nullptr;
}

// The table an operation works on: its data source's, else the element's.
TPMXGanttTable *tableFor(TPMXDataSource *ds, TPMXGanttBar *bar)
{
    if (ds && ds->Table())
        return ds->Table();
    return bar ? bar->table() : nullptr;
}

// Row i of the table, without the log line that getRow writes past the end.
TPMXGanttRow *rowAt(TPMXGanttTable *t, int i)
{
    return t && i >= 0 && i < t->countRows() ? t->getRow(i) : nullptr;
}

// Where elements made by operations live: as long as the plan, since undo
// records and rows may name them after the operation is gone.
TPMXObjectStore &runtimeStore(TPMXDataSource *ds, TPMXGanttTable *t)
{
    if (TPMXGanttDocument *doc = ganttDocumentOf(t))
        return doc->runtimeObjects();
    if (ds)
        return ds->objects();
    static TPMXObjectStore orphans;
    return orphans;
}

void updateTreeRows(TPMXGanttTable *t)
{
    TPMXDocumentSetup *doc = t ? t->document() : nullptr;
    const auto &update = pmxBarHooks().updateTreeRows;
    if (doc && update)
        update(*doc);
}

void updatePathAndSummaries(TPMXGanttTable *t)
{
    if (!t)
        return;
    t->updateCriticalPath();
    t->UpdateSummaryBars();
}

// The before-events: true when the handler cancelled.
bool cancelled(const TPMXBeforeBarOperationEvent &event, TPMXGanttBar *bar)
{
    bool Cancel = false;
    if (event)
        event(bar, Cancel);
    return Cancel;
}

void fire(const TPMXAfterBarOperationEvent &event, TPMXGanttBar *bar)
{
    if (event)
        event(bar);
}

bool beforeAddCancelled(TPMXDataSource *ds, TPMXGanttBar *bar)
{
    return ds && cancelled(ds->OnBeforeBarAdd, bar);
}
bool beforeDeleteCancelled(TPMXDataSource *ds, TPMXGanttBar *bar)
{
    return ds && cancelled(ds->OnBeforeBarDelete, bar);
}
void afterAdd(TPMXDataSource *ds, TPMXGanttBar *bar)
{
    if (ds)
        fire(ds->OnAfterBarAdd, bar);
}
void afterDelete(TPMXDataSource *ds, TPMXGanttBar *bar)
{
    if (ds)
        fire(ds->OnAfterBarDelete, bar);
}

bool moveAllowed(TPMXDataSource *ds, TPMXGanttBar *bar, int row, TDateTime start)
{
    if (!ds)
        return true;
    if (cancelled(ds->OnBeforeBarMove, bar))
        return false;
    bool Allowed = true;
    if (ds->OnGanttBarMove)
        ds->OnGanttBarMove(bar, row, start, Allowed);
    return Allowed;
}

// Keeps the data source's bar and connection events quiet while a refused
// step is taken back: the application has already seen the attempt, and
// the handler that refused it must not refuse the way back.
class TQuietEvents {
public:
    explicit TQuietEvents(TPMXDataSource *ds) : FDataSource(ds)
    {
        if (!ds)
            return;
        std::swap(FBeforeAdd, ds->OnBeforeBarAdd);
        std::swap(FBeforeDelete, ds->OnBeforeBarDelete);
        std::swap(FAfterAdd, ds->OnAfterBarAdd);
        std::swap(FAfterDelete, ds->OnAfterBarDelete);
        std::swap(FBeforeConnAdd, ds->OnBeforeConnectionAdd);
        std::swap(FBeforeConnDelete, ds->OnBeforeConnectionDelete);
        std::swap(FAfterConnAdd, ds->OnAfterConnectionAdd);
        std::swap(FAfterConnDelete, ds->OnAfterConnectionDelete);
    }
    ~TQuietEvents()
    {
        if (!FDataSource)
            return;
        TPMXDataSource *ds = FDataSource;
        std::swap(FBeforeAdd, ds->OnBeforeBarAdd);
        std::swap(FBeforeDelete, ds->OnBeforeBarDelete);
        std::swap(FAfterAdd, ds->OnAfterBarAdd);
        std::swap(FAfterDelete, ds->OnAfterBarDelete);
        std::swap(FBeforeConnAdd, ds->OnBeforeConnectionAdd);
        std::swap(FBeforeConnDelete, ds->OnBeforeConnectionDelete);
        std::swap(FAfterConnAdd, ds->OnAfterConnectionAdd);
        std::swap(FAfterConnDelete, ds->OnAfterConnectionDelete);
    }
    TQuietEvents(const TQuietEvents &) = delete;
    TQuietEvents &operator=(const TQuietEvents &) = delete;

private:
    TPMXDataSource *FDataSource;
    TPMXBeforeBarOperationEvent FBeforeAdd, FBeforeDelete;
    TPMXAfterBarOperationEvent FAfterAdd, FAfterDelete;
    TPMXBeforeConnectionOperationEvent FBeforeConnAdd, FBeforeConnDelete;
    TPMXAfterConnectionOperationEvent FAfterConnAdd, FAfterConnDelete;
};

bool touches(const TPMXBarConnection *c, const TPMXGanttBar *bar)
{
    return c && (c->barFrom == bar || c->barTo == bar);
}

// A connection delete that acts only while the connection is still in the
// document. A bar's connections can be deleted twice in one composed step
// (once with the PERT connections of its row's node, once as the bar's own),
// and deleting an unlisted connection would put it back twice on undo.
class TListedConnectionDelete : public TPMXOperation {
public:
    TListedConnectionDelete(TPMXDataSource *ds, TPMXBarConnection *c)
        : TPMXOperation(ds), FConnection(c), FDelete(std::make_unique<TPMXConnectionDeleteOperation>(ds, c))
    {
    }
    bool perform() override
    {
        auto *doc = FConnection ? dynamic_cast<TPMXGanttDocument *>(FConnection->document()) : nullptr;
        FActed = doc && doc->getConnectionIndex(FConnection) >= 0;
        return !FActed || FDelete->perform();
    }
    bool undo() override { return !FActed || FDelete->undo(); }
    QString ClassName() const override { return QStringLiteral("TPMXConnectionDeleteOperation"); }

private:
    TPMXBarConnection *FConnection;
    std::unique_ptr<TPMXConnectionDeleteOperation> FDelete;
    bool FActed = false;
};

[[maybe_unused]] const bool rowOperationHooksInstalled = [] {
    pmxBarHooks().newBarMoveOperation = [](TPMXDataSource *ds, TPMXGanttBar *bar, TDateTime startDate,
                                           int row) -> std::unique_ptr<TPMXOperation> {
        if (!bar || !bar->parentRow())
            return nullptr;
        return std::make_unique<TPMXBarMoveOperation>(ds, bar, startDate, row);
    };
    return true;
}();

} // namespace

bool pmxIsSummaryBar(const TPMXGanttBar *bar)
{
    return pmxIsOfClassNamed(bar, "TPMXSummaryBar");
}

std::unique_ptr<TPMXOperation> pmxNewListedConnectionDelete(TPMXDataSource *ds, TPMXBarConnection *c)
{
    return std::make_unique<TListedConnectionDelete>(ds, c);
}

// ---------------------------------------------------------------------------
// TPMXBarRemoveOperation

TPMXBarRemoveOperation::TPMXBarRemoveOperation(TPMXDataSource *DataSource, TPMXGanttBar *obj)
    : TPMXBarRemoveOperation(DataSource, obj, false)
{
}

TPMXBarRemoveOperation::TPMXBarRemoveOperation(TPMXDataSource *DataSource, TPMXGanttBar *obj,
                                               bool APreventFiringEvent)
    : TPMXOperation(DataSource), PreventFiringEvent(APreventFiringEvent), target(obj)
{
    if (target && target->parentRow()) {
        Index = target->getRow();
        FTable = tableFor(DataSource, target);
    }
}

TPMXBarRemoveOperation::~TPMXBarRemoveOperation() = default;

TPMXGanttRow *TPMXBarRemoveOperation::row() const
{
    return rowAt(FTable, Index);
}

bool TPMXBarRemoveOperation::perform()
{
    TPMXGanttRow *r = row();
    if (!target || !r)
        return false;
    if (!PreventFiringEvent && beforeDeleteCancelled(FDataSource, target))
        return false;
    r->RemoveBar(target);
    if (!PertOp && r->pertNode() && target->isSummarizable() && r->GetSummarizableBarCount() == 0)
        PertOp = std::make_unique<TPMXPertBarDeleteOperation>(FDataSource, r->pertNode());
    if (PertOp && !PertOp->perform()) {
        r->AddBar(target);
        return false;
    }
    updatePathAndSummaries(FTable);
    updateTreeRows(FTable);
    if (!PreventFiringEvent)
        afterDelete(FDataSource, target);
    return true;
}

bool TPMXBarRemoveOperation::undo()
{
    TPMXGanttRow *r = row();
    if (!target || !r)
        return false;
    if (beforeAddCancelled(FDataSource, target))
        return false;
    r->AddBar(target);
    if (PertOp && !PertOp->undo())
        return false;
    updatePathAndSummaries(FTable);
    updateTreeRows(FTable);
    afterAdd(FDataSource, target);
    return true;
}

// ---------------------------------------------------------------------------
// TPMXBarInsertOperation

TPMXBarInsertOperation::TPMXBarInsertOperation(TPMXDataSource *DataSource, TPMXGanttBar *Bar, int row)
    : TPMXOperation(DataSource), Target(Bar), Row(row)
{
    TPMXGanttDocument *doc = DataSource ? DataSource->root() : nullptr;
    if (Target && Target->textHalo() && doc)
        Target->textHalo()->setTextHaloSettings(doc->textHaloSettings());
}

TPMXBarInsertOperation::~TPMXBarInsertOperation() = default;

bool TPMXBarInsertOperation::perform()
{
    TPMXDataSource *ds = FDataSource;
    TPMXGanttTable *t = ds ? ds->Table() : nullptr;
    TPMXGanttRow *r = rowAt(t, Row);
    if (!Target || !r)
        return false;
    // Summary bars belong in group rows, every other bar in rows without
    // children.
    if (r->IsGroup() != pmxIsSummaryBar(Target) && !ds->CanCreateBarsOnSummaryRows())
        return false;
    if (beforeAddCancelled(ds, Target))
        return false;
    r->AddBar(Target);
    // A task bar derives its end from its new row's calendar. Other kinds
    // keep their period: the base rule would drop their non-working days.
    if (pmxIsOfClassNamed(Target, "TPMXTaskBar")) {
        Target->setEffectiveDuration(Target->getEffectiveDuration());
        Target->setEndDate(Target->getEndDate());
    }
    if (ds->AutoCreatePertbars() && !PertOp && Target->isSummarizable() && !r->pertNode() &&
        r->GetSummarizableBarCount() == 1)
        PertOp = std::make_unique<TPMXPertBarInsertOperation>(ds, Row, -1, -1);
    if (PertOp && !PertOp->perform()) {
        r->RemoveBar(Target);
        return false;
    }
    if (!ds->IsInUpdateMode()) {
        updateTreeRows(t);
        updatePathAndSummaries(t);
    }
    afterAdd(ds, Target);
    return true;
}

bool TPMXBarInsertOperation::undo()
{
    TPMXDataSource *ds = FDataSource;
    TPMXGanttTable *t = ds ? ds->Table() : nullptr;
    // A sorted tree may have moved the row since: the bar's own row counts.
    TPMXGanttRow *r = Target ? Target->parentRow() : nullptr;
    if (!r)
        r = rowAt(t, Row);
    if (!Target || !r)
        return false;
    if (beforeDeleteCancelled(ds, Target))
        return false;
    if (PertOp && !PertOp->undo())
        return false;
    r->RemoveBar(Target);
    updateTreeRows(t);
    updatePathAndSummaries(t);
    afterDelete(ds, Target);
    return true;
}

// ---------------------------------------------------------------------------
// TPMXBarMoveOperation

TPMXBarMoveOperation::TPMXBarMoveOperation(TPMXDataSource *DataSource, TPMXGanttBar *obj, TDateTime newStartDate,
                                           int newRow)
    : TPMXOperation(DataSource), target(obj), newStartDate(newStartDate),
      BeforeOp(std::make_unique<TPMXMultipleOperations>(DataSource)),
      AfterOp(std::make_unique<TPMXMultipleOperations>(DataSource))
{
    if (!target || !target->parentRow())
        return;
    TPMXGanttTable *t = tableFor(DataSource, target);
    originalStartDate = target->getStartDate();
    originalParent = rowAt(t, target->getRow());
    newParent = rowAt(t, newRow);
    if (!originalParent || !newParent)
        return;

    std::vector<TPMXBarConnection *> links;
    if (TPMXGanttDocument *doc = ganttDocumentOf(t))
        for (TPMXBarConnection *c : doc->connectionList())
            if (touches(c, target))
                links.push_back(c);
    for (TPMXBarConnection *c : links)
        BeforeOp->addOperation(std::make_unique<TPMXConnectionDeleteOperation>(DataSource, c));
    BeforeOp->addOperation(std::make_unique<TPMXBarRemoveOperation>(DataSource, target, true));

    // The node follows its row's only summarizable bar, unless the new row
    // has a node of its own.
    const bool follows = target->isSummarizable() && originalParent->GetSummarizableBarCount() == 1 &&
                         (originalParent == newParent || !newParent->pertNode());
    if (follows) {
        if (TPMXGanttBar *node = originalParent->pertNode())
            AfterOp->addOperation(std::make_unique<TPMXPertBarInsertOperation>(DataSource, node, newParent->order()));
        else if (originalParent != newParent && DataSource && DataSource->Table())
            AfterOp->addOperation(std::make_unique<TPMXPertBarInsertOperation>(DataSource, newParent->order(), -1, -1));
    }
    for (TPMXBarConnection *c : links)
        AfterOp->addOperation(std::make_unique<TPMXConnectionAddOperation>(DataSource, c));
}

TPMXBarMoveOperation::~TPMXBarMoveOperation() = default;

void TPMXBarMoveOperation::shiftTo(TDateTime start)
{
    // Bars keep their length in days; a task bar keeps its effective
    // duration, since its setPeriod ignores the end.
    const TDateTime end = target->getEndDate() + start - target->getStartDate();
    target->setPeriod(start, end);
}

bool TPMXBarMoveOperation::perform()
{
    if (!target || !originalParent || !newParent)
        return false;
    if (!moveAllowed(FDataSource, target, newParent->order(), newStartDate))
        return false;
    if (!BeforeOp->perform())
        return false;
    shiftTo(newStartDate);
    newParent->AddBar(target);
    if (!AfterOp->perform()) {
        // Put everything back, so that a refused step leaves the plan as it
        // was.
        TQuietEvents quiet(FDataSource);
        newParent->RemoveBar(target);
        shiftTo(originalStartDate);
        BeforeOp->undo();
        return false;
    }
    TPMXGanttTable *t = newParent->table();
    updatePathAndSummaries(t);
    updateTreeRows(t);
    if (FDataSource)
        fire(FDataSource->OnAfterBarMove, target);
    return true;
}

bool TPMXBarMoveOperation::undo()
{
    if (!target || !originalParent || !newParent)
        return false;
    if (!moveAllowed(FDataSource, target, originalParent->order(), originalStartDate))
        return false;
    if (!AfterOp->undo())
        return false;
    newParent->RemoveBar(target);
    shiftTo(originalStartDate);
    if (!BeforeOp->undo())
        return false;
    TPMXGanttTable *t = originalParent->table();
    updatePathAndSummaries(t);
    updateTreeRows(t);
    if (FDataSource)
        fire(FDataSource->OnAfterBarMove, target);
    return true;
}

// ---------------------------------------------------------------------------
// TPMXPertBarOperation

TPMXPertBarOperation::TPMXPertBarOperation(TPMXDataSource *DataSource, int Index, TPMXGanttBar *PertBar)
    : PertBar(PertBar), Index(Index), DataSource(DataSource)
{
    if (PertBar)
        OriginalParent = PertBar->getParent();
    if (DataSource && DataSource->Table())
        FTable = DataSource->Table();
    else if (auto *r = PertBar ? dynamic_cast<TPMXGanttRow *>(PertBar->getParent()) : nullptr)
        FTable = r->table();
}

TPMXGanttTable *TPMXPertBarOperation::table() const
{
    return FTable;
}

bool TPMXPertBarOperation::InsertPertBar()
{
    TPMXGanttRow *r = rowAt(FTable, Index);
    if (!PertBar || !r || r->pertNode())
        return false;
    OriginalParent = PertBar->getParent();
    r->setPertNode(PertBar);
    FTable->setZOrder(r, FZOrder);
    updatePathAndSummaries(FTable);
    return true;
}

bool TPMXPertBarOperation::DeletePertBar()
{
    // The node's own row first: a sorted tree may have moved it.
    auto *r = PertBar ? dynamic_cast<TPMXGanttRow *>(PertBar->getParent()) : nullptr;
    if (!r || r->pertNode() != PertBar)
        r = rowAt(FTable, Index);
    if (!r || !r->pertNode())
        return false;
    r->removePertBar();
    if (PertBar)
        PertBar->setParent(OriginalParent);
    OriginalParent = r;
    FZOrder = std::max(0, FTable->getZOrder(r));
    return true;
}

// ---------------------------------------------------------------------------
// TPMXPertBarInsertOperation

TPMXPertBarInsertOperation::TPMXPertBarInsertOperation(TPMXDataSource *DataSource, int index, int x, int y)
    : TPMXOperation(DataSource)
{
    TPMXGanttTable *t = DataSource ? DataSource->Table() : nullptr;
    TPMXGanttRow *r = rowAt(t, index);
    TPMXPertBar *node = nullptr;
    // A row with a node refuses another one: none is made for it.
    if (r && !r->pertNode()) {
        TPoint p;
        if (x < 0 || y < 0) {
            const TPoint free = t->FindEmptyPertPlace();
            p = t->snapToGrid(free.X, free.Y, true);
        } else {
            p = t->PertAbsToRel(x, y);
        }
        node = runtimeStore(DataSource, t).make<TPMXPertBar>(p.X, p.Y, t->defaultPertSettingsObject());
        node->setParent(r);
        if (TPMXPertBarSection *main = node->MainSection())
            main->setText(QStringLiteral("Task ") + QString::number(index + 1));
    }
    PertOp = std::make_unique<TPMXPertBarOperation>(DataSource, index, node);
}

TPMXPertBarInsertOperation::TPMXPertBarInsertOperation(TPMXDataSource *DataSource, TPMXGanttBar *PertBar, int index)
    : TPMXOperation(DataSource), PertOp(std::make_unique<TPMXPertBarOperation>(DataSource, index, PertBar))
{
}

TPMXPertBarInsertOperation::~TPMXPertBarInsertOperation() = default;

bool TPMXPertBarInsertOperation::perform()
{
    TPMXGanttTable *t = PertOp->table();
    if (!TaskBarOp) {
        TPMXGanttRow *r = rowAt(t, PertOp->Index);
        TPMXDocumentSetup *doc = t ? t->document() : nullptr;
        auto *cal = doc ? dynamic_cast<TPMXTimeModeObjectIntf *>(doc->getCalendar()) : nullptr;
        if (r && cal && !r->pertNode() && r->GetSummarizableBarCount() == 0) {
            const TDateTime start = doc->getStartDate();
            auto *bar = runtimeStore(FDataSource, t).make<TPMXTaskBar>(start, cal->Add(start, 1), PertOp->Index);
            TaskBarOp = std::make_unique<TPMXBarInsertOperation>(FDataSource, bar, PertOp->Index);
        }
    }
    if (!PertOp->InsertPertBar())
        return false;
    if (TaskBarOp && !TaskBarOp->perform()) {
        PertOp->DeletePertBar();
        return false;
    }
    return true;
}

bool TPMXPertBarInsertOperation::undo()
{
    if (TaskBarOp && !TaskBarOp->undo())
        return false;
    return PertOp->DeletePertBar();
}

// ---------------------------------------------------------------------------
// TPMXPertBarDeleteOperation

TPMXPertBarDeleteOperation::TPMXPertBarDeleteOperation(TPMXDataSource *DataSource, TPMXGanttBar *PertBar)
    : TPMXOperation(DataSource)
{
    auto *r = PertBar ? dynamic_cast<TPMXGanttRow *>(PertBar->getParent()) : nullptr;
    if (!r)
        return;
    TPMXGanttBar *node = r->pertNode();
    PertOp = std::make_unique<TPMXPertBarOperation>(DataSource, r->order(), node);
    TPMXGanttTable *t = PertOp->table();
    BarOp = std::make_unique<TPMXMultipleOperations>(DataSource);
    if (t && node)
        for (TPMXBarConnection *c : t->pertConnectionList())
            if (touches(c, node))
                BarOp->addOperation(std::make_unique<TPMXPertConnectionDeleteOperation>(DataSource, c));
    for (TPMXGanttBar *b : r->BarList())
        if (b->isSummarizable())
            BarOp->addOperation(std::make_unique<TPMXBarRemoveOperation>(DataSource, b));
    if (TPMXGanttDocument *doc = ganttDocumentOf(t))
        for (TPMXBarConnection *c : doc->connectionList())
            if ((c->barFrom && c->barFrom->getParent() == r) || (c->barTo && c->barTo->getParent() == r))
                BarOp->addOperation(pmxNewListedConnectionDelete(DataSource, c));
    if (BarOp->empty())
        BarOp.reset();
}

TPMXPertBarDeleteOperation::~TPMXPertBarDeleteOperation() = default;

bool TPMXPertBarDeleteOperation::perform()
{
    if (!PertOp || !PertOp->DeletePertBar())
        return false;
    if (BarOp && !BarOp->perform()) {
        PertOp->InsertPertBar();
        return false;
    }
    return true;
}

bool TPMXPertBarDeleteOperation::undo()
{
    if (!PertOp)
        return false;
    if (BarOp && !BarOp->undo())
        return false;
    return PertOp->InsertPertBar();
}
