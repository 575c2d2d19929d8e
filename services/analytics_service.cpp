/*
 * Keeps a record of what the game reports to analytics and answers its dependency checks. A check
 * shares a small state with the service: the caller arms a continuation on it, and a later frame
 * update stores the configured answer and lets the continuation go. Collection, user properties
 * and a history of calls are held under one mutex and written to a JSON file after each change,
 * then read back at the next start. Without a data folder the record lives in memory only.
 */
#include "services/analytics_service.h"

#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/platform/gated_task.h"

namespace pp {

namespace {
// Lookup by name walks this table, so a status left out of it would not be recognised in the
// config.
constexpr DependencyStatus k_all[] = {DependencyStatus::Available, DependencyStatus::Missing,
                                      DependencyStatus::Disabled,  DependencyStatus::Outdated,
                                      DependencyStatus::Updating,  DependencyStatus::Invalid,
                                      DependencyStatus::Other};
constexpr std::size_t k_history = 200;
}  // namespace

const char* dependency_status_name(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::Missing:
            return "Missing";
        case DependencyStatus::Disabled:
            return "Disabled";
        case DependencyStatus::Outdated:
            return "Outdated";
        case DependencyStatus::Updating:
            return "Updating";
        case DependencyStatus::Invalid:
            return "Invalid";
        case DependencyStatus::Other:
            return "Other";
    }
    return "Other";
}

std::optional<DependencyStatus> dependency_status_from_name(std::string_view name) {
    for (DependencyStatus s : k_all) {
        if (name == dependency_status_name(s)) {
            return s;
        }
    }
    return std::nullopt;
}

// --- DependencyCheck ------------------------------------------------------------------------------

struct DependencyCheck::State {
    // Guards the answer and the cancelled flag, which the frame, the continuation and the owner of
    // the check may touch from different threads.
    std::mutex mutex;
    std::optional<DependencyStatus> answer;
    bool cancelled = false;
    // The continuation: let go when the answer is given, the frame waiting for it.
    GatedTask continuation;
};

DependencyCheck& DependencyCheck::operator=(DependencyCheck&& other) noexcept {
    if (this != &other) {
        // The check held so far is cancelled before its state is replaced, just as its destructor
        // would do. The self-assignment test above keeps a check from cancelling itself.
        cancel();
        m_state = std::move(other.m_state);
    }
    return *this;
}

bool DependencyCheck::answered() const {
    if (!m_state) {
        return false;
    }
    std::lock_guard lock(m_state->mutex);
    return m_state->answer.has_value();
}

void DependencyCheck::continue_with(std::function<void(DependencyStatus)> then) {
    if (!m_state) {
        return;
    }
    // A raw pointer is captured because the continuation is stored inside the state itself; a
    // shared pointer here would make the state own itself and never be freed.
    State* state = m_state.get();
    state->continuation.arm([state, then = std::move(then)] {
        std::unique_lock lock(state->mutex);
        // The answer can be read without a test, since the service stores it before it lets the
        // continuation go.
        const DependencyStatus status = *state->answer;
        // Unlocked before the call so that the handler can ask the check whether it is answered,
        // which takes this same mutex.
        lock.unlock();
        then(status);
    });
}

void DependencyCheck::cancel() {
    if (m_state) {
        {
            std::lock_guard lock(m_state->mutex);
            // Only an unanswered check is marked; the service then skips it when it falls due.
            m_state->cancelled = !m_state->answer.has_value();
        }
        // Done after the lock is released: this waits for a running continuation, and that one
        // needs the same mutex to read the answer.
        m_state->continuation.cancel();
    }
}

// --- AnalyticsService -----------------------------------------------------------------------------

AnalyticsService::AnalyticsService(Engine& engine) : m_engine(engine), m_log(engine.log()) {
    const std::string answer = engine.config().get_string("analytics.dependencies", "Available");
    if (auto s = dependency_status_from_name(answer)) {
        m_answer = *s;
    } else {
        // A misspelt status does not stop the run, but it is answered as Other rather than as the
        // default Available.
        m_log.warning("analytics: unknown dependency status \"" + answer + "\" in the config; using Other");
        m_answer = DependencyStatus::Other;
    }
    m_delay = engine.config().get_double("analytics.check_delay", 0.0);
    // The file path stays empty in this case, which is what later turns saving off.
    if (engine.data_dir().empty()) {
        return;
    }
    m_file = engine.data_dir() / k_file_name;
    std::ifstream in(m_file);
    if (!in) {
        return;
    }
    // What earlier runs recorded stays; a damaged file is kept aside and the record starts over.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    // Parsing was asked not to throw, so bad JSON arrives as a discarded value. Valid JSON that is
    // not an object, such as a bare list, is treated the same way.
    if (j.is_discarded() || !j.is_object()) {
        std::error_code ec;
        std::filesystem::rename(m_file, m_file.string() + ".damaged", ec);
        m_log.warning("analytics: " + m_file.string() +
                      " was damaged; it was kept aside and a new record started");
        return;
    }
    m_collection = j.value("collection_enabled", false);
    m_checks = j.value("dependency_checks", 0);
    m_refused = j.value("refused_user_properties", 0);
    if (const auto it = j.find("user_properties"); it != j.end() && it->is_object()) {
        for (const auto& [k, v] : it->items()) {
            // Entries that are not strings are skipped one by one, so a single odd value does not
            // cost the rest of the record.
            if (v.is_string()) {
                m_properties[k] = v.get<std::string>();
            }
        }
    }
    if (const auto it = j.find("history"); it != j.end() && it->is_array()) {
        for (const auto& v : *it) {
            if (v.is_string()) {
                m_history.push_back(v.get<std::string>());
            }
        }
    }
}

