#pragma once

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>

#include "tugofwar_fixture.h"

namespace pp::testing {

// How a player plays the tug of war.
enum class TugStyle {
    Steady,   // watches the bar a reaction time late and taps while the arrow is under the zone's middle
    Passive,  // presses start and never taps
    Hammer,   // taps as fast as it can, never looking
    Random,   // taps at random moments, never looking
};

// A player with a person's limits: it sees the bar `reaction` seconds late and taps at most
// `max_rate` times a second, one tap being down in one frame and up in the next. It plays at any
// frame rate and records its taps as a runner script.
class HumanTugPlayer : public TugOfWarGame {
  public:
    struct Result {
        bool won = false;
        bool lost = false;
        double decided_at = -1.0;  // seconds since the start button
        std::string script;
    };

    HumanTugPlayer(std::uint64_t seed, TugStyle style, int fps = 60)
        : TugOfWarGame(seed),
          m_style(style),
          m_dt(1.0 / fps),
          m_rng(static_cast<unsigned>(seed) * 7919u + 13u) {}

    double reaction = 0.25;
    double max_rate = 7.5;

    Result play(double limit) {
        Result r;
        run(0.5);
        std::string why;
        const double started = engine.unscaled_time();
        char start[48];
        std::snprintf(start, sizeof start, "%.4f press btn_start\n", started);
        EXPECT_TRUE(engine.system<UiSystem>().press("btn_start", why, std::atof(start))) << why;
        r.script = start;
        double last_tap = -1.0;
        double next_random = started + gap();
        bool down = false;
        while (engine.unscaled_time() - started < limit) {
            const double now = engine.unscaled_time();
            remember(now);
            if (down) {
                push(InputEvent::Kind::PointerUp, now, r.script);
                down = false;
            } else if (wants_tap(now, last_tap, next_random)) {
                push(InputEvent::Kind::PointerDown, now, r.script);
                last_tap = now;
                // At a low frame rate a finger lifts within the frame it went down in.
                if (m_dt > 0.5 / max_rate) {
                    push(InputEvent::Kind::PointerUp, now, r.script);
                } else {
                    down = true;
                }
            }
            engine.frame(m_dt);
            if (!ctl().game_run) {
                r.decided_at = engine.unscaled_time() - started;
                break;
            }
        }
        r.won = engine.log().count("win") == 1 && engine.log().count("lose") == 0;
        r.lost = engine.log().count("lose") == 1 && engine.log().count("win") == 0;
        return r;
    }

  private:
    struct Seen {
        double at;
        float arrow;
        float zone;
    };

    void run(double seconds) {
        const double end = engine.unscaled_time() + seconds - 1e-9;
        while (engine.unscaled_time() < end) {
            engine.frame(m_dt);
        }
    }
    double gap() { return std::uniform_real_distribution<double>(0.1, 0.6)(m_rng); }
    void remember(double now) {
        const Level_3_Arrow* a = engine.find_object_of_type<Level_3_Arrow>();
        if (a && a->target) {
            m_seen.push_back(
                Seen{now, a->transform().local_position().x, a->target->transform().local_position().x});
        }
        while (m_seen.size() > 1 && m_seen[1].at <= now - reaction) {
            m_seen.pop_front();
        }
    }
    bool wants_tap(double now, double last_tap, double& next_random) {
        const bool rested = last_tap < 0.0 || now - last_tap >= 1.0 / max_rate - 1e-9;
        switch (m_style) {
            case TugStyle::Passive:
                return false;
            case TugStyle::Hammer:
                return rested;
            case TugStyle::Random:
                if (now >= next_random) {
                    next_random = now + gap();
                    return true;
                }
                return false;
            case TugStyle::Steady:
                return rested && !m_seen.empty() && m_seen.front().at <= now - reaction + 1e-9 &&
                       m_seen.front().arrow < m_seen.front().zone;
        }
        return false;
    }
    void push(InputEvent::Kind kind, double now, std::string& script) {
        // In the middle of the coming frame, in the game as in the script it records.
        char line[64];
        std::snprintf(line, sizeof line, "%.4f %s 0.5 0.3\n", now + 0.5 * m_dt,
                      kind == InputEvent::Kind::PointerDown ? "down" : "up");
        pointer(kind, Vec2{270.0f, 288.0f}, std::atof(line));
        script += line;
    }

    TugStyle m_style;
    double m_dt;
    std::mt19937 m_rng;
    std::deque<Seen> m_seen;
};

}  // namespace pp::testing
