/*
 * Builds the example plan from a fixed table of task groups and writes it to a storage. The
 * builder first sets up calendar, scales and columns, then walks the table once to make rows, bars
 * and PERT nodes, and a second time to link the bars. Task names tie the steps together: they are
 * the keys under which bars and dependency depths are looked up. The writer runs the builder on a
 * fresh data source, saves a draft, loads it into a second source, replaces the automatic ids and
 * saves the result. Failures travel up as a text, and an empty text means success.
 */
#include "ExamplePlan.h"

#include "Color.h"
#include "DateTime.h"
#include "pmxBarConnection.h"
#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxLegend.h"
#include "pmxLegendCell.h"
#include "pmxLegendRow.h"
#include "pmxMedia.h"
#include "pmxPertBar.h"
#include "pmxPertBarSection.h"
#include "pmxPertBarSettings.h"
#include "pmxTaskBar.h"
#include "pmxTextSettings.h"
#include "pmxTimeScale.h"
#include "pmxTreeAutoCellEndDate.h"
#include "pmxTreeAutoCellStartDate.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeSimpleTextCell.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <vector>

using namespace tarveno;

namespace {

// The name is also the task's key for its bar and its depth, so it must be unique across all
// groups, not just within its own.
struct Task {
    const char *name;
    int duration;                     // working days
    // Each entry must match the name of a task listed earlier in the table, letter for letter;
    // otherwise the builder finds no bar for it and stops.
    std::vector<const char *> after;  // finish-to-start predecessors
    // A lower bound only: a predecessor that finishes later still wins.
    int notBefore = 0;                // working days after the project start
    int progress = 0;                 // percent
};

struct Group {
    const char *name;
    std::vector<Task> tasks;
};

// A task starts at the latest finish of its predecessors, or at its own
// earliest day when that is later, moved to the next working day.
const std::vector<Group> &groups()
{
    // Made once, on the first call, and shared by the depth calculation and both passes of the
    // builder. The order matters: a task may stand only below its predecessors, also across
    // groups, as "Set up the server room" in IT stands below "Network cabling" in Fit-out.
    static const std::vector<Group> g = {
        {"Planning",
         {{"Kick-off meeting", 1, {}, 0, 100},
          {"Collect space requirements", 4, {"Kick-off meeting"}, 0, 100},
          {"Visit candidate offices", 5, {"Collect space requirements"}, 0, 60},
          {"Choose the new office", 2, {"Visit candidate offices"}},
          {"Negotiate the lease", 6, {"Choose the new office"}},
          {"Approve the budget", 2, {"Choose the new office"}},
          {"Sign the lease", 1, {"Negotiate the lease", "Approve the budget"}}}},
        {"Fit-out",
         {{"Floor plan and seating", 4, {"Sign the lease"}},
          {"Electrical work", 6, {"Floor plan and seating"}},
          {"Network cabling", 5, {"Floor plan and seating"}},
          {"Painting", 4, {"Electrical work"}},
          {"Kitchen installation", 5, {"Electrical work"}},
          {"Carpets and blinds", 3, {"Painting"}},
          {"Acceptance walk-through", 1, {"Carpets and blinds", "Kitchen installation"}}}},
        {"IT",
         {{"Order network hardware", 2, {"Sign the lease"}},
          {"Set up the server room", 4, {"Network cabling", "Order network hardware"}},
          {"Move the phone lines", 2, {"Set up the server room"}},
          {"Test the network", 2, {"Set up the server room"}},
          {"Order new laptops", 3, {"Approve the budget"}},
          {"Image and label laptops", 5, {"Order new laptops"}, 30},
          {"Printer and badge readers", 2, {"Test the network"}},
          {"IT sign-off", 1,
           {"Test the network", "Move the phone lines", "Printer and badge readers", "Image and label laptops"}}}},
        {"Move",
         {{"Hire the movers", 3, {"Sign the lease"}},
          {"Order boxes and labels", 2, {"Hire the movers"}},
          {"Staff pack their desks", 3, {"Order boxes and labels"}, 38},
          {"Moving day", 1, {"Acceptance walk-through", "IT sign-off", "Staff pack their desks"}},
          {"Unpack and set up desks", 2, {"Moving day"}},
          {"Clean the old office", 3, {"Moving day"}},
          {"Hand back the old keys", 1, {"Clean the old office"}}}},
        {"Aftercare",
         {{"Snag list", 3, {"Unpack and set up desks"}},
          {"Fix the snags", 5, {"Snag list"}},
          {"Update addresses and web site", 3, {"Moving day"}},
          {"Opening party", 1, {"Unpack and set up desks"}, 48},
          {"Close the project", 1,
           {"Fix the snags", "Opening party", "Hand back the old keys", "Update addresses and web site"}}}},
    };
    return g;
}

// Colours of the plan and its legend (0x00BBGGRR).
constexpr TColor kTaskColor = 0xFF0000;         // the task bars' body
constexpr TColor kProgressColor = 0x000000;     // the progress strip and the group bars
constexpr TColor kLegendBack = 0xF4F4F4;

// PERT layout: one column a dependency level, nodes one below the other.
constexpr int kNodeWidth = 180;
constexpr int kNodeHeight = 80;
constexpr int kPertMargin = 20;
// Steps count from one node's left or top edge to the next one's, so they must stay larger than
// the node: 220 - 180 leaves 40 between columns, and 140 - 80 leaves 60 between nodes.
constexpr int kPertStepX = 220;
constexpr int kPertStepY = 140;

// Makes a new settings object on each call, as the back colour and weight differ between cells. It
// has no parent yet; the caller sets it.
TPMXTextSettings *legendText(TPMXDataSource &ds, TColor back, bool bold = false)
{
    auto *s = ds.objects().make<TPMXTextSettings>();
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.SetSize(9);
    font.Color = clBlack;
    if (bold)
        font.Style = TFontStyles{fsBold};
    s->SetFont(font);
    s->SetColor(back);
    s->SetVAlign(2);
    return s;
}

// Serves for labels and colour swatches alike: a swatch is a cell with an empty text whose back
// colour is the colour to explain.
void addLegendCell(TPMXDataSource &ds, TpmxLegendRow *row, const QString &text, int width, TColor back,
                   bool bold = false)
{
    auto *cell = ds.objects().make<TPMXLegendCell>(text, width);
    TPMXTextSettings *s = legendText(ds, back, bold);
    s->setParent(cell);
    cell->setTextSettings(s);
    row->addCell(cell);
}

// Two rows: the bar kinds, then the calendar's colours.
void buildLegend(TPMXDataSource &ds)
{
    TPMXLegend *legend = ds.Legend();
    TPMXGanttTable *table = ds.Table();
    TPMXDocumentCalendar *calendar = ds.Calendar();
    if (!legend || !table || !calendar)
        return;
    legend->setBackGroungColor(kLegendBack);
    // Cells side by side without frames: the box is as high as its rows.
    legend->setBorderColor(0x808080);
    legend->setBorderThickness(0);
    legend->addBlankRow(20, 2);
    // Both rows start with a heading 80 wide and go on in pairs of swatch and label, so their
    // swatches stand below each other. The first row comes to 80 + 3 * (24 + 130) = 542.
    const int swatch = 24;
    const int label = 130;
    if (TpmxLegendRow *bars = legend->getRow(0)) {
        addLegendCell(ds, bars, QStringLiteral("Bars"), 80, kLegendBack, true);
        addLegendCell(ds, bars, QString(), swatch, kTaskColor);
        addLegendCell(ds, bars, QStringLiteral("Task"), label, kLegendBack);
        addLegendCell(ds, bars, QString(), swatch, kProgressColor);
        addLegendCell(ds, bars, QStringLiteral("Progress, group"), label, kLegendBack);
        // Asked from the table, not fixed here, so that the legend agrees with the colour the plan
        // holds.
        addLegendCell(ds, bars, QString(), swatch, table->criticalPathColor());
        addLegendCell(ds, bars, QStringLiteral("Critical path"), label, kLegendBack);
    }
    if (TpmxLegendRow *days = legend->getRow(1)) {
        addLegendCell(ds, days, QStringLiteral("Calendar"), 80, kLegendBack, true);
        const struct {
            const char *category;
            const char *text;
        } kinds[] = {{"Weekends", "Weekend"}, {"Holidays", "Public holiday"}};
        for (const auto &k : kinds) {
            const int i = calendar->getCategoryIndexByName(QString::fromLatin1(k.category));
            IPMXDateCategory *cat = calendar->getDateCategory(i);
            // The colour comes from the calendar's own category. Without one the swatch is white,
            // and the label still follows, so the pairs stay in step.
            addLegendCell(ds, days, QString(), swatch, cat ? cat->getColor() : clWhite);
            addLegendCell(ds, days, QString::fromLatin1(k.text), label, kLegendBack);
        }
    }
}

// Weeks with their start dates above the days with their numbers.
void buildTimeScales(TPMXDataSource &ds)
{
    TPMXGanttDocument *doc = ds.root();
    if (!doc)
        return;
    // Index 0 is the day scale only until the week scale is inserted in front of it below, so it
    // has to be fetched and set first.
    if (TPMXTimeScale *days = doc->getTimeScale(0)) {
        days->SetFontSize(8);
        days->SetHeight(16);
    }
    auto *weeks = ds.objects().make<TPMXTimeScale>();
    weeks->setParent(doc);
    // One step coarser than the chart's own unit: weeks, as the chart's columns are days.
    weeks->setRelativeTM(1);
    weeks->SetFontSize(9);
    weeks->SetHeight(18);
    weeks->setColor(0x8B4A20);
    doc->InsertScale(0, weeks);
}

// Public holidays of spring 2027.
void addHolidays(TPMXDocumentCalendar &calendar)
{
    // The dates go into the calendar's existing "Holidays" category. If it is not there, or is not
    // of the kind that takes single dates, the plan is built without holidays and no failure is
    // reported.
    const int holidays = calendar.getCategoryIndexByName(QStringLiteral("Holidays"));
    auto *cat = dynamic_cast<TPMXDateCategory *>(calendar.getDateCategory(holidays));
    if (!cat)
        return;
    // 1 May 2027 is a Saturday; the other four dates fall on weekdays. The exceptions made from
    // this list are handed over to the category.
    const std::pair<TDateTime, const char *> days[] = {
        {EncodeDate(2027, 3, 26), "Good Friday"},  {EncodeDate(2027, 3, 29), "Easter Monday"},
        {EncodeDate(2027, 5, 1), "Labour Day"},    {EncodeDate(2027, 5, 6), "Ascension Day"},
        {EncodeDate(2027, 5, 17), "Whit Monday"},
    };
    for (const auto &[day, name] : days)
        cat->addDate(std::make_unique<TPMXFixedDateException>(day, QString::fromLatin1(name)));
}

// Columns beside the row numbers: the name (text), start and finish
// (automatic cells).
QString buildColumns(TPMXDataSource &ds, int &nameColumn)
{
    TPMXTreeGrid *tree = ds.Tree();
    struct Column {
        TPMXTreeCellType *type;
        const char *title;
        int width;
    };
    const Column columns[] = {
        {ds.objects().make<TPMXTreeSimpleTextCellType>(), "Task", 230},
        {ds.objects().make<TPMXTreeAutoCellStartDate>(), "Start", 80},
        {ds.objects().make<TPMXTreeAutoCellEndDate>(), "Finish", 80},
    };
    // Taken before the columns are appended, so it is the index the first of them, the name
    // column, will get. The builder writes the row texts there.
    nameColumn = tree->colsCount();
    for (const Column &c : columns)
        if (!ds.ColumnAppend(c.type))
            return QStringLiteral("the column \"%1\" was refused").arg(QString::fromLatin1(c.title));
    // Sums the widths of all columns, the number column included: 64 + 230 + 80 + 80 = 454 when
    // the headers keep the widths given to them.
    int width = 0;
    for (int i = 0; i < tree->colsCount(); ++i) {
        TPMXTreeHeaderCell *header = tree->header()->getHeaderCell(i);
        if (!header)
            continue;
        if (i == 0) {
            header->setTitle(QStringLiteral("No."));
            header->setWidth(64);
        } else {
            // Maps a tree column back to its entry above: with nameColumn 1, column 1 reads entry
            // 0 and column 3 entry 2. This needs the default plan to come with exactly one column;
            // with more, the index would start below zero.
            header->setTitle(QString::fromLatin1(columns[i - nameColumn].title));
            header->setWidth(columns[i - nameColumn].width);
        }
        width += header->getWidth();
    }
    // The PERT chart draws the tree right of its own row scrollbar, within
    // the same width: room for it, so that both charts show every column.
    constexpr int pertRowScroller = 18;
    tree->setWidth(width + ds.root()->getVerticalResizePaneSize() + pertRowScroller);
    return QString();
}

// Dependency depth of each task: 0 without predecessors, else one more than
// the deepest predecessor.
QHash<QString, int> depths()
{
    // Repeats passes over the table until one changes nothing. As predecessors stand first, the
    // first pass finds every depth and the second confirms it. "Choose the new office" gets 3,
    // "Negotiate the lease" and "Approve the budget" get 4, and "Sign the lease" gets 5. Tasks
    // that depend on each other in a circle would keep the loop running for ever.
    QHash<QString, int> depth;
    bool changed = true;
    while (changed) {
        changed = false;
        for (const Group &g : groups())
            for (const Task &t : g.tasks) {
                int d = 0;
                for (const char *p : t.after)
                    d = std::max(d, depth.value(QString::fromLatin1(p), 0) + 1);
                const QString name = QString::fromLatin1(t.name);
                // The test for presence is what enters a task of depth 0, whose value equals the
                // default returned for a missing key.
                if (!depth.contains(name) || depth.value(name) != d) {
                    depth.insert(name, d);
                    changed = true;
                }
            }
    }
    return depth;
}

} // namespace

