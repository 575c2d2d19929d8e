#include "boot_fixture.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/ads/AdmobManager.h"
#include "game/ads/AdmobOpenApp.h"
#include "services/ad_overlay.h"

namespace pp {
namespace {

// A level reached the way a player reaches it, through the boot and its ads: nothing of a level
// goes on behind a full-screen ad.
class AdHold : public test::ShellRun {
  protected:
    void boot_to(int level) {
        make({{"ads",
               {{"network",
                 {{"init_delay", 0.0}, {"interstitial", {{"load_delay", 0.5}, {"cap_seconds", 0}}}}}}}});
        store().set_int("firsttime", 0);
        store().set_int("level", level);
        e->load_scene_now(0);
        ASSERT_GT(run_until_scene(level + 1, 12.0, 9.0), 0.0);
        frames(60);
    }
    AdOverlay& overlay() { return e->system<AdOverlay>(); }
    // The bridge's panels lit by its preview of the safe glass.
    int lit_panels() {
        int lit = 0;
        for (GameObject* g : e->all_objects()) {
            const MeshRenderer* r = g->get_component<MeshRenderer>();
            if (g->name().rfind("glass_", 0) == 0 && r && r->shared_material() &&
                r->shared_material()->name == "glass_preview") {
                ++lit;
            }
        }
        return lit;
    }
};

// Next level from the tug of war asks for an interstitial and loads the bridge under it: the
// bridge's preview of the safe glass waits for the ad to close, so the player sees all of it.
TEST_F(AdHold, TheBridgesPreviewWaitsForTheAdShownOnTheWayIn) {
    boot_to(2);
    ui().nextlvl();
    ASSERT_TRUE(overlay().showing());
    frames(1);
    ASSERT_EQ(e->active_scene_index(), 4);
    const double time = e->time();
    frames(8 * 60);  // longer than the whole preview
    EXPECT_EQ(e->time(), time);
    EXPECT_EQ(lit_panels(), 0);
    overlay().close();
    // Seven panels lit one after the other for 0.7 s each, then all of them for a second.
    frames(static_cast<int>(5.4 * 60));
    EXPECT_EQ(lit_panels(), 7);
}

// An app-open ad shown over a fight in play (coming back to the app) holds the fight and its
// countdown until it is closed.
TEST_F(AdHold, AnAppOpenAdOverALiveFightHoldsItsCountdown) {
    boot_to(1);
    ASSERT_TRUE(press("btnstart2"));
    frames(60);
    const float left = ui().t;
    ASSERT_LT(left, 65.0f) << "the countdown runs";
    AdmobManager* manager = AdmobManager::instance.get();
    ASSERT_TRUE(manager && manager->openApp);
    manager->openApp->ShowAdIfAvailable();
    ASSERT_TRUE(overlay().showing());
    frames(5 * 60);
    EXPECT_EQ(ui().t, left);
    ASSERT_TRUE(press("ad_close"));
    frames(61);
    EXPECT_NEAR(ui().t, left - 1.0f, 0.02f);
}

}  // namespace
}  // namespace pp
