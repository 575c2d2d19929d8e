/*
 * Reads the deployment's settings from the config in one pass, with a fallback for each key, and
 * hands out the mediation key by a separate function.
 */
#include "services/deployment.h"

namespace pp {

DeploymentSettings DeploymentSettings::from(const Config& config) {
    DeploymentSettings s;
    s.banner_unit = config.get_string("ads.banner_unit", "pp-banner-bottom-1");
    s.interstitial_unit = config.get_string("ads.interstitial_unit", "pp-interstitial-1");
    s.app_open_unit = config.get_string("ads.app_open_unit", "pp-app-open-1");
    // Both variants fall back to the unit just read, so app_open_unit must come first: setting
    // only "ads.app_open_unit" changes all three.
    s.app_open_unit_test = config.get_string("ads.app_open_unit_test", s.app_open_unit);
    s.app_open_unit_ios = config.get_string("ads.app_open_unit_ios", s.app_open_unit);
    // No store page by default: a deployment names its own.
    s.store_page_url = config.get_string("store.page_url", "");
    s.unique_user_id = config.get_string("mediation.unique_user_id", "pp-player");
    return s;
}

std::string mediation_app_key(const Config& config) {
    return config.get_string("mediation.app_key", "");
}

}  // namespace pp
