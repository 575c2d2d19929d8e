/*
 * Holds one piece of work back until go(), in two builds sharing the same flags. Without threads
 * the stored function runs on the caller's stack; with them a worker sleeps on m_changed, and
 * m_mutex guards the flags. Release and cancellation exclude each other, so whichever comes first
 * decides.
 */
#include "engine/platform/gated_task.h"

namespace pp {

#ifdef __EMSCRIPTEN__

void GatedTask::arm(std::function<void()> work) {
    if (m_armed || m_cancelled) {
        return;
    }
    m_armed = true;
    if (!m_released) {
        m_work = std::move(work);
        return;
    }
    work();
    m_done = true;
}

void GatedTask::go() {
    if (m_released || m_cancelled) {
        return;
    }
    m_released = true;
    if (m_work) {
        auto work = std::move(m_work);
        m_work = nullptr;
        work();
        m_done = true;
    }
}

void GatedTask::cancel() {
    drop();
}

void GatedTask::drop() {
    if (!m_released) {
        m_cancelled = true;
        m_work = nullptr;
    }
}

#else

void GatedTask::arm(std::function<void()> work) {
    std::lock_guard lock(m_mutex);
    if (m_armed || m_cancelled) {
        return;
    }
    m_armed = true;
    m_worker = std::thread([this, work = std::move(work)] {
        std::unique_lock worker_lock(m_mutex);
        m_changed.wait(worker_lock, [&] { return m_released || m_cancelled; });
        if (!m_cancelled) {
            // Runs unlocked so that go() can wait and drop() can return while the work is busy.
            worker_lock.unlock();
            work();
            worker_lock.lock();
        }
        m_done = true;
        m_changed.notify_all();
    });
}

void GatedTask::go() {
    std::unique_lock lock(m_mutex);
    if (m_released || m_cancelled) {
        return;
    }
    m_released = true;
    m_changed.notify_all();
    // Waiting gives up the mutex, which the worker needs in order to wake and later set m_done.
    m_changed.wait(lock, [&] { return !m_armed || m_done; });
}

void GatedTask::drop() {
    std::lock_guard lock(m_mutex);
    if (!m_released) {
        m_cancelled = true;
    }
    m_changed.notify_all();
}

void GatedTask::cancel() {
    drop();
    // False when nothing was armed or an earlier cancel() already joined, as when the destructor
    // follows an explicit call.
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

#endif

}  // namespace pp