AnalyticsService::~AnalyticsService() {
    // Checks nobody answered: their continuations must not wait for ever.
    for (Pending& p : m_pending) {
        {
            std::lock_guard lock(p.state->mutex);
            p.state->cancelled = !p.state->answer.has_value();
        }
        p.state->continuation.drop();
    }
}

DependencyCheck AnalyticsService::check_and_fix_dependencies_async() {
    {
        std::lock_guard lock(m_mutex);
        ++m_checks;
        // The history notes the configured answer at the time of the request, before the caller
        // has received it.
        m_history.push_back(std::string("dependency check: ") + dependency_status_name(m_answer));
        save_locked();
    }
    auto state = std::make_shared<DependencyCheck::State>();
    // With a delay of 0.5, a check asked for at 10.0 falls due at 10.5; with no delay, the next
    // frame update answers it.
    m_pending.push_back(Pending{state, m_engine.unscaled_time() + m_delay});
    return DependencyCheck(state);
}

void AnalyticsService::frame_update(float /*dt*/) {
    // Due checks are moved out of the pending list before any is answered, so a continuation that
    // asks for another check cannot disturb the loop over that list. They are answered in the
    // order they were requested.
    std::vector<std::shared_ptr<DependencyCheck::State>> due;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (m_engine.unscaled_time() + 1e-9 >= it->due) {
            due.push_back(it->state);
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& state : due) {
        {
            // The lock covers only the test and the answer. It must be released before the
            // continuation is let go, because that locks the same mutex while this frame waits.
            std::lock_guard lock(state->mutex);
            if (state->cancelled) {
                continue;
            }
            state->answer = m_answer;
        }
        // The continuation runs now; the frame goes on once it is done.
        state->continuation.go();
    }
}

void AnalyticsService::set_analytics_collection_enabled(bool enabled) {
    std::lock_guard lock(m_mutex);
    m_collection = enabled;
    m_history.push_back(enabled ? "collection enabled" : "collection disabled");
    save_locked();
}

void AnalyticsService::set_user_property(std::string_view name, std::string_view value) {
    std::lock_guard lock(m_mutex);
    if (name.empty()) {
        ++m_refused;
        m_history.push_back("user property without a name refused");
        save_locked();
        // The game's own start-up sends one on every launch: kept in the record, not a warning.
        m_log.info("analytics: a user property without a name was refused");
        return;
    }
    // A repeated name replaces the earlier value, while the history keeps a line for both.
    m_properties[std::string(name)] = std::string(value);
    m_history.push_back("user property " + std::string(name) + " = " + std::string(value));
    save_locked();
}

bool AnalyticsService::collection_enabled() const {
    std::lock_guard lock(m_mutex);
    return m_collection;
}

std::optional<std::string> AnalyticsService::user_property(std::string_view name) const {
    std::lock_guard lock(m_mutex);
    // The map's transparent comparison lets the view be looked up without building a string.
    const auto it = m_properties.find(name);
    if (it == m_properties.end()) {
        return std::nullopt;
    }
    return it->second;
}

int AnalyticsService::dependency_checks() const {
    std::lock_guard lock(m_mutex);
    return m_checks;
}

// The caller must already hold the service mutex; it is not recursive, so locking it here would
// hang.
void AnalyticsService::save_locked() {
    // Drops the oldest entries and keeps the newest 200: at 201 entries the first one goes. This
    // comes before the file test, so a run without a file has a bounded history too.
    if (m_history.size() > k_history) {
        m_history.erase(m_history.begin(), m_history.end() - static_cast<std::ptrdiff_t>(k_history));
    }
    if (m_file.empty()) {
        return;
    }
    nlohmann::json j;
    j["collection_enabled"] = m_collection;
    j["dependency_checks"] = m_checks;
    j["refused_user_properties"] = m_refused;
    j["user_properties"] = m_properties;
    j["history"] = m_history;
    // Written aside and renamed, so a crash never leaves half a file.
    const std::filesystem::path tmp = m_file.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << j.dump(2) << '\n';
        if (!out) {
            m_log.warning("analytics: cannot write " + tmp.string());
            // Leaving here skips the rename, so the last good file stays in place; the next change
            // tries to write again.
            return;
        }
    }
    // With an error code the rename reports failure instead of throwing, and the record in memory
    // is kept.
    std::error_code ec;
    std::filesystem::rename(tmp, m_file, ec);
    if (ec) {
        m_log.warning("analytics: cannot write " + m_file.string() + ": " + ec.message());
    }
}

}  // namespace pp
