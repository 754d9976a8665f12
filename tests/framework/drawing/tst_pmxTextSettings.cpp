// Text settings: stored form (keys, order, reader defaults, round trip),
// the font shared by Assign (and its lifetime), the published font edited
// in the object editor, and the tree view's colours.

#include "pmxTextSettings.h"

#include "IniFile.h"
#include "pmxController.h"
#include "pmxPlanKinds.h"
#include "TreeInvariants.h"
#include "pmxDataSource.h"
#include "pmxGanttDocument.h"
#include "pmxMedia.h"
#include "pmxObjectEditor.h"
#include "pmxObjectEditorForm.h"
#include "pmxTreeGrid.h"
#include "pmxTreeRow.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// Common ground for tests that write text settings to an ini file in a temporary directory and
// read them back. The working directory is noted before a test and put back after it, so a change
// made while saving or loading does not carry over into the next test.
class Storage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedCwd = QDir::currentPath();
        path = dir.filePath(QStringLiteral("plan.ini"));
    }
    void TearDown() override { QDir::setCurrent(savedCwd); }

    // Loads `id` from the file through a fresh factory kept by the fixture.
    TPMXTextSettings *load(const QString &id)
    {
        // Each call replaces both the reader and the factory, so treat a pointer from an earlier
        // load as stale. The tests take the raw pointer without deleting it. The cast gives null
        // when the object read is of another class, which is why callers assert on it first.
        media = std::make_unique<TPMXINIFIle>(path);
        factory = std::make_unique<TPMXEntityFactory>(pmxPlanKinds());
        return dynamic_cast<TPMXTextSettings *>(factory->loadObject(id, *media, nullptr));
    }

    // Members are destroyed in reverse order, so the factory and the reader go before the
    // directory that holds their file is removed.
    QTemporaryDir dir;
    QString savedCwd, path;
    std::unique_ptr<TPMXINIFIle> media;
    std::unique_ptr<TPMXEntityFactory> factory;
};

TEST_F(Storage, KeysInOrderAndRoundTrip)
{
    // The name, size, colours, bold and italic, horizontal alignment and transparency set here
    // differ from what the reader falls back to in the next test. A key lost on the way would
    // therefore show up as a wrong value after loading.
    TPMXTextSettings ts;
    TFont f;
    f.Name = QStringLiteral("Tahoma");
    f.SetSize(14);
    f.Color = clRed;
    f.Style = TFontStyles{fsBold, fsItalic, fsUnderline};
    ts.SetFont(f);
    ts.SetColor(TColor(0x123456));
    ts.SetHAlign(2);
    ts.SetVAlign(1);
    ts.SetTransparent(true);
    {
        // The writer lives in its own block and is flushed at the end of it, so the file is
        // complete and the writer gone before load() opens the same path.
        TPMXINIFIle out(path);
        TPMXEntityFactory fac{pmxPlanKinds()};
        out.beginSave();
        ts.doSave(QStringLiteral("TS"), out, fac);
        // Compares the whole section, so an added, missing or reordered key fails. There is no key
        // for underline, although the font has that style.
        EXPECT_EQ(out.ini().ReadSection(QStringLiteral("TS")),
                  (QStringList{"typeID", "fontColor", "fontName", "fontSize", "fontBold", "fontItalic",
                               "backgroundColor", "alignHorizontal", "alignVertical", "transparent"}));
        // A colour with a name is stored by name. Another one is stored as a dollar sign and eight
        // hex digits, so 0x123456 becomes $00123456.
        EXPECT_EQ(out.ini().ReadString("TS", "fontColor", ""), QStringLiteral("clRed"));
        EXPECT_EQ(out.ini().ReadString("TS", "backgroundColor", ""), QStringLiteral("$00123456"));
        out.flush();
    }
    TPMXTextSettings *back = load(QStringLiteral("TS"));
    ASSERT_NE(back, nullptr);
    const TFont &g = *back->GetFont();
    EXPECT_EQ(g.Name, QStringLiteral("Tahoma"));
    EXPECT_EQ(g.Size(), 14);
    EXPECT_EQ(g.Color, clRed);
    EXPECT_TRUE(g.Style.Contains(fsBold));
    EXPECT_TRUE(g.Style.Contains(fsItalic));
    EXPECT_FALSE(g.Style.Contains(fsUnderline)); // not stored
    EXPECT_EQ(back->GetColor(), TColor(0x123456));
    EXPECT_EQ(back->GetHAlign(), 2);
    EXPECT_EQ(back->GetVAlign(), 1);
    EXPECT_TRUE(back->GetTransparent());
    // The section name the object was saved under comes back as its identifier.
    EXPECT_EQ(back->getUID(), QStringLiteral("TS"));
}

