/*
 * Projects a point above the target to the screen each frame and moves the tag there, or hides the
 * tag when no place can be worked out.
 */
#include "game/shell/PlayerTag.h"

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_layout.h"

namespace pp {

namespace {
// Finds the nearest canvas, starting with the object itself and climbing its parents.
const Canvas* canvas_of(const GameObject& g) {
    for (const GameObject* at = &g; at; at = at->transform().parent()) {
        if (const Canvas* c = at->get_component<Canvas>()) {
            return c;
        }
    }
    return nullptr;
}
}  // namespace

void PlayerTag::late_update() {
    GameObject* shown = tag.get();
    if (!shown) {
        return;
    }
    GameObject* who = target.get();
    Camera* cam = Camera::main(game_object().engine());
    const Canvas* canvas = canvas_of(game_object());
    const auto area = ui_screen_rect(game_object().engine(), game_object());
    if (!who || !who->active_in_hierarchy() || !cam || !canvas || !area) {
        shown->set_active(false);
        return;
    }
    const Vec3 p = cam->world_to_screen_point(who->transform().position() + Vec3{0.0f, height, 0.0f});
    // A point behind the camera still projects to screen coordinates, so depth decides.
    if (p.z <= 0.0f) {
        shown->set_active(false);
        return;
    }
    const float scale = canvas->scale_factor(game_object().engine().screen_size());
    if (RectTransform* rt = shown->get_component<RectTransform>(); rt && scale > 0.0f) {
        // The tag's pivot is its bottom middle, the pointer's tip.
        const Vec2 from_centre = (Vec2{p.x, p.y} - area->center()) / scale;
        rt->set_anchored_position(from_centre);
    }
    // Shown after the move, so it does not reappear at its old place.
    shown->set_active(true);
}

}  // namespace pp
