/*
 * Drives the rating popup of the red-light scene through its buttons and through direct calls on
 * the runner, then checks the lit stars, the stored "rate" key, the log, the opened addresses and
 * the visible panels. The fixture brings the popup up from the win panel before each test body. A
 * test then picks a rating with RateGame and ends it with Submit or the close button. Both endings
 * must leave the rating at zero, so several rounds can follow each other in one scene.
 */
#include "engine/platform/url.h"
#include "engine/storage/settings_store.h"
#include "redlight_fixture.h"

namespace pp {
namespace {

using testing::RedLightTest;

class RatePromptTest : public RedLightTest {
  protected:
    RatePromptTest() : RedLightTest(0) {
        // The history of opened addresses is static and outlives one test's engine, so it is
        // emptied here for the counts below to start from zero.
        Url::clear_history();
        // The scene opens the popup from the win panel.
        ui().winpanel->set_active(true);
        press("rate_us");
    }
    std::vector<bool> stars() {
        std::vector<bool> lit;
        // The stars sit at indices 1 to 5 of starts, so element 0 of the result is the star for a
        // rating of 1.
        for (int k = 1; k <= 5; ++k)
            lit.push_back(shown(runner().starts[static_cast<std::size_t>(k)]));
        return lit;
    }
};

TEST_F(RatePromptTest, StarsLightUpToTheRatingAndDarkenAbove) {
    ASSERT_TRUE(shown(runner().ratepop));
    const bool entry0 = shown(runner().starts[0]);
    press("RateGame3");
    EXPECT_EQ(stars(), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(runner().ratedStar, 3);
    press("RateGame1");
    EXPECT_EQ(stars(), (std::vector<bool>{true, false, false, false, false}));
    // Ratings outside 1 to 5 go in by direct call: 0 darkens all five stars and 9 lights no more
    // than the five there are.
    runner().RateGame(0);
    EXPECT_EQ(stars(), (std::vector<bool>(5, false)));
    runner().RateGame(9);
    EXPECT_EQ(stars(), (std::vector<bool>(5, true)));
    // Entry 0 is not one of the stars: no rating touches it.
    EXPECT_EQ(shown(runner().starts[0]), entry0);
}

TEST_F(RatePromptTest, FiveStarsStoreTheRatingAndOpenTheStorePage) {
    engine.config().set("store.page_url", "https://store.example.com/playground-peril");
    press("RateGame5");
    press("Submit");
    EXPECT_EQ(engine.settings().get_string("rate"), "false");
    ASSERT_EQ(Url::opened().size(), 1u);
    EXPECT_EQ(Url::opened()[0], "https://store.example.com/playground-peril");
    EXPECT_FALSE(shown(runner().ratepop));
    EXPECT_FALSE(shown(runner().feedback));
    EXPECT_EQ(stars(), (std::vector<bool>(5, false)));
    EXPECT_EQ(runner().ratedStar, 0);
    EXPECT_TRUE(shown(ui().winpanel));
    // The red-light copy plays no sound on submit.
    EXPECT_TRUE(starts("win").empty());
}

// No store page (the default deployment) is said plainly and is no error; an address that may
// not be opened still is one.
TEST_F(RatePromptTest, AboveFiveCountsAsFiveAndAMissingOrRefusedStorePageOpensNothing) {
    runner().RateGame(8);
    runner().Submit();
    EXPECT_EQ(engine.settings().get_string("rate"), "false");
    EXPECT_TRUE(Url::opened().empty());
    EXPECT_TRUE(engine.log().texts(LogLevel::Error).empty());
    EXPECT_TRUE(engine.log().texts(LogLevel::Warning).empty());
    EXPECT_EQ(engine.log().count("Rate: no store page to open, this build names none"), 1u);

    engine.config().set("store.page_url", "file:///home/player/.ssh/id_rsa");
    // Submitting hides the popup, so it is put back by hand for the second round.
    runner().ratepop->set_active(true);
    runner().RateGame(5);
    runner().Submit();
    EXPECT_TRUE(Url::opened().empty());
    // The first round logged no error, so this single one belongs to the refused address.
    EXPECT_EQ(engine.log().texts(LogLevel::Error).size(), 1u);
}

TEST_F(RatePromptTest, FewerStarsThankThePlayerForThreeSecondsAndStoreNothing) {
    // The last case skips RateGame and submits with no star picked, relying on the reset done by
    // the round before.
    const struct { int stars; } cases[] = {{4}, {1}, {0}};
    for (const auto& c : cases) {
        runner().ratepop->set_active(true);
        if (c.stars > 0)
            runner().RateGame(c.stars);
        // The log keeps the lines of earlier rounds, so each round checks for one more than it
        // found.
        const std::size_t logged = engine.log().count("Move rate page");
        runner().Submit();
        EXPECT_FALSE(engine.settings().has_key("rate")) << c.stars;
        EXPECT_EQ(engine.log().count("Move rate page"), logged + 1) << c.stars;
        EXPECT_TRUE(shown(runner().feedback)) << c.stars;
        EXPECT_FALSE(shown(runner().ratepop));
        EXPECT_TRUE(shown(ui().winpanel));
        EXPECT_EQ(stars(), (std::vector<bool>(5, false)));
        simulate(2.9);
        EXPECT_TRUE(shown(runner().feedback)) << c.stars;
        // 2.9 s plus 0.15 s is 3.05 s, which brackets the moment the thanks go away around 3 s.
        simulate(0.15);
        EXPECT_FALSE(shown(runner().feedback)) << c.stars;
    }
    EXPECT_TRUE(Url::opened().empty());
}

TEST_F(RatePromptTest, ClosingForgetsTheRatingAndShowsTheWinPanel) {
    // Hidden first, so that the check at the end proves that closing the popup brings the win
    // panel up.
    ui().winpanel->set_active(false);
    press("RateGame4");
    press("Rateclose");
    EXPECT_FALSE(shown(runner().ratepop));
    EXPECT_EQ(stars(), (std::vector<bool>(5, false)));
    EXPECT_EQ(runner().ratedStar, 0);
    EXPECT_TRUE(shown(ui().winpanel));
    EXPECT_FALSE(engine.settings().has_key("rate"));
}

}  // namespace
}  // namespace pp