TEST_F(Storage, ReaderDefaultsAreNotTheConstructors)
{
    {
        // The section holds nothing but the type, so the values checked below come from the
        // reader's own defaults.
        TIniFile ini(path);
        ini.WriteString("TS", "typeID", "Text Settings");
        ini.UpdateFile();
    }
    TPMXTextSettings *back = load(QStringLiteral("TS"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetFont()->Name, QStringLiteral("Arial"));
    EXPECT_EQ(back->GetFont()->Size(), 10);
    EXPECT_EQ(back->GetFont()->Color, clBlack);
    EXPECT_TRUE(back->GetFont()->Style.Empty());
    EXPECT_EQ(back->GetColor(), clWhite);
    EXPECT_EQ(back->GetHAlign(), 0);
    EXPECT_FALSE(back->GetTransparent());

    // A constructed object differs from one read from a bare section: size 9 against 10, and a
    // black background colour against white. Making the two agree would change how files with
    // missing keys are read.
    TPMXTextSettings fresh;
    EXPECT_EQ(fresh.GetFont()->Name, QStringLiteral("Arial"));
    EXPECT_EQ(fresh.GetFont()->Size(), 9);
    EXPECT_EQ(fresh.GetColor(), clBlack);
}

TEST_F(Storage, BadColourTextGivesTheDefault)
{
    {
        TIniFile ini(path);
        ini.WriteString("TS", "typeID", "Text Settings");
        // Text that does not parse as a colour is treated like a missing key: the load still
        // succeeds and the font comes out black.
        ini.WriteString("TS", "fontColor", "not a colour");
        ini.UpdateFile();
    }
    TPMXTextSettings *ts = load(QStringLiteral("TS"));
    ASSERT_NE(ts, nullptr);
    EXPECT_EQ(ts->GetFont()->Color, clBlack);
}

TEST(Assign, SharesTheFontAndOutlivesEitherOwner)
{
    // Held by pointer so that it can be destroyed halfway through the test while b lives on.
    auto a = std::make_unique<TPMXTextSettings>();
    TPMXTextSettings b;
    a->SetColor(clLime);
    a->SetHAlign(1);
    a->SetVAlign(2);
    a->setFocused(true);
    a->SetTransparent(true);
    b.Assign(a.get());
    EXPECT_TRUE(b.sharesFontWith(*a));
    EXPECT_EQ(b.GetColor(), clLime);
    EXPECT_EQ(b.GetHAlign(), 1);
    EXPECT_EQ(b.GetVAlign(), 2);
    EXPECT_TRUE(b.getFocused());
    EXPECT_TRUE(b.GetTransparent());

    // Making one bold makes both bold.
    a->GetFont()->Style.Include(fsBold);
    EXPECT_TRUE(b.GetFont()->Style.Contains(fsBold));
    // The edited copy is handed back through b alone, yet a reports size 20 as well. SetFont
    // therefore writes into the shared font and does not detach b from it.
    TFont big = *b.GetFont();
    big.SetSize(20);
    b.SetFont(big);
    EXPECT_EQ(a->GetFont()->Size(), 20);

    // The first owner going away leaves the other's font alive.
    a.reset();
    EXPECT_EQ(b.GetFont()->Size(), 20);
    EXPECT_TRUE(b.GetFont()->Style.Contains(fsBold));

    // A plain Gantt object is accepted by the parameter type but has no text settings to copy, so
    // Assign reports the mismatch by throwing.
    TPMXGanttObject other;
    EXPECT_THROW(b.Assign(&other), EInvalidCast);
}

// ---------------------------------------------------------------------------
// The font as a published property, edited in the property sheet.

// The sheet of a plan's text settings: "..." on the font's line opens the
// font dialog (answered here), OK stores the chosen font.
class FontInTheSheet : public ::testing::Test, public TPMXControllerIntf {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedCwd = QDir::currentPath();
        // Borrowed from the data source's root object, so the pointer is good as long as ds holds
        // that object.
        settings = dynamic_cast<TPMXTextSettings *>(ds.root()->getHintTextSettings());
        ASSERT_NE(settings, nullptr);
        // Both setters return the hook that was installed before. The new ones capture this
        // fixture, so TearDown has to put the old ones back before the fixture is gone.
        savedForm = SetObjectEditorFormFactory([this] { return std::make_unique<ScriptedForm>(this); });
        // Stands in for the user. It alters the font even when it is about to answer false, so the
        // cancel test can show that changes from a refused dialog are dropped. The copy in offered
        // is taken before the alteration.
        savedDialog = SetFontDialog([this](TFont &f, QWidget *) {
            ++dialogs;
            offered = f;
            f.Name = QStringLiteral("Courier New");
            f.SetSize(12);
            f.Style.Include(fsBold);
            return answerDialog;
        });
        editor.SetController(this);
    }
    void TearDown() override
    {
        SetObjectEditorFormFactory(savedForm);
        SetFontDialog(savedDialog);
        QDir::setCurrent(savedCwd);
    }

    QWidget *getControl() override { return nullptr; }
    // These notifications end in the empty Notify below. What the fixture really supplies as a
    // controller is the data source.
    void editorStopped() override { Notify(stopEditing, 0, 0); }
    void editorLeftCell(bool up) override { Notify(treeCellExit, up ? 1 : 0, 0); }
    void Notify(mouseEvent, int, int) {}
    TPMXDataSource *getDataSource() override { return &ds; }

    // Clicks the "..." of the font's line, notes what the line shows, and
    // closes the sheet with `result`.
    struct ScriptedForm : TPMXObjectEditorForm {
        explicit ScriptedForm(FontInTheSheet *t) : test(t) {}
        TModalResult ShowModal() override
        {
            // The sheet's line for a property is found by object name, which is the property's
            // name. Its text field and button are then looked up among that line's children.
            QWidget *line = findChild<QWidget *>(QStringLiteral("font"));
            EXPECT_NE(line, nullptr);
            auto *edit = line ? line->findChild<QLineEdit *>() : nullptr;
            auto *button = line ? line->findChild<QPushButton *>() : nullptr;
            EXPECT_TRUE(edit && button);
            // The EXPECT checks above do not leave the function, so this return keeps the null
            // pointers from being used. ASSERT cannot serve here because the function returns a
            // value.
            if (!edit || !button)
                return mrCancel;
            test->shownBefore = edit->text();
            line->show();
            // The click is handled before this call returns, including the font dialog's answer,
            // so the text read on the next line already shows the result.
            QTest::mouseClick(button, Qt::LeftButton);
            test->shownAfter = edit->text();
            return test->sheetResult;
        }
        FontInTheSheet *test;
    };

    // Saves the whole plan and reads one key from the section named after the settings'
    // identifier. The file is opened anew on each call, and a missing key gives an empty string.
    QString savedText(const QString &key)
    {
        const QString path = dir.filePath(QStringLiteral("plan.ini"));
        EXPECT_TRUE(ds.SaveToMedia(QStringLiteral("file://") + path));
        TIniFile ini(path);
        return ini.ReadString(settings->getUID(), key, QString());
    }

    QTemporaryDir dir;
    QString savedCwd;
    TPMXDataSource ds;
    TPMXTextSettings *settings = nullptr;
    TPMXGanttObjectEditor editor;
    TPMXObjectEditorFormFactory savedForm;
    TPMXFontDialog savedDialog;
    // A test sets these two to choose how the sheet closes and how the font dialog answers; as
    // they stand, both accept.
    TModalResult sheetResult = mrOk;
    bool answerDialog = true;
    int dialogs = 0;
    TFont offered;
    QString shownBefore, shownAfter;
};

