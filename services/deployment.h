#pragma once

#include <string>

#include "engine/core/config.h"

namespace pp {

// The settings of one deployment of the game: ad unit ids, the mediation key, the store page and
// the fixed user id. They come from the config file (see services/deployment.example.json); a
// missing key gives the default below.
struct DeploymentSettings {
    std::string banner_unit;
    std::string interstitial_unit;
    std::string app_open_unit;       // the unit of the live app-open ad
    std::string app_open_unit_test;  // the test unit (defaults to the live one)
    std::string app_open_unit_ios;   // kept for the other mobile platform (defaults to the live one)
    std::string store_page_url;
    std::string unique_user_id;

    static DeploymentSettings from(const Config& config);
};

// The mediation service's application key. A secret: pass it to the service and nowhere else;
// never log, show or store it.
std::string mediation_app_key(const Config& config);

}  // namespace pp
