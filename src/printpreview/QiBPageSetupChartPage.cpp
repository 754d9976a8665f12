/*
 * Edits which part of the plan is printed and how the chart is split, labelled and accompanied by
 * table columns. populateColumns has to run before read, because it builds the column list and the
 * matching widths that read and write index by list position. While read fills the controls,
 * FFilling holds back the week box's handler. Fields that may show less than the option holds
 * remember the option's own value, so that write can return it for an unedited field. The scaling
 * options leave through writeScaling, the others through write.
 */
#include "QiBPageSetupChartPage.h"

#include "QiBCommonDefs.h"
#include "QiBPrintContext.h"
#include "QiBPrintOptions.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxSpin.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace tarveno;

using QiBPageSetup::caption;

namespace {

// An invalid QDate gives no encodable day, and Date() is then returned in its place, so the caller
// always has a value to store.
TDateTime fromQDate(const QDate &d)
{
    TDateTime t = 0.0;
    return TryEncodeDate(d.year(), d.month(), d.day(), t) ? t : Date();
}

// Keeps only the day. A value at noon and one at midnight of the same day give the same QDate, so
// the time of day cannot be recovered from the field.
QDate toQDate(TDateTime t)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(t, y, m, d);
    return QDate(y, m, d);
}

// Passes the number through the control's own CheckValue, so write stores what the control accepts
// and not the bare Value().
int limitedValue(const TpmxSpinEdit *e)
{
    return e->CheckValue(e->Value());
}

// The column at that position of the list is repeated on every page.
void selectColumn(TQiBPrintOptions &o, int position)
{
    // The position counts the listed columns and must be below the size of TableColumnWidths,
    // which both callers test first. Widths add up over the calls, so callers zero
    // DisplayColumnsWidth and clear selectedColumns beforehand. With widths 79, 99 and 119,
    // choosing positions 0 and 2 gives 198.
    o.selectedColumns.push_back(position);
    o.SetDisplayColumnsWidth(o.DisplayColumnsWidth() + o.TableColumnWidths[std::size_t(position)]);
}

} // namespace

