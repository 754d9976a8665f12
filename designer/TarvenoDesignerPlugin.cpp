#include "TarvenoDesignerPlugin.h"

#include "QiBPrintPreview.h"
#include "pmxDataSource.h"
#include "pmxGanttGraph.h"
#include "pmxPertGraph.h"
#include "pmxSpin.h"

#include <QFile>
#include <QIcon>
#include <QMetaObject>
#include <QWidget>

using namespace tarveno;

namespace {

const QString kPage = QStringLiteral("Tarveno");

// Installed headers lie in one folder "tarveno" of the include folder.
QString installedHeader(const QString &header)
{
    return QStringLiteral("tarveno/") + header;
}

// An object name for a new control: the class name without its prefix, in
// lower camel case ("TPMXGanttGraph" -> "ganttGraph").
QString objectNameFor(const QString &className)
{
    qsizetype i = 0;
    while (i + 1 < className.size() && !className.at(i + 1).isLower())
        ++i;
    QString name = className.mid(i);
    if (!name.isEmpty())
        name[0] = name.at(0).toLower();
    return name;
}

// The Qt class a control derives from, for the .ui file's <extends>: the
// first base outside the library (its classes start with "T").
QString qtBaseOf(const QMetaObject *meta)
{
    while (meta && meta->className()[0] == 'T')
        meta = meta->superClass();
    return meta ? QLatin1String(meta->className()) : QStringLiteral("QWidget");
}

bool isChartControl(const QString &className)
{
    return className == QLatin1String("TPMXGanttGraph") || className == QLatin1String("TPMXPertGraph");
}

} // namespace

TarvenoWidgetPlugin::TarvenoWidgetPlugin(TPMXPaletteEntry entry, QString codeUse, QObject *parent)
    : QObject(parent), m_entry(std::move(entry)), m_codeUse(std::move(codeUse))
{
}

QString TarvenoWidgetPlugin::name() const { return m_entry.className; }
QString TarvenoWidgetPlugin::group() const { return m_entry.page; }
QString TarvenoWidgetPlugin::toolTip() const { return m_entry.className; }
QString TarvenoWidgetPlugin::whatsThis() const { return m_codeUse; }
// In angle brackets: Designer saves such a header as a global include, and
// uic writes #include <tarveno/...>.
QString TarvenoWidgetPlugin::includeFile() const
{
    return QLatin1Char('<') + installedHeader(m_entry.header) + QLatin1Char('>');
}
QIcon TarvenoWidgetPlugin::icon() const
{
    // The pictures are compiled in (icons.qrc): 24 x 24 and twice that.
    QIcon icon;
    const QString base = QStringLiteral(":/tarveno/designer/icons/") + m_entry.className;
    for (const QString &suffix : {QStringLiteral(".png"), QStringLiteral("@2x.png")})
        if (QFile::exists(base + suffix))
            icon.addFile(base + suffix);
    return icon;
}
bool TarvenoWidgetPlugin::isContainer() const { return false; }

QWidget *TarvenoWidgetPlugin::createWidget(QWidget *parent)
{
    QObject *made = m_entry.create(parent);
    auto *widget = qobject_cast<QWidget *>(made);
    if (!widget && !made->parent())
        delete made;
    return widget;
}

QString TarvenoWidgetPlugin::domXml() const
{
    // A chart has no size of its own: dropped, it takes one a chart can be
    // seen in.
    const QString size = isChartControl(m_entry.className)
                             ? QStringLiteral("  <property name=\"geometry\">\n"
                                              "   <rect><x>0</x><y>0</y><width>400</width><height>250</height></rect>\n"
                                              "  </property>\n")
                             : QString();
    return QStringLiteral("<ui language=\"c++\">\n"
                          " <widget class=\"%1\" name=\"%2\">\n"
                          "%5"
                          " </widget>\n"
                          " <customwidgets>\n"
                          "  <customwidget>\n"
                          "   <class>%1</class>\n"
                          "   <extends>%4</extends>\n"
                          "   <header location=\"global\">%3</header>\n"
                          "  </customwidget>\n"
                          " </customwidgets>\n"
                          "</ui>\n")
        .arg(m_entry.className, objectNameFor(m_entry.className), installedHeader(m_entry.header),
             qtBaseOf(m_entry.metaObject), size);
}

bool TarvenoWidgetPlugin::isInitialized() const { return m_initialized; }
void TarvenoWidgetPlugin::initialize(QDesignerFormEditorInterface *) { m_initialized = true; }

TarvenoDesignerPlugin::TarvenoDesignerPlugin(QObject *parent) : QObject(parent)
{
    pmxDataSource::Register();
    pmxGanttGraph::Register();
    pmxPertGraph::Register();
    pmxSpin::Register();
    QiBPrintPreview::Register();

    QStringList codeUse;
    for (const TPMXPaletteEntry &e : pmxComponentPalette())
        if (e.page == kPage && !e.visual) {
            m_codeComponents << e.className + QLatin1Char(' ') + installedHeader(e.header);
            codeUse << QStringLiteral("%1 (#include <%2>)").arg(e.className, installedHeader(e.header));
        }
    const QString chartCodeUse =
        QStringLiteral("Shows the plan of a data source. Create in code, owned by the window: ") + codeUse.join(QStringLiteral(", "))
        + QStringLiteral("; then setDataSource(dataSource) on the control and SetDataSource(dataSource) on the print preview.");
    for (const TPMXPaletteEntry &e : pmxComponentPalette())
        if (e.page == kPage && e.visual)
            m_widgets << new TarvenoWidgetPlugin(e, isChartControl(e.className) ? chartCodeUse : QString(), this);
}

QList<QDesignerCustomWidgetInterface *> TarvenoDesignerPlugin::customWidgets() const { return m_widgets; }

QStringList TarvenoDesignerPlugin::codeComponents() const { return m_codeComponents; }
