/*
 * Turns the text of an input script into events and plays them into an engine one frame at a time.
 * parse_script_lines splits and checks the lines and hands one event per good line to a sink,
 * which fills either a plain vector or a ScriptPlayer. In the player, take separates what steers
 * the run (seed, scene, store, frame lengths) from the input, and finish orders that input and
 * ties it to the recorded frames, so finish must run after the last take and before the first
 * feed. Each feed moves a cursor through the ordered events, and the release halves of taps and
 * right clicks wait in m_pending for the call after.
 */
#include "app/input_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <iterator>

#include "app/options.h"
#include "engine/core/log.h"
#include "engine/core/number_text.h"
#include "engine/ui/ui_system.h"

namespace pp {

namespace {

bool to_double(const std::string& s, double& out) {
    return parse_finite_double(s, out);
}

// The messages for key and element names spell out this limit as text, so both have to change
// together.
constexpr std::size_t k_max_name_bytes = 64;

template <class Int>
bool to_int(const std::string& s, Int& out) {
    // The whole word must be the number: "12x" stops before the end and is refused, as is a value
    // that does not fit Int or a leading plus sign.
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && ptr == s.data() + s.size();
}

}  // namespace

std::string escape_script_text(std::string_view text) {
    static constexpr char k_hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes up to and including the space would split the word, '#' would start a comment and
        // '%' would read as an escape, so these become %XX: "a b" turns into "a%20b". Bytes from
        // 0x80 up pass unchanged, which keeps UTF-8 text as it is. An empty text gives an empty
        // word.
        if (c <= 0x20 || c == 0x7f || c == '%' || c == '#') {
            out += '%';
            out += k_hex[c >> 4];
            out += k_hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// Takes upper and lower case hex digits. On false, `out` holds what was decoded before the broken
// escape, so a caller must not use it.
bool unescape_script_text(std::string_view word, std::string& out) {
    out.clear();
    auto digit = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                      : -1;
    };
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            out += word[i];
            continue;
        }
        // Both digits must lie inside the word: "%4" has size 2, so i + 2 reaches the size and the
        // word is refused before word[i + 2] is read.
        if (i + 2 >= word.size() || digit(word[i + 1]) < 0 || digit(word[i + 2]) < 0) {
            return false;
        }
        // For "%2F" this gives 2 * 16 + 15 = 47, the byte '/'. The step of 2 below, with the
        // loop's own, passes the three characters of the escape.
        out += static_cast<char>(digit(word[i + 1]) * 16 + digit(word[i + 2]));
        i += 2;
    }
    return true;
}

