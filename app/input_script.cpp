#include "app/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/core/log.h"
#include "engine/ui/ui_system.h"

namespace pp {

namespace {

bool to_double(const std::string& s, double& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && ptr == s.data() + s.size() && std::isfinite(out);
}

constexpr std::size_t k_max_name_bytes = 64;

std::string trim_comment(const std::string& line) {
    const auto hash = line.find('#');
    return hash == std::string::npos ? line : line.substr(0, hash);
}

}  // namespace

std::optional<std::vector<ScriptEvent>> parse_input_script(std::istream& in, const std::string& label,
                                                           std::string& error) {
    std::vector<ScriptEvent> events;
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::istringstream words(trim_comment(raw));
        std::vector<std::string> w;
        for (std::string word; words >> word;) {
            w.push_back(word);
        }
        if (w.empty()) {
            continue;
        }
        auto fail = [&](const std::string& why) {
            error = escape_text(label, 200) + ":" + std::to_string(number) + ": " + why;
            return std::nullopt;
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
        auto need = [&](std::size_t args) { return w.size() == args + 2; };
        auto point = [&](float& x, float& y, bool fraction) {
            double a = 0.0;
            double b = 0.0;
            if (!to_double(w[2], a) || !to_double(w[3], b)) {
                return false;
            }
            if (fraction && (a < 0.0 || a > 1.0 || b < 0.0 || b > 1.0)) {
                return false;
            }
            x = static_cast<float>(a);
            y = static_cast<float>(b);
            return true;
        };
        if (action == "down" || action == "up" || action == "move" || action == "tap") {
            if (!need(2) || !point(e.x, e.y, true)) {
                return fail(quote_text(action) + " needs X Y, fractions of the screen from 0 to 1");
            }
            e.kind = action == "down"   ? ScriptEvent::Kind::Down
                     : action == "up"   ? ScriptEvent::Kind::Up
                     : action == "move" ? ScriptEvent::Kind::Move
                                        : ScriptEvent::Kind::Tap;
        } else if (action == "stick") {
            if (!need(2) || !point(e.x, e.y, false) || std::abs(e.x) > 1.0f || std::abs(e.y) > 1.0f) {
                return fail("\"stick\" needs H V, each from -1 to 1");
            }
            e.kind = ScriptEvent::Kind::Stick;
        } else if (action == "key") {
            if (!need(2) || (w[3] != "down" && w[3] != "up")) {
                return fail("\"key\" needs NAME down|up");
            }
            if (!plain_name(w[2])) {
                return fail("the key name " + quote_text(w[2]) +
                            " holds control characters or is over 64 bytes");
            }
            e.kind = ScriptEvent::Kind::Key;
            e.name = w[2];
            std::transform(e.name.begin(), e.name.end(), e.name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            e.down = w[3] == "down";
        } else if (action == "press") {
            if (!need(1)) {
                return fail("\"press\" needs the NAME of a user-interface element");
            }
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
        } else {
            return fail("unknown action " + quote_text(action));
        }
        events.push_back(std::move(e));
    }
    if (in.bad()) {
        error = quote_text(label) + ": cannot be read";
        return std::nullopt;
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    return events;
}

bool ScriptPlayer::feed(Engine& engine, double frame_end_time, std::string& error) {
    Input& input = engine.input();
    for (auto& p : m_pending) {
        input.push(std::move(p));
    }
    m_pending.clear();
    const Vec2 screen = engine.screen_size();
    while (m_next < m_events.size() && m_events[m_next].time <= frame_end_time + 1e-9) {
        const ScriptEvent& e = m_events[m_next++];
        InputEvent ie;
        ie.pointer = -1;
        ie.position = Vec2{e.x * screen.x, e.y * screen.y};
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
                ie.kind = InputEvent::Kind::PointerUp;
                m_pending.push_back(ie);
                break;
            case ScriptEvent::Kind::Key:
                ie.kind = InputEvent::Kind::Key;
                ie.key = e.name;
                ie.down = e.down;
                input.push(ie);
                break;
            case ScriptEvent::Kind::Stick:
                ie.kind = InputEvent::Kind::Stick;
                ie.stick = Vec2{e.x, e.y};
                input.push(ie);
                break;
            case ScriptEvent::Kind::RClick:
                ie.kind = InputEvent::Kind::MouseButton;
                ie.button = 1;
                ie.down = true;
                ie.position = input.mouse_position();
                input.push(ie);
                ie.down = false;
                m_pending.push_back(ie);
                break;
            case ScriptEvent::Kind::Pause:
                engine.set_paused(true);
                break;
            case ScriptEvent::Kind::Resume:
                engine.set_paused(false);
                break;
            case ScriptEvent::Kind::Press: {
                std::string why;
                if (!engine.system<UiSystem>().press(e.name, why)) {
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
