#pragma once

#include "tarveno_export.h"
// Work over a range of indexes split among a few threads.
//
// RunInPieces cuts [0, n) into pieces of about equal length, at least
// `minPiece` each, one for each of at most WorkerThreads() threads. The
// calling thread takes the first piece and returns when every piece has
// ended; a range too short for two pieces is worked on the calling thread
// alone, without starting any. What the work of one piece touches must be
// its own or only read by the others.
//
// The work should not allocate: a block a worker thread takes comes from
// that thread's own arena of the general heap, whose unused top the heap
// keeps after the thread has ended.
//
// An exception thrown by a piece's work is rethrown on the calling thread
// once every piece has ended (that of the first piece that threw); the
// other pieces run to their ends. Where the system gives no more threads,
// the calling thread works the pieces left over itself.

#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace tarveno {

// The most threads a range is worked on by: the hardware's, at most 8.
TARVENO_EXPORT int WorkerThreads();
// The least piece length taken instead of every caller's own (0: the
// callers' own).
// Not exported: for the library's own units.
std::size_t WorkerPieceOverride();
// For tests and benchmarks: at most `threads` threads (0: the default) and
// pieces of at least `minPiece` whatever the callers ask (0: what they ask).
TARVENO_EXPORT void SetWorkerPieces(int threads, std::size_t minPiece);

// How many pieces RunInPieces cuts [0, n) into.
TARVENO_EXPORT std::size_t WorkerPieceCount(std::size_t n, std::size_t minPiece);

namespace detail {
using TPieceWork = void (*)(void *context, std::size_t piece);
// work(context, p) for every piece p as RunPieces gives it, on the threads
// the library keeps for its pieces (started at their first use, waiting
// between uses); false, with nothing run, while they work for another
// caller. `work` does not throw.
TARVENO_EXPORT bool RunOnKeptThreads(std::size_t pieces, TPieceWork work, void *context);
} // namespace detail

// work(piece) for every piece of 0 .. pieces - 1, each on a thread of its
// own but the first, which the calling thread takes. The threads are kept
// from one call to the next, so that a call costs no thread's start; while
// they work for another call (on another thread, or within a piece), the
// call starts threads of its own. A thread the system does not give (a
// limit on threads or on address space) leaves its piece to the calling
// thread, after its own.
template <class Work>
void RunPieces(std::size_t pieces, Work &&work)
{
    if (pieces <= 1) {
        if (pieces == 1)
            work(std::size_t(0));
        return;
    }
    std::vector<std::exception_ptr> errors(pieces);
    auto run = [&](std::size_t p) {
        try {
            work(p);
        } catch (...) {
            errors[p] = std::current_exception();
        }
    };
    auto runPiece = [](void *context, std::size_t p) { (*static_cast<decltype(run) *>(context))(p); };
    if (!detail::RunOnKeptThreads(pieces, runPiece, &run)) {
        std::vector<std::thread> workers;
        workers.reserve(pieces - 1);
        try {
            for (std::size_t p = 1; p < pieces; ++p)
                workers.emplace_back(run, p);
        } catch (const std::system_error &) {
        }
        run(0);
        for (std::size_t p = workers.size() + 1; p < pieces; ++p)
            run(p);
        for (std::thread &w : workers)
            w.join();
    }
    for (const std::exception_ptr &error : errors)
        if (error)
            std::rethrow_exception(error);
}

// work(piece, lo, hi) for every piece [lo, hi) of [0, n), piece counting
// from 0 in index order.
template <class Work>
void RunInPieces(std::size_t n, std::size_t minPiece, Work &&work)
{
    const std::size_t pieces = WorkerPieceCount(n, minPiece);
    RunPieces(pieces, [&](std::size_t p) { work(p, n * p / pieces, n * (p + 1) / pieces); });
}

} // namespace tarveno