namespace {

// Stops at the first malformed line with `error` set. Events of the lines before it have reached
// the sink by then, so the caller has to drop them on false. Events are passed on in the order of
// the lines, whatever their times.
bool parse_script_lines(std::string_view text, const std::string& label, std::string& error,
                        const std::function<void(ScriptEvent&&)>& sink) {
    std::vector<std::string> w;
    int number = 0;
    // Running sum of the frame lengths, not of the line times.
    double frames_end = 0.0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view raw = text.substr(at, end - at);
        // A last line without a newline sets this past the end of the text, which ends the loop; a
        // newline at the very end adds no extra line.
        at = end + 1;
        // Counted before blank and comment lines are skipped, so that messages and the tie-break
        // in finish use the line's place in the text.
        ++number;
        // Cuts at the first '#', even in the middle of a word; without one, find returns npos and
        // substr keeps the whole line.
        raw = raw.substr(0, raw.find('#'));
        w.clear();
        for (std::size_t i = 0; i < raw.size();) {
            // Carriage returns count as space here, so lines ending in \r\n read the same as those
            // ending in \n.
            while (i < raw.size() && std::isspace(static_cast<unsigned char>(raw[i]))) {
                ++i;
            }
            const std::size_t from = i;
            while (i < raw.size() && !std::isspace(static_cast<unsigned char>(raw[i]))) {
                ++i;
            }
            if (i > from) {
                w.emplace_back(raw.substr(from, i - from));
            }
        }
        if (w.empty()) {
            continue;
        }
        // Returns false so that each check can set the message and leave the parser in one
        // statement.
        auto fail = [&](const std::string& why) {
            error = escape_text(label, 200) + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        ScriptEvent e;
        e.line = number;
        if (!to_double(w[0], e.time) || e.time < 0.0) {
            return fail("the time " + quote_text(w[0]) + " is not a number of seconds of 0 or more");
        }
        if (w.size() < 2) {
            return fail("an action is missing after the time");
        }
        const std::string& action = w[1];
        // Names reach messages and the trace: keep them printable and short.
        auto plain_name = [&](const std::string& name) {
            return name.size() <= k_max_name_bytes && escape_text(name) == name;
        };
        // The time and the action take the first two words, so a line with two arguments has
        // w.size() == 4.
        auto need = [&](std::size_t args) { return w.size() == args + 2; };
        // Reads w[2] and w[3] unchecked, so call it after need() has confirmed the count; the
        // conditions below rely on || stopping early. The outputs are written once both numbers
        // have passed.
        auto point = [&](double& x, double& y, bool fraction) {
            double a = 0.0;
            double b = 0.0;
            if (!to_double(w[2], a) || !to_double(w[3], b)) {
                return false;
            }
            if (fraction && (a < 0.0 || a > 1.0 || b < 0.0 || b > 1.0)) {
                return false;
            }
            x = a;
            y = b;
            return true;
        };
        if (action == "down" || action == "up" || action == "move") {
            // A recording adds the finger: 0 and up are touches, -1 (the default) is the mouse.
            if ((!need(2) && !need(3)) || !point(e.x, e.y, true) ||
                (need(3) && (!to_int(w[4], e.pointer) || e.pointer < -1 || e.pointer > 63))) {
                return fail(quote_text(action) +
                            " needs X Y, fractions of the screen from 0 to 1, and may name a finger "
                            "from 0 to 63");
            }
            e.kind = action == "down" ? ScriptEvent::Kind::Down
                     : action == "up" ? ScriptEvent::Kind::Up
                                      : ScriptEvent::Kind::Move;
        } else if (action == "tap") {
            if (!need(2) || !point(e.x, e.y, true)) {
                return fail(quote_text(action) + " needs X Y, fractions of the screen from 0 to 1");
            }
            e.kind = ScriptEvent::Kind::Tap;
        } else if (action == "stick") {
            // Both axes may be negative, so point() skips its range check from 0 to 1 and the
            // range is tested here.
            if (!need(2) || !point(e.x, e.y, false) || std::abs(e.x) > 1.0 || std::abs(e.y) > 1.0) {
                return fail("\"stick\" needs H V, each from -1 to 1");
            }
            e.kind = ScriptEvent::Kind::Stick;
        } else if (action == "key") {
            // A few key names have a space in them ("ac back"): every word up to down|up is the name.
            if (w.size() < 4 || (w.back() != "down" && w.back() != "up")) {
                return fail("\"key\" needs NAME down|up");
            }
            e.kind = ScriptEvent::Kind::Key;
            e.name = w[2];
            // Joins the words between the action and the last one. "0 key ac back down" has five
            // words: i = 3 adds " back", and i = 4 is the last word, so the loop ends with "ac
            // back". A run of spaces in the name shrinks to one.
            for (std::size_t i = 3; i + 1 < w.size(); ++i) {
                e.name += " " + w[i];
            }
            if (!plain_name(e.name)) {
                return fail("the key name " + quote_text(e.name) +
                            " holds control characters or is over 64 bytes");
            }
            // Key names are folded to lower case, so "Escape" and "escape" in a script give the
            // same event.
            std::transform(e.name.begin(), e.name.end(), e.name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            e.down = w.back() == "down";
        } else if (action == "button") {
            if (!need(2) || !to_int(w[2], e.button) || e.button < 1 || e.button > 2 ||
                (w[3] != "down" && w[3] != "up")) {
                return fail("\"button\" needs 1 (secondary) or 2 (middle) and down|up");
            }
            e.kind = ScriptEvent::Kind::Button;
            e.down = w[3] == "down";
        } else if (action == "screen") {
            double width = 0.0;
            double height = 0.0;
            // The lower bound of 1 keeps a zero size, on which no fraction could be placed, out of
            // the engine.
            if (!need(2) || !to_double(w[2], width) || !to_double(w[3], height) || width < 1.0 ||
                height < 1.0 || width > 16384.0 || height > 16384.0) {
                return fail("\"screen\" needs WIDTH HEIGHT in pixels, from 1 to 16384");
            }
            e.kind = ScriptEvent::Kind::Screen;
            e.x = width;
            e.y = height;
        } else if (action == "scene") {
            if (!need(1) || !to_int(w[2], e.number) || e.number < 0) {
                return fail("\"scene\" needs a scene number of 0 or more");
            }
            e.kind = ScriptEvent::Kind::Scene;
        } else if (action == "debug-keys") {
            if (!need(1) || (w[2] != "0" && w[2] != "1")) {
                return fail("\"debug-keys\" needs 0 or 1");
            }
            e.kind = ScriptEvent::Kind::DebugKeys;
            e.number = w[2] == "1" ? 1 : 0;
        } else if (action == "event-times") {
            if (!need(1) || w[2] != "1") {
                return fail("\"event-times\" needs 1");
            }
            e.kind = ScriptEvent::Kind::EventTimes;
        } else if (action == "store-int") {
            if (!need(2) || !to_int(w[3], e.number)) {
                return fail("\"store-int\" needs KEY and a 32-bit whole number");
            }
            e.kind = ScriptEvent::Kind::StoreInt;
            e.name = w[2];
        } else if (action == "store-text") {
            // An empty text is written as no word at all.
            if ((!need(1) && !need(2)) || (need(2) && !unescape_script_text(w[3], e.text))) {
                return fail("\"store-text\" needs KEY and the text with %XX escapes");
            }
            e.kind = ScriptEvent::Kind::StoreText;
            e.name = w[2];
        } else if (action == "press") {
            if (!need(1)) {
                return fail("\"press\" needs the NAME of a user-interface element");
            }
            // The name is a single word, so an element with a space in its name cannot be pressed
            // from a script.
            if (!plain_name(w[2])) {
                return fail("the element name " + quote_text(w[2]) +
                            " holds control characters or is over 64 bytes");
            }
            e.kind = ScriptEvent::Kind::Press;
            e.name = w[2];
        } else if (action == "rclick" || action == "pause" || action == "resume") {
            if (!need(0)) {
                return fail(quote_text(action) + " takes no arguments");
            }
            e.kind = action == "rclick"  ? ScriptEvent::Kind::RClick
                     : action == "pause" ? ScriptEvent::Kind::Pause
                                         : ScriptEvent::Kind::Resume;
        } else if (action == "seed") {
            std::uint64_t seed = 0;
            // With a wrong word count w[2] may not exist, so w[0] stands in to keep the reference
            // valid; the need(1) test below then refuses the line whatever it parsed to.
            const std::string& digits = need(1) ? w[2] : w[0];
            // Parsed as unsigned 64 bits: a minus sign or a value past that range is an error and
            // does not wrap.
            auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
            if (!need(1) || ec != std::errc{} || ptr != digits.data() + digits.size()) {
                return fail("\"seed\" needs a whole number of 0 or more");
            }
            e.kind = ScriptEvent::Kind::Seed;
            e.seed = seed;
        } else if (action == "frame") {
            if (!need(1) || !to_double(w[2], e.duration) || e.duration < 0.0 || e.duration > 1.0) {
                return fail("\"frame\" needs the frame's length in seconds, from 0 to 1");
            }
            // A recording is held to the longest run the command line allows.
            frames_end += e.duration;
            // Summed over the lines seen so far, so the message names the line whose frame crosses
            // the limit.
            if (frames_end > k_max_seconds) {
                return fail("the recorded frames last past 86400 seconds, the longest run");
            }
            e.kind = ScriptEvent::Kind::Frame;
        } else {
            return fail("unknown action " + quote_text(action));
        }
        sink(std::move(e));
    }
    return true;
}

}  // namespace

std::optional<std::vector<ScriptEvent>> parse_input_script(std::string_view text, const std::string& label,
                                                           std::string& error) {
    std::vector<ScriptEvent> events;
    if (!parse_script_lines(text, label, error, [&](ScriptEvent&& e) { events.push_back(std::move(e)); })) {
        return std::nullopt;
    }
    // Lines may stand in any time order. The stable sort keeps lines of equal time as written, so
    // a down and an up at the same moment do not swap.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    return events;
}

std::optional<std::vector<ScriptEvent>> parse_input_script(std::istream& in, const std::string& label,
                                                           std::string& error) {
    // Reads to the end before parsing, since the parser works on views into one block of text.
    std::string text{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) {
        error = quote_text(label) + ": cannot be read";
        return std::nullopt;
    }
    return parse_input_script(std::string_view(text), label, error);
}

// Takes events in any order of time, since finish sorts them; events of equal time keep their
// order in the vector.
ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> events, std::string label) : m_label(std::move(label)) {
    for (ScriptEvent& e : events) {
        take(std::move(e));
    }
    finish();
}

