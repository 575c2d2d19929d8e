#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/shell/UiManager.h"
#include "scenes/scene_list.h"
#include "services/ad_overlay.h"

namespace pp::test {

// The game's real scene list in an engine of its own, with an in-memory store, stepped at
// 60 frames per second.
class ShellRun : public ::testing::Test {
  protected:
    void make(const nlohmann::json& config = nlohmann::json::object()) {
        EngineOptions o;
        o.seed = 7;
        o.config = Config(config);
        e.reset();  // engines nest: the old one must end before the next begins
        e = std::make_unique<Engine>(std::move(o));
        register_scenes(e->scene_list());
    }
    Engine& engine() { return *e; }
    SettingsStore& store() { return e->settings(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            e->frame(1.0 / 60.0);
        }
    }
    // Runs until the active scene is `scene`; returns the time it became active, or -1. A
    // full-screen ad up from `close_ads_at` seconds on is closed as its button would close it.
    double run_until_scene(int scene, double max_seconds, double close_ads_at = -1.0) {
        const double end = e->unscaled_time() + max_seconds;
        while (e->unscaled_time() < end) {
            if (close_ads_at >= 0.0 && e->unscaled_time() >= close_ads_at - 1e-9) {
                e->system<AdOverlay>().close();
            }
            e->frame(1.0 / 60.0);
            if (e->active_scene_index() == scene) {
                return e->unscaled_time();
            }
        }
        return -1.0;
    }
    bool press(const std::string& name) {
        std::string why;
        return e->system<UiSystem>().press(name, why);
    }
    std::string text_of(const std::string& object) {
        GameObject* g = e->find_by_name(object);
        Text* t = g ? g->get_component<Text>() : nullptr;
        return t ? t->text : "<no label " + object + ">";
    }
    // The tries label: the first child of "livechance".
    std::string tries() {
        GameObject* g = e->find_by_name("livechance");
        GameObject* label = g ? g->transform().child(0) : nullptr;
        Text* t = label ? label->get_component<Text>() : nullptr;
        return t ? t->text : "<no tries label>";
    }
    UiManager& ui() {
        UiManager* m = UiManager::instance.get();
        if (!m) {
            ADD_FAILURE() << "the scene has no UiManager";
            std::abort();
        }
        return *m;
    }

    std::unique_ptr<Engine> e;
};

}  // namespace pp::test
