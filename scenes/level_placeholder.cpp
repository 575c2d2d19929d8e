#include "game/shell/gamemanager.h"
#include "game/shell/livechance.h"
#include "scenes/scene_list.h"
#include "scenes/ui_builder.h"

namespace pp {

// A level whose own game is not built yet: the shell objects that exist, and a plain notice.
void build_level_placeholder(Engine& e, int level_index, const char* title) {
    using namespace ui_builder;
    e.create_object("gamemanager").add_component<gamemanager>();
    GameObject& ui = canvas(e, "canvas");
    panel(ui, "background", Rect{Vec2{0.0f}, Vec2{0.0f}, Vec2{0.0f}, Vec2{1.0f}},
          Color{0.12f, 0.12f, 0.2f, 1});
    label(ui, "title", Rect{Vec2{0.0f, 200.0f}, Vec2{1000.0f, 160.0f}}, title, 90);
    label(ui, "notice", Rect{Vec2{0.0f, 0.0f}, Vec2{1000.0f, 120.0f}},
          "Level " + std::to_string(level_index + 1) + " is not built yet", 56);
    GameObject& tries = element(ui, "livechance", Rect{Vec2{-400.0f, 850.0f}, Vec2{160.0f, 120.0f}});
    tries.add_component<livechance>();
    label(tries, "tries", Rect{Vec2{0.0f}, Vec2{160.0f, 120.0f}}, "3", 72);
}

}  // namespace pp
