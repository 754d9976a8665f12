#pragma once

#include "tarveno_export.h"
// The drop-down list with pictures: the type holds items and an image list
// (picture i belongs to item i); the control is a combo box showing each
// item with its picture. A cell whose text is one of the items shows that
// item's picture beside its text (a bitmap the cell owns, drawn by its text
// arranger); a text that matches no item keeps the picture it had.
//
// Type ids: "Tree Image Combo Cell" (cell, key "text"), "Image Combo Type"
// (type, key "items"; "images", object ids of picture resources, is read
// but not written: a saved plan reloads with an empty image list). The
// type sorts, but its cells never compare less.

#include "pmxTreeCell.h"
#include "pmxCellEditorOf.h"

#include <QStringList>

#include <vector>

class QComboBox;
namespace tarveno { class TBitmap; }
namespace tarveno { class TGraphic; }

// Pictures by position. An entry may be empty (a resource without bitmap),
// so that positions keep matching the items.
class TARVENO_EXPORT TPMXImageList {
public:
    TPMXImageList();
    ~TPMXImageList();
    TPMXImageList(const TPMXImageList &) = delete;
    TPMXImageList &operator=(const TPMXImageList &) = delete;

    // A copy of `picture` at the end; nullptr or an empty picture adds an
    // empty entry. Answers its position.
    int Add(const tarveno::TGraphic *picture);
    void Clear();
    int Count() const { return int(FImages.size()); }
    // The picture at `index`; nullptr outside the list or for an empty one.
    const tarveno::TBitmap *Bitmap(int index) const;
    // Copies picture `index` into `dest`; false (nothing copied) outside the
    // list or for an empty entry.
    bool GetBitmap(int index, tarveno::TBitmap &dest) const;

private:
    std::vector<std::unique_ptr<tarveno::TBitmap>> FImages;
};

class TPMXTreeImageComboCellType;

// Published: "Text" (through SetText).
class TARVENO_EXPORT TPMXTreeImageComboCell : public TPMXTreeCell {
    PMX_CLASS(TPMXTreeImageComboCell)
public:
    TPMXTreeImageComboCell();
    ~TPMXTreeImageComboCell() override;

    std::unique_ptr<TPMXObjectEditorIntf> DefaultEditor() const override;
    TClassPMXTreeCellType DataTypeClass() const override;
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    // Store, then AssignImage with the position of the text among the
    // type's items when it is one of them.
    void SetText(const QString &Value) override;
    void SetTextArranger(std::unique_ptr<TPMXTextArranger> Value) override;
    // At once: the arranger shows the cell's picture from the start.
    void buildArrangerWhenWanted() override;
    // Gives the arranger a bitmap of the cell's own when it has none, copies
    // picture `index` of the type's image list into it (nothing for an index
    // outside the list) and selects item `index` in the visible control.
    void AssignImage(int index);
    TPMXTreeImageComboCellType *imageComboType() const;
    // The cell's picture (nullptr before the first AssignImage).
    tarveno::TBitmap *picture() const { return FPicture.get(); }

private:
    void assignMatchingImage();
    std::unique_ptr<tarveno::TBitmap> FPicture;
};

// The drop-down list column kind with pictures: its items and image list.
class TARVENO_EXPORT TPMXTreeImageComboCellType : public TPMXTreeCellType {
    PMX_CLASS(TPMXTreeImageComboCellType)
public:
    // An empty image list; a hidden combo box without parent as the
    // control, once it is asked for.
    TPMXTreeImageComboCellType();
    ~TPMXTreeImageComboCellType() override;

    TClassPMXTreeCell TreeCellClass() const override;
    bool canSort() const override { return true; }
    // "typeID", "items".
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    QStringList &Items() { return FItems; }
    const QStringList &Items() const { return FItems; }
    TPMXImageList *Images() const { return FImages.get(); }
    // Takes the list (nullptr: an empty one).
    void setImages(std::unique_ptr<TPMXImageList> Value);
    QComboBox *comboBox() const;

protected:
    std::unique_ptr<TPMXEditorControl> createControl(TPMXEditorFactory &factory) const override;

private:
    QStringList FItems;
    std::unique_ptr<TPMXImageList> FImages;
};

// The in-place editor of a drop-down list with pictures.
class TARVENO_EXPORT TPMXTreeImageComboCellEditor : public TPMXCellEditorOf<TPMXTreeImageComboCell, TPMXTreeImageComboCellType> {
public:
    std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) override;
    std::unique_ptr<TPMXOperation> FinishEditing() override;
};

// The stored form of a drop-down list cell with pictures.
class TARVENO_EXPORT TPMXTreeImageComboCellPersistence : public TPMXTreeCellPersistenceOf<TPMXTreeImageComboCell> {
public:
    PMX_TYPE_ID("Tree Image Combo Cell")

protected:
    void readValues(TPMXTreeImageComboCell &cell, const QString &objID, IPMXMedia &ds,
                    TPMXEntityFactory &factory) override;
};

// Reads "items", then each id of "images" through the factory (parent: the
// type): a picture resource with a bitmap adds that bitmap, anything else
// (another picture, an id that does not load) an empty entry.
class TARVENO_EXPORT TPMXTreeImageComboCellTypePersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Image Combo Type")
};
