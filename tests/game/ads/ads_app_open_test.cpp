/*
 * Checks the app-open ad from its load at start, through showing it when the player returns to the
 * app, to its close and reload. The fixture boots the game with a JSON config that can change how
 * the ad network answers, sets the UTC clock to a fixed noon and lets the first load finish. Tests
 * then pause and resume the engine and compare the log lines written since a mark. Age is measured
 * on the UTC clock, which the tests move by hand, separately from the frames they run.
 */
#include <chrono>

#include "ads_fixture.h"
#include "services/utc_clock.h"

namespace pp {
namespace {

using namespace std::chrono_literals;

class AppOpen : public test::AdsFixture {
  protected:
    // The clock has to be set before the second runs: the load finishes during that second and
    // stamps the ad with noon. With the steps swapped, the load times below would not match.
    void boot_at_noon(const nlohmann::json& config = nlohmann::json::object()) {
        boot(config);
        e->system<UtcClock>().set(k_noon);
        seconds(1.0);
    }
    AdmobOpenApp& open_app() { return live(manager().openApp); }
    // The frame between the two calls lets the pause be noticed before the return follows.
    void leave_and_return() {
        e->set_paused(true);
        frames(1);
        e->set_paused(false);
        frames(2);  // the return, then what the ad raises
    }
    // The lines since `from`, without MyAppStart's own pause lines.
    std::vector<std::string> ad_lines(std::size_t from) const {
        auto lines = since(from);
        // rfind() with position 0 can match only at the start, so this removes just the lines that
        // begin with the tag.
        std::erase_if(lines, [](const std::string& l) { return l.rfind("[game] ", 0) == 0; });
        return lines;
    }
    // A fixed instant keeps load times comparable for equality, whenever the tests run.
    static inline const UtcClock::TimePoint k_noon =
        std::chrono::sys_days{std::chrono::year{2024} / 6 / 1} + 12h;
};

TEST_F(AppOpen, LoadsAtStartAndStampsTheLoadTime) {
    boot_at_noon();
    ASSERT_TRUE(open_app().loaded_ad());
    EXPECT_EQ(open_app().load_time(), k_noon);
    EXPECT_EQ(open_app().ad_unit(), "pp-app-open-1");
    EXPECT_TRUE(open_app().is_ad_available());
}

TEST_F(AppOpen, TestFlagPicksTheTestUnit) {
    boot_at_noon({{"ads", {{"is_test", true}, {"app_open_unit_test", "unit-under-test"}}}});
    EXPECT_EQ(open_app().ad_unit(), "unit-under-test");
    // The request that reached the network must carry the test unit as well, not only the ad
    // object.
    EXPECT_EQ(network().loads().back().unit_id, "unit-under-test");
}

struct AgeCase {
    const char* name;
    std::chrono::milliseconds age;
    bool shown;
};

class AppOpenAge : public AppOpen, public ::testing::WithParamInterface<AgeCase> {};

TEST_P(AppOpenAge, ShowsOnReturnOnlyWhileYoungerThanFourHours) {
    boot_at_noon();
    // The load was stamped at noon exactly, so setting the clock to noon plus the age gives the ad
    // precisely that age.
    e->system<UtcClock>().set(k_noon + GetParam().age);
    const std::size_t from = mark();
    leave_and_return();
    const auto lines = ad_lines(from);
    // Guards the indexing and the `begin() + 2` below, which need at least two lines.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "App State is Background");
    EXPECT_EQ(lines[1], "App State is Foreground");
    EXPECT_EQ(e->system<AdOverlay>().showing(), GetParam().shown);
    if (GetParam().shown) {
        EXPECT_EQ(
            std::vector<std::string>(lines.begin() + 2, lines.end()),
            (std::vector<std::string>{"App open ad full screen content opened.",
                                      "App open ad recorded an impression.", "App open ad paid 18000 USD."}));
    } else {
        EXPECT_EQ(lines.size(), 2u);
    }
}

// The limit itself is already too old: one millisecond less than four hours shows the ad, exactly
// four hours does not.
INSTANTIATE_TEST_SUITE_P(Ages, AppOpenAge,
                         ::testing::Values(AgeCase{"Fresh", 0ms, true},
                                           AgeCase{"AMomentBeforeFourHours", 4h - 1ms, true},
                                           AgeCase{"ExactlyFourHours", 4h, false},
                                           AgeCase{"Older", 5h, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(AppOpen, BackgroundOnlyWritesItsLine) {
    boot_at_noon();
    const std::size_t from = mark();
    e->set_paused(true);
    frames(1);
    EXPECT_EQ(ad_lines(from), (std::vector<std::string>{"App State is Background"}));
    EXPECT_FALSE(e->system<AdOverlay>().showing());
}

TEST_F(AppOpen, ReturnWithoutALoadedAdOnlyWritesItsLine) {
    boot_at_noon({{"ads", {{"network", {{"app_open", {{"load", "no_fill"}}}}}}}});
    EXPECT_FALSE(open_app().loaded_ad());
    EXPECT_TRUE(errors().empty()) << "a failed app-open load is silent";
    const std::size_t from = mark();
    leave_and_return();
    EXPECT_EQ(ad_lines(from),
              (std::vector<std::string>{"App State is Background", "App State is Foreground"}));
    // Long enough for a retry to appear. The count of 1 also shows that the return did not ask for
    // a new ad.
    seconds(10.0);
    EXPECT_EQ(network().load_count(AdFormat::AppOpen), 1) << "no retry";
}

TEST_F(AppOpen, CloseReloadsAndKeepsTheShownAdUntilTheNextOneLoaded) {
    boot_at_noon();
    leave_and_return();
    const auto shown = open_app().loaded_ad();
    ASSERT_TRUE(open_app().showing_ad());
    // Moves the clock so that the reloaded ad gets a different stamp from the first one, 12:10
    // instead of 12:00.
    e->system<UtcClock>().advance(10min);
    const std::size_t from = mark();
    ASSERT_TRUE(press("ad_close"));
    frames(1);
    EXPECT_EQ(since(from), (std::vector<std::string>{"App open ad full screen content closed."}));
    // One frame after the close, the second request is out but not answered, so the old ad and its
    // stamp are still in place. They change only once the load finishes, within the next second.
    EXPECT_EQ(network().load_count(AdFormat::AppOpen), 2);
    EXPECT_EQ(open_app().loaded_ad(), shown);
    EXPECT_EQ(open_app().load_time(), k_noon);
    EXPECT_FALSE(open_app().showing_ad());
    seconds(1.0);
    EXPECT_NE(open_app().loaded_ad(), shown);
    EXPECT_EQ(open_app().load_time(), k_noon + 10min);
}

TEST_F(AppOpen, ASecondReturnWhileItIsUpDoesNotShowItAgain) {
    boot_at_noon();
    leave_and_return();
    ASSERT_TRUE(e->system<AdOverlay>().showing());
    leave_and_return();
    // The message is evaluated only if the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(AppOpen, FailureToOpenWritesTheErrorLine) {
    boot_at_noon({{"ads", {{"network", {{"app_open", {{"fail_to_open", true}}}}}}}});
    leave_and_return();
    EXPECT_EQ(errors(),
              (std::vector<std::string>{"App open ad failed to open full screen content with error : "
                                        "The ad failed to open. (code 1, pp.adnetwork)"}));
    EXPECT_FALSE(open_app().showing_ad());
    // A failed opening does not start a reload, unlike a close.
    EXPECT_EQ(network().load_count(AdFormat::AppOpen), 1);
}

TEST_F(AppOpen, ClickIsLogged) {
    boot_at_noon();
    leave_and_return();
    const std::size_t from = mark();
    ASSERT_TRUE(press("ad_body"));
    frames(1);
    EXPECT_EQ(since(from), (std::vector<std::string>{"App open ad was clicked."}));
    open_app().Delay();  // already on screen: nothing more
    frames(1);
    EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace pp
