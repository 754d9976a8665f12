#pragma once

#include "tarveno_export.h"
// The built-in default plan as a storage: the plan a new data source shows
// and the one it falls back to when loading another plan fails. It holds no
// file. It answers the links and lists of a fixed object graph and the type
// id of each of its objects; every other key is absent, so each element
// takes its kind's read defaults. The graph loads like any stored plan,
// through the entity factory from the object id "root".
//
// Object ids and keys are compared exactly (case matters).
//
// Reads:
//  * getStrProperty: the value of (objID, propID) from the graph, else the
//    default; answers true in every case.
//  * getStrArrayProperty: the list of (objID, propID), else an empty list;
//    answers true in every case.
//  * getColorProperty: a colour that the graph holds as text (the two date
//    categories' "Color") through StringToColor, answering true; any other
//    pair gives the default and false. Loaders read such colours either as
//    text or as colours; both give the graph's value.
// Everything else is the dummy storage's: other getters give their default
// (arrays empty) and answer false, setters and the save bracket store
// nothing, setGraphic answers the dummy file name.

#include "pmxMedia.h"

class TARVENO_EXPORT TPMXDefaultMedia : public TPMXDummyMedia {
public:
    // The path is kept (Path()) and not used.
    explicit TPMXDefaultMedia(const QString &Path = QString());
    ~TPMXDefaultMedia() override;

    bool getStrProperty(const QString &objID, const QString &propID, const QString &def, QString &propVal) override;
    bool getStrArrayProperty(const QString &objID, const QString &propID, stringArray &propVal) override;
    bool getColorProperty(const QString &objID, const QString &propID, tarveno::TColor def,
                          tarveno::TColor &propVal) override;

    // The graph's object ids in a fixed order ("root" first), and the keys
    // of one object (string keys, then list keys, each in a fixed order;
    // empty for an id not in the graph). For diagnostics and tests.
    static QStringList ObjectIDs();
    static QStringList Keys(const QString &objID);
};
