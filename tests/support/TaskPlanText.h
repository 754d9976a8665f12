#pragma once
// A small hand-written plan file for tests of how a plan loads: `tasks`
// top-level tasks, task k being tree node "N<k>" with tree row "T<k>" (one
// text cell reading "Task <k>") beside chart row "R<k>", which holds task
// bar "B<k>"; connection "C0" joins B0 to B1. Sections: "root", "Table",
// "Calendar", "Tree", "Header", "Tree Root" and the ones named above.
//
//     QByteArray text = taskPlanText(5);
//     text = withIniValue(text, "R2", "typeID", "Gant Row");
//
// rowPairing tells what a loaded plan shows row by row; PlanPart loads one
// element of a plan text on its own.

#include "pmxGanttEntities.h"
#include "pmxMedia.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TPMXDataSource;

QByteArray taskPlanText(int tasks);

// The plan text with `key` of `section` set to `value`; the key is added at
// the end of the section when it is absent.
QByteArray withIniValue(const QByteArray &plan, const QByteArray &section, const QByteArray &key,
                        const QByteArray &value);

// One line per row, "<tree row's first text> | <ids of the chart row's bars>",
// for as many rows as the longer of tree and chart has ("-" for a side that
// has no such row), so that a task beside another task's bars shows.
QStringList rowPairing(const TPMXDataSource &ds);

// A plan text in a file of its own, and a factory of the plan's kinds to
// load elements of it: what they build lives as long as the PlanPart.
struct PlanPart {
    explicit PlanPart(const QByteArray &text);
    TPMXGanttObject *load(const QString &id) { return factory.loadObject(id, *ini, nullptr); }

    QTemporaryDir dir;
    std::unique_ptr<TPMXINIFIle> ini;
    TPMXEntityFactory factory;
};
