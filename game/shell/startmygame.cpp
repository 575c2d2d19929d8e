/*
 * Restores normal time and loads the saved level's scene; a level of 7 still loads, though 0 is
 * saved.
 */
#include "game/shell/startmygame.h"

#include "game/shell/gamemanager.h"

namespace pp {

void startmygame::start() {
    Time::set_time_scale(1.0f);
    const int level = gamemanager::getLevel();
    if (level + 1 >= 8) {
        gamemanager::setLevel(0);
    }
    SceneManager::load_scene(gamemanager::scene_for_level(level));
    gamemanager::setlive(0);
}

}  // namespace pp
