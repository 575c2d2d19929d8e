#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <future>
#include <string>
#include <tuple>
#include <utility>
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

// Whether the day's success or failure panel is up, from the object so named.
void read_panels(const nlohmann::json& node, const std::string& name, bool& success, bool& failed) {
    if (name == "SuccesMenu")
        success = node.value("active", false);
    if (name == "FailedMenu")
        failed = node.value("active", false);
}

void collect(const nlohmann::json& node, const std::string& parent, Field& f) {
    if (node.is_array()) {
        for (const auto& n : node)
            collect(n, parent, f);
        return;
    }
    if (!node.is_object())
        return;
    const std::string name = node.value("name", "");
    read_panels(node, name, f.success, f.failed);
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

// Where a day's guard stands and the point the closed scope looks at.
struct Post {
    Vec at;
    Vec rest_target;
};
constexpr Post k_day1_post{k_post, k_rest_target};

// The script lines of one shot at `target` from the closed scope at time `at`: hold, drag, release.
std::string shot_at(const Vec& target, double at, const Post& post = k_day1_post) {
    const auto [rest_yaw, rest_pitch] = angles(minus(post.rest_target, post.at));
    const auto [yaw, pitch] = angles(minus(target, post.at));
    // Day 2's guard looks along -z, where the yaw turns over from 180 to -180.
    const double turn = std::remainder(yaw - rest_yaw, 360.0);
    const double x = 0.5 + turn / k_sensitivity / k_width;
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
    std::string script;  // what the guard did
    double ran = 0.0;    // the length of the run that ended the day
    // The pitch of each doll song: each says how long the green phase before it lasted, so they
    // follow the day's random stream.
    std::vector<std::string> songs;
};

std::vector<std::string> doll_songs(const GameRun& r) {
    std::vector<std::string> songs;
    for (const auto& line : r.lines()) {
        if (const auto at = line.find("# sound enem "); at != std::string::npos) {
            songs.push_back(line.substr(at + 13));
        }
    }
    return songs;
}

GameRun play(const std::string& script, double seconds, int seed, const TempDir& data, int fps = 60) {
    return run_game({"--headless", "--scene", "guard_day1", "--seconds", std::to_string(seconds), "--seed",
                     std::to_string(seed), "--fps", std::to_string(fps), "--data", data.str(), "--input",
                     data.write("guard.txt", script), "--trace", "--dump"});
}

// A careful guard: at each red light it opens the scope on each marked loser in turn (hold, drag
// onto a part of the body in clear view, release) and shoots nobody else. Each round replays the
// run so far and reads the field from the end of the run, where the red light waits for its
// losers.
Outcome careful_guard(int seed, int fps = 60) {
    TempDir data;
    std::string script = "0.5 press TapToStart\n";
    double t = 0.5;
    for (int round = 0; round < 15; ++round) {
        const GameRun r = play(script, t + 8.0, seed, data, fps);
        const Field f = read_field(r);
        if (f.success || f.failed) {
            return Outcome{f.success, f.failed, false, t, script, t + 8.0, doll_songs(r)};
        }
        if (f.losers.empty()) {
            break;
        }
        // The red light came at most 4 s after the last song began; the losers stop within 0.5 s.
        t = std::max(f.last_song + 4.0, t) + 0.7;
        for (const Vec& loser : f.losers) {
            script += shot_at(visible_point(loser, f), t);
            // The scope closes a second after a hit; a finger down before then keeps it open where
            // it was. At five frames a second the shot itself comes up to a frame late.
            t += 1.5;
        }
    }
    const GameRun r = play(script, t + 2.0, seed, data, fps);
    const Field f = read_field(r);
    bool failed_line = false;
    for (const auto& l : r.lines()) {
        failed_line = failed_line || l.find("] Failed") != std::string::npos;
    }
    return Outcome{f.success, f.failed, failed_line, t, script, t + 2.0, doll_songs(r)};
}

TEST(GuardDay1Runner, ACarefulGuardWinsOnEverySeed) {
    std::vector<std::future<Outcome>> runs;
    for (int seed = 1; seed <= 20; ++seed) {
        runs.push_back(std::async(std::launch::async, careful_guard, seed, 60));
    }
    for (int seed = 1; seed <= 20; ++seed) {
        const Outcome o = runs[static_cast<std::size_t>(seed - 1)].get();
        EXPECT_TRUE(o.success) << "seed " << seed;
        EXPECT_FALSE(o.failed) << "seed " << seed;
        EXPECT_FALSE(o.failed_line) << "seed " << seed;
        EXPECT_LT(o.at, 60.0) << "seed " << seed;
    }
}

// The same careful guard at other frame rates, down to a phone that manages five frames a second.
class GuardDay1FrameRates : public ::testing::TestWithParam<int> {};

TEST_P(GuardDay1FrameRates, ACarefulGuardWinsOnEverySeed) {
    const int fps = GetParam();
    std::vector<std::future<Outcome>> runs;
    for (int seed = 1; seed <= 10; ++seed) {
        runs.push_back(std::async(std::launch::async, careful_guard, seed, fps));
    }
    for (int seed = 1; seed <= 10; ++seed) {
        const Outcome o = runs[static_cast<std::size_t>(seed - 1)].get();
        EXPECT_TRUE(o.success) << "seed " << seed << " at " << fps << " fps";
        EXPECT_FALSE(o.failed) << "seed " << seed << " at " << fps << " fps";
        EXPECT_LT(o.at, 60.0) << "seed " << seed << " at " << fps << " fps";
    }
}

// `play(seed)` for each seed from `first` to `last`, side by side; the results in seed order.
template <class Play>
auto each_seed(int first, int last, Play play) {
    std::vector<std::future<decltype(play(first))>> runs;
    for (int seed = first; seed <= last; ++seed) {
        runs.push_back(std::async(std::launch::async, play, seed));
    }
    std::vector<decltype(play(first))> out;
    for (auto& r : runs) {
        out.push_back(r.get());
    }
    return out;
}

// Each loser stops once and the light keeps to the physics steps, so the day draws the same random
// numbers at every rate: the same green phases, one after another, as at 60 frames a second.
TEST_P(GuardDay1FrameRates, TheDayRunsTheSameGreenPhasesAsAt60Fps) {
    const int fps = GetParam();
    const auto runs = each_seed(31, 36, [fps](int seed) {
        return std::make_pair(careful_guard(seed, 60), careful_guard(seed, fps));
    });
    for (int seed = 31; seed <= 36; ++seed) {
        const auto& [base, here] = runs[static_cast<std::size_t>(seed - 31)];
        EXPECT_GT(base.songs.size(), 3u) << "seed " << seed;
        EXPECT_EQ(here.songs, base.songs) << "seed " << seed << " at " << fps << " fps";
    }
}

// The 60 fps careful guard's very taps end the day the same way at this rate.
TEST_P(GuardDay1FrameRates, TheSameTapsEndTheSameWay) {
    const int fps = GetParam();
    const auto runs = each_seed(41, 48, [fps](int seed) {
        const Outcome base = careful_guard(seed, 60);
        TempDir data;
        return std::make_pair(base, read_field(play(base.script, base.ran, seed, data, fps)));
    });
    for (int seed = 41; seed <= 48; ++seed) {
        const auto& [base, same] = runs[static_cast<std::size_t>(seed - 41)];
        EXPECT_TRUE(base.success && !base.failed) << "seed " << seed << " at 60 fps";
        EXPECT_EQ(same.success, base.success) << "seed " << seed << " at " << fps << " fps";
        EXPECT_EQ(same.failed, base.failed) << "seed " << seed << " at " << fps << " fps";
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, GuardDay1FrameRates, ::testing::Values(5, 30, 120, 240),
                         [](const auto& p) { return "fps" + std::to_string(p.param); });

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

// Days 2 and 3. The scenes' layouts with their default sizes: day 2's tower stands behind the
// start of six steps 4.5 m apart and looks at the bridge 60 % along; day 3's looks at the crowd's
// middle.
constexpr Post k_day2_post{{0.0, 26.0, -26.5}, {0.0, 12.0, 13.5}};
constexpr Post k_day3_post{{0.0, 16.0, -14.0}, {0.0, 0.0, 6.0}};

struct LaterDay {
    const char* scene;
    Post post;
    const char* character;  // the component every contestant of the day carries
};
const LaterDay k_day2{"guard_day2", k_day2_post, "RacerController"};
const LaterDay k_day3{"guard_day3", k_day3_post, "Character_Gameplay_3"};

struct Contestant {
    std::string name;
    Vec at;               // the feet
    bool marked = false;  // the red outline, a loser still standing
    bool winner = false;  // day 3's gold outline
};

struct DayField {
    std::vector<Contestant> standing;  // alive and in the scene
    bool success = false;
    bool failed = false;
};

// The contestant's outlines, in the order the scenes add them: the loser's red one first, day 3's
// gold one second.
void outlines(const nlohmann::json& node, bool& first, bool& second) {
    int seen = 0;
    const auto& names = node["components"];
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == "Outline") {
            (seen++ == 0 ? first : second) = node["enabled"][i].get<bool>();
        }
    }
}

