#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace pp::kill {

// Kills the game around each durable write of its settings store and checks what the next launch
// finds. A reference run, with the preloaded shim copying the store after every sync, gives the
// state after each write. Then one run per sync is killed right before it and one right after
// it, and a few at random moments; the store each leaves must be the state of the last write
// that returned (or of the one under way, for a kill before its sync returned), must open
// without an error, and a relaunch must end with a whole first-run set.
struct CampaignOptions {
    std::string binary;                  // the game
    std::string shim;                    // the preloaded library (libpp_kill_shim.so)
    std::string work_dir;                // scratch folder (a temporary one when empty)
    std::vector<std::string> game_args;  // the run to kill, without --data
    int random_kills = 10;
    std::uint64_t seed = 1;  // of the random kill moments
};

// key -> "int N" or "text T"; a folder without a store is the empty state.
using StoreState = std::map<std::string, std::string>;

// Reads what the store in `folder` holds, as the next launch would, from a copy (the folder is
// left as it is). False with a reason when the copy is not a sound store.
bool read_store(const std::string& folder, StoreState& state, std::string& error);

// Runs the campaign; prints one line per failed check and a closing count on `out`. Returns the
// number of failed checks.
int run_campaign(const CampaignOptions& options, std::FILE* out);

}  // namespace pp::kill
