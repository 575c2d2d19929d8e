#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/window_loop.h"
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

// Real mouse events from the X server, through the window loop the game runs, into the user
// interface: a click on a button, and a press held on an area while the pointer moves off it.
TEST(WindowInput, RealMouseClicksReachButtonsAndAreasThroughTheWindowLoop) {
    if (!testing::own_display() || !on_path("xdotool")) {
        GTEST_SKIP() << "needs an X display (xvfb-run) and xdotool";
    }
    Options o;
    o.seconds = 4.0;
    o.seconds_given = true;
    std::string error;
    // Other tests may have windows open on the same display: this one is found by its own title.
    const std::string title = "Playground Peril input test " + std::to_string(getpid());
    auto session = WindowSession::open(o, error, title);
    ASSERT_TRUE(session) << error;
    EngineOptions eo;
    eo.seed = 1;
    eo.headless = false;
    Engine engine(std::move(eo));
    session->attach(engine);
    ASSERT_EQ(engine.screen_size(), (Vec2{540, 960}));

    int clicks = 0;
    std::vector<Vec2> downs;
    std::vector<Vec2> ups;
    engine.begin_batch();
    GameObject& c = engine.create_object("canvas");
    c.add_component<Canvas>();
    // A button 200 × 100 pixels at the window's centre.
    GameObject& b = engine.create_object("btn", &c);
    b.add_component<RectTransform>().size_delta = Vec2{400, 200};
    b.add_component<Image>();
    b.add_component<Button>().on_click = [&] { ++clicks; };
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
    const int status = session->run(engine, o, nullptr);
    mouse.join();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], (Vec2{100, 860})) << "the engine counts rows from the bottom";
    ASSERT_EQ(ups.size(), 1u) << "the area hears the release even off its rectangle";
    EXPECT_EQ(ups[0], (Vec2{300, 260}));
}

}  // namespace
}  // namespace pp
