/*
 * Turns the command line's words into one Options value and holds the help text that describes
 * them. parse_options walks the arguments once, storing each option's value and checking its range
 * on the spot, and afterwards checks the combinations that involve more than one option. The first
 * problem ends the parse with a reason in error, so a caller gets either a set that passed every
 * check or nothing. Paths are only stored here; opening the files is left to the code that runs
 * the program.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/number_text.h"

namespace pp {

namespace {

// Ranges are left to the callers, since each option has its own limits.
bool parse_double(const std::string& s, double& out) {
    return parse_finite_double(s, out);
}

// Accepts a text only when the whole of it is one decimal number that fits T. std::from_chars
// skips no blanks and takes no leading plus sign, and an empty text is an error. Comparing ptr
// with end turns down trailing characters: "60x" reads as 60 and stops at the x, so it fails
// although out already holds 60.
template <class T>
bool parse_integer(const std::string& s, T& out) {
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc{} && ptr == end;
}

// Uses %g so that messages show 2.5 or 10 without trailing zeros; its six significant digits fit
// easily in the buffer.
std::string seconds_text(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

// Splits at the first equals sign, so the value may hold more of them: "a=b=c" gives key "a" and
// value "b=c". The value may be empty, the key may not, and on false neither output is changed.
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

// The text is a literal, so the pointer stays valid for the whole run and must not be freed. Its
// limits and defaults are written out by hand: a change to a range in parse_options or to a
// default in Options has to be made here too.
const char* usage_text() {
    return R"(usage: playground-peril [OPTION]...

Plays Playground Peril in a window, or runs it headless for tests and scripted play.

Options:
  --headless            run without a window, stepping a fixed frame time as fast as it can
  --scene N|NAME        start in this scene (number or name, see --list-scenes; default 0, the boot)
  --seconds S           stop after S simulated seconds (0 to 86400; headless default 10; a window
                        without it runs until closed)
  --fps F               frames per simulated second, 1 to 10000 (default 60)
  --seed K              seed of the run's random numbers (default: one is picked; --trace shows it
                        as "# seed K", so any run can be replayed with the same seed and script)
  --data DIR            folder of the settings store and other per-user files (default: the
                        per-user data folder; tests point this at a temporary folder)
  --config FILE         deployment settings, a JSON object of at most 1 MiB
                        (see services/deployment.example.json)
  --set KEY=INT         store a 32-bit integer setting before the first frame (repeatable)
  --set-string KEY=TEXT store a text setting before the first frame (repeatable)
  --input FILE          play the input script FILE (at most 16 MiB; format below), or a recording
  --record FILE         in a window, write the session's input at exit as a script that
                        --headless --input FILE plays back to the same run
  --trace               print every log line as "[SECONDS] text", errors as "[SECONDS] ERROR text",
                        and engine events as "[SECONDS] # scene N NAME", "# sound NAME PITCH",
                        "# seed K", from the first line of the start-up on
  --dump                print the loaded scenes' object trees as JSON at exit
  --dump-settings       print every stored setting as key=value at exit, sorted by key (control
                        characters and backslashes in keys and values escaped, so one per line)
  --list-scenes         print the scene list, "N NAME" a line, and exit
  --screenshot FILE.png draw in a window and save the frame at --at S as a PNG, then exit
  --at S                the simulated second of the screenshot (not after --seconds)
  --size WxH            window size in pixels, 64 to 8192 each (default 540x960)
  --debug-keys          turn on the debug keys (A resets, N raises the level; on when headless)
  --render-scale auto|R in a window, draw the 3D world at this share of the screen's size, 0.25
                        to 1 (default: chosen from the frame time, except on a software renderer
                        and for --screenshot, which draw at the full size; auto chooses it anyway)
  --frame-times FILE    in a window, write one line of timings per shown frame to FILE at exit
  -h, --help            print this help and exit

Input script (--input): one event a line, "TIME ACTION ARGS"; TIME is in simulated seconds,
events run in time order, "#" starts a comment, blank lines are skipped. X and Y are fractions of
the screen from 0 to 1, with the origin (0 0) at the bottom left and 1 1 at the top right.
  TIME down X Y         the pointer goes down         TIME up X Y     the pointer comes up
  TIME move X Y         the pointer moves             TIME tap X Y    down, then up a frame later
  TIME key NAME down|up a key ("a", "left", "space")  TIME stick H V  the on-screen stick, -1 to 1
  TIME press NAME       a tap at the centre of the user-interface element so named
  TIME rclick           the secondary button          TIME pause      TIME resume  the app's moments
A recording adds: "0 seed K", "0 scene N", "0 debug-keys 0|1", "0 store-int KEY N" and
"0 store-text KEY TEXT" (the store it started from, %XX escapes), "TIME frame S" (the next frame's
length), "TIME screen W H" (pixels), "TIME button 1|2 down|up", and a finger after down/up/move X Y.
Example:  0.5 press Okay
          1.0 stick 0 1
          4.0 stick 0 0

Exit status: 0 after a normal run; 1 when the window or the screenshot cannot be made; 2 on a bad
option, a bad or oversized input or config file, or a bad script line (the message names the line).
Errors and warnings always go to standard error.
)";
}

// Options may come in any order. Repeating one that takes a value replaces the earlier value,
// except for --set and --set-string, which collect their pairs.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like: in "--scene --trace" the second word
        // becomes the scene's name.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            // Moving i here keeps the loop from reading the value as an option of its own.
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
            // Lets start_program tell a request from the default: when this is false, a
            // recording's own setting applies, or else the keys are on just for headless runs.
            o.debug_keys_given = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad option elsewhere on the line is reported
            // instead of the help.
            o.help = true;
        } else if (a == "--scene") {
            if (!value(o.scene))
                return std::nullopt;
            // An empty name would otherwise pass for the option being left out, which means the
            // recording's scene or the boot scene.
            if (o.scene.empty()) {
                error = "--scene needs a scene number or name";
                return std::nullopt;
            }
        } else if (a == "--seconds") {
            if (!value(v))
                return std::nullopt;
            // The number lands in o before its range is checked; a refused one goes no further,
            // because o is dropped on return.
            if (!parse_double(v, o.seconds) || o.seconds < 0.0 || o.seconds > k_max_seconds) {
                error = "--seconds needs a number of seconds from 0 to 86400, not " + quote_text(v);
                return std::nullopt;
            }
            // The default of 10 seconds looks the same as a typed 10, so this flag records the
            // difference. A headless replay uses it to decide whether to stop with the recorded
            // frames or run on.
            o.seconds_given = true;
        } else if (a == "--fps") {
            if (!value(v))
                return std::nullopt;
            // The lower limit also keeps run_headless, which steps by 1.0 / fps, from dividing by
            // zero.
            if (!parse_integer(v, o.fps) || o.fps < 1 || o.fps > 10000) {
                error =
                    "--fps needs a whole number of frames per second from 1 to 10000, not " + quote_text(v);
                return std::nullopt;
            }
        } else if (a == "--seed") {
            if (!value(v))
                return std::nullopt;
            // An unsigned type makes "-1" a parse error. The result goes into an optional, so
            // --seed 0 stays distinct from no seed at all.
            std::uint64_t seed = 0;
            if (!parse_integer(v, seed)) {
                error = "--seed needs a whole number of 0 or more, not " + quote_text(v);
                return std::nullopt;
            }
            o.seed = seed;
        } else if (a == "--data") {
            if (!value(o.data_dir))
                return std::nullopt;
            // start_program reads an empty folder name as the per-user default, so an empty value
            // is refused here instead of quietly choosing that folder.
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
            // The number is parsed only after a successful split. "level=3" passes, while "level="
            // has no digits and "level=2147483648" is one too large for 32 bits, so both are
            // refused.
            if (!split_assignment(v, key, text) || !parse_integer(text, n)) {
                error = "--set needs KEY=INT with a 32-bit integer, not " + quote_text(v);
                return std::nullopt;
            }
            // Duplicate keys are kept in the order given, and start_program applies them in that
            // order, before the --set-string pairs.
            o.set_ints.emplace_back(key, n);
        } else if (a == "--set-string") {
            if (!value(v))
                return std::nullopt;
            std::string key;
            std::string text;
            if (!split_assignment(v, key, text)) {
                error = "--set-string needs KEY=TEXT, not " + quote_text(v);
                return std::nullopt;
            }
            o.set_strings.emplace_back(key, text);
        } else if (a == "--screenshot") {
            if (!value(o.screenshot))
                return std::nullopt;
        } else if (a == "--at") {
            if (!value(v))
                return std::nullopt;
            if (!parse_double(v, o.screenshot_at) || o.screenshot_at < 0.0 ||
                o.screenshot_at > k_max_seconds) {
                error = "--at needs a number of seconds from 0 to 86400, not " + quote_text(v);
                return std::nullopt;
            }
            o.screenshot_at_given = true;
        } else if (a == "--size") {
            if (!value(v))
                return std::nullopt;
            // "800x600" splits at index 3 into 800 and 600. The npos test must come first: without
            // it a plain "800" would be used for both halves and pass as 800 by 800.
            const auto x = v.find('x');
            if (x == std::string::npos || !parse_integer(v.substr(0, x), o.width) ||
                !parse_integer(v.substr(x + 1), o.height) || o.width < 64 || o.height < 64 ||
                o.width > 8192 || o.height > 8192) {
                error = "--size needs WIDTHxHEIGHT in pixels (64 to 8192), not " + quote_text(v);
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
                // Zero can stand for the automatic choice because a typed scale is at least 0.25.
                // Both fields are set in either branch, so the last --render-scale wins
                // completely.
                o.render_scale = 0.0f;
                o.render_scale_auto = true;
            } else if (parse_double(v, scale) && scale >= 0.25 && scale <= 1.0) {
                o.render_scale = static_cast<float>(scale);
                o.render_scale_auto = false;
            } else {
                error =
                    "--render-scale needs auto or a share of the screen from 0.25 to 1, not " + quote_text(v);
                return std::nullopt;
            }
        } else {
            error = "unknown option " + quote_text(a);
            return std::nullopt;
        }
    }
    // The checks between options wait until the loop is done, so that --at may come before or
    // after --screenshot.
    if (o.screenshot_at_given && o.screenshot.empty()) {
        error = "--at goes with --screenshot FILE.png";
        return std::nullopt;
    }
    // A scale of 0 without the auto flag means --render-scale was not given, so no separate flag
    // is needed to detect it.
    if (o.headless && (!o.frame_times.empty() || o.render_scale > 0.0f || o.render_scale_auto)) {
        error = "--frame-times and --render-scale are for a window: leave out --headless";
        return std::nullopt;
    }
    if (!o.screenshot.empty() && !o.screenshot_at_given) {
        error = "--screenshot needs --at S, the simulated second to capture";
        return std::nullopt;
    }
    // Only a typed --seconds limits the picture's time: --at 12 alone passes despite the default
    // of 10. Equal times pass too, as in --at 5 --seconds 5.
    if (!o.screenshot.empty() && o.seconds_given && o.screenshot_at > o.seconds) {
        error = "--at " + seconds_text(o.screenshot_at) + " comes after the end of the run at --seconds " +
                seconds_text(o.seconds) + ": no picture would be taken";
        return std::nullopt;
    }
    return o;
}

}  // namespace pp
