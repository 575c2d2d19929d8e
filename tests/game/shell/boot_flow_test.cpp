/*
 * Runs the real scene list from the boot scene and checks when the boot leaves for a level, which
 * level it picks and what it leaves in the store. Times are read from the unscaled clock, because
 * that one goes on while a full-screen ad freezes the game. run_until_scene steps the frames and,
 * when given a time, closes the ad from then on. Settings must be written after make() and before
 * scene 0 loads, since the boot reads them.
 */
#include "boot_fixture.h"
#include "engine/ui/image.h"
#include "game/ads/Admob.h"
#include "game/ads/AdmobManager.h"
#include "game/shell/SoundManager.h"
#include "services/ad_overlay.h"

namespace pp {
namespace {

using Boot = test::ShellRun;

TEST_F(Boot, FirstLaunchReachesTheFirstLevelHalfASecondAfterTheAdCloses) {
    make();
    e->load_scene_now(0);
    // The routine waits 8 s, shows the ad, and its 0.5 s pass once the ad is closed at 9 s; the
    // load happens one frame later.
    const double reached = run_until_scene(1, 12.0, 9.0);
    EXPECT_GE(reached, 9.5);
    // Three frames of slack are 0.05 s, so the scene must change between 9.5 s and 9.55 s.
    EXPECT_LE(reached, 9.5 + 3.0 / 60.0);
    frames(1);
    EXPECT_EQ(store().get_int("level"), 0);
    EXPECT_EQ(store().get_int("live"), 0);
    EXPECT_EQ(tries(), "3");
    EXPECT_EQ(text_of("LevelText"), "Level 1");
}

TEST_F(Boot, TheInterstitialIsRequestedAtEightSeconds) {
    make();
    e->load_scene_now(0);
    // Nothing goes on behind the ad: the boot waits under it for as long as it is up.
    EXPECT_LT(run_until_scene(1, 12.0), 0.0);
    // Stays at -1 if the line was never logged, which then fails the check against 8 s.
    double asked = -1.0;
    for (const LogLine& l : e->log().lines()) {
        if (l.text == "Showing interstitial ad.") {
            asked = l.time;
        }
    }
    EXPECT_NEAR(asked, 8.0, 2.0 / 60.0);
    AdmobManager* manager = AdmobManager::instance.get();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->interstitialad);
    EXPECT_TRUE(e->system<AdOverlay>().showing());
    EXPECT_TRUE(e->frozen());
    e->system<AdOverlay>().close();
    const double closed = e->unscaled_time();
    const double reached = run_until_scene(1, 2.0);
    EXPECT_GE(reached, closed + 0.5);
    EXPECT_LE(reached, closed + 0.5 + 3.0 / 60.0);
}

TEST_F(Boot, WithoutAReadyInterstitialTheSequenceGoesOn) {
    // With no ad to show there is nothing to wait under: 8 s and the closing 0.5 s give 8.5 s.
    make({{"ads", {{"network", {{"interstitial", {{"load", "no_fill"}}}}}}}});
    e->load_scene_now(0);
    const double reached = run_until_scene(1, 12.0);
    EXPECT_GE(reached, 8.5);
    EXPECT_LE(reached, 8.5 + 3.0 / 60.0);
    EXPECT_FALSE(e->system<AdOverlay>().showing());
}

// The first two fields go into the store before the boot; the last two are expected after it.
// Level 3 leads to scene 4, while 7 and 12 lie past the last level and wrap to scene 1 with level
// 0.
struct StoredLevel {
    int level;
    int live;
    int scene;
    int level_after;
};

class BootLeadsTo : public test::ShellRun, public ::testing::WithParamInterface<StoredLevel> {};

TEST_P(BootLeadsTo, TheSceneOfTheStoredLevelWithAllTries) {
    const StoredLevel c = GetParam();
    make();
    // Without this key the boot counts as a first run, and the defaults would overwrite the level
    // and tries set next.
    store().set_int("firsttime", 0);
    store().set_int("level", c.level);
    store().set_int("live", c.live);
    e->load_scene_now(0);
    EXPECT_GT(run_until_scene(c.scene, 12.0, 9.0), 0.0) << "never reached scene " << c.scene;
    frames(1);
    EXPECT_EQ(store().get_int("level"), c.level_after);
    EXPECT_EQ(store().get_int("live"), 0);
    EXPECT_EQ(tries(), "3");
    EXPECT_EQ(text_of("LevelText"), "Level " + std::to_string(c.level_after + 1));
}

INSTANTIATE_TEST_SUITE_P(Levels, BootLeadsTo,
                         ::testing::Values(StoredLevel{0, 0, 1, 0}, StoredLevel{3, 0, 4, 3},
                                           StoredLevel{3, 2, 4, 3}, StoredLevel{6, 1, 7, 6},
                                           StoredLevel{7, 0, 1, 0}, StoredLevel{12, 2, 1, 0}),
                         [](const ::testing::TestParamInfo<StoredLevel>& p) {
                             // Both numbers are in the name because level 3 appears twice, and
                             // test names in a suite must differ.
                             return "Level" + std::to_string(p.param.level) + "Live" +
                                    std::to_string(p.param.live);
                         });

TEST_F(Boot, TheLoadingBarFillsOverTheWait) {
    make();
    e->load_scene_now(0);
    // 256 frames are about 4.27 s. A steady fill over 8.5 s stands at 0.502 then, inside the
    // tolerance; one over 8 s would stand at 0.533 and fail.
    frames(4 * 60 + 16);
    GameObject* bar = e->find_by_name("loading_bar");
    Image* image = bar ? bar->get_component<Image>() : nullptr;
    ASSERT_NE(image, nullptr);
    EXPECT_NEAR(image->fill_amount(), 0.5f, 0.01f);
    EXPECT_EQ(text_of("loading_text"), "Loading 50%");
}

TEST_F(Boot, ComingBackToTheBootSceneStartsNoSecondSetOfServices) {
    make();
    e->load_scene_now(0);
    frames(2);
    // The addresses are kept to show that the same objects survive the second boot; the counts
    // below rule out an extra copy beside them.
    Admob* admob = Admob::instance.get();
    SoundManager* sound = SoundManager::instance.get();
    e->load_scene_now(0);
    frames(2);
    EXPECT_EQ(Admob::instance.get(), admob);
    EXPECT_EQ(SoundManager::instance.get(), sound);
    EXPECT_EQ(e->find_objects_of_type<Admob>().size(), 1u);
    EXPECT_EQ(e->find_objects_of_type<AdmobManager>().size(), 1u);
    EXPECT_EQ(e->find_objects_of_type<SoundManager>().size(), 1u);
}

}  // namespace
}  // namespace pp
