/*
 * Feeds hand-made SDL events through the translator and checks both the engine events that come
 * out and the input state the engine builds from them. The small builders fill in only the fields
 * a test needs, and feed() passes each event on, keeps a copy of the results and returns the
 * pause, resume or quit action. The translator carries state from one event to the next (held
 * keys, finger ids, focus), so the order of the feeds matters. Engine input is queried after
 * engine.frame(), once the pushed events have been taken in.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/platform/sdl_input.h"
#include "support/engine_fixture.h"

namespace pp {
namespace {

// The which field tells a real mouse from SDL's mouse copy of a finger: tests pass
// SDL_TOUCH_MOUSEID for the copy and leave 0 for the real one.
SDL_Event mouse_button(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

SDL_Event mouse_motion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

// Here x and y are fractions of the window from 0 to 1, with y growing downwards, not pixels as in
// the mouse builders. The default touch id only has to differ from SDL_MOUSE_TOUCHID.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(bool down, SDL_Keycode sym, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event window_event(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    return e;
}

class SdlInputTest : public testing::EngineTest {
  protected:
    // Window and drawable start at the same size, so mouse coordinates keep their scale and only y
    // is flipped.
    SdlInputTest() { translator.set_sizes(Vec2{540, 960}, Vec2{540, 960}); }
    // One SDL event may give no engine event or several, so the results are gathered in a list
    // first. Each is stored for the test to inspect and pushed to the engine in the same order.
    PlatformAction feed(const SDL_Event& e) {
        std::vector<InputEvent> out;
        const PlatformAction a = translator.translate(e, out);
        for (auto& ie : out) {
            events.push_back(ie);
            engine.input().push(ie);
        }
        return a;
    }
    std::vector<InputEvent::Kind> kinds() const {
        std::vector<InputEvent::Kind> k;
        for (const auto& e : events) {
            k.push_back(e.kind);
        }
        return k;
    }
    SdlInputTranslator translator;
    std::vector<InputEvent> events;
};

using K = InputEvent::Kind;

TEST_F(SdlInputTest, TheMouseBecomesThePrimaryPointerWithTheYAxisFlipped) {
    feed(mouse_motion(100, 200));
    feed(mouse_button(true, 100, 200));
    feed(mouse_button(true, 100, 200, SDL_BUTTON_RIGHT));
    engine.frame(0.01);
    EXPECT_TRUE(engine.input().mouse_button_down(0));
    EXPECT_TRUE(engine.input().mouse_button_down(1));
    // SDL counts y from the top and the engine from the bottom: 960 - 200 = 760.
    EXPECT_EQ(engine.input().mouse_position(), (Vec2{100, 760}));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].kind, K::PointerDown);
    // The mouse pointer has id -1, which keeps it apart from fingers, numbered from 0.
    EXPECT_EQ(events[1].pointer, -1);
    // Only the left button makes a pointer event; the right one arrives as a plain MouseButton
    // with index 1.
    EXPECT_EQ(events[2].kind, K::MouseButton);
    EXPECT_EQ(events[2].button, 1);
}

TEST_F(SdlInputTest, HighDpiMousePositionsAreScaledToDrawablePixels) {
    translator.set_sizes(Vec2{540, 960}, Vec2{1080, 1920});
    feed(mouse_button(true, 10, 960));
    ASSERT_EQ(events.size(), 1u);
    // The drawable is twice the window: x is 10 * 2 = 20, and y is 960 * 2 = 1920 from the top,
    // which flips to 1920 - 1920 = 0.
    EXPECT_EQ(events[0].position, (Vec2{20, 0}));
}

TEST_F(SdlInputTest, ATouchCountsOnceThoughSdlAlsoReportsItAsAMouse) {
    // What SDL delivers for one tap on a touch screen: the finger and its mouse copy.
    feed(finger(SDL_FINGERDOWN, 555, 0.5f, 0.25f));
    feed(mouse_motion(270, 240, SDL_TOUCH_MOUSEID));
    feed(mouse_button(true, 270, 240, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    engine.frame(0.01);
    EXPECT_EQ(engine.input().touch_count(), 1);
    EXPECT_EQ(engine.input().touch(0).finger_id, 0) << "SDL's finger ids become 0, 1, 2 ...";
    // 0.5 * 540 = 270 across, and 0.25 * 960 = 240 from the top, so 960 - 240 = 720 from the
    // bottom.
    EXPECT_EQ(engine.input().touch(0).position, (Vec2{270, 720}));
    EXPECT_TRUE(engine.input().mouse_button_down(0));
    feed(finger(SDL_FINGERUP, 555, 0.5f, 0.25f));
    feed(mouse_button(false, 270, 240, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    engine.frame(0.01);
    EXPECT_TRUE(engine.input().mouse_button_up(0));
    // Five SDL events went in and two came out: the three marked as mouse copies left nothing.
    EXPECT_EQ(kinds(), (std::vector<K>{K::PointerDown, K::PointerUp}));
}

TEST_F(SdlInputTest, MouseEventsReportedAgainAsFingersAreDropped) {
    feed(mouse_button(true, 10, 10));
    // The opposite case to the touch copy: SDL_MOUSE_TOUCHID marks a finger event that SDL made
    // out of a mouse event.
    feed(finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f, SDL_MOUSE_TOUCHID));
    EXPECT_EQ(kinds(), (std::vector<K>{K::PointerDown}));
}

TEST_F(SdlInputTest, SeveralFingersKeepTheirOwnIdsAndAFreedIdIsReused) {
    feed(finger(SDL_FINGERDOWN, 900, 0.1f, 0.5f));
    feed(finger(SDL_FINGERDOWN, 901, 0.9f, 0.5f));
    feed(finger(SDL_FINGERMOTION, 901, 0.8f, 0.4f));
    feed(finger(SDL_FINGERUP, 900, 0.1f, 0.5f));
    feed(finger(SDL_FINGERDOWN, 902, 0.3f, 0.3f));
    feed(finger(SDL_FINGERMOTION, 12345, 0.3f, 0.3f));  // never went down: ignored
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].pointer, 0);
    EXPECT_EQ(events[1].pointer, 1);
    EXPECT_EQ(events[2].kind, K::PointerMove);
    EXPECT_EQ(events[2].pointer, 1);
    EXPECT_EQ(events[3].pointer, 0);
    // Finger 902 takes id 0, given up by 900, although 901 still holds id 1.
    EXPECT_EQ(events[4].pointer, 0);
    engine.frame(0.01);
    EXPECT_EQ(engine.input().touch_count(), 2);
}

TEST_F(SdlInputTest, KeysGetLowerCaseNamesAndRepeatsAreIgnored) {
    feed(key(true, SDLK_n, SDL_SCANCODE_N));
    feed(key(true, SDLK_n, SDL_SCANCODE_N, true));
    feed(key(true, SDLK_SPACE, SDL_SCANCODE_SPACE));
    feed(key(false, SDLK_n, SDL_SCANCODE_N));
    // Four key events went in and the repeat was dropped. Neither n nor space steers, so no Stick
    // events add to the count.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].key, "n");
    EXPECT_EQ(events[1].key, "space");
    EXPECT_FALSE(events[2].down);
    EXPECT_EQ(engine_key_name(SDLK_LEFT), "left");
    EXPECT_EQ(engine_key_name(SDLK_z), "z");
}

TEST_F(SdlInputTest, WasdAndArrowsDriveTheStick) {
    // Searches backwards because Key events lie among the Stick ones. The fallback of 99 on both
    // axes matches no expected value, so a missing Stick event fails the check.
    auto last_stick = [&] {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->kind == K::Stick) {
                return it->stick;
            }
        }
        return Vec2{99.0f};
    };
    feed(key(true, SDLK_w, SDL_SCANCODE_W));
    EXPECT_EQ(last_stick(), (Vec2{0, 1}));
    feed(key(true, SDLK_RIGHT, SDL_SCANCODE_RIGHT));
    // Up and right together would be (1, 1), of length 1.414; scaled to length 1, each axis is
    // 0.7071.
    EXPECT_NEAR(last_stick().x, 0.70710678f, 1e-6f);
    EXPECT_NEAR(last_stick().y, 0.70710678f, 1e-6f);
    feed(key(true, SDLK_a, SDL_SCANCODE_A));  // left and right cancel
    EXPECT_EQ(last_stick(), (Vec2{0, 1}));
    feed(key(false, SDLK_w, SDL_SCANCODE_W));
    feed(key(false, SDLK_RIGHT, SDL_SCANCODE_RIGHT));
    // A was held all along, so letting go of the right arrow brings the stick back to the left
    // without a new key press.
    EXPECT_EQ(last_stick(), (Vec2{-1, 0}));
    feed(key(false, SDLK_a, SDL_SCANCODE_A));
    engine.frame(0.01);
    EXPECT_EQ(engine.input().stick(), (Vec2{0, 0}));
}

TEST_F(SdlInputTest, LosingFocusOrMinimisingPausesOnceAndReleasesWhatIsHeld) {
    feed(finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f));
    feed(key(true, SDLK_d, SDL_SCANCODE_D));
    // Forgets the events of the presses, so that the check below sees only the releases that
    // losing focus causes.
    events.clear();
    EXPECT_EQ(feed(window_event(SDL_WINDOWEVENT_FOCUS_LOST)), PlatformAction::Pause);
    EXPECT_EQ(kinds(), (std::vector<K>{K::PointerUp, K::Key, K::Stick}));
    EXPECT_EQ(events[0].position, (Vec2{270, 480})) << "the finger lifts where it was";
    EXPECT_EQ(feed(window_event(SDL_WINDOWEVENT_MINIMIZED)), PlatformAction::None) << "already paused";
    // Lost focus and minimising are two separate reasons to pause, and play resumes only when
    // neither remains.
    EXPECT_EQ(feed(window_event(SDL_WINDOWEVENT_RESTORED)), PlatformAction::None) << "still without focus";
    EXPECT_EQ(feed(window_event(SDL_WINDOWEVENT_FOCUS_GAINED)), PlatformAction::Resume);
    EXPECT_EQ(feed(window_event(SDL_WINDOWEVENT_MINIMIZED)), PlatformAction::Pause);
    EXPECT_EQ(feed(window_event(SDL_WINDOWEVENT_RESTORED)), PlatformAction::Resume);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(feed(quit), PlatformAction::Quit);
}

// Taps, drags and keys made on a window in the background are not the game's: none of them comes
// out, then or when the window has its focus back, and a click after that is one click.
TEST_F(SdlInputTest, NothingDoneToABackgroundWindowReachesTheGame) {
    for (const SDL_WindowEventID away : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
        events.clear();
        ASSERT_EQ(feed(window_event(away)), PlatformAction::Pause);
        for (int k = 0; k < 36; ++k) {
            feed(mouse_button(true, 100 + k, 200));
            feed(mouse_motion(120 + k, 220));
            feed(mouse_button(false, 120 + k, 220));
            feed(finger(SDL_FINGERDOWN, 9, 0.2f, 0.2f));
            feed(finger(SDL_FINGERUP, 9, 0.2f, 0.2f));
        }
        feed(key(true, SDLK_SPACE, SDL_SCANCODE_SPACE));
        feed(key(true, SDLK_w, SDL_SCANCODE_W));
        // Each reason for being away needs its own counterpart to end it; restoring a window does
        // not give it back its focus.
        const SDL_WindowEventID back =
            away == SDL_WINDOWEVENT_FOCUS_LOST ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_RESTORED;
        ASSERT_EQ(feed(window_event(back)), PlatformAction::Resume);
        // Keys let go after the window came back were never down as far as the game knows.
        feed(key(false, SDLK_SPACE, SDL_SCANCODE_SPACE));
        feed(key(false, SDLK_w, SDL_SCANCODE_W));
        // The matching press came while the window was away, so this release must be swallowed
        // too.
        feed(mouse_button(false, 120, 220));
        EXPECT_TRUE(events.empty()) << events.size() << " events came through";
        feed(mouse_button(true, 10, 960));
        feed(mouse_button(false, 10, 960));
        EXPECT_EQ(kinds(), (std::vector<K>{K::PointerDown, K::PointerUp}));
    }
}

}  // namespace
}  // namespace pp
