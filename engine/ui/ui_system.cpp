/*
 * Turns the frame's queued pointer events into button clicks, pointer area callbacks and joystick
 * drags. A press finds its object by hit testing the laid-out elements and climbing to the nearest
 * handler, then stores that object under the pointer id. Later moves and the release go to the
 * stored object, not to whatever lies under the pointer by then. Scripted presses enter the same
 * input queue, so they follow the same path as real ones.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/input/joystick.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_area.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace pp {

// The engine's input must already exist here and must still exist in the destructor, since both
// reach it.
UiSystem::UiSystem(Engine& engine) : m_engine(engine) {
    // A tap on a button drawn over the game (pause, a panel's button) is not also a tap on the
    // game under it.
    m_engine.input().set_interface_filter([this](const Vec2& p) { return button_at(p); });
}

UiSystem::~UiSystem() {
    // The filter captured `this`, so input must drop it before this object goes away.
    m_engine.input().set_interface_filter(nullptr);
}

// Tests enabled, not interactable: a greyed-out button still keeps the tap from the game. Where
// the nearest handler has no enabled button, such as a lone joystick, the answer is false.
bool UiSystem::button_at(const Vec2& p) const {
    const GameObject* g = handler_at(p);
    const Button* b = g ? g->get_component<Button>() : nullptr;
    return b && b->enabled();
}

bool UiSystem::handles_pointer(const GameObject& g) {
    if (const Button* b = g.get_component<Button>(); b && b->enabled()) {
        return true;
    }
    if (const PointerArea* a = g.get_component<PointerArea>(); a && a->enabled()) {
        return true;
    }
    const Joystick* j = g.get_component<Joystick>();
    return j && j->enabled();
}

bool UiSystem::takes_pointer(const GameObject& g) {
    if (handles_pointer(g)) {
        return true;
    }
    if (const Image* i = g.get_component<Image>(); i && i->enabled() && i->raycast_target) {
        return true;
    }
    const Text* t = g.get_component<Text>();
    return t && t->enabled() && t->raycast_target;
}

void UiSystem::add_canvas(Canvas& c) {
    if (std::find(m_canvases.begin(), m_canvases.end(), &c) == m_canvases.end()) {
        m_canvases.push_back(&c);
    }
}

void UiSystem::remove_canvas(Canvas& c) {
    m_canvases.erase(std::remove(m_canvases.begin(), m_canvases.end(), &c), m_canvases.end());
}

// Elements come in drawing order, so walking backwards meets the topmost one first.
GameObject* UiSystem::hit_in(const std::vector<UiElement>& elements, const Vec2& p) const {
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (it->rect.contains(p) && takes_pointer(*it->object)) {
            return it->object;
        }
    }
    return nullptr;
}

GameObject* UiSystem::hit_test(const Vec2& p) const {
    return hit_in(elements(), p);
}

// A label or image inside a button takes the hit, and the climb through its parents finds the
// button. If no ancestor handles pointers the result is null, even when a button lies underneath,
// so a plain image blocks what it covers.
GameObject* UiSystem::handler_at(const Vec2& p) const {
    for (GameObject* g = hit_test(p); g; g = g->transform().parent()) {
        if (handles_pointer(*g)) {
            return g;
        }
    }
    return nullptr;
}

void UiSystem::drag_joystick(GameObject& g, const Vec2& p) const {
    Joystick* j = g.get_component<Joystick>();
    const auto rect = ui_screen_rect(m_engine, g);
    if (!j || !rect) {
        return;
    }
    const Vec2 size = rect->size();
    // Full deflection lies at half the shorter side times the handle range; a range of zero or
    // less counts as 1. A 200 × 300 pixel stick with range 0.5 has a radius of 50, so a pointer 25
    // pixels right of the centre gives (0.5, 0). Farther pointers give lengths above 1 here.
    const float radius = 0.5f * std::min(size.x, size.y) * (j->handle_range > 0.0f ? j->handle_range : 1.0f);
    if (radius <= 0.0f) {
        return;
    }
    j->set_drag_value((p - rect->center()) / radius);
}

void UiSystem::pointer_down(const InputEvent& e) {
    GameObject* g = handler_at(e.position);
    if (!g) {
        return;
    }
    // Stored before any callback runs, and as a Ref, so later events can tell that the object has
    // been destroyed.
    m_pressed[e.pointer] = Ref<GameObject>(g);
    if (Button* b = g->get_component<Button>(); b && b->enabled()) {
        b->set_pressed_look(b->interactable);
    }
    if (Joystick* j = g->get_component<Joystick>(); j && j->enabled()) {
        j->begin_drag(e.pointer);
        drag_joystick(*g, e.position);
    }
    // Callbacks last: they may hide or destroy the element.
    for (PointerArea* a : g->get_components<PointerArea>()) {
        if (a->is_active_and_enabled()) {
            a->pointer_down(e.pointer, e.position);
        }
    }
}

void UiSystem::pointer_move(const InputEvent& e) {
    const auto it = m_pressed.find(e.pointer);
    if (it == m_pressed.end()) {
        return;
    }
    GameObject* g = it->second.get();
    if (!g) {
        return;
    }
    // The pointer id must match, so a second finger on the same stick cannot move it.
    if (Joystick* j = g->get_component<Joystick>(); j && j->dragging() && j->drag_pointer() == e.pointer) {
        drag_joystick(*g, e.position);
    }
    if (Button* b = g->get_component<Button>()) {
        // The pressed look follows the pointer on and off the button, as a click would.
        b->set_pressed_look(b->interactable && handler_at(e.position) == g);
    }
}

void UiSystem::pointer_up(const InputEvent& e) {
    const auto it = m_pressed.find(e.pointer);
    if (it == m_pressed.end()) {
        return;
    }
    // Copied because erasing the entry destroys the stored one; the copy is tested again after the
    // callbacks.
    Ref<GameObject> ref = it->second;
    m_pressed.erase(it);
    GameObject* g = ref.get();
    if (!g) {
        return;
    }
    if (Joystick* j = g->get_component<Joystick>(); j && j->drag_pointer() == e.pointer) {
        j->release();
    }
    // The release is delivered wherever the pointer is, even if the area has been disabled since,
    // so its held state gets cleared.
    for (PointerArea* a : g->get_components<PointerArea>()) {
        if (a->held() && a->held_pointer() == e.pointer) {
            a->pointer_up(e.pointer, e.position);
        }
    }
    if (!ref) {
        return;  // a callback destroyed it
    }
    if (Button* b = g->get_component<Button>()) {
        b->set_pressed_look(false);
        const std::uint64_t frame = m_engine.frame_count();
        if (g->active_in_hierarchy() && handler_at(e.position) == g && b->m_click_frame != frame) {
            // Recorded before the click, which may destroy the button. If two fingers lift off it
            // in frame 120, the first clicks and the second finds 120 already stored.
            b->m_click_frame = frame;
            b->click();
        }
    }
}

void UiSystem::frame_update(float /*dt*/) {
    // A copy: a click may load a scene or push more input.
    const std::vector<InputEvent> events = m_engine.input().frame_pointer_events();
    for (const InputEvent& e : events) {
        // Set per event, so callbacks run by the routing below read the age of their own event.
        m_event_age = m_engine.input().age_of(e);
        switch (e.kind) {
            case InputEvent::Kind::PointerDown:
                pointer_down(e);
                break;
            case InputEvent::Kind::PointerMove:
                pointer_move(e);
                break;
            case InputEvent::Kind::PointerUp:
                pointer_up(e);
                break;
            default:
                break;
        }
    }
    m_event_age = 0.0f;
}

