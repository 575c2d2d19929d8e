#pragma once

#include <vector>

#include "engine/core/engine.h"

namespace pp {

// The star-rating popup carried by a level's controller: five stars, submit and close. A
// five-star rating stores "rate" = "false" and opens the store page; a lower one thanks the
// player for 3 s. Either way the level's win panel follows.
class RatePrompt : public Component {
  public:
    Ref<GameObject> ratepop;
    Ref<GameObject> feedback;
    // Entries 1 to 5 are the lit stars one to five; entry 0 is not used.
    std::vector<Ref<GameObject>> starts;
    int ratedStar = 0;

    void RateGame(int ratestar);
    void Rateclose();
    void Submit();

  protected:
    // The win panel the popup returns to.
    virtual void show_rate_win_panel() = 0;
    // Whether Submit plays the "win" sound (the dalgona level's copy does).
    virtual bool submit_plays_win() const { return false; }

  private:
    void show_star(int k, bool lit);
    void darken_stars();
    Routine FeedbackClose();
};

}  // namespace pp
