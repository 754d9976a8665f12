/*
 * Holds up to five texts around and inside a bar, and draws them at positions taken from the bar's
 * rectangle. The bar is the halo's parent, so the halo has to be attached to one before its drawer
 * shows anything. Text settings and halo settings can be the halo's own or come from the document,
 * and the getters make that choice for the drawer. Saving looks at the stored pointers instead, so
 * it writes a settings section just for a pointer that is set at that moment.
 */
#include "pmxTextualHalo.h"

#include <cmath>

#include "Conversions.h"
#include "pmxMedia.h"
#include "pmxTextSettings.h"
#include "pmxTextualHaloSettings.h"
#include "pmxVisualContext.h"

using namespace tarveno;

PMX_DEFINE_PERSISTENCE(TPMXTextHaloPersistence)
PMX_DEFINE_OWN_PERSISTENCE(TPMXTextHalo, TPMXTextHaloPersistence)

PMX_PUBLISHED(TPMXTextHalo, TPMXGanttObject,
              pmxProperty("TextLeft", &TPMXTextHalo::TextLeft, &TPMXTextHalo::setTextLeft),
              pmxProperty("TextRight", &TPMXTextHalo::TextRight, &TPMXTextHalo::setTextRight),
              pmxProperty("TextTop", &TPMXTextHalo::TextTop, &TPMXTextHalo::setTextTop),
              pmxProperty("TextBottom", &TPMXTextHalo::TextBottom, &TPMXTextHalo::setTextBottom),
              pmxProperty("TextCenter", &TPMXTextHalo::TextCenter, &TPMXTextHalo::setTextCenter),
              pmxProperty("HorzAlignmentCenter", &TPMXTextHalo::FHorzAlignmentCenter,
                          &TPMXTextHalo::FHorzAlignmentCenter),
              pmxProperty("Hint", &TPMXTextHalo::Hint, &TPMXTextHalo::setHint),
              pmxProperty("TextSettings", &TPMXTextHalo::getTextSetings, &TPMXTextHalo::setTextSettings),
              pmxProperty("TextHaloSettings", &TPMXTextHalo::GetTextHaloSettings,
                          &TPMXTextHalo::setTextHaloSettings))

namespace {

// It does not return, so code after a failed check can use the checked pointer without another
// test.
[[noreturn]] void assertionFailed(int line)
{
    throw Exception(QStringLiteral("Assertion failed (pmxTextualHalo.cpp, line %1)").arg(line));
}

} // namespace

// ---------------------------------------------------------------------------
// TPMXTextHalo

std::unique_ptr<TPMXDrawer> TPMXTextHalo::newDrawer(TPMXViewType view) const
{
    // The drawer takes a target it may change, while this method is const; the cast bridges the
    // two.
    auto *self = const_cast<TPMXTextHalo *>(this);
    // The halo has no drawer in this view, so callers must accept nullptr.
    if (view == vtPertGraph)
        return nullptr;
    return std::make_unique<TPMXTextHaloDrawer>(self);
}

TPMXTextHalo::TPMXTextHalo() : FOwnHaloSettings(std::make_unique<TPMXTextHaloSettings>())
{
    setDrawerWhenWanted(vtGanttGraph);
    setPersistence(std::make_unique<TPMXTextHaloPersistence>());
    // A new halo prints all five positions; a position without text is still skipped when drawing.
    FOwnHaloSettings->FPrintTextLeft = true;
    FOwnHaloSettings->FPrintTextRight = true;
    FOwnHaloSettings->FPrintTextTop = true;
    FOwnHaloSettings->FPrintTextBottom = true;
    FOwnHaloSettings->FPrintTextCenter = true;
    FTextHaloSettings = FOwnHaloSettings.get();
}

// The settings are not owned and must outlive the halo. The delegated constructor still creates
// the halo's own settings, which then stay unused. With nullptr, the document's settings are
// looked up at the first request.
TPMXTextHalo::TPMXTextHalo(TPMXTextHaloSettings *Settings) : TPMXTextHalo()
{
    FTextHaloSettings = Settings;
}

TPMXTextHalo::~TPMXTextHalo() = default;

