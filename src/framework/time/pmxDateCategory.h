#pragma once

#include "tarveno_export.h"
// The date categories of the calendar: named, coloured groups of date
// exceptions that are either working or not. The plain category, and the
// three predefined ones ("Weekends", "Holidays", "Vacations") whose class
// the stored object id names.
//
// OWNERSHIP. The list holds plain pointers. Exceptions loaded from a plan
// belong to the factory's store. For exceptions made at run time the
// overload of addDate taking a std::unique_ptr makes the category keep the
// exception alive for as long as the category lives (also after it is
// removed from the list, so that undo records may still name it).
//
// CHANGES. Every change to the list and to the working flag tells the
// calendar that holds the category (pmxCalendarChanged).

#include "pmxCalendar.h"

#include <memory>
#include <vector>

class TARVENO_EXPORT TPMXDateCategory : public IPMXDateCategory {
    PMX_CLASS(TPMXDateCategory)
public:
    TPMXDateCategory(const QString &Name, tarveno::TColor Color);
    ~TPMXDateCategory() override;

    TPMXGanttObject *getObject() override { return this; }
    QString getName() const override { return FName; }
    tarveno::TColor getColor() const override { return FColor; }
    void setColor(tarveno::TColor Color) override;
    bool getWorking() const override { return FWorking; }
    void setWorking(bool W) override;
    bool getVisible() const override { return FVisible; }
    void setVisible(bool V) override;
    int getDatesCount() const override { return int(FDates.size()); }
    // Inline: the calendar's find operations ask it for every exception
    // at every step of a walk.
    IPMXDateException *getDateByIndex(int Index) const override
    {
        if (Index < 0 || Index >= int(FDates.size()))
            return nullptr;
        return FDates[size_t(Index)];
    }
    // Refuses (answers -1, log line) an exception that can never occur (see
    // SANITY above) and a null one. Sets the exception's parent to the
    // category when it has none.
    int addDate(IPMXDateException *Date) override;
    // As addDate; the category keeps the exception alive.
    int addDate(std::unique_ptr<IPMXDateException> Date);
    void removeDate(int Index) override;
    IPMXDateException *matchDate(tarveno::TDateTime date, int row, TPMXTimeMode TM) override;

    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    QString Name() const { return FName; }
    tarveno::TColor Color() const { return FColor; }
    bool Working() const { return FWorking; }
    bool Visible() const { return FVisible; }

    // True for an exception that addDate refuses; writes the log line.
    static bool rejectException(IPMXDateException *Date);

protected:
    // The type id written to "typeID".
    virtual QString storedTypeID() const;
    // Writes "Color", "Working", "Visible" and the list "exceptions".
    void saveBody(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory);

    std::vector<IPMXDateException *> FDates;
    QString FName;
    bool FWorking = false;
    bool FVisible = true;
    tarveno::TColor FColor = tarveno::clBlack;

private:
    std::vector<std::unique_ptr<IPMXDateException>> FOwned;
};

// The built-in category of the weekend days (id "Weekends").
class TARVENO_EXPORT TPMXWeekendsDateCategory : public TPMXDateCategory {
    PMX_CLASS(TPMXWeekendsDateCategory)
public:
    TPMXWeekendsDateCategory();
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
};

// The built-in category of the public holidays (id "Holidays").
class TARVENO_EXPORT TPMXHolidaysDateCategory : public TPMXDateCategory {
    PMX_CLASS(TPMXHolidaysDateCategory)
public:
    TPMXHolidaysDateCategory();
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
};

// The built-in category of the vacations (id "Vacations", working days).
class TARVENO_EXPORT TPMXVacationsDateCategory : public TPMXDateCategory {
    PMX_CLASS(TPMXVacationsDateCategory)
public:
    TPMXVacationsDateCategory();
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
};

// ---------------------------------------------------------------------------
// Persistence classes (rows of the type-id table). A category's "exceptions"
// hold their elements (TPMXEntityFactory::loadOwnedObjectList): one listed
// again is left out.

// The stored form of a date category: reads and writes its keys.
class TARVENO_EXPORT TPMXDateCategoryPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Date Category")
};

// The class follows from the object id: "Holidays", "Vacations", any other
// id the weekends category (exact comparison).
class TARVENO_EXPORT TPMXPredefinedDateCategoryPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Predefined Date Category")
};
