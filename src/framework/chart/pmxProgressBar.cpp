/*
 * Draws a task's progress as a strip directly below the band its task bar takes in the row, and
 * stores the bar with its dates, settings and halo. The bar uses its own settings when it has them
 * and the document's otherwise; the document is reached only through a parent row. Drawing checks
 * that the bar can be seen, computes the strip from the row rectangle, paints it and then
 * remembers the inner rectangle. A second bar class keeps the same dates and geometry but has a
 * drawer that paints nothing and is never found by position.
 */
#include "pmxProgressBar.h"

#include "Conversions.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxProgressBarSettings.h"
#include "pmxTaskBar.h"
#include "pmxTextualHalo.h"
#include "pmxVisualContext.h"

#include <algorithm>

using namespace tarveno;

PMX_DEFINE_PERSISTENCE(TPMXProgressBarPersistence)

PMX_PUBLISHED(TPMXProgressBar, TPMXGanttBar)

PMX_PUBLISHED(TPMXFakeProgressBar, TPMXProgressBar)

namespace {

TPMXProgressBarSettings *documentSettings(TPMXGanttBar *bar)
{
    // The row is checked before the document is asked for, so a bar not yet placed in a row gives
    // null here.
    TPMXDocumentSetup *doc = bar && bar->parentRow() ? bar->document() : nullptr;
    return doc ? doc->GetProgressBarSettings() : nullptr;
}

// What a plan without progress-bar settings draws with: the values of new
// settings.
struct TStripLook {
    TColor color = 0x8000;
    TColor border = 0;
    int height = 8;
};

TStripLook lookOf(const TPMXProgressBarSettings *s)
{
    // Starting from the defaults means a null s still gives a complete look.
    TStripLook look;
    if (s) {
        look.color = s->GetColor();
        look.border = s->getBorderColor();
        look.height = s->GetHeight();
    }
    return look;
}

} // namespace

// ---------------------------------------------------------------------------
// TPMXProgressBar

TPMXProgressBar::TPMXProgressBar(TDateTime startDate, TDateTime endDate, int row)
    : TPMXGanttBar(startDate, endDate, row)
{
    setDrawer(std::make_unique<TPMXProgressBarDrawer>(this));
    setPersistence(std::make_unique<TPMXProgressBarPersistence>());
}

TPMXProgressBar::~TPMXProgressBar() = default;

TPMXProgressBarSettings *TPMXProgressBar::GetSettings()
{
    // The choice is made at each call, so a bar without settings of its own follows the document's
    // current ones.
    return FSettings ? FSettings : documentSettings(this);
}

void TPMXProgressBar::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXProgressBarPersistence::typeId());
    // A bar without settings of its own stores the document's, so that it
    // shares them again after loading.
    saveSettingsAndHalo(objID, ds, factory, GetSettings());
    saveDates(objID, ds);
}

bool TPMXProgressBar::overlap(TDateTime startDate, TDateTime endDate, int row, TPMXGanttBar *candidate)
{
    // Task bars use the band above the strip.
    if (candidate && (candidate->inTaskBand() || candidate->PMXTag == 'T'))
        return false;
    return baseOverlap(startDate, endDate, row);
}

TPMXGanttBarClass TPMXProgressBar::getFakeClass()
{
    return pmxBarClass<TPMXFakeProgressBar>();
}

// ---------------------------------------------------------------------------
// TPMXFakeProgressBar

TPMXFakeProgressBar::TPMXFakeProgressBar(TDateTime startDate, TDateTime endDate, int row)
    : TPMXProgressBar(startDate, endDate, row)
{
    // The base constructor has already installed the normal strip drawer; this call replaces it,
    // so the order of construction matters.
    setDrawer(std::make_unique<TPMXFakeProgressBarDrawer>(this));
}

TPMXFakeProgressBar::~TPMXFakeProgressBar() = default;

// ---------------------------------------------------------------------------
// TPMXProgressBarDrawer

TPMXProgressBarDrawer::TPMXProgressBarDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

