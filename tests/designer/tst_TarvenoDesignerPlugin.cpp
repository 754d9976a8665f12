// The Designer plugin as Designer loads it: through QPluginLoader from its
// file, asked for its widgets, each control made on a form; and a form
// saved by Designer, loaded through QUiLoader with the plugin on its path.

#include "QiBPrintPreview.h"
#include "pmxDataSource.h"
#include "pmxGanttGraph.h"
#include "pmxPertGraph.h"
#include "pmxSpin.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPluginLoader>
#include <QUiLoader>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <gtest/gtest.h>

#include <functional>

namespace {

QDesignerCustomWidgetCollectionInterface *loadCollection(QObject **instance)
{
    static QPluginLoader loader(QStringLiteral(PMX_DESIGNER_PLUGIN));
    *instance = loader.instance();
    return qobject_cast<QDesignerCustomWidgetCollectionInterface *>(*instance);
}

TEST(DesignerPlugin, LoadsAndOffersTheControlsInTheGroupTarveno)
{
    QObject *instance = nullptr;
    QDesignerCustomWidgetCollectionInterface *collection = loadCollection(&instance);
    ASSERT_NE(collection, nullptr) << qPrintable(QPluginLoader(QStringLiteral(PMX_DESIGNER_PLUGIN)).errorString());

    struct Case {
        const char *className;
        const char *include;
        const char *extends;
        std::function<bool(QWidget *)> isOfClass;
    };
    const Case cases[] = {
        {"TPMXGanttGraph", "tarveno/pmxGanttGraph.h", "QWidget",
         [](QWidget *w) { return qobject_cast<TPMXGanttGraph *>(w) != nullptr; }},
        {"TPMXPertGraph", "tarveno/pmxPertGraph.h", "QWidget",
         [](QWidget *w) { return qobject_cast<TPMXPertGraph *>(w) != nullptr; }},
        {"TpmxSpinEdit", "tarveno/pmxSpin.h", "QLineEdit",
         [](QWidget *w) { return qobject_cast<TpmxSpinEdit *>(w) != nullptr; }},
    };
    const QList<QDesignerCustomWidgetInterface *> widgets = collection->customWidgets();
    ASSERT_EQ(widgets.size(), int(std::size(cases)));
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        const Case &c = cases[i];
        QDesignerCustomWidgetInterface *w = widgets[i];
        SCOPED_TRACE(c.className);
        EXPECT_EQ(w->name(), QLatin1String(c.className));
        EXPECT_EQ(w->group(), QStringLiteral("Tarveno"));
        // In angle brackets: Designer writes a global include.
        EXPECT_EQ(w->includeFile(), QStringLiteral("<%1>").arg(QLatin1String(c.include)));
        EXPECT_FALSE(w->isContainer());
        // Designer takes the class and the header of a dropped widget from
        // its XML.
        const QString xml = w->domXml();
        EXPECT_TRUE(xml.contains(QStringLiteral("<widget class=\"%1\"").arg(QLatin1String(c.className)))) << qPrintable(xml);
        EXPECT_TRUE(xml.contains(QStringLiteral("<header location=\"global\">%1</header>").arg(QLatin1String(c.include))))
            << qPrintable(xml);
        EXPECT_TRUE(xml.contains(QStringLiteral("<extends>%1</extends>").arg(QLatin1String(c.extends)))) << qPrintable(xml);
        // The palette picture of its own, at the widget box's size.
        EXPECT_FALSE(w->icon().isNull());
        EXPECT_EQ(w->icon().pixmap(QSize(24, 24)).size(), QSize(24, 24));

        QWidget form;
        QWidget *made = w->createWidget(&form);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(c.isOfClass(made));
        // Designer refuses a widget whose meta-object names another class.
        EXPECT_STREQ(made->metaObject()->className(), c.className);
        EXPECT_EQ(made->parentWidget(), &form);
    }
}

// The components the widget box cannot hold are named for code use, with
// their headers, also in the chart controls' help text.
TEST(DesignerPlugin, NamesTheNonVisualComponentsForCode)
{
    QObject *instance = nullptr;
    QDesignerCustomWidgetCollectionInterface *collection = loadCollection(&instance);
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(instance->property("codeComponents").toStringList(),
              QStringList({QStringLiteral("TPMXDataSource tarveno/pmxDataSource.h"),
                           QStringLiteral("TQiBPrintPreview tarveno/QiBPrintPreview.h")}));
    for (QDesignerCustomWidgetInterface *w : collection->customWidgets()) {
        SCOPED_TRACE(qPrintable(w->name()));
        const bool chart = w->name() != QLatin1String("TpmxSpinEdit");
        EXPECT_EQ(w->whatsThis().contains(QLatin1String("#include <tarveno/pmxDataSource.h>")), chart);
        EXPECT_EQ(w->whatsThis().contains(QLatin1String("#include <tarveno/QiBPrintPreview.h>")), chart);
    }
}

// The form the package test compiles with uic, loaded as Designer and
// QUiLoader load forms: the controls come from the plugin, as themselves,
// with the properties the file sets.
TEST(DesignerPlugin, AFormOfTheControlsLoadsWithItsProperties)
{
    QUiLoader loader;
    loader.clearPluginPaths();
    loader.addPluginPath(QFileInfo(QStringLiteral(PMX_DESIGNER_PLUGIN)).absolutePath());
    for (const char *name : {"TPMXGanttGraph", "TPMXPertGraph", "TpmxSpinEdit"})
        EXPECT_TRUE(loader.availableWidgets().contains(QLatin1String(name))) << name;

    QFile file(QStringLiteral(PMX_DESIGNER_FORM));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QWidget window;
    QWidget *form = loader.load(&file, &window);
    ASSERT_NE(form, nullptr) << qPrintable(loader.errorString());

    auto *gantt = form->findChild<TPMXGanttGraph *>(QStringLiteral("ganttGraph"));
    ASSERT_NE(gantt, nullptr);
    EXPECT_FALSE(gantt->addElements());
    EXPECT_TRUE(gantt->deleteElements());
    EXPECT_TRUE(gantt->snapToCell());
    EXPECT_EQ(gantt->docScrollerMax(), 500);
    EXPECT_TRUE(gantt->FocusNextCellOnEnter());

    auto *pert = form->findChild<TPMXPertGraph *>(QStringLiteral("pertGraph"));
    ASSERT_NE(pert, nullptr);
    EXPECT_FALSE(pert->deleteElements());
    EXPECT_TRUE(pert->ExitAfterMouseDownOnGantt());

    auto *spin = form->findChild<TpmxSpinEdit *>(QStringLiteral("spinEdit"));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->MinValue(), 1);
    EXPECT_EQ(spin->MaxValue(), 10);
    EXPECT_EQ(spin->Increment(), 2);
    EXPECT_EQ(spin->Value(), 10); // 25, limited
    for (QObject *control : {static_cast<QObject *>(gantt), static_cast<QObject *>(pert), static_cast<QObject *>(spin)})
        EXPECT_TRUE(control->dynamicPropertyNames().isEmpty()) << control->metaObject()->className();

    TPMXDataSource plan(&window);
    gantt->setDataSource(&plan);
    EXPECT_EQ(gantt->DataSource(), &plan);
}

} // namespace
