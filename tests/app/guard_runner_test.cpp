#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "support/dump_json.h"
#include "support/run_game.h"

namespace pp {
namespace {

using testing::dump_of;
using testing::dump_text;
using testing::GameRun;
using testing::run_game;
using testing::TempDir;

// The guard's post and the point its closed scope looks at, as the day-1 scene places them, and
// the scope's turn per pixel of drag; the headless screen is 540 × 960.
constexpr std::array<double, 3> k_post{0.0, 24.0, -66.0};
constexpr std::array<double, 3> k_rest_target{0.0, 0.0, -14.0};
constexpr double k_sensitivity = 0.1;
constexpr double k_width = 540.0;
constexpr double k_height = 960.0;

using Vec = std::array<double, 3>;

// Yaw and pitch (down positive) in degrees of a direction.
std::pair<double, double> angles(const Vec& d) {
    const double deg = 57.29577951308232;
    return {std::atan2(d[0], d[2]) * deg, std::atan2(-d[1], std::hypot(d[0], d[2])) * deg};
}

Vec minus(const Vec& a, const Vec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// Whether the segment from `a` to `b` passes through a racer's body standing at `at`.
bool crosses_body(const Vec& a, const Vec& b, const Vec& at) {
    const Vec lo{at[0] - 0.3, 0.0, at[2] - 0.25};
    const Vec hi{at[0] + 0.3, 1.8, at[2] + 0.25};
    double t0 = 0.0, t1 = 1.0;
    for (int i = 0; i < 3; ++i) {
        const double d = b[i] - a[i];
        if (std::fabs(d) < 1e-9) {
            if (a[i] < lo[i] || a[i] > hi[i])
                return false;
            continue;
        }
        double u = (lo[i] - a[i]) / d, v = (hi[i] - a[i]) / d;
        if (u > v)
            std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 > t1)
            return false;
    }
    return true;
}

struct Field {
    std::vector<Vec> losers;  // marked and not yet shot
    std::vector<Vec> others;  // everyone else who can stand in the way
    bool success = false;
    bool failed = false;
    double last_song = 0.0;  // the last green light's start
};

void collect(const nlohmann::json& node, const std::string& parent, Field& f) {
    if (node.is_array()) {
        for (const auto& n : node)
            collect(n, parent, f);
        return;
    }
    if (!node.is_object())
        return;
    const std::string name = node.value("name", "");
    if (name == "SuccesMenu")
        f.success = node.value("active", false);
    if (name == "FailedMenu")
        f.failed = node.value("active", false);
    if ((parent == "eliminate" || parent == "CharactersParent") && name.rfind("racer", 0) == 0) {
        const auto& p = node["position"];
        const Vec at{p[0].get<double>(), p[1].get<double>(), p[2].get<double>()};
        const bool racer = node.value("tag", "") == "Racer";
        (parent == "eliminate" && racer ? f.losers : f.others).push_back(at);
    }
    for (const char* key : {"scenes", "objects", "children"}) {
        if (node.contains(key))
            collect(node[key], name, f);
    }
}

Field read_field(const GameRun& r) {
    Field f;
    collect(dump_of(r.out), "", f);
    for (const auto& line : r.lines()) {
        if (line.find("# sound enem") != std::string::npos) {
            f.last_song = std::max(f.last_song, std::atof(line.c_str() + 1));
        }
    }
    return f;
}

// A point of the loser's body that the guard sees past everyone else.
Vec visible_point(const Vec& loser, const Field& f) {
    for (double y : {1.5, 1.65, 1.2, 0.9, 0.5}) {
        for (double dx : {0.0, 0.15, -0.15}) {
            const Vec t{loser[0] + dx, y, loser[2] - 0.2};
            bool clear = true;
            for (const auto* list : {&f.others, &f.losers}) {
                for (const Vec& o : *list) {
                    if (o != loser && crosses_body(k_post, t, o))
                        clear = false;
                }
            }
            if (clear)
                return t;
        }
    }
    return Vec{loser[0], 1.5, loser[2]};
}

// The script lines of one shot at `target` from the closed scope at time `at`: hold, drag, release.
std::string shot_at(const Vec& target, double at) {
    const auto [rest_yaw, rest_pitch] = angles(minus(k_rest_target, k_post));
    const auto [yaw, pitch] = angles(minus(target, k_post));
    const double x = 0.5 + (yaw - rest_yaw) / k_sensitivity / k_width;
    const double y = 0.5 - (pitch - rest_pitch) / k_sensitivity / k_height;
    char lines[200];
    std::snprintf(lines, sizeof lines, "%.3f down 0.5 0.5\n%.3f move %.5f %.5f\n%.3f up %.5f %.5f\n", at,
                  at + 0.1, x, y, at + 0.2, x, y);
    return lines;
}

// The unmarked racer nearest the guard.
Vec nearest_unmarked(const Field& f) {
    Vec target = f.others.front();
    for (const Vec& o : f.others) {
        if (o[2] < target[2])
            target = o;
    }
    return Vec{target[0], 1.5, target[2] - 0.2};
}

struct Outcome {
    bool success = false;
    bool failed = false;
    bool failed_line = false;
    double at = 0.0;
};

GameRun play(const std::string& script, double seconds, int seed, const TempDir& data) {
    return run_game({"--headless", "--scene", "guard_day1", "--seconds", std::to_string(seconds), "--seed",
                     std::to_string(seed), "--data", data.str(), "--input", data.write("guard.txt", script),
                     "--trace", "--dump"});
}

// A careful guard: at each red light it opens the scope on each marked loser in turn (hold, drag
// onto a part of the body in clear view, release) and shoots nobody else. Each round replays the
// run so far and reads the field from the end of the run, where the red light waits for its
// losers.
Outcome careful_guard(int seed) {
    TempDir data;
    std::string script = "0.5 press TapToStart\n";
    double t = 0.5;
    for (int round = 0; round < 15; ++round) {
        const GameRun r = play(script, t + 8.0, seed, data);
        const Field f = read_field(r);
        if (f.success || f.failed) {
            return Outcome{f.success, f.failed, false, t};
        }
        if (f.losers.empty()) {
            break;
        }
        // The red light came at most 4 s after the last song began; the losers stop within 0.5 s.
        t = std::max(f.last_song + 4.0, t) + 0.7;
        for (const Vec& loser : f.losers) {
            script += shot_at(visible_point(loser, f), t);
            t += 1.3;  // the scope closes a second after a hit
        }
    }
    const GameRun r = play(script, t + 2.0, seed, data);
    const Field f = read_field(r);
    bool failed_line = false;
    for (const auto& l : r.lines()) {
        failed_line = failed_line || l.find("] Failed") != std::string::npos;
    }
    return Outcome{f.success, f.failed, failed_line, t};
}

TEST(GuardDay1Runner, ACarefulGuardWinsOnEverySeed) {
    std::vector<std::future<Outcome>> runs;
    for (int seed = 1; seed <= 20; ++seed) {
        runs.push_back(std::async(std::launch::async, careful_guard, seed));
    }
    for (int seed = 1; seed <= 20; ++seed) {
        const Outcome o = runs[static_cast<std::size_t>(seed - 1)].get();
        EXPECT_TRUE(o.success) << "seed " << seed;
        EXPECT_FALSE(o.failed) << "seed " << seed;
        EXPECT_FALSE(o.failed_line) << "seed " << seed;
        EXPECT_LT(o.at, 60.0) << "seed " << seed;
    }
}

// Aiming at the middle of the field, where somebody unmarked stands, fails the day.
TEST(GuardDay1Runner, AShotAtAnUnmarkedRacerFailsTheDay) {
    TempDir data;
    const GameRun first = play("0.5 press TapToStart\n", 8.0, 4, data);
    const Field f = read_field(first);
    ASSERT_FALSE(f.others.empty());
    const std::string script = "0.5 press TapToStart\n" + shot_at(nearest_unmarked(f), 6.0);
    const GameRun r = play(script, 9.0, 4, data);
    const double failed = r.trace_time("Failed");
    EXPECT_NEAR(failed, 6.2, 0.02);
    const Field end = read_field(r);
    EXPECT_TRUE(end.failed);
    EXPECT_FALSE(end.success);
}

// The day waits for its losers: a guard who never fires never gets the success panel.
TEST(GuardDay1Runner, AGuardWhoNeverFiresNeverSucceeds) {
    TempDir data;
    const GameRun r = play("0.5 press TapToStart\n", 90.0, 2, data);
    const Field f = read_field(r);
    EXPECT_FALSE(f.success);
    EXPECT_FALSE(f.failed);
    EXPECT_FALSE(f.losers.empty());
    EXPECT_EQ(dump_text(dump_of(r.out), "RemainingLosers"), std::to_string(f.losers.size()));
}

// Into the guard chain from the loading screen and back from the start panel.
TEST(GuardChainRunner, InFromTheBootAndBack) {
    TempDir data;
    const auto r =
        run_game({"--headless", "--scene", "0", "--seconds", "3", "--seed", "1", "--data", data.str(),
                  "--input", data.write("in.txt", "1 press guard_mode\n2 press LeaveGuard\n"), "--trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(r.trace_time("# scene 8 guard_day1"), 0.9);
    double back = -1.0;
    for (const auto& l : r.lines()) {
        if (l.find("# scene 0 boot") != std::string::npos)
            back = std::atof(l.c_str() + 1);
    }
    EXPECT_GT(back, 1.9);
}

// A failed day tried again from the boot's services: the scene loads anew and an interstitial is
// asked for right after.
TEST(GuardChainRunner, TryingAgainReloadsAndAsksForAnAd) {
    TempDir data;
    auto run = [&](const std::string& script, double seconds) {
        return run_game({"--headless", "--scene", "0", "--seconds", std::to_string(seconds), "--seed", "3",
                         "--data", data.str(), "--input", data.write("again.txt", script), "--trace",
                         "--dump"});
    };
    const std::string start = "1 press guard_mode\n1.5 press TapToStart\n";
    const Field f = read_field(run(start, 8.0));
    ASSERT_FALSE(f.others.empty());
    const auto r = run(start + shot_at(nearest_unmarked(f), 6.0) + "9 press ReloadScene\n", 12.0);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(r.trace_time("Failed"), 6.2, 0.02);
    int loads = 0;
    for (const auto& l : r.lines()) {
        loads += l.find("# scene 8 guard_day1") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(loads, 2);
    EXPECT_GT(r.trace_time("Showing interstitial ad."), 8.9);
}

}  // namespace
}  // namespace pp
