#include <cstdio>
#include <string>

#include "tugofwar_fixture.h"

namespace pp {
namespace {

// A player who watches the bar and taps whenever the arrow has sunk below the zone, one tap at a
// time (down in one frame, up in the next), reacting a frame late.
class Rhythm : public testing::TugOfWarGame {
  public:
    explicit Rhythm(std::uint64_t seed) : TugOfWarGame(seed) {}

    struct Result {
        bool won = false;
        bool decided = false;
        double seconds = 0.0;  // from the start button to the decision
    };

    Result play(double limit) {
        start_level();
        const double started = engine.unscaled_time();
        bool down = false;
        while (ctl().game_run && engine.unscaled_time() - started < limit) {
            InputEvent e;
            e.pointer = -1;
            e.position = Vec2{270.0f, 300.0f};
            if (down) {
                e.kind = InputEvent::Kind::PointerUp;
                engine.input().push(e);
                down = false;
            } else if (below_zone()) {
                e.kind = InputEvent::Kind::PointerDown;
                engine.input().push(e);
                down = true;
            }
            engine.frame(k_dt);
        }
        Result r;
        r.decided = !ctl().game_run;
        r.won = logged("win") == 1 && logged("lose") == 0;
        r.seconds = engine.unscaled_time() - started;
        return r;
    }

  private:
    bool below_zone() {
        Level_3_Arrow& a = arrow();
        return a.transform().local_position().x <
               a.target->transform().local_position().x - a.dist_between_arrows;
    }
};

TEST(TugOfWarTuning, TappingInRhythmWinsInTwentyToFortySecondsOnNearlyEverySeed) {
    int good = 0;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        Rhythm game(seed);
        const Rhythm::Result r = game.play(90.0);
        ASSERT_TRUE(r.decided) << "seed " << seed;
        std::printf("seed %2d: %s after %.1f s\n", static_cast<int>(seed), r.won ? "won" : "lost", r.seconds);
        if (r.won && r.seconds >= 20.0 && r.seconds <= 40.0) {
            ++good;
        }
    }
    EXPECT_GE(good, 18);
}

}  // namespace
}  // namespace pp
