#pragma once
// A stored plan for the entity model's tests: INI text written into a
// temporary folder and opened as a storage the loader reads, and a cast to
// the test node kind of EntityTestKinds.h.

#include "EntityTestKinds.h"
#include "pmxMedia.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// An INI plan written from text into a temporary folder. A null text writes
// no file (the storage opens a missing one).
struct Plan {
    QTemporaryDir dir;
    QString path;
    std::shared_ptr<TPMXINIFIle> media;

    explicit Plan(const QByteArray &text = QByteArray());
    // Opens the file again, as a later load would (after a save, say).
    void reopen() { media = std::make_shared<TPMXINIFIle>(path); }
};

// `what` saved by `factory` as the section "root" of a new plan file: the
// file's bytes.
QByteArray savedPlan(TPMXEntityFactory &factory, TPMXGanttObject *what);

// The element as a test node; none when it is of another kind.
TEntityTestNode *node(TPMXGanttObject *o);
