#include "TestClock.h"

void UseTestClock()
{
    SetClock([] { return kTestNow; });
}
