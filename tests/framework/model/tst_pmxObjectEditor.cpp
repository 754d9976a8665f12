/*
 * Tests for the object editors: choosing an editor by class, editing a published object in a
 * property sheet, and the undoable operation that results. Most tests follow one path: an editor
 * builds a sheet, the sheet ends with OK or Cancel, the element is put back to its old values, and
 * the returned operation applies the new ones when performed. The ObjectEditor fixture swaps the
 * global sheet factory so that queued scripts stand in for a user, one script per sheet in the
 * order the sheets open. PropertySheetLayout drives the drawer on a shown form, and the
 * PropertySheetEvents tests run the modal loop with simulated keys and clicks.
 */
#include "pmxObjectEditor.h"

#include "DateTime.h"
#include "Dialogs.h"
#include "PlanFixture.h"
#include "pmxController.h"
#include "pmxObjectEditorDrawer.h"
#include "pmxObjectEditorForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <deque>
#include <map>

using namespace tarveno;

// ---------------------------------------------------------------- fixtures

void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Published, but not an element: its class editor has no "..." button.
class TTestSettings : public TPMXPublishedObject {
    // Serves as the contrast to TTestElement: a class property holding this type shows its class
    // name but must not offer a nested sheet.
    PMX_CLASS(TTestSettings)
public:
    int Size = 8;
};
PMX_PUBLISHED(TTestSettings, TPMXPublishedObject, pmxProperty("Size", &TTestSettings::Size, &TTestSettings::Size))

// An element with one property of every kind the sheet knows, plus a
// Boolean (no type editor) and a read-only text.
class TTestElement : public TPMXGanttObject {
    // The initial values matter: tests compare against 3, 1.5 and "old" to prove that an edit was
    // taken back. Changing them means changing the expectations throughout.
    PMX_CLASS(TTestElement)
public:
    int Count = 3;
    double Ratio = 1.5;
    QString Caption = QStringLiteral("old");
    bool Visible = true;
    TTestElement *Child = nullptr;
    TTestSettings *Settings = nullptr;
    // Published with a getter alone, so the sheet lists it but text typed for it has nowhere to
    // go.
    QString fixedText() const { return QStringLiteral("fixed"); }
};
PMX_PUBLISHED(TTestElement, TPMXGanttObject,
              pmxProperty("Count", &TTestElement::Count, &TTestElement::Count),
              pmxProperty("Ratio", &TTestElement::Ratio, &TTestElement::Ratio),
              pmxProperty("Caption", &TTestElement::Caption, &TTestElement::Caption),
              pmxProperty("Visible", &TTestElement::Visible, &TTestElement::Visible),
              pmxProperty("Child", &TTestElement::Child, &TTestElement::Child),
              pmxProperty("Settings", &TTestElement::Settings, &TTestElement::Settings),
              pmxProperty("Fixed", &TTestElement::fixedText))

class TTestDerived : public TTestElement {
    // Publishes nothing of its own; it exists to show that an editor registered for TTestElement
    // is not picked up by a subclass.
    PMX_CLASS(TTestDerived)
};
PMX_PUBLISHED(TTestDerived, TTestElement)

class TMyEditor : public TPMXObjectEditor {};
// Two distinct editor classes are needed so that a second registration for the same element class
// can be told from the first.
class TOtherEditor : public TPMXObjectEditor {};

// One recorded controller notification. The defaulted comparison lets a test compare whole event
// vectors, which checks order and count as well as content.
struct TNotified {
    mouseEvent event;
    int x, y;
    friend bool operator==(const TNotified &, const TNotified &) = default;
};

// Records what an editor reports instead of acting on it. Both editor callbacks go through Notify,
// so they end up in one ordered list.
class TTestController : public TPMXControllerIntf {
public:
    QWidget *getControl() override { return nullptr; }
    void editorStopped() override { Notify(stopEditing, 0, 0); }
    // The direction travels in x: 1 when the cell was left upwards, 0 when downwards.
    void editorLeftCell(bool up) override { Notify(treeCellExit, up ? 1 : 0, 0); }
    void Notify(mouseEvent event, int x, int y) { events.push_back({event, x, y}); }
    TPMXDataSource *getDataSource() override { return dataSource; }
    TPMXDocumentSetup *shownDocument() override { return &document; }
    std::vector<TNotified> events;
    // A bare address with no object behind it: it can be compared but must not be dereferenced.
    TPMXDataSource *dataSource = reinterpret_cast<TPMXDataSource *>(0x1000);
    // The plan the controller shows: the document the editors' operations
    // are given.
    TPMXTestDocument document;
};

