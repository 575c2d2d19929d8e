/*
 * Runs the pause menu of the current scene and keeps the player's settings. A changed setting is
 * written to the store and marked dirty, and the next frame_update passes it to the audio,
 * haptics, palette and labels. Opening shows the panel and freezes the engine; resuming undoes
 * both. A scene's objects must come in through attach before the menu can open there, while
 * settings apply without them.
 */
#include "game/shell/PauseMenu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/platform/haptics.h"
#include "engine/render/signal_palette.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/ui_layout.h"

namespace pp {

namespace {

constexpr int k_boot_scene = 0;

const char* on_off(bool on) {
    return on ? "on" : "off";
}

}  // namespace

PauseMenu::PauseMenu(Engine& engine) : m_engine(engine) {
    load();
    apply();
    // Coming back to a game that went on without you is how you lose it: the menu waits instead.
    m_listener = m_engine.add_pause_listener([this](bool paused) {
        // Only the pause is acted on: when the app returns, the menu stays until the player
        // resumes.
        if (paused) {
            open();
        }
    });
}

PauseMenu::~PauseMenu() {
    // The listener holds this object's address, so it must go before the object does. The freeze
    // and the haptics switch live outside the menu and would otherwise outlast it.
    m_engine.remove_pause_listener(m_listener);
    m_engine.set_frozen(false);
    Haptics::set_enabled(true);
}

void PauseMenu::load() {
    SettingsStore& s = m_engine.settings();
    auto flag = [&](const char* key, bool fallback) {
        return s.has_key(key) ? s.get_int(key) != 0 : fallback;
    };
    m_settings.sound = flag(PlayerSettings::k_sound, true);
    // A stored value outside the range is pulled in, so 250 loads as 100; a missing key gives full
    // volume.
    m_settings.volume =
        s.has_key(PlayerSettings::k_volume) ? std::clamp(s.get_int(PlayerSettings::k_volume), 0, 100) : 100;
    m_settings.haptics = flag(PlayerSettings::k_haptics, true);
    m_settings.safe_colours = flag(PlayerSettings::k_safe_colours, false);
}

void PauseMenu::save() {
    SettingsStore& s = m_engine.settings();
    s.set_int(PlayerSettings::k_sound, m_settings.sound ? 1 : 0);
    s.set_int(PlayerSettings::k_volume, m_settings.volume);
    s.set_int(PlayerSettings::k_haptics, m_settings.haptics ? 1 : 0);
    s.set_int(PlayerSettings::k_safe_colours, m_settings.safe_colours ? 1 : 0);
    // Several changes in one frame share a single apply.
    m_dirty = true;
}

void PauseMenu::apply() {
    m_dirty = false;
    // Muting leaves the chosen volume alone: at 70 with sound off the master is 0, and turning
    // sound on gives 0.7 again.
    m_engine.audio().set_master_volume(m_settings.sound ? static_cast<float>(m_settings.volume) / 100.0f
                                                        : 0.0f);
    Haptics::set_enabled(m_settings.haptics);
    m_engine.system<SignalPalette>().set_safe(m_settings.safe_colours);
    refresh();
}

void PauseMenu::refresh() {
    if (Text* t = m_sound.get()) {
        t->text = std::string("Sound: ") + on_off(m_settings.sound);
    }
    if (Text* t = m_volume.get()) {
        t->text = "Volume " + std::to_string(m_settings.volume) + "%";
    }
    if (GameObject* bar = m_volume_bar.get()) {
        if (Image* fill = bar->get_component<Image>()) {
            fill->set_fill_amount(static_cast<float>(m_settings.volume) / 100.0f);
        }
    }
    if (Text* t = m_haptics.get()) {
        t->text = std::string("Vibration: ") + on_off(m_settings.haptics);
    }
    if (Text* t = m_colours.get()) {
        t->text = std::string("Colour-blind safe: ") + on_off(m_settings.safe_colours);
    }
}

void PauseMenu::attach(const View& view) {
    // Parts the view lacks become empty references, so nothing of the previous scene's menu stays
    // bound.
    m_panel = view.panel ? Ref<GameObject>(*view.panel) : Ref<GameObject>();
    m_volume_bar = view.volume_bar ? Ref<GameObject>(*view.volume_bar) : Ref<GameObject>();
    m_leave_confirm = view.leave_confirm ? Ref<GameObject>(*view.leave_confirm) : Ref<GameObject>();
    m_sound = view.sound ? Ref<Text>(*view.sound) : Ref<Text>();
    m_volume = view.volume ? Ref<Text>(*view.volume) : Ref<Text>();
    m_haptics = view.haptics ? Ref<Text>(*view.haptics) : Ref<Text>();
    m_colours = view.colours ? Ref<Text>(*view.colours) : Ref<Text>();
    m_sliding = false;
    // A new scene starts unfrozen, whatever the last one was left as.
    m_engine.set_frozen(false);
    refresh();
}

bool PauseMenu::is_open() const {
    const GameObject* p = m_panel.get();
    return p && p->active_self();
}

void PauseMenu::open() {
    GameObject* p = m_panel.get();
    if (!p || p->active_self() || m_engine.scene_load_pending()) {
        return;  // no menu in this scene (the boot), already open, or on the way out
    }
    p->set_active(true);
    m_engine.set_frozen(true);
}

void PauseMenu::resume() {
    // The question is closed with the menu, or it would still be up at the next opening.
    cancel_leave();
    if (GameObject* p = m_panel.get()) {
        p->set_active(false);
    }
    m_sliding = false;
    m_engine.set_frozen(false);
}

void PauseMenu::ask_leave() {
    GameObject* ask = m_leave_confirm.get();
    if (!ask) {
        leave();
        return;
    }
    ask->set_active(true);
}

void PauseMenu::cancel_leave() {
    if (GameObject* ask = m_leave_confirm.get()) {
        ask->set_active(false);
    }
}

bool PauseMenu::is_asking_leave() const {
    const GameObject* ask = m_leave_confirm.get();
    // Checks the parents too: a question left active under a hidden panel must not swallow the
    // Escape press.
    return ask && ask->active_in_hierarchy();
}

void PauseMenu::leave() {
    // Unfreezes and hides the panel before asking for the load; open() then refuses while that
    // load is pending.
    resume();
    m_engine.load_scene(k_boot_scene);
}

void PauseMenu::toggle_sound() {
    m_settings.sound = !m_settings.sound;
    save();
}

void PauseMenu::set_volume(int percent) {
    percent = std::clamp(percent, 0, 100);
    // A pointer held still on the bar calls this every frame, and the early return spares the
    // store those writes.
    if (percent == m_settings.volume) {
        return;
    }
    m_settings.volume = percent;
    save();
}

void PauseMenu::toggle_haptics() {
    m_settings.haptics = !m_settings.haptics;
    save();
}

void PauseMenu::toggle_safe_colours() {
    m_settings.safe_colours = !m_settings.safe_colours;
    save();
}

void PauseMenu::slide_volume(float x) {
    const GameObject* bar = m_volume_bar.get();
    const auto rect = bar ? ui_screen_rect(m_engine, *bar) : std::nullopt;
    // A bar without width would divide by zero below.
    if (!rect || rect->size().x <= 0.0f) {
        return;
    }
    m_sliding = true;
    // With a bar from 100 to 300, a pointer at 150 gives 0.25, so 25%; past either end it stays at
    // 0 or 100.
    const float t = std::clamp((x - rect->min.x) / rect->size().x, 0.0f, 1.0f);
    set_volume(static_cast<int>(std::lround(t * 100.0f)));
}

void PauseMenu::frame_update(float /*dt*/) {
    Input& input = m_engine.input();
    // Once begun, a drag follows the pointer even off the bar, until the button is released.
    if (m_sliding) {
        if (input.mouse_button(0)) {
            slide_volume(input.mouse_position().x);
        } else {
            m_sliding = false;
        }
    }
    // One press takes one step back: the question first, then the menu, and only with both closed
    // does it open the menu.
    if (input.key_down("escape") || input.key_down("ac back")) {
        if (is_asking_leave()) {
            cancel_leave();
        } else if (is_open()) {
            resume();
        } else {
            open();
        }
    }
    // Comes last so that a volume dragged in this frame is heard in this frame.
    if (m_dirty) {
        apply();
    }
}

}  // namespace pp
