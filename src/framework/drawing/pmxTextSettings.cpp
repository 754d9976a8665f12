#include "pmxTextSettings.h"

#include "pmxMedia.h"

PMX_PUBLISHED(IPMXTextSettings, TPMXGanttObject)

PMX_PUBLISHED(TPMXTextSettings, IPMXTextSettings,
              pmxProperty("color", &TPMXTextSettings::GetColor, &TPMXTextSettings::SetColor),
              pmxProperty("valign", &TPMXTextSettings::GetVAlign, &TPMXTextSettings::SetVAlign),
              pmxProperty("halign", &TPMXTextSettings::GetHAlign, &TPMXTextSettings::SetHAlign),
              pmxProperty("groupRow", &TPMXTextSettings::getGroupRow, &TPMXTextSettings::setGroupRow),
              pmxProperty("selected", &TPMXTextSettings::getSelected, &TPMXTextSettings::setSelected),
              pmxProperty("focused", &TPMXTextSettings::getFocused, &TPMXTextSettings::setFocused),
              pmxProperty("Transparent", &TPMXTextSettings::GetTransparent, &TPMXTextSettings::SetTransparent))

PMX_PUBLISHED(TPMXTreeTextSettings, IPMXTextSettings)

PMX_DEFINE_PERSISTENCE(TPMXTextSettingsPersistence)

namespace {

TFont constructorFont()
{
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.SetSize(9);
    f.Color = clBlack;
    f.Style = TFontStyles();
    return f;
}

} // namespace

// ---------------------------------------------------------------------------
// TPMXTextSettings

TPMXTextSettings::TPMXTextSettings() : FFont(std::make_shared<TFont>(constructorFont())) {}

TPMXTextSettings::TPMXTextSettings(const TFont &font) : FFont(std::make_shared<TFont>(font)) {}

TPMXTextSettings::~TPMXTextSettings() = default;

void TPMXTextSettings::Assign(TPMXGanttObject *from)
{
    auto *src = dynamic_cast<TPMXTextSettings *>(from);
    if (!src)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    if (src == this)
        return;
    FFont = src->FFont;
    FColor = src->FColor;
    FHAlign = src->FHAlign;
    FVAlign = src->FVAlign;
    FGroupRow = src->FGroupRow;
    FFocused = src->FFocused;
    FSelected = src->FSelected;
    FTransparent = src->FTransparent;
}

void TPMXTextSettings::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    const TFont &f = *FFont;
    ds.setStrProperty(objID, QStringLiteral("typeID"), QStringLiteral("Text Settings"));
    ds.setStrProperty(objID, QStringLiteral("fontColor"), ColorToString(f.Color));
    ds.setStrProperty(objID, QStringLiteral("fontName"), f.Name);
    ds.setIntProperty(objID, QStringLiteral("fontSize"), f.Size());
    ds.setBoolProperty(objID, QStringLiteral("fontBold"), f.Style.Contains(fsBold));
    ds.setBoolProperty(objID, QStringLiteral("fontItalic"), f.Style.Contains(fsItalic));
    ds.setStrProperty(objID, QStringLiteral("backgroundColor"), ColorToString(FColor));
    ds.setIntProperty(objID, QStringLiteral("alignHorizontal"), GetHAlign());
    ds.setIntProperty(objID, QStringLiteral("alignVertical"), GetVAlign());
    ds.setBoolProperty(objID, QStringLiteral("transparent"), FTransparent);
}

std::unique_ptr<TPMXGanttObject> TPMXTextSettingsPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                      TPMXEntityFactory &)
{
    // A fresh platform font, then every value from the section or the
    // reader's defaults (which are not the constructor's).
    TFont font;
    font.Style = TFontStyles();
    font.Color = ds.readColorText(objID, QStringLiteral("fontColor"), QStringLiteral("clBlack"));
    font.Name = ds.readStr(objID, QStringLiteral("fontName"), QStringLiteral("Arial"));
    font.SetSize(ds.readInt(objID, QStringLiteral("fontSize"), 10));
    if (ds.readBool(objID, QStringLiteral("fontBold"), false))
        font.Style.Include(fsBold);
    if (ds.readBool(objID, QStringLiteral("fontItalic"), false))
        font.Style.Include(fsItalic);
    auto ts = std::make_unique<TPMXTextSettings>(font);
    ts->SetColor(ds.readColorText(objID, QStringLiteral("backgroundColor"), QStringLiteral("clWhite")));
    ts->SetHAlign(ds.readInt(objID, QStringLiteral("alignHorizontal"), 0));
    ts->SetVAlign(ds.readInt(objID, QStringLiteral("alignVertical"), 0));
    ts->SetTransparent(ds.readBool(objID, QStringLiteral("transparent"), false));
    return ts;
}

