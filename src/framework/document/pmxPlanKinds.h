#pragma once

#include "tarveno_export.h"
// The kinds a plan is made of: the type-id table of every stored element
// kind of the library, in the order of its rows, and the kinds a plan's
// factory builds from it. The table lives here, above every layer that
// defines a kind, since each row names the kind's persistence factory
// (PMX_DEFINE_PERSISTENCE in the kind's unit); the entity factory below is
// handed the kinds it builds (TPMXEntityFactory(pmxPlanKinds())).

#include "pmxGanttEntities.h"

#include <span>

// The rows, searched first to last; type ids compare exactly. Their number
// follows from the list of kinds (pmxPlanKinds.cpp).
extern TARVENO_EXPORT const std::span<const IdProcCouple> PMXTypeIdTable;

// The kinds of PMXTypeIdTable, made at the first call and kept: a constant.
TARVENO_EXPORT const TPMXKinds &pmxPlanKinds();
