// The editor factory as a test replaces it: each column kind says what it
// edits and gets its control from the installed factory, an in-place edit
// runs through that control and its watch alone (no widget is made), and
// without a factory nothing is edited in place while the plan still works.

#include "pmxEditorFactory.h"

#include "SpinEditCells.h"
#include "pmxObjectEditor.h"
#include "pmxTreeButtonEditCell.h"
#include "pmxTreeComboCell.h"
#include "pmxTreeCurrencyCell.h"
#include "pmxTreeDateTimeCell.h"
#include "pmxTreeImageComboCell.h"
#include "pmxTreeMultilineTextCell.h"
#include "pmxTreeSimpleTextCell.h"
#include "pmxTreeSpinCell.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace tarveno;

namespace {

// Holds what it is given; `typed` stands for what the user entered.
class TRecordedControl : public TPMXEditorControl {
public:
    // Inside the parentheses the name means the parameter, so the member starts as a copy of what
    // the factory was asked for.
    explicit TRecordedControl(const TPMXEditorRequest &request) : request(request) {}
    TPMXEditorKind kind() const override { return request.Kind; }
    QWidget *widget() const override { return nullptr; }
    QObject *object() const override { return nullptr; }
    void setValue(const TPMXEditorValue &value) override { shown = value; }
    // Until `typed` is set the control gives back what it was shown, so an edit nobody typed into
    // returns the old value. Once set, `typed` wins even over a later setValue, which changes
    // `shown` alone.
    TPMXEditorValue value() const override { return typed ? *typed : shown; }
    // Written into the kept request, so request.Editable tells the current state, whether it came
    // with the request or was changed afterwards.
    void setEditable(bool e) override { request.Editable = e; }
    void setParentWidget(QWidget *p) override { parent = p; }
    void setBounds(const TRect &r) override { rect = r; }
    TRect bounds() const override { return rect; }
    void show() override { visible = true; }
    void hide() override { visible = false; }
    bool isVisible() const override { return visible; }
    bool isHidden() const override { return !visible; }
    void repaint() override {}
    void focus() override { focused = true; }
    void watchWith(TPMXEditorWatch &) override { watched = true; }

    TPMXEditorRequest request;
    TPMXEditorValue shown;
    // Empty means that nothing was entered, which differs from an entered value whose text is
    // empty.
    std::optional<TPMXEditorValue> typed;
    QWidget *parent = nullptr;
    TRect rect{0, 0, 0, 0};
    bool visible = false;
    bool focused = false;
    bool watched = false;
};

// Keeps the handlers within reach, so a test plays the event source and calls them itself; watch()
// connects nothing, and no event arrives on its own.
class TRecordedWatch : public TPMXEditorWatch {
public:
    explicit TRecordedWatch(TPMXEditorHandlers h) : handlers(std::move(h)) {}
    void watch(QWidget *, bool, bool) override {}
    TPMXEditorHandlers handlers;
};

// Installed for a test's span; the factory installed before comes back.
class TRecordingFactory : public TPMXEditorFactory {
public:
    // Installing hands back the factory that was there, which the destructor reinstalls. Nested
    // instances must therefore end in the reverse order of their making, as locals do.
    TRecordingFactory() : FBefore(pmxSetEditorFactory(this)) {}
    ~TRecordingFactory() override { pmxSetEditorFactory(FBefore); }

    std::unique_ptr<TPMXEditorControl> createEditor(const TPMXEditorRequest &request) override
    {
        auto control = std::make_unique<TRecordedControl>(request);
        // Noted before the return gives the ownership away. The list owns nothing: an entry is
        // good for as long as the receiver keeps the control.
        controls.push_back(control.get());
        return control;
    }
    std::unique_ptr<TPMXEditorControl> adoptEditor(QWidget *) override { return nullptr; }
    std::unique_ptr<TPMXEditorWatch> createWatch(TPMXEditorHandlers handlers) override
    {
        auto watch = std::make_unique<TRecordedWatch>(std::move(handlers));
        watches.push_back(watch.get());
        return watch;
    }
    bool isVisible(const QWidget *) const override { return false; }
    std::unique_ptr<TPMXPropertySheet> createPropertySheet(const std::vector<TPMXTypeEditor *> &) override
    {
        return nullptr;
    }