// A sheet that runs a script instead of a modal loop.
using TSheetScript = std::function<TModalResult(TPMXObjectEditorForm &)>;
// ShowModal runs the script on the fully built form and returns the script's result as if a user
// had closed the sheet. With an empty script the sheet counts as cancelled, so a sheet nobody
// planned for changes nothing.
class TScriptedForm : public TPMXObjectEditorForm {
public:
    explicit TScriptedForm(TSheetScript script) : script(std::move(script)) {}
    TModalResult ShowModal() override { return script ? script(*this) : mrCancel; }
    TSheetScript script;
};

// Finds the edit field of a property by object name. A plain control carries the property name
// itself; a control with a "..." button is a container with that name and the edit inside it,
// hence the look at the parent. Returns null if neither matches.
QLineEdit *valueEdit(TPMXObjectEditorForm &form, const QString &prop)
{
    for (QLineEdit *e : form.findChildren<QLineEdit *>()) {
        if (e->objectName() == prop || (e->parentWidget() && e->parentWidget()->objectName() == prop))
            return e;
    }
    return nullptr;
}

// The type editors' controls in the order of their lines: a press on each
// line of the values box shows that line's control.
QStringList shownProperties(TPMXObjectEditorForm &form)
{
    QStringList names;
    // Direct children only, otherwise the edit and button inside a composite control would be
    // considered alongside the control itself.
    const auto controls = form.ControlParent()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // The box is 16 pixels high per line, so its height gives the number of lines: 128 pixels make
    // 8 lines, pressed at y = 8, 24 and so on up to 120, the middle of each.
    for (int line = 0; line * 16 < form.pbValues->height(); ++line) {
        form.pbValues->OnMouseDown(form.pbValues, 0, line * 16 + 8);
        for (QWidget *w : controls) {
            // The splitter is a sibling of the controls and has to be left out. isHidden() is used
            // because a scripted form is not shown, and isVisible() is false for any child of an
            // unshown parent.
            if (w != form.Splitter && !w->isHidden())
                names << w->objectName();
        }
    }
    return names;
}

// Runs the editor with scripted sheets. A test queues its scripts first and then calls edit(); a
// sheet opened from within a script takes the next one in the queue.
class ObjectEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory is global and this one captures the fixture, so the previous factory is kept
        // and must be put back before the fixture dies.
        saved = SetObjectEditorFormFactory([this]() -> std::unique_ptr<TPMXObjectEditorForm> {
            TSheetScript s;
            // With the queue empty the form gets an empty script and therefore answers mrCancel.
            if (!scripts.empty()) {
                s = std::move(scripts.front());
                scripts.pop_front();
            }
            // Counted at creation, so nested sheets are included.
            ++sheetsShown;
            return std::make_unique<TScriptedForm>(std::move(s));
        });
        editor.SetController(&controller);
    }
    void TearDown() override { SetObjectEditorFormFactory(saved); }

    TPMXObjectEditorFormFactory saved;
    std::deque<TSheetScript> scripts;
    int sheetsShown = 0;
    TTestController controller;
    TPMXGanttObjectEditor editor;
    TTestElement element;
};

// Builds a script that types the given texts and closes the sheet with the given result. The map
// hands out the properties sorted by name, whatever order the caller wrote them in.
TSheetScript answer(std::map<QString, QString> values, TModalResult result = mrOk)
{
    return [values = std::move(values), result](TPMXObjectEditorForm &form) {
        for (const auto &[prop, text] : values) {
            QLineEdit *e = valueEdit(form, prop);
            // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a lambda
            // returning a modal result cannot do. The null check below therefore has to skip the
            // field itself.
            EXPECT_TRUE(e) << prop.toStdString();
            if (e)
                e->setText(text);
        }
        return result;
    };
}

// ---------------------------------------------------------------- registry