// The steps depend on their order: holidays before any date is computed, columns before any cell
// is filled, and all bars before the links. A refusal returns at once and leaves in `ds` what was
// built up to then.
QString buildExamplePlan(TPMXDataSource &ds)
{
    TPMXGanttDocument *doc = ds.root();
    TPMXDocumentCalendar *calendar = ds.Calendar();
    TPMXGanttTable *table = ds.Table();
    TPMXTreeGrid *tree = ds.Tree();
    // Checks up front, before anything is changed, the parts that the helpers and the loops below
    // use without a test of their own.
    if (!doc || !tree || !table || !calendar || !tree->header() || !ds.Legend())
        return QStringLiteral("the default plan is incomplete");

    const TDateTime projectStart = EncodeDate(2027, 3, 1); // a Monday
    // The chart begins on 22 February, a week ahead of the first task.
    doc->setStartDate(projectStart - 7);
    // Must come before the loops below, whose dates are counted in this calendar's working days.
    addHolidays(*calendar);
    buildTimeScales(ds);

    table->SetColumnWidth(30);
    table->setDefaultRowheight(28);
    // The first row came with the default plan, so it is given the new height directly.
    if (TPMXGanttRow *first = table->getRow(0))
        first->setHeight(28);
    // Set before the first bar is added, because each bar's PERT node is made along with the bar.
    if (auto *pert = dynamic_cast<TPMXPertBarSettings *>(table->defaultPertSettingsObject())) {
        pert->setWidth(kNodeWidth);
        pert->setHeight(kNodeHeight);
    }

    int nameColumn = 0;
    if (QString refused = buildColumns(ds, nameColumn); !refused.isEmpty())
        return refused;

    // Rows and bars, group by group; the default plan's row is the first group.
    QHash<QString, TPMXTaskBar *> bars;
    QHash<QString, int> level = depths();
    // Counts the nodes already placed at each depth, across all groups, which gives the next free
    // place in that column.
    QHash<int, int> nodesInLevel;
    for (std::size_t g = 0; g < groups().size(); ++g) {
        const Group &group = groups()[g];
        if (g > 0 && !ds.RowAppend())
            return QStringLiteral("a group row was refused");
        // The row just appended is the last one. It stays the last group while its tasks are
        // added, so each new child is again the last row of the tree.
        const int groupRow = tree->rowsCount() - 1;
        tree->getCell(groupRow, nameColumn)->SetText(QString::fromLatin1(group.name));
        for (const Task &task : group.tasks) {
            const QString name = QString::fromLatin1(task.name);
            if (!ds.RowChildInsert(groupRow))
                return QStringLiteral("the row of \"%1\" was refused").arg(name);
            const int row = tree->rowsCount() - 1;
            tree->getCell(row, nameColumn)->SetText(name);

            // The task's own earliest day, counted in working days from the project start; the
            // loop below can only move it later.
            TDateTime start = calendar->addEffective(projectStart, task.notBefore, false);
            for (const char *p : task.after) {
                TPMXTaskBar *before = bars.value(QString::fromLatin1(p));
                if (!before)
                    return QStringLiteral("\"%1\" comes before its predecessor").arg(name);
                // Reads the finish from the bar in the plan instead of computing it again, so the
                // start fits the dates the plan really holds.
                start = std::max(start, before->getEndDate());
            }
            // A finish may lead into a weekend or holiday. The start is moved first and the finish
            // counted from the moved day, so the task keeps its full duration.
            start = calendar->findFirstEffective(start);
            const TDateTime end = calendar->addEffective(start, task.duration, false);
            auto *bar = ds.objects().make<TPMXTaskBar>(start, end, row);
            bar->SetProgress(task.progress);
            if (!ds.BarAdd(bar, row))
                return QStringLiteral("the bar of \"%1\" was refused").arg(name);
            bars.insert(name, bar);

            // The node made with the bar, named after the task.
            if (auto *node = dynamic_cast<TPMXPertBar *>(table->getRow(row)->pertNode())) {
                if (TPMXPertBarSection *main = node->MainSection())
                    main->setText(name);
                const int l = level.value(name);
                node->setX(kPertMargin + l * kPertStepX);
                // The counter starts at 0 for a new depth and goes up after use. At depth 4, x is
                // 20 + 4 * 220 = 900; "Negotiate the lease" gets y = 20 and "Approve the budget" y
                // = 20 + 140 = 160.
                node->setY(kPertMargin + nodesInLevel[l]++ * kPertStepY);
            }
        }
    }

    // Every task has its bar by now, and the loop above has already stopped on a missing
    // predecessor, so neither lookup here gives null.
    for (const Group &group : groups())
        for (const Task &task : group.tasks)
            for (const char *p : task.after) {
                auto *link = ds.objects().make<TPMXBarConnection>(bars.value(QString::fromLatin1(p)),
                                                                  bars.value(QString::fromLatin1(task.name)),
                                                                  pmxConnFS, doc);
                if (!ds.ConnectionAdd(link))
                    return QStringLiteral("the link %1 -> %2 was refused")
                        .arg(QString::fromLatin1(p), QString::fromLatin1(task.name));
            }

    buildLegend(ds);
    // The plan was built through the undoable change methods; without this, the user's undo could
    // take the example apart step by step.
    ds.clearUndoRedoStack();
    return QString();
}

