#pragma once

#include "tarveno_export.h"
// The date-and-time column. A cell holds a TDateTime and shows it in the
// format settings' short date ("dd.mm.yyyy" in German), followed by the time
// as "hh:nn" when the column's type has NoTime off. The control is a panel
// holding a date picker and a time picker, which show the cell's formats;
// with NoTime only the date picker shows (the whole panel), otherwise the
// time picker takes the right half. A column too narrow for the pickers'
// texts opens the panel wider than the cell.
//
// Type ids: "Tree Date Time Cell" (cell, key "date"), "Date Time Type"
// (type, key "noTime", read with the default True; a new type has NoTime
// False). The type sorts; cells compare by date.
//
// Enter and Esc in a picker end editing; leaving the panel does too, moving
// between the two pickers does not.

#include "DateTime.h"
#include "pmxTreeCell.h"
#include "pmxCellEditorOf.h"

class QDateTimeEdit;

class TPMXTreeDateTimeCellType;

// Published: "Date" (through SetDate), "NoTime" (read only).
class TARVENO_EXPORT TPMXTreeDateTimeCell : public TPMXTreeCell {
    PMX_CLASS(TPMXTreeDateTimeCell)
public:
    TPMXTreeDateTimeCell();
    ~TPMXTreeDateTimeCell() override;

    std::unique_ptr<TPMXObjectEditorIntf> DefaultEditor() const override;
    TClassPMXTreeCellType DataTypeClass() const override;
    // True for a cell of another kind; else the earlier date, equal dates
    // by address.
    bool lessThan(TPMXTreeCell *cell) override;
    // The common keys, then "date".
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    tarveno::TDateTime Date() const { return FDate; }
    // Stores the date and sets the text: DateFormat, then a blank and
    // TimeFormat unless the type has NoTime (without a type the date only).
    void SetDate(tarveno::TDateTime Value);
    // The formats of the text (FormatDateTime's letters), which the editor
    // shows too: the format settings' short date, and hours and minutes.
    static QString DateFormat();
    static QString TimeFormat();
    // The type's NoTime; True without a date-time type.
    bool NoTime() const;
    TPMXTreeDateTimeCellType *dateTimeType() const;

private:
    tarveno::TDateTime FDate = 0;
};

// Published: "NoTime".
class TARVENO_EXPORT TPMXTreeDateTimeCellType : public TPMXTreeCellType {
    PMX_CLASS(TPMXTreeDateTimeCellType)
public:
    // NoTime False; a hidden panel without parent as the control, once it
    // is asked for, holding a hidden date picker and a hidden time picker.
    TPMXTreeDateTimeCellType();
    ~TPMXTreeDateTimeCellType() override;

    TClassPMXTreeCell TreeCellClass() const override;
    bool canSort() const override { return true; }
    // "typeID", "noTime".
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    bool NoTime() const { return FNoTime; }
    void setNoTime(bool v) { FNoTime = v; }
    QDateTimeEdit *DateEditor() const;
    QDateTimeEdit *TimeEditor() const;

protected:
    std::unique_ptr<TPMXEditorControl> createControl(TPMXEditorFactory &factory) const override;

private:
    bool FNoTime = false;
};

// The in-place editor of a date-and-time cell.
class TARVENO_EXPORT TPMXTreeDateTimeCellEditor : public TPMXCellEditorOf<TPMXTreeDateTimeCell, TPMXTreeDateTimeCellType> {
public:
    std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) override;
    std::unique_ptr<TPMXOperation> FinishEditing() override;
};

// The stored form of a date-and-time cell.
class TARVENO_EXPORT TPMXTreeDateTimeCellPersistence : public TPMXTreeCellPersistenceOf<TPMXTreeDateTimeCell> {
public:
    PMX_TYPE_ID("Tree Date Time Cell")

protected:
    // Loads "dataType" first (for NoTime), then "date" through SetDate.
    void readValues(TPMXTreeDateTimeCell &cell, const QString &objID, IPMXMedia &ds,
                    TPMXEntityFactory &factory) override;
};

// The stored form of the date-and-time column kind.
class TARVENO_EXPORT TPMXTreeDateTimeCellTypePersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Date Time Type")
};

// TDateTime <-> QDateTime for the pickers (local wall-clock time, no zone).
TARVENO_EXPORT QDateTime pmxToQDateTime(tarveno::TDateTime dt);
TARVENO_EXPORT tarveno::TDateTime pmxFromQDateTime(const QDateTime &dt);
