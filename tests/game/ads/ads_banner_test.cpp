/*
 * Checks the banner ad: its creation and load at start, replacing, hiding, showing and destroying
 * it, and the lines logged for each event. Most tests boot the whole game, run frames or seconds
 * until the network has answered, and compare the log since a mark. The view is read through
 * Admob's `_bannerView`, and whether it is on screen through the "banner_ad" object. The last test
 * covers a second AdmobManager.
 */
#include "ads_fixture.h"

namespace pp {
namespace {

using Banner = test::AdsFixture;

TEST_F(Banner, StartUpCreatesAndLoadsTheBottomBanner) {
    boot();
    // The handler's start: the interstitial request, then the banner.
    const std::vector<std::string> expected{"Loading interstitial ad.1", "Creating banner view.",
                                            "Banner view created.", "Loading banner ad."};
    frames(1);
    const auto lines = since(0);
    // More lines may follow in the first frame, so only the first four are compared; this check
    // keeps that slice inside the list.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), expected);
    ASSERT_TRUE(admob()._bannerView);
    EXPECT_EQ(admob()._bannerView->position(), AdPosition::Bottom);
    EXPECT_EQ(admob()._bannerView->unit_id(), "pp-banner-bottom-1");
    ASSERT_EQ(network().load_count(AdFormat::Banner), 1);
    // The interstitial request is in the same list, so the banner's has to be picked out by its
    // format.
    for (const auto& load : network().loads()) {
        if (load.format == AdFormat::Banner) {
            EXPECT_EQ(load.request.extras, (std::map<std::string, std::string>{{"collapsible", "bottom"}}));
        }
    }

    // The load is answered after the first frame, so marking here leaves the start-up lines out
    // and catches the answer.
    const std::size_t from = mark();
    seconds(1.0);
    std::vector<std::string> banner_lines;
    for (const auto& l : since(from)) {
        if (l.rfind("Banner view", 0) == 0) {
            banner_lines.push_back(l);
        }
    }
    ASSERT_TRUE(admob()._bannerView->response_info());
    // Only the end of the response text is fixed. The rest is taken from the view itself and used
    // to build the expected log line.
    const std::string response = admob()._bannerView->response_info()->to_string();
    EXPECT_TRUE(response.ends_with(" from pp-standin-network for pp-banner-bottom-1")) << response;
    EXPECT_EQ(banner_lines, (std::vector<std::string>{"Banner view loaded an ad with response : " + response,
                                                      "Banner view recorded an impression.",
                                                      "Banner view paid 1200 USD."}));
    EXPECT_NE(e->find_by_name("banner_ad"), nullptr);
}

TEST_F(Banner, CreatingItAgainReplacesTheOldView) {
    boot();
    frames(1);
    // A copy of the handle, so the old view can still be examined after Admob has put a new one in
    // its place.
    const auto old_view = admob()._bannerView;
    const std::size_t from = mark();
    admob().CreateBannerView();
    // The old view goes only after the creation line is written and before the new view is
    // reported. No frame runs, so all three lines come from the call itself.
    EXPECT_EQ(since(from), (std::vector<std::string>{"Creating banner view.", "Destroying banner view.",
                                                     "Banner view created."}));
    EXPECT_TRUE(old_view->destroyed());
    EXPECT_NE(admob()._bannerView, old_view);
}

TEST_F(Banner, ASecondLoadReusesTheView) {
    boot();
    frames(1);
    const auto view = admob()._bannerView;
    const std::size_t from = mark();
    admob().Load_BannerAd();
    // No creation line may appear: an existing view is loaded again as it is, and only the request
    // count rises.
    EXPECT_EQ(since(from), (std::vector<std::string>{"Loading banner ad."}));
    EXPECT_EQ(admob()._bannerView, view);
    EXPECT_EQ(network().load_count(AdFormat::Banner), 2);
}

TEST_F(Banner, OperationsBeforeAnyLoadDoNothing) {
    // Skips boot() and builds a scene with nothing but Admob, so there is no handler to create or
    // load a banner. Every call below then meets a missing view and must neither log nor request.
    EngineOptions o;
    e = std::make_unique<Engine>(std::move(o));
    e->scene_list().add("only admob", [](Engine& en) { en.create_object("admob").add_component<Admob>(); });
    e->load_scene_now(0);
    frames(1);
    const std::size_t from = mark();
    admob().Hide_BannerAd();
    admob().Show_BannerAd();
    admob().Destroy_BannerAd();
    admob().LogResponse_BannerInfo();
    admob().LogResponse_InterstitialAdInfo1();
    frames(1);
    EXPECT_TRUE(since(from).empty());
    EXPECT_EQ(network().load_count(AdFormat::Banner), 0);
}

TEST_F(Banner, HandlerOperationsReachAdmob) {
    boot();
    seconds(1.0);
    ADs_Handler& handler = live(ADs_Handler::instance);
    std::size_t from = mark();
    handler.HideBannerAD();
    EXPECT_EQ(since(from), (std::vector<std::string>{"Hiding banner view."}));
    EXPECT_EQ(e->find_by_name("banner_ad"), nullptr);
    // The static flag follows the handler's calls: 0 after hiding, 1 after showing. The object
    // leaves and rejoins the scene in step with it.
    EXPECT_EQ(ADs_Handler::flag, 0);
    from = mark();
    handler.ShowBannerAD();
    EXPECT_EQ(since(from), (std::vector<std::string>{"Showing banner view."}));
    EXPECT_EQ(ADs_Handler::flag, 1);
    EXPECT_NE(e->find_by_name("banner_ad"), nullptr);
    from = mark();
    admob().LogResponse_BannerInfo();
    EXPECT_EQ(since(from), (std::vector<std::string>{admob()._bannerView->response_info()->to_string()}));
    from = mark();
    handler.DestroyBannerAD();
    EXPECT_EQ(since(from), (std::vector<std::string>{"Destroying banner view."}));
    // Destroying also clears Admob's handle, whereas hiding keeps the view so that it can be shown
    // again.
    EXPECT_EQ(admob()._bannerView, nullptr);
}

TEST_F(Banner, ClickAndFullScreenEventsAreLogged) {
    boot();
    seconds(1.0);
    std::size_t from = mark();
    ASSERT_TRUE(press("banner_ad"));
    frames(1);
    EXPECT_EQ(since(from), (std::vector<std::string>{"Banner view was clicked.",
                                                     "Banner view full screen content opened."}));
    EXPECT_EQ(ADs_Handler::flag, 1);
    from = mark();
    // The click opened a full-screen ad over the game, so it has to be closed through its own
    // button before the closing line is written.
    ASSERT_TRUE(press("ad_close"));
    frames(1);
    EXPECT_EQ(since(from), (std::vector<std::string>{"Banner view full screen content closed."}));
}

// `error` picks the log to search: true means that the line must be the only error, false that it
// must appear somewhere among all lines.
struct BannerLoadCase {
    const char* mode;
    const char* line;
    bool error;
};

class BannerLoad : public test::AdsFixture, public ::testing::WithParamInterface<BannerLoadCase> {};

TEST_P(BannerLoad, LogsTheAnswerAndNeverRetries) {
    boot({{"ads", {{"network", {{"banner", {{"load", GetParam().mode}}}}}}}});
    // Half a minute gives a retry ample time to show up in the request count.
    seconds(30.0);
    const auto lines = since(0);
    if (GetParam().error) {
        EXPECT_EQ(errors(), (std::vector<std::string>{GetParam().line}));
    } else {
        EXPECT_NE(std::find(lines.begin(), lines.end(), GetParam().line), lines.end());
    }
    EXPECT_EQ(network().load_count(AdFormat::Banner), 1);
}

// The mode doubles as the test name, so a new one must be unique and use only letters, digits and
// underscores. In the "null" case the response text is empty, so the line ends right after the
// colon and space.
INSTANTIATE_TEST_SUITE_P(
    Modes, BannerLoad,
    ::testing::Values(
        BannerLoadCase{"no_fill",
                       "Banner view failed to load an ad with error : No fill. (code 3, pp.adnetwork)", true},
        BannerLoadCase{"null", "Banner view loaded an ad with response : ", false}),
    [](const auto& param_info) { return std::string(param_info.param.mode); });

TEST_F(Banner, ASecondManagerDestroysItsOwnObject) {
    boot();
    frames(1);
    AdmobManager& first = manager();
    // Each manager gets a different field set, so the checks below can tell whether the second one
    // replaced the first or passed its values on.
    first.interstitialad = true;
    GameObject& extra = e->create_object("AdmobManager (2)");
    AdmobManager& second = extra.add_component<AdmobManager>();
    second.isTest = true;
    // The second manager's object is gone after this frame, so `extra` and `second` must not be
    // used below it.
    frames(1);
    EXPECT_EQ(AdmobManager::instance.get(), &first);
    EXPECT_EQ(e->find_by_name("AdmobManager (2)"), nullptr);
    EXPECT_FALSE(first.isTest);
    EXPECT_TRUE(first.interstitialad);
    // A third call would mean that the duplicate had started the network before it was destroyed.
    EXPECT_EQ(network().initialize_calls(), 2) << "Admob and the first manager each start the network once";
}

}  // namespace
}  // namespace pp