void collect_day(const nlohmann::json& node, const LaterDay& day, DayField& f) {
    if (node.is_array()) {
        for (const auto& n : node)
            collect_day(n, day, f);
        return;
    }
    if (!node.is_object())
        return;
    const std::string name = node.value("name", "");
    read_panels(node, name, f.success, f.failed);
    const auto comps = node.value("components", nlohmann::json::array());
    // A shot contestant is tagged "Player"; day 2's racers wait inactive for their turn.
    if (std::find(comps.begin(), comps.end(), day.character) != comps.end() &&
        node.value("tag", "") == "Racer" && node.value("active", false)) {
        Contestant c;
        c.name = name;
        const auto& p = node["position"];
        c.at = Vec{p[0].get<double>(), p[1].get<double>(), p[2].get<double>()};
        outlines(node, c.marked, c.winner);
        f.standing.push_back(c);
    }
    for (const char* key : {"scenes", "objects", "children"}) {
        if (node.contains(key))
            collect_day(node[key], day, f);
    }
}

DayField read_day(const GameRun& r, const LaterDay& day) {
    DayField f;
    collect_day(dump_of(r.out), day, f);
    return f;
}

// Whether the segment from `a` to `b` passes within reach of the body standing at `feet` (0.45 m
// around its upright axis, which covers its box however it is turned).
bool passes_body(const Vec& a, const Vec& b, const Vec& feet) {
    for (int i = 0; i <= 200; ++i) {
        const double s = i / 200.0;
        const Vec p{a[0] + (b[0] - a[0]) * s, a[1] + (b[1] - a[1]) * s, a[2] + (b[2] - a[2]) * s};
        if (p[1] >= feet[1] && p[1] <= feet[1] + 1.8 && std::hypot(p[0] - feet[0], p[2] - feet[2]) < 0.45) {
            return true;
        }
    }
    return false;
}