// The texts live in a block that exists once a non-empty text has been set. Until then all of them
// read as one shared empty string, which is static so that the returned reference stays valid.
const QString &TPMXTextHalo::text(QString Texts::*which) const
{
    static const QString none;
    return FTexts ? (*FTexts).*which : none;
}

void TPMXTextHalo::setText(QString Texts::*which, const QString &value)
{
    if (!FTexts) {
        // Clearing a text that was never set allocates nothing. Once the block exists, an empty
        // value is stored like any other.
        if (value.isEmpty())
            return;
        FTexts = std::make_unique<Texts>();
    }
    (*FTexts).*which = value;
}

TPMXDocumentSetup *TPMXTextHalo::reachableDocument()
{
    return pmxTopDocument(this);
}

TPMXTextHaloSettings *TPMXTextHalo::GetTextHaloSettings()
{
    // The document's settings are remembered in the pointer after the first lookup. From then on
    // the document is not asked again, and doSave writes these settings along with the halo. If no
    // document is reachable, the next call tries again.
    if (!FTextHaloSettings)
        if (TPMXDocumentSetup *doc = reachableDocument())
            FTextHaloSettings = doc->GetTextHaloSettings();
    return FTextHaloSettings;
}

TPMXTextSettings *TPMXTextHalo::getTextSetings()
{
    if (FTextSettings)
        return FTextSettings;
    if (!Parent())
        return nullptr;
    // Unlike the halo settings, the document's text settings are not remembered: a change of the
    // document's object shows at the next call, and doSave does not write them for this halo.
    // Settings of another class give nullptr.
    if (TPMXDocumentSetup *doc = reachableDocument())
        return dynamic_cast<TPMXTextSettings *>(doc->getTextBarSettings());
    return nullptr;
}

void TPMXTextHalo::adoptTextSettings(std::unique_ptr<TPMXTextSettings> Value)
{
    // Settings adopted earlier are freed here, so FTextSettings has to be set again right after.
    // Adopting nullptr returns the halo to the document's text settings.
    FOwnTextSettings = std::move(Value);
    FTextSettings = FOwnTextSettings.get();
}

void TPMXTextHalo::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXTextHaloPersistence::typeId());
    ds.setStrProperty(objID, QStringLiteral("text left"), TextLeft());
    ds.setStrProperty(objID, QStringLiteral("text right"), TextRight());
    ds.setStrProperty(objID, QStringLiteral("text top"), TextTop());
    ds.setStrProperty(objID, QStringLiteral("text bottom"), TextBottom());
    ds.setStrProperty(objID, QStringLiteral("text center"), TextCenter());
    ds.setStrProperty(objID, QStringLiteral("hint"), Hint());
    // The halo's section holds just the id of the child, and the child writes its values under
    // that id. Without own text settings the key is left out.
    if (FTextSettings) {
        const QString id = FTextSettings->getUID();
        ds.setStrProperty(objID, QStringLiteral("text settings"), id);
        FTextSettings->doSave(id, ds, factory);
    }
    if (FTextHaloSettings) {
        const QString id = FTextHaloSettings->getUID();
        ds.setStrProperty(objID, QStringLiteral("textual halo settings"), id);
        FTextHaloSettings->doSave(id, ds, factory);
    }
}

// ---------------------------------------------------------------------------
// TPMXTextHaloDrawer

TPMXTextHaloDrawer::TPMXTextHaloDrawer(TPMXGanttObject *Target) : TPMXDrawer(Target) {}