std::unique_ptr<ScriptPlayer> ScriptPlayer::parse(std::string_view text, std::string label,
                                                  std::string& error) {
    // The constructor is private, so make_unique could not call it.
    auto player = std::unique_ptr<ScriptPlayer>(new ScriptPlayer(std::move(label)));
    // A line gives at most one event, so newlines plus one is an upper bound and the vector does
    // not grow while parsing. finish gives back the surplus.
    player->m_events.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    // Events go straight into the player, frames as their lengths alone: a long recording costs
    // a few bytes a frame and is never held twice.
    if (!parse_script_lines(text, player->m_label, error,
                            [&](ScriptEvent&& e) { player->take(std::move(e)); })) {
        return nullptr;
    }
    player->finish();
    return player;
}

// Called once per event, before finish. Of repeated seed, scene or debug-keys lines the last one
// taken wins, while store lines pile up in order.
void ScriptPlayer::take(ScriptEvent&& e) {
    // Seed and frame lines steer the runner; they are not input.
    switch (e.kind) {
        case ScriptEvent::Kind::Seed:
            m_seed = e.seed;
            break;
        case ScriptEvent::Kind::Frame:
            m_frame_lines.push_back(FrameLine{e.time, e.line, e.duration});
            break;
        case ScriptEvent::Kind::Scene:
            m_scene = e.number;
            break;
        case ScriptEvent::Kind::DebugKeys:
            m_debug_keys = e.number != 0;
            break;
        case ScriptEvent::Kind::EventTimes:
            m_event_times = true;
            break;
        case ScriptEvent::Kind::StoreInt:
        case ScriptEvent::Kind::StoreText:
            m_store.push_back(std::move(e));
            break;
        default: {
            PlayEvent p;
            p.time = e.time;
            p.x = e.x;
            p.y = e.y;
            p.line = e.line;
            p.kind = e.kind;
            // A parsed script has fingers from -1 to 63 and buttons from 0 to 2, so both fit in
            // eight bits.
            p.pointer = static_cast<std::int8_t>(e.pointer);
            p.button = static_cast<std::int8_t>(e.button);
            p.down = e.down;
            if (!e.name.empty()) {
                // Few names, many lines: each is kept once.
                const auto [it, added] =
                    m_name_index.try_emplace(e.name, static_cast<std::uint32_t>(m_names.size()));
                if (added) {
                    m_names.push_back(e.name);
                }
                p.name = it->second;
            }
            m_events.push_back(p);
            break;
        }
    }
}

