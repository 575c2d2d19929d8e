#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/text.h"

namespace pp {

// Owns the progress keys of the stored settings: first-run defaults, reset, the getters and
// setters, level content activation and the desktop debug keys A and N.
class gamemanager : public Component {
  public:
    inline static Ref<gamemanager> instance;

    // The ranges the getters hold stored values to: level index 7 stands for "past the last level"
    // (the next scene change wraps it), and "live" reaches 3 for the moment a retry ends a run.
    static constexpr int k_last_level = 6;
    static constexpr int k_lost_tries_max = 3;

    Ref<GameObject> startpanel, gamePlaypanel, winpanel, losepanel, messagepanel, win, lose, effect1, effect2,
        enemydieEffect, obstacleEffect, wineffect;
    Ref<Text> playerCounterGameplay, plauerCounterWin, newbestTxt, goalsizetxt;
    std::vector<Ref<GameObject>> LevelsContenu;
    std::vector<Ref<GameObject>> PlayersList;
    Ref<Text> playerNum, enemyNum;
    Ref<GameObject> enemVsPlayer;
    int sizegoal = 0;

    // The store operations use only the stored settings, so they are class-wide: the same
    // through any reference, also after its scene is gone.
    static int getLevel();
    static void setLevel(int nbr);
    static int getlive();
    static void setlive(int nbr);
    static int getcoin();
    static void setcoin(int nbr);
    static int getcountActive();
    static void setcountActive(int nbr);
    static int getplayerCounter();
    static void setplayerCounter(int nbr);
    static int getMenuActive();
    static void setMenuActive(int nbr);
    static int getpourcentage();
    static void setpourcentage(int pourcentage);
    static int getactivSkin();
    static void setactivSkin(int activSkin);
    static int getskin(int numSkin);
    static void setskin(int numSkin, int active);

    static void onstartfirsttime();
    void resetall();
    void instantiateLevel();
    void LevelToLoad();

    // The scene number that a stored level index leads to (a level below 0 counts as 0, past the
    // seventh level the chain starts over at scene 1).
    static int scene_for_level(int level);

  protected:
    void awake() override;

  private:
    static void reset_values();
    void start() override;
    void update() override;
};

}  // namespace pp
