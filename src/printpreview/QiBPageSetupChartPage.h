#pragma once

#include "tarveno_export.h"
// The chart page of the page-setup dialog: the printed time range (chosen,
// or the whole plan with days added on either side), one calendar week per
// page, the time scale below the chart, the legend, the bar texts and their
// places, the connections, the page breaks, and the table columns repeated
// on every page.
//
// READS from the options: populateColumns takes the tree's visible columns
// into TableColumnWidths and TableWidth; read takes PageBreak, ColumnBreak,
// TimeRangeAuto, StartDate, EndDate, TimeRangeLeftOffset,
// TimeRangeRightOffset, PrintBarText and its five places, PrintConnections,
// FitWeeks (off, and not to be chosen, while the calendar of a Gantt view
// is not in days), PrintTimeScaleUnder and PrintLegend, and with PrintTable
// sets DisplayColumnsWidth and selectedColumns from the columns
// DisplayColumns names.
// WRITES: writeScaling FitWeeks, PrintTimeScaleUnder and PrintLegend (which
// the dialog writes beside FitToPage, which FitWeeks excludes); write, in
// this order, PageBreak, ColumnBreak, TimeRangeAuto, then the offsets (whole
// plan) or the dates (chosen range), PrintBarText, PrintConnections, the
// five places, and last DisplayColumns, DisplayColumnsWidth and
// selectedColumns (the checked columns, with PrintTable only).
// EMITS nothing: the dialog reads the page on OK.
//
// User-interface thread only.

#include "DateTime.h"
#include "QiBPageSetupPage.h"

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QListWidget;
class QRadioButton;
class TpmxSpinEdit;

// The page's controls, by the names the dialog gives them too.
struct TARVENO_EXPORT TQiBPageSetupChartControls {
    QGroupBox *gbTimeRange = nullptr;
    QRadioButton *GOManualTR = nullptr;
    QRadioButton *GOAutoTR = nullptr;
    QGroupBox *gbManualTR = nullptr;
    QDateEdit *GOStartDate = nullptr;
    QDateEdit *GOEndDate = nullptr;
    QGroupBox *gbAutoTR = nullptr;
    TpmxSpinEdit *GOLeftOffset = nullptr;
    TpmxSpinEdit *GORightOffset = nullptr;
    QCheckBox *cbFitWeeks = nullptr;
    QCheckBox *cbTimeScaleUnder = nullptr;
    QCheckBox *cbPrintLegend = nullptr;
    QGroupBox *gbBarText = nullptr;
    QCheckBox *GOBTPrint = nullptr;
    QGroupBox *gbBTPos = nullptr;
    QCheckBox *cbBTLeft = nullptr;
    QCheckBox *cbBTTop = nullptr;
    QCheckBox *cbBTCenter = nullptr;
    QCheckBox *cbBTBottom = nullptr;
    QCheckBox *cbBTRight = nullptr;
    QCheckBox *GOConnectionsPrint = nullptr;
    QGroupBox *gbPagination = nullptr;
    QCheckBox *GORowSplit = nullptr;
    QCheckBox *GOColumnSplit = nullptr;
    QGroupBox *gbColumns = nullptr;
    QListWidget *clbColumns = nullptr;
};

class TARVENO_EXPORT TQiBPageSetupChartPage : public TQiBPageSetupPage, public TQiBPageSetupChartControls {
    Q_OBJECT
public:
    explicit TQiBPageSetupChartPage(const TQiBPageSetupContext &context, QWidget *parent = nullptr);
    ~TQiBPageSetupChartPage() override;

    void localize() override;
    // The tree's visible columns into the list, unchecked, and their widths
    // into the options.
    void populateColumns(TQiBPrintOptions &o);
    void read(TQiBPrintOptions &o) override;
    void writeScaling(TQiBPrintOptions &o) const;
    void write(TQiBPrintOptions &o) const override;

    void GOManualTRClick();
    void GOAutoTRClick();
    // The places of the bar texts are enabled exactly while they are
    // printed.
    void GOBTPrintPropertiesChange();
    // One week per page needs the breaks between time columns: the
    // column-split box follows the week box and is fixed while it is on.
    void cbFitWeeksClick();

private:
    QLabel *FStartLabel = nullptr;
    QLabel *FEndLabel = nullptr;
    QLabel *FLeftLabel = nullptr;
    QLabel *FRightLabel = nullptr;
    QLabel *FLeftDaysLabel = nullptr;
    QLabel *FRightDaysLabel = nullptr;
    TQiBShownValue<QDate, tarveno::TDateTime> FShownStart;
    TQiBShownValue<QDate, tarveno::TDateTime> FShownEnd;
    TQiBShownValue<int, int> FShownLeftOffset;
    TQiBShownValue<int, int> FShownRightOffset;
};