TEST_F(FontInTheSheet, OkRecordsTheChosenFontAndUndoRestoresIt)
{
    // A copy, not a pointer, because the live font changes during the test and has to be compared
    // with its old values. The next check makes sure the scripted choice really is a change.
    const TFont before = *settings->GetFont();
    ASSERT_NE(before.Name, QStringLiteral("Courier New"));
    // edit() hands back an operation that has not run yet. The font changes when the undo stack
    // performs it, and the stack takes ownership through the move.
    std::unique_ptr<TPMXOperation> op = editor.edit(settings);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(offered, before) << "the dialog starts from the font in use";
    EXPECT_EQ(shownBefore, TPMXFontEditor::describe(before));
    EXPECT_EQ(shownAfter, QStringLiteral("Courier New, 12, Bold"));
    EXPECT_EQ(*settings->GetFont(), before) << "nothing changes before the edit is performed";

    ASSERT_TRUE(ds.UndoRedoStack().doOperation(std::move(op)));
    EXPECT_EQ(settings->GetFont()->Name, QStringLiteral("Courier New"));
    EXPECT_EQ(settings->GetFont()->Size(), 12);
    EXPECT_TRUE(settings->GetFont()->Style.Contains(fsBold));
    EXPECT_EQ(settings->GetFont()->Color, before.Color) << "the colour stays";
    // Stored as before: the plain font keys.
    EXPECT_EQ(savedText(QStringLiteral("fontName")), QStringLiteral("Courier New"));
    EXPECT_EQ(savedText(QStringLiteral("fontSize")), QStringLiteral("12"));

    // Undo is checked on the live object and in a new save, so the stored keys have to follow the
    // restored font too.
    ASSERT_TRUE(ds.UndoRedoStack().undo());
    EXPECT_EQ(*settings->GetFont(), before);
    EXPECT_EQ(savedText(QStringLiteral("fontName")), before.Name);
    ASSERT_TRUE(ds.UndoRedoStack().redo());
    EXPECT_EQ(settings->GetFont()->Name, QStringLiteral("Courier New"));
}

