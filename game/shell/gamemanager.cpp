/*
 * Keeps progress as named integers in the settings store and turns the saved level into visible
 * scene content. The accessors go straight to the store and cache nothing; setters write the
 * number as given, and ranges are applied on reading. The defaults written in awake must be in
 * place before start reads the level. A reset or a debug level skip changes the store first and
 * then reloads the active scene, so that the new values take effect.
 */
#include "game/shell/gamemanager.h"

#include <string>

#include "engine/storage/settings.h"

namespace pp {

namespace {
// The highest skin number, not the count of keys: number 0 exists too, so the keys run from
// "skin0" to "skin8".
constexpr int k_skins = 8;
constexpr int k_int_max = 2147483647;
std::string skin_key(int n) {
    return "skin" + std::to_string(n);
}
}  // namespace

int gamemanager::getLevel() {
    return Settings::get_int_in("level", 0, k_last_level + 1);
}
void gamemanager::setLevel(int nbr) {
    Settings::set_int("level", nbr);
}
int gamemanager::getlive() {
    return Settings::get_int_in("live", 0, k_lost_tries_max);
}
void gamemanager::setlive(int nbr) {
    Settings::set_int("live", nbr);
}
int gamemanager::getcoin() {
    return Settings::get_int_in("coin", 0, k_int_max);
}
void gamemanager::setcoin(int nbr) {
    Settings::set_int("coin", nbr);
}
int gamemanager::getcountActive() {
    return Settings::get_int_in("count", 0, k_int_max);
}
void gamemanager::setcountActive(int nbr) {
    Settings::set_int("count", nbr);
}
int gamemanager::getplayerCounter() {
    return Settings::get_int_in("playerCounter", 0, k_int_max);
}
void gamemanager::setplayerCounter(int nbr) {
    Settings::set_int("playerCounter", nbr);
}
// Unlike the other getters this one sets no range, so callers get whatever number is stored.
int gamemanager::getMenuActive() {
    return Settings::get_int("menu");
}
void gamemanager::setMenuActive(int nbr) {
    Settings::set_int("menu", nbr);
}
int gamemanager::getpourcentage() {
    return Settings::get_int_in("pourcentage", 0, 100);
}
void gamemanager::setpourcentage(int pourcentage) {
    Settings::set_int("pourcentage", pourcentage);
}
int gamemanager::getactivSkin() {
    return Settings::get_int_in("activSkin", 0, k_skins);
}
void gamemanager::setactivSkin(int activSkin) {
    Settings::set_int("activSkin", activSkin);
}
int gamemanager::getskin(int numSkin) {
    return Settings::get_int_in(skin_key(numSkin), 0, 1);
}
void gamemanager::setskin(int numSkin, int active) {
    Settings::set_int(skin_key(numSkin), active);
}

// Scene numbers are one above level indexes: level 0 gives scene 1 and level 6 gives scene 7.
// Level 7 would give 8, so it goes back to scene 1, as a negative level does.
int gamemanager::scene_for_level(int level) {
    if (level < 0 || level + 1 >= 8) {
        return 1;
    }
    return level + 1;
}

// The presence of the marker key is what counts, not its value, which is why storing 0 is enough
// to stop later launches from overwriting progress.
void gamemanager::onstartfirsttime() {
    if (Settings::has_key("firsttime")) {
        return;
    }
    // One batch: a launch cut short must not leave the marker without the values it stands for.
    const Settings::Batch batch;
    setcountActive(1);
    setcoin(0);
    setLevel(0);
    setplayerCounter(0);
    setlive(0);
    Settings::set_int("firsttime", 0);
    setpourcentage(0);
    setactivSkin(0);
    // Skin 0 starts out owned and is also the active one; the loop locks 1 to 8.
    setskin(0, 1);
    for (int i = 1; i <= k_skins; ++i) {
        setskin(i, 0);
    }
}

void gamemanager::resetall() {
    {
        // The inner scope ends the batch before the scene change is requested.
        const Settings::Batch batch;
        reset_values();
    }
    SceneManager::load_scene(SceneManager::active_scene_index());
}

void gamemanager::reset_values() {
    setcountActive(1);
    setcoin(0);
    // With the marker gone, the next awake runs the first-start defaults again, which also zero
    // "playerCounter", a key not written here.
    Settings::delete_key("firsttime");
    setpourcentage(0);
    setlive(0);
    setLevel(0);
    setskin(0, 1);
    setactivSkin(0);
    for (int i = 1; i <= k_skins; ++i) {
        setskin(i, 0);
    }
}

void gamemanager::instantiateLevel() {
    int level = getLevel();
    if (level < 0) {
        level = 0;
    }
    // An index with no content, such as 7 with seven entries, activates nothing. Other entries are
    // not switched off, so they have to start inactive.
    if (level < static_cast<int>(LevelsContenu.size())) {
        if (GameObject* content = LevelsContenu[static_cast<std::size_t>(level)].get()) {
            content->set_active(true);
        }
    }
}

void gamemanager::LevelToLoad() {
    if (Settings::has_key("Level")) {
        SceneManager::load_scene(Settings::get_int_in("Level", 0, k_last_level + 1));
    } else {
        SceneManager::load_scene(1);
    }
}

void gamemanager::awake() {
    instance = this;
    onstartfirsttime();
}

void gamemanager::start() {
    Time::set_time_scale(1.0f);
    instantiateLevel();
}

void gamemanager::update() {
    Engine& e = game_object().engine();
    if (!e.debug_keys()) {
        return;
    }
    if (e.input().key_down("a")) {
        resetall();
    }
    if (e.input().key_down("n")) {
        setLevel(getLevel() + 1);
        // The new level stays saved even when it has no content; only the reload is skipped then.
        if (getLevel() < static_cast<int>(LevelsContenu.size())) {
            SceneManager::load_scene(SceneManager::active_scene_index());
        }
    }
}

}  // namespace pp