void ScriptPlayer::finish() {
    // Events run in time order, lines of one time in the order written. The input of a recording
    // belongs to the frame line before it, whatever the frames' lengths (a frame may take no time
    // at all).
    auto before = [](double time_a, int line_a, double time_b, int line_b) {
        return time_a < time_b || (time_a == time_b && line_a < line_b);
    };
    std::stable_sort(m_events.begin(), m_events.end(),
                     [](const PlayEvent& a, const PlayEvent& b) { return a.time < b.time; });
    // The slack of twice the size plus 64 avoids a reallocation where little would be gained.
    if (m_events.capacity() > 2 * m_events.size() + 64) {
        m_events.shrink_to_fit();  // a recording of frames: the room kept for its lines is not needed
    }
    m_name_index.clear();
    std::stable_sort(m_frame_lines.begin(), m_frame_lines.end(),
                     [](const FrameLine& a, const FrameLine& b) { return a.time < b.time; });
    m_frames.reserve(m_frame_lines.size());
    for (const FrameLine& f : m_frame_lines) {
        m_frames.push_back(f.duration);
    }
    m_event_frame.reserve(m_events.size());
    std::size_t frame = 0;
    for (const PlayEvent& e : m_events) {
        while (frame < m_frame_lines.size() &&
               before(m_frame_lines[frame].time, m_frame_lines[frame].line, e.time, e.line)) {
            ++frame;
        }
        // An event before the first frame line goes to frame 0, so that the subtraction does not
        // wrap.
        m_event_frame.push_back(static_cast<std::uint32_t>(frame == 0 ? 0 : frame - 1));
    }
    // Swapping with an empty vector frees the memory, which clear() would keep.
    std::vector<FrameLine>().swap(m_frame_lines);
}

