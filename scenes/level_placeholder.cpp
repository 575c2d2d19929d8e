#include "game/shell/SoundManager.h"
#include "game/shell/gamemanager.h"
#include "scenes/level_hud.h"
#include "scenes/scene_list.h"
#include "scenes/ui_builder.h"

namespace pp {

namespace {

// The start of each level as its game will have it, so the flow can be walked before it is built.
LevelHudOptions placeholder_options(int level_index, const char* title) {
    LevelHudOptions o;
    o.level_index = level_index;
    o.title = title;
    switch (level_index) {
        case 0:
            o.start = LevelStart::RedLight;
            break;
        case 1:
            o.start = LevelStart::KickFight;
            break;
        case 4:
            o.start = LevelStart::OwnPanel;
            o.start_button = "btn_start_game";
            break;
        case 5:
            o.start = LevelStart::CountdownOnly;
            break;
        case 6:
            o.start = LevelStart::FirstTap;
            break;
        default:
            o.start = LevelStart::OwnPanel;
            o.start_button = "btn_start";
            break;
    }
    return o;
}

// Ends the placeholder level at once, the way a level's own end routine does after its wait.
void end_level(const Ref<UiManager>& ref, bool won) {
    UiManager* ui = ref.get();
    if (!ui) {
        return;
    }
    ui->startcount = false;
    SoundManager::play_sound(won ? "win" : "lose");
    if (GameObject* g = ui->gameplaypanel.get()) {
        g->set_active(false);
    }
    if (won) {
        if (GameObject* g = ui->wineffet.get()) {
            g->set_active(true);
        }
    }
    if (GameObject* g = (won ? ui->winpanel : ui->losepanel).get()) {
        g->set_active(true);
    }
}

}  // namespace

// A level whose own game is not built yet: the shell objects, a plain notice, and two buttons
// that end the level as won or lost.
void build_level_placeholder(Engine& e, int level_index, const char* title) {
    using namespace ui_builder;
    e.create_object("gamemanager").add_component<gamemanager>();
    // Canvases draw in creation order: the backdrop goes under the HUD.
    GameObject& backdrop = canvas(e, "backdrop");
    panel(backdrop, "background", Rect{Vec2{0.0f}, Vec2{0.0f}, Vec2{0.0f}, Vec2{1.0f}},
          Color{0.12f, 0.12f, 0.2f, 1});
    LevelHud hud = build_level_hud(e, placeholder_options(level_index, title));
    const std::string notice = std::string(title) + " is not built yet";
    label(*hud.startpanel, "notice", Rect{Vec2{0.0f, 200.0f}, Vec2{1000.0f, 120.0f}}, notice, 52);
    label(*hud.gameplaypanel, "notice", Rect{Vec2{0.0f, 250.0f}, Vec2{1000.0f, 120.0f}}, notice, 52);
    Ref<UiManager> ui = *hud.ui;
    button(
        *hud.gameplaypanel, "win_now", Rect{Vec2{-250.0f, -200.0f}, Vec2{420.0f, 160.0f}}, "Win",
        [ui] { end_level(ui, true); }, Color{0.15f, 0.7f, 0.35f, 1});
    button(*hud.gameplaypanel, "lose_now", Rect{Vec2{250.0f, -200.0f}, Vec2{420.0f, 160.0f}}, "Lose",
           [ui] { end_level(ui, false); });
}

}  // namespace pp
