// The drop-down list with pictures: a cell whose text is an item shows its
// picture, a text matching no item keeps the picture it had; the combo box
// shows the items with their pictures; sorting accepted but never
// reordering; items stored, pictures read from "images".

#include "pmxTreeImageComboCell.h"

#include "Canvas.h"
#include "Graphics.h"
#include "pmxPlanKinds.h"
#include "SpinEditCells.h"
#include "pmxTextArranger.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// Every pixel gets the same colour, so a single sampled pixel identifies the whole bitmap.
TBitmap filled(TColor c, int size = 3)
{
    TBitmap b(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            b.Canvas().SetPixels(x, y, c);
    return b;
}

// Answers 0 for no bitmap or an empty one, which black would give too, so the tests use other
// colours. The alpha byte is masked off and red is the high byte here: filled(0x0000FF) reads back
// as 0xFF0000.
QRgb pixelOf(const TBitmap *b)
{
    return b && !b->Empty() ? b->Image().pixel(0, 0) & 0xFFFFFF : 0;
}

// Two rows with empty cells over one combo type. Items and pictures belong together by index:
// "red" is 0, "green" is 1, and "none" is 2 with an entry that holds no picture.
struct ImagePlan : KindPlan<TPMXTreeImageComboCellType> {
    ImagePlan() : KindPlan({QString(), QString()})
    {
        type->Items() = QStringList{QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("none")};
        const TBitmap red = filled(0x0000FF);
        const TBitmap green = filled(0x00FF00);
        type->Images()->Add(&red);
        type->Images()->Add(&green);
        // The null entry keeps the list as long as the items, so there is a slot for "none" that
        // has nothing to show.
        type->Images()->Add(nullptr);
        paint();
    }
    TPMXTreeImageComboCell *imageCell(int r) { return cellAs<TPMXTreeImageComboCell>(r); }
};

TEST(ImageComboCell, AnItemsTextBringsItsPicture)
{
    ImagePlan p;
    TPMXTreeImageComboCell *c = p.imageCell(0);
    EXPECT_EQ(c->picture(), nullptr);
    c->SetText(QStringLiteral("green"));
    ASSERT_NE(c->picture(), nullptr);
    // The same object, not an equal one: the arranger draws the very bitmap the cell reports as
    // its picture.
    EXPECT_EQ(c->TextArranger()->Image(), c->picture()) << "drawn beside the text";
    EXPECT_EQ(pixelOf(c->picture()), 0x00FF00u);
    c->SetText(QStringLiteral("other"));
    EXPECT_EQ(pixelOf(c->picture()), 0x00FF00u) << "no item: the picture stays";
    // The list has entries 0 to 2, so 7 is outside it. The call neither fails nor clears the green
    // picture.
    c->AssignImage(7);
    EXPECT_EQ(pixelOf(c->picture()), 0x00FF00u) << "outside the list copies nothing";
    c->SetText(QStringLiteral("red"));
    EXPECT_EQ(pixelOf(c->picture()), 0xFF0000u);
}

TEST(ImageComboCell, EditingShowsTheItemsWithTheirPictures)
{
    ImagePlan p;
    p.imageCell(0)->SetText(QStringLiteral("red"));
    EditChart chart;
    ASSERT_TRUE(chart.startEditing(p.cell(0)));
    // The combo box belongs to the type and not to the cell; the same pointer serves the edit of
    // the second row at the end.
    QComboBox *combo = p.type->comboBox();
    ASSERT_EQ(combo->count(), 3);
    EXPECT_FALSE(combo->itemIcon(0).isNull());
    EXPECT_TRUE(combo->itemIcon(2).isNull()) << "an empty entry has no picture";
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->setCurrentIndex(1);
    // Choosing an entry does not finish the edit by itself here; Return in the line edit does, and
    // the cell then takes the text and its picture.
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(chart.editing());
    EXPECT_EQ(p.cell(0)->Text(), QStringLiteral("green"));
    EXPECT_EQ(pixelOf(p.imageCell(0)->picture()), 0x00FF00u);
    // A typed text that is no item keeps the picture.
    ASSERT_TRUE(chart.startEditing(p.cell(0)));
    // Selecting everything first makes the typed text replace "green" instead of being added to
    // it.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("blue"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(p.cell(0)->Text(), QStringLiteral("blue"));
    EXPECT_EQ(pixelOf(p.imageCell(0)->picture()), 0x00FF00u);
    // Undo puts the text back and, with it, the item's picture.
    ASSERT_TRUE(chart.stack.undo());
    ASSERT_TRUE(chart.stack.undo());
    // Two edits need two undos, from "blue" to "green" to "red". The first leaves the green
    // picture as it was; the second brings the red one.
    EXPECT_EQ(p.cell(0)->Text(), QStringLiteral("red"));
    EXPECT_EQ(pixelOf(p.imageCell(0)->picture()), 0xFF0000u);
    // An empty cell opens with no item selected.
    ASSERT_TRUE(chart.startEditing(p.cell(1)));
    EXPECT_EQ(combo->currentIndex(), -1);
    // The editor shows an empty cell as a single blank, which matches no item either.
    EXPECT_EQ(combo->lineEdit()->text(), QStringLiteral(" "));
}

TEST(ImageComboCell, SortingIsAcceptedButNeverReorders)
{
    ImagePlan p;
    EXPECT_TRUE(p.type->canSort());
    p.imageCell(0)->SetText(QStringLiteral("b"));
    p.imageCell(1)->SetText(QStringLiteral("a"));
    // Neither cell is less than the other although "a" and "b" differ, so they count as equal and
    // a stable sort leaves the rows where they are.
    EXPECT_FALSE(p.cell(0)->lessThan(p.cell(1)));
    EXPECT_FALSE(p.cell(1)->lessThan(p.cell(0)));
}

TEST(ImageComboCell, ItemsAreStoredAndPicturesReadFromImages)
{
    ImagePlan p;
    p.imageCell(0)->SetText(QStringLiteral("green"));
    RowsRoundTrip rt;
    TPMXTreeNode *root = rt.run(p.root);
    ASSERT_NE(root, nullptr);
    const QString typeId = rt.read(p.cell(0)->getUID(), QStringLiteral("dataType"));
    EXPECT_EQ(rt.read(typeId, QStringLiteral("images")), QStringLiteral("<none>")) << "not written";
    auto *c = dynamic_cast<TPMXTreeImageComboCell *>(root->getRow(0)->getCell(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Text(), QStringLiteral("green"));
    auto *t = c->imageComboType();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Items(), p.type->Items());
    EXPECT_EQ(t->Images()->Count(), 0) << "a plan without images loads an empty list";

    // A type that names picture resources: a bitmap, and an id that does
    // not load, which keeps its place.
    QTemporaryDir dir;
    // Blue as a TColor is 0xFF0000, which the checks below see as 0x0000FF.
    const TBitmap blue = filled(0xFF0000, 4);
    ASSERT_TRUE(blue.SaveToFile(dir.filePath(QStringLiteral("blue.bmp"))));
    const QString path = dir.filePath(QStringLiteral("plan.ini"));
    {
        // The block closes the writer after its flush, so the file is complete before it is opened
        // again for loading.
        TPMXINIFIle out(path);
        out.beginSave();
        out.setStrProperty(QStringLiteral("c"), QStringLiteral("typeID"), QStringLiteral("Tree Image Combo Cell"));
        out.setStrProperty(QStringLiteral("c"), QStringLiteral("text"), QStringLiteral("b"));
        out.setStrProperty(QStringLiteral("c"), QStringLiteral("dataType"), QStringLiteral("t"));
        out.setStrProperty(QStringLiteral("t"), QStringLiteral("typeID"), QStringLiteral("Image Combo Type"));
        out.setStrArrayProperty(QStringLiteral("t"), QStringLiteral("items"),
                                QStringList{QStringLiteral("a"), QStringLiteral("b")});
        out.setStrArrayProperty(QStringLiteral("t"), QStringLiteral("images"),
                                QStringList{QStringLiteral("missing"), QStringLiteral("pic")});
        out.setStrProperty(QStringLiteral("pic"), QStringLiteral("typeID"), QStringLiteral("Picture Resource"));
        // A bare file name: the picture lies in the same directory as plan.ini and has to be found
        // from there.
        out.setStrProperty(QStringLiteral("pic"), QStringLiteral("filename"), QStringLiteral("blue.bmp"));
        out.setStrProperty(QStringLiteral("pic"), QStringLiteral("mimetype"), QStringLiteral("image/bmp"));
        out.flush();
    }
    TPMXINIFIle media(path);
    TPMXEntityFactory f{pmxPlanKinds()};
    auto *loaded = dynamic_cast<TPMXTreeImageComboCell *>(f.loadObject(QStringLiteral("c"), media, nullptr));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->imageComboType(), nullptr);
    TPMXImageList *images = loaded->imageComboType()->Images();
    // The entry that cannot be loaded stays as a null. If it were dropped, the blue picture would
    // move to index 0 and belong to "a" instead of "b".
    ASSERT_EQ(images->Count(), 2);
    EXPECT_EQ(images->Bitmap(0), nullptr);
    EXPECT_EQ(pixelOf(images->Bitmap(1)), 0x0000FFu);
    EXPECT_EQ(pixelOf(loaded->picture()), 0x0000FFu) << "the arranger brought the matching picture";
}

} // namespace
