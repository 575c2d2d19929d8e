/*
 * Checks the rating popup that opens over the win panel: lighting stars, submitting and closing.
 * The fixture's constructor opens the popup, so each case starts with it on screen. Five stars or
 * more lead to the store page and a saved rating, fewer to a feedback panel that goes away by
 * itself, and both ways lead back to the win panel.
 */
#include "dalgona_fixture.h"
#include "engine/platform/url.h"

namespace pp {
namespace {

using testing::DalgonaTest;

// The rating popup over the dalgona level's win panel.
class DalgonaRatePrompt : public DalgonaTest {
  protected:
    DalgonaRatePrompt() {
        // The history of opened pages is static, so it is emptied for the count in the submit test
        // to start from zero.
        Url::clear_history();
        controller().show_win_panel();
        press("rate_us");
    }
    std::vector<bool> stars() {
        std::vector<bool> lit;
        // The list has six entries and slot 0 is not a star, so star k sits at index k.
        for (int k = 1; k <= 5; ++k)
            lit.push_back(shown(controller().starts[static_cast<std::size_t>(k)]));
        return lit;
    }
};

TEST_F(DalgonaRatePrompt, StarsLightUpToTheRating) {
    ASSERT_TRUE(shown(controller().ratepop));
    ASSERT_EQ(controller().starts.size(), 6u);
    press("RateGame2");
    EXPECT_EQ(stars(), (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(controller().ratedStar, 2);
}

// A count of 0 stands for pressing Submit without having picked a star.
struct Rating {
    const char* name;
    int stars;
    bool five_star_path;
};

class DalgonaRateSubmit : public DalgonaRatePrompt, public ::testing::WithParamInterface<Rating> {};

TEST_P(DalgonaRateSubmit, EitherWayEndsWithTheWinSoundOnTheWinPanel) {
    engine.config().set("store.page_url", "https://store.example.com/playground-peril");
    // The constructor already brought this panel up; unless it is hidden first, finding it shown
    // after Submit would prove nothing.
    controller().win_panel->set_active(false);
    if (GetParam().stars > 0) {
        controller().RateGame(GetParam().stars);
    }
    press("Submit");
    EXPECT_EQ(starts("win").size(), 1u);
    EXPECT_TRUE(shown(controller().win_panel));
    EXPECT_FALSE(shown(controller().ratepop));
    EXPECT_EQ(stars(), (std::vector<bool>(5, false)));
    EXPECT_EQ(controller().ratedStar, 0);
    EXPECT_EQ(engine.settings().has_key("rate"), GetParam().five_star_path);
    EXPECT_EQ(Url::opened().size(), GetParam().five_star_path ? 1u : 0u);
    EXPECT_EQ(shown(controller().feedback), !GetParam().five_star_path);
    simulate(3.1);
    EXPECT_FALSE(shown(controller().feedback));
}

INSTANTIATE_TEST_SUITE_P(Ratings, DalgonaRateSubmit,
                         ::testing::Values(Rating{"Five", 5, true}, Rating{"AboveFive", 7, true},
                                           Rating{"Four", 4, false}, Rating{"None", 0, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(DalgonaRatePrompt, ClosingShowsTheWinPanelWithoutASound) {
    controller().win_panel->set_active(false);
    // A star is picked first to show that closing discards it: the rating returns to 0 and nothing
    // is saved.
    press("RateGame3");
    press("Rateclose");
    EXPECT_FALSE(shown(controller().ratepop));
    EXPECT_TRUE(shown(controller().win_panel));
    EXPECT_EQ(controller().ratedStar, 0);
    EXPECT_TRUE(starts("win").empty());
    EXPECT_FALSE(engine.settings().has_key("rate"));
}

}  // namespace
}  // namespace pp
