#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui_layout.h"

namespace pp {

// Routes pointer input to user-interface elements and lays them out. A pointer that goes down
// on an element is sent to the nearest object at or above it that handles pointers (a button, a
// pointer area or a joystick); elements that take pointer events (images, handlers) hide what
// lies under them. A button is clicked when the pointer comes up over the button it went down on.
class UiSystem : public EngineSystem {
  public:
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;
    int order() const override { return -100; }

    void frame_update(float dt) override;
    // A frozen game still takes taps: its pause menu is how it thaws.
    bool runs_while_frozen() const override { return true; }

    // Taps the centre of the active element with this name through the ordinary pointer path
    // (down and up in the coming frame), so whatever lies on top there takes the tap. False, with
    // a reason, if no active element of a canvas has the name. A time (on the engine's unscaled
    // clock) says when in that frame the tap happened.
    [[nodiscard]] bool press(std::string_view name, std::string& error,
                             std::optional<double> time = std::nullopt);
    // How long before the end of the frame the pointer event being routed happened, in scaled
    // seconds (0 when none is): a click judges what it aims at where that stood then.
    float event_age() const { return m_event_age; }

    // Every active element of every active canvas, in drawing order.
    std::vector<UiElement> elements() const { return collect_ui_elements(m_engine); }
    // The canvases enabled on active objects, kept as they are enabled and disabled so that a
    // frame's layout need not search every component for them.
    const std::vector<Canvas*>& canvases() const { return m_canvases; }
    void add_canvas(Canvas& c);
    void remove_canvas(Canvas& c);
    // The topmost element at `p` that takes pointer events, or null.
    GameObject* hit_test(const Vec2& p) const;
    // The object that would handle a pointer going down at `p`, or null.
    GameObject* handler_at(const Vec2& p) const;
    // Whether a pointer going down at `p` presses a button: then it is the interface's alone.
    bool button_at(const Vec2& p) const;

  private:
    static bool takes_pointer(const GameObject& g);
    static bool handles_pointer(const GameObject& g);
    GameObject* hit_in(const std::vector<UiElement>& elements, const Vec2& p) const;
    void pointer_down(const InputEvent& e);
    void pointer_move(const InputEvent& e);
    void pointer_up(const InputEvent& e);
    void drag_joystick(GameObject& g, const Vec2& p) const;

    Engine& m_engine;
    std::unordered_map<int, Ref<GameObject>> m_pressed;  // by pointer id
    std::vector<Canvas*> m_canvases;
    float m_event_age = 0.0f;
};

}  // namespace pp
