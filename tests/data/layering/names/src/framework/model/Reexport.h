#pragma once

#include "Kept.h"

using namespace tarveno;
using tarveno::TKept;

class TUser {
    using Kept = tarveno::TKept; // the class's own: allowed
    Kept FKept;
};
