// The components of the palette page "Tarveno" as Qt sees them: each answers
// its own class name, qobject_cast finds it, and its published properties
// are Qt properties with their names, types and values at creation, shown
// and stored by Qt Designer (the public-only ones neither). A binding hears
// each of them change through its NOTIFY signal, an enumeration is set by
// name, the spin edit tells its value, and the actions an application puts
// on buttons are slots.

#include "ComponentPalette.h"
#include "pmxTreeGrid.h"
#include "QiBPrintOptions.h"
#include "QiBPrintPreview.h"
#include "pmxDataSource.h"
#include "pmxGanttGraph.h"
#include "pmxPertGraph.h"
#include "pmxSpin.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QPrinter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace tarveno;

namespace {

struct Published {
    const char *name;
    QVariant atCreation;
    bool designable = true;
};

struct Component {
    const char *className;
    std::function<bool(QObject *)> casts; // qobject_cast to the class
    QList<Published> properties;
};

template <class T>
bool castsTo(QObject *o)
{
    return qobject_cast<T *>(o) == o;
}

QList<Published> controllerProperties()
{
    return {{"addElements", true},          {"deleteElements", true},
            {"modifyElements", true},       {"snapToCell", false},
            {"docScrollerMax", 100},        {"FocusNextCellOnEnter", false},
            {"ExitAfterMouseDownOnGantt", false}};
}

class ComponentPalette : public ::testing::Test {
protected:
    void SetUp() override
    {
        pmxDataSource::Register();
        pmxGanttGraph::Register();
        pmxPertGraph::Register();
        pmxSpin::Register();
        QiBPrintPreview::Register();
    }
};

TEST_F(ComponentPalette, EachComponentIsItsOwnQtClassWithItsPublishedProperties)
{
    const Component components[] = {
        {"TPMXDataSource", castsTo<TPMXDataSource>,
         {{"LeftScrollLimit", 0.0},
          {"RightScrollLimit", 0.0},
          {"UseLeftScrollLimit", false},
          {"UseRightScrollLimit", false},
          {"AutoCreatePertbars", true},
          {"CanCreateBarsOnSummaryRows", false},
          {"storage", QString()}}},
        {"TPMXGanttGraph", castsTo<TPMXGanttGraph>, controllerProperties()},
        {"TPMXPertGraph", castsTo<TPMXPertGraph>, controllerProperties()},
        {"TpmxSpinEdit", castsTo<TpmxSpinEdit>,
         {{"MinValue", 0}, {"MaxValue", 0}, {"Increment", 1}, {"EditorEnabled", true}, {"Value", 0}, {"AutoSelect", true}}},
        {"TQiBPrintPreview", castsTo<TQiBPrintPreview>,
         {{"SpecialProgramOptions", QVariant::fromValue(poNone)},
          {"HideTitleOptions", false},
          {"LegendTooLarge", false, false}}},
    };
    for (const Component &c : components) {
        SCOPED_TRACE(c.className);
        const TPMXPaletteEntry *entry = pmxFindComponent(QLatin1String(c.className));
        ASSERT_NE(entry, nullptr);
        QWidget window;
        QObject *made = entry->create(&window);
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->metaObject()->className(), c.className);
        EXPECT_EQ(entry->metaObject, made->metaObject());
        EXPECT_TRUE(c.casts(made));
        for (const Published &p : c.properties) {
            SCOPED_TRACE(p.name);
            const QMetaObject *meta = made->metaObject();
            const int index = meta->indexOfProperty(p.name);
            ASSERT_GE(index, 0);
            const QMetaProperty property = meta->property(index);
            EXPECT_TRUE(property.isWritable());
            EXPECT_EQ(property.metaType(), p.atCreation.metaType());
            EXPECT_EQ(made->property(p.name), p.atCreation);
            EXPECT_EQ(property.isDesignable(), p.designable);
            EXPECT_EQ(property.isStored(), p.designable);
        }
    }
}