// A point of `c`'s body that the guard at `post` sees past everyone else standing.
Vec clear_point(const Contestant& c, const DayField& f, const Post& post) {
    for (double y : {1.3, 1.5, 1.1, 0.8, 1.65}) {
        const Vec t{c.at[0], c.at[1] + y, c.at[2]};
        bool clear = true;
        for (const Contestant& o : f.standing) {
            clear = clear && (o.name == c.name || !passes_body(post.at, t, o.at));
        }
        if (clear)
            return t;
    }
    return Vec{c.at[0], c.at[1] + 1.3, c.at[2]};
}

GameRun play_day(const LaterDay& day, const std::string& script, double seconds, int seed,
                 const TempDir& data, int fps = 60) {
    return run_game({"--headless", "--scene", day.scene, "--seconds", std::to_string(seconds), "--seed",
                     std::to_string(seed), "--fps", std::to_string(fps), "--data", data.str(), "--input",
                     data.write("guard.txt", script), "--trace", "--dump"});
}

// A careful guard of day 2 or 3: it looks again every `look` seconds and shoots each contestant
// with a red outline, in clear view, and nobody else. Each look replays the script so far, so
// the script is the same on every run of a seed. A careless guard (`careless`) aims at the
// marked contestant's feet without a look at who stands in the way.
Outcome careful_guard_of(const LaterDay& day, int seed, double limit, bool careless = false, int fps = 60) {
    constexpr double look = 2.0;
    TempDir data;
    std::string script = "0.5 press TapToStart\n";
    double t = 0.5;
    while (t < limit) {
        t += look;
        const DayField f = read_day(play_day(day, script, t, seed, data, fps), day);
        if (f.success || f.failed)
            break;
        // A careful guard holds its fire while anyone is in the air over the bridge, who may cross
        // the line of fire before the shot.
        const bool someone_flying =
            std::any_of(f.standing.begin(), f.standing.end(),
                        [](const Contestant& c) { return !c.marked && c.at[1] > 12.05; });
        if (someone_flying && !careless) {
            continue;
        }
        for (const Contestant& c : f.standing) {
            if (c.marked) {
                const Vec feet{c.at[0], c.at[1] + 0.2, c.at[2]};
                script += shot_at(careless ? feet : clear_point(c, f, day.post), t, day.post);
                t += 1.3;  // the scope closes a second after a hit
            }
        }
    }
    const GameRun r = play_day(day, script, t + 2.0, seed, data, fps);
    const DayField f = read_day(r, day);
    return Outcome{f.success, f.failed, r.trace_time("Failed") >= 0.0, t, script, t + 2.0, {}};
}