    // In the order of creation, so front() is the first one asked for and size() counts the
    // requests.
    std::vector<TRecordedControl *> controls;
    std::vector<TRecordedWatch *> watches;

private:
    TPMXEditorFactory *FBefore;
};

// One row of the table below: how to make the column, and the request its first use must lead to.
struct KindCase {
    const char *name;
    std::function<TPMXTreeCellType *(TreePlan &)> make;
    TPMXEditorKind kind;
    bool editable;
};

// Found by googletest through the argument's namespace; without it a failing case would be printed
// as raw bytes instead of its name.
void PrintTo(const KindCase &c, std::ostream *os)
{
    *os << c.name;
}

class ColumnKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(ColumnKinds, AskTheFactoryOnceForTheirKindOfControl)
{
    // Declared before the plan, so it is destroyed after it and stays installed while the plan's
    // columns go.
    TRecordingFactory factory;
    TreePlan p;
    TPMXTreeCellType *type = GetParam().make(p);
    EXPECT_TRUE(factory.controls.empty()) << "made when first asked for, not with the column";
    TPMXEditorControl *control = type->editorControl();
    ASSERT_EQ(factory.controls.size(), 1u);
    EXPECT_EQ(control, factory.controls.front());
    EXPECT_EQ(factory.controls.front()->request.Kind, GetParam().kind);
    EXPECT_EQ(factory.controls.front()->request.Editable, GetParam().editable);
    EXPECT_EQ(type->editorControl(), control) << "one control for the whole column";
    EXPECT_EQ(factory.controls.size(), 1u);
}

// The make step for a column that needs no further setup. The std::function's return type turns
// the T * into the base pointer.
template <class T>
std::function<TPMXTreeCellType *(TreePlan &)> column()
{
    return [](TreePlan &p) { return p.make<T>(); };
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ColumnKinds,
    ::testing::Values(KindCase{"simple text", column<TPMXTreeSimpleTextCellType>(), ekLine, true},
                      KindCase{"multi-line", column<TPMXTreeMultilineTextCellType>(), ekMultiLine, true},
                      KindCase{"spin", column<TPMXTreeSpinCellType>(), ekSpin, true},
                      KindCase{"currency", column<TPMXTreeCurrencyCellType>(), ekCurrency, true},
                      KindCase{"date-time", column<TPMXTreeDateTimeCellType>(), ekDateTime, true},
                      KindCase{"combo", column<TPMXTreeComboCellType>(), ekCombo, true},
                      KindCase{"combo, list only",
                               [](TreePlan &p) {
                                   auto *t = p.make<TPMXTreeComboCellType>();
                                   // Set before editorControl() is first called, so the control
                                   // must end up not editable while its kind stays ekCombo.
                                   t->SetStyle(csDropDownList);
                                   return t;
                               },
                               ekCombo, false},
                      KindCase{"picture combo", column<TPMXTreeImageComboCellType>(), ekPictureCombo, true},
                      KindCase{"button edit", column<TPMXTreeButtonEditCellType>(), ekButtonEdit, true}));

TEST(ReplacedFactory, ATextCellEditsThroughTheControlItWasGiven)
{
    TRecordingFactory factory;
    KindPlan<TPMXTreeSimpleTextCellType> p({QStringLiteral("old")});
    p.paint();
    EditChart chart;
    TPMXTreeCell *c = p.cell(0);
    ASSERT_TRUE(chart.startEditing(c));
    ASSERT_EQ(factory.controls.size(), 1u);
    TRecordedControl &control = *factory.controls.front();
    EXPECT_EQ(control.shown.Text, QStringLiteral("old"));
    // All three flags start false, so startEditing itself must have shown, focused and watched the
    // control.
    EXPECT_TRUE(control.visible && control.focused && control.watched);
    EXPECT_EQ(control.parent, &chart);
    // Worked example: an area of {10, 20, 110, 40} gives a control at {8, 18, 110, 40}; the left
    // and top edges move, the right and bottom ones stay.
    const TRect A = c->controlArea();
    EXPECT_EQ(control.rect, (TRect{A.Left - 2, A.Top - 2, A.Right, A.Bottom})) << "over the cell, two pixels out";

    TPMXEditorValue typed;
    typed.Text = QStringLiteral("new");
    // `shown` still holds "old", so the cell can get "new" only by asking the control for its
    // value when the edit ends.
    control.typed = typed;
    ASSERT_EQ(factory.watches.size(), 1u);
    const TPMXEditorHandlers &h = factory.watches.front()->handlers;
    // Enter is kept from the control because it ends the edit, while an ordinary letter goes
    // through as text.
    EXPECT_TRUE(h.Consumes(QChar(13)));
    EXPECT_FALSE(h.Consumes(QChar('x')));
    QChar enter(13);
    h.KeyPress(nullptr, enter);
    EXPECT_FALSE(chart.editing());
    // The control is read after the edit has ended: it belongs to the column and is hidden, not
    // freed.
    EXPECT_FALSE(control.visible);
    EXPECT_EQ(c->Text(), QStringLiteral("new"));
    // The whole edit counts as a single undo step.
    EXPECT_EQ(chart.stack.UndoOperationCount(), 1);
    EXPECT_EQ(chart.count(treeCellExit), 1) << "Enter moves on";
}

TEST(WithoutAFactory, NothingIsEditedInPlaceAndThePlanStillWorks)
{
    // Takes the factory away for the scope and puts it back in the destructor, also when the test
    // leaves early. The inner block ends first, so the plan and the chart are gone before the
    // factory returns.
    struct Uninstalled {
        TPMXEditorFactory *before = pmxSetEditorFactory(nullptr);
        ~Uninstalled() { pmxSetEditorFactory(before); }
    } none;
    {
        KindPlan<TPMXTreeSimpleTextCellType> p({QStringLiteral("old")});
        p.paint();
        EXPECT_EQ(p.type->editorControl(), nullptr);
        EXPECT_EQ(p.type->Control(), nullptr);
        EditChart chart;
        // The result is left unchecked, since the test allows either answer; what counts is the
        // state afterwards.
        chart.startEditing(p.cell(0));
        // If an editor did start, it is stopped here, so the path that stores a value also runs
        // with no control to read from.
        if (chart.editor)
            chart.Notify(stopEditing, 0, 0);
        EXPECT_EQ(p.cell(0)->Text(), QStringLiteral("old")) << "the text survives an edit without control";
        EXPECT_TREE_OK(*p.grid);
    }
}

} // namespace
