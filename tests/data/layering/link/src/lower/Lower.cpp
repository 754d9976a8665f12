#include "Lower.h"

#ifdef FIXTURE_UPWARD
// Declared here, defined in the folder above: the include check cannot see
// this call, the linker must.
int upperValue();

int lowerValue()
{
    return upperValue() - 1;
}
#else
int lowerValue()
{
    return 1;
}
#endif
