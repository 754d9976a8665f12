#pragma once

#include "tarveno_export.h"
// Text settings: the font, background colour and alignment of a text.
//
// IPMXTextSettings is the abstract face every text drawer reads.
// TPMXTextSettings is the stored kind (type id "Text Settings") that the
// document's settings objects and elements hold. TPMXTreeTextSettings is a
// view a tree cell builds over its row's and column's settings and the tree
// grid's selection colours; it is never stored.
//
// Alignment values: horizontal 0 left, 1 right, 2 centre; vertical 0 top,
// 1 bottom, 2 centre; any other value aligns like 0.
//
// FONT OWNERSHIP. A TPMXTextSettings holds its font through shared
// ownership. Assign makes both objects use one font object, so a later
// change of the font through either one (SetFont, or writing through
// GetFont) is seen by both; the font lives as long as one of them does.

#include <QString>

#include <memory>

#include "Canvas.h"
#include "Color.h"
#include "pmxGanttEntities.h"

// The face of text settings that drawers ask: background, font and alignment.
class TARVENO_EXPORT IPMXTextSettings : public TPMXGanttObject {
    PMX_CLASS(IPMXTextSettings)
public:
    // True: no background is filled.
    virtual bool GetTransparent() = 0;
    // The background colour.
    virtual tarveno::TColor GetColor() = 0;
    // The font (its colour is the text colour); nullptr when there is none.
    // The object answered belongs to the settings.
    virtual tarveno::TFont *GetFont() = 0;
    virtual int GetHAlign() = 0;
    virtual int GetVAlign() = 0;
    virtual bool getGroupRow() = 0;
    virtual void SetColor(tarveno::TColor Value) = 0;
    // Copies the given font into the settings' font.
    virtual void SetFont(const tarveno::TFont &Value) = 0;
    virtual void SetHAlign(int Value) = 0;
    virtual void SetVAlign(int Value) = 0;
    // Drawing states that a cell sets before it draws.
    virtual void setGroupRow(bool Value) = 0;
    virtual void setSelected(bool Value) = 0;
    virtual void setFocused(bool Value) = 0;
    virtual bool getSelected() = 0;
    virtual bool getFocused() = 0;
    virtual void SetTransparent(bool Value) = 0;
};

// Published properties: "font", "color", "valign", "halign", "groupRow",
// "selected", "focused", "Transparent". "font" is the settings' font as a
// TPMXPublishedFont sub-object (edit snapshots keep its values; writing it
// copies the given font, as SetFont does); the stored form is unchanged.
class TARVENO_EXPORT TPMXTextSettings : public IPMXTextSettings {
    PMX_CLASS(TPMXTextSettings)
    PMX_OWN_PERSISTENCE
public:
    // Font "Arial", 9 points, black, no styles; background 0 (black);
    // alignments 0; every flag False.
    TPMXTextSettings();
    // As above, with a copy of `font` as the font.
    explicit TPMXTextSettings(const tarveno::TFont &font);
    ~TPMXTextSettings() override;

    bool GetTransparent() override { return FTransparent; }
    tarveno::TColor GetColor() override { return FColor; }
    tarveno::TFont *GetFont() override { return FFont.get(); }
    int GetHAlign() override { return FHAlign; }
    int GetVAlign() override { return FVAlign; }
    bool getGroupRow() override { return FGroupRow; }
    void SetColor(tarveno::TColor Value) override { FColor = Value; }
    void SetFont(const tarveno::TFont &Value) override { FFont->Assign(Value); }
    void SetHAlign(int Value) override { FHAlign = Value; }
    void SetVAlign(int Value) override { FVAlign = Value; }
    void setGroupRow(bool Value) override { FGroupRow = Value; }
    void setSelected(bool Value) override { FSelected = Value; }
    void setFocused(bool Value) override { FFocused = Value; }
    bool getSelected() override { return FSelected; }
    bool getFocused() override { return FFocused; }
    void SetTransparent(bool Value) override { FTransparent = Value; }

    // Takes `from` as a text settings object (EInvalidCast otherwise) and
    // copies its font reference (the font is then shared, see the top of
    // this file), its background colour, both alignments and the four flags.
    void Assign(TPMXGanttObject *from);
    // True when both objects use one font object.
    bool sharesFontWith(const TPMXTextSettings &other) const { return FFont == other.FFont; }