// A property set through the meta-object is the control's own setting,
// not a dynamic property beside it.
TEST_F(ComponentPalette, PropertiesSetByNameReachTheControl)
{
    QWidget window;
    auto *graph = new TPMXGanttGraph(&window);
    EXPECT_TRUE(graph->setProperty("deleteElements", false));
    EXPECT_TRUE(graph->setProperty("docScrollerMax", 300));
    EXPECT_FALSE(graph->deleteElements());
    EXPECT_EQ(graph->docScrollerMax(), 300);
    EXPECT_TRUE(graph->dynamicPropertyNames().isEmpty());

    auto *spin = new TpmxSpinEdit(&window);
    spin->setProperty("MinValue", 1);
    spin->setProperty("MaxValue", 10);
    spin->setProperty("Value", 25);
    EXPECT_EQ(spin->text(), QStringLiteral("10"));

    TPMXDataSource plan(&window);
    EXPECT_TRUE(plan.setProperty("UseLeftScrollLimit", true));
    EXPECT_TRUE(plan.UseLeftScrollLimit());
}

// A value other than `current` for a property of this type: a bool
// flipped, a number moved, the next enumerator (given by its name, as a
// form or a script sets it), a storage string that loads the default plan.
QVariant otherValue(const QMetaProperty &p, const QVariant &current)
{
    if (p.isEnumType()) {
        const QMetaEnum e = p.enumerator();
        const int next = (e.keyToValue(e.valueToKey(current.toInt())) + 1) % e.keyCount();
        return QString::fromLatin1(e.valueToKey(e.value(next)));
    }
    switch (p.metaType().id()) {
    case QMetaType::Bool: return !current.toBool();
    case QMetaType::Int: return current.toInt() + 7;
    case QMetaType::Double: return current.toDouble() + 1.5;
    case QMetaType::QString: return QStringLiteral("plan");
    default: return {};
    }
}

// Each property a class of the library declares (not Qt's own) has a
// NOTIFY signal, emitted once when a set changes the value, with the new
// value, and not when a set leaves it as it was. Returns how many it
// checked.
int checkNotifyingProperties(QObject *made)
{
    int checked = 0;
    const QMetaObject *meta = made->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.enclosingMetaObject()->className()[0] == 'Q')
            continue; // Qt's own (QObject, QWidget, QLineEdit)
        SCOPED_TRACE(p.name());
        EXPECT_TRUE(p.hasNotifySignal());
        if (!p.hasNotifySignal())
            continue;
        QSignalSpy spy(made, p.notifySignal());
        const QVariant before = made->property(p.name());
        const QVariant wanted = otherValue(p, before);
        EXPECT_TRUE(wanted.isValid()) << p.typeName();
        EXPECT_TRUE(made->setProperty(p.name(), wanted));
        const QVariant after = made->property(p.name());
        EXPECT_NE(after, before);
        EXPECT_EQ(spy.count(), 1);
        if (spy.count() == 1 && p.notifySignal().parameterCount() == 1) {
            EXPECT_EQ(spy.first().first().toString(), after.toString());
        }
        // The same value again: no signal.
        made->setProperty(p.name(), after);
        EXPECT_EQ(spy.count(), 1);
        ++checked;
    }
    return checked;
}

TEST_F(ComponentPalette, EachPublishedPropertyTellsItsChangesThroughItsSignal)
{
    for (const char *className : {"TPMXDataSource", "TPMXGanttGraph", "TPMXPertGraph", "TpmxSpinEdit", "TQiBPrintPreview"}) {
        SCOPED_TRACE(className);
        QWidget window;
        QObject *made = pmxFindComponent(QLatin1String(className))->create(&window);
        EXPECT_GT(checkNotifyingProperties(made), 0);
    }
    // And the spin edit's buttons, which are no component of their own.
    TSpinButton buttons;
    EXPECT_EQ(checkNotifyingProperties(&buttons), 3);
}