TEST_F(FontInTheSheet, CancelInTheDialogOrTheSheetChangesNothing)
{
    const TFont before = *settings->GetFont();
    // First case: the dialog is refused but the sheet is accepted. The edit still yields an
    // operation, and performing it leaves the font equal to the old one.
    answerDialog = false;
    std::unique_ptr<TPMXOperation> op = editor.edit(settings);
    EXPECT_EQ(shownAfter, shownBefore);
    ASSERT_NE(op, nullptr) << "OK without a change still answers the edit";
    ASSERT_TRUE(ds.UndoRedoStack().doOperation(std::move(op)));
    EXPECT_EQ(*settings->GetFont(), before);

    // Second case: the dialog is accepted but the sheet is cancelled. The chosen font was shown in
    // the line, yet no operation comes back.
    answerDialog = true;
    sheetResult = mrCancel;
    EXPECT_EQ(editor.edit(settings), nullptr);
    EXPECT_EQ(*settings->GetFont(), before);
}

// The font is published as a sub-object: a snapshot keeps its values, not
// the font object, also across an Assign that shares another font.
TEST(PublishedFont, SnapshotsKeepTheFontsValues)
{
    TPMXTextSettings ts;
    ASSERT_NE(GetPropInfo(ts, QStringLiteral("font")), nullptr);
    EXPECT_TRUE(GetPropInfo(ts, QStringLiteral("font"))->SubObject);
    // The sheet edits it with the font editor, not the class editor.
    const auto editor = TPMXObjectEditor::getTypeEditor(*GetPropInfo(ts, QStringLiteral("font")));
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(editor, TPMXObjectEditor::getTypeEditor(tkClass));
    EXPECT_NE(dynamic_cast<TPMXFontEditor *>(editor(&ts, QStringLiteral("font")).get()), nullptr);
    // Mind the direction of the names: Write takes values from the object into a snapshot, while
    // Read puts a snapshot's values back into the object.
    const TPMXPropertySnapshot was = TPMXPropertySnapshot::Write(ts);
    TFont f = *ts.GetFont();
    f.Name = QStringLiteral("Tahoma");
    // At 96 dots per inch, 10 points are about 13.3 pixels and 11 points about 14.7, so 14 falls
    // between them. A snapshot that kept just the point size could not restore this font.
    f.Height = -14; // a height that no point size gives back
    f.Style = TFontStyles{fsItalic, fsUnderline};
    ts.SetFont(f);
    const TPMXPropertySnapshot changed = TPMXPropertySnapshot::Write(ts);
    EXPECT_FALSE(was == changed);
    was.Read(ts);
    EXPECT_EQ(ts.GetFont()->Name, QStringLiteral("Arial"));
    EXPECT_EQ(ts.GetFont()->Size(), 9);
    EXPECT_TRUE(ts.GetFont()->Style.Empty());
    changed.Read(ts);
    // Compares the complete font, so the odd height and the underline must have survived the trip
    // through the snapshot.
    EXPECT_EQ(*ts.GetFont(), f);

    // After Assign the published font is the shared one.
    TPMXTextSettings other;
    other.Assign(&ts);
    // The accessor has to follow the font taken over by Assign. If it still stood for the font
    // other was built with, the bold set through it would not reach ts.
    EXPECT_EQ(other.publishedFont()->getName(), QStringLiteral("Tahoma"));
    other.publishedFont()->setBold(true);
    EXPECT_TRUE(ts.GetFont()->Style.Contains(fsBold));
}