TEST(EditorsRegistry, ChoosesTheEditorOfExactlyTheElementClass)
{
    TTestElement element;
    TTestDerived derived;
    // A class without a registration still gets an editor object, a dummy whose edit() answers no
    // operation, so callers need not test for a missing editor.
    EXPECT_NE(dynamic_cast<TPMXDummyEditor *>(element.CreateEditor().get()), nullptr);
    EXPECT_EQ(element.CreateEditor()->edit(&element), nullptr);

    TPMXEditorsRegistry &r = EditorsRegistry();
    // The registry is shared by the whole process and may already hold entries, so the test
    // compares with the starting count and removes its own entry at the end.
    const int before = r.count();
    r.RegisterEditor(&TTestElement::staticClassInfo(), pmxEditorClass<TMyEditor>());
    r.RegisterEditor(&TTestElement::staticClassInfo(), pmxEditorClass<TOtherEditor>());
    // The second registration replaces the first: the count grows by one, not two, and the later
    // class wins.
    EXPECT_EQ(r.count(), before + 1);
    EXPECT_EQ(r.GetEditorClass(&TTestElement::staticClassInfo()), pmxEditorClass<TOtherEditor>());
    EXPECT_NE(dynamic_cast<TOtherEditor *>(element.CreateEditor().get()), nullptr);
    // Not inherited by derived classes.
    EXPECT_EQ(r.GetEditorClass(&TTestDerived::staticClassInfo()), nullptr);
    // The lookup by exact class finds nothing for the subclass, so creation falls back to the
    // dummy.
    EXPECT_NE(dynamic_cast<TPMXDummyEditor *>(derived.CreateEditor().get()), nullptr);

    r.UnregisterEditor(&TTestElement::staticClassInfo());
    r.UnregisterEditor(&TTestElement::staticClassInfo()); // absent: nothing
    EXPECT_EQ(r.count(), before);
    EXPECT_NE(dynamic_cast<TPMXDummyEditor *>(element.CreateEditor().get()), nullptr);
}

// What is compared is the operation's document, which must be the one shownDocument() returns. The
// base editor shows no sheet: it hands back an operation that holds the old state and is not yet
// activated, leaving it to the caller to change the element and then activate.
TEST(ObjectEditorBase, AnswersASnapshotOperationWithTheControllersDataSource)
{
    TTestController controller;
    TPMXObjectEditor editor;
    EXPECT_TRUE(editor.IsModal());
    EXPECT_EQ(editor.FinishEditing(), nullptr);
    // A null element yields no operation, here even before a controller has been set.
    EXPECT_EQ(editor.edit(nullptr), nullptr);
    editor.SetController(&controller);
    EXPECT_EQ(editor.GetController(), &controller);
    TTestElement element;
    auto op = editor.edit(&element);
    auto *snap = dynamic_cast<TPMXEditObjectOperation *>(op.get());
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(snap->document(), &controller.document);
    EXPECT_FALSE(snap->isActivated());
}

TEST(ObjectEditorBase, TypeEditorTable)
{
    EXPECT_NE(TPMXObjectEditor::getTypeEditor(tkInteger), nullptr);
    EXPECT_NE(TPMXObjectEditor::getTypeEditor(tkFloat), nullptr);
    EXPECT_NE(TPMXObjectEditor::getTypeEditor(tkString), nullptr);
    EXPECT_NE(TPMXObjectEditor::getTypeEditor(tkClass), nullptr);
    // Kinds without an entry answer null, so callers must check the result before using it.
    EXPECT_EQ(TPMXObjectEditor::getTypeEditor(tkEnumeration), nullptr);
    EXPECT_EQ(TPMXObjectEditor::getTypeEditor(tkUnknown), nullptr);
}

// ---------------------------------------------------------------- keys

