// Writes the example plan "Office move" through the data source's change
// methods, the way an application builds a plan: five groups of tasks with
// their bars and dependencies, progress on the tasks already under way,
// public holidays in the calendar and one blocked day on a row.
//
//     tarveno-example-plan STORAGE      (e.g. file:///tmp/office-move.ini)
//
// The plan in examples/plans/office-move.ini was written by this program.

#include "pmxBarConnection.h"
#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTaskBar.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeSimpleTextCell.h"
#include "pmxTreeRow.h"

#include "DateTime.h"

#include <QGuiApplication>

#include <cstdio>
#include <vector>

namespace {

struct Task {
    const char *name;
    int start;    // working days after the project start
    int duration; // days
    int progress; // percent
};

struct Group {
    const char *name;
    std::vector<Task> tasks;
};

const std::vector<Group> &groups()
{
    static const std::vector<Group> g = {
        {"Planning",
         {{"Kick-off meeting", 0, 1, 100},
          {"Collect space requirements", 1, 4, 100},
          {"Visit candidate offices", 3, 5, 80},
          {"Choose the new office", 8, 2, 50},
          {"Negotiate the lease", 10, 6, 20},
          {"Sign the lease", 16, 1, 0},
          {"Approve the budget", 12, 2, 0}}},
        {"Fit-out",
         {{"Floor plan and seating", 17, 4, 0},
          {"Electrical work", 21, 6, 0},
          {"Network cabling", 23, 5, 0},
          {"Painting", 27, 4, 0},
          {"Carpets and blinds", 31, 3, 0},
          {"Kitchen installation", 28, 5, 0},
          {"Acceptance walk-through", 34, 1, 0}}},
        {"IT",
         {{"Order network hardware", 17, 2, 0},
          {"Set up the server room", 29, 4, 0},
          {"Move the phone lines", 33, 2, 0},
          {"Test the network", 34, 2, 0},
          {"Order new laptops", 20, 3, 0},
          {"Image and label laptops", 26, 5, 0},
          {"Printer and badge readers", 33, 2, 0},
          {"IT sign-off", 36, 1, 0}}},
        {"Move",
         {{"Hire the movers", 18, 3, 0},
          {"Order boxes and labels", 22, 2, 0},
          {"Staff pack their desks", 35, 3, 0},
          {"Moving day", 38, 1, 0},
          {"Unpack and set up desks", 39, 2, 0},
          {"Hand back the old keys", 41, 1, 0},
          {"Clean the old office", 41, 3, 0}}},
        {"Aftercare",
         {{"Snag list", 40, 3, 0},
          {"Fix the snags", 43, 5, 0},
          {"Update addresses and web site", 38, 3, 0},
          {"Opening party", 45, 1, 0},
          {"Close the project", 48, 1, 0}}},
    };
    return g;
}

// Finish-to-start dependencies, by task name.
const std::vector<std::pair<const char *, const char *>> &links()
{
    static const std::vector<std::pair<const char *, const char *>> l = {
        {"Kick-off meeting", "Collect space requirements"},
        {"Collect space requirements", "Visit candidate offices"},
        {"Visit candidate offices", "Choose the new office"},
        {"Choose the new office", "Negotiate the lease"},
        {"Negotiate the lease", "Sign the lease"},
        {"Choose the new office", "Approve the budget"},
        {"Sign the lease", "Floor plan and seating"},
        {"Floor plan and seating", "Electrical work"},
        {"Floor plan and seating", "Network cabling"},
        {"Electrical work", "Painting"},
        {"Painting", "Carpets and blinds"},
        {"Carpets and blinds", "Acceptance walk-through"},
        {"Sign the lease", "Order network hardware"},
        {"Network cabling", "Set up the server room"},
        {"Set up the server room", "Test the network"},
        {"Order new laptops", "Image and label laptops"},
        {"Test the network", "IT sign-off"},
        {"Sign the lease", "Hire the movers"},
        {"Hire the movers", "Order boxes and labels"},
        {"Acceptance walk-through", "Moving day"},
        {"IT sign-off", "Moving day"},
        {"Staff pack their desks", "Moving day"},
        {"Moving day", "Unpack and set up desks"},
        {"Moving day", "Hand back the old keys"},
        {"Unpack and set up desks", "Snag list"},
        {"Snag list", "Fix the snags"},
        {"Fix the snags", "Close the project"},
        {"Opening party", "Close the project"},
    };
    return l;
}

int fail(const char *what)
{
    std::fprintf(stderr, "tarveno-example-plan: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return fail("usage: tarveno-example-plan STORAGE");

    TPMXDataSource ds;
    TPMXGanttDocument *doc = ds.root();
    TPMXDocumentCalendar *calendar = ds.Calendar();
    if (!doc || !ds.Tree() || !ds.Table() || !calendar)
        return fail("the default plan is incomplete");

    const TDateTime projectStart = EncodeDate(2027, 3, 1); // a Monday
    doc->setStartDate(projectStart - 3);
    doc->setEndDate(projectStart + 80);

    // Public holidays in the spring of 2027.
    const int holidays = calendar->getCategoryIndexByName(QStringLiteral("Holidays"));
    if (auto *cat = holidays >= 0 ? dynamic_cast<TPMXDateCategory *>(calendar->getDateCategory(holidays)) : nullptr) {
        const std::pair<TDateTime, const char *> days[] = {
            {EncodeDate(2027, 3, 26), "Good Friday"},
            {EncodeDate(2027, 3, 29), "Easter Monday"},
            {EncodeDate(2027, 5, 1), "Labour Day"},
            {EncodeDate(2027, 5, 6), "Ascension Day"},
            {EncodeDate(2027, 5, 17), "Whit Monday"},
        };
        for (const auto &[day, name] : days)
            cat->addDate(std::make_unique<TPMXFixedDateException>(day, QString::fromLatin1(name)));
    }

    // A text column for the task names beside the row numbers.
    auto *textType = ds.objects().make<TPMXTreeSimpleTextCellType>();
    if (!ds.ColumnAppend(textType))
        return fail("the name column was refused");
    const int nameColumn = ds.Tree()->colsCount() - 1;
    if (TPMXTreeHeaderCell *header = ds.Tree()->header()->getHeaderCell(nameColumn)) {
        header->setTitle(QStringLiteral("Task"));
        header->setWidth(220);
    }
    ds.Tree()->setWidth(320);
    ds.Table()->SetColumnWidth(30);

    // The default plan's first row becomes the first group.
    QHash<QString, TPMXGanttBar *> bars;
    int row = 0;
    for (std::size_t g = 0; g < groups().size(); ++g) {
        const Group &group = groups()[g];
        if (g > 0) {
            if (!ds.RowAppend())
                return fail("a group row was refused");
            row = ds.Tree()->rowsCount() - 1;
        }
        const int groupRow = row;
        ds.Tree()->getCell(groupRow, nameColumn)->SetText(QString::fromLatin1(group.name));
        for (const Task &task : group.tasks) {
            if (!ds.RowChildInsert(groupRow))
                return fail("a task row was refused");
            row = ds.Tree()->rowsCount() - 1;
            ds.Tree()->getCell(row, nameColumn)->SetText(QString::fromLatin1(task.name));
            const TDateTime start = calendar->RealAdd(projectStart, task.start);
            const TDateTime end = calendar->RealAdd(start, task.duration);
            auto *bar = ds.objects().make<TPMXTaskBar>(start, end, row);
            bar->SetProgress(task.progress);
            if (!ds.BarAdd(bar, row))
                return fail("a task bar was refused");
            bars.insert(QString::fromLatin1(task.name), bar);
        }
    }
    for (const auto &[from, to] : links()) {
        TPMXGanttBar *a = bars.value(QString::fromLatin1(from));
        TPMXGanttBar *b = bars.value(QString::fromLatin1(to));
        if (!a || !b || !ds.ConnectionAdd(ds.objects().make<TPMXBarConnection>(a, b, 1, doc)))
            return fail("a dependency was refused");
    }
    // The cleaners cannot come on the second day of the cleaning.
    if (TPMXGanttBar *cleaning = bars.value(QStringLiteral("Clean the old office")))
        ds.Table()->getRow(cleaning->getRow())->AddBlockedDate(cleaning->getStartDate() + 1);

    ds.clearUndoRedoStack();
    if (!ds.SaveToMedia(QString::fromLocal8Bit(argv[1])))
        return fail("the plan could not be saved");
    std::printf("saved %d rows to %s\n", ds.Tree()->rowsCount(), argv[1]);
    return 0;
}
