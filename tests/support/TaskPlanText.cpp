/*
 * Builds plan files as INI text, changes single values in them and describes what was loaded. A
 * test usually starts from taskPlanText, may alter a value with withIniValue, and then loads the
 * text; PlanPart does so for single elements by way of a temporary file. rowPairing works from the
 * other end, reading a loaded data source back into lines that can be compared.
 */
#include "TaskPlanText.h"

#include "TestFiles.h"
#include "pmxDataSource.h"
#include "pmxGanttBar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxPlanKinds.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeRow.h"

#include <QList>

#include <algorithm>

namespace {

QByteArray num(int n)
{
    return QByteArray::number(n);
}

// "key#count=n" and "key#i=<prefix>i" lines.
QByteArray list(const QByteArray &key, const QByteArray &prefix, int first, int count)
{
    // list("rows", "R", 0, 2) gives "rows#count=2", "rows#0=R0" and "rows#1=R1". `first` shifts
    // only the numbers in the values, and a count of 0 leaves just the count line.
    QByteArray text = key + "#count=" + num(count) + "\n";
    for (int i = 0; i < count; ++i)
        text += key + '#' + num(i) + '=' + prefix + num(first + i) + '\n';
    return text;
}

} // namespace

QByteArray taskPlanText(int tasks)
{
    // The connection is counted only from two tasks on, since it needs both B0 and B1; the [C0]
    // section below is written under the same condition.
    QByteArray text = "[root]\ntypeID=Document\nstartDate=41701\ntable=Table\ncalendar=Calendar\ntree=Tree\n" +
                      list("connections", "C", 0, tasks > 1 ? 1 : 0) +
                      "\n[Calendar]\ntypeID=Document Calendar\ncategories#count=0\n"
                      "\n[Table]\nTypeID=Gantt Table\ndefault row height=28\n" +
                      list("rows", "R", 0, tasks) + "rowszorder#count=0\npertconnections#count=0\n";
    for (int k = 0; k < tasks; ++k) {
        text += "\n[R" + num(k) + "]\ntypeID=Gantt Row\nheight=30\nbars#count=1\nbars#0=B" + num(k) + '\n';
        // Each bar lasts one day and starts two days after the one before: task 2 runs from 41705
        // to 41706.
        text += "\n[B" + num(k) + "]\ntypeID=Task Bar\nstart date=" + num(41701 + 2 * k) + "\nend date=" +
                num(41702 + 2 * k) + '\n';
    }
    if (tasks > 1)
        text += "\n[C0]\ntypeID=Bar Connection\nfrom=B0\nto=B1\ntype=1\n";
    text += "\n[Tree]\nTypeID=Tree Grid\nwidth=300\nheader=Header\nroot node=Tree Root\n"
            "default row settings=RowSettings\ndefault col settings=ColSettings\n"
            "\n[Header]\ntypeID=Tree Header\nheight=16\ncells#count=1\ncells#0=HeaderCell\n"
            "\n[HeaderCell]\ntypeID=Tree Header Cell\ntitle=Task\nsettings=ColSettings\nvisible=1\n"
            "dataType=TextType\n"
            "\n[ColSettings]\ntypeID=Tree Column Settings\nwidth=200\n"
            "\n[RowSettings]\ntypeID=Tree Row Settings\n"
            "\n[TextType]\ntypeID=Simple Text Type\n"
            "\n[Tree Root]\ntypeID=Tree Node\nrow=empty\n" +
            list("children", "N", 0, tasks) + "collapsed=0\n";
    // Each task's names form a chain from N<k> to T<k> to Cell<k>, and the "children" list above
    // must name the same N sections.
    for (int k = 0; k < tasks; ++k) {
        text += "\n[N" + num(k) + "]\ntypeID=Tree Node\nrow=T" + num(k) + "\ncollapsed=0\n";
        text += "\n[T" + num(k) + "]\ntypeID=Tree Row\ncells#count=1\ncells#0=Cell" + num(k) +
                "\nsettings=RowSettings\n";
        text += "\n[Cell" + num(k) + "]\ntypeID=Tree Simple Text Cell\nrowSettings=RowSettings\n"
                "colSettings=ColSettings\ndataType=TextType\ntext=Task " + num(k) + '\n';
    }
    return text;
}

QByteArray withIniValue(const QByteArray &plan, const QByteArray &section, const QByteArray &key,
                        const QByteArray &value)
{
    QList<QByteArray> lines = plan.split('\n');
    const QByteArray head = '[' + section + ']';
    // The key is matched with its case, and "[Table]" and "[Tree]" spell theirs "TypeID": asking
    // for "typeID" there adds a line instead of replacing one.
    const QByteArray prefix = key + '=';
    qsizetype inSection = -1;
    qsizetype last = -1; // the section's last line with a key
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.startsWith('[')) {
            // The next header ends the wanted section without the key having been found, so the
            // search stops and the key is added below.
            if (inSection >= 0)
                break;
            inSection = line == head ? i : -1;
            // Starting at the header puts the key directly under it when the section has no keys.
            last = i;
            continue;
        }
        if (inSection < 0)
            continue;
        if (line.startsWith(prefix)) {
            lines[i] = prefix + value;
            return lines.join('\n');
        }
        // Blank lines do not count, so a key added to "[R2]" follows "bars#0=B2" and stays above
        // the blank line before "[B2]".
        if (!line.isEmpty())
            last = i;
    }
    // A section that was not found leaves the text as it was.
    if (inSection >= 0)
        lines.insert(last + 1, prefix + value);
    return lines.join('\n');
}

QStringList rowPairing(const TPMXDataSource &ds)
{
    TPMXTreeGrid *tree = ds.Tree();
    TPMXGanttTable *table = ds.Table();
    const int treeRows = tree ? tree->rowsCount() : 0;
    const int chartRows = table ? table->countRows() : 0;
    QStringList lines;
    for (int i = 0; i < std::max(treeRows, chartRows); ++i) {
        QString task = QStringLiteral("-");
        if (i < treeRows) {
            // An empty text means a row without text, while "-" means no row at all. With three
            // tree rows and two chart rows, the third line reads "Task 2 | -".
            task.clear();
            TPMXTreeRow *row = tree->getRow(i);
            for (int c = 0; row && c < row->cellsCount() && task.isEmpty(); ++c)
                if (TPMXTreeCell *cell = row->getCell(c))
                    task = cell->Text();
        }
        QStringList bars;
        if (i < chartRows) {
            TPMXGanttRow *row = table->getRow(i);
            for (int b = 0; row && b < row->GetBarCount(); ++b)
                bars << row->GetBarInRow(b)->getUID();
        } else {
            bars << QStringLiteral("-");
        }
        lines << task + QStringLiteral(" | ") + bars.join(QLatin1Char(' '));
    }
    return lines;
}

PlanPart::PlanPart(const QByteArray &text) : factory(pmxPlanKinds())
{
    // The file lies in the PlanPart's own temporary directory, which is removed with it. It is
    // written before the TPMXINIFIle is made on its path.
    const QString path = dir.filePath(QStringLiteral("plan.ini"));
    writeAll(path, text);
    ini = std::make_unique<TPMXINIFIle>(path);
}
