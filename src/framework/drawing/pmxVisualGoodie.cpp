/*
 * Paints the fill and end pictures of a bar body and stores their settings. The goodie holds the
 * state, and its drawer reads the rectangle, slices and colours from it at each call, so these
 * must be set before painting. Draw lays down the fill first and the glyphs over it; brightening,
 * side strips and slice connectors are separate calls that Draw does not make. Loading checks the
 * stored ordinals before they become enumeration values.
 */
#include "pmxVisualGoodie.h"

#include "Graphics.h"
#include "pmxMedia.h"
#include "pmxResources.h"
#include "pmxVisualContext.h"

using namespace tarveno;

PMX_PUBLISHED(TPMXVisualGoodie, TPMXGanttObject)

PMX_DEFINE_PERSISTENCE(TPMXVisualGoodiePersistence)
PMX_DEFINE_OWN_PERSISTENCE(TPMXVisualGoodie, TPMXVisualGoodiePersistence)

// ---------------------------------------------------------------------------
// TPMXVisualGoodie

std::unique_ptr<TPMXDrawer> TPMXVisualGoodie::newDrawer(TPMXViewType view) const
{
    // The method is const but the drawer takes a non-const target, hence the cast. The PERT view
    // gets no drawer; any other view gets one.
    auto *self = const_cast<TPMXVisualGoodie *>(this);
    if (view == vtPertGraph)
        return nullptr;
    return std::make_unique<TPMXVisualGoodieDrawer>(self);
}

TPMXVisualGoodie::TPMXVisualGoodie()
{
    setDrawerWhenWanted(vtGanttGraph);
}

TPMXVisualGoodie::~TPMXVisualGoodie() = default;

void TPMXVisualGoodie::Assign(TPMXGanttObject *from)
{
    // The cast also yields null for a null `from`, so that raises EInvalidCast too, before any
    // field has changed.
    auto *src = dynamic_cast<TPMXVisualGoodie *>(from);
    if (!src)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    FDrawStyle = src->FDrawStyle;
    FGFStartColor = src->FGFStartColor;
    FGFEndColor = src->FGFEndColor;
    FGFHorizontal = src->FGFHorizontal;
    FSFColor = src->FSFColor;
}

TPoint TPMXVisualGoodie::GetSliced(int aID) const
{
    // The vector's operator[] does not check its index, and a negative aID would turn into a huge
    // one in the size_t cast. With three slices, 0 to 2 pass and 3 raises.
    if (aID < 0 || aID >= SlicesCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(aID));
    return FTimeSlices[std::size_t(aID)];
}

void TPMXVisualGoodie::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXVisualGoodiePersistence::typeId());
    ds.setIntProperty(objID, QStringLiteral("draw style"), int(FDrawStyle));
    ds.setColorProperty(objID, QStringLiteral("gradient fill start color"), FGFStartColor);
    ds.setColorProperty(objID, QStringLiteral("gradient fill end color"), FGFEndColor);
    ds.setColorProperty(objID, QStringLiteral("solid fill color"), FSFColor);
    ds.setColorProperty(objID, QStringLiteral("pattern color"), FPatternColor);
    ds.setColorProperty(objID, QStringLiteral("start glyph transparent color"), FStartGlyphTranspColor);
    ds.setColorProperty(objID, QStringLiteral("end glyph transparent color"), FEndGlyphTranspColor);
    ds.setBoolProperty(objID, QStringLiteral("gradient fill horizontal"), FGFHorizontal);
    ds.setIntProperty(objID, QStringLiteral("patterm fill style"), int(FBrushStyle));
    // The goodie's section holds only the glyph's id; the picture's data goes into a section under
    // that same id, which links the two. Without a glyph the key is not written at all.
    if (FStartGlyph) {
        const QString id = FStartGlyph->getUID();
        ds.setStrProperty(objID, QStringLiteral("start glyph"), id);
        FStartGlyph->doSave(id, ds, factory);
    }
    if (FEndGlyph) {
        const QString id = FEndGlyph->getUID();
        ds.setStrProperty(objID, QStringLiteral("end glyph"), id);
        FEndGlyph->doSave(id, ds, factory);
    }
}

// ---------------------------------------------------------------------------
// TPMXVisualGoodieDrawer

TPMXVisualGoodieDrawer::TPMXVisualGoodieDrawer(TPMXGanttObject *Target) : TPMXDrawer(Target) {}

bool TPMXVisualGoodieDrawer::Draw(TPMXVisualContext &vc)
{
    fillGoodie(vc);
    drawGlyphs(vc);
    return true;
}

void TPMXVisualGoodieDrawer::fillGoodie(TPMXVisualContext &vc)
{
    TPMXVisualGoodie &g = goodie();
    // Shared by the unsliced and the sliced case, so both paint a style alike. With slices, a
    // gradient is requested afresh for each one, with both end colours, and does not run on across
    // the gaps.
    auto fill = [&](const TRect &area) {
        switch (g.FDrawStyle) {
        case dsDrawGradient:
            vc.gradientFill(area, g.FGFStartColor, g.FGFEndColor, g.FGFHorizontal);
            break;
        case dsDrawPattern:
            vc.DrawPattern(area, g.FSFColor, g.FPatternColor, g.FBrushStyle);
            break;
        case dsDrawBar3D:
            vc.Draw3dFrame(area, g.FSFColor);
            break;
        case dsDrawSolid:
        case dsDrawHatch:
            vc.FillArea(area, g.FSFColor, bsSolid);
            break;
        }
    };
    if (g.FTimeSlices.empty()) {
        fill(g.FRect);
        return;
    }
    // A slice is a point used as a horizontal span: X is the left edge and Y the right. Slice (10,
    // 30) on a body with Top 5 and Bottom 17 fills (10, 5, 30, 17).
    for (const TPoint &slice : g.FTimeSlices)
        fill(TRect(slice.X, g.FRect.Top, slice.Y, g.FRect.Bottom));
}

