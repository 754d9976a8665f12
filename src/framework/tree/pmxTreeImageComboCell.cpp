/*
 * Tree cells that show a picture beside their text, chosen by the text's position in the item list
 * of the cell type. The type holds the items and a parallel picture list, so one index serves
 * both. A cell copies the matching picture into a bitmap of its own, which its text arranger
 * points at; this happens when the text changes, when an arranger arrives and when editing ends.
 * The editor fills a picture combo from the type and writes the chosen text and index back to the
 * cell.
 */
#include "pmxTreeImageComboCell.h"

#include "Graphics.h"
#include "pmxResources.h"
#include "pmxTextArranger.h"
#include "pmxTreeSimpleTextCell.h"

using namespace tarveno;

// ---------------------------------------------------------------------------
// TPMXImageList

TPMXImageList::TPMXImageList() = default;
TPMXImageList::~TPMXImageList() = default;

// A null or empty picture still takes a place, as a null entry, so the index returned and those of
// later pictures stay in step with the items.
int TPMXImageList::Add(const TGraphic *picture)
{
    std::unique_ptr<TBitmap> bmp;
    if (picture && !picture->Empty()) {
        bmp = std::make_unique<TBitmap>();
        bmp->Assign(*picture);
    }
    FImages.push_back(std::move(bmp));
    return Count() - 1;
}

void TPMXImageList::Clear()
{
    FImages.clear();
}

// nullptr has two meanings here: an index outside the list, or an entry added without a picture.
const TBitmap *TPMXImageList::Bitmap(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FImages[std::size_t(index)].get();
}

// On false, dest is left untouched, so a caller that ignores the result keeps the bitmap it had.
bool TPMXImageList::GetBitmap(int index, TBitmap &dest) const
{
    const TBitmap *src = Bitmap(index);
    if (!src)
        return false;
    dest.Assign(*src);
    return true;
}

// ---------------------------------------------------------------------------
// TPMXTreeImageComboCell

PMX_PUBLISHED(TPMXTreeImageComboCell, TPMXTreeCell)

TPMXTreeImageComboCell::TPMXTreeImageComboCell() = default;

TPMXTreeImageComboCell::~TPMXTreeImageComboCell()
{
    // The arranger points at the picture: let it go first.
    FTextArranger.reset();
}

std::unique_ptr<TPMXObjectEditorIntf> TPMXTreeImageComboCell::DefaultEditor() const
{
    return std::make_unique<TPMXTreeImageComboCellEditor>();
}

TClassPMXTreeCellType TPMXTreeImageComboCell::DataTypeClass() const
{
    return pmxTreeCellTypeClass<TPMXTreeImageComboCellType>();
}

// nullptr when the cell has no type yet or one of another class; callers have to test for it.
TPMXTreeImageComboCellType *TPMXTreeImageComboCell::imageComboType() const
{
    return dynamic_cast<TPMXTreeImageComboCellType *>(FDataType);
}

// The first item equal to the text, case included, gives the index: with items "Red" and "Green",
// the text "Green" gives 1. A text that is not an item leaves the present picture in place.
void TPMXTreeImageComboCell::assignMatchingImage()
{
    if (TPMXTreeImageComboCellType *type = imageComboType()) {
        const int index = int(type->Items().indexOf(FText));
        if (index >= 0)
            AssignImage(index);
    }
}

void TPMXTreeImageComboCell::SetText(const QString &Value)
{
    // The base goes first, because the match below reads FText.
    TPMXTreeCell::SetText(Value);
    assignMatchingImage();
}

void TPMXTreeImageComboCell::SetTextArranger(std::unique_ptr<TPMXTextArranger> Value)
{
    TPMXTreeCell::SetTextArranger(std::move(Value));
    // A text set before there was an arranger could not show its picture, so the match is repeated
    // now that there is one to take it.
    assignMatchingImage();
}

void TPMXTreeImageComboCell::buildArrangerWhenWanted()
{
    buildArranger(FRowSettings, FColSettings);
}

void TPMXTreeImageComboCell::AssignImage(int index)
{
    TPMXTreeImageComboCellType *type = imageComboType();
    if (!type)
        return;
    // The arranger gets a plain pointer to the cell's bitmap, which is made only once an arranger
    // needs it. Later changes copy into that same bitmap; replacing the object would leave the
    // arranger with a dangling pointer.
    if (FTextArranger && !FTextArranger->Image()) {
        if (!FPicture)
            FPicture = std::make_unique<TBitmap>();
        FTextArranger->setImage(FPicture.get());
    }
    // Without a bitmap of its own the cell copies nothing; for an index without a picture, the old
    // one stays.
    if (FPicture && type->Images())
        type->Images()->GetBitmap(index, *FPicture);
    // Only a control that shows chooses the item.
    if (TPMXEditorControl *control = type->existingControl())
        control->selectItem(index);
}

void TPMXTreeImageComboCell::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    saveCommon(TPMXTreeImageComboCellPersistence::typeId(), objID, ds, factory);
    ds.setStrProperty(objID, QStringLiteral("text"), FText);
}