TEST(ObjectEditorKeys, NotifyTheController)
{
    using E = std::vector<TNotified>;
    struct Case {
        const char *what;
        std::function<void(TPMXObjectEditor &, QWidget &)> act;
        E expected;
    };
    // Expected events are in order: stopEditing has to come before treeCellExit, because editing
    // ends before the cell is left. Enter leaves downwards like Down (x = 0), Up gives x = 1, and
    // Esc stops editing but stays in the cell. Losing focus counts only while the control is
    // visible.
    const std::vector<Case> cases = {
        {"Enter", [](auto &e, auto &w) { QChar k(13); e.ControlKeyPress(&w, k); },
         E{{stopEditing, 0, 0}, {treeCellExit, 0, 0}}},
        {"Esc", [](auto &e, auto &w) { QChar k(27); e.ControlKeyPress(&w, k); }, E{{stopEditing, 0, 0}}},
        {"letter", [](auto &e, auto &w) { QChar k('a'); e.ControlKeyPress(&w, k); }, E{}},
        {"Up", [](auto &e, auto &w) { int k = VK_UP; e.ControlKeyDown(&w, k, {}); },
         E{{stopEditing, 0, 0}, {treeCellExit, 1, 0}}},
        {"Down", [](auto &e, auto &w) { int k = VK_DOWN; e.ControlKeyDown(&w, k, {}); },
         E{{stopEditing, 0, 0}, {treeCellExit, 0, 0}}},
        {"Left", [](auto &e, auto &w) { int k = VK_LEFT; e.ControlKeyDown(&w, k, {}); }, E{}},
        {"exit hidden", [](auto &e, auto &w) { w.hide(); e.ControlExit(&w); }, E{}},
        {"exit visible", [](auto &e, auto &w) { w.show(); e.ControlExit(&w); }, E{{stopEditing, 0, 0}}},
    };
    for (const Case &c : cases) {
        // A new controller per case keeps events of one case out of the next comparison.
        TTestController controller;
        TPMXObjectEditor editor;
        editor.SetController(&controller);
        QWidget w;
        c.act(editor, w);
        EXPECT_EQ(controller.events, c.expected) << c.what;
    }
    // Without a controller nothing happens.
    TPMXObjectEditor lone;
    QChar k(13);
    // Passes by returning normally: neither the missing controller nor the null sender may be
    // touched on this path.
    lone.ControlKeyPress(nullptr, k);
}

// ---------------------------------------------------------------- snapshots

TEST(EditObjectOperation, SwitchesBetweenTheTwoStates)
{
    TTestElement element;
    // Constructing the operation captures the old state (3, "old"), so it has to happen before the
    // element is changed.
    TPMXEditObjectOperation op(nullptr, &element);
    EXPECT_FALSE(op.perform()); // nothing to apply yet
    element.Count = 9;
    element.Caption = QStringLiteral("new");
    // Activate captures the changed state (9, "new") and puts the element back to the old one.
    // From then on perform and undo have two states to switch between.
    op.Activate();
    EXPECT_EQ(element.Count, 3);
    // Several rounds show that switching does not use up or alter the stored states.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(op.perform());
        EXPECT_EQ(element.Count, 9);
        EXPECT_EQ(element.Caption, "new");
        ASSERT_TRUE(op.undo());
        EXPECT_EQ(element.Count, 3);
        EXPECT_EQ(element.Caption, "old");
    }
}

// ---------------------------------------------------------------- property sheet

TEST_F(ObjectEditor, SheetListsEditablePropertiesByName)
{
    TTestSettings settings;
    element.Settings = &settings;
    QStringList shown;
    // The script only reads the sheet and cancels, so the element stays as it is.
    scripts.push_back([&](TPMXObjectEditorForm &form) {
        shown = shownProperties(form);
        return mrCancel;
    });
    editor.edit(&element);
    // Sorted by name; "Visible" (a Boolean) has no type editor.
    EXPECT_EQ(shown, (QStringList{"Caption", "Child", "Count", "Fixed", "Name", "Ratio", "Settings", "Tag"}));
}

TEST_F(ObjectEditor, OkStoresTheValuesAsOneUndoableOperation)
{
    // "2,25" checks that a decimal comma is understood and must store 2.25. "Fixed" has no setter:
    // its text is dropped without an error and without spoiling the other values.
    scripts.push_back(answer({{"Count", "42"}, {"Caption", "new"}, {"Ratio", "2,25"}, {"Fixed", "ignored"}}));
    std::unique_ptr<TPMXOperation> op = editor.edit(&element);
    ASSERT_NE(op, nullptr);
    // The element is back as it was until the operation is performed.
    EXPECT_EQ(element.Count, 3);
    EXPECT_EQ(element.Caption, "old");

    TPMXUndoRedoStack stack;
    // The stack takes ownership and performs the operation at once; this is the moment the new
    // values reach the element.
    ASSERT_TRUE(stack.doOperation(std::move(op)));
    EXPECT_EQ(element.Count, 42);
    EXPECT_EQ(element.Caption, "new");
    EXPECT_DOUBLE_EQ(element.Ratio, 2.25);
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(element.Count, 3);
    EXPECT_EQ(element.Caption, "old");
    EXPECT_DOUBLE_EQ(element.Ratio, 1.5);
    ASSERT_TRUE(stack.redo());
    EXPECT_EQ(element.Count, 42);
}

