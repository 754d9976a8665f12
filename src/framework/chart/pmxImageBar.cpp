/*
 * Draws a picture in a frame as a chart bar and handles the period, the mouse resize and the
 * stored form of that bar. The bar keeps plain pointers to the resource and settings in use; the
 * drawer asks for them on each paint, so a replaced picture or border shows at the next drawing.
 * The period arithmetic and the rectangle both count the frame twice per axis and have to stay in
 * step. Loading creates a bar with zero dates first, then writes the stored values straight into
 * its fields.
 */
#include "pmxImageBar.h"

#include "Conversions.h"
#include "Graphics.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxImageBarSettings.h"
#include "pmxResources.h"
#include "pmxTextualHalo.h"
#include "pmxVisualContext.h"

using namespace tarveno;

PMX_DEFINE_PERSISTENCE(TPMXImageBarPersistence)

namespace {

// Gives 0 x 0 for a bar without a picture, so the period and rectangle calculations need no null
// check of their own.
TSize pictureSize(const TPMXImageBar *b)
{
    const TGraphic *pic = b->picture();
    return pic ? TSize{pic->Width(), pic->Height()} : TSize{0, 0};
}

} // namespace

// ---------------------------------------------------------------------------
// TPMXImageBar

PMX_PUBLISHED(TPMXImageBar, TPMXGanttBar,
              pmxProperty("AutoStretch", &TPMXImageBar::AutoStretch, &TPMXImageBar::SetAutoStretch),
              pmxProperty("VerticalRowOffset", &TPMXImageBar::VerticalRowOffset, &TPMXImageBar::setVerticalRowOffset),
              pmxProperty("PictureResource", &TPMXImageBar::PictureResource),
              pmxProperty("settings", &TPMXImageBar::getSettings, &TPMXImageBar::setSettings).notStored())

TPMXImageBar::TPMXImageBar(TDateTime startDate, TDateTime endDate, int row) : TPMXGanttBar(startDate, endDate, row)
{
    setDrawer(std::make_unique<TPMXImageBarDrawer>(this));
    // The unique_ptr decides the lifetime and the plain pointer decides what is in use. Replacing
    // FSettings or FPictureResource later leaves the object made here alive until the bar is
    // destroyed.
    FOwnSettings = std::make_unique<TPMXImageBarSettings>();
    FOwnSettings->setParent(this);
    FSettings = FOwnSettings.get();
    FOwnResource = std::make_unique<TPMXPictureResource>(QStringLiteral("blank image"));
    FOwnResource->setParent(this);
    FPictureResource = FOwnResource.get();
    setPersistence(std::make_unique<TPMXImageBarPersistence>());
}

// Defined here because the header only forward-declares the resource and settings classes, and the
// unique_ptr members need the complete types to delete them.
TPMXImageBar::~TPMXImageBar() = default;

QString TPMXImageBar::typeID() const
{
    return TPMXImageBarPersistence::typeId();
}

void TPMXImageBar::setPictureResource(TPMXPictureResource *Value)
{
    FPictureResource = Value;
}

TGraphic *TPMXImageBar::picture() const
{
    return FPictureResource ? FPictureResource->Picture() : nullptr;
}

// FSettings is set from construction on, so the document is asked only after setSettings(nullptr)
// or after loading a bar without stored settings. The dynamic_cast turns an object of another
// class into nullptr, and callers then use a border thickness of 0.
TPMXImageBarSettings *TPMXImageBar::getSettings()
{
    if (FSettings)
        return FSettings;
    TPMXDocumentSetup *doc = document();
    return doc ? dynamic_cast<TPMXImageBarSettings *>(doc->getImageBarSettings()) : nullptr;
}

