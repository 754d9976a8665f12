/*
 * Installs a clock function that returns kTestNow at every reading.
 */
#include "TestClock.h"

using namespace tarveno;

void UseTestClock()
{
    SetClock([] { return kTestNow; });
}