TRect TPMXProgressBarDrawer::getRect(TDateTime relativeStart)
{
    // The base rectangle supplies left and right, which stay unchanged; only top and bottom are
    // worked out anew.
    TRect r = TPMXGanttBarDrawer::getRect(relativeStart);
    TPMXGanttBar *b = element();
    TPMXDocumentSetup *doc = b && b->parentRow() ? b->document() : nullptr;
    // Without a document both heights stay 0, and the result is an empty strip at the middle of
    // the row rectangle.
    int th = 0;
    int ph = 0;
    if (doc) {
        if (const TPMXTaskBarSettings *ts = doc->GetTaskBarSettings())
            th = ts->GetHeight();
        if (auto *ps = doc->GetProgressBarSettings())
            ph = ps->GetHeight();
    }
    // The band a task bar of height th takes, as the task drawer centres it.
    const int mid = (r.Top + r.Bottom) / 2;
    // For a row rectangle from 0 to 40, a task height of 20 and a strip height of 8, mid is 20,
    // the task band runs from 10 to 30 and the strip from 30 to 38. A task height of 60 is held to
    // 0 to 40, which puts the strip at 40 to 48.
    const int tTop = std::max(mid - int(Round(th / 2.0)), r.Top);
    const int tBottom = std::min(tTop + th, r.Bottom);
    r.Top = tBottom;
    r.Bottom = tBottom + ph;
    return r;
}

bool TPMXProgressBarDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXProgressBar *b = element();
    TPMXGanttRow *row = b ? b->parentRow() : nullptr;
    TPMXDocumentSetup *doc = row ? b->document() : nullptr;
    if (!doc) {
        // A bar that is not drawn must not keep the rectangle of an earlier draw, so both early
        // exits clear it.
        clearLastRect();
        return false;
    }
    const TDateTime D = doc->getStartDate();
    const TDateTime E = doc->getEndDate();
    // Both comparisons are strict, so a bar that ends exactly on the document's start or begins
    // exactly on its end is still drawn.
    if (b->getEndDate() < D || b->getStartDate() > E || !row->IsVisible()) {
        clearLastRect();
        return false;
    }

    const TStripLook look = lookOf(b->GetSettings());
    const TRect R = getRect(D);
    vc.FillArea(R, look.color, bsSolid);
    vc.drawRect(R, psSolid, look.border);
    TRect inside = R;
    InflateRect(inside, -1, -1);

    // When the application has painted the inside, the fill and outline are already there, and the
    // focus frame, highlight and halo are left out.
    if (paintedByApplication(vc, inside))
        return false;

    if (b->focused() && look.height > 0) {
        if (TPMXGanttTable *tbl = b->table()) {
            TRect frameInside = inside;
            const int t = tbl->focusedFrameThickness();
            // The second rectangle lies t further in on each side, so fillBounds gets the outer
            // and inner edges of a frame t thick.
            InflateRect(frameInside, -t, -t);
            vc.fillBounds(inside, frameInside, tbl->focusedFrameColor(), bsSolid);
        }
    }
    highlight(vc, inside);
    lastRect = inside;

    // The halo comes last, after the strip is finished. Both a missing halo and a halo without a
    // Gantt graph drawer are allowed.
    if (TPMXTextHalo *halo = b->textHalo()) {
        if (TPMXDrawer *hd = halo->getDrawer(vtGanttGraph))
            hd->Draw(vc);
    }
    return true;
}

// ---------------------------------------------------------------------------
// TPMXFakeProgressBarDrawer

TPMXFakeProgressBarDrawer::TPMXFakeProgressBarDrawer(TPMXGanttObject *Target) : TPMXProgressBarDrawer(Target) {}

bool TPMXFakeProgressBarDrawer::Draw(TPMXVisualContext &)
{
    // Reports success without painting, so the caller does not take the bar for one that failed to
    // draw.
    return true;
}

TPMXGanttObject *TPMXFakeProgressBarDrawer::locateObject(int, int)
{
    // Null for any position: a bar that shows nothing cannot be picked with the pointer either.
    return nullptr;
}

// ---------------------------------------------------------------------------
// TPMXProgressBarPersistence

std::unique_ptr<TPMXGanttBar> TPMXProgressBarPersistence::doLoadBar(const QString &objID, IPMXMedia &ds,
                                                                    TPMXEntityFactory &factory)
{
    // The zero dates are placeholders until loadDates fills them in below.
    auto bar = std::make_unique<TPMXProgressBar>(0.0, 0.0, 0);
    bar->setDrawer(std::make_unique<TPMXProgressBarDrawer>(bar.get()));
    // When no settings child is stored, FSettings stays null and GetSettings turns to the
    // document's settings.
    bar->FSettings = loadChildAs<TPMXProgressBarSettings>(QStringLiteral("settings"), ds, factory, bar.get());
    loadDates(objID, ds, *bar);
    return bar;
}
