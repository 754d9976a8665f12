#pragma once

#include "tarveno_export.h"
// The fill decoration of a task bar's body: a solid colour, a gradient, a
// hatch pattern over a background colour or a 3D look, optionally cut into
// time slices, with an optional picture ("glyph") stretched into a square at
// either end. The task bar drawer sets the rectangle and the slices before
// each paint and lets the goodie's drawer paint.
//
// The glyphs are not owned (the plan's object store owns them).

#include <vector>

#include "Canvas.h"
#include "Color.h"
#include "Geometry.h"
#include "pmxGanttEntities.h"

class TPMXPictureResource;

// Stored as their ordinals 0 to 4.
enum TPMXDrawStyles { dsDrawSolid, dsDrawGradient, dsDrawPattern, dsDrawBar3D, dsDrawHatch };

class TARVENO_EXPORT TPMXVisualGoodie : public TPMXGanttObject {
    PMX_CLASS(TPMXVisualGoodie)
    PMX_DRAWERS_WHEN_WANTED
    PMX_OWN_PERSISTENCE
public:
    // With its drawer; a persistence object comes only with loading.
    TPMXVisualGoodie();
    ~TPMXVisualGoodie() override;

    // Takes `from` as a goodie (EInvalidCast otherwise) and copies its draw
    // style, gradient colours and direction and solid colour; not the
    // hatch, pattern colour, glyphs or slices.
    void Assign(TPMXGanttObject *from);

    void ClearTimeSlices() { FTimeSlices.clear(); }
    // Appends the slice from x (left edge) to y (right edge), in pixels.
    void AddSlice(int x, int y) { FTimeSlices.push_back(tarveno::TPoint{x, y}); }
    int SlicesCount() const { return int(FTimeSlices.size()); }
    // The slice at aID (0-based); raises EListError outside the list.
    tarveno::TPoint GetSliced(int aID) const;

    const tarveno::TRect &rect() const { return FRect; }
    void setRect(const tarveno::TRect &Value) { FRect = Value; }
    TPMXDrawStyles drawStyle() const { return FDrawStyle; }
    void setDrawStyle(TPMXDrawStyles Value) { FDrawStyle = Value; }
    tarveno::TColor GFStartColor() const { return FGFStartColor; }
    void setGFStartColor(tarveno::TColor Value) { FGFStartColor = Value; }
    tarveno::TColor GFEndColor() const { return FGFEndColor; }
    void setGFEndColor(tarveno::TColor Value) { FGFEndColor = Value; }
    bool GFHorizontal() const { return FGFHorizontal; }
    void setGFHorizontal(bool Value) { FGFHorizontal = Value; }
    tarveno::TColor SFColor() const { return FSFColor; }
    void setSFColor(tarveno::TColor Value) { FSFColor = Value; }
    tarveno::TBrushStyle brushStyle() const { return FBrushStyle; }
    void setBrushStyle(tarveno::TBrushStyle Value) { FBrushStyle = Value; }
    tarveno::TColor patternColor() const { return FPatternColor; }
    void setPatternColor(tarveno::TColor Value) { FPatternColor = Value; }
    TPMXPictureResource *startGlyph() const { return FStartGlyph; }
    void setStartGlyph(TPMXPictureResource *Value) { FStartGlyph = Value; }
    TPMXPictureResource *endGlyph() const { return FEndGlyph; }
    void setEndGlyph(TPMXPictureResource *Value) { FEndGlyph = Value; }
    tarveno::TColor startGlyphTranspColor() const { return FStartGlyphTranspColor; }
    void setStartGlyphTranspColor(tarveno::TColor Value) { FStartGlyphTranspColor = Value; }
    tarveno::TColor endGlyphTranspColor() const { return FEndGlyphTranspColor; }
    void setEndGlyphTranspColor(tarveno::TColor Value) { FEndGlyphTranspColor = Value; }

    // Keys in order: "typeID" = "Visual Goodie", "draw style", "gradient fill
    // start color", "gradient fill end color", "solid fill color", "pattern
    // color", "start glyph transparent color", "end glyph transparent color",
    // "gradient fill horizontal", "patterm fill style" (so spelled), then
    // "start glyph" and "end glyph" (only when set: the glyph's id, then the
    // glyph's own section). Rectangle and slices are not stored.
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    tarveno::TRect FRect;
    TPMXDrawStyles FDrawStyle = dsDrawSolid;
    std::vector<tarveno::TPoint> FTimeSlices;
    tarveno::TColor FSFColor = 0;
    tarveno::TColor FGFStartColor = 0;
    tarveno::TColor FGFEndColor = 0;
    bool FGFHorizontal = false;
    tarveno::TBrushStyle FBrushStyle = tarveno::bsSolid;
    tarveno::TColor FPatternColor = 0;
    TPMXPictureResource *FStartGlyph = nullptr;
    TPMXPictureResource *FEndGlyph = nullptr;
    // Stored with the glyphs; drawing uses each picture's own transparent
    // colour.
    tarveno::TColor FStartGlyphTranspColor = 0;
    tarveno::TColor FEndGlyphTranspColor = 0;
};

// The drawer of a fill decoration: the fill, then the glyphs at both ends.
class TARVENO_EXPORT TPMXVisualGoodieDrawer : public TPMXDrawer {
public:
    explicit TPMXVisualGoodieDrawer(TPMXGanttObject *Target);

    // fillGoodie, then drawGlyphs; answers true.
    bool Draw(TPMXVisualContext &vc) override;
    // By draw style: gradient, pattern, 3D frame; solid and hatch fill
    // solid. Over the whole body, or over each slice (slice.X, FRect.Top,
    // slice.Y, FRect.Bottom) in order when there are slices.
    void fillGoodie(TPMXVisualContext &vc);
    // Each glyph made transparent and stretched into the square of the
    // body's height at the body's left (start) or right (end) end.
    void drawGlyphs(TPMXVisualContext &vc);
    // vc.brighten(rect, add, GFHorizontal) unless the style is dsDrawPattern.
    void brighten(TPMXVisualContext &vc, const tarveno::TRect &rect, tarveno::TColor add);
    // Pattern-fills the parts of `rect` left and right of the body.
    void drawBuffers(const tarveno::TRect &rect, TPMXVisualContext &vc);
    // With two slices or more: lines along the body's bottom edge from each
    // slice's right edge to the next one's left edge, in AColor and
    // APenStyle (pen width as it is); leaves pen style solid and colour black.
    void drawSliceConnector(TPMXVisualContext &vc, tarveno::TColor AColor, int AThickness,
                            tarveno::TPenStyle APenStyle);

private:
    TPMXVisualGoodie &goodie() const { return *static_cast<TPMXVisualGoodie *>(target); }
};

// Builds a goodie and reads its keys: "draw style" (0), "gradient fill start
// color" ($FF0000), "gradient fill end color" ($800080), "solid fill color"
// ($FF0000), "pattern color" ($FF0000), "start/end glyph transparent color"
// (0), "gradient fill horizontal" (True), "patterm fill style" (7,
// bsDiagCross), and the children "start glyph" and "end glyph". An ordinal
// outside its enumeration reads as the default.
class TARVENO_EXPORT TPMXVisualGoodiePersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Visual Goodie")
};
