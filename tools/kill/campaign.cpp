/*
 * Runs the game as a child process many times, kills it around the syncs of its SQLite settings
 * store and compares what stays on disk with states recorded in one undisturbed run. The preloaded
 * shim, steered by PP_KILL_* variables, does the numbered kills and the snapshots inside the
 * child, while kills at random moments come from run_game. The reference run has to come first,
 * because its states and its duration set the range of every later kill. A failed check is counted
 * and the campaign goes on; only a failed reference run ends it early.
 */
#include "tools/kill/campaign.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace pp::kill {

namespace {

namespace fs = std::filesystem;

// Every key the first launch writes; a store holding "firsttime" must hold them all.
const char* const k_first_run_keys[] = {
    "count", "coin",  "level", "playerCounter", "live",  "firsttime", "pourcentage", "activSkin", "skin0",
    "skin1", "skin2", "skin3", "skin4",         "skin5", "skin6",     "skin7",       "skin8"};

struct Outcome {
    bool killed = false;  // by SIGKILL
    int status = -1;      // the exit status otherwise
    std::string err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs the game in `data` with `env` added; with `kill_after` > 0 it is killed once that many
// seconds have passed (if it is still running).
Outcome run_game(const CampaignOptions& o, const fs::path& data, const std::vector<std::string>& env,
                 double kill_after = 0.0) {
    // Kept beside the data folder, not in it, so the game finds only its own files there. A later
    // run on the same folder overwrites it.
    const fs::path err_path = data.parent_path() / "stderr.txt";
    std::vector<std::string> args = {o.binary};
    args.insert(args.end(), o.game_args.begin(), o.game_args.end());
    args.insert(args.end(), {"--data", data.string()});
    // These pointers reach into the strings of `args`, so `args` must be complete before the first
    // one is taken.
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> env_copy = env;
    const pid_t pid = fork();
    if (pid == 0) {
        // Set in the child only: neither this process nor the relaunch in check() inherits the
        // shim. The split is at the first '=', so a value may hold more of them.
        for (const std::string& kv : env_copy) {
            const auto eq = kv.find('=');
            setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
        }
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen(err_path.c_str(), "w", stderr)) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        // Reached only when execv fails; the caller then sees a plain exit with status 127, not a
        // kill.
        _exit(127);
    }
    int status = 0;
    if (kill_after > 0.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kill_after);
        // WNOHANG makes waitpid return 0 while the child still runs, so a run that ends by itself
        // leaves the loop at once with its status already collected.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= end) {
                ::kill(pid, SIGKILL);
                // The child has not been reaped yet, so `pid` still names it even if it exited
                // just before the kill. In that case its own exit status arrives here and `killed`
                // stays false.
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    } else {
        waitpid(pid, &status, 0);
    }
    Outcome out;
    out.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    // A death by signal becomes 128 plus its number, as in a shell: signal 11 gives 139. That is
    // never 0, so a crash cannot pass for a good exit.
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    out.err = slurp(err_path);
    return out;
}

// Drops the type word for reading: "int 5" prints as 5. An int 1 and a text 1 therefore look alike
// in a message, though the comparison tells them apart.
std::string describe(const StoreState& s) {
    std::string out = "{";
    for (const auto& [k, v] : s) {
        out += (out.size() > 1 ? ", " : "") + k + "=" + v.substr(v.find(' ') + 1);
    }
    return out + "}";
}

// The sync count a log written by the shim reached.
long last_sync(const fs::path& log) {
    // A missing or empty log gives 0, which is also the index of the empty state before any sync.
    std::ifstream in(log);
    long last = 0;
    for (long k; in >> k;) {
        last = k;
    }
    return last;
}

// Good for one run() only: the states and counters add up and are never reset. It keeps a
// reference to the options, which must outlive it.
class Campaign {
  public:
    Campaign(const CampaignOptions& o, std::FILE* out) : m_o(o), m_out(out) {}