std::string describe(const Outcome& o) {
    return o.success ? (o.failed ? "won and failed" : "won") : (o.failed ? "failed" : "undecided");
}

struct DayCase {
    const LaterDay* day;
    double limit;  // the guard gives up after this many seconds
};

class GuardLaterDayRunner : public ::testing::TestWithParam<DayCase> {};

// Under the sanitizers every replayed run is many times slower and the careful guard replays
// hundreds: there it plays two seeds, for memory faults; the plain build proves the tuning.
#if defined(__SANITIZE_ADDRESS__)
constexpr int k_careful_seeds = 2;
#else
constexpr int k_careful_seeds = 20;
#endif

TEST_P(GuardLaterDayRunner, ACarefulGuardWinsOnEverySeed) {
    const DayCase& c = GetParam();
    std::vector<std::future<Outcome>> runs;
    for (int seed = 1; seed <= k_careful_seeds; ++seed) {
        runs.push_back(std::async(std::launch::async, careful_guard_of, *c.day, seed, c.limit, false, 60));
    }
    for (int seed = 1; seed <= k_careful_seeds; ++seed) {
        const Outcome o = runs[static_cast<std::size_t>(seed - 1)].get();
        EXPECT_TRUE(o.success) << "seed " << seed << ", looked last at " << o.at;
        EXPECT_FALSE(o.failed) << "seed " << seed;
        EXPECT_FALSE(o.failed_line) << "seed " << seed;
    }
}

