#pragma once

namespace pp {

// When to hand each picture to the display so that pictures arrive one period apart. The wait
// comes between a finished frame and its swap, so a frame that took longer to make than the last
// one still shows on time. A late frame is shown at once and the schedule starts again from it,
// so the next frame gets a whole period instead of hurrying to catch up. Times are in seconds.
class FramePacer {
  public:
    explicit FramePacer(double period) : m_period(period) {}

    void set_period(double period) { m_period = period; }
    double period() const { return m_period; }

    // When the picture of a frame that was ready at `ready` should be swapped.
    double due(double ready) const {
        if (!m_started) {
            return ready;
        }
        const double next = m_display_paced ? m_anchor + m_period - k_display_margin : m_anchor + m_period;
        return ready < next ? next : ready;
    }

    // The swap was called at `call` and returned at `returned`. A swap that blocked for most of a
    // period was held by a display that paces itself: the next one is then aimed just before that
    // display's next refresh rather than a period after the call.
    void presented(double call, double returned) {
        m_display_paced = returned - call > 0.5 * m_period;
        m_anchor = m_display_paced ? returned : call;
        m_started = true;
    }

  private:
    static constexpr double k_display_margin = 0.002;
    double m_period;
    double m_anchor = 0.0;
    bool m_display_paced = false;
    bool m_started = false;
};

}  // namespace pp
