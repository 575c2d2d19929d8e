#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/window_loop.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_area.h"
#include "engine/ui/rect_transform.h"
#include "support/own_display.h"

namespace pp {
namespace {

bool on_path(const char* program) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t colon = rest.find(':', start);
        const std::string dir =
            rest.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        std::error_code ec;
        if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / program, ec)) {
            return true;
        }
        if (colon == std::string::npos) {
            break;
        }
        start = colon + 1;
    }
    return false;
}

int xdotool(const std::string& args) {
    return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str());
}

// A window on the loop the game runs, with a canvas and a button 200 × 100 pixels at its centre
// that counts its clicks.
struct ButtonWindow {
    ButtonWindow(const Options& o, const std::string& title) {
        session = WindowSession::open(o, error, title);
        if (!session) {
            return;
        }
        EngineOptions eo;
        eo.seed = 1;
        eo.headless = false;
        engine = std::make_unique<Engine>(std::move(eo));
        session->attach(*engine);
        engine->begin_batch();
        canvas = &engine->create_object("canvas");
        canvas->add_component<Canvas>();
        GameObject& b = engine->create_object("btn", canvas);
        b.add_component<RectTransform>().size_delta = Vec2{400, 200};
        b.add_component<Image>();
        b.add_component<Button>().on_click = [this] { ++clicks; };
        engine->end_batch();
    }
    std::string error;
    std::unique_ptr<WindowSession> session;
    std::unique_ptr<Engine> engine;
    GameObject* canvas = nullptr;
    int clicks = 0;
};

// Real mouse events from the X server, through the window loop the game runs, into the user
// interface: a click on a button, and a press held on an area while the pointer moves off it.
TEST(WindowInput, RealMouseClicksReachButtonsAndAreasThroughTheWindowLoop) {
    if (!testing::own_display() || !on_path("xdotool")) {
        GTEST_SKIP() << "needs an X display (xvfb-run) and xdotool";
    }
    Options o;
    o.seconds = 4.0;
    o.seconds_given = true;
    // Other tests may have windows open on the same display: this one is found by its own title.
    const std::string title = "Playground Peril input test " + std::to_string(getpid());
    ButtonWindow w(o, title);
    ASSERT_TRUE(w.session) << w.error;
    Engine& engine = *w.engine;
    ASSERT_EQ(engine.screen_size(), (Vec2{540, 960}));

    std::vector<Vec2> downs;
    std::vector<Vec2> ups;
    engine.begin_batch();
    GameObject& c = *w.canvas;
    // The top quarter of the window.
    GameObject& area = engine.create_object("TouchArea", &c);
    auto& rt = area.add_component<RectTransform>();
    rt.anchor_min = Vec2{0.0f, 0.75f};
    rt.anchor_max = Vec2{1.0f, 1.0f};
    rt.size_delta = Vec2{0.0f};
    auto& pa = area.add_component<PointerArea>();
    pa.on_pointer_down = [&](int, Vec2 at) { downs.push_back(at); };
    pa.on_pointer_up = [&](int, Vec2 at) { ups.push_back(at); };
    engine.end_batch();

    std::thread mouse([title] {
        const std::string find = "search --sync --name \"" + title + "\"";
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        xdotool(find + " windowraise %1");
        // Window coordinates count from the top left.
        // Generous pauses: on a busy machine the window may take a while to see each event.
        xdotool(find + " mousemove --window %1 270 480 click 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        xdotool(find + " mousemove --window %1 100 100 mousedown 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        xdotool(find + " mousemove --window %1 300 700");
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        xdotool(find + " mouseup 1");
    });
    const int status = w.session->run(engine, o, nullptr);
    mouse.join();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(w.clicks, 1);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], (Vec2{100, 860})) << "the engine counts rows from the bottom";
    ASSERT_EQ(ups.size(), 1u) << "the area hears the release even off its rectangle";
    EXPECT_EQ(ups[0], (Vec2{300, 260}));
}

void push_window_event(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    SDL_PushEvent(&e);
}

