#pragma once
// The base of bars, which is no kind of its own.
class TARVENO_EXPORT TPMXGanttBar {
public:
    virtual ~TPMXGanttBar();
};
