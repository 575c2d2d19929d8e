/*
 * Checks which source answers an interstitial request and what happens to the network's ad
 * afterwards. A request goes to the wrapper first, then to the ad network, then to mediation, and
 * the parameterised test walks that order by switching sources off one at a time. The other tests
 * follow one network ad through showing, closing, failing to load and failing to open. Each boots
 * the fixture, lets the start-up load finish, and then compares log lines, load counts and the ad
 * held in Admob.
 */
#include "ads_fixture.h"

namespace pp {
namespace {

using Interstitial = test::AdsFixture;

enum class Source { Wrapper, Network, Mediation, None };

// One row of the fallback table: which sources can fill, and which of them must show the ad.
struct FallbackCase {
    const char* name;
    bool wrapper_fill;
    const char* network_load;
    // Needs a row where the wrapper has no fill and the network does, because the test first shows
    // and closes a network ad to bring the cap into force.
    bool network_capped;
    bool mediation_key;
    Source expected;
};

class InterstitialFallback : public test::AdsFixture, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(InterstitialFallback, ShowsTheFirstSourceThatIsReady) {
    const FallbackCase& c = GetParam();
    nlohmann::json config = {{"ads",
                              {{"wrapper", {{"fill", c.wrapper_fill}}},
                               {"network", {{"interstitial", {{"load", c.network_load}}}}}}}};
    // The key is written only for rows that want mediation; the last row leaves it out, so no
    // source is left.
    if (c.mediation_key) {
        config["mediation"]["app_key"] = "test-app-key";
    }
    boot(config);
    // One second covers the 0.5 s load delays, so whatever can fill has filled before the request.
    seconds(1.0);
    if (c.network_capped) {
        // One network interstitial shown and closed: the reloaded one is held back by the cap.
        admob().Show_InterstitialAd1();
        ASSERT_TRUE(press("ad_close"));
        seconds(1.0);
        // The next ad is loaded again here, which proves that the cap, and not a missing ad, sends
        // the request on to mediation.
        ASSERT_TRUE(admob()._interstitialAd1);
    }
    // Taken after the set-up, because a capped row has already shown one ad and loaded another;
    // the checks below compare with these counts.
    const int loads = network().load_count(AdFormat::Interstitial);
    const int wrapper_shows = e->system<AdsWrapper>().shows();
    const auto network_ad = admob()._interstitialAd1;
    // The set-up request of a capped row may have marked it already, so it is cleared to make the
    // check below speak for this request alone.
    manager().interstitialad = false;
    const std::size_t from = mark();

    admob().Show_InterstitialAd1();
    frames(1);

