/*
 * Drives the simulated ad network through a real engine, checking when loads are answered, which
 * events an ad raises and in what order, and what is on screen meanwhile. Time moves only when a
 * test runs frames at 60 a second, so a 0.5 s load delay is bracketed by 29 and 31 frames. Most
 * tests follow one path: build an engine from a patched config, start the network, load, run
 * frames, show, then compare a list of recorded event strings. Events are normally deferred to the
 * frame, so a test must run at least one more frame after a call before it looks at that list.
 */
#include <gtest/gtest.h>

#include "services/ad_network.h"
#include "services/ad_overlay.h"
#include "services_support.h"

namespace pp {
namespace {

using test::frames;
using test::make_engine;
using test::press;

// The separate flag is needed because an answer may carry neither an ad nor an error, as the
// "null" mode does. Without it such an answer would look the same as no answer yet.
struct LoadResult {
    bool answered = false;
    std::shared_ptr<InterstitialAd> ad;
    std::optional<AdError> error;
};

// Loads one interstitial and records the answer.
std::shared_ptr<LoadResult> load_interstitial(const std::string& unit = "unit-i") {
    // The callback holds its own shared reference because the answer comes frames later, after
    // this function has returned. The caller can therefore poll the same object while the load is
    // pending.
    auto result = std::make_shared<LoadResult>();
    InterstitialAd::load(unit, AdRequest{},
                         [result](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> e) {
                             result->answered = true;
                             result->ad = std::move(ad);
                             result->error = std::move(e);
                         });
    return result;
}

// Base settings that keep tests short: no start-up delay and half a second for a load of each of
// the three formats. The argument is laid over them as a JSON merge patch, which descends into
// nested objects, so passing only a cap for interstitials keeps their load delay of 0.5. A null in
// the patch would remove a key instead of setting it.
nlohmann::json quick(nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json c = {{"ads",
                         {{"network",
                           {{"init_delay", 0.0},
                            {"interstitial", {{"load_delay", 0.5}}},
                            {"app_open", {{"load_delay", 0.5}}},
                            {"banner", {{"load_delay", 0.5}}}}}}}};
    c.merge_patch(extra);
    return c;
}

// --- loading ----------------------------------------------------------------------------------

struct LoadCase {
    // Goes into the config as the interstitial "load" setting and also names the test instance, so
    // it may hold only letters, digits and underscores and must differ between cases.
    const char* mode;
    bool ad;
    const char* error;  // empty: none
};

// The parameter is one load mode together with the answer it must give, so a new mode needs only a
// new row in the instantiation below.
class AdNetworkLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(AdNetworkLoad, AnswersAfterTheLoadDelayAsConfigured) {
    const LoadCase& c = GetParam();
    auto e = make_engine(quick({{"ads", {{"network", {{"interstitial", {{"load", c.mode}}}}}}}}));
    AdNetwork& network = e->system<AdNetwork>();
    network.set_raise_events_on_main_thread(true);
    network.initialize({});
    auto result = load_interstitial();
    // 29 frames stop just short of the 0.5 s delay; the two after them make 31, or about 0.52 s.
    // The spare frame absorbs rounding and the deferral of the answer.
    frames(*e, 29);  // 0.48 s
    EXPECT_FALSE(result->answered) << "the answer came before the load delay";
    frames(*e, 2);
    ASSERT_TRUE(result->answered);
    EXPECT_EQ(result->ad != nullptr, c.ad);
    // Tests the first character, so an empty text in the table means that no error object may be
    // present at all, not that its message is empty.
    if (*c.error) {
        ASSERT_TRUE(result->error);
        EXPECT_EQ(result->error->message, c.error);
    } else {
        EXPECT_FALSE(result->error);
    }
    // The request is counted whatever the answer was, including the modes that deliver no ad.
    EXPECT_EQ(network.load_count(AdFormat::Interstitial), 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, AdNetworkLoad,
                         ::testing::Values(LoadCase{"fill", true, ""}, LoadCase{"no_fill", false, "No fill."},
                                           LoadCase{"error", false, "Network error."},
                                           LoadCase{"null", false, ""}),
                         [](const auto& param_info) { return std::string(param_info.param.mode); });

TEST(AdNetwork, LoadsAskedBeforeInitialisationWaitForIt) {
    auto e = make_engine(quick({{"ads", {{"network", {{"init_delay", 1.0}}}}}}));
    AdNetwork& network = e->system<AdNetwork>();
    network.set_raise_events_on_main_thread(true);
    auto result = load_interstitial();
    // Two seconds is longer than the start-up delay and load delay together (1.0 + 0.5 s), so the
    // silence can only come from the network not having been started.
    frames(*e, 120);
    EXPECT_FALSE(result->answered) << "a load was answered by a network nobody started";
    bool ready = false;
    network.initialize([&](const InitializationStatus&) { ready = true; });
    frames(*e, 61);  // init 1 s
    EXPECT_TRUE(ready);
    // The load is already about three seconds old here and still open: its delay of 0.5 s runs
    // from the end of initialisation, not from the moment it was asked for.
    EXPECT_FALSE(result->answered);
    frames(*e, 31);  // then the load delay
    EXPECT_TRUE(result->answered);
    EXPECT_TRUE(result->ad);
}

TEST(AdNetwork, MainThreadOptionDefersEventsToTheFrame) {
    // Both settings run the same steps on a fresh engine. With the option off, the handler runs
    // inside show() and the count is 1 at once; with it on, the count stays 0 until the next
    // frame. The second check also proves that the event isn't raised twice.
    for (const bool deferred : {false, true}) {
        auto e = make_engine(quick());
        AdNetwork& network = e->system<AdNetwork>();
        network.set_raise_events_on_main_thread(deferred);
        network.initialize({});
        auto result = load_interstitial();
        frames(*e, 31);
        ASSERT_TRUE(result->ad);
        int opened = 0;
        result->ad->on_full_screen_content_opened += [&] { ++opened; };
        result->ad->show();
        EXPECT_EQ(opened, deferred ? 0 : 1) << "deferred=" << deferred;
        frames(*e, 1);
        EXPECT_EQ(opened, 1) << "deferred=" << deferred;
    }
}

// --- full-screen ads ------------------------------------------------------------------------------

class FullScreen : public ::testing::Test {
  protected:
    // Must be called first in a test, since it creates the engine and network that the other
    // helpers use. The patch goes on top of the quick settings.
    void start(nlohmann::json extra = nlohmann::json::object()) {
        e = make_engine(quick(std::move(extra)));
        network = &e->system<AdNetwork>();
        network->set_raise_events_on_main_thread(true);
        network->initialize({});
    }
    // Costs 31 frames, about 0.52 s of simulated time, which tests that measure a cap or a delay
    // have to count in.
    std::shared_ptr<InterstitialAd> loaded() {
        auto r = load_interstitial();
        frames(*e, 31);
        EXPECT_TRUE(r->ad);
        return r->ad;
    }
    // Turns each event into a string so that a test can compare the whole sequence, order and
    // values included, in one check. Call it before show(), or events raised in between are
    // missed. The handlers write to the fixture, so one test should record only the ads whose
    // events it wants in the list.
    void record(const std::shared_ptr<FullScreenAd>& ad) {
        ad->on_full_screen_content_opened += [this] { events.push_back("opened"); };
        ad->on_impression_recorded += [this] { events.push_back("impression"); };
        ad->on_paid += [this](const AdValue& v) {
            events.push_back("paid " + std::to_string(v.value) + " " + v.currency_code);
        };
        ad->on_clicked += [this] { events.push_back("clicked"); };
        ad->on_full_screen_content_closed += [this] { events.push_back("closed"); };
        ad->on_full_screen_content_failed +=
            [this](const AdError& err) { events.push_back("failed " + err.message); };
    }
    std::unique_ptr<Engine> e;
    AdNetwork* network = nullptr;
    std::vector<std::string> events;
};

TEST_F(FullScreen, ShowDrawsAnOverlayThatTakesTheInputUntilClosed) {
    start({{"ads", {{"network", {{"interstitial", {{"paid", 777}, {"currency", "EUR"}}}}}}}});
    auto ad = loaded();
    record(ad);
    ASSERT_TRUE(ad->can_show_ad());
    ad->show();
    // Runs the frame in which the deferred events reach the handlers; show() alone would leave the
    // list empty.
    frames(*e, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid 777 EUR"}));
    EXPECT_TRUE(e->system<AdOverlay>().showing());
    EXPECT_TRUE(e->input().blocked());
    EXPECT_FALSE(ad->can_show_ad()) << "an interstitial is shown once";

    // The overlay lasts across a scene load.
    e->scene_list().add("other", [](Engine& en) { en.create_object("thing"); });
    // Loading a scene replaces its objects, so finding the overlay's buttons afterwards shows that
    // it doesn't belong to the scene that was left.
    e->load_scene_now(0);
    ASSERT_TRUE(press(*e, "ad_body"));
    frames(*e, 1);
    ASSERT_TRUE(press(*e, "ad_close"));
    frames(*e, 1);
    EXPECT_EQ(events.back(), "closed");
    // Index 3 follows the three events raised by the show itself, so the click came after them and
    // before the close.
    EXPECT_EQ(events[3], "clicked");
    EXPECT_FALSE(e->input().blocked());
    EXPECT_FALSE(e->system<AdOverlay>().showing());
    EXPECT_EQ(e->find_by_name("ad_overlay"), nullptr);
}

TEST_F(FullScreen, InterstitialsAreCappedAfterAShow) {
    // The cap is counted in simulated time from the first show. The checks below fall at about 0.5
    // s, 9.6 s and 10.2 s after it.
    start({{"ads", {{"network", {{"interstitial", {{"cap_seconds", 10}}}}}}}});
    auto first = loaded();
    first->show();
    frames(*e, 1);
    // Takes the first ad off the screen, so that the refusal below is due to the cap and not to an
    // overlay that is still open.
    e->system<AdOverlay>().close();
    auto second = loaded();  // 0.5 s later
    record(second);
    EXPECT_FALSE(second->can_show_ad()) << "the cap lets one interstitial through every 10 s";
    second->show();
    frames(*e, 1);
    ASSERT_EQ(events.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the message is left free.
    EXPECT_EQ(events[0].rfind("failed Interstitials are capped", 0), 0u) << events[0];
    EXPECT_FALSE(e->system<AdOverlay>().showing());
    // 31 frames of loading, two single frames and these 540 make 573 since the first show, or 9.55
    // s. The 40 that follow bring it to 613, or 10.2 s.
    frames(*e, 9 * 60);
    EXPECT_FALSE(second->can_show_ad()) << "capped until 10 s after the first show";
    frames(*e, 40);
    EXPECT_TRUE(second->can_show_ad()) << "the cap ran out after 10 s";
}

TEST_F(FullScreen, FailureToOpenLeavesTheAdShowable) {
    start({{"ads", {{"network", {{"interstitial", {{"fail_to_open", true}}}}}}}});
    auto ad = loaded();
    record(ad);
    ad->show();
    frames(*e, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"failed The ad failed to open."}));
    EXPECT_FALSE(e->input().blocked());
    // A failed opening doesn't use the ad up, unlike a successful show, so the caller may try the
    // same ad again.
    EXPECT_TRUE(ad->can_show_ad());
}

TEST_F(FullScreen, OnlyOneFullScreenAdAtATime) {
    // With the cap at zero, the second show can be refused only because the screen is taken. Both
    // ads are loaded before either is shown.
    start({{"ads", {{"network", {{"interstitial", {{"cap_seconds", 0}}}}}}}});
    auto first = loaded();
    auto second = loaded();
    first->show();
    // Only the second ad is recorded, so the first one's own opening events stay out of the
    // expected list.
    record(second);
    second->show();
    frames(*e, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"failed Another full-screen ad is already on screen."}));
}

TEST_F(FullScreen, ClicksSettingClicksEveryShownAd) {
    // With this setting the click follows the show without any button press, in the same frame as
    // the other events.
    start({{"ads", {{"network", {{"app_open", {{"clicks", true}}}}}}}});
    std::shared_ptr<AppOpenAd> ad;
    AppOpenAd::load("unit-o", ScreenOrientation::Portrait, AdRequest{},
                    [&](std::shared_ptr<AppOpenAd> a, std::optional<AdError>) { ad = std::move(a); });
    frames(*e, 31);
    ASSERT_TRUE(ad);
    record(ad);
    ad->show();
    frames(*e, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid 18000 USD", "clicked"}));
}

TEST_F(FullScreen, ADestroyedAdRaisesNothingAndLeavesTheScreen) {
    start();
    auto ad = loaded();
    record(ad);
    ad->show();
    // Destroyed before any frame has run, while the events of the show are still waiting. They
    // must be dropped, and the overlay and its hold on the input must go as well.
    ad->destroy();
    frames(*e, 1);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(e->system<AdOverlay>().showing());
    EXPECT_FALSE(e->input().blocked());
}

TEST_F(FullScreen, AutoCloseSettingClosesTheOverlay) {
    start({{"ads", {{"overlay", {{"auto_close_seconds", 2.0}}}}}});
    auto ad = loaded();
    record(ad);
    ad->show();
    // 119 frames are 1.98 s, just under the two-second limit; three more pass it and let the
    // deferred close event arrive.
    frames(*e, 119);
    EXPECT_TRUE(e->system<AdOverlay>().showing());
    frames(*e, 3);
    EXPECT_FALSE(e->system<AdOverlay>().showing());
    EXPECT_EQ(events.back(), "closed");
}

// --- banner ---------------------------------------------------------------------------------------

TEST(Banner, AppearsAtTheBottomOnceLoadedAndCountsOneImpression) {
    auto e = make_engine(quick());
    AdNetwork& network = e->system<AdNetwork>();
    network.set_raise_events_on_main_thread(true);
    network.initialize({});
    auto banner =
        BannerView::create("unit-b", AdSize::anchored_adaptive_for_current_orientation(AdSize::k_full_width),
                           AdPosition::Bottom);
    // The handlers refer to this local list, so the banner's events have to be delivered before
    // the test returns.
    std::vector<std::string> events;
    banner->on_banner_ad_loaded += [&] { events.push_back("loaded"); };
    banner->on_ad_impression_recorded += [&] { events.push_back("impression"); };
    banner->on_ad_paid += [&](const AdValue& v) { events.push_back("paid " + std::to_string(v.value)); };
    banner->on_ad_clicked += [&] { events.push_back("clicked"); };
    banner->on_ad_full_screen_content_opened += [&] { events.push_back("opened"); };
    banner->on_ad_full_screen_content_closed += [&] { events.push_back("closed"); };
    AdRequest request;
    request.extras["collapsible"] = "bottom";
    banner->load_ad(request);
    EXPECT_EQ(e->find_by_name("banner_ad"), nullptr) << "no banner is drawn before an ad loaded";
    // 0.55 s: the load delay plus a few frames for the view to be drawn and the deferred events to
    // arrive.
    frames(*e, 33);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "impression", "paid 1200"}));
    GameObject* view = e->find_by_name("banner_ad");
    ASSERT_NE(view, nullptr);
    // The network keeps the request it was given, so the extras set by the caller can be read back
    // from its list of loads.
    EXPECT_EQ(network.loads().back().request.extras.at("collapsible"), "bottom");

    // Hiding takes the view away at once, with no frame in between, but keeps the loaded ad;
    // show() brings it back without a new load.
    banner->hide();
    EXPECT_EQ(e->find_by_name("banner_ad"), nullptr);
    banner->show();
    frames(*e, 2);
    EXPECT_NE(e->find_by_name("banner_ad"), nullptr);
    EXPECT_EQ(events.size(), 3u) << "showing the same ad again is no new impression";

    // A click on the banner raises "clicked" and "opened" and blocks the input until the page is
    // closed with the same button name that full-screen ads use.
    ASSERT_TRUE(press(*e, "banner_ad"));
    frames(*e, 1);
    EXPECT_TRUE(e->input().blocked()) << "a banner click opens the advertiser's page";
    ASSERT_TRUE(press(*e, "ad_close"));
    frames(*e, 1);
    EXPECT_EQ(events,
              (std::vector<std::string>{"loaded", "impression", "paid 1200", "clicked", "opened", "closed"}));

    banner->destroy();
    frames(*e, 1);
    EXPECT_EQ(e->find_by_name("ad_banner"), nullptr);
    EXPECT_EQ(e->find_by_name("banner_ad"), nullptr);
}

