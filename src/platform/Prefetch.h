#pragma once

// Asks the processor for memory that a loop will read a few rounds later:
// a walk over a plan's bars and connections waits on each element's memory
// in turn, and asking ahead overlaps those waits. Only a hint; where the
// compiler has none it does nothing.

namespace tarveno {

inline void Prefetch(const void *p)
{
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

} // namespace tarveno
