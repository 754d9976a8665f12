#pragma once
// The start of a benchmark program: quiet as every program of the library
// starts, and on the offscreen platform unless QT_QPA_PLATFORM names
// another, so that it runs the same with or without a display. Before the
// application object.

#include "ProgramStart.h"

#include <QtGlobal>

inline void prepareBenchStart()
{
    pmxPrepareProgramStart();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
