#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/engine.h"

namespace pp {

// Whether the analytics service can run on this machine.
enum class DependencyStatus { Available, Missing, Disabled, Outdated, Updating, Invalid, Other };
const char* dependency_status_name(DependencyStatus status);
std::optional<DependencyStatus> dependency_status_from_name(std::string_view name);

// The answer of an asynchronous dependency check. Its continuation runs on a worker thread (in a
// browser page, which has none, at the answer).
// Destroying the check before it was answered drops the continuation unrun.
class DependencyCheck {
  public:
    struct State;

    DependencyCheck() = default;
    explicit DependencyCheck(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    DependencyCheck(DependencyCheck&&) noexcept = default;
    DependencyCheck& operator=(DependencyCheck&& other) noexcept;
    DependencyCheck(const DependencyCheck&) = delete;
    DependencyCheck& operator=(const DependencyCheck&) = delete;
    ~DependencyCheck() { cancel(); }

    bool valid() const { return m_state != nullptr; }
    bool answered() const;
    // Runs `then` with the status on a worker thread once the check is answered (once per check).
    void continue_with(std::function<void(DependencyStatus)> then);
    // Drops a continuation that has not run yet and waits for one that is running.
    void cancel();

  private:
    std::shared_ptr<State> m_state;
};

// The analytics service, as an in-process stand-in. What it is told is kept in
// DATA/analytics.json so a person can read it (only in memory when the run has no data folder).
// Safe to call from any thread. The dependency check's answer is the setting
// "analytics.dependencies" (a status name, "Available" by default), given "analytics.check_delay"
// seconds after the request (0 by default: in the same frame). The answer is given at a fixed
// point of the frame and the frame waits for the continuation to finish on its worker thread, so
// a seeded run replays exactly.
class AnalyticsService : public EngineSystem {
  public:
    static constexpr const char* k_file_name = "analytics.json";
    static constexpr const char* k_user_property_sign_up_method = "sign_up_method";

    explicit AnalyticsService(Engine& engine);
    ~AnalyticsService() override;
    static AnalyticsService& current() { return Engine::current().system<AnalyticsService>(); }

    DependencyCheck check_and_fix_dependencies_async();
    void set_analytics_collection_enabled(bool enabled);
    // A property without a name is refused with a warning, as the service cannot store it.
    void set_user_property(std::string_view name, std::string_view value);

    bool collection_enabled() const;
    std::optional<std::string> user_property(std::string_view name) const;
    int dependency_checks() const;
    const std::filesystem::path& file() const { return m_file; }

    void frame_update(float dt) override;
    // Outside services keep their own clock through a player's pause.
    bool runs_while_frozen() const override { return true; }

  private:
    struct Pending {
        std::shared_ptr<DependencyCheck::State> state;
        double due = 0.0;
    };
    void save_locked();

    Engine& m_engine;
    Log& m_log;
    std::vector<Pending> m_pending;
    std::filesystem::path m_file;
    DependencyStatus m_answer = DependencyStatus::Available;
    double m_delay = 0.0;
    mutable std::mutex m_mutex;
    bool m_collection = false;
    int m_checks = 0;
    int m_refused = 0;
    std::map<std::string, std::string, std::less<>> m_properties;
    std::vector<std::string> m_history;
};

}  // namespace pp
