#pragma once
// A minimal plan for tests of rows, bars, connections and the table: a test
// document (TPMXTestDocument) that holds a Gantt table, a document calendar
// and the settings objects that exist, and answers the layout questions with
// fixed values that a test may change through the public fields.
//
// Fixed layout (PlanFixture defaults):
//   tree width (getTreeWidth, getColStartX for every row)   200 px
//   table start Y (GetTableStartY: the time scales' height)  40 px
//   start date  41701.0  (Monday 3 March 2014, 00:00)
//   end date    41701.0 + 28 (Monday 31 March 2014)
//   docStartX 20, treeStartX 0, vertical resize pane 6, tree cell width 100,
//   scaleStartY 0, scaleStartUnderY = the table height, time scales above.
// Table: the values a stored plan without keys loads (column width 50, PERT
// grid 20 x 20, default row height 35, grid colour clGray, ...), see
// TPMXGanttTable's reader. Calendar: day mode; with `weekends` true a
// "Weekends" category (Saturday and Sunday not working) and an empty
// "Vacations" one (AddPredefinedCategories).
//
// Settings objects (GetTaskBarSettings, ...): the fixture makes the text
// halo settings and text settings for text bars and hints; the others are
// none until a test (or a unit's own fixture code) hands one over with the
// setters, e.g. doc.setTaskBarSettings(std::make_unique<TPMXTaskBarSettings>()).
//
// OWNERSHIP: the document owns the table, the calendar and every settings
// object given to it; PlanFixture::store owns the elements a test makes
// (bars, ...). The store is destroyed before the document.

#include "DateTime.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttEntities.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"

#include <memory>

class TPMXConnectionSettings;
class TPMXProgressBarSettings;
class TPMXTaskBarSettings;
class TPMXTextHaloSettings;

class TPMXTestDocument : public TPMXDocumentSetup {
    PMX_CLASS(TPMXTestDocument)
public:
    TPMXTestDocument();
    ~TPMXTestDocument() override;

    // ---- TPMXDocumentSetup ------------------------------------------------
    int scaleStartY(const TPMXGanttObject *Scale) override;
    int scaleStartUnderY(const TPMXGanttObject *Scale) override;
    bool getTimeScaleUnder() override { return false; }
    int getColStartX(int row) override { return treeWidth; }
    int getTreeCellWidth(int index) override { return treeCellWidth; }
    int getVerticalResizePaneSize() override { return verticalResizePaneSize; }
    int getTreeWidth() override { return treeWidth; }
    void setTreeStartX(int start) override { treeStartX = start; }
    int getTreeStartX() override { return treeStartX; }
    tarveno::TDateTime getStartDate() override { return startDate; }
    void setStartDate(const tarveno::TDateTime &Value) override { startDate = Value; }
    tarveno::TDateTime getEndDate() override { return endDate; }
    void setEndDate(const tarveno::TDateTime &Value) override { endDate = Value; }
    int GetTableStartY() override { return tableStartY; }
    int getDocStartX() override { return docStartX; }
    void setDocStartX(const int &Value) override { docStartX = Value; }
    TPMXGanttObject *getImageBarSettings() override { return FImageBarSettings.get(); }
    TPMXGanttObject *getTextBarSettings() override { return FTextBarSettings.get(); }
    // The one set with setHintTextSettings (not owned), else the fixture's.
    TPMXGanttObject *getHintTextSettings() override;
    void setHintTextSettings(TPMXGanttObject *Value) override;
    TPMXLegend *GetLegend() override { return nullptr; }
    TPMXGanttTable *GetTable() override { return FTable.get(); }
    TPMXTreeGrid *GetTree() override { return nullptr; }
    TPMXDocumentCalendar *getCalendar() override { return FCalendar.get(); }
    TPMXTaskBarSettings *GetTaskBarSettings() override { return FTaskBarSettings.get(); }
    TPMXTextHaloSettings *GetTextHaloSettings() override { return FTextHaloSettings.get(); }
    TPMXProgressBarSettings *GetProgressBarSettings() override { return FProgressBarSettings.get(); }
    TPMXConnectionSettings *GetConnectionSettings() override { return FConnectionSettings.get(); }
    const IPMXRowBlockedDays *rowBlockedDays() override { return FTable.get(); }

    // There are no time scales.
    void UpdateTimeScales() override {}

    // What the plan asks of its tree and owner (see DocumentSeams.h).
    IPMXTreeRows *treeRows() override { return treeRowsAnswer; }
    bool getDrawFixedLabels() override { return drawFixedLabels; }
    TPMXDataSource *getDataSource() override { return dataSource; }

    // Typed access.
    TPMXGanttTable &table() { return *FTable; }
    TPMXDocumentCalendar &calendar() { return *FCalendar; }

    // Settings handed over (the document owns them; parent: the document).
    void setTaskBarSettings(std::unique_ptr<TPMXTaskBarSettings> s);
    void setProgressBarSettings(std::unique_ptr<TPMXProgressBarSettings> s);
    void setConnectionSettings(std::unique_ptr<TPMXConnectionSettings> s);
    void setImageBarSettings(std::unique_ptr<TPMXGanttObject> s);
    void setTextBarSettings(std::unique_ptr<TPMXGanttObject> s);
    // Replaces the table (a loaded one, say); the document owns it.
    void setTable(std::unique_ptr<TPMXGanttTable> t);

    // The fixed layout (see the top of this file).
    int treeWidth = 200;
    int tableStartY = 40;
    tarveno::TDateTime startDate = 41701.0;
    tarveno::TDateTime endDate = 41701.0 + 28;
    int docStartX = 20;
    int treeStartX = 0;
    int verticalResizePaneSize = 6;
    int treeCellWidth = 100;
    // None: no tree (no group rows, nothing hidden).
    IPMXTreeRows *treeRowsAnswer = nullptr;
    bool drawFixedLabels = true;
    TPMXDataSource *dataSource = nullptr;

private:
    std::unique_ptr<TPMXGanttTable> FTable;
    std::unique_ptr<TPMXDocumentCalendar> FCalendar;
    std::unique_ptr<TPMXTaskBarSettings> FTaskBarSettings;
    std::unique_ptr<TPMXProgressBarSettings> FProgressBarSettings;
    std::unique_ptr<TPMXConnectionSettings> FConnectionSettings;
    std::unique_ptr<TPMXGanttObject> FImageBarSettings;
    std::unique_ptr<TPMXGanttObject> FTextBarSettings;
    std::unique_ptr<TPMXGanttObject> FHintTextSettings;
    TPMXGanttObject *FHintTextSettingsRef = nullptr;
    std::unique_ptr<TPMXTextHaloSettings> FTextHaloSettings;
};

// A document with `rows` empty rows of the default row height (35).
struct PlanFixture {
    explicit PlanFixture(int rows = 0, bool weekends = true);
    ~PlanFixture();

    // Appends a row of the table's default height and answers it.
    TPMXGanttRow *addRow();
    TPMXGanttRow *row(int i) { return doc->table().getRow(i); }
    TPMXGanttTable &table() { return doc->table(); }
    TPMXDocumentCalendar &calendar() { return doc->calendar(); }

    // Makes an element that the fixture's store owns.
    template <class T, class... A>
    T *make(A &&...args)
    {
        return store.make<T>(std::forward<A>(args)...);
    }
    // Puts a bar (already made, e.g. with make<>) into row i and answers it.
    template <class B>
    B *put(int i, B *bar)
    {
        row(i)->AddBar(bar);
        return bar;
    }

    std::unique_ptr<TPMXTestDocument> doc;
    TPMXObjectStore store;
};
