// The components of the palette page "Tarveno" as Qt sees them: each answers
// its own class name, qobject_cast finds it, and its published properties
// are Qt properties with their names, types and values at creation, shown
// and stored by Qt Designer (the public-only ones neither).

#include "ComponentPalette.h"
#include "QiBPrintOptions.h"
#include "QiBPrintPreview.h"
#include "pmxDataSource.h"
#include "pmxGanttGraph.h"
#include "pmxPertGraph.h"
#include "pmxSpin.h"

#include <QMetaProperty>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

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

} // namespace