// Call once per frame, before the engine runs it: with frame lines, the count of calls alone
// decides which events are due and frame_end_time is not used. On false the failed event has been
// passed and the later ones of this frame have not been fed.
bool ScriptPlayer::feed(Engine& engine, double frame_end_time, std::string& error) {
    Input& input = engine.input();
    // Releases held over from the last call go in first, so a tap ends before any new press of
    // this frame begins.
    for (auto& p : m_pending) {
        input.push(std::move(p));
    }
    m_pending.clear();
    const std::size_t frame = m_frames_fed++;
    auto due = [&](std::size_t k) {
        // The small allowance keeps an event on the frame's end from slipping to the next frame
        // when summed frame times fall just short of it. With frame lines, times are not compared
        // at all, so rounding cannot move an event to another frame.
        return m_frames.empty() ? m_events[k].time <= frame_end_time + 1e-9 : m_event_frame[k] <= frame;
    };
    while (m_next < m_events.size() && due(m_next)) {
        const PlayEvent& e = m_events[m_next++];
        // Asked for again for each event, since a screen line handled earlier in this loop may
        // have changed it.
        const Vec2 screen = engine.screen_size();
        InputEvent ie;
        // Left without a time when a recording does not vouch for its event times.
        if (event_times()) {
            ie.time = e.time;
        }
        // Filled in for all kinds, but x and y are screen fractions just for the pointer ones:
        // stick and screen lines keep other values there, and the mouse buttons set their own
        // position below.
        ie.pointer = e.pointer;
        ie.position = Vec2{static_cast<float>(e.x * static_cast<double>(screen.x)),
                           static_cast<float>(e.y * static_cast<double>(screen.y))};
        switch (e.kind) {
            case ScriptEvent::Kind::Down:
                ie.kind = InputEvent::Kind::PointerDown;
                input.push(ie);
                break;
            case ScriptEvent::Kind::Up:
                ie.kind = InputEvent::Kind::PointerUp;
                input.push(ie);
                break;
            case ScriptEvent::Kind::Move:
                ie.kind = InputEvent::Kind::PointerMove;
                input.push(ie);
                break;
            case ScriptEvent::Kind::Tap:
                ie.kind = InputEvent::Kind::PointerDown;
                input.push(ie);
                // The lift comes at the start of the next frame.
                ie.kind = InputEvent::Kind::PointerUp;
                // The time belongs to the press in this frame and would be stale in the next.
                // While the release waits, finished() stays false, so a tap on the last line still
                // gets its lift.
                ie.time.reset();
                m_pending.push_back(ie);
                break;
            case ScriptEvent::Kind::Key:
                ie.kind = InputEvent::Kind::Key;
                ie.key = m_names[e.name];
                ie.down = e.down;
                input.push(ie);
                break;
            case ScriptEvent::Kind::Stick:
                ie.kind = InputEvent::Kind::Stick;
                ie.stick = Vec2{static_cast<float>(e.x), static_cast<float>(e.y)};
                input.push(ie);
                break;
            case ScriptEvent::Kind::RClick:
                ie.kind = InputEvent::Kind::MouseButton;
                ie.button = 1;
                ie.down = true;
                // The line carries no point, so the click lands where the mouse was last known to
                // be.
                ie.position = input.mouse_position();
                input.push(ie);
                ie.down = false;
                ie.time.reset();
                m_pending.push_back(ie);
                break;
            case ScriptEvent::Kind::Button:
                ie.kind = InputEvent::Kind::MouseButton;
                ie.button = e.button;
                ie.down = e.down;
                ie.position = input.mouse_position();
                input.push(ie);
                break;
            // Screen, pause and resume act on the engine right here and do not join the input
            // queue.
            case ScriptEvent::Kind::Screen:
                engine.set_screen_size(Vec2{static_cast<float>(e.x), static_cast<float>(e.y)});
                break;
            case ScriptEvent::Kind::Pause:
                engine.set_paused(true);
                break;
            case ScriptEvent::Kind::Resume:
                engine.set_paused(false);
                break;
            // take keeps these kinds out of m_events. They are listed in place of a default so
            // that the compiler can warn when a new kind is not handled.
            case ScriptEvent::Kind::Seed:
            case ScriptEvent::Kind::Frame:
            case ScriptEvent::Kind::StoreInt:
            case ScriptEvent::Kind::StoreText:
            case ScriptEvent::Kind::Scene:
            case ScriptEvent::Kind::DebugKeys:
            case ScriptEvent::Kind::EventTimes:
                break;
            // Goes straight to the user interface by name, and is the one kind that can fail here;
            // the message carries the script line so that it reads like a parse error.
            case ScriptEvent::Kind::Press: {
                std::string why;
                if (!engine.system<UiSystem>().press(m_names[e.name], why, ie.time)) {
                    error = escape_text(m_label, 200) + ":" + std::to_string(e.line) + ": " + why;
                    return false;
                }
                break;
            }
        }
    }
    return true;
}

}  // namespace pp
