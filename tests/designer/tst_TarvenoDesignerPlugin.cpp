// The Designer plugin as Designer loads it: through QPluginLoader from its
// file, asked for its widgets, each control made on a form.

#include "QiBPrintPreview.h"
#include "pmxDataSource.h"
#include "pmxGanttGraph.h"
#include "pmxPertGraph.h"
#include "pmxSpin.h"

#include <QPluginLoader>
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
        std::function<bool(QWidget *)> isOfClass;
    };
    const Case cases[] = {
        {"TPMXGanttGraph", "tarveno/pmxGanttGraph.h",
         [](QWidget *w) { return dynamic_cast<TPMXGanttGraph *>(w) != nullptr; }},
        {"TPMXPertGraph", "tarveno/pmxPertGraph.h",
         [](QWidget *w) { return dynamic_cast<TPMXPertGraph *>(w) != nullptr; }},
        {"TpmxSpinEdit", "tarveno/pmxSpin.h", [](QWidget *w) { return dynamic_cast<TpmxSpinEdit *>(w) != nullptr; }},
    };
    const QList<QDesignerCustomWidgetInterface *> widgets = collection->customWidgets();
    ASSERT_EQ(widgets.size(), int(std::size(cases)));
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        const Case &c = cases[i];
        QDesignerCustomWidgetInterface *w = widgets[i];
        SCOPED_TRACE(c.className);
        EXPECT_EQ(w->name(), QLatin1String(c.className));
        EXPECT_EQ(w->group(), QStringLiteral("Tarveno"));
        EXPECT_EQ(w->includeFile(), QLatin1String(c.include));
        EXPECT_FALSE(w->isContainer());
        // Designer takes the class and the header of a dropped widget from
        // its XML.
        const QString xml = w->domXml();
        EXPECT_TRUE(xml.contains(QStringLiteral("<widget class=\"%1\"").arg(QLatin1String(c.className)))) << qPrintable(xml);
        EXPECT_TRUE(xml.contains(QStringLiteral("<header location=\"global\">%1</header>").arg(QLatin1String(c.include))))
            << qPrintable(xml);

        QWidget form;
        QWidget *made = w->createWidget(&form);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(c.isOfClass(made));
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

} // namespace
