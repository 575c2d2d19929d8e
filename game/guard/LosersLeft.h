#pragma once

#include <string>

#include "engine/core/engine.h"

namespace pp {

class GuardDay;
class Text;

// The guard's tally on the days without a loser window: how many marked losers still stand, and
// while any does, what the day is waiting for.
class LosersLeft : public Component {
  public:
    Ref<GuardDay> day;
    Ref<Text> count;
    // The count's box, shown while the day is played.
    Ref<GameObject> box;
    Ref<GameObject> waiting;

  protected:
    void update() override;
};

}  // namespace pp