bool UiSystem::press(std::string_view name, std::string& error, std::optional<double> time) {
    const std::vector<UiElement> all = elements();
    // Points into `all`, which must stay unchanged while this is in use. Between equally suitable
    // namesakes, the first in drawing order stays.
    const UiElement* found = nullptr;
    for (const UiElement& e : all) {
        if (e.object->name() != name || !e.object->active_in_hierarchy()) {
            continue;
        }
        // An element that handles pointers wins over a namesake that only shows something.
        if (!found || (!handles_pointer(*found->object) && handles_pointer(*e.object))) {
            found = &e;
        }
    }
    if (!found) {
        error = "no active element named \"" + std::string(name) + "\"";
        return false;
    }
    const Vec2 centre = found->rect.center();
    // This hit test only serves the warnings; the tap is queued in either case. Landing on a child
    // of the found element is normal, since routing climbs from there.
    GameObject* top = hit_in(all, centre);
    if (!top) {
        m_engine.log().warning("press " + std::string(name) + ": nothing takes the tap at its centre");
    } else if (top != found->object && !top->transform().is_child_of(*found->object)) {
        m_engine.log().warning("press " + std::string(name) + ": the tap lands on \"" + top->name() +
                               "\", which lies on top");
    }
    // Down and up go in together, so the tap is complete after one frame, as a click would be.
    Input& input = m_engine.input();
    InputEvent e;
    e.kind = InputEvent::Kind::PointerDown;
    e.pointer = -1;
    e.position = centre;
    e.time = time;
    input.push(e);
    e.kind = InputEvent::Kind::PointerUp;
    input.push(e);
    return true;
}

}  // namespace pp
