#pragma once
// The Qt Designer plugin of the library: the controls of the palette page
// "Tarveno" (ComponentPalette.h) as a group of Designer's widget box, in
// the order the units register them.
//
// The widget box holds widgets only: the non-visual components of the page
// (the data source, the print preview) are listed by the collection's
// property "codeComponents" ("TPMXDataSource tarveno/pmxDataSource.h") and
// named, with their headers, in the chart controls' "What's this" text, for
// the application's code to create them.
//
// OWNERSHIP: the collection owns its widget interfaces (Qt parent
// ownership); a widget made by createWidget belongs to its parent.

#include "ComponentPalette.h"

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

// One control of the palette as Designer sees it.
class TarvenoWidgetPlugin : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)
public:
    // entry: a visual palette entry; codeUse: the text that names the
    // non-visual components for whatsThis (empty for none).
    TarvenoWidgetPlugin(tarveno::TPMXPaletteEntry entry, QString codeUse, QObject *parent);

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    // A new control on parent; nullptr when the maker answers no widget.
    QWidget *createWidget(QWidget *parent) override;
    QString domXml() const override;
    bool isInitialized() const override;
    void initialize(QDesignerFormEditorInterface *core) override;

private:
    tarveno::TPMXPaletteEntry m_entry;
    QString m_codeUse;
    bool m_initialized = false;
};

class TarvenoDesignerPlugin : public QObject, public QDesignerCustomWidgetCollectionInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)
    Q_PROPERTY(QStringList codeComponents READ codeComponents CONSTANT)
public:
    // Runs the Register of every component unit, then reads the page.
    explicit TarvenoDesignerPlugin(QObject *parent = nullptr);

    QList<QDesignerCustomWidgetInterface *> customWidgets() const override;
    // The non-visual components of the page: class name, a space, and the
    // header an application includes.
    QStringList codeComponents() const;

private:
    QList<QDesignerCustomWidgetInterface *> m_widgets;
    QStringList m_codeComponents;
};
