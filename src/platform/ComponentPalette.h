#pragma once

#include "tarveno_export.h"
// The component palette: the components a designer or an application can
// place on a window by class name, grouped in pages. Each component unit's
// Register puts its class here (the chart controls, the data source, the
// spin edit and the print preview on the page "Tarveno"); the Qt Designer
// plugin (designer/) reads it to fill its widget box.
//
// Used on the user-interface thread only. The palette holds makers, never
// components: what a maker creates belongs to the parent it was given (Qt
// parent ownership), or to the caller when the parent is none.

#include <QString>

#include <functional>
#include <type_traits>
#include <vector>

class QObject;
class QWidget;
struct QMetaObject;

namespace tarveno {

// One entry of the component palette: the page, the class name, the header
// that declares the class (its file name, "pmxGanttGraph.h"), whether it
// is a control, a maker of a new component on a parent window, and the
// class's meta-object (its properties and signals, its Qt base classes). A
// control (visual) is a QWidget placed on the parent; a non-visual
// component a QObject owned by it.
struct TARVENO_EXPORT TPMXPaletteEntry {
    QString page;
    QString className;
    QString header;
    bool visual = false;
    std::function<QObject *(QWidget *parent)> create;
    const QMetaObject *metaObject = nullptr;
};

// The registered components, in the order of registration. A class is
// listed once (a second registration replaces the first).
TARVENO_EXPORT std::vector<TPMXPaletteEntry> &pmxComponentPalette();
// Adds or replaces the entry of entry.className.
TARVENO_EXPORT void pmxRegisterComponent(TPMXPaletteEntry entry);
// Registers class T, made by new T(parent): a control when T is a QWidget.
template <class T>
void pmxRegisterComponent(const QString &page, const QString &className, const QString &header)
{
    pmxRegisterComponent(TPMXPaletteEntry{page, className, header, std::is_base_of_v<QWidget, T>,
                                          [](QWidget *parent) -> QObject * { return new T(parent); },
                                          &T::staticMetaObject});
}
// The entry of className; nullptr when it is not registered.
TARVENO_EXPORT const TPMXPaletteEntry *pmxFindComponent(const QString &className);

} // namespace tarveno