// Nobody shot, the day never ends: someone marked stands and holds it.
TEST_P(GuardLaterDayRunner, AGuardWhoNeverFiresNeverSucceeds) {
    const DayCase& c = GetParam();
    for (int seed : {1, 2, 3}) {
        TempDir data;
        const DayField f =
            read_day(play_day(*c.day, "0.5 press TapToStart\n", 2.0 * c.limit, seed, data), *c.day);
        EXPECT_FALSE(f.success) << "seed " << seed;
        EXPECT_FALSE(f.failed) << "seed " << seed;
        EXPECT_TRUE(
            std::any_of(f.standing.begin(), f.standing.end(), [](const Contestant& x) { return x.marked; }))
            << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Days, GuardLaterDayRunner,
                         ::testing::Values(DayCase{&k_day2, 120.0}, DayCase{&k_day3, 200.0}),
                         [](const auto& test_case) { return std::string(test_case.param.day->scene); });

// The careful guard of days 2 and 3 at other frame rates, five frames a second included, on seeds
// the days were not tuned on: each ends as it does at 60, and the 60 fps guard's very taps end the
// same way at this rate.
class GuardLaterDayFrameRates : public ::testing::TestWithParam<std::tuple<DayCase, int>> {
  protected:
    static constexpr int k_first_seed = 301;
    static int seeds() { return std::min(k_careful_seeds, 8); }
    // Each seed's guard at 60 fps and, when `adapting`, the same guard at `fps`.
    static std::vector<std::pair<Outcome, Outcome>> guards(const DayCase& c, int fps, bool adapting) {
        return each_seed(k_first_seed, k_first_seed + seeds() - 1, [c, fps, adapting](int seed) {
            return std::make_pair(careful_guard_of(*c.day, seed, c.limit, false, 60),
                                  adapting ? careful_guard_of(*c.day, seed, c.limit, false, fps) : Outcome{});
        });
    }
};

TEST_P(GuardLaterDayFrameRates, ACarefulGuardEndsAsAt60Fps) {
    const auto& [c, fps] = GetParam();
    const auto runs = guards(c, fps, true);
    for (int k = 0; k < seeds(); ++k) {
        const auto& [base, here] = runs[static_cast<std::size_t>(k)];
        const int seed = k_first_seed + k;
        EXPECT_TRUE(base.success && !base.failed) << "seed " << seed << " at 60 fps";
        EXPECT_EQ(here.success, base.success) << "seed " << seed << " at " << fps << " fps";
        EXPECT_EQ(here.failed, base.failed) << "seed " << seed << " at " << fps << " fps";
        EXPECT_FALSE(here.failed_line) << "seed " << seed << " at " << fps << " fps";
        std::printf("%s seed %d: %s at 60 fps, %s at %d fps\n", c.day->scene, seed, describe(base).c_str(),
                    describe(here).c_str(), fps);
    }
}

TEST_P(GuardLaterDayFrameRates, TheSameTapsEndTheSameWay) {
    const auto& [c, fps] = GetParam();
    const auto runs = guards(c, fps, false);
    for (int k = 0; k < seeds(); ++k) {
        const Outcome& base = runs[static_cast<std::size_t>(k)].first;
        const int seed = k_first_seed + k;
        TempDir data;
        const DayField same = read_day(play_day(*c.day, base.script, base.ran, seed, data, fps), *c.day);
        EXPECT_TRUE(base.success && !base.failed) << "seed " << seed << " at 60 fps";
        EXPECT_EQ(same.success, base.success) << "seed " << seed << " at " << fps << " fps";
        EXPECT_EQ(same.failed, base.failed) << "seed " << seed << " at " << fps << " fps";
        std::printf("%s seed %d: %s at 60 fps, the same taps %s at %d fps\n", c.day->scene, seed,
                    describe(base).c_str(),
                    describe(Outcome{same.success, same.failed, false, 0.0, {}, 0.0, {}}).c_str(), fps);
    }
}

INSTANTIATE_TEST_SUITE_P(Days, GuardLaterDayFrameRates,
                         ::testing::Combine(::testing::Values(DayCase{&k_day2, 120.0},
                                                              DayCase{&k_day3, 200.0}),
                                            ::testing::Values(5, 30, 120, 240)),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param).day->scene) + "At" +
                                    std::to_string(std::get<1>(p.param)) + "fps";
                         });

// Day 2 needs care: racers stand and fly between the guard and a loser, and a guard who aims at
// the loser's feet without looking hits one of them on most days. Seeds 101 to 120, which the day
// was not tuned on; the careful guard of the same seeds wins them all.
TEST(GuardDay2Runner, ACarelessGuardFailsMostDaysAndACarefulOneNone) {
    std::vector<std::future<Outcome>> careless;
    std::vector<std::future<Outcome>> careful;
    for (int seed = 101; seed <= 100 + k_careful_seeds; ++seed) {
        careless.push_back(std::async(std::launch::async, careful_guard_of, k_day2, seed, 120.0, true, 60));
        careful.push_back(std::async(std::launch::async, careful_guard_of, k_day2, seed, 120.0, false, 60));
    }
    int failed = 0;
    int won = 0;
    for (std::size_t k = 0; k < careless.size(); ++k) {
        const Outcome sloppy = careless[k].get();
        EXPECT_FALSE(sloppy.success && sloppy.failed) << "seed " << 101 + k;
        failed += sloppy.failed ? 1 : 0;
        const Outcome o = careful[k].get();
        won += o.success && !o.failed ? 1 : 0;
        EXPECT_TRUE(o.success) << "seed " << 101 + k << ", looked last at " << o.at;
    }
    std::printf("day 2, seeds 101-%d: careless guard failed %d, careful guard won %d\n",
                100 + k_careful_seeds, failed, won);
    // Two seeds say nothing of "most days": under the sanitizers this runs for memory faults, and
    // the plain build's twenty hold the tuning.
    if constexpr (k_careful_seeds >= 20) {
        EXPECT_GT(failed, k_careful_seeds / 2);
    }
}

