#include "WorkerPieces.h"

#include "ChildProcess.h"
#include "WorkerPieceLimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace tarveno;

namespace {

struct Piece {
    std::size_t piece, lo, hi;
    std::thread::id thread;
};

std::vector<Piece> piecesOf(std::size_t n, std::size_t minPiece)
{
    std::mutex m;
    std::vector<Piece> out;
    RunInPieces(n, minPiece, [&](std::size_t piece, std::size_t lo, std::size_t hi) {
        const std::lock_guard<std::mutex> lock(m);
        out.push_back({piece, lo, hi, std::this_thread::get_id()});
    });
    std::sort(out.begin(), out.end(), [](const Piece &a, const Piece &b) { return a.piece < b.piece; });
    return out;
}

TEST(WorkerPieces, CutTheRangeIntoPiecesOfAtLeastTheLeastLengthOnePerThread)
{
    struct Case {
        std::size_t n, minPiece;
        int threads;
        std::size_t pieces;
    } const cases[] = {
        {0, 1, 4, 1},       // an empty range is one empty piece
        {7, 8, 4, 1},       // too short for two
        {16, 8, 4, 2},      //
        {100, 8, 4, 4},     // as many as there are threads
        {100, 30, 4, 3},    // each at least the least length
        {100000, 8192, 8, 8},
        {5, 1, 8, 5},       // no piece empty
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " by " << c.minPiece << " on " << c.threads);
        WorkerPieceLimits limits(c.threads, 0);
        const std::vector<Piece> got = piecesOf(c.n, c.minPiece);
        ASSERT_EQ(got.size(), c.pieces);
        std::size_t at = 0;
        for (std::size_t p = 0; p < got.size(); ++p) {
            EXPECT_EQ(got[p].piece, p);
            EXPECT_EQ(got[p].lo, at) << "piece " << p;
            EXPECT_LE(got[p].lo, got[p].hi);
            if (got.size() > 1) {
                EXPECT_GE(got[p].hi - got[p].lo, c.minPiece);
            }
            at = got[p].hi;
            // The calling thread takes the first piece, another thread
            // each other.
            EXPECT_EQ(got[p].thread == std::this_thread::get_id(), p == 0) << "piece " << p;
        }
        EXPECT_EQ(at, c.n);
    }
}

TEST(WorkerPieces, TheOverrideOfThePieceLengthHoldsForEveryCaller)
{
    WorkerPieceLimits limits(3, 2);
    EXPECT_EQ(WorkerPieceCount(5, 100000), 2u);
    EXPECT_EQ(WorkerPieceCount(100, 100000), 3u);
    SetWorkerPieces(0, 0);
    EXPECT_EQ(WorkerPieceCount(100, 100000), 1u);
    EXPECT_GE(WorkerThreads(), 1);
    EXPECT_LE(WorkerThreads(), 8);
}

TEST(WorkerPieces, AnExceptionOfAPieceComesBackAfterEveryPieceEnded)
{
    WorkerPieceLimits limits(4, 1);
    std::vector<int> ran(4, 0);
    try {
        RunInPieces(4, 1, [&](std::size_t piece, std::size_t, std::size_t) {
            ran[piece] = 1;
            if (piece >= 2)
                throw std::runtime_error("piece " + std::to_string(piece));
        });
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "piece 2");  // the first piece's that threw
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 1, 1, 1}));
}

// Calls made within a piece, and calls from two threads at once, each run
// every one of their pieces once, the first on the calling thread and the
// others on threads of their own, while the threads kept for pieces work
// for another call.
TEST(WorkerPieces, CallsWithinAPieceAndFromTwoThreadsAtOnceRunEveryPiece)
{
    WorkerPieceLimits limits(4, 1);
    for (int round = 0; round < 20; ++round) {
        std::mutex m;
        std::vector<std::vector<Piece>> inner(4);
        const std::vector<Piece> outer = [&] {
            std::vector<Piece> out;
            RunInPieces(4, 1, [&](std::size_t piece, std::size_t lo, std::size_t hi) {
                inner[piece] = piecesOf(3, 1);
                const std::lock_guard<std::mutex> lock(m);
                out.push_back({piece, lo, hi, std::this_thread::get_id()});
            });
            return out;
        }();
        ASSERT_EQ(outer.size(), 4u);
        for (const std::vector<Piece> &got : inner) {
            ASSERT_EQ(got.size(), 3u);
            EXPECT_NE(got[1].thread, got[0].thread);
            EXPECT_NE(got[2].thread, got[0].thread);
        }
        std::vector<Piece> other;
        std::thread beside([&] { other = piecesOf(4, 1); });
        std::vector<Piece> here = piecesOf(4, 1);
        beside.join();
        for (const std::vector<Piece> *got : {&here, &other}) {
            ASSERT_EQ(got->size(), 4u);
            for (std::size_t p = 0; p < 4; ++p) {
                EXPECT_EQ((*got)[p].lo, p);
                EXPECT_EQ((*got)[p].thread == (*got)[0].thread, p == 0) << "piece " << p;
            }
        }
    }
}

// A thread's stack of the main stack's size (4 GiB) cannot be mapped within
// 2 GiB of address space: the system gives no thread, and every piece runs
// on the calling thread.
TEST(WorkerPieces, DISABLED_WithoutThreadsInChild)
{
    WorkerPieceLimits limits(4, 1);
    const std::vector<Piece> got = piecesOf(4, 1);
    ASSERT_EQ(got.size(), 4u);
    for (const Piece &p : got) {
        EXPECT_EQ(p.hi, p.lo + 1);
        EXPECT_EQ(p.thread, std::this_thread::get_id()) << "piece " << p.piece;
    }
}

TEST(WorkerPieces, WhereTheSystemGivesNoThreadTheCallingThreadWorksEveryPiece)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "no address-space limit under a sanitizer";
#endif
    ChildLimits limits;
    limits.seconds = 60;
    limits.stackLimit = qint64(4) << 30;
    limits.addressSpaceLimit = qint64(2) << 30;
    const ChildRun r = runTestInChild(QStringLiteral("WorkerPieces.DISABLED_WithoutThreadsInChild"), limits);
    EXPECT_FALSE(r.killed) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
}

} // namespace
