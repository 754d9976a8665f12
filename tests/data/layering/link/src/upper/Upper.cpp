#include "Upper.h"

#include "Lower.h"

int upperValue()
{
    return 2;
}

// A call downwards links.
int upperTwice()
{
    return 2 * lowerValue();
}