// The print-preview component's SpecialProgramOptions is a Qt enumeration:
// a form or a script sets it by name; a name it does not have changes
// nothing.
TEST_F(ComponentPalette, SpecialProgramOptionsIsSetByName)
{
    TQiBPrintPreview preview;
    const QMetaProperty p = preview.metaObject()->property(preview.metaObject()->indexOfProperty("SpecialProgramOptions"));
    ASSERT_TRUE(p.isEnumType());
    EXPECT_STREQ(p.enumerator().name(), "TQiBSpecialProgramOptions");
    EXPECT_EQ(p.enumerator().keyCount(), 3);
    std::vector<TQiBSpecialProgramOptions> told;
    QObject::connect(&preview, &TQiBPrintPreview::specialProgramOptionsChanged,
                     [&](TQiBSpecialProgramOptions o) { told.push_back(o); });
    EXPECT_TRUE(preview.setProperty("SpecialProgramOptions", "poBrix"));
    EXPECT_EQ(preview.SpecialProgramOptions(), poBrix);
    EXPECT_EQ(preview.property("SpecialProgramOptions").toString(), QStringLiteral("poBrix"));
    EXPECT_FALSE(preview.setProperty("SpecialProgramOptions", "poSomeOtherProgram"));
    EXPECT_EQ(preview.SpecialProgramOptions(), poBrix);
    EXPECT_TRUE(preview.setProperty("SpecialProgramOptions", int(poZentoman)));
    EXPECT_EQ(told, (std::vector<TQiBSpecialProgramOptions>{poBrix, poZentoman}));
}

// valueChanged(int) tells every new value of the spin edit, typed, stepped
// or set, once; and its buttons tell when a disabled parent disables them.
TEST_F(ComponentPalette, TheSpinEditTellsItsValue)
{
    QWidget window;
    auto *spin = new TpmxSpinEdit(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::vector<int> values;
    QObject::connect(spin, &TpmxSpinEdit::valueChanged, [&](int v) { values.push_back(v); });
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("42"));
    QTest::keyClick(spin, Qt::Key_Up);
    spin->setValue(43);
    spin->SetValue(40);
    EXPECT_EQ(values, (std::vector<int>{4, 42, 43, 40}));
    // A text that is no integer reads as MinValue.
    spin->setText(QStringLiteral("-"));
    spin->setMinValue(-5);
    EXPECT_EQ(values, (std::vector<int>{4, 42, 43, 40, 0, -5}));

    std::vector<bool> upEnabled;
    QObject::connect(spin->Button(), &TSpinButton::upButtonEnabledChanged, [&](bool e) { upEnabled.push_back(e); });
    window.setEnabled(false);
    window.setEnabled(true);
    spin->Button()->setUpButtonEnabled(true);
    EXPECT_EQ(upEnabled, (std::vector<bool>{false, true}));
    // The value is a slot, so Designer's signal/slot editor offers it.
    EXPECT_GE(spin->metaObject()->indexOfSlot("setValue(int)"), 0);
}

