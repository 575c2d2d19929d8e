/*
 * Picks which of a step's two glasses is the right one and shows it once at the start of the day.
 * After GameStart, update colours the right glass green and starts a coroutine that takes the
 * green away a second later. m_showing is never cleared, so the glow cannot start twice.
 */
#include "game/guard/RandomGlass.h"

#include <cmath>

#include "engine/render/mesh_renderer.h"
#include "game/guard/GameManager_2.h"

namespace pp {

namespace {
Material* material_of(const Ref<GameObject>& g) {
    auto* r = g ? g->get_component<MeshRenderer>() : nullptr;
    return r ? &r->material() : nullptr;
}
}  // namespace

void RandomGlass::start() {
    const int a = Random::range(0, 2);
    // The draw is 0 or 1, so 1 - a is the other child.
    if (transform().child_count() >= 2) {
        rightGlass = transform().child(a);
        WrongGlass = transform().child(1 - a);
    }
    gameManager = find_object_of_type<GameManager_2>();
}

void RandomGlass::update() {
    if (!gameManager || !gameManager->GameStart || !ShowIt || m_showing) {
        return;
    }
    if (Material* m = material_of(rightGlass)) {
        m->set_color("_Color", Color{0.0f, 1.0f, 0.0f, 1.0f});
    }
    // One fade a step, not a new one every frame of the second the glow lasts.
    m_showing = true;
    start_coroutine(TurnToTransoarent());
}

Routine RandomGlass::TurnToTransoarent() {
    co_await wait_seconds(1.0f);
    Material* m = material_of(rightGlass);
    if (!m) {
        co_return;
    }
    m->set_color("_Color", Color{1.0f, 1.0f, 1.0f, 1.0f});
    Color look{1.0f, 1.0f, 1.0f, 1.0f};
    // When the right glass is itself child 0, this reads back the white just set.
    if (transform().child_count() > 0) {
        if (Material* first = material_of(transform().child(0))) {
            look = first->get_color("_Color");
        }
    }
    auto byte = [](float v) { return std::round(v * 255.0f) / 255.0f; };
    m->set_color("_Color", Color{byte(look.r), byte(look.g), byte(look.b), 120.0f / 255.0f});
    ShowIt = false;
}

}  // namespace pp
