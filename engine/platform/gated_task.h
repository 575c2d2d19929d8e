#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace pp {

// Work that waits for a go-ahead given at a fixed point of a frame, the frame waiting until the
// work is done, so a seeded run replays exactly. Where the platform has threads the work runs on
// a worker of its own; a browser page has none, and there it runs inside go() (or inside arm()
// when the go-ahead came first).
class GatedTask {
  public:
    GatedTask() = default;
    ~GatedTask() { cancel(); }
    GatedTask(const GatedTask&) = delete;
    GatedTask& operator=(const GatedTask&) = delete;

    // Sets the work; a task takes one piece of work, later calls are ignored. Armed after the
    // go-ahead, the work starts at once and nobody waits for it but cancel().
    void arm(std::function<void()> work);
    // Lets the work run and returns once it is done (at once when none is armed).
    void go();
    // Drops work that has not been let go and waits for work that is running.
    void cancel();
    // Drops work that has not been let go, without waiting (for a thread other than the owner's).
    void drop();

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_released = false;
    bool m_cancelled = false;
    bool m_done = false;
#ifdef __EMSCRIPTEN__
    std::function<void()> m_work;
#else
    std::thread m_worker;
#endif
};

}  // namespace pp
