#pragma once
// The planner's --pdf job: prints the whole plan (table and chart) through
// the print-preview component into a PDF file.

#include <QString>

class TPMXDataSource;

// Prints every page of the plan in `ds` into `fileName`. Answers an empty
// text on success, else a one-line reason.
QString printPlanToPdf(TPMXDataSource &ds, const QString &fileName);
