#pragma once

// What the units of the dates share (DateTime.cpp, DateTimeSettings.cpp,
// DateTimeText.cpp): a value decoded into its fields, and the order of the
// fields in a date format. Internal to them.

#include "DateTime.h"

#include <QString>

namespace tarveno {

namespace pmxdatetime {

// The fields a value decodes to (DecodeDateTime); the date fields are 0
// for a value outside the valid dates, every field for NaN and infinity.
struct Parts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    int dayOfWeek = 0; // 1 = Sunday
};

Parts decodeParts(TDateTime dt);

// The order of day, month and year in a date format: their first letters,
// "DMY" when the format lacks one of them.
QString dateOrder(const QString &format);

} // namespace pmxdatetime

} // namespace tarveno
