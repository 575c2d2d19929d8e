// The cost of a full level HUD: layout and draw list (headless), hit testing, and drawing it in a
// 540 × 960 window with software GL (labels, bars, buttons, the joystick; the countdown label
// changes each second as in play).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/input/joystick.h"
#include "engine/platform/window.h"
#include "engine/render/ui/ui_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_system.h"

namespace {

using namespace pp;

// What the benchmarks need after the HUD is built. The pointers refer to components owned by the
// engine, so a Hud must not be used once its engine is gone.
struct Hud {
    Text* timer = nullptr;
    Image* gauge = nullptr;
    std::size_t elements = 0;
};

// Both anchors get the same point, so the element does not stretch with its parent and size_delta
// alone gives its size. The position is then an offset from that point.
GameObject& element(Engine& e, GameObject& parent, const std::string& name, Vec2 anchor, Vec2 size,
                    Vec2 pos) {
    GameObject& g = e.create_object(name, &parent);
    auto& rt = g.add_component<RectTransform>();
    rt.anchor_min = anchor;
    rt.anchor_max = anchor;
    rt.size_delta = size;
    rt.set_anchored_position(pos);
    return g;
}

// Returns the component so that a caller can set what the parameters leave out, such as bold or
// rich.
Text& label(Engine& e, GameObject& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 pos,
            const std::string& text, int font) {
    Text& t = element(e, parent, name, anchor, size, pos).add_component<Text>();
    t.text = text;
    t.font_size = font;
    t.outline_width = 3.0f;
    return t;
}

Hud build_hud(Engine& e) {
    Hud h;
    // Creation is batched up to end_batch(). The element count is taken after that call, when the
    // whole tree is in place.
    e.begin_batch();
    GameObject& c = e.create_object("canvas");
    c.add_component<Canvas>();
    GameObject& top = element(e, c, "topbar", Vec2{0.5f, 1.0f}, Vec2{1080, 220}, Vec2{0, -110});
    top.add_component<Image>().color = Color{0, 0, 0, 0.35f};
    label(e, top, "LevelText", Vec2{0.5f}, Vec2{500, 100}, Vec2{0, 30}, "Level 1", 70).bold = true;
    h.timer = &label(e, top, "timershow", Vec2{0.5f}, Vec2{300, 100}, Vec2{380, 30}, "64", 80);
    label(e, top, "livechance", Vec2{0.5f}, Vec2{200, 100}, Vec2{-420, 30}, "3", 70);
    Text& rich = label(e, top, "txtpr", Vec2{0.5f}, Vec2{900, 80}, Vec2{0, -60}, "", 44);
    rich.rich = true;
    // The tags split this one label into runs of different colour and weight, which costs more to
    // lay out than the plain labels.
    rich.text = "Run on <color=#3cff5a>green</color>, freeze on <b><color=#ff3030>red</color></b>";
    GameObject& red = element(e, c, "red", Vec2{0.5f, 1.0f}, Vec2{700, 40}, Vec2{0, -260});
    h.gauge = &red.add_component<Image>();
    h.gauge->color = Color{1, 0.2f, 0.2f, 1};
    h.gauge->fill_method = FillMethod::Horizontal;
    h.gauge->corner_radius = 20;
    for (int i = 0; i < 8; ++i) {
        // Four bars to a row: the integer division i / 4 picks the row and i % 4 the column. Bar 5
        // lands at x = 140 + 260 = 400 and y = -340 - 50 = -390.
        GameObject& bar = element(e, c, "health" + std::to_string(i), Vec2{0.0f, 1.0f}, Vec2{220, 30},
                                  Vec2{140 + 260 * (i % 4), -340 - 50 * (i / 4)});
        Image& back = bar.add_component<Image>();
        back.color = Color{0.1f, 0.1f, 0.1f, 0.8f};
        back.corner_radius = 12;
        // The fill is a child centred on its bar. At 210 × 22 inside 220 × 30 it leaves a border
        // of 5 units at the sides and 4 above and below.
        Image& fill = element(e, bar, "fill", Vec2{0.5f}, Vec2{210, 22}, Vec2{0.0f}).add_component<Image>();
        fill.color = Color{0.2f, 0.9f, 0.3f, 1};
        fill.fill_method = FillMethod::Horizontal;
        // Runs from 0.2 for the first bar to 0.9 for the last, so no bar is empty or full and each
        // one has a partial fill to cut.
        fill.set_fill_amount(0.1f * static_cast<float>(i + 2));
        fill.corner_radius = 10;
    }
    GameObject& dial = element(e, c, "dial", Vec2{1.0f, 0.0f}, Vec2{200, 200}, Vec2{-150, 450});
    Image& d = dial.add_component<Image>();
    d.ellipse = true;
    d.fill_method = FillMethod::Radial360;
    d.set_fill_amount(0.6f);
    element(e, c, "joystick", Vec2{0.25f, 0.0f}, Vec2{380, 380}, Vec2{0, 300}).add_component<Joystick>();
    GameObject& kick = element(e, c, "kicking", Vec2{0.8f, 0.0f}, Vec2{260, 260}, Vec2{0, 300});
    Image& k = kick.add_component<Image>();
    k.ellipse = true;
    k.color = Color{0.95f, 0.2f, 0.45f, 1};
    kick.add_component<Button>();
    label(e, kick, "label", Vec2{0.5f}, Vec2{260, 100}, Vec2{0.0f}, "KICK", 60).bold = true;
    for (int i = 0; i < 5; ++i) {
        // The five dots are 100 apart, from -200 to 200, which centres the row on the bottom
        // anchor.
        Image& m = element(e, c, "mrbimg" + std::to_string(i), Vec2{0.5f, 0.0f}, Vec2{70, 70},
                           Vec2{-200 + 100 * i, 80})
                       .add_component<Image>();
        m.ellipse = true;
        m.color = Color{0.3f, 0.6f, 1.0f, 1};
    }
    // The level's other panels exist but are hidden, as during play.
    for (const char* name : {"startpanel", "winpanel", "losepanel"}) {
        GameObject& p = element(e, c, name, Vec2{0.5f}, Vec2{900, 1200}, Vec2{0.0f});
        p.add_component<Image>().corner_radius = 40;
        label(e, p, "title", Vec2{0.5f}, Vec2{800, 200}, Vec2{0, 300}, name, 90);
        element(e, p, "btn_retry", Vec2{0.5f}, Vec2{500, 160}, Vec2{0, -300}).add_component<Button>();
        // Switched off only after the children are attached, so the whole panel is hidden through
        // its root.
        p.set_active(false);
    }
    e.end_batch();
    h.elements = collect_ui_elements(e).size();
    return h;
}

void BM_HudLayoutAndDrawList(benchmark::State& state) {
    EngineOptions o;
    o.seed = 1;
    Engine e(std::move(o));
    const Hud hud = build_hud(e);
    // Kept outside the loop so that its storage can be reused from one pass to the next. The items
    // counter below reads the list of the last pass.
    UiDrawList list;
    for (auto _ : state) {
        build_ui_draw_list(collect_ui_elements(e), e.screen_size(), list);
        benchmark::DoNotOptimize(list.items.data());
    }
    state.counters["elements"] = static_cast<double>(hud.elements);
    state.counters["items"] = static_cast<double>(list.items.size());
}
BENCHMARK(BM_HudLayoutAndDrawList)->Unit(benchmark::kMicrosecond);

void BM_HudHitTest(benchmark::State& state) {
    EngineOptions o;
    o.seed = 1;
    Engine e(std::move(o));
    build_hud(e);
    UiSystem& ui = e.system<UiSystem>();
    for (auto _ : state) {
        // The button is anchored at 0.8 of the width and 300 units up. On a 540-wide screen
        // showing 1080 canvas units, that is 0.8 × 540 = 432 across and 300 / 2 = 150 up.
        benchmark::DoNotOptimize(ui.handler_at(Vec2{432, 150}));  // on the kick button
    }
}
BENCHMARK(BM_HudHitTest)->Unit(benchmark::kMicrosecond);

// A window without vsync for timing draws; skips the benchmark when none can be opened.
std::unique_ptr<Window> open_bench_window(benchmark::State& state) {
    WindowOptions wo;
    wo.vsync = false;
    wo.allow_offscreen = true;
    std::string error;
    auto window = Window::open(wo, error);
    if (!window) {
        // The caller still has to return on the null window: SkipWithError marks the run as
        // skipped but does not leave the function.
        state.SkipWithError(error.c_str());
    }
    return window;
}

void BM_HudDraw(benchmark::State& state) {
    auto window = open_bench_window(state);
    if (!window) {
        return;
    }
    {
        // The engine lives in this inner scope, so its renderer and the textures it caches are
        // gone while the window is still open.
        EngineOptions o;
        o.seed = 1;
        o.headless = false;
        Engine e(std::move(o));
        // Set before the HUD is built, so that layout works with the real size of the drawing
        // surface from the start.
        e.set_screen_size(window->drawable_size());
        const Hud hud = build_hud(e);
        UiRenderer& renderer = e.system<UiRenderer>();
        int frame = 0;
        for (auto _ : state) {
            // The text changes on one frame in 60: "64" at frame 0, "63" at frame 60. The other
            // frames draw an unchanged label, so the cost of new text is spread as it would be in
            // play.
            if (frame % 60 == 0) {
                hud.timer->text = std::to_string(64 - frame / 60);
            }
            // Climbs from 0 to 119/120 and starts again, so the gauge has a different shape on
            // each frame, unlike the labels.
            hud.gauge->set_fill_amount(static_cast<float>(frame % 120) / 120.0f);
            ++frame;
            window->begin_frame(Color{0.3f, 0.5f, 0.7f, 1});
            e.render();
            window->finish();
        }
        // Read before the scope closes, since renderer is a reference into the engine. The numbers
        // describe the renderer's state after the last frame, not a sum over the run.
        state.counters["draw_calls"] = static_cast<double>(renderer.stats().draw_calls);
        state.counters["quads"] = static_cast<double>(renderer.stats().quads);
        state.counters["text_pieces"] = static_cast<double>(renderer.stats().text_pieces);
        state.counters["textures"] = static_cast<double>(renderer.stats().cached_textures);
    }
}
BENCHMARK(BM_HudDraw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The clear alone, to subtract from the HUD's cost.
void BM_EmptyFrameDraw(benchmark::State& state) {
    auto window = open_bench_window(state);
    if (!window) {
        return;
    }
    for (auto _ : state) {
        // The same clear colour and the same finish() as in BM_HudDraw, so the two loops differ
        // only by the HUD's updates and e.render().
        window->begin_frame(Color{0.3f, 0.5f, 0.7f, 1});
        window->finish();
    }
}
BENCHMARK(BM_EmptyFrameDraw)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