// The signals and properties name the platform's types as the classes
// name them (TShiftState, TDateTime), so that a connection made by its
// signature, as SIGNAL() or a form's connections make it, finds them; no
// signature of a component spells the library's namespace.
TEST_F(ComponentPalette, SignaturesNameThePlatformTypesAsTheClassesDo)
{
    const struct {
        const QMetaObject *meta;
        const char *signal;
    } named[] = {
        {&TPMXController::staticMetaObject, "barMousePressed(TPMXGanttObject*,TMouseButton,TShiftState,int,int)"},
        {&TPMXController::staticMetaObject, "barMouseMoved(TPMXGanttObject*,TShiftState,int,int)"},
        {&TPMXController::staticMetaObject, "emptySpaceMousePressed(QWidget*,TMouseButton,TShiftState,int,int)"},
        {&TPMXDataSource::staticMetaObject, "barMoving(TPMXGanttBar*,int,TDateTime,bool)"},
        {&TPMXDataSource::staticMetaObject, "leftScrollLimitChanged(TDateTime)"},
        {&TPMXDataSource::staticMetaObject, "rightScrollLimitChanged(TDateTime)"},
    };
    for (const auto &s : named)
        EXPECT_GE(s.meta->indexOfSignal(s.signal), 0) << s.signal;

    TPMXDataSource plan;
    QSignalSpy limits(&plan, SIGNAL(leftScrollLimitChanged(TDateTime)));
    ASSERT_TRUE(limits.isValid());
    ASSERT_TRUE(plan.setProperty("LeftScrollLimit", 46000.5));
    ASSERT_EQ(limits.count(), 1);
    EXPECT_EQ(limits.at(0).at(0), QVariant(46000.5));

    for (const TPMXPaletteEntry &entry : pmxComponentPalette()) {
        const QMetaObject *meta = entry.metaObject;
        SCOPED_TRACE(meta->className());
        for (int i = 0; i < meta->methodCount(); ++i)
            EXPECT_FALSE(meta->method(i).methodSignature().contains("tarveno::"))
                << meta->method(i).methodSignature().constData();
        for (int i = 0; i < meta->propertyCount(); ++i)
            EXPECT_FALSE(QByteArray(meta->property(i).typeName()).contains("tarveno::")) << meta->property(i).name();
    }
}

// The data source's actions an application wires to buttons are slots,
// driven by name as a form's connections or a script drive them.
TEST_F(ComponentPalette, TheDataSourcesActionsAreSlots)
{
    TPMXDataSource plan;
    std::vector<bool> canUndo;
    QObject::connect(&plan, &TPMXDataSource::canUndoChanged, [&](bool can) { canUndo.push_back(can); });
    const auto rows = [&] { return plan.Tree()->rowsCount(); };
    const auto call = [&](const char *slot) {
        bool result = false;
        EXPECT_TRUE(QMetaObject::invokeMethod(&plan, slot, Q_RETURN_ARG(bool, result))) << slot;
        return result;
    };
    ASSERT_EQ(rows(), 1);
    EXPECT_TRUE(call("RowAppend"));
    EXPECT_TRUE(call("RowAppend"));
    EXPECT_EQ(rows(), 3);
    EXPECT_TRUE(call("undo"));
    EXPECT_EQ(rows(), 2);
    EXPECT_TRUE(call("redo"));
    EXPECT_FALSE(call("redo")); // nothing left to redo
    EXPECT_EQ(rows(), 3);
    plan.Tree()->select(2, true);
    EXPECT_TRUE(QMetaObject::invokeMethod(&plan, "deleteSelected"));
    EXPECT_EQ(rows(), 2);
    EXPECT_TRUE(QMetaObject::invokeMethod(&plan, "Clear"));
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(QMetaObject::invokeMethod(&plan, "clearUndoRedoStack"));
    EXPECT_FALSE(plan.canUndo());
    EXPECT_EQ(canUndo, (std::vector<bool>{true, false}));
}

// The print-preview component's argument-free actions are slots too.
TEST_F(ComponentPalette, ThePrintPreviewsActionsAreSlots)
{
    TQiBPrintPreview preview;
    int setups = 0;
    TQiBPrintPreview::SetPrinterSetupRunner([&](QPrinter &) { ++setups; return false; });
    EXPECT_TRUE(QMetaObject::invokeMethod(&preview, "ExecutePrinterSetupDialog"));
    TQiBPrintPreview::SetPrinterSetupRunner(nullptr);
    EXPECT_EQ(setups, 1);
    EXPECT_GE(preview.metaObject()->indexOfSlot("DoPrintInstant()"), 0);
}

} // namespace
