#include "game/shell/RatePrompt.h"

#include "engine/platform/url.h"
#include "engine/storage/settings.h"
#include "game/shell/SoundManager.h"
#include "services/deployment.h"

namespace pp {

void RatePrompt::show_star(int k, bool lit) {
    // A popup built with fewer than six stars lights what it has.
    if (k < static_cast<int>(starts.size())) {
        if (GameObject* star = starts[static_cast<std::size_t>(k)].get()) {
            star->set_active(lit);
        }
    }
}

void RatePrompt::darken_stars() {
    for (int k = 1; k <= 5; ++k) {
        show_star(k, false);
    }
}

void RatePrompt::RateGame(int ratestar) {
    // All five stars are rewritten, so choosing 2 after 4 puts stars 3 and 4 out again.
    for (int k = 1; k <= 5; ++k) {
        show_star(k, k <= ratestar);
    }
    ratedStar = ratestar;
}

void RatePrompt::Rateclose() {
    if (ratepop) {
        ratepop->set_active(false);
    }
    darken_stars();
    ratedStar = 0;
    show_rate_win_panel();
}

void RatePrompt::Submit() {
    if (ratedStar >= 5) {
        Settings::set_string("rate", "false");
        if (ratepop) {
            ratepop->set_active(false);
        }
        const std::string page = DeploymentSettings::from(game_object().engine().config()).store_page_url;
        if (page.empty()) {
            // Builds not sold through a store (the default deployment) have no page to show.
            Debug::log("Rate: no store page to open, this build names none");
        } else {
            // A refused address has already written its error line.
            (void)Url::open(page);
        }
    } else {
        Debug::log("Move rate page");
        if (feedback) {
            feedback->set_active(true);
        }
        if (ratepop) {
            ratepop->set_active(false);
        }
        start_coroutine(FeedbackClose());
    }
    darken_stars();
    ratedStar = 0;
    if (submit_plays_win()) {
        SoundManager::play_sound("win");
    }
    show_rate_win_panel();
}

Routine RatePrompt::FeedbackClose() {
    co_await wait_seconds(3.0f);
    if (feedback) {
        feedback->set_active(false);
    }
}

}  // namespace pp