    int run() {
        m_root = m_o.work_dir.empty() ? make_temp() : fs::path(m_o.work_dir);
        fs::create_directories(m_root);
        if (!reference()) {
            return m_failures + 1;
        }
        // With three syncs m_states has four entries, so k goes from 1 to 3 and six runs are
        // killed.
        for (long k = 1; k <= static_cast<long>(m_states.size()) - 1; ++k) {
            for (const char* when : {"before", "after"}) {
                const fs::path data = fresh("at-" + std::to_string(k) + "-" + when);
                const Outcome r = run_game(m_o, data,
                                           {"LD_PRELOAD=" + m_o.shim, "PP_KILL_AT=" + std::to_string(k),
                                            std::string("PP_KILL_WHEN=") + when});
                const std::string label = std::string("kill ") + when + " sync " + std::to_string(k);
                // The run ended before its sync k, so its syncs no longer line up with the
                // recorded states and there is nothing to compare.
                if (!r.killed) {
                    fail(label + ": the run was not killed (exit " + std::to_string(r.status) +
                         "): the game's writes differ from the reference run");
                    continue;
                }
                ++m_kills;
                const bool before = when[0] == 'b';
                // Killed before sync 3, the store may show state 2 or already state 3, since
                // SIGKILL does not discard what was written but not yet synced. Killed after sync
                // 3, only state 3 will do.
                check(label, data, before ? k - 1 : k, k);
            }
        }
        std::mt19937_64 rng(m_o.seed);
        std::uniform_real_distribution<double> moment(0.0, m_reference_seconds);
        int finished = 0;
        for (int i = 0; i < m_o.random_kills; ++i) {
            const fs::path data = fresh("random-" + std::to_string(i));
            const fs::path log = data.parent_path() / "syncs.txt";
            const double at = moment(rng);
            const Outcome r =
                run_game(m_o, data, {"LD_PRELOAD=" + m_o.shim, "PP_KILL_LOG=" + log.string()}, at);
            // The game was quicker than the drawn moment; this is counted apart, neither checked
            // nor failed.
            if (!r.killed) {
                ++finished;
                continue;
            }
            ++m_kills;
            const long done = last_sync(log);
            char label[64];
            std::snprintf(label, sizeof label, "kill at %.3f s (after sync %ld)", at, done);
            // The shim logs a sync only after it has returned, so the store may already be one
            // state ahead of the log.
            check(label, data, done, done + 1);
        }
        std::fprintf(m_out,
                     "%zu syncs of the store in the reference run; %d kills (%d random, %d ran to the end "
                     "first); %d failed checks\n",
                     m_states.size() - 1, m_kills, m_o.random_kills - finished, finished, m_failures);
        if (m_o.work_dir.empty()) {
            std::error_code ec;
            fs::remove_all(m_root, ec);
        }
        return m_failures;
    }

  private:
    static fs::path make_temp() {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char tmpl[] = "/tmp/pp-kill-XXXXXX";
        return mkdtemp(tmpl);
    }
    fs::path fresh(const std::string& name) {
        const fs::path dir = m_root / name;
        std::error_code ec;
        // Leftovers in a reused work folder would spoil a run: the shim appends to its log, and an
        // old store would not be a first launch.
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        return dir / "data";
    }
    void fail(const std::string& line) {
        ++m_failures;
        std::fprintf(m_out, "FAILED %s\n", line.c_str());
    }

    // A run with a copy of the store after each sync: the state every kill is compared with.
    bool reference() {
        const fs::path data = fresh("reference");
        const fs::path snaps = data.parent_path() / "snapshots";
        // The shim creates only the numbered folder of each sync, so their parent must exist
        // before the run.
        fs::create_directories(snaps);
        const auto start = std::chrono::steady_clock::now();
        const Outcome r = run_game(m_o, data,
                                   {"LD_PRELOAD=" + m_o.shim, "PP_KILL_SNAPSHOT=" + snaps.string(),
                                    "PP_KILL_STORE=" + (data / "settings.sqlite3").string()});
        m_reference_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (r.status != 0) {
            fail("the reference run ended with status " + std::to_string(r.status) + ": " +
                 r.err.substr(0, 300));
            return false;
        }
        // The empty state takes index 0, so that m_states[k] is the state after sync k.
        m_states.push_back({});
        for (long k = 1; fs::exists(snaps / std::to_string(k)); ++k) {
            StoreState s;
            std::string error;
            if (!read_store((snaps / std::to_string(k)).string(), s, error)) {
                fail("the store after sync " + std::to_string(k) + " of the reference run: " + error);
            }
            // Added even when the snapshot could not be read, or each later state would move down
            // one index.
            m_states.push_back(std::move(s));
        }
        if (m_states.size() < 2) {
            fail("the reference run wrote nothing to the store (is the shim preloaded?)");
            return false;
        }
        return true;
    }

