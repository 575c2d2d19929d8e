#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace pp {

// The moment of a win: stars fill in one after another, each with a rising ping, while confetti
// falls across the screen. It plays from the start each time its object is shown.
class WinEffect : public Component {
  public:
    // The lit stars, in the order they fill in; each is hidden until its turn.
    std::vector<Ref<GameObject>> stars;
    // Confetti flakes: laid out by the effect from the top of its rectangle.
    std::vector<Ref<RectTransform>> confetti;
    float first_star = 0.25f;     // seconds from the show to the first star
    float star_interval = 0.35f;  // seconds between stars
    float fall_seconds = 3.5f;    // how long the confetti falls before it is gone

    int stars_lit() const { return m_lit; }

  protected:
    void on_enable() override;
    void update() override;

  private:
    struct Flake {
        Vec2 start;
        Vec2 velocity;
        float phase = 0.0f;
        float width = 0.0f;
    };
    float next01();
    void place_confetti();

    float m_age = 0.0f;
    int m_lit = 0;
    std::vector<Flake> m_flakes;
    // The effect's own sequence, so its look never draws from the game's seeded stream.
    unsigned m_state = 0x9e3779b9u;
};

}  // namespace pp