    // The published face of the font (always the font in use, also after
    // Assign shared another one).
    TPMXPublishedFont *publishedFont() { return &FPublishedFont; }
    // Copies the font of `value` (none: nothing).
    void setPublishedFont(TPMXPublishedFont *value);

    // Keys in order: "typeID" = "Text Settings", "fontColor" (colour text),
    // "fontName", "fontSize" (points), "fontBold", "fontItalic",
    // "backgroundColor" (colour text), "alignHorizontal", "alignVertical",
    // "transparent". Underline is not stored.
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

private:
    std::shared_ptr<tarveno::TFont> FFont;
    TPMXPublishedFont FPublishedFont{[this] { return FFont.get(); }};
    tarveno::TColor FColor = 0;
    int FHAlign = 0;
    int FVAlign = 0;
    bool FGroupRow = false;
    bool FFocused = false;
    bool FSelected = false;
    bool FTransparent = false;
};

// Builds a TPMXTextSettings from its section: "fontColor" (default
// "clBlack"), "fontName" ("Arial"), "fontSize" (10), "fontBold" and
// "fontItalic" (False), "backgroundColor" ("clWhite"), "alignHorizontal" and
// "alignVertical" (0), "transparent" (False). A colour text that does not
// convert raises EConvertError (the load ends).
class TARVENO_EXPORT TPMXTextSettingsPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Text Settings")
};

// ---------------------------------------------------------------------------
// The text settings of one tree cell: a view of its row's settings (font,
// colour, group colour), its column's settings (alignments) and the tree
// grid's selection colours. The tree units define those classes and the
// methods of this one (pmxTreeRow.cpp); this unit knows them only by name.
class TPMXTreeRowSettings;
class TPMXTreeColSettings;

// The colours of selected and focused tree rows and of their texts.
struct TARVENO_EXPORT TPMXTreeSelectionColors {
    tarveno::TColor FSelectedRowColor = tarveno::clHighlight;
    tarveno::TColor FSelectedRowFontColor = tarveno::clHighlightText;
    tarveno::TColor FFocusedRowColor = tarveno::clHighlight;
    tarveno::TColor FFocusedRowFontColor = tarveno::clHighlightText;
};

// Without row settings the text settings answer the values of a default
// font and background clWhite; without column settings alignment 0; outside
// a tree grid the colours of TPMXTreeSelectionColors; the setters then
// change nothing.
class TARVENO_EXPORT TPMXTreeTextSettings : public IPMXTextSettings {
    PMX_CLASS(TPMXTreeTextSettings)
public:
    // Neither settings object is owned; both must outlive this view.
    TPMXTreeTextSettings(TPMXTreeRowSettings *RowSettings, TPMXTreeColSettings *ColSettings);
    ~TPMXTreeTextSettings() override;

    // Focused: the grid's focused-row colour; else selected: its
    // selected-row colour; else the row's group colour for a group row, the
    // row's colour otherwise.
    tarveno::TColor GetColor() override;
    // The row's font copied into the local font, its colour replaced by the
    // grid's focused-row (first) or selected-row font colour; answers the
    // local font.
    tarveno::TFont *GetFont() override;
    int GetHAlign() override;
    int GetVAlign() override;
    void SetHAlign(int Value) override;
    void SetVAlign(int Value) override;
    // Writes the row's colour (also for a group row).
    void SetColor(tarveno::TColor Value) override;
    void SetFont(const tarveno::TFont &Value) override;
    bool GetTransparent() override { return false; }
    void SetTransparent(bool) override {}
    bool getGroupRow() override { return FGroupRow; }
    void setGroupRow(bool Value) override { FGroupRow = Value; }
    bool getSelected() override { return FSelected; }
    void setSelected(bool Value) override { FSelected = Value; }
    bool getFocused() override { return FFocused; }
    void setFocused(bool Value) override { FFocused = Value; }

    TPMXTreeRowSettings *RowSettings;
    TPMXTreeColSettings *ColSettings;

private:
    bool FGroupRow = false;
    bool FFocused = false;
    bool FSelected = false;
    tarveno::TFont FLocalFont;
};
