#include "game/ads/Authentication.h"

namespace pp {

Authentication::~Authentication() {
    // The check's continuation writes to this component from its worker thread.
    m_check.cancel();
}

void Authentication::start() {
    instance = this;
    dont_destroy_on_load(game_object());
    Engine& e = game_object().engine();
    AnalyticsService& analytics = e.system<AnalyticsService>();
    Log& log = e.log();
    m_check = analytics.check_and_fix_dependencies_async();
    // Runs on the check's worker thread: it touches only the service, the log and the flag.
    m_check.continue_with([this, &analytics, &log](DependencyStatus status) {
        if (status == DependencyStatus::Available) {
            InitializeAnalytics(analytics, log);
        } else {
            log.error(std::string("Could not resolve all analytics dependencies: ") +
                      dependency_status_name(status));
        }
    });
}

void Authentication::InitializeAnalytics(AnalyticsService& analytics, Log& log) {
    log.info("Enabling data collection.");
    analytics.set_analytics_collection_enabled(true);
    log.info("Set user properties.");
    analytics.set_user_property(AnalyticsService::k_user_property_sign_up_method, "Google");
    analytics.set_user_property("", "");
    analyticsInitialized = true;
}

}  // namespace pp