// ---------------------------------------------------------------------------
// Tree text settings over a tree row's and column's settings and the grid's
// selection colours.

class TreeTextSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The colours given to the row, the group, the selection and the focus all differ, so a
        // colour read back tells which source it came from.
        TFont f = *plan.rowSettings->Font();
        f.Color = clNavy;
        plan.rowSettings->setFont(f);
        plan.rowSettings->setColor(clWhite);
        plan.rowSettings->setGroupColor(clGray);
        plan.grid->setSelectedRowColor(clYellow);
        plan.grid->setSelectedRowFontColor(clMaroon);
        plan.grid->setFocusedRowColor(clAqua);
        plan.grid->setFocusedRowFontColor(clPurple);
    }
    TreePlan plan;
};

TEST_F(TreeTextSettings, FocusedBeforeSelectedBeforeGroup)
{
    // The states are switched on one after another without clearing the earlier ones. Each step
    // thus shows the newer state winning: gray for the group, then yellow for the selection, then
    // aqua for the focus.
    TPMXTreeTextSettings ts(plan.rowSettings, plan.colSettings);
    EXPECT_EQ(ts.GetColor(), clWhite);
    EXPECT_EQ(ts.GetFont()->Color, clNavy);
    ts.setGroupRow(true);
    EXPECT_EQ(ts.GetColor(), clGray);
    ts.setSelected(true);
    EXPECT_EQ(ts.GetColor(), clYellow);
    EXPECT_EQ(ts.GetFont()->Color, clMaroon);
    ts.setFocused(true);
    EXPECT_EQ(ts.GetColor(), clAqua);
    EXPECT_EQ(ts.GetFont()->Color, clPurple);
    // The row's own font keeps its colour.
    EXPECT_EQ(plan.rowSettings->Font()->Color, clNavy);
    // With focus and selection cleared, the font colour falls back to the row's navy, so the
    // highlight colours were not written into the row's font.
    ts.setFocused(false);
    ts.setSelected(false);
    EXPECT_EQ(ts.GetFont()->Color, clNavy);
}

TEST_F(TreeTextSettings, WritesGoToRowAndColumn)
{
    TPMXTreeTextSettings ts(plan.rowSettings, plan.colSettings);
    ts.setGroupRow(true);
    ts.SetColor(clTeal); // the row's colour, also for a group row
    EXPECT_EQ(plan.rowSettings->Color(), clTeal);
    EXPECT_EQ(plan.rowSettings->groupColor(), clGray);
    // Alignment belongs to the column, while the colour above and the font below go to the row.
    ts.SetHAlign(2);
    ts.SetVAlign(1);
    EXPECT_EQ(ts.GetHAlign(), 2);
    EXPECT_EQ(plan.colSettings->valign(), 1);
    TFont f;
    f.Name = QStringLiteral("Tahoma");
    ts.SetFont(f);
    EXPECT_EQ(plan.rowSettings->Font()->Name, QStringLiteral("Tahoma"));
    // The setter is accepted without effect: the answer stays false.
    ts.SetTransparent(true);
    EXPECT_FALSE(ts.GetTransparent());
}

TEST(TreeTextSettingsWithoutSettings, AnswersDefaults)
{
    // With neither a row nor a column, getters fall back to defaults and the alignment written
    // below has nowhere to go, so it still reads as 0.
    TPMXTreeTextSettings ts(nullptr, nullptr);
    EXPECT_EQ(ts.GetColor(), clWhite);
    EXPECT_NE(ts.GetFont(), nullptr);
    ts.SetHAlign(2);
    EXPECT_EQ(ts.GetHAlign(), 0);
    // Outside a tree grid the selection colours are the system's.
    ts.setSelected(true);
    EXPECT_EQ(ts.GetColor(), clHighlight);
}

} // namespace