// ---------------------------------------------------------------------------
// TPMXTreeTextSettings

TPMXTreeTextSettingsHooks &pmxTreeTextSettingsHooks()
{
    static TPMXTreeTextSettingsHooks hooks;
    return hooks;
}

TPMXTreeTextSettings::TPMXTreeTextSettings(TPMXTreeRowSettings *RowSettings, TPMXTreeColSettings *ColSettings)
    : RowSettings(RowSettings), ColSettings(ColSettings)
{
}

TPMXTreeTextSettings::~TPMXTreeTextSettings() = default;

TColor TPMXTreeTextSettings::GetColor()
{
    const TPMXTreeTextSettingsHooks &h = pmxTreeTextSettingsHooks();
    if (FFocused || FSelected) {
        TPMXTreeSelectionColors colors;
        if (RowSettings && h.selectionColors)
            colors = h.selectionColors(*RowSettings);
        return FFocused ? colors.FFocusedRowColor : colors.FSelectedRowColor;
    }
    if (FGroupRow)
        return RowSettings && h.rowGroupColor ? h.rowGroupColor(*RowSettings) : clWhite;
    return RowSettings && h.rowColor ? h.rowColor(*RowSettings) : clWhite;
}

TFont *TPMXTreeTextSettings::GetFont()
{
    const TPMXTreeTextSettingsHooks &h = pmxTreeTextSettingsHooks();
    if (RowSettings && h.rowFont)
        if (const TFont *f = h.rowFont(*RowSettings))
            FLocalFont.Assign(*f);
    if (FFocused || FSelected) {
        TPMXTreeSelectionColors colors;
        if (RowSettings && h.selectionColors)
            colors = h.selectionColors(*RowSettings);
        FLocalFont.Color = FFocused ? colors.FFocusedRowFontColor : colors.FSelectedRowFontColor;
    }
    return &FLocalFont;
}

int TPMXTreeTextSettings::GetHAlign()
{
    const TPMXTreeTextSettingsHooks &h = pmxTreeTextSettingsHooks();
    return ColSettings && h.colHAlign ? h.colHAlign(*ColSettings) : 0;
}

int TPMXTreeTextSettings::GetVAlign()
{
    const TPMXTreeTextSettingsHooks &h = pmxTreeTextSettingsHooks();
    return ColSettings && h.colVAlign ? h.colVAlign(*ColSettings) : 0;
}

void TPMXTreeTextSettings::SetHAlign(int Value)
{
    const TPMXTreeTextSettingsHooks &h = pmxTreeTextSettingsHooks();
    if (ColSettings && h.setColHAlign)
        h.setColHAlign(*ColSettings, Value);
}

void TPMXTreeTextSettings::SetVAlign(int Value)
{
    const TPMXTreeTextSettingsHooks &h = pmxTreeTextSettingsHooks();
    if (ColSettings && h.setColVAlign)
        h.setColVAlign(*ColSettings, Value);
}

void TPMXTreeTextSettings::SetColor(TColor Value)
{
    const TPMXTreeTextSettingsHooks &h = pmxTreeTextSettingsHooks();
    if (RowSettings && h.setRowColor)
        h.setRowColor(*RowSettings, Value);
}

void TPMXTreeTextSettings::SetFont(const TFont &Value)
{
    const TPMXTreeTextSettingsHooks &h = pmxTreeTextSettingsHooks();
    if (RowSettings && h.setRowFont)
        h.setRowFont(*RowSettings, Value);
}
