/*
 * Marks the player with a glowing ring at the feet, an arrow overhead and, if a HUD canvas is
 * given, a "YOU" tag. The ring and the arrow are children of the player and so move along with it,
 * while the tag is led over the screen by a PlayerTag component. Separate HideWhen objects take
 * the ring and the arrow away when a result shows.
 */
#include "scenes/player_marker.h"

#include <cmath>
#include <string>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/shell/HideWhen.h"
#include "game/shell/PlayerTag.h"
#include "game/shell/UiManager.h"
#include "scenes/ui_builder.h"

namespace pp {

namespace {
constexpr Color k_marker_colour{1.0f, 0.9f, 0.1f, 1.0f};
}  // namespace

void build_player_marker(Engine& e, GameObject& player, const PlayerMarkerLook& look) {
    MaterialPtr yellow = Material::create(k_marker_colour);
    // Lit or not, the marker keeps its colour: it must read on a dark bridge as on the sand.
    yellow->emission = 0.6f;
    GameObject& ring = e.create_object("player_marker", &player);
    // Slightly above the player's origin, so the ring does not flicker against the ground there.
    ring.transform().set_local_position(Vec3{0.0f, 0.015f, 0.0f});
    const int segments = 14;
    const float r = look.ring_radius;
    for (int k = 0; k < segments; ++k) {
        const float angle = 6.2831853f * static_cast<float>(k) / static_cast<float>(segments);
        GameObject& piece = e.create_object("marker_ring", &ring);
        piece.transform().set_local_position(Vec3{r * std::sin(angle), 0.0f, r * std::cos(angle)});
        // Turned by its own angle, in degrees, so the long side follows the circle: at angle 0 the
        // piece is at +z and lies along x.
        piece.transform().set_local_euler_angles(Vec3{0.0f, angle * 57.29578f, 0.0f});
        // The length grows with the radius to keep the ring closed. At 0.62 a piece is 0.3 long, a
        // little over the 0.28 that a fourteenth of the circle needs.
        piece.transform().set_local_scale(Vec3{0.3f * r / 0.62f, 0.02f, 0.1f});
        piece.add_component<MeshRenderer>(Mesh::unit_box(), yellow);
    }
    GameObject& arrow = e.create_object("player_arrow", &player);
    arrow.transform().set_local_position(Vec3{0.0f, look.arrow_height, 0.0f});
    arrow.transform().set_local_scale(Vec3{look.arrow_scale});
    arrow.add_component<MeshRenderer>(Mesh::frustum(0.0f, 0.28f, 0.45f, 8), yellow);
    // Once a result shows, the marker has done its work and would only sit over the panel's lines.
    for (GameObject* part : {&ring, &arrow}) {
        // An object of its own and not a child of the part, so hiding the part does not stop the
        // watcher.
        HideWhen& done = player.engine().create_object("player_marker_done").add_component<HideWhen>();
        done.target = *part;
        done.shrink = true;
        // Asks for the UiManager anew each time; while there is none, the marker stays.
        done.condition = [] {
            const UiManager* ui = UiManager::instance.get();
            auto up = [](const Ref<GameObject>& g) { return g && g->active_in_hierarchy(); };
            return ui && (up(ui->winpanel) || up(ui->losepanel));
        };
    }

    if (look.hud_canvas) {
        using namespace ui_builder;
        GameObject& area = stretch(*look.hud_canvas, "you_tag_area");
        PlayerTag& follow = area.add_component<PlayerTag>();
        follow.target = player;
        // Rises with the arrow's scale, so a larger arrow does not grow into the tag.
        follow.height = look.arrow_height + 0.55f * look.arrow_scale;
        GameObject& tag = element(
            area, "you_tag", Rect{Vec2{0.0f}, Vec2{150.0f, 70.0f}, Vec2{0.5f}, Vec2{0.5f}, Vec2{0.5f, 0.0f}});
        Text& text =
            label(tag, "you_tag_text", Rect{Vec2{0.0f}, Vec2{150.0f, 70.0f}}, "YOU", 46, k_marker_colour);
        text.bold = true;
        text.outline_width = 5.0f;
        follow.tag = tag;
        // PlayerTag sits on the area, which stays active while the tag itself is hidden.
        tag.set_active(false);
    }
}

}  // namespace pp
