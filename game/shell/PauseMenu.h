#pragma once

#include "engine/core/engine.h"
#include "engine/ui/text.h"

namespace pp {

// The player's own settings, kept in the store under keys no game rule uses.
struct PlayerSettings {
    static constexpr const char* k_sound = "pp.settings.sound";
    static constexpr const char* k_volume = "pp.settings.volume";
    static constexpr const char* k_haptics = "pp.settings.haptics";
    static constexpr const char* k_safe_colours = "pp.settings.safe_colours";

    bool sound = true;
    int volume = 100;  // percent
    bool haptics = true;
    bool safe_colours = false;
};

// The pause menu: opened by the HUD's pause button, Escape, a phone's back button, or the app
// losing focus; it freezes the world until the player resumes or leaves. It also owns the
// player's settings and applies them from the frame after each change, in every scene.
class PauseMenu : public EngineSystem {
  public:
    // The objects of a scene's menu, as its builder made them.
    struct View {
        GameObject* panel = nullptr;
        Text* sound = nullptr;
        GameObject* volume_bar = nullptr;  // an image whose fill is the volume
        Text* volume = nullptr;
        Text* haptics = nullptr;
        Text* colours = nullptr;
        GameObject* leave_confirm = nullptr;  // asks before a level in play is thrown away
    };

    explicit PauseMenu(Engine& engine);
    ~PauseMenu() override;
    PauseMenu(const PauseMenu&) = delete;
    PauseMenu& operator=(const PauseMenu&) = delete;

    int order() const override { return -90; }  // after the user interface routed this frame's taps
    bool runs_while_frozen() const override { return true; }
    void frame_update(float dt) override;

    void attach(const View& view);
    bool is_open() const;
    void open();
    void resume();
    // The menu's Leave: asks first where the scene has the question, else leaves.
    void ask_leave();
    void cancel_leave();
    bool is_asking_leave() const;
    // Back to the boot's loading screen; the stored progress stays as it is.
    void leave();

    void toggle_sound();
    void set_volume(int percent);
    void toggle_haptics();
    void toggle_safe_colours();
    // Sets the volume from a pointer at `x` pixels over the volume bar.
    void slide_volume(float x);
    const PlayerSettings& settings() const { return m_settings; }

  private:
    void load();
    void save();
    void apply();
    void refresh();

    Engine& m_engine;
    PlayerSettings m_settings;
    Ref<GameObject> m_panel;
    Ref<GameObject> m_volume_bar;
    Ref<GameObject> m_leave_confirm;
    Ref<Text> m_sound;
    Ref<Text> m_volume;
    Ref<Text> m_haptics;
    Ref<Text> m_colours;
    bool m_dirty = true;
    bool m_sliding = false;
    int m_listener = 0;
};

}  // namespace pp
