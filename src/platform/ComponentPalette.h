#pragma once
// The component palette: the components a designer or an application can
// place on a window by class name, grouped in pages. Each component unit's
// Register puts its class here (the chart controls, the data source and the
// spin edit on the page "Tarveno").
//
// Used on the user-interface thread only. The palette holds makers, never
// components: what a maker creates belongs to the parent it was given (Qt
// parent ownership), or to the caller when the parent is none.

#include <QString>

#include <functional>
#include <vector>

class QObject;
class QWidget;

// One entry of the component palette: the page, the class name and a maker
// of a new component on a parent window. Visual components answer a
// QWidget placed on the parent; non-visual ones a QObject owned by it.
struct TPMXPaletteEntry {
    QString page;
    QString className;
    std::function<QObject *(QWidget *parent)> create;
};

// The registered components, in the order of registration. A class is
// listed once (a second registration replaces the first).
std::vector<TPMXPaletteEntry> &pmxComponentPalette();
// Adds or replaces the entry of className.
void pmxRegisterComponent(const QString &page, const QString &className,
                          std::function<QObject *(QWidget *parent)> create);
// The entry of className; nullptr when it is not registered.
const TPMXPaletteEntry *pmxFindComponent(const QString &className);