void TPMXImageBar::SetAutoStretch(bool a)
{
    // The flag is stored before the plan is looked up, so it holds even when the period cannot be
    // computed. Passing true again recomputes the end and replaces one set by Resize.
    FAutoStretch = a;
    if (!a)
        return;
    IPMXCalendar *cal = calendar();
    TPMXGanttTable *tbl = table();
    if (!cal || !tbl)
        return; // not in a plan yet: the period stays as it is
    const TPMXImageBarSettings *s = getSettings();
    const int t = s ? s->borderThickness : 0;
    const int colW = tbl->GetColumnWidth();
    // A column width of 0 would divide by zero; the bar then gets one period.
    const int n = colW > 0 ? (pictureSize(this).cx + 2 * t) / colW : 0;
    // The division above drops the remainder and one period is added to cover it. A picture 100
    // wide with a border of 2 and columns of 20 gives 104 / 20 = 5, so 6 periods; an exact fit of
    // 100 also gives 6. The old end is kept so that a change is reported only when the end really
    // moved.
    const TDateTime wasEnd = FendDate;
    FendDate = cal->Add(FstartDate, n + 1);
    if (FendDate != wasEnd)
        noteDatesChanged();
}

// The strict comparisons keep the bar from becoming empty or reversed. For a bar from 10 to 12, a
// right edge moved to 9 or to 10 is dropped and the end stays at 12. The change is reported even
// then.
bool TPMXImageBar::Resize(double dc, int, bool right)
{
    if (!FAutoStretch)
        return false;
    IPMXCalendar &cal = requireCalendar();
    if (right) {
        const TDateTime e = cal.RealAdd(FendDate, dc);
        if (e > FstartDate)
            FendDate = e;
    } else {
        const TDateTime s = cal.RealAdd(FstartDate, dc);
        if (s < FendDate)
            FstartDate = s;
    }
    noteDatesChanged();
    return true;
}

bool TPMXImageBar::inRow(int)
{
    return false;
}

void TPMXImageBar::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    // typeID() is virtual, so a derived bar can write its own id while using this method for the
    // other keys.
    ds.setStrProperty(objID, QStringLiteral("typeID"), typeID());
    if (FPictureResource) {
        const QString id = FPictureResource->getUID();
        ds.setStrProperty(objID, QStringLiteral("resource"), id);
        FPictureResource->doSave(id, ds, factory);
        // The transparency belongs to the picture but is written in the bar's section, which is
        // where load looks for it.
        ds.setBoolProperty(objID, QStringLiteral("transparent"), FPictureResource->Picture()->Transparent());
    }
    // FSettings is passed rather than getSettings(): a bar that borrows the document's settings
    // must not store them as its own, or it would stop following the document after a reload.
    saveSettingsAndHalo(objID, ds, factory, FSettings);
    saveDates(objID, ds);
    ds.setBoolProperty(objID, QStringLiteral("auto stretch"), FAutoStretch);
}

// ---------------------------------------------------------------------------
// TPMXImageBarPersistence

std::unique_ptr<TPMXGanttObject> TPMXImageBarPersistence::load(const QString &objID, IPMXMedia &ds,
                                                               TPMXEntityFactory &factory)
{
    std::unique_ptr<TPMXGanttObject> obj = TPMXGanttBarPersistence::load(objID, ds, factory);
    // doLoad made a picture bar (or a milestone, which is one).
    auto *bar = static_cast<TPMXImageBar *>(obj.get());
    if (!bar)
        return obj;
    // These assignments replace the pointers set by the constructor. A missing child leaves
    // nullptr, so such a bar shows no placeholder picture and falls back to the document's
    // settings.
    bar->FPictureResource = loadChildAs<TPMXPictureResource>(QStringLiteral("resource"), ds, factory, bar);
    bar->FSettings = loadChildAs<TPMXImageBarSettings>(QStringLiteral("settings"), ds, factory, bar);
    loadDates(objID, ds, *bar);
    // Written to the field directly, because SetAutoStretch could replace the end date just loaded
    // with a computed one.
    bar->FAutoStretch = ds.readBool(objID, QStringLiteral("auto stretch"), false);
    const bool transparent = ds.readBool(objID, QStringLiteral("transparent"), true);
    if (bar->FPictureResource)
        bar->FPictureResource->Picture()->SetTransparent(transparent);
    return obj;
}