    // What a kill left: the state of sync `low` or `high`, a clean open, and a relaunch that ends
    // with the whole first-run set.
    void check(const std::string& label, const fs::path& data, long low, long high) {
        StoreState left;
        std::string error;
        if (!read_store(data.string(), left, error)) {
            fail(label + ": the store it left is not sound: " + error);
            return;
        }
        const auto state = [&](long k) {
            // Clamped to the last state: with 7 syncs, a random kill after the last one asks for 7
            // and 8, and both give state 7.
            return m_states[static_cast<std::size_t>(
                std::min<long>(k, static_cast<long>(m_states.size()) - 1))];
        };
        // No return here, so the relaunch is still tried on a store with the wrong content.
        if (left != state(low) && left != state(high)) {
            fail(label + ": the store holds " + describe(left) + ", the last acknowledged state is " +
                 describe(state(low)));
        }
        const Outcome again = run_game(m_o, data, {});
        // A complaint about the settings store on stderr fails the check even when the game exits
        // with 0.
        if (again.status != 0 || again.err.find("settings store") != std::string::npos) {
            fail(label + ": the relaunch ended with status " + std::to_string(again.status) + ": " +
                 again.err.substr(0, 300));
            return;
        }
        StoreState after;
        if (!read_store(data.string(), after, error)) {
            fail(label + ": the store after the relaunch is not sound: " + error);
            return;
        }
        if (after.count("firsttime")) {
            for (const char* key : k_first_run_keys) {
                if (!after.count(key)) {
                    fail(label + ": after the relaunch the store has \"firsttime\" but no \"" + key + "\"");
                    break;
                }
            }
        }
    }

    const CampaignOptions& m_o;
    std::FILE* m_out;
    fs::path m_root;
    std::vector<StoreState> m_states;  // [k]: after sync k; [0]: before any
    double m_reference_seconds = 0.0;
    int m_kills = 0;
    int m_failures = 0;
};

}  // namespace

// A folder without a database is a sound, empty store. `error` is not cleared here and must come
// in empty, as any text in it counts as a failure below.
bool read_store(const std::string& folder, StoreState& state, std::string& error) {
    state.clear();
    const fs::path file = fs::path(folder) / "settings.sqlite3";
    if (!fs::exists(file)) {
        return true;
    }
    // A copy, so that the recovery of the log does not change what the next launch finds.
    char tmpl[] = "/tmp/pp-kill-read-XXXXXX";
    const fs::path scratch = mkdtemp(tmpl);
    std::error_code ec;
    fs::copy_file(file, scratch / "s.sqlite3", ec);
    // Committed writes may still be only in the log. SQLite finds it by name, so the copy must be
    // called like the copied database plus "-wal".
    if (fs::exists(file.string() + "-wal")) {
        fs::copy_file(file.string() + "-wal", scratch / "s.sqlite3-wal", ec);
    }
    sqlite3* db = nullptr;
    // Opened for writing because recovering the log may write, and without SQLITE_OPEN_CREATE, so
    // a failed copy shows up as an error and not as a new empty store.
    bool ok =
        sqlite3_open_v2((scratch / "s.sqlite3").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    auto query = [&](const char* sql, auto&& row) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db);
            return false;
        }
        int rc = 0;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            row(stmt);
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            error = sqlite3_errmsg(db);
        }
        return rc == SQLITE_DONE;
    };
    auto text = [](sqlite3_stmt* stmt, int column) {
        const unsigned char* t = sqlite3_column_text(stmt, column);
        return std::string(t ? reinterpret_cast<const char*>(t) : "");
    };
    bool has_table = false;
    // Damage comes back as ordinary rows while the query itself succeeds, so it is `error` that
    // carries the verdict out of the callback.
    ok = ok &&
         query("PRAGMA quick_check;",
               [&](sqlite3_stmt* stmt) {
                   if (text(stmt, 0) != "ok") {
                       error = "integrity check: " + text(stmt, 0);
                   }
               }) &&
         error.empty();
    // A kill can come before the table is made; such a store is sound and its state stays empty.
    ok = ok && query("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'settings';",
                     [&](sqlite3_stmt*) { has_table = true; });
    if (ok && has_table) {
        ok = query("SELECT key, int_value, text_value FROM settings;", [&](sqlite3_stmt* stmt) {
            // The type word keeps an int 1 from equalling a text 1. A row whose text_value is not
            // text is read from int_value: 5 becomes "int 5".
            state[text(stmt, 0)] = sqlite3_column_type(stmt, 2) == SQLITE_TEXT ? "text " + text(stmt, 2)
                                                                               : "int " + text(stmt, 1);
        });
    }
    if (!ok && error.empty()) {
        // The handle is null only when SQLite could not allocate it; after other failed opens it
        // holds the message and still has to be closed.
        error = db ? sqlite3_errmsg(db) : "out of memory";
    }
    sqlite3_close_v2(db);
    fs::remove_all(scratch, ec);
    return ok;
}

int run_campaign(const CampaignOptions& options, std::FILE* out) {
    return Campaign(options, out).run();
}

}  // namespace pp::kill
