#pragma once
// The planner's default print profile: what it prints with while its print
// settings file holds no last settings yet. One page of the plan at 100 %
// (as many pages as the plan needs, never shrunk onto one), the plan's name
// at the header's left and the date at its right, "Page n of m" in the
// middle of the footer, the plan's legend below the chart.

#include <QString>

class TQiBPrintOptions;

// The planner's print settings file, for the window and for --pdf alike:
// "drucken.ini" in the user's configuration folder
// (~/.config/tarveno-planner/); empty when the system names no such folder.
// Call it after the application's name is set.
QString plannerPrintSettingsFile();

// Whether the settings file holds last settings (its "defaultsection").
bool hasLastPrintSettings(const QString &iniFile);

// Puts the default profile into the options; `planName` heads each page.
void applyDefaultPrintProfile(TQiBPrintOptions &options, const QString &planName);

// The name a plan's storage string gives it: its file's name without the
// extension, "New plan" for a plan without a file.
QString planNameOfStorage(const QString &storage);