// Uses two data sources in turn: the first builds and saves the draft, the second loads it and
// saves the final file.
QString writeExamplePlan(const QString &storage)
{
    // The automatic cells save the dates they show: in US English, as the
    // planner shows them in English, whatever the machine's locale.
    struct UsShortDates {
        // Initialised before the constructor's body runs, so it holds the settings as they were
        // before the change.
        TFormatSettings saved = FormatSettings();
        UsShortDates()
        {
            const TFormatSettings us = TFormatSettings::English();
            FormatSettings().ShortDateFormat = us.ShortDateFormat;
            FormatSettings().DateSeparator = us.DateSeparator;
        }
        // Runs on every return from the function, and after both data sources are gone, so each
        // save happens under the US settings.
        ~UsShortDates() { FormatSettings() = saved; }
    } dates;
    // Built, written once and read back, so that every element has the id
    // it is stored under; then renamed and written again.
    const QString draft = storage + QStringLiteral(".draft.ini");
    {
        TPMXDataSource ds;
        if (QString refused = buildExamplePlan(ds); !refused.isEmpty())
            return refused;
        if (!ds.SaveToMedia(draft))
            return QStringLiteral("the plan could not be written");
    }
    TPMXDataSource ds;
    ds.setStorage(draft);
    // Removed before the load is checked, so the draft is not left behind when the load fails
    // either.
    QFile::remove(TPMXMediaFactory::GetPath(draft));
    // An empty storage after setStorage() means that the draft was not loaded.
    if (ds.storage().isEmpty())
        return QStringLiteral("the written plan does not load");
    // One counter serves all kinds and goes up only when an id is replaced, so the numbers have no
    // gaps but are not counted per kind. Ids that do not start with "AutoID:" stay as they are.
    int next = 1;
    for (const TPMXIdDocCouple &c : ds.entityFactory().loadedObjects()) {
        TPMXPersistence *p = c.obj ? c.obj->getPersistence() : nullptr;
        if (p && c.id.startsWith(QLatin1String("AutoID:")))
            p->setID(p->getTypeID() + QLatin1Char('#') + QString::number(next++));
    }
    if (!ds.SaveToMedia(storage))
        return QStringLiteral("the plan could not be written");
    return QString();
}
