#pragma once
// The planner's --pdf job: prints the whole plan (table and chart) through
// the print-preview component into a PDF file.

#include <QString>
#include <QStringList>

class TPMXDataSource;

// Prints every page of the plan in `ds` into `fileName`, with the last
// settings of the planner's print settings file, the window's
// (plannerPrintSettingsFile), or the planner's default profile while there
// are none (PrintDefaults.h). Answers an empty text on success, else a
// one-line reason: the system's when the file could not be written (the
// file is then as it was), the page count when there are more pages than
// the print preview prints unasked. The print preview's own message boxes
// that tell a failure are not shown (the reason tells it, once); its
// questions are. `warnings` receives the settings values that were out of
// range and replaced, the profiles left out of the list, and a settings
// file there that could not be read (a FIFO, a device, too large,
// unreadable, a loop of links: it prints as without one).
QString printPlanToPdf(TPMXDataSource &ds, const QString &fileName, QStringList *warnings = nullptr);