void TPMXVisualGoodieDrawer::drawGlyphs(TPMXVisualContext &vc)
{
    TPMXVisualGoodie &g = goodie();
    // The body's height serves as the glyph's width, which makes the target square. For a body
    // from 100 to 200 and 12 high, the start glyph covers 100 to 112 and the end glyph 188 to 200.
    // Where the squares overlap, the end glyph lies on top, being drawn second.
    const int height = g.FRect.Bottom - g.FRect.Top;
    if (g.FStartGlyph) {
        TGraphic *pic = g.FStartGlyph->Picture();
        // This changes the picture object itself, which the goodie does not own, so the setting
        // remains after the paint.
        pic->SetTransparent(true);
        vc.stretchGraphic(TRect(g.FRect.Left, g.FRect.Top, g.FRect.Left + height, g.FRect.Bottom), pic);
    }
    if (g.FEndGlyph) {
        TGraphic *pic = g.FEndGlyph->Picture();
        pic->SetTransparent(true);
        vc.stretchGraphic(TRect(g.FRect.Right - height, g.FRect.Top, g.FRect.Right, g.FRect.Bottom), pic);
    }
}

void TPMXVisualGoodieDrawer::brighten(TPMXVisualContext &vc, const TRect &rect, TColor add)
{
    TPMXVisualGoodie &g = goodie();
    // The direction is the gradient's, even when the style is solid or 3D.
    if (g.FDrawStyle != dsDrawPattern)
        vc.brighten(rect, add, g.FGFHorizontal);
}

void TPMXVisualGoodieDrawer::drawBuffers(const TRect &rect, TPMXVisualContext &vc)
{
    TPMXVisualGoodie &g = goodie();
    // Uses the pattern whatever the draw style, over the height of `rect` and not of the body.
    // With `rect` from 0 to 100 and a body from 20 to 80, the strips are 0 to 20 and 80 to 100.
    vc.DrawPattern(TRect(rect.Left, rect.Top, g.FRect.Left, rect.Bottom), g.FSFColor, g.FPatternColor, g.FBrushStyle);
    vc.DrawPattern(TRect(g.FRect.Right, rect.Top, rect.Right, rect.Bottom), g.FSFColor, g.FPatternColor,
                   g.FBrushStyle);
}

void TPMXVisualGoodieDrawer::drawSliceConnector(TPMXVisualContext &vc, TColor AColor, int, TPenStyle APenStyle)
{
    TPMXVisualGoodie &g = goodie();
    // Returns before touching the pen, so with fewer than two slices the surface keeps its pen
    // style and colour.
    if (g.FTimeSlices.size() < 2)
        return;
    vc.setPenStyle(APenStyle);
    vc.setDrawingColor(AColor);
    // Slices (10, 30) and (50, 70) give one line from 30 to 50. Slices are joined in list order,
    // so they should have been added from left to right.
    for (std::size_t i = 0; i + 1 < g.FTimeSlices.size(); ++i)
        vc.drawLine(g.FTimeSlices[i].Y, g.FRect.Bottom, g.FTimeSlices[i + 1].X, g.FRect.Bottom);
    vc.setPenStyle(psSolid);
    vc.setDrawingColor(clBlack);
}

// ---------------------------------------------------------------------------
// TPMXVisualGoodiePersistence

std::unique_ptr<TPMXGanttObject> TPMXVisualGoodiePersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                      TPMXEntityFactory &factory)
{
    auto g = std::make_unique<TPMXVisualGoodie>();
    const int style = ds.readInt(objID, QStringLiteral("draw style"), 0);
    // Checked before the cast so that the drawing switch meets only known styles: a stored 5 lies
    // past dsDrawHatch (4) and becomes dsDrawSolid.
    g->FDrawStyle = style >= dsDrawSolid && style <= dsDrawHatch ? TPMXDrawStyles(style) : dsDrawSolid;
    // The defaults from here on differ from those of a newly constructed goodie, whose colours are
    // 0, whose gradient is not horizontal and whose brush is bsSolid.
    g->FGFStartColor = ds.readColor(objID, QStringLiteral("gradient fill start color"), TColor(0xFF0000));
    g->FGFEndColor = ds.readColor(objID, QStringLiteral("gradient fill end color"), TColor(0x800080));
    g->FSFColor = ds.readColor(objID, QStringLiteral("solid fill color"), TColor(0xFF0000));
    g->FPatternColor = ds.readColor(objID, QStringLiteral("pattern color"), TColor(0xFF0000));
    g->FStartGlyphTranspColor = ds.readColor(objID, QStringLiteral("start glyph transparent color"), 0);
    g->FEndGlyphTranspColor = ds.readColor(objID, QStringLiteral("end glyph transparent color"), 0);
    g->FGFHorizontal = ds.readBool(objID, QStringLiteral("gradient fill horizontal"), true);
    // The key must keep this spelling, since doSave writes it so; otherwise the stored brush would
    // be missed and bsDiagCross used.
    const int brush = ds.readInt(objID, QStringLiteral("patterm fill style"), int(bsDiagCross));
    g->FBrushStyle = brush >= bsSolid && brush <= bsDiagCross ? TBrushStyle(brush) : bsDiagCross;
    g->FStartGlyph = loadChildAs<TPMXPictureResource>(QStringLiteral("start glyph"), ds, factory, g.get());
    g->FEndGlyph = loadChildAs<TPMXPictureResource>(QStringLiteral("end glyph"), ds, factory, g.get());
    return g;
}