std::unique_ptr<TPMXGanttBar> TPMXImageBarPersistence::doLoadBar(const QString &, IPMXMedia &, TPMXEntityFactory &)
{
    auto bar = std::make_unique<TPMXImageBar>(0.0, 0.0, 0);
    bar->setDrawer(std::make_unique<TPMXImageBarDrawer>(bar.get()));
    return bar;
}

// ---------------------------------------------------------------------------
// TPMXImageBarDrawer

TPMXImageBarDrawer::TPMXImageBarDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

TRect TPMXImageBarDrawer::getRect(TDateTime relativeStart)
{
    TRect r = TPMXGanttBarDrawer::getRect(relativeStart);
    TPMXImageBar *b = element();
    const TSize pic = pictureSize(b);
    const TPMXImageBarSettings *s = b->getSettings();
    const int t = s ? s->borderThickness : 0;
    // With a 40 x 30 picture and a border of 2, the natural rectangle is 44 x 34. Stretched over
    // dates that are 88 pixels wide, the height becomes 88 / 44 * 34 = 68. The division is done in
    // double because an integer quotient would distort the ratio.
    if (!b->AutoStretch()) {
        r.Right = r.Left + pic.cx + 2 * t;
        r.Bottom = r.Top + pic.cy + 2 * t;
    } else {
        const int w = pic.cx + 2 * t;
        const int h = pic.cy + 2 * t;
        // Without picture and frame there is no aspect ratio: height h (0).
        r.Bottom = r.Top + (w > 0 ? int(Round(double(r.Right - r.Left) / w * h)) : h);
    }
    // The offset is added to both edges after the height is fixed, so it moves the bar without
    // resizing it.
    r.Top += b->VerticalRowOffset();
    r.Bottom += b->VerticalRowOffset();
    return r;
}

bool TPMXImageBarDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXImageBar *b = element();
    TPMXGanttRow *row = b ? b->parentRow() : nullptr;
    TPMXDocumentSetup *doc = b ? b->document() : nullptr;
    TPMXGanttTable *tbl = b ? b->table() : nullptr;
    if (!row || !doc || !tbl || !row->IsVisible() || b->getStartDate() > doc->getEndDate()) {
        // Forgets the rectangle of an earlier paint, so a bar no longer shown cannot be hit at its
        // old place.
        clearLastRect();
        return false;
    }

    const TRect R = getRect(doc->getStartDate());
    const TPMXImageBarSettings *s = b->getSettings();
    // R was computed with the settings' thickness, so a focused frame of another thickness changes
    // only the inner rectangle and leaves the outer edge in place.
    const int t = b->focused() ? tbl->focusedFrameThickness() : (s ? s->borderThickness : 0);
    TRect inner = R;
    InflateRect(inner, -t, -t);

    if (paintedByApplication(vc, inner))
        return false;

    // A frame of thickness 0 has nothing to fill (the canvas would still
    // outline the empty strips).
    if (t > 0)
        vc.fillBounds(R, inner, b->focused() ? tbl->focusedFrameColor() : (s ? s->borderColor : 0), bsSolid);
    if (const TGraphic *pic = b->picture()) {
        if (b->AutoStretch())
            vc.stretchGraphic(inner, pic);
        else
            vc.drawGraphic(inner.Left, inner.Top, pic);
    }

    highlight(vc, R);
    // The whole rectangle, frame included, is remembered. The halo comes last and so lies over the
    // picture and the highlight.
    lastRect = R;

    if (TPMXTextHalo *halo = b->textHalo()) {
        if (TPMXDrawer *hd = halo->getDrawer(vtGanttGraph))
            hd->Draw(vc);
    }
    return true;
}
