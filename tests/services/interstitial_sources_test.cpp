/*
 * Drives two sources of interstitials, each test in a fresh engine whose config sets such things
 * as fill, load delays and a cap. A test starts its source, steps frames of 1/60 s and asks
 * whether an ad can be shown, and some then show it and look at the AdOverlay that both sources
 * use. Frame counts stop at least one frame to either side of a delay, so rounding in the summed
 * time can't decide a result.
 */
#include <gtest/gtest.h>

#include "services/ad_overlay.h"
#include "services/ads_wrapper.h"
#include "services/mediation_service.h"
#include "services_support.h"

namespace pp {
namespace {

using test::frames;
using test::make_engine;
using test::press;

TEST(AdsWrapper, HasNoInterstitialUnlessTheDeploymentGivesItFill) {
    auto e = make_engine();
    AdsWrapper& wrapper = e->system<AdsWrapper>();
    wrapper.initialize();
    // Ten seconds of frames, so that a load still under way can't explain the missing ad.
    frames(*e, 600);
    EXPECT_FALSE(wrapper.is_interstitial_available());
    wrapper.show_interstitial();
    EXPECT_FALSE(e->system<AdOverlay>().showing());
}

TEST(AdsWrapper, KeepsItsOwnInterstitialLoaded) {
    auto e = make_engine({{"ads", {{"wrapper", {{"fill", true}, {"load_delay", 1.0}}}}}});
    AdsWrapper& wrapper = e->system<AdsWrapper>();
    EXPECT_FALSE(wrapper.is_interstitial_available()) << "available before it was initialised";
    wrapper.initialize();
    // With a load delay of 1 s, 59 frames reach about 0.98 s and two more reach about 1.02 s, one
    // on each side of the moment the ad is due.
    frames(*e, 59);
    EXPECT_FALSE(wrapper.is_interstitial_available());
    frames(*e, 2);
    ASSERT_TRUE(wrapper.is_interstitial_available());
    wrapper.show_interstitial();
    EXPECT_TRUE(e->system<AdOverlay>().showing());
    EXPECT_FALSE(wrapper.is_interstitial_available());
    ASSERT_TRUE(press(*e, "ad_close"));
    frames(*e, 62);
    EXPECT_TRUE(wrapper.is_interstitial_available()) << "the next one loads after a close";
    EXPECT_EQ(wrapper.shows(), 1);
}

TEST(AdsWrapper, IsNotAvailableWhileAnotherAdIsOnScreen) {
    auto e = make_engine({{"ads", {{"wrapper", {{"fill", true}, {"load_delay", 0.1}}}}}});
    AdsWrapper& wrapper = e->system<AdsWrapper>();
    wrapper.initialize();
    // Ten frames are about 0.17 s, past the 0.1 s load delay, so it is the overlay shown next that
    // makes the ad unavailable.
    frames(*e, 10);
    ASSERT_TRUE(e->system<AdOverlay>().show(OverlayContent{}, {}, {}));
    EXPECT_FALSE(wrapper.is_interstitial_available());
}

TEST(MediationService, WithoutAKeyItServesNothingAndSaysSo) {
    auto e = make_engine();
    MediationService& mediation = e->system<MediationService>();
    mediation.init("");
    // The repeated call proves that the log line counted below is written once, not once per call.
    mediation.init("");
    frames(*e, 600);
    EXPECT_FALSE(mediation.initialized());
    EXPECT_FALSE(mediation.is_interstitial_ready());
    // A deployment without mediation is no fault: one quiet line, however often it is asked.
    EXPECT_TRUE(e->log().texts(LogLevel::Warning).empty());
    EXPECT_EQ(e->log().count("mediation service: started without an application key, so it serves no "
                             "interstitials"),
              1u);
}

TEST(MediationService, InitialisedWithAKeyKeepsAnInterstitialReadyAndNeverLogsTheKey) {
    const std::string key = "s3cr3t-app-key-9f2c";
    auto e = make_engine({{"mediation", {{"init_delay", 0.5}, {"load_delay", 1.0}}}});
    MediationService& mediation = e->system<MediationService>();
    mediation.init(key);
    // 31 frames pass the 0.5 s init delay but leave the 1 s load unfinished; the 61 frames after
    // them complete it.
    frames(*e, 31);
    EXPECT_TRUE(mediation.initialized());
    EXPECT_FALSE(mediation.is_interstitial_ready());
    frames(*e, 61);
    ASSERT_TRUE(mediation.is_interstitial_ready());
    mediation.show_interstitial();
    EXPECT_TRUE(e->system<AdOverlay>().showing());
    EXPECT_EQ(mediation.shows(), 1);
    // Searched after the show, so lines logged by starting, loading and showing are all covered.
    for (const LogLine& line : e->log().lines()) {
        EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
    }
}

TEST(MediationService, NoFillSettingKeepsItEmpty) {
    auto e = make_engine({{"mediation", {{"fill", false}, {"init_delay", 0.0}, {"load_delay", 0.1}}}});
    MediationService& mediation = e->system<MediationService>();
    mediation.init("key");
    frames(*e, 120);
    EXPECT_TRUE(mediation.initialized());
    EXPECT_FALSE(mediation.is_interstitial_ready());
}

TEST(MediationService, CapSettingSpacesItsInterstitials) {
    auto e = make_engine({{"mediation", {{"init_delay", 0.0}, {"load_delay", 0.1}, {"cap_seconds", 5.0}}}});
    MediationService& mediation = e->system<MediationService>();
    mediation.init("key");
    frames(*e, 10);
    mediation.show_interstitial();
    e->system<AdOverlay>().close();
    // One second is ample for the 0.1 s reload, so only the 5 s cap can still hold the ad back.
    // The next 250 frames make 310, about 5.17 s since the show.
    frames(*e, 60);
    EXPECT_FALSE(mediation.is_interstitial_ready()) << "loaded again but capped";
    frames(*e, 250);
    EXPECT_TRUE(mediation.is_interstitial_ready());
}

}  // namespace
}  // namespace pp