TEST_F(ObjectEditor, OkWithoutChangesStillAnswersAHarmlessOperation)
{
    scripts.push_back(answer({}));
    auto op = editor.edit(&element);
    // OK answers an operation even if no value differs; a null result is thus no test for "nothing
    // was edited" after OK.
    ASSERT_NE(op, nullptr);
    // Comparing snapshots covers the published properties together instead of a few chosen fields.
    const TPMXPropertySnapshot before = TPMXPropertySnapshot::Write(element);
    ASSERT_TRUE(op->perform());
    EXPECT_TRUE(TPMXPropertySnapshot::Write(element) == before);
    ASSERT_TRUE(op->undo());
    EXPECT_TRUE(TPMXPropertySnapshot::Write(element) == before);
}

TEST_F(ObjectEditor, CancelChangesNothing)
{
    scripts.push_back(answer({{"Count", "42"}, {"Caption", "new"}}, mrCancel));
    // A null operation is how the caller learns of the cancel; the typed texts never reach the
    // element.
    EXPECT_EQ(editor.edit(&element), nullptr);
    EXPECT_EQ(element.Count, 3);
    EXPECT_EQ(element.Caption, "old");
}

// A value that does not convert raises; values stored before it (Caption
// sorts before Count and Ratio) are taken back, so nothing has changed.
TEST_F(ObjectEditor, InvalidNumberRaisesAndKeepsTheElement)
{
    struct Case {
        const char *prop;
        const char *text;
        const char *message;
    };
    // Each case also changes Caption, which is valid and stored first, so the check on "old"
    // proves the rollback. The empty text shows that a cleared integer field is an error and not
    // zero.
    for (const Case &c : {Case{"Count", "12a", "Not a valid integer"}, Case{"Ratio", "abc", "Not a valid float"},
                          Case{"Count", "", "Not a valid integer"}}) {
        TTestElement e;
        scripts.push_back(answer({{"Caption", "changed"}, {c.prop, c.text}}));
        try {
            editor.edit(&e);
            ADD_FAILURE() << c.prop << " " << c.text << ": no exception";
        } catch (const EPMXTypeEditorException &ex) {
            EXPECT_EQ(ex.Message(), c.message);
            // The exception names the property so that the caller can tell which value was refused
            // after the sheet has closed.
            EXPECT_EQ(ex.PropName, c.prop);
            EXPECT_EQ(ex.Caller, nullptr); // its type editor is gone
        }
        EXPECT_EQ(e.Count, 3) << c.text;
        EXPECT_DOUBLE_EQ(e.Ratio, 1.5);
        EXPECT_EQ(e.Caption, "old") << c.text;
    }
}

TEST_F(ObjectEditor, IntegerTextForms)
{
    // Surrounding blanks are ignored, a minus sign is accepted, and "$" introduces hexadecimal:
    // "$1F" is 1 * 16 + 15 = 31.
    for (auto [text, value] : {std::pair{"-7", -7}, {" 12 ", 12}, {"$1F", 31}, {"0", 0}}) {
        TTestElement e;
        scripts.push_back(answer({{"Count", text}}));
        auto op = editor.edit(&e);
        ASSERT_NE(op, nullptr) << text;
        op->perform();
        EXPECT_EQ(e.Count, value) << text;
    }
}

