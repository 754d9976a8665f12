#pragma once
// Sets the limits of work on threads (WorkerPieces.h) for one scope and
// restores the defaults at its end:
//
//     WorkerPieceLimits limits(4, 1);  // four threads, pieces of one index
//
// (0, 0) keeps the defaults.

#include "WorkerPieces.h"

struct WorkerPieceLimits {
    WorkerPieceLimits(int threads, std::size_t minPiece) { tarveno::SetWorkerPieces(threads, minPiece); }
    ~WorkerPieceLimits() { tarveno::SetWorkerPieces(0, 0); }
    WorkerPieceLimits(const WorkerPieceLimits &) = delete;
    WorkerPieceLimits &operator=(const WorkerPieceLimits &) = delete;
};
