#pragma once

#include <atomic>
#include <string>

#include "engine/core/engine.h"
#include "services/analytics_service.h"

namespace pp {

// Starts the analytics service: checks its dependencies and, when they are there, turns on data
// collection and sets the user properties.
class Authentication : public Component {
  public:
    inline static Ref<Authentication> instance;
    int id = 0;
    std::string LEVELSELECT = "LevelSelect";
    std::string LEVELFAIL = "LevelFail";
    std::string LEVELCOMPLETE = "LevelComplete";

    ~Authentication() override;
    // True once the start-up finished (set on the check's worker thread).
    bool analytics_initialized() const { return analyticsInitialized.load(); }
    // The dependency check was answered (its continuation has then run).
    bool start_up_answered() const { return m_check.answered(); }

  protected:
    void start() override;
    void InitializeAnalytics(AnalyticsService& analytics, Log& log);

    std::atomic<bool> analyticsInitialized{false};

  private:
    [[maybe_unused]] DependencyStatus dependencyStatus = DependencyStatus::Other;
    DependencyCheck m_check;
};

}  // namespace pp
