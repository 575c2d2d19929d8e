/*
 * Reads the soak options from the command line, hands them to run_soak and turns its count of
 * failures into the exit status. The options are checked before any game starts, and a wrong one
 * ends with status 2, to tell it from the 1 of a failed run. Without a --work folder it makes a
 * scratch one, which it deletes only if nothing failed.
 */
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/soak/soak.h"

namespace {

const char* k_usage =
    "usage: pp-soak --binary PATH [--seeds N] [--first-seed K] [--seconds S] [--scenes all|0,1,...]\n"
    "               [--work DIR] [--replay-check]\n"
    "Plays the game headless with random input on N seeds from each start scene (default all the\n"
    "binary lists) and reports every run that crashed, exited non-zero or tripped a sanitizer (and,\n"
    "with --replay-check, every seed whose replay differs), with the command that replays it; the\n"
    "error lines the game logged are listed. Ends with \"N passed, N failed\"; exit 1 when any run\n"
    "failed.\n";

// Takes the string only if the whole of it is a number: "12" passes, "12x" and "+12" do not.
template <class T>
bool number(const std::string& s, T& out) {
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && ptr == s.data() + s.size();
}

}  // namespace

int main(int argc, char** argv) {
    pp::soak::SoakOptions o;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Stays bound to the option when i moves on to its value, so the error message below names
        // the option.
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        bool ok = true;
        if (a == "--binary" && has_value) {
            o.binary = args[++i];
        } else if (a == "--seeds" && has_value) {
            ok = number(args[++i], o.seeds) && o.seeds > 0;
        } else if (a == "--first-seed" && has_value) {
            ok = number(args[++i], o.first_seed);
        } else if (a == "--seconds" && has_value) {
            // from_chars also reads "nan" and "inf" as floating-point values; the first comparison
            // refuses nan, the last one inf.
            ok = number(args[++i], o.seconds) && o.seconds > 0.0 && o.seconds <= 86400.0;
        } else if (a == "--scenes" && has_value) {
            o.scenes.clear();
            std::string list = args[++i];
            // For "0,3" the first round takes "0" up to the comma at 1, the second takes "3" from
            // 2 to the end at 3; start is then 4 and the loop stops.
            for (std::size_t start = 0; start <= list.size();) {
                const std::size_t comma = std::min(list.find(',', start), list.size());
                o.scenes.push_back(list.substr(start, comma - start));
                start = comma + 1;
            }
        } else if (a == "--work" && has_value) {
            o.work_dir = args[++i];
        } else if (a == "--replay-check") {
            o.replay_check = true;
        } else if (a == "--help" || a == "-h") {
            std::fputs(k_usage, stdout);
            return 0;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "pp-soak: bad option %s\n%s", a.c_str(), k_usage);
            return 2;
        }
    }
    if (o.binary.empty()) {
        std::fprintf(stderr, "pp-soak: --binary is needed\n%s", k_usage);
        return 2;
    }
    bool temporary = false;
    if (o.work_dir.empty()) {
        char tmpl[] = "/tmp/pp-soak-XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::perror("pp-soak: cannot make a scratch folder");
            return 2;
        }
        o.work_dir = tmpl;
        temporary = true;
    }
    const int failed = pp::soak::run_soak(o, stdout);
    // A failed run's script and output stay for the replay.
    if (temporary && failed == 0) {
        std::error_code ec;
        std::filesystem::remove_all(o.work_dir, ec);
    }
    return failed == 0 ? 0 : 1;
}
