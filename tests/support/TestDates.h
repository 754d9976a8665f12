#pragma once
// The day the chart tests' plans start on, so that fixtures and the tests
// that include several of them agree on it.

#include "DateTime.h"

inline constexpr tarveno::TDateTime kMonday = 41701.0; // Monday 3 March 2014
