#pragma once
// The example plan "Office move": five groups of tasks with their bars,
// finish-to-start dependencies, progress on the first tasks, the public
// holidays of spring 2027, two time scales (weeks above, days below), tree
// columns for number, name, start and finish, a legend of the bar kinds and
// calendar colours, and a PERT network laid out by dependency depth.
//
// Every task starts on a working day at or after the finish of each task it
// depends on, so a plan loaded from the file meets all its links and
// nothing moves until the user moves it.
//
// Needs a QApplication (the text column's editor is a widget).

#include <QString>

class TPMXDataSource;

// Builds the plan into `ds`, which must hold the built-in default plan,
// through the data source's change methods; the undo history is cleared
// afterwards. Answers an empty text, or what was refused.
QString buildExamplePlan(TPMXDataSource &ds);

// Builds the plan and writes it to `storage` (file://<path>.ini). Elements
// get ids from their kind and a running number ("Task Bar#12"), so the
// file is the same every time it is written; the automatic cells' dates
// are written in US English (m/d/yyyy) whatever the machine's locale.
// Answers an empty text, or why
// it could not be written.
QString writeExamplePlan(const QString &storage);
