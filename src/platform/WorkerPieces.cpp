#include "WorkerPieces.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tarveno {

namespace {

int defaultThreads() { return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)); }

std::atomic<int> threadLimit{0};
std::atomic<std::size_t> pieceOverride{0};

// The threads that take the pieces after the first, one piece each: thread
// i takes piece i + 1 of every call that has one for it. Made once and
// never destroyed, so that the threads may wait on it until the process
// ends.
class TKeptThreads {
public:
    static TKeptThreads &instance()
    {
        static TKeptThreads *const kept = new TKeptThreads;
        return *kept;
    }

    bool run(std::size_t pieces, detail::TPieceWork work, void *context)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        if (FBusy)
            return false;
        FBusy = true;
        try {
            while (FThreads.size() + 1 < pieces)
                FThreads.emplace_back([this, index = FThreads.size()] { serve(index); });
        } catch (const std::system_error &) {
            // The system gives no more: the calling thread takes the rest.
        } catch (...) {
            FBusy = false;
            throw;
        }
        FHanded = std::min(pieces - 1, FThreads.size());
        FWork = work;
        FContext = context;
        FRunning = FHanded;
        ++FCall;
        lock.unlock();
        FWake.notify_all();
        work(context, 0);
        for (std::size_t p = FHanded + 1; p < pieces; ++p)
            work(context, p);
        lock.lock();
        FDone.wait(lock, [this] { return FRunning == 0; });
        FBusy = false;
        return true;
    }

private:
    void serve(std::size_t index)
    {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(FMutex);
        for (;;) {
            FWake.wait(lock, [&] { return FCall != seen; });
            seen = FCall;
            if (index >= FHanded)
                continue;
            const detail::TPieceWork work = FWork;
            void *const context = FContext;
            lock.unlock();
            work(context, index + 1);
            lock.lock();
            if (--FRunning == 0)
                FDone.notify_one();
        }
    }

    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FDone;
    std::vector<std::thread> FThreads;
    bool FBusy = false;
    // The call under way: its number, the pieces it handed to threads (1
    // .. FHanded), its work, and how many of those have not ended.
    std::uint64_t FCall = 0;
    std::size_t FHanded = 0;
    detail::TPieceWork FWork = nullptr;
    void *FContext = nullptr;
    std::size_t FRunning = 0;
};

} // namespace

bool detail::RunOnKeptThreads(std::size_t pieces, TPieceWork work, void *context)
{
    return TKeptThreads::instance().run(pieces, work, context);
}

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
