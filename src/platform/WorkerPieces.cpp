#include "WorkerPieces.h"

#include <algorithm>
#include <atomic>

namespace tarveno {

namespace {

int defaultThreads() { return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)); }

std::atomic<int> threadLimit{0};
std::atomic<std::size_t> pieceOverride{0};

} // namespace

int WorkerThreads()
{
    const int limit = threadLimit.load();
    return limit > 0 ? limit : defaultThreads();
}

std::size_t WorkerPieceOverride() { return pieceOverride.load(); }

void SetWorkerPieces(int threads, std::size_t minPiece)
{
    threadLimit = std::max(threads, 0);
    pieceOverride = minPiece;
}

std::size_t WorkerPieceCount(std::size_t n, std::size_t minPiece)
{
    const std::size_t least = std::max<std::size_t>(1, WorkerPieceOverride() ? WorkerPieceOverride() : minPiece);
    return std::clamp<std::size_t>(n / least, 1, std::size_t(WorkerThreads()));
}

} // namespace tarveno
