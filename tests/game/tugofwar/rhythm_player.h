#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tugofwar_fixture.h"

namespace pp::testing {

// A skilled player: starts the contest at 0.5 s, as a runner script would, then taps whenever the
// arrow has sunk below the zone, one tap at a time (down in one frame, up in the next), seeing the
// bar a frame late. It records what it did as a runner script, so the same play can be replayed
// through the game's own binary.
class RhythmPlayer : public TugOfWarGame {
  public:
    explicit RhythmPlayer(std::uint64_t seed) : TugOfWarGame(seed) {}

    struct Result {
        bool decided = false;
        bool won = false;
        double decided_at = 0.0;  // simulated seconds since the scene started
        std::string script;
    };

    Result play(double limit) {
        Result r;
        frames(k_start_frame - 1);
        std::string why;
        EXPECT_TRUE(engine.system<UiSystem>().press("btn_start", why, 0.5)) << why;
        r.script = "0.5 press btn_start\n";
        bool down = false;
        for (int frame = k_start_frame - 1; frame < static_cast<int>(limit * 60.0); ++frame) {
            // An event due in the middle of a frame lands in that frame.
            char at[32];
            std::snprintf(at, sizeof at, "%.4f", (frame + 0.5) * k_dt);
            // The game takes each tap at the time its script gives.
            const double time = std::atof(at);
            if (down) {
                push(InputEvent::Kind::PointerUp, time);
                r.script += std::string(at) + " up 0.5 0.3\n";
                down = false;
            } else if (below_zone()) {
                push(InputEvent::Kind::PointerDown, time);
                r.script += std::string(at) + " down 0.5 0.3\n";
                down = true;
            }
            engine.frame(k_dt);
            if (frame > k_start_frame && !ctl().game_run) {
                r.decided = true;
                break;
            }
        }
        r.decided_at = engine.unscaled_time();
        r.won = engine.log().count("win") == 1 && engine.log().count("lose") == 0;
        return r;
    }

  private:
    static constexpr int k_start_frame = 30;
    void push(InputEvent::Kind kind, double time) { pointer(kind, Vec2{270.0f, 288.0f}, time); }
    bool below_zone() {
        // The arrow is found only while its panel is shown.
        const Level_3_Arrow* a = engine.find_object_of_type<Level_3_Arrow>();
        return a && a->transform().local_position().x <
                        a->target->transform().local_position().x - a->dist_between_arrows;
    }
};

}  // namespace pp::testing
