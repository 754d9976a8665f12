#include "pmxMilestoneBar.h"

#include "Conversions.h"
#include "Graphics.h"
#include "pmxChartGrid.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxImageBarSettings.h"
#include "pmxResources.h"
#include "pmxTextualHalo.h"
#include "pmxVisualContext.h"

using namespace tarveno;

PMX_DEFINE_PERSISTENCE(TPMXMilestoneBarPersistence)

// ---------------------------------------------------------------------------
// TPMXMilestoneBar

PMX_PUBLISHED(TPMXMilestoneBar, TPMXImageBar)

TPMXMilestoneBar::TPMXMilestoneBar(TDateTime startDate, TDateTime endDate, int row)
    : TPMXImageBar(startDate, endDate, row)
{
    setDrawer(std::make_unique<TPMXMilestoneBarDrawer>(this));
    setPersistence(std::make_unique<TPMXMilestoneBarPersistence>());
}

TPMXMilestoneBar::~TPMXMilestoneBar() = default;

QString TPMXMilestoneBar::typeID() const
{
    return TPMXMilestoneBarPersistence::typeId();
}

// ---------------------------------------------------------------------------
// TPMXMilestoneBarPersistence

std::unique_ptr<TPMXGanttBar> TPMXMilestoneBarPersistence::doLoadBar(const QString &, IPMXMedia &,
                                                                     TPMXEntityFactory &)
{
    return std::make_unique<TPMXMilestoneBar>(0.0, 0.0, 0);
}

// ---------------------------------------------------------------------------
// TPMXMilestoneBarDrawer

TPMXMilestoneBarDrawer::TPMXMilestoneBarDrawer(TPMXGanttObject *Target) : TPMXImageBarDrawer(Target) {}

TRect TPMXMilestoneBarDrawer::getRect(TDateTime relativeStart)
{
    TPMXImageBar *b = element();
    PMX_BAR_ASSERT(b != nullptr, "pmxMilestoneBar");
    TPMXDocumentSetup *doc = b->document();
    TPMXGanttTable *tbl = b->table();
    IPMXCalendar *cal = b->calendar();
    PMX_BAR_ASSERT(doc && tbl && cal, "pmxMilestoneBar");
    const TGraphic *pic = b->picture();
    const int pw = pic ? pic->Width() : 0;
    const int ph = pic ? pic->Height() : 0;
    const TPMXImageBarSettings *s = b->getSettings();
    const int t = s ? s->borderThickness : 0;
    const int row = b->getRow();
    const int h = tbl->getRowHeight(row);
    TRect r;
    r.Left = tbl->chartGrid(*doc, *cal).startingAt(relativeStart).edgeX(b->getStartDate());
    r.Top = tbl->getRowStartY(row) + (h - ph) / 2;
    r.Right = r.Left + pw + 2 * t;
    r.Bottom = r.Top + ph + 2 * t;
    return r;
}

bool TPMXMilestoneBarDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXImageBar *b = element();
    TPMXGanttRow *row = b ? b->parentRow() : nullptr;
    TPMXDocumentSetup *doc = b ? b->document() : nullptr;
    TPMXGanttTable *tbl = b ? b->table() : nullptr;
    if (!row || !doc || !tbl || !row->IsVisible() || b->getStartDate() > doc->getEndDate()) {
        clearLastRect();
        return false;
    }

    const TRect R = getRect(doc->getStartDate());
    lastRect = R;

    if (paintedByApplication(vc, lastRect))
        return false;

    const TPMXImageBarSettings *s = b->getSettings();
    const int t = s ? s->borderThickness : 0;
    if (const TGraphic *pic = b->picture())
        vc.drawGraphic(R.Left + t, R.Top + t, pic);

    // The frame lies over the picture's edge.
    const int frame = b->focused() ? tbl->focusedFrameThickness() : t;
    if (frame > 0) {
        TRect inner = R;
        InflateRect(inner, -frame, -frame);
        vc.fillBounds(R, inner, b->focused() ? tbl->focusedFrameColor() : (s ? s->borderColor : 0), bsSolid);
    }

    highlight(vc, R);
    if (TPMXTextHalo *halo = b->textHalo()) {
        if (TPMXDrawer *hd = halo->getDrawer(vtGanttGraph))
            hd->Draw(vc);
    }
    return true;
}