TEST_F(ObjectEditor, ClassPropertiesShowTheClassName)
{
    TTestSettings settings;
    TTestElement child;
    element.Settings = &settings;
    element.Child = &child;
    QString childText, settingsText, tagText, ratioText;
    // Each flag starts as the opposite of what is expected, so the test fails if the script does
    // not run.
    bool childButton = false, settingsButton = true, childEnabled = true;
    // Answers null when the property's control has no button; the control itself must exist.
    auto button = [](TPMXObjectEditorForm &form, const char *prop) {
        return form.ControlParent()->findChild<QWidget *>(prop)->findChild<QPushButton *>();
    };
    scripts.push_back([&](TPMXObjectEditorForm &form) {
        childText = valueEdit(form, "Child")->text();
        childEnabled = valueEdit(form, "Child")->isEnabled();
        settingsText = valueEdit(form, "Settings")->text();
        tagText = valueEdit(form, "Tag")->text();
        ratioText = valueEdit(form, "Ratio")->text();
        QPushButton *b = button(form, "Child");
        childButton = b && b->text() == "..." && b->width() == 15;
        settingsButton = button(form, "Settings") != nullptr;
        return mrCancel;
    });
    // The format settings are global. They are switched only around this edit, to make 1.5 appear
    // as "1,5", and restored before the checks.
    const TFormatSettings savedSettings = FormatSettings();
    FormatSettings() = TFormatSettings::German();
    editor.edit(&element);
    FormatSettings() = savedSettings;
    EXPECT_EQ(childText, "TTestElement");
    EXPECT_FALSE(childEnabled);
    EXPECT_EQ(settingsText, "TTestSettings");
    EXPECT_TRUE(childButton);
    EXPECT_FALSE(settingsButton);
    EXPECT_EQ(tagText, "0");
    EXPECT_EQ(ratioText, "1,5");

    // An empty reference shows an empty name and offers no nested sheet.
    element.Child = nullptr;
    // The flag and text still hold the first sheet's results, so both must be overwritten for the
    // checks below to pass.
    scripts.push_back([&](TPMXObjectEditorForm &form) {
        childText = valueEdit(form, "Child")->text();
        childButton = button(form, "Child") != nullptr;
        return mrCancel;
    });
    editor.edit(&element);
    EXPECT_EQ(childText, "");
    EXPECT_FALSE(childButton);
}

// "..." opens a nested sheet on the element in the property; OK in the outer
// sheet answers a group of the outer edit followed by the nested one.
TEST_F(ObjectEditor, NestedSheetJoinsTheOperation)
{
    TTestElement child;
    element.Child = &child;
    // click() runs the nested sheet to its end before it returns: the second script is consumed
    // while the first is still running, and only then does the outer sheet answer OK.
    scripts.push_back([&](TPMXObjectEditorForm &form) {
        valueEdit(form, "Caption")->setText("outer");
        form.ControlParent()->findChild<QWidget *>("Child")->findChild<QPushButton *>()->click();
        return mrOk;
    });
    scripts.push_back(answer({{"Count", "77"}}));
    auto op = editor.edit(&element);
    EXPECT_EQ(sheetsShown, 2);
    auto *group = dynamic_cast<TPMXMultipleOperations *>(op.get());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->count(), 2);
    EXPECT_NE(dynamic_cast<TPMXEditObjectOperation *>(group->operation(0)), nullptr);
    EXPECT_EQ(group->document(), &controller.document);
    // The nested edit is deferred like the outer one: the child keeps its old value until the
    // group is performed.
    EXPECT_EQ(child.Count, 3);
    EXPECT_EQ(element.Caption, "old");

    // One perform applies both edits and one undo takes both back, so the user sees a single step.
    ASSERT_TRUE(op->perform());
    EXPECT_EQ(child.Count, 77);
    EXPECT_EQ(element.Caption, "outer");
    ASSERT_TRUE(op->undo());
    EXPECT_EQ(child.Count, 3);
    EXPECT_EQ(element.Caption, "old");
}

// An error in a nested sheet is shown, not thrown through the button.
TEST_F(ObjectEditor, NestedSheetErrorIsShown)
{
    // Collects shown messages in place of dialogs, which would block the run.
    struct TRecorder : TMessageService {
        void showMessage(const QString &text) override { shown << text; }
        TModalResult messageDlg(const QString &, TMsgDlgType, TMsgDlgButtons) override { return mrOk; }
        bool inputQuery(const QString &, const QString &, QString &) override { return false; }
        void beep() override {}
        QStringList shown;
    };
    // Shared ownership keeps the recorder readable after the previous service has been put back.
    auto recorder = std::make_shared<TRecorder>();
    auto old = SetMessageService(recorder);
    TTestElement child;
    element.Child = &child;
    scripts.push_back([&](TPMXObjectEditorForm &form) {
        form.ControlParent()->findChild<QWidget *>("Child")->findChild<QPushButton *>()->click();
        return mrOk;
    });
    scripts.push_back(answer({{"Count", "x"}}));
    auto op = editor.edit(&element);
    SetMessageService(old);
    EXPECT_EQ(recorder->shown, QStringList{"Not a valid integer"});
    // The failed nested edit adds nothing, so the result is the plain edit operation and not a
    // group.
    EXPECT_NE(dynamic_cast<TPMXEditObjectOperation *>(op.get()), nullptr); // the outer edit only
    EXPECT_EQ(child.Count, 3);
}

// ---------------------------------------------------------------- sheet layout