TQiBPageSetupChartPage::TQiBPageSetupChartPage(const TQiBPageSetupContext &context, QWidget *parent)
    : TQiBPageSetupPage(context, parent)
{
    using QiBPageSetup::spin;
    auto *l = new QGridLayout(this);

    gbTimeRange = new QGroupBox(QStringLiteral("Zeitbereich"), this);
    auto *tr = new QVBoxLayout(gbTimeRange);
    auto *radios = new QHBoxLayout;
    GOManualTR = new QRadioButton(QStringLiteral("Auswahl"), gbTimeRange);
    GOAutoTR = new QRadioButton(QStringLiteral("Alles"), gbTimeRange);
    // Set before the signals are connected, so no handler runs; hiding gbManualTR below makes the
    // groups agree with this choice.
    GOAutoTR->setChecked(true);
    radios->addWidget(GOManualTR);
    radios->addWidget(GOAutoTR);
    tr->addLayout(radios);
    gbManualTR = new QGroupBox(QStringLiteral("Zeitbereich"), gbTimeRange);
    auto *ml = new QGridLayout(gbManualTR);
    GOStartDate = new QDateEdit(gbManualTR);
    GOEndDate = new QDateEdit(gbManualTR);
    GOStartDate->setCalendarPopup(true);
    GOEndDate->setCalendarPopup(true);
    FStartLabel = new QLabel(QStringLiteral("Start"), gbManualTR);
    FEndLabel = new QLabel(QStringLiteral("Ende"), gbManualTR);
    ml->addWidget(FStartLabel, 0, 0);
    ml->addWidget(GOStartDate, 0, 1);
    ml->addWidget(FEndLabel, 1, 0);
    ml->addWidget(GOEndDate, 1, 1);
    gbAutoTR = new QGroupBox(QStringLiteral("Zusätzliche Tage anzeigen"), gbTimeRange);
    auto *al = new QGridLayout(gbAutoTR);
    GOLeftOffset = spin(0, 100, gbAutoTR);
    GORightOffset = spin(0, 100, gbAutoTR);
    GOLeftOffset->SetValue(1);
    GORightOffset->SetValue(1);
    FLeftLabel = new QLabel(QStringLiteral("Links"), gbAutoTR);
    FRightLabel = new QLabel(QStringLiteral("Rechts"), gbAutoTR);
    FLeftDaysLabel = new QLabel(QStringLiteral("Tage(e)"), gbAutoTR);
    FRightDaysLabel = new QLabel(QStringLiteral("Tage(e)"), gbAutoTR);
    al->addWidget(FLeftLabel, 0, 0);
    al->addWidget(GOLeftOffset, 0, 1);
    al->addWidget(FLeftDaysLabel, 0, 2);
    al->addWidget(FRightLabel, 1, 0);
    al->addWidget(GORightOffset, 1, 1);
    al->addWidget(FRightDaysLabel, 1, 2);
    gbManualTR->setVisible(false);
    tr->addWidget(gbManualTR);
    tr->addWidget(gbAutoTR);
    l->addWidget(gbTimeRange, 0, 0);
    // A change of range toggles both radio buttons, one off and one on. Only the one going on
    // acts, so each change switches the groups once.
    connect(GOManualTR, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            GOManualTRClick();
    });
    connect(GOAutoTR, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            GOAutoTRClick();
    });

    auto *checks = new QVBoxLayout;
    cbFitWeeks = new QCheckBox(QStringLiteral("Jede Kalenderwoche auf eine neue Seite drucken."), this);
    cbTimeScaleUnder = new QCheckBox(QStringLiteral("Zeitskala auch unterhalb des Diagramms drucken."), this);
    cbPrintLegend = new QCheckBox(QStringLiteral("Legende drucken"), this);
    checks->addWidget(cbFitWeeks);
    checks->addWidget(cbTimeScaleUnder);
    checks->addWidget(cbPrintLegend);
    l->addLayout(checks, 1, 0);
    // Without the FFilling test, a week box that read switches off would run cbFitWeeksClick and
    // clear the column-split box just set from ColumnBreak.
    connect(cbFitWeeks, &QCheckBox::toggled, this, [this] {
        if (!FFilling)
            cbFitWeeksClick();
    });

    gbBarText = new QGroupBox(QStringLiteral("Balkenbeschriftung"), this);
    auto *bl = new QVBoxLayout(gbBarText);
    GOBTPrint = new QCheckBox(QStringLiteral("Balkenbeschriftung drucken"), gbBarText);
    gbBTPos = new QGroupBox(gbBarText);
    auto *pl = new QGridLayout(gbBTPos);
    cbBTLeft = new QCheckBox(QStringLiteral("Links"), gbBTPos);
    cbBTTop = new QCheckBox(QStringLiteral("Oben"), gbBTPos);
    cbBTCenter = new QCheckBox(QStringLiteral("Zentral"), gbBTPos);
    cbBTBottom = new QCheckBox(QStringLiteral("Unten"), gbBTPos);
    cbBTRight = new QCheckBox(QStringLiteral("Rechts"), gbBTPos);
    // A grid of three by three places the boxes as a cross, each where its text would stand around
    // the bar in the centre.
    pl->addWidget(cbBTTop, 0, 1);
    pl->addWidget(cbBTLeft, 1, 0);
    pl->addWidget(cbBTCenter, 1, 1);
    pl->addWidget(cbBTRight, 1, 2);
    pl->addWidget(cbBTBottom, 2, 1);
    GOConnectionsPrint = new QCheckBox(QStringLiteral("Verknüpfungen drucken"), gbBarText);
    // Stays hidden until read meets the embedding program that offers this choice. Its checked
    // state is read and written even while it is hidden.
    GOConnectionsPrint->setVisible(false);
    bl->addWidget(GOBTPrint);
    bl->addWidget(gbBTPos);
    bl->addWidget(GOConnectionsPrint);
    l->addWidget(gbBarText, 2, 0);
    // The positions follow the print box when the user clicks it.
    connect(GOBTPrint, &QCheckBox::clicked, this, [this] { GOBTPrintPropertiesChange(); });

    gbPagination = new QGroupBox(QStringLiteral("Seitenumbruch"), this);
    auto *ql = new QVBoxLayout(gbPagination);
    GORowSplit = new QCheckBox(QStringLiteral("Umbruch innerhalb eines Vorgangs vermeiden"), gbPagination);
    GOColumnSplit = new QCheckBox(QStringLiteral("Umbruch innerhalb einer Spalte vermeiden"), gbPagination);
    ql->addWidget(GORowSplit);
    ql->addWidget(GOColumnSplit);
    l->addWidget(gbPagination, 3, 0);

    gbColumns = new QGroupBox(QStringLiteral("Spalte auf jeder Seite anzeigen."), this);
    auto *cl = new QVBoxLayout(gbColumns);
    clbColumns = new QListWidget(gbColumns);
    cl->addWidget(clbColumns);
    // Spans the four rows of the left column, so the list stands beside all the other groups.
    l->addWidget(gbColumns, 0, 1, 4, 1);
}

