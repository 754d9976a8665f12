/*
 * Keeps a date and time as one number, the day in the whole part and the time in the fraction, and
 * shows it as text. Setting the date also formats it, and the column type's NoTime decides whether
 * the time is included, so the type must be attached before the date is set. An edit splits the
 * number for a date picker and a time picker, and finishing joins the parts again. Before the
 * epoch the fraction counts away from zero, and the splitting and joining code keeps to that.
 */
#include "pmxTreeDateTimeCell.h"

#include <QDateTime>

#include <cmath>

#include "Conversions.h"

using namespace tarveno;

// Goes through the calendar and clock parts, so no time zone offset is applied to the value.
QDateTime pmxToQDateTime(TDateTime dt)
{
    int y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDate(dt, y, m, d);
    DecodeTime(dt, h, mi, s, ms);
    return QDateTime(QDate(y, m, d), QTime(h, mi, s, ms));
}

TDateTime pmxFromQDateTime(const QDateTime &dt)
{
    TDateTime day = 0;
    TDateTime time = 0;
    const QDate date = dt.date();
    const QTime t = dt.time();
    // A date that cannot be encoded, such as that of an invalid QDateTime, gives 0, which is also
    // the value of the epoch day itself.
    if (!TryEncodeDate(date.year(), date.month(), date.day(), day))
        return 0;
    TryEncodeTime(t.hour(), t.minute(), t.second(), t.msec(), time);
    // Before the epoch the time part counts away from zero as well.
    return day < 0 ? day - time : day + time;
}

namespace {

// The day of `dt` and its time of day (a positive fraction).
void splitDateTime(TDateTime dt, TDateTime &day, TDateTime &time)
{
    // Trunc cuts towards zero, so -1.25 splits into day -1 and time 0.25, which is 06:00 on that
    // day and not 18:00 on the day before.
    day = TDateTime(Trunc(dt));
    time = std::fabs(Frac(dt));
}

// Reverses splitDateTime: day -1 and time 0.25 give -1.25, where plain addition would give -0.75.
// A value between -1 and 0 has day 0 and comes back positive, -0.25 as 0.25.
TDateTime joinDateTime(TDateTime day, TDateTime time)
{
    return day < 0 ? day - time : day + time;
}

} // namespace

// ---------------------------------------------------------------------------
// TPMXTreeDateTimeCell

PMX_PUBLISHED(TPMXTreeDateTimeCell, TPMXTreeCell,
              pmxProperty("Date", &TPMXTreeDateTimeCell::Date, &TPMXTreeDateTimeCell::SetDate),
              pmxProperty("NoTime", &TPMXTreeDateTimeCell::NoTime))

TPMXTreeDateTimeCell::TPMXTreeDateTimeCell() = default;
TPMXTreeDateTimeCell::~TPMXTreeDateTimeCell() = default;

std::unique_ptr<TPMXObjectEditorIntf> TPMXTreeDateTimeCell::DefaultEditor() const
{
    return std::make_unique<TPMXTreeDateTimeCellEditor>();
}

TClassPMXTreeCellType TPMXTreeDateTimeCell::DataTypeClass() const
{
    return pmxTreeCellTypeClass<TPMXTreeDateTimeCellType>();
}

TPMXTreeDateTimeCellType *TPMXTreeDateTimeCell::dateTimeType() const
{
    // Null when the cell has no type or one of another kind; callers have to test for it.
    return dynamic_cast<TPMXTreeDateTimeCellType *>(FDataType);
}

bool TPMXTreeDateTimeCell::NoTime() const
{
    TPMXTreeDateTimeCellType *t = dateTimeType();
    return !t || t->NoTime();
}

QString TPMXTreeDateTimeCell::DateFormat()
{
    // The window's short date (the format settings), as every date text of
    // the controls.
    return FormatSettings().ShortDateFormat;
}

QString TPMXTreeDateTimeCell::TimeFormat()
{
    // "nn" stands for minutes, as "mm" is the month in these formats. Seconds are kept in the
    // value but not shown.
    return QStringLiteral("hh:nn");
}

// With the short date "dd.mm.yyyy", 45292.75 shows as "01.01.2024 18:00", or as "01.01.2024" with
// NoTime. The text is made only here: switching NoTime on the type just sets its flag, so a cell
// keeps its old text until its date is set again.
void TPMXTreeDateTimeCell::SetDate(TDateTime Value)
{
    FDate = Value;
    const QString format = NoTime() ? DateFormat() : DateFormat() + QLatin1Char(' ') + TimeFormat();
    SetText(FormatDateTime(format, Value, FormatSettings()));
}

bool TPMXTreeDateTimeCell::lessThan(TPMXTreeCell *cell)
{
    auto *other = dynamic_cast<TPMXTreeDateTimeCell *>(cell);
    if (!other)
        return true;
    if (FDate != other->FDate)
        return FDate < other->FDate;
    // Two cells with equal dates still get a fixed order, and a cell is not less than itself.
    // std::less is used because a plain < on unrelated pointers has no guaranteed order.
    return std::less<const TPMXTreeCell *>()(this, other);
}

void TPMXTreeDateTimeCell::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    saveCommon(TPMXTreeDateTimeCellPersistence::typeId(), objID, ds, factory);
    // The text is not written here, since readValues makes it again from the date.
    ds.setRealProperty(objID, QStringLiteral("date"), FDate);
}

