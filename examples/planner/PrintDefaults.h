#pragma once
// The planner's default print profile: what it prints with while its print
// settings file holds no last settings yet. One page of the plan at 100 %
// (as many pages as the plan needs, never shrunk onto one), the plan's name
// at the header's left and the date at its right, "Page n of m" in the
// middle of the footer, the plan's legend below the chart.

#include <QString>

class QPrinter;
class TQiBPrintOptions;

// The planner's print settings file, for the window and for --pdf alike:
// "drucken.ini" in the user's configuration folder
// (~/.config/tarveno-planner/); empty when the system names no such folder.
// Call it after the application's name is set.
QString plannerPrintSettingsFile();

// Whether the settings file holds last settings (its "defaultsection").
bool hasLastPrintSettings(const QString &iniFile);

// Sets the printer's paper and orientation to those the last settings of
// the settings file recorded of the printer they were printed on (its paper
// format's name and "Page Size-Orientation"), as a user chose them in the
// printer's set-up: the print preview takes both from the printer, so this
// is how a later run prints on the paper of the last. A file without them,
// or a paper the printer does not know, leaves that part of the printer as
// it is. True when the printer changed.
bool applyStoredPaper(QPrinter &printer, const QString &iniFile);

// Puts the default profile into the options; `planName` heads each page.
void applyDefaultPrintProfile(TQiBPrintOptions &options, const QString &planName);

// The name a plan's storage string gives it: its file's name without the
// extension, "New plan" for a plan without a file.
QString planNameOfStorage(const QString &storage);
