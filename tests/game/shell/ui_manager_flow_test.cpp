/*
 * Checks how retry and next move the stored level and lost tries, which scene they load, and that
 * an interstitial goes up without holding the load back. LevelFlow runs a table of cases straight
 * from a level's scene. LevelFlowAds boots through scene 0, waits for a further ad to load and
 * then compares log lines to prove the order. In both, level n is scene n + 1.
 */
#include "boot_fixture.h"
#include "game/ads/Admob.h"
#include "game/ads/AdmobManager.h"
#include "services/ad_overlay.h"

namespace pp {
namespace {

enum class Op { Retry, Next };

// level and live are the stored values before the press; scene, level_after and live_after are
// what the press must lead to.
struct FlowCase {
    const char* name;
    Op op;
    int level;
    int live;
    int scene;
    int level_after;
    int live_after;
};

class LevelFlow : public test::ShellRun, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(LevelFlow, MovesTheStoredProgressAndLoadsTheScene) {
    const FlowCase& c = GetParam();
    make();
    store().set_int("firsttime", 0);
    store().set_int("level", c.level);
    store().set_int("live", c.live);
    e->load_scene_now(c.level + 1);
    frames(1);
    // Index of the first log line the press will add.
    const std::size_t before = e->log().lines().size();
    if (c.op == Op::Retry) {
        ui().btn_retry();
    } else {
        ui().nextlvl();
    }
    frames(1);
    EXPECT_EQ(e->active_scene_index(), c.scene);
    EXPECT_EQ(store().get_int("level"), c.level_after);
    frames(1);
    // The next scene's tries label may clear "live" on the first level; the store says what it shows.
    EXPECT_EQ(store().get_int("live"), c.scene == 1 ? 0 : c.live_after);
    EXPECT_EQ(tries(), std::to_string(3 - store().get_int("live")));
    if (c.op == Op::Retry) {
        EXPECT_EQ(e->log().lines().at(before).text, std::to_string(c.live))
            << "retry logs the tries lost so far";
    }
}

// A retry adds one to live and keeps the level: level 4 with 0 lost reloads scene 5 with 1 lost.
// With 2 lost it is the third, so level and live return to 0 in scene 1. Next adds one to the
// level, or goes from 6 to 0, and in these cases leaves live as it was.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelFlow,
    ::testing::Values(FlowCase{"RetryOnTheLastTryRestartsTheRun", Op::Retry, 4, 2, 1, 0, 0},
                      FlowCase{"RetryReloadsTheLevel", Op::Retry, 4, 0, 5, 4, 1},
                      FlowCase{"RetryWithOneTryLeftReloads", Op::Retry, 2, 1, 3, 2, 2},
                      FlowCase{"RetryOnTheFirstLevel", Op::Retry, 0, 0, 1, 0, 1},
                      FlowCase{"NextAfterTheLastLevelStartsOver", Op::Next, 6, 0, 1, 0, 0},
                      FlowCase{"NextGoesOn", Op::Next, 2, 0, 4, 3, 0},
                      FlowCase{"NextKeepsTheLostTries", Op::Next, 3, 2, 5, 4, 2}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Booted through scene 0 so the ad objects exist: each scene change asks for an interstitial
// and does not wait for it.
class LevelFlowAds : public test::ShellRun {
  protected:
    AdmobManager& manager() {
        AdmobManager* m = AdmobManager::instance.get();
        if (!m) {
            ADD_FAILURE() << "no AdmobManager";
            std::abort();
        }
        return *m;
    }
    void boot_to_first_level() {
        make({{"ads",
               {{"network",
                 {{"init_delay", 0.0}, {"interstitial", {{"load_delay", 0.5}, {"cap_seconds", 0}}}}}}}});
        e->load_scene_now(0);
        ASSERT_GT(run_until_scene(1, 12.0, 9.0), 0.0);  // the boot's interstitial closed at 9 s
        // Gives the next interstitial time to load after its 0.5 s delay, so the press has an ad
        // to show. Clearing interstitialad below means a later true comes from the press.
        frames(60);
        Admob* admob = Admob::instance.get();
        ASSERT_TRUE(admob && admob->_interstitialAd1);
        manager().interstitialad = false;
    }
};

TEST_F(LevelFlowAds, RetryAndNextAskForAnInterstitialAndLoadAtOnce) {
    using Call = void (UiManager::*)();
    for (const Call call : {&UiManager::btn_retry, &UiManager::nextlvl}) {
        boot_to_first_level();
        const std::size_t before = e->log().lines().size();
        (ui().*call)();
        // Raised by the call itself, before a frame has run.
        EXPECT_TRUE(manager().interstitialad);
        frames(1);
        EXPECT_EQ(e->active_scene_index(), call == &UiManager::nextlvl ? 2 : 1);
        EXPECT_TRUE(e->system<AdOverlay>().showing());
        // The ad is up before the next scene loads, and that load comes with the very next frame.
        const auto lines = e->log().lines();
        // 0 means not found: the log already holds lines from the boot, so a match from the press
        // has a higher index.
        std::size_t shown = 0;
        std::size_t loaded = 0;
        // Starts at before, so the boot's own ad and scene loads are left out.
        for (std::size_t i = before; i < lines.size(); ++i) {
            if (lines[i].text == "Showing interstitial ad.") {
                shown = i;
            }
            if (lines[i].level == LogLevel::Event && lines[i].text.rfind("scene ", 0) == 0) {
                loaded = i;
                EXPECT_NEAR(lines[i].time, lines[before].time + 1.0 / 60.0, 1e-6);
            }
        }
        ASSERT_GT(shown, 0u);
        ASSERT_GT(loaded, 0u);
        EXPECT_LT(shown, loaded);
    }
}

}  // namespace
}  // namespace pp
