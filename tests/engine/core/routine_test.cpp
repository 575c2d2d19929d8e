/*
 * Starts coroutines on a component and steps the engine in frames of known length, then compares a
 * journal of what ran, in order and often with the scaled time. This covers when waits end, how
 * routines due in the same frame are ordered, and what happens to routines when their object is
 * deactivated or destroyed. A routine runs up to its first wait inside the start call and goes on
 * only from later frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace pp {
namespace {

using testing::EngineTest;

// A component whose routines write what they did, with the scaled time, into a journal.
class Runner : public Component {
  public:
    std::vector<std::string> journal;
    int counter = 0;

    void mark(const std::string& what) {
        char stamp[32];
        // Three decimals hide the rounding of summed frame times, so the stamps can be compared as
        // text.
        std::snprintf(stamp, sizeof stamp, "@%.3f", Time::time());
        journal.push_back(what + stamp);
    }
    Routine waits(float first, float second) {
        mark("begin");
        co_await wait_seconds(first);
        mark("first");
        co_await wait_seconds(second);
        mark("second");
    }
    Routine after(float seconds, std::string label) {
        co_await wait_seconds(seconds);
        journal.push_back(label);
    }
    // Never finishes by itself; it ends only when the engine stops it.
    Routine each_frame(std::string label) {
        for (;;) {
            co_await next_frame();
            journal.push_back(label);
        }
    }
    Routine frames_then_mark() {
        mark("f0");
        co_await next_frame();
        mark("f1");
        co_await next_frame();
        mark("f2");
    }
    Routine until_counter(int target) {
        // The condition is kept and tested again in later frames, so it reads the counter's
        // current value through `this`, while the target is copied.
        co_await wait_until([this, target] { return counter >= target; });
        mark("reached");
    }
    Routine deactivate_self_then_continue() {
        mark("before");
        // Deactivating the object does not cut off the code that is running: the next line still
        // executes, and the routine ends at the wait after it.
        game_object().set_active(false);
        mark("still running until the next wait");
        co_await next_frame();
        mark("never");
    }
};

class RoutineTest : public EngineTest {
  protected:
    // Creates the component on first use, inside build(), and returns the same one afterwards.
    Runner& runner() {
        if (!m_runner) {
            build([&] { m_runner = &engine.create_object("runner").add_component<Runner>(); });
        }
        return *m_runner;
    }
    Runner* m_runner = nullptr;
};

TEST_F(RoutineTest, StartingRunsToTheFirstWaitAtOnceAndWaitsCountScaledSeconds) {
    Runner& r = runner();
    const RoutineRef ref = r.start_coroutine(r.waits(0.5f, 0.1f));
    EXPECT_EQ(r.journal, (std::vector<std::string>{"begin@0.000"}));
    EXPECT_TRUE(ref.running());
    // 0.05 s frames: the first wait ends in the frame at 0.5 s, the second at 0.6 s.
    simulate(1.0, 0.05);
    EXPECT_EQ(r.journal, (std::vector<std::string>{"begin@0.000", "first@0.500", "second@0.600"}));
    EXPECT_EQ(ref.state(), RoutineState::Finished);
}

TEST_F(RoutineTest, AZeroWaitAndAFrameWaitResumeInTheNextFrameOnly) {
    Runner& r = runner();
    // Both routines resume in each of the two frames, in the order they were started, which is why
    // their entries alternate.
    r.start_coroutine(r.frames_then_mark());
    r.start_coroutine(r.waits(0.0f, 0.0f));
    engine.frame(0.1);
    engine.frame(0.1);
    EXPECT_EQ(r.journal, (std::vector<std::string>{"f0@0.000", "begin@0.000", "f1@0.100", "first@0.100",
                                                   "f2@0.200", "second@0.200"}));
}

// One long frame resumes the waits that fell due in it in the order short frames would; a
// routine waiting on frames keeps its place in the order they were started.
TEST_F(RoutineTest, WaitsDueInOneFrameResumeInTheOrderTheyFellDue) {
    Runner& r = runner();
    r.start_coroutine(r.after(0.3f, "late"));
    r.start_coroutine(r.each_frame("frame"));
    r.start_coroutine(r.after(0.1f, "early"));
    r.start_coroutine(r.after(0.3f, "late too"));
    r.start_coroutine(r.after(0.2f, "middle"));
    // The frame waiter was started second and stays second. The timed waits fill the other places
    // by due time: 0.1, 0.2, then the two at 0.3 in the order they were started.
    engine.frame(0.5);
    EXPECT_EQ(r.journal, (std::vector<std::string>{"early", "frame", "middle", "late", "late too"}));
}

TEST_F(RoutineTest, CopiesStartedAgainRunSideBySide) {
    Runner& r = runner();
    r.start_coroutine(r.waits(0.2f, 0.2f));
    simulate(0.1, 0.05);
    // Each call creates a coroutine with its own arguments and position, so the second runs 0.1 s
    // behind the first without disturbing it.
    r.start_coroutine(r.waits(0.2f, 0.2f));
    EXPECT_EQ(engine.running_routine_count(), 2u);
    simulate(1.0, 0.05);
    EXPECT_EQ(r.journal, (std::vector<std::string>{"begin@0.000", "begin@0.100", "first@0.200", "first@0.300",
                                                   "second@0.400", "second@0.500"}));
}

TEST_F(RoutineTest, WaitUntilTestsOncePerFrameFromTheNextFrame) {
    Runner& r = runner();
    r.counter = 5;
    r.start_coroutine(r.until_counter(5));
    EXPECT_TRUE(r.journal.empty());  // already true, but a wait lasts into the next frame
    engine.frame(0.1);
    EXPECT_EQ(r.journal, (std::vector<std::string>{"reached@0.100"}));
    r.counter = 0;
    r.start_coroutine(r.until_counter(3));
    // The clock stands at 0.1 s here, so the frames at 0.2, 0.3 and 0.4 s see the counter at 1, 2
    // and 3. The last two frames must add nothing.
    for (int i = 0; i < 5; ++i) {
        ++r.counter;
        engine.frame(0.1);
    }
    EXPECT_EQ(r.journal.back(), "reached@0.400");
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheObjectStopsItsRoutinesWithoutResuming) {
    Runner& r = runner();
    const RoutineRef a = r.start_coroutine(r.waits(0.1f, 0.1f));
    r.game_object().set_active(false);
    // Aborted as soon as the object is inactive, with no frame in between.
    EXPECT_EQ(a.state(), RoutineState::Aborted);
    simulate(0.5, 0.05);
    EXPECT_EQ(r.journal, (std::vector<std::string>{"begin@0.000"}));
    // Reactivated, a routine started again runs; destroying the object stops it.
    r.game_object().set_active(true);
    const RoutineRef b = r.start_coroutine(r.waits(0.1f, 0.1f));
    engine.destroy(r.game_object());
    // The state after destroy() is checked only once a frame has passed.
    engine.frame(0.05);
    EXPECT_EQ(b.state(), RoutineState::Aborted);
    EXPECT_EQ(engine.running_routine_count(), 0u);
}

TEST_F(RoutineTest, ARoutineThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
    Runner& r = runner();
    const RoutineRef ref = r.start_coroutine(r.deactivate_self_then_continue());
    // The routine deactivated its object and reached its next wait within the start call, so the
    // returned reference already reports the end.
    EXPECT_EQ(ref.state(), RoutineState::Aborted);
    simulate(0.2, 0.05);
    EXPECT_EQ(r.journal,
              (std::vector<std::string>{"before@0.000", "still running until the next wait@0.000"}));
}

TEST_F(RoutineTest, ARoutineOnAnInactiveObjectIsNotStartedAndSaysSo) {
    Runner& r = runner();
    r.game_object().set_active(false);
    const RoutineRef ref = r.start_coroutine(r.waits(0.1f, 0.1f));
    EXPECT_FALSE(ref.running());
    EXPECT_TRUE(r.journal.empty());
    // A refused start is not silent: it leaves exactly one warning in the log.
    EXPECT_EQ(engine.log().texts(LogLevel::Warning).size(), 1u);
}

TEST_F(RoutineTest, InvokeCallsAfterTheDelay) {
    Runner& r = runner();
    r.invoke([&r] { r.mark("invoked"); }, 0.05f);
    // Frames of 0.01 s let the 0.05 s delay end on a frame boundary, so the stamp is exact.
    simulate(0.2, 0.01);
    EXPECT_EQ(r.journal, (std::vector<std::string>{"invoked@0.050"}));
}

}  // namespace
}  // namespace pp
