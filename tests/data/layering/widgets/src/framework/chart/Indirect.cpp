#include "Clean.h"
#include "Helper.h"
