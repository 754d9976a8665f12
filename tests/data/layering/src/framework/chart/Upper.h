#pragma once
#include "Lower.h"
