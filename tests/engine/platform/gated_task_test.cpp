/*
 * Checks how arm(), which hands over work, and go(), which releases it, meet in either order, with
 * at most one piece of work run per task. go() and cancel() must return only after released work
 * has ended, while work cancelled, dropped or left behind before its release must not run.
 */
#include "engine/platform/gated_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace pp {
namespace {

TEST(GatedTask, WorkWaitsForTheGoAheadAndGoWaitsForTheWork) {
    std::atomic<int> runs{0};
    std::atomic<bool> finished{false};
    GatedTask task;
    task.arm([&] {
        ++runs;
        // Slow work: go() must still return only after it.
        std::this_thread::yield();
        finished = true;
    });
    EXPECT_EQ(runs.load(), 0) << "the work ran before its go-ahead";
    task.go();
    EXPECT_TRUE(finished.load()) << "go() returned before the work was done";
    task.go();
    task.arm([&] { ++runs; });
    task.cancel();
    EXPECT_EQ(runs.load(), 1) << "one task runs one piece of work, once";
}

TEST(GatedTask, WorkArmedAfterTheGoAheadRunsAndCancelWaitsForIt) {
    std::atomic<bool> finished{false};
    GatedTask task;
    task.go();
    task.arm([&] { finished = true; });
    task.cancel();
    EXPECT_TRUE(finished.load());
}

TEST(GatedTask, CancelledWorkNeverRuns) {
    // Declared outside the blocks so that it outlives the three tasks; the single check at the end
    // then also covers their destructors.
    std::atomic<int> runs{0};
    {
        GatedTask task;
        task.arm([&] { ++runs; });
        task.cancel();
        task.go();
    }
    {
        GatedTask dropped;
        dropped.arm([&] { ++runs; });
        dropped.drop();
        dropped.go();
    }
    {
        GatedTask forgotten;
        forgotten.arm([&] { ++runs; });
    }  // going out of scope cancels
    EXPECT_EQ(runs.load(), 0);
}

}  // namespace
}  // namespace pp