bool TPMXTextHaloDrawer::Draw(TPMXVisualContext &vc)
{
    auto *halo = static_cast<TPMXTextHalo *>(target);
    TPMXGanttObject *bar = halo ? halo->Parent() : nullptr;
    TPMXDrawer *barDrawer = bar ? bar->getDrawer(vtGanttGraph) : nullptr;
    // A halo without a parent, or whose parent has no drawer for this view, draws nothing and
    // still reports success.
    if (!barDrawer)
        return true;
    const TRect R = barDrawer->getRect();

    // The parent is known to exist here, so nullptr means that no document was reached or that its
    // bar settings are of another class.
    TPMXTextSettings *ts = halo->getTextSetings();
    if (!ts)
        assertionFailed(__LINE__);
    const TFont &f = *ts->GetFont();
    // The font has to be set before the text sizes are asked for, since the positions below depend
    // on them.
    vc.setFont(f.Name, f.Size(), f.Color, f.Style.Contains(fsBold), f.Style.Contains(fsItalic),
               f.Style.Contains(fsUnderline), 0);

    TPMXTextHaloSettings *hs = halo->GetTextHaloSettings();
    // Without halo settings all five flags are false and nothing is printed.
    const bool top = hs && hs->FPrintTextTop;
    const bool bottom = hs && hs->FPrintTextBottom;
    const bool left = hs && hs->FPrintTextLeft;
    const bool right = hs && hs->FPrintTextRight;
    const bool center = hs && hs->FPrintTextCenter;

    const int h = vc.TextHeight(QStringLiteral("A"));
    // The band leaves some room around the line: a text height of 15 gives 18, so for a bar from
    // 100 to 120 the top text is centred in 82 to 100 and the bottom text in 120 to 138.
    const int band = RoundToInt(1.2 * h);
    if (top && !halo->TextTop().isEmpty())
        vc.centerText(TRect(R.Left, R.Top - band, R.Right, R.Top), halo->TextTop(), true);
    if (bottom && !halo->TextBottom().isEmpty())
        vc.centerText(TRect(R.Left, R.Bottom, R.Right, R.Bottom + band), halo->TextBottom(), true);
    // The text ends 3 units before the bar: with the bar at 200 and a text width of 50 it starts
    // at 147 and ends at 197. It begins at the bar's top edge and is not centred vertically.
    if (left && !halo->TextLeft().isEmpty())
        vc.textOutOriented(R.Left - vc.TextWidth(halo->TextLeft()) - 3, R.Top, halo->TextLeft(), 0);
    if (right && !halo->TextRight().isEmpty())
        vc.textOutOriented(R.Right + 3, R.Top, halo->TextRight(), 0);
    if (center && !halo->TextCenter().isEmpty()) {
        // For a bar top of 100, a bar height of 20 and a text height of 15 this gives 102. A text
        // taller than the bar starts above it.
        const int y = R.Top + (R.Height() - h) / 2;
        // 0 places the text at the left edge and 1 at the right, both 3 units inside; other values
        // centre it in the bar.
        switch (halo->FHorzAlignmentCenter) {
        case 0:
            vc.textOutOriented(R.Left + 3, y, halo->TextCenter(), 0);
            break;
        case 1:
            vc.textOutOriented(R.Right - vc.TextWidth(halo->TextCenter()) - 3, y, halo->TextCenter(), 0);
            break;
        default:
            vc.centerText(R, halo->TextCenter(), true);
            break;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// TPMXTextHaloPersistence

std::unique_ptr<TPMXGanttObject> TPMXTextHaloPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                  TPMXEntityFactory &factory)
{
    auto halo = std::make_unique<TPMXTextHalo>();
    halo->setTextLeft(ds.readStr(objID, QStringLiteral("text left"), QString()));
    halo->setTextRight(ds.readStr(objID, QStringLiteral("text right"), QString()));
    halo->setTextTop(ds.readStr(objID, QStringLiteral("text top"), QString()));
    halo->setTextBottom(ds.readStr(objID, QStringLiteral("text bottom"), QString()));
    halo->setTextCenter(ds.readStr(objID, QStringLiteral("text center"), QString()));
    halo->setHint(ds.readStr(objID, QStringLiteral("hint"), QString()));
    halo->FTextSettings = loadChildAs<TPMXTextSettings>(QStringLiteral("text settings"), ds, factory, halo.get());
    // The loaded halo settings replace the halo's own ones, which are freed.
    halo->FTextHaloSettings =
        loadChildAs<TPMXTextHaloSettings>(QStringLiteral("textual halo settings"), ds, factory, halo.get());
    // The pointer was replaced above before the own settings are freed, so it does not refer to a
    // deleted object. If it is null now, GetTextHaloSettings falls back to the document's
    // settings.
    halo->FOwnHaloSettings.reset();
    return halo;
}
