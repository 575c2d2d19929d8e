#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace pp::bench {

// CPU time of all the process's threads so far, in milliseconds.
inline double process_cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

// Frame times in milliseconds, and their quantiles.
class FrameTimes {
  public:
    void add(double ms) { m_ms.push_back(ms); }
    std::size_t size() const { return m_ms.size(); }
    // The q-quantile (0.5 the median), by rank.
    double quantile(double q) {
        if (m_ms.empty()) {
            return 0.0;
        }
        std::sort(m_ms.begin(), m_ms.end());
        const auto rank = static_cast<std::size_t>(q * static_cast<double>(m_ms.size()));
        return m_ms[std::min(m_ms.size() - 1, rank)];
    }

  private:
    std::vector<double> m_ms;
};

}  // namespace pp::bench
