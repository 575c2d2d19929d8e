#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace pp {

enum class RoutineState { Running, Finished, Aborted };

// What a suspended routine waits for. Every wait lasts at least until the next frame.
struct RoutineWait {
    enum class Kind { None, Seconds, Frame, Until };
    Kind kind = Kind::None;
    double resume_time = 0.0;         // Seconds: scaled time at which to resume
    std::uint64_t set_frame = 0;      // the frame in which the wait began
    std::function<bool()> condition;  // Until
};

// The return type of a timed routine (a C++20 coroutine). Start it with
// Component::start_coroutine; inside, co_await wait_seconds(s), next_frame() or wait_until(fn).
class Routine {
  public:
    struct promise_type {
        RoutineWait wait;
        // While the routine runs on from a wait in seconds, the time that wait was due: the next
        // wait counts from there, so a chain of waits keeps to its schedule whatever the frame
        // rate instead of each adding the part of a frame it overshot.
        double due = -1.0;
        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        [[noreturn]] void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    // Hands the coroutine frame over to the scheduler.
    Handle release() { return std::exchange(m_handle, {}); }

  private:
    void reset() {
        if (m_handle) {
            m_handle.destroy();
            m_handle = {};
        }
    }
    Handle m_handle{};
};

struct WaitSecondsAwaiter {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitUntilAwaiter {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Waits a number of scaled seconds (resumes in the first frame at or after that time).
inline WaitSecondsAwaiter wait_seconds(float seconds) {
    return {seconds};
}
// Waits one frame.
inline NextFrameAwaiter next_frame() {
    return {};
}
// Waits until the condition holds, tested once per frame from the next frame on.
inline WaitUntilAwaiter wait_until(std::function<bool()> condition) {
    return {std::move(condition)};
}

// The shared state of a started routine, readable after it ended.
struct RoutineStatus {
    RoutineState state = RoutineState::Running;
};

// A weak view of a started routine: its state, and a way to stop it.
class RoutineRef {
  public:
    RoutineRef() = default;
    explicit RoutineRef(std::shared_ptr<RoutineStatus> s) : m_status(std::move(s)) {}
    bool valid() const { return m_status != nullptr; }
    RoutineState state() const { return m_status ? m_status->state : RoutineState::Aborted; }
    bool running() const { return m_status && m_status->state == RoutineState::Running; }
    const std::shared_ptr<RoutineStatus>& status() const { return m_status; }

  private:
    std::shared_ptr<RoutineStatus> m_status;
};

}  // namespace pp
