/*
 * Paints and stores one text field of a PERT node. The section keeps the text and a pointer to its
 * text settings, and setSettings builds an arranger over them to measure, wrap and draw. The
 * drawer made with the section reads text, arranger and settings back through it at each draw and
 * asks the parent node for colours, so a changed colour shows at the next paint. Its rectangle has
 * to be set before either draw method runs. Saving writes the settings as a child under their own
 * id, and loading puts the section together again through its setters.
 */
#include "pmxPertBarSection.h"

#include <algorithm>

#include "pmxMedia.h"
#include "pmxPertBar.h"
#include "pmxPertBarSettings.h"
#include "pmxTextArranger.h"
#include "pmxTextSettings.h"
#include "pmxVisualContext.h"

using namespace tarveno;

PMX_DEFINE_PERSISTENCE(TPMXPertBarSectionPersistence)

namespace {

QString text(const TPMXPertBarSection *s)
{
    return s ? s->Text() : QString();
}

TPMXPertBarSettings *nodeSettings(const TPMXPertBarSection *s)
{
    // A null section and a parent that is not a node both end in null here, so the colour helpers
    // need a single check before their fallback.
    auto *node = s ? pmxPertNodeOf(s->Parent()) : nullptr;
    return node ? node->Settings() : nullptr;
}

TColor borderColorOf(const TPMXPertBarSection *s)
{
    const TPMXPertBarSettings *ps = nodeSettings(s);
    return ps ? ps->BorderColor() : clBlack;
}

TColor backgroundOf(const TPMXPertBarSection *s)
{
    const TPMXPertBarSettings *ps = nodeSettings(s);
    return ps ? ps->backGroundColor() : clWhite;
}

TRect shrunk(TRect r, int by)
{
    // Negative amounts move the edges inwards, so width and height each fall by twice the value of
    // by.
    InflateRect(r, -by, -by);
    return r;
}

} // namespace

// ---------------------------------------------------------------------------
// TPMXPertBarSection

PMX_PUBLISHED(TPMXPertBarSection, TPMXGanttObject,
              pmxProperty("Text", &TPMXPertBarSection::Text, &TPMXPertBarSection::setText))

TPMXPertBarSection::TPMXPertBarSection()
{
    setDrawer(std::make_unique<TPMXPertBarSectionDrawer>(this));
}

TPMXPertBarSection::TPMXPertBarSection(std::unique_ptr<TPMXTextSettings> TextSettings, TPMXGanttObject *Parent)
    : TPMXPertBarSection()
{
    FOwnSettings = std::move(TextSettings);
    if (FOwnSettings)
        FOwnSettings->setParent(this);
    // The pointer has to come from FOwnSettings, because the move above has emptied TextSettings.
    setSettings(FOwnSettings.get());
    setParent(Parent);
}

TPMXPertBarSection::~TPMXPertBarSection()
{
    // The arranger names the settings: it goes first.
    FTextArranger.reset();
    FOwnSettings.reset();
}

void TPMXPertBarSection::setSettings(TPMXTextSettings *value)
{
    FSettings = value;
    // The arranger is replaced together with FSettings, so it does not go on naming the former
    // settings.
    FTextArranger = value ? std::make_unique<TPMXTextArranger>(value) : nullptr;
}

TPMXPertBarSectionDrawer *TPMXPertBarSection::sectionDrawer() const
{
    // The cast is unchecked and holds only while FDrawer is the kind of drawer the constructor
    // installed.
    return static_cast<TPMXPertBarSectionDrawer *>(FDrawer.get());
}

void TPMXPertBarSection::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXPertBarSectionPersistence::typeId());
    ds.setStrProperty(objID, QStringLiteral("text"), FText);
    if (FSettings) {
        // FSettings is written whether the section owns it or not. The id stored under "settings"
        // is the link by which doLoad finds the child.
        const QString id = FSettings->getUID();
        ds.setStrProperty(objID, QStringLiteral("settings"), id);
        FSettings->doSave(id, ds, factory);
    }
}

std::unique_ptr<TPMXGanttObject> TPMXPertBarSectionPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                        TPMXEntityFactory &factory)
{
    auto s = std::make_unique<TPMXPertBarSection>();
    // Going through setSettings leaves FOwnSettings empty, so the section's destructor does not
    // delete loaded settings.
    s->setSettings(loadChildAs<TPMXTextSettings>(QStringLiteral("settings"), ds, factory, s.get()));
    s->setText(ds.readStr(objID, QStringLiteral("text"), QString()));
    return s;
}

// ---------------------------------------------------------------------------
// TPMXPertBarSectionDrawer

TPMXPertBarSectionDrawer::TPMXPertBarSectionDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXPertBarSectionDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXPertBarSection *s = element();
    vc.drawRect(FRect, psSolid, borderColorOf(s));
    const TRect r = shrunk(FRect, 1);
    if (TPMXTextArranger *a = s ? s->textArranger() : nullptr) {
        // Wrapping comes first because drawText is given no text of its own.
        a->wordWrapText(text(s), r.Width(), true);
        a->drawText(vc, r, true, clDefault);
    }
    return true;
}

bool TPMXPertBarSectionDrawer::DrawGradient(TPMXVisualContext &vc)
{
    TPMXPertBarSection *s = element();
    vc.drawRect(FRect, psSolid, borderColorOf(s));
    TRect r = shrunk(FRect, 1);
    vc.gradientFill(r, clWhite, backgroundOf(s), false);
    r = shrunk(r, 1);

    TPMXTextArranger *a = s ? s->textArranger() : nullptr;
    TPMXTextSettings *ts = s ? s->Settings() : nullptr;
    const TFont *font = ts ? ts->GetFont() : nullptr;
    if (!a || !font)
        return true;
    const QString t = text(s);
    const int w = a->getTextWidth(t);
    TRect box = r;
    // With r from 2 to 98 and a text width of 40, the box runs from 2 to 42 by default, 58 to 98
    // for 1, and 30 to 70 for 2. A centred text 120 wide gives -10 to 110, which the limits below
    // cut back to 2 to 98.
    switch (ts->GetHAlign()) {
    case 1:
        box.Left = r.Right - w;
        break;
    case 2:
        box.Left = r.Left + (r.Width() - w) / 2;
        box.Right = box.Left + w;
        break;
    default:
        box.Right = r.Left + w;
        break;
    }
    box.Left = std::max(box.Left, r.Left);
    box.Right = std::min(box.Right, r.Right);
    if (box.IsEmpty())
        return true;
    vc.setFont(font->Name, font->Size(), font->Color, font->Style.Contains(fsBold),
               font->Style.Contains(fsItalic), font->Style.Contains(fsUnderline), 0);
    // The clip keeps a text wider than its box off the outline. It is reset after the text so that
    // later drawing in the same context is not cut to this box.
    vc.SetClipRect(box);
    vc.centerText(box, t, true);
    vc.ResetClipRect();
    return true;
}
