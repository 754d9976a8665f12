/*
 * Turns the counters of a load result into one line of text for the user. Each kind of loss with a
 * count above zero adds a part that names its first case, and the parts are joined into one
 * sentence. No parts means an empty text, which callers can take as the sign of a whole plan.
 */
#include "PlanLoadReport.h"

#include "pmxDataSource.h"
#include "pmxMedia.h"

#include <QStringList>

QString incompleteLoadText(const TPMXLoadResult &load)
{
    QStringList parts;
    if (load.missingReferences > 0) {
        const QString count =
            load.missingReferences == 1
                ? QStringLiteral("1 reference to an object the file does not hold")
                : QStringLiteral("%1 references to objects the file does not hold").arg(load.missingReferences);
        const QString first = load.firstMissingObject.isEmpty()
                                  ? QStringLiteral("links without an id")
                                  : QStringLiteral("the first: %1").arg(IPMXMedia::quotedId(load.firstMissingObject));
        // Both values go in with one call, so a "%1" inside an id is not taken for a place marker.
        // The same holds for the other calls with two texts.
        parts << QStringLiteral("%1 (%2)").arg(count, first);
    }
    if (load.lostObjects > 0) {
        const QString count = load.lostObjects == 1 ? QStringLiteral("1 object left out with what it holds")
                                                    : QStringLiteral("%1 objects left out with what they hold")
                                                          .arg(load.lostObjects);
        parts << QStringLiteral("%1 (the first: %2)").arg(count, IPMXMedia::quotedId(load.firstLostObject));
    }
    if (load.unpairedRows > 0) {
        const QString count = load.unpairedRows == 1
                                  ? QStringLiteral("1 row of the tree or the chart without its own row in the other")
                                  : QStringLiteral("%1 rows of the tree or the chart without their own rows in the "
                                                   "other")
                                        .arg(load.unpairedRows);
        // The stored row counts from 0 and the text from 1: index 4 is told as row 5.
        parts << QStringLiteral("%1 (the first: row %2 from the top)").arg(count).arg(load.firstUnpairedRow + 1);
    }
    if (parts.isEmpty())
        return QString();
    return QStringLiteral("the plan \"%1\" is incomplete: %2").arg(load.storage, parts.join(QStringLiteral("; ")));
}
