/*
 * Builds the rating popup, the thank-you note and the button that opens the popup; the first two
 * start hidden. Star, submit and close presses go to the prompt, while the opening button shows
 * the popup directly without calling it. The builder stores the stars, the popup and the note in
 * the prompt, so its methods can reach them. The callbacks hold Refs and test them, so a press
 * after the target is gone does nothing.
 */
#include "scenes/rate_popup.h"

#include <string>

#include "scenes/ui_builder.h"

namespace pp {

namespace {
constexpr const char* k_star = "\u2605";
}  // namespace

// A shade over the whole screen takes every tap, so nothing under the popup can be pressed; the
// thank-you note sits between the win title and "Next level".
void build_rate_popup(GameObject& canvas, GameObject& winpanel, RatePrompt& prompt) {
    using namespace ui_builder;
    Ref<RatePrompt> ref = prompt;
    GameObject& pop = panel(canvas, "ratepop", Rect{Vec2{0.0f}, Vec2{0.0f}, Vec2{0.0f}, Vec2{1.0f}},
                            Color{0.0f, 0.0f, 0.0f, 0.6f});
    GameObject& dialog =
        panel(pop, "rate_dialog", Rect{Vec2{0.0f}, Vec2{900.0f, 700.0f}}, Color{0.1f, 0.1f, 0.18f, 0.97f});
    dialog.get_component<Image>()->corner_radius = 40.0f;
    label(dialog, "rate_title", Rect{Vec2{0.0f, 240.0f}, Vec2{800.0f, 120.0f}}, "Rate the game", 72);
    // Fills index 0 so that starts[k] is the star for a rating of k. This holds only if `starts`
    // is empty on entry, since the entries are appended.
    prompt.starts.push_back(element(dialog, "star0", Rect{Vec2{0.0f}, Vec2{1.0f}}));  // not used
    for (int k = 1; k <= 5; ++k) {
        // Five centres 160 apart, from -320 to 320, with the third star at 0; at 150 wide the
        // buttons leave gaps of 10.
        const float x = -320.0f + 160.0f * static_cast<float>(k - 1);
        const Rect star_rect{Vec2{0.0f}, Vec2{150.0f, 150.0f}};
        Button& b = button(
            dialog, "RateGame" + std::to_string(k), Rect{Vec2{x, 40.0f}, Vec2{150.0f, 150.0f}}, "",
            [ref, k] {
                if (ref)
                    ref->RateGame(k);
            },
            Color{0.0f, 0.0f, 0.0f, 0.0f});
        // The button itself is fully transparent. The dark star stays on, and the lit one at the
        // same place covers it while active.
        label(b.game_object(), "star_dark" + std::to_string(k), star_rect, k_star, 130,
              Color{0.4f, 0.4f, 0.48f, 1.0f});
        GameObject& lit = label(b.game_object(), "star" + std::to_string(k), star_rect, k_star, 130,
                                Color{1.0f, 0.8f, 0.1f, 1.0f})
                              .game_object();
        lit.set_active(false);
        prompt.starts.push_back(lit);
    }
    button(dialog, "Submit", Rect{Vec2{-180.0f, -200.0f}, Vec2{320.0f, 130.0f}}, "Submit", [ref] {
        if (ref)
            ref->Submit();
    });
    button(
        dialog, "Rateclose", Rect{Vec2{180.0f, -200.0f}, Vec2{320.0f, 130.0f}}, "Close",
        [ref] {
            if (ref)
                ref->Rateclose();
        },
        Color{0.4f, 0.4f, 0.45f, 1.0f});
    pop.set_active(false);
    prompt.ratepop = pop;

    GameObject& thanks = panel(canvas, "feedback", Rect{Vec2{0.0f, 40.0f}, Vec2{820.0f, 180.0f}},
                               Color{0.1f, 0.45f, 0.3f, 0.96f});
    thanks.get_component<Image>()->corner_radius = 30.0f;
    label(thanks, "feedback_text", Rect{Vec2{0.0f}, Vec2{780.0f, 140.0f}}, "Thank you for rating!", 60);
    thanks.set_active(false);
    prompt.feedback = thanks;

    // The scene opens the popup from the win panel.
    Ref<GameObject> pop_ref = pop;
    button(
        winpanel, "rate_us", Rect{Vec2{0.0f, -470.0f}, Vec2{460.0f, 140.0f}}, "Rate us",
        [pop_ref] {
            if (pop_ref)
                pop_ref->set_active(true);
        },
        Color{0.95f, 0.7f, 0.1f, 1.0f});
}

}  // namespace pp