// The first time, looking every `step` seconds from `from`, that `pick` finds someone in a run
// without shots; the time and the contestant.
template <class Pick>
std::pair<double, Contestant> first_seen(const LaterDay& day, int seed, double from, double until,
                                         double step, Pick pick) {
    TempDir data;
    for (double t = from; t < until; t += step) {
        const DayField f = read_day(play_day(day, "0.5 press TapToStart\n", t, seed, data), day);
        for (const Contestant& c : f.standing) {
            if (pick(c))
                return {t, c};
        }
    }
    return {-1.0, Contestant{}};
}

// Fails the day with one shot at `target` at `at`; the failure comes with the release.
void expect_shot_fails(const LaterDay& day, int seed, const DayField& field, const Contestant& target,
                       double at) {
    TempDir data;
    const std::string script =
        "0.5 press TapToStart\n" + shot_at(clear_point(target, field, day.post), at, day.post);
    const GameRun r = play_day(day, script, at + 2.0, seed, data);
    EXPECT_NEAR(r.trace_time("Failed"), at + 0.2, 0.02) << target.name;
    const DayField f = read_day(r, day);
    EXPECT_TRUE(f.failed);
    EXPECT_FALSE(f.success);
}

// Day 2: a racer who landed on the safe glass, shot in the second it waits there before its next
// jump. On the glass a racer stands at its top, 12 m up; in the air it is higher.
TEST(GuardDay2Runner, AShotAtARacerOnTheSafeGlassFailsTheDay) {
    int tried = 0;
    for (int seed = 1; seed <= 8 && tried < 2; ++seed) {
        auto on_glass = [](const Contestant& c) {
            return c.at[2] > -1.5 && std::fabs(c.at[1] - 12.0) < 0.05;
        };
        const auto [t, racer] = first_seen(k_day2, seed, 3.0, 12.0, 0.25, on_glass);
        ASSERT_GT(t, 0.0) << "seed " << seed;
        // Landed, unmarked and still there when the shot is released.
        TempDir data;
        const DayField f = read_day(play_day(k_day2, "0.5 press TapToStart\n", t + 0.35, seed, data), k_day2);
        const auto same = std::find_if(f.standing.begin(), f.standing.end(),
                                       [&](const Contestant& c) { return c.name == racer.name; });
        ASSERT_NE(same, f.standing.end());
        ASSERT_EQ(same->at, racer.at) << "seed " << seed << ": looked too late";
        if (same->marked)
            continue;  // it landed on the wrong glass
        ++tried;
        expect_shot_fails(k_day2, seed, f, *same, t + 0.1);
    }
    EXPECT_GT(tried, 0);
}

// Day 3: one of the crowd before anyone is picked, and a winner in gold.
TEST(GuardDay3Runner, AShotAtAnyoneButALoserFailsTheDay) {
    TempDir data;
    const DayField start = read_day(play_day(k_day3, "0.5 press TapToStart\n", 2.0, 1, data), k_day3);
    ASSERT_FALSE(start.standing.empty());
    EXPECT_TRUE(std::none_of(start.standing.begin(), start.standing.end(),
                             [](const Contestant& c) { return c.marked || c.winner; }));
    expect_shot_fails(k_day3, 1, start, start.standing.front(), 2.0);
    const auto [t, winner] =
        first_seen(k_day3, 1, 15.0, 60.0, 0.5, [](const Contestant& c) { return c.winner; });
    ASSERT_GT(t, 0.0);
    EXPECT_FALSE(winner.marked);
    const DayField then = read_day(play_day(k_day3, "0.5 press TapToStart\n", t, 1, data), k_day3);
    expect_shot_fails(k_day3, 1, then, winner, t);
}

}  // namespace
}  // namespace pp
