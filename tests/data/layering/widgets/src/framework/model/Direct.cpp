#include "Direct.h"