// The drawer on the real form, without a modal loop.
class PropertySheetLayout : public ::testing::Test {
protected:
    // The drawer gets plain pointers while the vector keeps ownership. Callers declare the vector
    // before the drawer so that the editors are destroyed after it.
    static std::vector<TPMXTypeEditor *> raw(const TPMXTypeEditors &editors)
    {
        std::vector<TPMXTypeEditor *> out;
        for (const auto &e : editors)
            out.push_back(e.get());
        return out;
    }
    // The editors may share one property because these tests depend on the number of lines, not on
    // the values.
    TPMXTypeEditors integerEditors(TPMXPublishedObject &obj, int n)
    {
        TPMXTypeEditors editors;
        for (int i = 0; i < n; ++i)
            editors.push_back(std::make_unique<TPMXIntegerEditor>(&obj, QStringLiteral("Count")));
        return editors;
    }
    TTestElement element;
};

TEST_F(PropertySheetLayout, ClientHeightIsSixteenPixelsALineWithinLimits)
{
    // The height is 16 * lines held between 100 and 400: 6 lines give 96 and are raised to 100, 7
    // give 112, 25 give exactly 400, and 30 give 480 and are cut to 400.
    for (auto [lines, height] : {std::pair{3, 100}, {6, 100}, {7, 112}, {20, 320}, {25, 400}, {30, 400}, {0, 100}}) {
        TPMXTypeEditors editors = integerEditors(element, lines);
        TPMXGanttObjectEditorDrawer drawer(raw(editors));
        TPMXObjectEditorForm &form = *drawer.Form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.height(), height) << lines;
        EXPECT_EQ(form.width(), TPMXObjectEditorForm::FormWidth);
        // The limits apply to the form alone. The boxes keep their full height, 480 pixels for 30
        // lines, and the scroll area makes up the difference.
        EXPECT_EQ(form.pbNames->height(), 16 * lines) << lines;
        EXPECT_EQ(form.pbValues->height(), 16 * lines) << lines;
        EXPECT_EQ(form.sbObjectEditor->height(), height - 38);
        // Scrolling starts before the upper limit is reached: 6 lines need 96 pixels, but a form
        // 100 high leaves the scroll area only 100 - 38 = 62.
        const bool scrolls = 16 * lines > form.sbObjectEditor->viewport()->height();
        EXPECT_EQ(form.sbObjectEditor->verticalScrollBar()->isVisible(), scrolls) << lines;
        EXPECT_EQ(form.sbObjectEditor->verticalScrollBar()->maximum() > 0, scrolls) << lines;
        form.hide();
    }
}

TEST_F(PropertySheetLayout, HighlightPlacesTheControlOverItsLine)
{
    TPMXTypeEditors editors = integerEditors(element, 5);
    TPMXGanttObjectEditorDrawer drawer(raw(editors));
    TPMXObjectEditorForm &form = *drawer.Form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.pbNames->width(), 105);
    // The 3 pixels between 105 and 108 are the splitter handle, also allowed for in setSizes()
    // below: 150 + 3 + (width - 153).
    EXPECT_EQ(form.pbValues->x(), 108);

    auto control = [&](int i) { return editors[size_t(i)]->GetControl(); };
    EXPECT_EQ(drawer.LastSelected, 0); // the first editor starts highlighted
    EXPECT_TRUE(control(0)->isVisible());

    // A press on line 2 of either box moves the control there.
    QTest::mouseClick(form.pbNames, Qt::LeftButton, {}, QPoint(20, 2 * 16 + 3));
    EXPECT_EQ(drawer.LastSelected, 2);
    EXPECT_FALSE(control(0)->isVisible());
    EXPECT_TRUE(control(2)->isVisible());
    const QPoint at = form.pbValues->mapTo(form.ControlParent(), QPoint(0, 0));
    EXPECT_EQ(control(2)->geometry(), QRect(at.x(), at.y() + 32, form.pbValues->width(), 17));
    EXPECT_TRUE(control(2)->hasFocus());

    QTest::mouseClick(form.pbValues, Qt::LeftButton, {}, QPoint(5, 4 * 16 + 15));
    EXPECT_EQ(drawer.LastSelected, 4);
    EXPECT_FALSE(control(2)->isVisible());

    // Past the last line nothing is highlighted.
    drawer.HighlightEditor(7);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(control(i)->isVisible()) << i;

    // The control follows the values box when the splitter moves.
    drawer.HighlightEditor(1);
    form.Splitter->setSizes({150, form.Splitter->width() - 153});
    // Lets pending resize and layout events run before the geometry is read.
    QApplication::processEvents();
    const QPoint moved = form.pbValues->mapTo(form.ControlParent(), QPoint(0, 0));
    EXPECT_EQ(control(1)->geometry(), QRect(moved.x(), moved.y() + 16, form.pbValues->width(), 17));
}