// ---------------------------------------------------------------------------
// TPMXTreeImageComboCellType

PMX_PUBLISHED(TPMXTreeImageComboCellType, TPMXTreeCellType)

TPMXTreeImageComboCellType::TPMXTreeImageComboCellType() : FImages(std::make_unique<TPMXImageList>()) {}

std::unique_ptr<TPMXEditorControl> TPMXTreeImageComboCellType::createControl(TPMXEditorFactory &factory) const
{
    return factory.createEditor(TPMXEditorRequest{ekPictureCombo});
}

TPMXTreeImageComboCellType::~TPMXTreeImageComboCellType() = default;

TClassPMXTreeCell TPMXTreeImageComboCellType::TreeCellClass() const
{
    return pmxTreeCellClass<TPMXTreeImageComboCell>();
}

void TPMXTreeImageComboCellType::setImages(std::unique_ptr<TPMXImageList> Value)
{
    // Null is turned into an empty list, so that Images() can be used without a test, as the
    // loader does.
    FImages = Value ? std::move(Value) : std::make_unique<TPMXImageList>();
}

QComboBox *TPMXTreeImageComboCellType::comboBox() const
{
    TPMXEditorControl *control = editorControl();
    return control ? control->comboBox() : nullptr;
}

void TPMXTreeImageComboCellType::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXTreeImageComboCellTypePersistence::typeId());
    ds.setStrArrayProperty(objID, QStringLiteral("items"), FItems);
}

// ---------------------------------------------------------------------------
// TPMXTreeImageComboCellEditor

std::unique_ptr<TPMXOperation> TPMXTreeImageComboCellEditor::edit(TPMXPublishedObject *obj)
{
    std::unique_ptr<TPMXOperation> op = TPMXTreeCellEditor::edit(obj);
    if (!Cell || !Cell->Edited())
        return op;
    TPMXTreeImageComboCellType *type = cellType();
    TPMXEditorControl *control = type ? watchedControl() : nullptr;
    if (!control)
        return op;
    const QString text = Cell->Text();
    TPMXEditorValue value = pmxCellTextValue(Cell, text);
    value.Items = type->Items();
    // One picture per item, with a null image where there is none: three items and two pictures
    // give a null third image, and the positions still agree.
    for (int i = 0; i < int(value.Items.size()); ++i) {
        const TBitmap *bmp = type->Images() ? type->Images()->Bitmap(i) : nullptr;
        value.Pictures.push_back(bmp ? bmp->DrawImage() : QImage());
    }
    // -1, no selection, when the cell's text is not among the items.
    value.ItemIndex = int(value.Items.indexOf(text));
    control->setValue(value);
    control->focus();
    return op;
}

std::unique_ptr<TPMXOperation> TPMXTreeImageComboCellEditor::FinishEditing()
{
    TPMXTreeImageComboCell *cell = this->cell();
    TPMXTreeImageComboCellType *type = cellType();
    if (TPMXEditorControl *control = type ? type->existingControl() : nullptr; cell && control) {
        // A typed text leaves the old selection in place.
        const TPMXEditorValue shown = control->value();
        // An empty text is stored as a single space.
        cell->SetText(shown.Text.isEmpty() ? QStringLiteral(" ") : shown.Text);
        // Comes after SetText, which picks a picture by the text, so the control's index has the
        // last word; with -1 no picture is copied.
        cell->AssignImage(shown.ItemIndex);
    }
    return TPMXTreeCellEditor::FinishEditing();
}

// ---------------------------------------------------------------------------
// Persistence

void TPMXTreeImageComboCellPersistence::readValues(TPMXTreeImageComboCell &cell, const QString &objID, IPMXMedia &ds,
                                                   TPMXEntityFactory &)
{
    // Straight in: the picture follows when the arranger comes.
    pmxReadCellText(cell, objID, ds);
}

std::unique_ptr<TPMXGanttObject> TPMXTreeImageComboCellTypePersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                              TPMXEntityFactory &factory)
{
    auto type = std::make_unique<TPMXTreeImageComboCellType>();
    QStringList items;
    ds.getStrArrayProperty(objID, QStringLiteral("items"), items);
    type->Items() = items;
    QStringList ids;
    ds.getStrArrayProperty(objID, QStringLiteral("images"), ids);
    for (const QString &id : ids) {
        // One entry per id, so that pictures keep matching the items.
        auto *res = dynamic_cast<TPMXPictureResource *>(factory.loadObject(id, ds, type.get()));
        const TGraphic *pic = res ? res->Picture() : nullptr;
        // An id that fails to load, or whose picture is not a bitmap, adds a null entry: if the
        // second of three ids fails, the third picture still has index 2.
        type->Images()->Add(dynamic_cast<const TBitmap *>(pic));
    }
    return type;
}

PMX_DEFINE_PERSISTENCE(TPMXTreeImageComboCellPersistence)
PMX_DEFINE_PERSISTENCE(TPMXTreeImageComboCellTypePersistence)
