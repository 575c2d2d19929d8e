#include "game/shell/SoundManager.h"
#include "game/shell/gamemanager.h"
#include "game/shell/sound_bank.h"
#include "game/shell/startmygame.h"
#include "scenes/scene_list.h"
#include "scenes/ui_builder.h"

namespace pp {

void build_boot_scene(Engine& e) {
    using namespace ui_builder;
    GameObject& sound = e.create_object("SoundManager");
    sound.add_component<SoundManager>().sounds = make_sound_table();

    e.create_object("gamemanager").add_component<gamemanager>();

    GameObject& ui = canvas(e, "loadingcanvas");
    panel(ui, "background", Rect{Vec2{0.0f}, Vec2{0.0f}, Vec2{0.0f}, Vec2{1.0f}},
          Color{0.07f, 0.36f, 0.33f, 1});
    label(ui, "title", Rect{Vec2{0.0f, 300.0f}, Vec2{1000.0f, 200.0f}}, "Playground Peril", 110);

    GameObject& start = e.create_object("startgameobj");
    start.add_component<startmygame>();
}

}  // namespace pp