TEST_F(PropertySheetLayout, PaintsNamesAndDottedLines)
{
    TPMXTypeEditors editors = integerEditors(element, 3);
    TPMXGanttObjectEditorDrawer drawer(raw(editors));
    TPMXObjectEditorForm &form = *drawer.Form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QImage img = form.pbNames->grab().toImage();
    auto isGrey = [&](int x, int y) { return img.pixelColor(x, y) == QColor(0x80, 0x80, 0x80); };
    // The pixel checks assume one image pixel per widget pixel; on a scaled display the grabbed
    // image would be larger, and the test stops here.
    ASSERT_EQ(img.height(), 48);
    for (int line = 0; line < 3; ++line) {
        // The dotted line lies one pixel below the text rectangle (1..15),
        // on the first row of the next line; the last one falls just past
        // the box.
        const int y = line * 16 + 16;
        // For three lines y is 16, 32 and 48; the last equals the image height and is skipped, as
        // reading it would be out of range.
        if (y < img.height()) {
            EXPECT_TRUE(isGrey(0, y) && isGrey(2, y)) << line;
            EXPECT_FALSE(isGrey(3, y)) << line; // the gap of the dots
            EXPECT_FALSE(isGrey(0, y - 1)) << line;
        }
        // The name is drawn in black inside its line.
        bool dark = false;
        // The scan stays between the dotted lines, and the limit of 80 keeps their grey, with a
        // lightness of 128, from passing as text.
        for (int yy = line * 16 + 1; yy < line * 16 + 15; ++yy)
            for (int x = 0; x < 40; ++x)
                dark = dark || img.pixelColor(x, yy).lightness() < 80;
        EXPECT_TRUE(dark) << line;
    }
}

// ---------------------------------------------------------------- real sheet

// The real sheet in its modal loop, answered with real key and mouse events.
TEST(PropertySheetEvents, TypeIntoAValueAndPressOk)
{
    TTestController controller;
    TPMXGanttObjectEditor editor;
    editor.SetController(&controller);
    TTestElement element;
    bool sawSheet = false;

    // edit() blocks in the modal loop, so the input is queued beforehand and runs once that loop
    // processes events. Capturing locals by reference works because this function is still waiting
    // in edit() then.
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TPMXObjectEditorForm *>(QApplication::activeModalWidget());
        if (!form)
            return;
        sawSheet = true;
        // "Count" is the third property by name (Caption, Child, Count).
        QTest::mouseClick(form->pbValues, Qt::LeftButton, {}, QPoint(10, 2 * 16 + 5));
        QLineEdit *edit = valueEdit(*form, "Count");
        EXPECT_TRUE(edit && edit->isVisible());
        if (edit) {
            // End and Backspace remove the initial "3"; without them the digits would be added to
            // it instead of giving 58.
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, "58");
        }
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    // Never hang the run: a sheet still open after 10 s is cancelled.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        // Rejecting makes edit() answer null, so a stuck sheet ends in a failed assertion below.
        if (auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            w->reject();
    });
    guard.start(10000);

    std::unique_ptr<TPMXOperation> op = editor.edit(&element);
    EXPECT_TRUE(sawSheet);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(element.Count, 3);
    ASSERT_TRUE(op->perform());
    EXPECT_EQ(element.Count, 58);
}

TEST(PropertySheetEvents, EscapeCancels)
{
    TPMXGanttObjectEditor editor;
    TTestElement element;
    QTimer::singleShot(0, [&] {
        if (auto *form = qobject_cast<TPMXObjectEditorForm *>(QApplication::activeModalWidget())) {
            // "Caption" sorts first and the first line starts highlighted, so its edit can be
            // typed into without a click.
            if (QLineEdit *edit = valueEdit(*form, "Caption"))
                QTest::keyClicks(edit, "xyz");
            QTest::keyClick(form, Qt::Key_Escape);
        }
    });
    EXPECT_EQ(editor.edit(&element), nullptr);
    EXPECT_EQ(element.Caption, "old");
}
