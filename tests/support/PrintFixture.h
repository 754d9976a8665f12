#pragma once
// A print-preview component on the example plan "Office move", printing the
// table and the chart, for the print-preview tests; and the plan's display
// settings that printing changes, as one value to compare before and after
// a print.

#include "DateTime.h"
#include "QiBPrintPreview.h"
#include "pmxDataSource.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class QPrinter;

// The checked-in example plan as a storage string.
QString examplePlanStorage();

struct PlanDisplayState {
    int treeWidth = 0;
    int treeStartX = 0;
    int scrolledLines = 0;
    bool textLeft = false, textRight = false, textTop = false, textBottom = false, textCenter = false;
    tarveno::TDateTime startDate = 0.0;
    tarveno::TDateTime endDate = 0.0;
    int columnWidth = 0;
    bool timeScaleUnder = false;
    bool drawConnections = false;
    bool printLegend = false;
    bool dateLine = false, dateLine2 = false, currentDateLine = false;
    bool drawPertGrid = false;
    int pertStartX = 0, pertStartY = 0;
    friend bool operator==(const PlanDisplayState &, const PlanDisplayState &) = default;
};
PlanDisplayState capturePlanDisplayState(TPMXDataSource &ds);

// Every colour a print without background changes, in a fixed order.
std::vector<unsigned> capturePlanColors(TPMXDataSource &ds);

struct PrintFixture {
    // Loads the example plan (or keeps the built-in one when `storage` is
    // empty) and makes the component on it, printing the table and the
    // chart, with a settings file of its own (empty, in a temporary folder:
    // settingsFile), so that no test reads or writes the program folder's.
    explicit PrintFixture(const QString &storage = examplePlanStorage());
    ~PrintFixture();

    // Prints on `printer`, made a PDF file printer, plain pages: the chart at
    // 100 %, not fitted, with no title, no frame, a white background and
    // empty boxes.
    void usePlainPages(QPrinter &printer);

    QTemporaryDir settingsDir;
    QString settingsFile;
    std::unique_ptr<TPMXDataSource> ds;
    std::unique_ptr<TQiBPrintPreview> pp;
};