// A player's game (no set length, so the loop holds while the window is in the background):
// clicks made on the window while it has no focus are dropped, not kept for the moment it comes
// back, and the first click after that is one click.
TEST(WindowInput, ClicksOnAWindowWithoutFocusNeverReachTheGame) {
    if (!testing::own_display() || !on_path("xdotool")) {
        GTEST_SKIP() << "needs an X display (xvfb-run) and xdotool";
    }
    const Options o;
    const std::string title = "Playground Peril focus test " + std::to_string(getpid());
    ButtonWindow w(o, title);
    ASSERT_TRUE(w.session) << w.error;
    std::vector<bool> pauses;
    w.engine->add_pause_listener([&](bool paused) { pauses.push_back(paused); });

    std::thread mouse([title] {
        const std::string find = "search --sync --name \"" + title + "\"";
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        xdotool(find + " windowraise %1");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (int k = 0; k < 6; ++k) {
            xdotool(find + " mousemove --window %1 270 480 click 1");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        xdotool(find + " mousemove --window %1 270 480 click 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    const int status = w.session->run(*w.engine, o, nullptr);
    mouse.join();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(w.clicks, 1);
}

// When SDL says a press came, placed in the frame that takes it: the frame spans game time from
// now, and a stamp is as far before the frame's end as it came before the loop looked.
TEST(WindowInput, SdlStampsPlaceEventsInTheirFrame) {
    EXPECT_DOUBLE_EQ(event_time(2.0, 0.25, 10'000, 9'900), 2.15);
    EXPECT_DOUBLE_EQ(event_time(2.0, 0.25, 10'000, 10'000), 2.25) << "just now: the frame's end";
    EXPECT_DOUBLE_EQ(event_time(2.0, 0.25, 10'000, 9'000), 2.0) << "older than the frame: its start";
    EXPECT_DOUBLE_EQ(event_time(2.0, 0.25, 10'000, 10'050), 2.25) << "stamped after the look";
    EXPECT_DOUBLE_EQ(event_time(2.0, 0.25, 20, 0xFFFFFFF6u), 2.22) << "across the tick counter's wrap";
}

// Records how long before its frame's end each press the game saw was made.
class PressAges : public Component {
  public:
    std::vector<float> ages;
    std::vector<float> frames;

  protected:
    void update() override {
        const Input& in = game_object().engine().input();
        for (const float age : in.mouse_button_press_ages(0)) {
            ages.push_back(age);
            frames.push_back(in.frame_length());
        }
    }
};

// Two presses queued together, one SDL stamped long ago and one stamped as it was queued: the
// window loop hands the game their times, the old one at the start of the frame that takes it
// and the new one later in it.
TEST(WindowInput, TheWindowLoopHandsTheGameEachEventsSdlTime) {
    if (!testing::own_display()) {
        GTEST_SKIP() << "needs Xvfb or an X display";
    }
    Options o;
    o.seconds = 1.0;
    o.seconds_given = true;
    ButtonWindow w(o, "Playground Peril stamp test " + std::to_string(getpid()));
    ASSERT_TRUE(w.session) << w.error;
    w.engine->begin_batch();
    PressAges& seen = w.engine->create_object("ages").add_component<PressAges>();
    w.engine->end_batch();
    std::thread pusher([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        for (const Uint32 back : {60'000u, 0u}) {
            SDL_Event down{};
            down.type = SDL_MOUSEBUTTONDOWN;
            down.button.button = SDL_BUTTON_LEFT;
            down.button.state = SDL_PRESSED;
            down.button.x = 10;
            down.button.y = 10;
            down.button.windowID = 0;
            down.button.timestamp = SDL_GetTicks() - back;
            SDL_Event up = down;
            up.type = SDL_MOUSEBUTTONUP;
            up.button.state = SDL_RELEASED;
            // Added as they are: pushing would stamp them anew.
            SDL_PeepEvents(&down, 1, SDL_ADDEVENT, 0, 0);
            SDL_PeepEvents(&up, 1, SDL_ADDEVENT, 0, 0);
        }
    });
    const int status = w.session->run(*w.engine, o, nullptr);
    pusher.join();
    EXPECT_EQ(status, 0);
    ASSERT_EQ(seen.ages.size(), 2u) << "both presses reach the game";
    EXPECT_FLOAT_EQ(seen.ages[0], seen.frames[0]) << "stamped a minute ago: the frame's start";
    EXPECT_LT(seen.ages[1], seen.frames[1]) << "stamped as queued: later in its frame";
    EXPECT_GE(seen.ages[1], 0.0f);
}

}  // namespace
}  // namespace pp
