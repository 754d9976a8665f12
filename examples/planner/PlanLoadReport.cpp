#include "PlanLoadReport.h"

#include "pmxDataSource.h"

QString missingReferencesText(const TPMXLoadResult &load)
{
    if (load.missingReferences <= 0)
        return QString();
    const QString count =
        load.missingReferences == 1
            ? QStringLiteral("1 reference to an object the file does not hold")
            : QStringLiteral("%1 references to objects the file does not hold").arg(load.missingReferences);
    const QString first = load.firstMissingObject.isEmpty()
                              ? QStringLiteral("links without an id")
                              : QStringLiteral("the first: \"%1\"").arg(load.firstMissingObject);
    return QStringLiteral("the plan \"%1\" is incomplete: %2 (%3)").arg(load.storage, count, first);
}
