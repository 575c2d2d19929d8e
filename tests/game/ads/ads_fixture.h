/*
 * Boots a fresh engine for each ad test, with the ad network, wrapper and mediation service set to
 * delays of half a second or less. A test calls boot() first, since every other helper reads the
 * engine it creates, then moves time on with frames() or seconds(). To check the log it takes a
 * mark(), acts, and compares since(mark).
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"
#include "game/ads/ADs_Handler.h"
#include "game/ads/Admob.h"
#include "game/ads/AdmobManager.h"
#include "game/ads/AdmobOpenApp.h"
#include "game/ads/Authentication.h"
#include "scenes/run_services.h"
#include "services/ad_network.h"
#include "services/ad_overlay.h"
#include "services/ads_wrapper.h"
#include "services/mediation_service.h"

namespace pp::test {

// The boot scene's ad and service objects in a scene of their own, with quick stand-ins.
class AdsFixture : public ::testing::Test {
  protected:
    // The network and the wrapper load in 0.5 s, and mediation needs 0.1 s to start and 0.4 s to
    // load, so a test that runs one second finds the sources settled.
    static nlohmann::json quick() {
        return {{"ads",
                 {{"network",
                   {{"init_delay", 0.0},
                    {"banner", {{"load_delay", 0.5}}},
                    {"interstitial", {{"load_delay", 0.5}}},
                    {"app_open", {{"load_delay", 0.5}}}}},
                  {"wrapper", {{"load_delay", 0.5}}}}},
                {"mediation", {{"init_delay", 0.1}, {"load_delay", 0.4}}}};
    }

    void boot(const nlohmann::json& config = nlohmann::json::object()) {
        nlohmann::json c = quick();
        // Merging goes key by key, so a test that sets only the interstitial's "load" keeps the
        // quick delays beside it; a null value would remove a key.
        c.merge_patch(config);
        EngineOptions o;
        o.seed = 1;
        o.config = Config(c);
        e.reset();  // engines nest: the old one must end before the next begins
        e = std::make_unique<Engine>(std::move(o));
        e->scene_list().add("services", [](Engine& en) { build_run_services(en); });
        e->scene_list().add("next", [](Engine& en) { en.create_object("level content"); });
        // The flag is static and outlives the engine, so a value left by the test before has to be
        // cleared.
        ADs_Handler::flag = 0;
        e->load_scene_now(0);
        e->system<AdsWrapper>().initialize();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            e->frame(1.0 / 60.0);
        }
    }
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not lose
    // one: 1.0 s gives 60.5, cut to 60 frames.
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

    bool press(const std::string& name) {
        std::string why;
        return e->system<UiSystem>().press(name, why);
    }

    std::size_t mark() const { return e->log().lines().size(); }
    // Plain and error lines written since `from`.
    std::vector<std::string> since(std::size_t from) const {
        std::vector<std::string> out;
        const auto lines = e->log().lines();
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (lines[i].level == LogLevel::Info || lines[i].level == LogLevel::Error) {
                out.push_back(lines[i].text);
            }
        }
        return out;
    }
    std::vector<std::string> errors() const { return e->log().texts(LogLevel::Error); }

    // The run's live instances; a test without them cannot go on.
    template <class T>
    static T& live(const Ref<T>& ref) {
        // The function returns a reference, so a fatal gtest assertion, which needs a void
        // function, cannot be used; it records the failure and aborts instead.
        T* p = ref.get();
        if (!p) {
            ADD_FAILURE() << "no live instance";
            std::abort();
        }
        return *p;
    }
    Admob& admob() { return live(Admob::instance); }
    AdmobManager& manager() { return live(AdmobManager::instance); }
    AdNetwork& network() { return e->system<AdNetwork>(); }

    std::unique_ptr<Engine> e;
};

}  // namespace pp::test
