#include "scenes/rate_popup.h"

#include <string>

#include "scenes/ui_builder.h"

namespace pp {

void build_rate_popup(GameObject& canvas, GameObject& winpanel, RatePrompt& prompt) {
    using namespace ui_builder;
    Ref<RatePrompt> ref = prompt;
    GameObject& pop =
        panel(canvas, "ratepop", Rect{Vec2{0.0f}, Vec2{900.0f, 700.0f}}, Color{0.1f, 0.1f, 0.18f, 0.96f});
    pop.get_component<Image>()->corner_radius = 40.0f;
    label(pop, "rate_title", Rect{Vec2{0.0f, 240.0f}, Vec2{800.0f, 120.0f}}, "Rate the game", 72);
    prompt.starts.push_back(element(pop, "star0", Rect{Vec2{0.0f}, Vec2{1.0f}}));  // not used
    for (int k = 1; k <= 5; ++k) {
        const float x = -320.0f + 160.0f * static_cast<float>(k - 1);
        Button& b = button(
            pop, "RateGame" + std::to_string(k), Rect{Vec2{x, 40.0f}, Vec2{140.0f, 140.0f}}, "",
            [ref, k] {
                if (ref)
                    ref->RateGame(k);
            },
            Color{0.35f, 0.35f, 0.42f, 1.0f});
        b.game_object().get_component<Image>()->ellipse = true;
        GameObject& lit = panel(b.game_object(), "star" + std::to_string(k),
                                Rect{Vec2{0.0f}, Vec2{110.0f, 110.0f}}, Color{1.0f, 0.8f, 0.1f, 1.0f});
        lit.get_component<Image>()->ellipse = true;
        lit.set_active(false);
        prompt.starts.push_back(lit);
    }
    button(pop, "Submit", Rect{Vec2{-180.0f, -200.0f}, Vec2{320.0f, 130.0f}}, "Submit", [ref] {
        if (ref)
            ref->Submit();
    });
    button(
        pop, "Rateclose", Rect{Vec2{180.0f, -200.0f}, Vec2{320.0f, 130.0f}}, "Close",
        [ref] {
            if (ref)
                ref->Rateclose();
        },
        Color{0.4f, 0.4f, 0.45f, 1.0f});
    pop.set_active(false);
    prompt.ratepop = pop;

    GameObject& thanks = panel(canvas, "feedback", Rect{Vec2{0.0f, 0.0f}, Vec2{860.0f, 300.0f}},
                               Color{0.1f, 0.45f, 0.3f, 0.96f});
    label(thanks, "feedback_text", Rect{Vec2{0.0f}, Vec2{800.0f, 200.0f}}, "Thank you for rating!", 64);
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