    EXPECT_TRUE(manager().interstitialad) << "every request is marked";
    EXPECT_EQ(e->system<AdsWrapper>().shows() - wrapper_shows, c.expected == Source::Wrapper ? 1 : 0);
    EXPECT_EQ(e->system<MediationService>().shows(), c.expected == Source::Mediation ? 1 : 0);
    EXPECT_EQ(e->system<AdOverlay>().showing(), c.expected != Source::None);
    const auto lines = since(from);
    if (c.expected == Source::Network) {
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "Showing interstitial ad.");
    } else {
        // The message reads lines.front() only when the expectation fails, which means there is at
        // least one line.
        EXPECT_TRUE(lines.empty()) << lines.front();
        // The ad network's interstitial, if loaded, stays for a later call.
        EXPECT_EQ(admob()._interstitialAd1, network_ad);
    }
    EXPECT_EQ(network().load_count(AdFormat::Interstitial), loads) << "a request never loads anything";
}

INSTANTIATE_TEST_SUITE_P(
    Order, InterstitialFallback,
    ::testing::Values(
        FallbackCase{"WrapperBeforeALoadedNetworkAd", true, "fill", false, true, Source::Wrapper},
        FallbackCase{"NetworkBeforeMediation", false, "fill", false, true, Source::Network},
        FallbackCase{"MediationWhenTheNetworkHasNone", false, "no_fill", false, true, Source::Mediation},
        FallbackCase{"MediationWhenTheNetworkIsCapped", false, "fill", true, true, Source::Mediation},
        FallbackCase{"NothingWhenNoSourceIsReady", false, "no_fill", false, false, Source::None}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The paid amount, 1234567890123, is larger than a 32-bit integer can hold, so a narrowing
// anywhere on its way to the log would change the printed number.
TEST_F(Interstitial, ShownAdLogsItsEvents) {
    boot({{"ads",
           {{"network",
             {{"interstitial", {{"paid", 1234567890123LL}, {"currency", "JPY"}, {"clicks", true}}}}}}}});
    seconds(1.0);
    const std::size_t from = mark();
    admob().Show_InterstitialAd1();
    frames(1);
    EXPECT_EQ(since(from), (std::vector<std::string>{
                               "Showing interstitial ad.", "Interstitial ad full screen content opened.",
                               "Interstitial ad recorded an impression.",
                               "Interstitial ad paid 1234567890123 JPY.", "Interstitial ad was clicked."}));
    // With clicks configured the flag is 1 while the ad is still open; the next test, without that
    // setting, still reads 0 at the same point.
    EXPECT_EQ(ADs_Handler::flag, 1);
}

TEST_F(Interstitial, ClosingItLoadsExactlyOneNextAd) {
    boot();
    seconds(1.0);
    admob().Show_InterstitialAd1();
    frames(1);
    // Keeps its own reference, because closing empties the slot in Admob and the test still has to
    // ask this ad whether it was destroyed.
    const auto shown = admob()._interstitialAd1;
    const int loads = network().load_count(AdFormat::Interstitial);
    EXPECT_EQ(ADs_Handler::flag, 0);
    const std::size_t from = mark();
    ASSERT_TRUE(press("ad_close"));
    frames(1);
    // The old ad is destroyed and the next load asked for before the closing line is written, so
    // this order is part of the check.
    EXPECT_EQ(since(from),
              (std::vector<std::string>{"Destroying interstitial ad.", "Loading interstitial ad.1",
                                        "Interstitial ad full screen content closed."}));
    EXPECT_EQ(network().load_count(AdFormat::Interstitial), loads + 1);
    EXPECT_TRUE(shown->destroyed());
    // Only one frame has passed since the new load began and it takes 0.5 s, so the slot is empty
    // for now.
    EXPECT_EQ(admob()._interstitialAd1, nullptr);
    EXPECT_EQ(ADs_Handler::flag, 1);
    seconds(1.0);
    ASSERT_TRUE(admob()._interstitialAd1);
    EXPECT_NE(admob()._interstitialAd1, shown);
    // The count has not moved since the close: the ad that arrived came from that single load.
    EXPECT_EQ(network().load_count(AdFormat::Interstitial), loads + 1);
}

// A load mode of the network and the one error line it must produce.
struct LoadFailure {
    const char* mode;
    const char* line;
};

class InterstitialLoadFailure : public test::AdsFixture, public ::testing::WithParamInterface<LoadFailure> {};

TEST_P(InterstitialLoadFailure, WritesOneErrorLineAndNeverRetries) {
    boot({{"ads", {{"network", {{"interstitial", {{"load", GetParam().mode}}}}}}}});
    // A minute is 120 times the 0.5 s load delay, so a retry would show up as a second load or a
    // second error line. The single load counted is the one made at start-up.
    seconds(60.0);
    EXPECT_EQ(errors(), (std::vector<std::string>{GetParam().line}));
    EXPECT_EQ(admob()._interstitialAd1, nullptr);
    EXPECT_EQ(network().load_count(AdFormat::Interstitial), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, InterstitialLoadFailure,
    ::testing::Values(
        LoadFailure{"no_fill",
                    "Interstitial ad failed to load an ad with error : No fill. (code 3, pp.adnetwork)"},
        LoadFailure{
            "error",
            "Interstitial ad failed to load an ad with error : Network error. (code 2, pp.adnetwork)"},
        LoadFailure{"null", "Unexpected error: Interstitial load event fired with null ad and null error."}),
    [](const auto& param_info) { return std::string(param_info.param.mode); });

// An ad that cannot open is neither destroyed nor replaced: the slot holds the same ad, and two
// seconds later the start-up load is still the only one.
TEST_F(Interstitial, FailureToOpenKeepsTheAdWithoutAReload) {
    boot({{"ads", {{"network", {{"interstitial", {{"fail_to_open", true}}}}}}}});
    seconds(1.0);
    const auto ad = admob()._interstitialAd1;
    admob().Show_InterstitialAd1();
    frames(1);
    EXPECT_EQ(errors(),
              (std::vector<std::string>{"Interstitial ad failed to open full screen content with error : "
                                        "The ad failed to open. (code 1, pp.adnetwork)"}));
    EXPECT_EQ(admob()._interstitialAd1, ad);
    seconds(2.0);
    EXPECT_EQ(network().load_count(AdFormat::Interstitial), 1);
}

TEST_F(Interstitial, TheSceneLoadGoesOnUnderTheAd) {
    boot();
    seconds(1.0);
    // The scene change is asked for before the ad is shown. After one frame both have taken
    // effect: scene 1, the "next" scene added by boot(), is active, and the overlay is up and
    // blocks input.
    e->load_scene(1);
    admob().Show_InterstitialAd1();
    frames(1);
    EXPECT_EQ(e->active_scene_index(), 1);
    EXPECT_TRUE(e->system<AdOverlay>().showing());
    EXPECT_TRUE(e->input().blocked());
    ASSERT_TRUE(Admob::instance) << "Admob lasts across scene loads";
}

}  // namespace
}  // namespace pp