TQiBPageSetupChartPage::~TQiBPageSetupChartPage() = default;

void TQiBPageSetupChartPage::localize()
{
    gbTimeRange->setTitle(caption("pp_ps_timerange", "Zeitbereich"));
    GOManualTR->setText(caption("pp_ps_selection", "Auswahl"));
    GOAutoTR->setText(caption("pp_ps_auto", "Alles"));
    gbManualTR->setTitle(caption("pp_ps_timerange", "Zeitbereich"));
    gbAutoTR->setTitle(caption("pp_ps_additionaldays", "Zusätzliche Tage anzeigen"));
    FStartLabel->setText(caption("pp_ps_timerange_start", "Start"));
    FEndLabel->setText(caption("pp_ps_timerange_end", "Ende"));
    FLeftLabel->setText(caption("pp_mi_left", "Links"));
    FRightLabel->setText(caption("pp_mi_right", "Rechts"));
    FLeftDaysLabel->setText(caption("pp_mi_days", "Tage(e)"));
    FRightDaysLabel->setText(caption("pp_mi_days", "Tage(e)"));
    cbFitWeeks->setText(caption("pp_ps_calendric_week", "Jede Kalenderwoche auf eine neue Seite drucken."));
    cbTimeScaleUnder->setText(caption("pp_ps_timescale_under", "Zeitskala auch unterhalb des Diagramms drucken."));
    cbPrintLegend->setText(QiBCommonDefs::LocalizedText("pp_ps_printlegend", QStringLiteral("Legende drucken"),
                                                        QStringLiteral("Print the legend"),
                                                        QStringLiteral("Imprimer la légende")));
    gbColumns->setTitle(caption("pp_ps_coloneachpage", "Spalte auf jeder Seite anzeigen."));
    gbBarText->setTitle(caption("pp_bc_barcaption", "Balkenbeschriftung"));
    GOBTPrint->setText(caption("pp_bc_printbarcaption", "Balkenbeschriftung drucken"));
    cbBTLeft->setText(caption("pp_mi_left", "Links"));
    cbBTRight->setText(caption("pp_mi_right", "Rechts"));
    cbBTTop->setText(caption("pp_mi_top", "Oben"));
    cbBTCenter->setText(caption("pp_mi_center", "Zentral"));
    cbBTBottom->setText(caption("pp_mi_bottom", "Unten"));
    gbPagination->setTitle(caption("pp_ps_pagination", "Seitenumbruch"));
    GOConnectionsPrint->setText(caption("pp_ps_printconnections", "Verknüpfungen drucken"));
    GORowSplit->setText(caption("pp_ps_nobreakonrow", "Umbruch innerhalb eines Vorgangs vermeiden"));
    GOColumnSplit->setText(caption("pp_ps_nobreakoncolumn", "Umbruch innerhalb einer Spalte vermeiden"));
}

