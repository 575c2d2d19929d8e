/*
 * Turns the command line into CampaignOptions and runs the campaign with its report on stdout.
 * Options are read from left to right up to "--", and what follows goes to the game unread. The
 * exit status is 0 when all checks passed, 1 when some failed and 2 for a bad command line.
 */
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/kill/campaign.h"

namespace {

const char* k_usage =
    "usage: pp-kill --binary PATH --shim PATH [--random N] [--seed K] [--work DIR] -- GAME-ARGS...\n"
    "Kills the game right before, right after and at random moments around each durable write of\n"
    "its settings store (GAME-ARGS is the run, without --data), and checks that the store each kill\n"
    "leaves is the last acknowledged state, opens without an error, and that a relaunch ends with a\n"
    "whole first-run set. Prints one line per failed check and a closing count; exit 1 on any.\n"
    "Example: pp-kill --binary build/default/app/playground-peril\n"
    "           --shim build/default/tools/kill/libpp_kill_shim.so -- --headless --seconds 10\n";

}  // namespace

int main(int argc, char** argv) {
    pp::kill::CampaignOptions o;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that comes last without its value matches no branch below and is refused as a
        // bad option.
        const bool has_value = i + 1 < args.size();
        bool ok = true;
        // Moves `i` on to the value and wants all of it to be a number: "10x" stops at the x and
        // is refused, as is one too large for the type.
        auto number = [&](auto& out) {
            const std::string& s = args[++i];
            const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
            return ec == std::errc{} && ptr == s.data() + s.size();
        };
        if (a == "--binary" && has_value) {
            o.binary = args[++i];
        } else if (a == "--shim" && has_value) {
            o.shim = args[++i];
        } else if (a == "--work" && has_value) {
            o.work_dir = args[++i];
        } else if (a == "--random" && has_value) {
            ok = number(o.random_kills) && o.random_kills >= 0;
        } else if (a == "--seed" && has_value) {
            ok = number(o.seed);
        } else if (a == "--") {
            o.game_args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        } else if (a == "--help" || a == "-h") {
            std::fputs(k_usage, stdout);
            return 0;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "pp-kill: bad option %s\n%s", a.c_str(), k_usage);
            return 2;
        }
    }
    if (o.binary.empty() || o.shim.empty() || o.game_args.empty()) {
        std::fprintf(stderr, "pp-kill: --binary, --shim and the game's arguments after -- are needed\n%s",
                     k_usage);
        return 2;
    }
    // The count is not returned itself, since an exit status keeps only 8 bits and 256 failures
    // would read as 0.
    return pp::kill::run_campaign(o, stdout) == 0 ? 0 : 1;
}
