#pragma once

#include "tarveno_export.h"
// A drawer of one class of element. TPMXDrawerOf<T, Base> is a Base (a
// TPMXDrawer or one of its kinds) whose target is a T: element() answers it
// as one, without asking the object.
//
// CONTRACT: the target of such a drawer is a T or none. An element makes
// its drawers with itself as the target, and the loader sets the Gantt
// drawer's target to the element that made it (TPMXPersistence::load), so a
// T's drawer never draws anything but that T. Giving one another target
// is a programming error.

#include <type_traits>

#include "pmxGanttEntities.h"

template <class T, class Base = TPMXDrawer>
class TARVENO_EXPORT TPMXDrawerOf : public Base {
    static_assert(std::is_base_of_v<TPMXDrawer, Base>);

public:
    using Base::Base;

    // The element drawn; nullptr while the drawer has no target.
    T *element() const { return static_cast<T *>(this->target); }
};