// Only visible header cells get an entry, so a list position is an index into TableColumnWidths
// and not a header cell number. If the second of three cells is hidden, the third is at position
// 1. Each call makes new unchecked items, so earlier ticks are lost until read sets them again.
void TQiBPageSetupChartPage::populateColumns(TQiBPrintOptions &o)
{
    clbColumns->clear();
    o.TableWidth = 0;
    o.TableColumnWidths.clear();
    TPMXTreeGrid *tree = m_context.PrintPreview ? m_context.PrintPreview->tree() : nullptr;
    TPMXTreeHeader *h = tree ? tree->header() : nullptr;
    // Without a tree or header the list and the widths stay empty and TableWidth stays 0, so read
    // and write then select no columns.
    if (!h)
        return;
    for (int i = 0; i < h->countCells(); ++i) {
        TPMXTreeHeaderCell *c = h->getHeaderCell(i);
        if (!c || !c->visible())
            continue;
        // The single width is one less than the cell's, while the total counts the full cell.
        // Cells of 80 and 120 give the widths 79 and 119, but a TableWidth of 200.
        o.TableColumnWidths.push_back(c->getWidth() - 1);
        o.TableWidth += c->getWidth();
        auto *item = new QListWidgetItem(c->title(), clbColumns);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// Needs a PrintPreview, which is dereferenced at once; the dialog does not call this without one.
// It also changes the options, as it rebuilds selectedColumns and DisplayColumnsWidth from the
// current list.
void TQiBPageSetupChartPage::read(TQiBPrintOptions &o)
{
    TQiBPrintContext &pp = *m_context.PrintPreview;
    FFilling = true;
    GORowSplit->setChecked(o.PageBreak());
    GOColumnSplit->setChecked(o.ColumnBreak());
    // The two buttons share a parent and exclude each other, and Qt ignores unchecking the checked
    // one. The call that passes true therefore makes the switch, whichever of the two it is.
    GOManualTR->setChecked(!o.TimeRangeAuto());
    GOAutoTR->setChecked(o.TimeRangeAuto());
    // Called directly because a button that already has the right state emits no signal, and the
    // visible group must still match the option.
    if (o.TimeRangeAuto())
        GOAutoTRClick();
    else
        GOManualTRClick();
    GOStartDate->setDate(toQDate(o.StartDate()));
    GOEndDate->setDate(toQDate(o.EndDate()));
    GOLeftOffset->SetValue(o.TimeRangeLeftOffset());
    GORightOffset->SetValue(o.TimeRangeRightOffset());
    // The shown values are taken back from the controls after setting them, so an edit is judged
    // against what the field really displays. A start at noon shows as its day alone; if that day
    // is left as it is, write returns the start with its noon.
    FShownStart.read(GOStartDate->date(), o.StartDate());
    FShownEnd.read(GOEndDate->date(), o.EndDate());
    FShownLeftOffset.read(GOLeftOffset->Value(), o.TimeRangeLeftOffset());
    FShownRightOffset.read(GORightOffset->Value(), o.TimeRangeRightOffset());
    GOBTPrint->setChecked(o.PrintBarText());
    // setChecked does not emit clicked, the signal this handler is connected to, so the places are
    // enabled or disabled here.
    GOBTPrintPropertiesChange();
    GOConnectionsPrint->setChecked(o.PrintConnections());
    cbBTLeft->setChecked(o.PrintBarTextLeft());
    cbBTRight->setChecked(o.PrintBarTextRight());
    cbBTTop->setChecked(o.PrintBarTextTop());
    cbBTBottom->setChecked(o.PrintBarTextBottom());
    cbBTCenter->setChecked(o.PrintBarTextCenter());
    cbFitWeeks->setChecked(o.FitWeeks());
    cbTimeScaleUnder->setChecked(o.PrintTimeScaleUnder());
    cbPrintLegend->setChecked(o.PrintLegend());
    TPMXGanttDocument *doc = pp.document();
    TPMXDocumentCalendar *cal = doc ? doc->calendar() : nullptr;
    // In a Gantt view whose calendar is not in days, the week box is cleared and locked, and a
    // later write then stores FitWeeks as false. The other branch unlocks it again, since the page
    // can be read more than once.
    if (pp.isGantt() && cal && cal->getTimeMode() != tmDay) {
        cbFitWeeks->setChecked(false);
        cbFitWeeks->setEnabled(false);
    } else {
        cbFitWeeks->setEnabled(true);
    }
    // One week per page needs the breaks between time columns.
    if (cbFitWeeks->isChecked())
        GOColumnSplit->setChecked(true);
    // cbFitWeeksClick is held back during filling, so the lock is set here. Unlike that handler,
    // this leaves the box as ColumnBreak set it when the weeks are off.
    GOColumnSplit->setEnabled(!cbFitWeeks->isChecked());

    // The repeated table columns, by title.
    o.SetDisplayColumnsWidth(0);
    // Both totals start afresh, because selectColumn only adds to them; a second read would
    // otherwise count the same columns twice.
    o.selectedColumns.clear();
    if (o.PrintTable()) {
        for (int position = 0; position < clbColumns->count(); ++position) {
            QListWidgetItem *item = clbColumns->item(position);
            // Matching goes by title, so two columns with the same title are both ticked. A name
            // in DisplayColumns without a visible column finds no item and is gone once write
            // rebuilds the names from the list.
            if (o.DisplayColumns().contains(item->text()) && position < int(o.TableColumnWidths.size())) {
                item->setCheckState(Qt::Checked);
                selectColumn(o, position);
            }
        }
    }

    // The embedding program's own captions.
    if (pp.SpecialProgramOptions() == poZentoman) {
        // Replaces the title that localize sets, so localize has to run before read, as it does
        // when the dialog is shown.
        gbBarText->setTitle(QStringLiteral("Balkenbeschriftungen / Verknüpfungen"));
        GOConnectionsPrint->setVisible(true);
    }
    FFilling = false;
}

// Kept apart from write so that the dialog can store these three directly after the paper page.
void TQiBPageSetupChartPage::writeScaling(TQiBPrintOptions &o) const
{
    o.SetFitWeeks(cbFitWeeks->isChecked());
    o.SetPrintTimeScaleUnder(cbTimeScaleUnder->isChecked());
    o.SetPrintLegend(cbPrintLegend->isChecked());
}

void TQiBPageSetupChartPage::write(TQiBPrintOptions &o) const
{
    o.SetPageBreak(GORowSplit->isChecked());
    o.SetColumnBreak(GOColumnSplit->isChecked());
    o.SetTimeRangeAuto(GOAutoTR->isChecked());
    // Only the range in use is stored. With the whole plan chosen, the start and end dates in the
    // options stay as they were, and with a chosen range the two offsets do.
    if (GOAutoTR->isChecked()) {
        o.SetTimeRangeLeftOffset(FShownLeftOffset.written(limitedValue(GOLeftOffset), limitedValue(GOLeftOffset)));
        o.SetTimeRangeRightOffset(
            FShownRightOffset.written(limitedValue(GORightOffset), limitedValue(GORightOffset)));
    } else {
        // The first argument is the day now shown, to be compared with the one read; the second is
        // what to store if it differs. An edited day is stored without a time of day.
        o.SetStartDate(FShownStart.written(GOStartDate->date(), fromQDate(GOStartDate->date())));
        o.SetEndDate(FShownEnd.written(GOEndDate->date(), fromQDate(GOEndDate->date())));
    }
    o.SetPrintBarText(GOBTPrint->isChecked());
    o.SetPrintConnections(GOConnectionsPrint->isChecked());
    o.SetPrintBarTextLeft(cbBTLeft->isChecked());
    o.SetPrintBarTextRight(cbBTRight->isChecked());
    o.SetPrintBarTextTop(cbBTTop->isChecked());
    o.SetPrintBarTextBottom(cbBTBottom->isChecked());
    o.SetPrintBarTextCenter(cbBTCenter->isChecked());
    // The three column settings are rebuilt together, so names, positions and total width describe
    // the same columns. Without PrintTable they end up empty and zero, and the names chosen
    // earlier are not kept.
    o.DisplayColumns().clear();
    o.SetDisplayColumnsWidth(0);
    o.selectedColumns.clear();
    if (o.PrintTable()) {
        for (int position = 0; position < clbColumns->count(); ++position) {
            QListWidgetItem *item = clbColumns->item(position);
            // A position without a stored width is skipped even if ticked, as selectColumn would
            // index past the end of the widths.
            if (item->checkState() != Qt::Checked || position >= int(o.TableColumnWidths.size()))
                continue;
            o.DisplayColumns().append(item->text());
            selectColumn(o, position);
        }
    }
}

// Runs from the toggled signal and directly from read, and does no harm when repeated. The hidden
// group keeps its numbers, so changing to the dates and back loses no entry.
void TQiBPageSetupChartPage::GOManualTRClick()
{
    GOAutoTR->setChecked(false);
    gbAutoTR->setVisible(false);
    gbManualTR->setVisible(true);
}

void TQiBPageSetupChartPage::GOAutoTRClick()
{
    GOManualTR->setChecked(false);
    gbManualTR->setVisible(false);
    gbAutoTR->setVisible(true);
}

// Only enabling changes, not the ticks. The five places are thus still written as they stand when
// bar texts are not printed, and are there again when printing is switched back on.
void TQiBPageSetupChartPage::GOBTPrintPropertiesChange()
{
    const bool on = GOBTPrint->isChecked();
    gbBTPos->setEnabled(on);
    for (QCheckBox *b : {cbBTLeft, cbBTTop, cbBTCenter, cbBTBottom, cbBTRight})
        b->setEnabled(on);
}

// Unticking the week box also clears the column split. A split chosen before the weeks were ticked
// is not remembered and has to be ticked again.
void TQiBPageSetupChartPage::cbFitWeeksClick()
{
    GOColumnSplit->setChecked(cbFitWeeks->isChecked());
    GOColumnSplit->setEnabled(!cbFitWeeks->isChecked());
}
