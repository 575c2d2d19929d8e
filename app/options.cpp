#include "app/options.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace pp {

namespace {

bool parse_double(const std::string& s, double& out) {
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc{} && ptr == end && std::isfinite(out);
}

template <class T>
bool parse_integer(const std::string& s, T& out) {
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc{} && ptr == end;
}

bool split_assignment(const std::string& s, std::string& key, std::string& value) {
    const auto eq = s.find('=');
    if (eq == std::string::npos || eq == 0) {
        return false;
    }
    key = s.substr(0, eq);
    value = s.substr(eq + 1);
    return true;
}

}  // namespace

const char* usage_text() {
    return "usage: playground-peril [--headless] [--scene N|NAME] [--seconds S] [--fps F] [--seed K]\n"
           "                        [--data DIR] [--config FILE] [--set KEY=INT] [--set-string KEY=TEXT]\n"
           "                        [--input FILE] [--trace] [--dump] [--dump-settings] [--list-scenes]\n"
           "                        [--screenshot FILE.png --at S] [--size WxH] [--debug-keys]\n"
           "                        [--render-scale auto|0.25..1] [--frame-times FILE]\n"
           "                        [--record FILE]  (a window session's input, for --headless --input)\n";
}

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a == "--dump") {
            o.dump = true;
        } else if (a == "--dump-settings") {
            o.dump_settings = true;
        } else if (a == "--list-scenes") {
            o.list_scenes = true;
        } else if (a == "--debug-keys") {
            o.debug_keys = true;
            o.debug_keys_given = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--scene") {
            if (!value(o.scene))
                return std::nullopt;
            if (o.scene.empty()) {
                error = "--scene needs a scene number or name";
                return std::nullopt;
            }
        } else if (a == "--seconds") {
            if (!value(v))
                return std::nullopt;
            if (!parse_double(v, o.seconds) || o.seconds < 0.0) {
                error = "--seconds needs a number of seconds of 0 or more, not \"" + v + "\"";
                return std::nullopt;
            }
            o.seconds_given = true;
        } else if (a == "--fps") {
            if (!value(v))
                return std::nullopt;
            if (!parse_integer(v, o.fps) || o.fps < 1 || o.fps > 10000) {
                error = "--fps needs a whole number of frames per second from 1 to 10000, not \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            if (!value(v))
                return std::nullopt;
            std::uint64_t seed = 0;
            if (!parse_integer(v, seed)) {
                error = "--seed needs a whole number of 0 or more, not \"" + v + "\"";
                return std::nullopt;
            }
            o.seed = seed;
        } else if (a == "--data") {
            if (!value(o.data_dir))
                return std::nullopt;
            if (o.data_dir.empty()) {
                error = "--data needs a folder";
                return std::nullopt;
            }
        } else if (a == "--config") {
            if (!value(o.config_file))
                return std::nullopt;
        } else if (a == "--input") {
            if (!value(o.input_file))
                return std::nullopt;
        } else if (a == "--record") {
            if (!value(o.record_file))
                return std::nullopt;
        } else if (a == "--set") {
            if (!value(v))
                return std::nullopt;
            std::string key;
            std::string text;
            std::int32_t n = 0;
            if (!split_assignment(v, key, text) || !parse_integer(text, n)) {
                error = "--set needs KEY=INT with a 32-bit integer, not \"" + v + "\"";
                return std::nullopt;
            }
            o.set_ints.emplace_back(key, n);
        } else if (a == "--set-string") {
            if (!value(v))
                return std::nullopt;
            std::string key;
            std::string text;
            if (!split_assignment(v, key, text)) {
                error = "--set-string needs KEY=TEXT, not \"" + v + "\"";
                return std::nullopt;
            }
            o.set_strings.emplace_back(key, text);
        } else if (a == "--screenshot") {
            if (!value(o.screenshot))
                return std::nullopt;
        } else if (a == "--at") {
            if (!value(v))
                return std::nullopt;
            if (!parse_double(v, o.screenshot_at) || o.screenshot_at < 0.0) {
                error = "--at needs a number of seconds of 0 or more, not \"" + v + "\"";
                return std::nullopt;
            }
            o.screenshot_at_given = true;
        } else if (a == "--size") {
            if (!value(v))
                return std::nullopt;
            const auto x = v.find('x');
            if (x == std::string::npos || !parse_integer(v.substr(0, x), o.width) ||
                !parse_integer(v.substr(x + 1), o.height) || o.width < 64 || o.height < 64 ||
                o.width > 8192 || o.height > 8192) {
                error = "--size needs WIDTHxHEIGHT in pixels (64 to 8192), not \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--frame-times") {
            if (!value(o.frame_times))
                return std::nullopt;
        } else if (a == "--render-scale") {
            if (!value(v))
                return std::nullopt;
            double scale = 0.0;
            if (v == "auto") {
                o.render_scale = 0.0f;
                o.render_scale_auto = true;
            } else if (parse_double(v, scale) && scale >= 0.25 && scale <= 1.0) {
                o.render_scale = static_cast<float>(scale);
                o.render_scale_auto = false;
            } else {
                error =
                    "--render-scale needs auto or a share of the screen from 0.25 to 1, not \"" + v + "\"";
                return std::nullopt;
            }
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    if (o.screenshot_at_given && o.screenshot.empty()) {
        error = "--at goes with --screenshot FILE.png";
        return std::nullopt;
    }
    if (o.headless && (!o.frame_times.empty() || o.render_scale > 0.0f || o.render_scale_auto)) {
        error = "--frame-times and --render-scale are for a window: leave out --headless";
        return std::nullopt;
    }
    if (!o.screenshot.empty() && !o.screenshot_at_given) {
        error = "--screenshot needs --at S, the simulated second to capture";
        return std::nullopt;
    }
    return o;
}

}  // namespace pp