// ---------------------------------------------------------------------------
// TPMXTreeDateTimeCellType

PMX_PUBLISHED(TPMXTreeDateTimeCellType, TPMXTreeCellType,
              pmxProperty("NoTime", &TPMXTreeDateTimeCellType::NoTime, &TPMXTreeDateTimeCellType::setNoTime))

TPMXTreeDateTimeCellType::TPMXTreeDateTimeCellType() = default;

std::unique_ptr<TPMXEditorControl> TPMXTreeDateTimeCellType::createControl(TPMXEditorFactory &factory) const
{
    return factory.createEditor(TPMXEditorRequest{ekDateTime});
}

TPMXTreeDateTimeCellType::~TPMXTreeDateTimeCellType() = default;

TClassPMXTreeCell TPMXTreeDateTimeCellType::TreeCellClass() const
{
    return pmxTreeCellClass<TPMXTreeDateTimeCell>();
}

void TPMXTreeDateTimeCellType::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXTreeDateTimeCellTypePersistence::typeId());
    // Written for False as well as True: a missing key is read as True, although a new type starts
    // with False.
    ds.setBoolProperty(objID, QStringLiteral("noTime"), FNoTime);
}

QDateTimeEdit *TPMXTreeDateTimeCellType::DateEditor() const
{
    TPMXEditorControl *control = editorControl();
    return control ? control->dateEdit() : nullptr;
}

QDateTimeEdit *TPMXTreeDateTimeCellType::TimeEditor() const
{
    TPMXEditorControl *control = editorControl();
    return control ? control->timeEdit() : nullptr;
}

// ---------------------------------------------------------------------------
// TPMXTreeDateTimeCellEditor

std::unique_ptr<TPMXOperation> TPMXTreeDateTimeCellEditor::edit(TPMXPublishedObject *obj)
{
    std::unique_ptr<TPMXOperation> op = TPMXTreeCellEditor::edit(obj);
    if (!Cell || !Cell->Edited())
        return op;
    TPMXTreeDateTimeCell *cell = this->cell();
    TPMXTreeDateTimeCellType *type = cellType();
    TPMXEditorControl *control = cell && type ? type->editorControl() : nullptr;
    // Both pickers must exist even when NoTime hides one, because the value set below has parts
    // for each.
    if (!control || !control->dateEdit() || !control->timeEdit())
        return op;
    TPMXEditorValue value;
    value.NoTime = type->NoTime();
    // The pickers show what the cell shows.
    value.DateFormat = TPMXTreeDateTimeCell::DateFormat();
    value.TimeFormat = TPMXTreeDateTimeCell::TimeFormat();
    // The time is passed on even with NoTime, though only the date can then be edited.
    splitDateTime(cell->Date(), value.Date, value.Time);
    value.Look = pmxCellLook(Cell);
    // The pickers shown decide which are watched.
    control->setValue(value);
    watchedControl();
    control->focus();
    return op;
}

std::unique_ptr<TPMXOperation> TPMXTreeDateTimeCellEditor::FinishEditing()
{
    TPMXTreeDateTimeCell *cell = this->cell();
    TPMXTreeDateTimeCellType *type = cellType();
    // Uses only a control that already exists; with none there is no entry to read, and the cell
    // keeps its date.
    TPMXEditorControl *control = type ? type->existingControl() : nullptr;
    if (cell && control && control->dateEdit() && control->timeEdit()) {
        TDateTime day = 0;
        TDateTime timeOfDay = 0;
        // The cell's own time is the starting point, so with NoTime a change of day keeps the
        // hidden time: 45292.75 moved to the next day becomes 45293.75, still 18:00. The day is
        // replaced by the entered one in both cases.
        splitDateTime(cell->Date(), day, timeOfDay);
        const TPMXEditorValue entered = control->value();
        day = entered.Date;
        if (!type->NoTime())
            timeOfDay = entered.Time;
        cell->SetDate(joinDateTime(day, timeOfDay));
    }
    return TPMXTreeCellEditor::FinishEditing();
}

// ---------------------------------------------------------------------------
// Persistence

void TPMXTreeDateTimeCellPersistence::readValues(TPMXTreeDateTimeCell &cell, const QString &objID, IPMXMedia &ds,
                                                 TPMXEntityFactory &factory)
{
    // The type first: its NoTime decides the text. The factory answers the
    // same instance when the common reader asks for it again.
    auto *type = loadChildAs<TPMXTreeCellType>(QStringLiteral("dataType"), ds, factory, &cell);
    // The row and column settings are passed back as they are; only the type changes. It has to be
    // in place before SetDate, which looks up NoTime through it.
    cell.setLoadedParts(cell.RowSettings(), cell.ColSettings(), type);
    const double date = ds.readDate(objID, QStringLiteral("date"), 0);
    cell.SetDate(date);
}

std::unique_ptr<TPMXGanttObject> TPMXTreeDateTimeCellTypePersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                            TPMXEntityFactory &)
{
    auto type = std::make_unique<TPMXTreeDateTimeCellType>();
    // A stored type without the key shows dates only.
    bool noTime = true;
    ds.getBoolProperty(objID, QStringLiteral("noTime"), true, noTime);
    type->setNoTime(noTime);
    return type;
}

PMX_DEFINE_PERSISTENCE(TPMXTreeDateTimeCellPersistence)
PMX_DEFINE_PERSISTENCE(TPMXTreeDateTimeCellTypePersistence)