TEST(Banner, AFailedLoadDrawsNothing) {
    auto e = make_engine(quick({{"ads", {{"network", {{"banner", {{"load", "no_fill"}}}}}}}}));
    e->system<AdNetwork>().initialize({});
    auto banner = BannerView::create("unit-b", AdSize{}, AdPosition::Bottom);
    std::string failure;
    banner->on_banner_ad_load_failed += [&](const AdError& err) { failure = err.to_string(); };
    banner->load_ad(AdRequest{});
    frames(*e, 40);
    // The text form joins message, code and domain, so this pins all three.
    EXPECT_EQ(failure, "No fill. (code 3, pp.adnetwork)");
    EXPECT_EQ(e->find_by_name("banner_ad"), nullptr);
}

// --- app state ------------------------------------------------------------------------------------

TEST(AppStateNotifier, FollowsThePauseMomentBetweenFrames) {
    auto e = make_engine();
    AdNetwork& network = e->system<AdNetwork>();
    network.set_raise_events_on_main_thread(true);
    std::vector<AppState> seen;
    const int id = network.subscribe_app_state([&](AppState s) { seen.push_back(s); });
    // The change is only noted here and is reported by the next frame, which is run even while the
    // engine is paused.
    e->set_paused(true);
    EXPECT_TRUE(seen.empty()) << "raised inside the pause call, not between frames";
    frames(*e, 1);
    e->set_paused(false);
    frames(*e, 1);
    EXPECT_EQ(seen, (std::vector<AppState>{AppState::Background, AppState::Foreground}));
    network.unsubscribe_app_state(id);
    // A third change after unsubscribing must leave the list at two entries.
    e->set_paused(true);
    frames(*e, 1);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_STREQ(app_state_name(AppState::Foreground), "Foreground");
}

}  // namespace
}  // namespace pp
