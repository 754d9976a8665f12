/*
 * Publishes the properties of text settings, copies settings between objects, and writes them to
 * and rebuilds them from a storage section. Both constructors allocate a font, and Assign replaces
 * it with the source's font object, so FFont is set throughout an object's life and the other
 * methods dereference it without a test. doSave and doLoad use the same keys, so a key changed in
 * one has to be changed in the other.
 */
#include "pmxTextSettings.h"

#include "pmxMedia.h"

using namespace tarveno;

PMX_PUBLISHED(IPMXTextSettings, TPMXGanttObject)

PMX_PUBLISHED(TPMXTextSettings, IPMXTextSettings,
              pmxProperty("font", &TPMXTextSettings::publishedFont, &TPMXTextSettings::setPublishedFont)
                  .subObject(),
              pmxProperty("color", &TPMXTextSettings::GetColor, &TPMXTextSettings::SetColor),
              pmxProperty("valign", &TPMXTextSettings::GetVAlign, &TPMXTextSettings::SetVAlign),
              pmxProperty("halign", &TPMXTextSettings::GetHAlign, &TPMXTextSettings::SetHAlign),
              pmxProperty("groupRow", &TPMXTextSettings::getGroupRow, &TPMXTextSettings::setGroupRow),
              pmxProperty("selected", &TPMXTextSettings::getSelected, &TPMXTextSettings::setSelected),
              pmxProperty("focused", &TPMXTextSettings::getFocused, &TPMXTextSettings::setFocused),
              pmxProperty("Transparent", &TPMXTextSettings::GetTransparent, &TPMXTextSettings::SetTransparent))

PMX_PUBLISHED(TPMXTreeTextSettings, IPMXTextSettings)

PMX_DEFINE_PERSISTENCE(TPMXTextSettingsPersistence)
PMX_DEFINE_OWN_PERSISTENCE(TPMXTextSettings, TPMXTextSettingsPersistence)

namespace {

// Used by the default constructor. The reader has its own defaults, such as 10 points instead of
// 9, so a change here does not affect loaded settings.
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

// The values are copied into the font in use, so other settings that share it change as well.
// Passing the object's own published face does nothing.
void TPMXTextSettings::setPublishedFont(TPMXPublishedFont *value)
{
    if (value && value != &FPublishedFont)
        if (const TFont *f = value->font())
            SetFont(*f);
}

void TPMXTextSettings::Assign(TPMXGanttObject *from)
{
    // A null argument fails the cast too and raises the same exception.
    auto *src = dynamic_cast<TPMXTextSettings *>(from);
    if (!src)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    if (src == this)
        return;
    // This copies the pointer, not the font: the previous font is released and is freed if nobody
    // else holds it. FPublishedFont needs no update because it looks up FFont whenever it is
    // asked.
    FFont = src->FFont;
    FColor = src->FColor;
    FHAlign = src->FHAlign;
    FVAlign = src->FVAlign;
    FGroupRow = src->FGroupRow;
    FFocused = src->FFocused;
    FSelected = src->FSelected;
    FTransparent = src->FTransparent;
}

// The group row, selected and focused flags are drawing states and are not written, so loaded
// settings start with them off.
void TPMXTextSettings::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    const TFont &f = *FFont;
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXTextSettingsPersistence::typeId());
    ds.setStrProperty(objID, QStringLiteral("fontColor"), ColorToString(f.Color));
    ds.setStrProperty(objID, QStringLiteral("fontName"), f.Name);
    // The size is written in points, which is what SetSize expects when the section is read back.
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
    // The styles are cleared first because the bold and italic steps below can add a style but not
    // remove one.
    font.Style = TFontStyles();
    font.Color = ds.readColorText(objID, QStringLiteral("fontColor"), QStringLiteral("clBlack"));
    font.Name = ds.readStr(objID, QStringLiteral("fontName"), QStringLiteral("Arial"));
    font.SetSize(ds.readInt(objID, QStringLiteral("fontSize"), 10));
    if (ds.readBool(objID, QStringLiteral("fontBold"), false))
        font.Style.Include(fsBold);
    if (ds.readBool(objID, QStringLiteral("fontItalic"), false))
        font.Style.Include(fsItalic);
    // The constructor copies the font, so the loaded settings share it with no other object.
    auto ts = std::make_unique<TPMXTextSettings>(font);
    // An empty section gives clWhite here, while settings built in code start with colour 0.
    ts->SetColor(ds.readColorText(objID, QStringLiteral("backgroundColor"), QStringLiteral("clWhite")));
    ts->SetHAlign(ds.readInt(objID, QStringLiteral("alignHorizontal"), 0));
    ts->SetVAlign(ds.readInt(objID, QStringLiteral("alignVertical"), 0));
    ts->SetTransparent(ds.readBool(objID, QStringLiteral("transparent"), false));
    return ts;
}

