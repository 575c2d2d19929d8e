#pragma once

#include <optional>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UiManager.h"
#include "game/shell/gamemanager.h"
#include "support/engine_fixture.h"

namespace pp::testing {

// The shell's singletons outlive an engine; each level must build its own.
inline void reset_shell() {
    SoundManager::instance.reset();
    gamemanager::instance.reset();
    UiManager::instance.reset();
}

// Loads `build` as scene `index` with empty scenes before it, past the first-time tutorial and
// with `level` stored as the player's level (left alone when negative). Runs no frame.
inline void load_alone(Engine& engine, int index, const std::string& name, std::function<void(Engine&)> build,
                       int level = -1) {
    for (int k = 0; k < index; ++k) {
        engine.scene_list().add("empty" + std::to_string(k), [](Engine&) {});
    }
    engine.scene_list().add(name, std::move(build));
    engine.settings().set_int("firsttime", 0);
    if (level >= 0) {
        engine.settings().set_int("level", level);
    }
    engine.load_scene_now(index);
}

// A level played on its own with a fixed seed at 60 frames per second, driven as a player does.
// Not a test itself, so that one test can hold two games; the level fixtures add ::testing::Test.
class LevelGame : public EngineDriver {
  public:
    static constexpr double k_dt = 1.0 / 60.0;

    explicit LevelGame(std::uint64_t seed) : EngineDriver(seed) { reset_shell(); }

    // Presses a button through the user interface, then plays `after` frames.
    void press(const std::string& name, int after = 1) {
        std::string why;
        ASSERT_TRUE(engine.system<UiSystem>().press(name, why)) << why;
        frames(after);
    }
    // Pointer events at pixel positions of the 540 × 960 screen; each lands in the next frame.
    // An event of the mouse pointer for the coming frame, at the frame's start or at `time`.
    void pointer(InputEvent::Kind kind, const Vec2& at, std::optional<double> time = std::nullopt) {
        InputEvent e;
        e.kind = kind;
        e.pointer = -1;
        e.position = at;
        e.time = time;
        engine.input().push(e);
    }
    // A tap at a pixel position: down in one frame, up in the next.
    void tap_pixels(const Vec2& at) {
        pointer(InputEvent::Kind::PointerDown, at);
        frames(1);
        pointer(InputEvent::Kind::PointerUp, at);
        frames(1);
    }
    void stick(float h, float v) {
        InputEvent e;
        e.kind = InputEvent::Kind::Stick;
        e.stick = Vec2{h, v};
        engine.input().push(e);
    }

    UiManager& ui() { return *UiManager::instance; }
    NullAudioDevice& audio() { return static_cast<NullAudioDevice&>(engine.audio()); }
    // The starts of a sound, in order.
    std::vector<NullAudioDevice::Record> starts(const std::string& clip) {
        std::vector<NullAudioDevice::Record> out;
        for (const auto& r : audio().history()) {
            if (r.started && r.clip == clip) {
                out.push_back(r);
            }
        }
        return out;
    }
    int plays(const std::string& clip) { return static_cast<int>(starts(clip).size()); }
    static bool shown(const Ref<GameObject>& g) { return g && g->active_in_hierarchy(); }
};

}  // namespace pp::testing
