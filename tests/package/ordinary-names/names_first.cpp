// The application's names declared before every header of the library, as
// in a unit whose own header comes first: the headers name their types and
// functions as the library's, not as the application's.
#include "AppNames.h"

#include "all_headers.h"

#include <QString>

// The class of a chart control created here, and a text the library
// formats with its own Round.
QString namesBeforeHeaders()
{
    TPMXGanttGraph graph;
    const TRect appRect{{0, 0}, 3.5, 2};
    const tarveno::TRect libraryRect(0, 0, Round(appRect.width), 2);
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromLatin1(graph.metaObject()->className()))
        .arg(libraryRect.Width())
        .arg(tarveno::IntToStr(tarveno::Round(2.5)));
}
