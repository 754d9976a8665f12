#pragma once
#include "Base.h"
#include "Upper.h"
