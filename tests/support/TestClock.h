// The clock every test program runs on.
//
// Code that asks for "today" (a start date that does not convert, the
// current-date line, autotexts, log lines) reads the platform's replaceable
// clock. The test main fixes it at kTestNow, so that saved bytes, drawn pages
// and log lines are the same on every day; a fixture that sets a clock of its
// own puts this one back with UseTestClock() when it ends.
#pragma once

#include "DateTime.h"

// Tuesday 15 December 2026, 10:30.
inline constexpr tarveno::TDateTime kTestNow = 46371.0 + 10.5 / 24.0;

// Sets the platform clock to kTestNow.
void UseTestClock();
