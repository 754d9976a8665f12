#pragma once
// Small stored element kinds for tests of the entity model, the loader and
// the storages, independent of the real plan elements:
//
//  * TEntityTestNode ("Test Node"): a value of every stored kind, a single
//    child written by its parent ("child") and a list ("children"). With
//    "fail=1" its load raises an Exception once its children are loaded.
//  * TEntityTestDocument ("Test Document"): a document root holding a list
//    of nodes ("items"), so that elements find their root.
//  * TEntityTestFactory: an entity factory that knows both kinds in front of
//    the fixed type-id table.
//
// Every instance is counted, so tests can check that a store frees exactly
// what was made.

#include "pmxPlanKinds.h"
#include "pmxGanttEntities.h"

#include <vector>

class TEntityTestNode : public TPMXGanttObject {
    PMX_CLASS(TEntityTestNode)
public:
    TEntityTestNode();
    ~TEntityTestNode() override;

    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    int getValue() const { return Value; }
    void setValue(int v) { Value = v; }
    TEntityTestNode *getChild() const { return Child; }
    void setChild(TEntityTestNode *c) { Child = c; }

    int Value = 0;
    QString Caption;
    double Ratio = 0.0;
    bool Flag = false;
    tarveno::TColor Color = tarveno::clBlack;
    TEntityTestNode *Child = nullptr;
    std::vector<TEntityTestNode *> Children;

    static int liveCount;
    static int saveCount; // doSave calls
};

class TEntityTestNodePersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    QString getTypeID() const override { return QStringLiteral("Test Node"); }
};

class TEntityTestDocument : public TPMXDocumentSetup {
    PMX_CLASS(TEntityTestDocument)
public:
    TEntityTestDocument();
    ~TEntityTestDocument() override;

    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    std::vector<TEntityTestNode *> Items;
    static int liveCount;

    int scaleStartY(const TPMXGanttObject *) override { return 0; }
    int scaleStartUnderY(const TPMXGanttObject *) override { return 0; }
    bool getTimeScaleUnder() override { return false; }
    int getColStartX(int) override { return 0; }
    int getTreeCellWidth(int) override { return 0; }
    int getVerticalResizePaneSize() override { return 0; }
    int getTreeWidth() override { return 0; }
    void setTreeStartX(int) override {}
    int getTreeStartX() override { return 0; }
    tarveno::TDateTime getStartDate() override { return 0.0; }
    void setStartDate(const tarveno::TDateTime &) override {}
    tarveno::TDateTime getEndDate() override { return 0.0; }
    void setEndDate(const tarveno::TDateTime &) override {}
    int GetTableStartY() override { return 0; }
    int getDocStartX() override { return 0; }
    void setDocStartX(const int &) override {}
    TPMXGanttObject *getImageBarSettings() override { return nullptr; }
    TPMXGanttObject *getTextBarSettings() override { return nullptr; }
    TPMXGanttObject *getHintTextSettings() override { return nullptr; }
    void setHintTextSettings(TPMXGanttObject *) override {}
    TPMXLegend *GetLegend() override { return nullptr; }
    TPMXGanttTable *GetTable() override { return nullptr; }
    TPMXTreeGrid *GetTree() override { return nullptr; }
    TPMXDocumentCalendar *getCalendar() override { return nullptr; }
    TPMXTaskBarSettings *GetTaskBarSettings() override { return nullptr; }
    TPMXTextHaloSettings *GetTextHaloSettings() override { return nullptr; }
    TPMXProgressBarSettings *GetProgressBarSettings() override { return nullptr; }
    TPMXConnectionSettings *GetConnectionSettings() override { return nullptr; }
    const IPMXRowBlockedDays *rowBlockedDays() override { return nullptr; }
};

class TEntityTestDocumentPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    QString getTypeID() const override { return QStringLiteral("Test Document"); }
};

class TEntityTestFactory : public TPMXEntityFactory {
public:
    TEntityTestFactory() : TPMXEntityFactory(pmxPlanKinds()) {}
    std::unique_ptr<TPMXPersistence> createPersistence(const QString &typeID) override;
};
