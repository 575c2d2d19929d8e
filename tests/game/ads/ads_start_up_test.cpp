/*
 * Checks what the boot scene starts by itself: MyAppStart brings up mediation and passes pause
 * changes on to it, and Authentication asks for analytics and then turns collection on. The tests
 * read the services' own records and the order of the log lines. Delays and failures come from the
 * configuration given to boot(), so a late or missing answer can be tested without a real service.
 */
#include "ads_fixture.h"
#include "game/ads/MyAppStart.h"
#include "services/analytics_service.h"

namespace pp {
namespace {

using StartUp = test::AdsFixture;

TEST_F(StartUp, MyAppStartStartsTheMediationServiceWithoutShowingTheKey) {
    // A distinctive value, so that finding it in a log line can only mean that the key was written
    // out.
    const std::string key = "mediation-key-7c1d0e";
    boot({{"mediation", {{"app_key", key}}}});
    frames(1);
    const auto lines = since(0);
    std::vector<std::string> tagged;
    for (const auto& l : lines) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        if (l.rfind(MyAppStart::k_tag, 0) == 0) {
            tagged.push_back(l);
        }
    }
    ASSERT_EQ(tagged.size(), 5u);
    EXPECT_EQ(tagged.front(), "[game] MyAppStart started");
    MediationService& mediation = e->system<MediationService>();
    EXPECT_TRUE(mediation.client_side_callbacks());
    EXPECT_EQ(mediation.validations(), 1);
    seconds(1.0);
    EXPECT_TRUE(mediation.initialized());
    EXPECT_TRUE(mediation.is_interstitial_ready());
    // Goes through the whole log at every level, whereas since() returns only plain and error
    // lines; a key in a warning would be caught too.
    for (const LogLine& l : e->log().lines()) {
        EXPECT_EQ(l.text.find(key), std::string::npos) << l.text;
    }
    // Living in the persistent scene is what keeps the object alive when a level is loaded.
    EXPECT_EQ(e->find_by_name("MyAppStart")->scene(), &e->persistent_scene());
}

TEST_F(StartUp, PauseAndResumeReachTheMediationService) {
    boot();
    frames(1);
    const std::size_t from = mark();
    e->set_paused(true);
    const auto after_pause = since(from);
    ASSERT_FALSE(after_pause.empty());
    EXPECT_EQ(after_pause.back(), "[game] app paused: True");
    EXPECT_EQ(e->system<MediationService>().pause_reports(), (std::vector<bool>{true}));
    frames(1);
    const std::size_t resumed = mark();
    e->set_paused(false);
    const auto after_resume = since(resumed);
    ASSERT_FALSE(after_resume.empty());
    EXPECT_EQ(after_resume.back(), "[game] app paused: False");
    // The service keeps every report, so the list now holds the pause from before as well as the
    // resume.
    EXPECT_EQ(e->system<MediationService>().pause_reports(), (std::vector<bool>{true, false}));
}

TEST_F(StartUp, AnalyticsStartsWithCollectionAndUserProperties) {
    boot();
    frames(1);
    Authentication& auth = live(Authentication::instance);
    // Answered in the frame it was asked, and the frame waited for the continuation.
    EXPECT_TRUE(auth.start_up_answered());
    EXPECT_TRUE(auth.analytics_initialized());
    const auto lines = since(0);
    const auto enabling = std::find(lines.begin(), lines.end(), "Enabling data collection.");
    ASSERT_NE(enabling, lines.end());
    // The enabling line could be the last one, so this has to hold before the line after it is
    // read.
    ASSERT_NE(enabling + 1, lines.end());
    EXPECT_EQ(*(enabling + 1), "Set user properties.");
    AnalyticsService& analytics = e->system<AnalyticsService>();
    EXPECT_TRUE(analytics.collection_enabled());
    EXPECT_EQ(analytics.user_property(AnalyticsService::k_user_property_sign_up_method), "Google");
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(auth.LEVELSELECT, "LevelSelect");
    EXPECT_EQ(e->find_by_name("Authentication")->scene(), &e->persistent_scene());
}

TEST_F(StartUp, AnalyticsAnswersAfterTheConfiguredDelay) {
    boot({{"analytics", {{"check_delay", 0.5}}}});
    // 20 frames are 0.33 s, short of the 0.5 s delay; the 12 more below make 32 frames, or 0.53 s,
    // just past it.
    frames(20);
    Authentication& auth = live(Authentication::instance);
    EXPECT_FALSE(auth.start_up_answered());
    EXPECT_FALSE(auth.analytics_initialized());
    frames(12);
    EXPECT_TRUE(auth.analytics_initialized());
}

TEST_F(StartUp, UnavailableAnalyticsWritesOneErrorLineAndStaysOff) {
    boot({{"analytics", {{"dependencies", "Missing"}}}});
    frames(1);
    Authentication& auth = live(Authentication::instance);
    // Answered and initialized are separate states: the check came back, but with a failure, so
    // only the first is true.
    EXPECT_TRUE(auth.start_up_answered());
    EXPECT_FALSE(auth.analytics_initialized());
    EXPECT_EQ(errors(), (std::vector<std::string>{"Could not resolve all analytics dependencies: Missing"}));
    EXPECT_FALSE(e->system<AnalyticsService>().collection_enabled());
    EXPECT_FALSE(e->log().contains("Enabling data collection."));
    // Five more seconds give a retry time to happen; the check count must still be 1.
    seconds(5.0);
    EXPECT_EQ(e->system<AnalyticsService>().dependency_checks(), 1) << "no retry";
}

}  // namespace
}  // namespace pp
