// Preloaded into the game by pp-kill: counts the syncs of the settings store's files and, when
// told, kills the process right before or right after one of them, records each sync that
// returned, or copies the store's files after each one (the states a kill may leave).

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using SyncFn = int (*)(int);

std::atomic<long> g_syncs{0};

const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// Only the store's files count: the database, its log, and the one being made.
bool is_store_file(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) {
        return false;
    }
    target[n] = '\0';
    const char* match = env("PP_KILL_MATCH");
    return std::strstr(target, match ? match : "settings.sqlite3") != nullptr;
}

void copy_file(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    char buf[65536];
    for (ssize_t n; out >= 0 && (n = ::read(in, buf, sizeof buf)) > 0;) {
        if (::write(out, buf, static_cast<std::size_t>(n)) != n) {
            break;
        }
    }
    if (out >= 0) {
        ::close(out);
    }
    ::close(in);
}

// What the store's folder holds after sync `k`: the database and its log, as a crash would leave them.
void snapshot(long k) {
    const char* dir = env("PP_KILL_SNAPSHOT");
    const char* store = env("PP_KILL_STORE");
    if (!dir || !store) {
        return;
    }
    const std::string into = std::string(dir) + "/" + std::to_string(k);
    ::mkdir(into.c_str(), 0755);
    copy_file(store, into + "/settings.sqlite3");
    copy_file(std::string(store) + "-wal", into + "/settings.sqlite3-wal");
}

void note(long k) {
    if (const char* log = env("PP_KILL_LOG")) {
        const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const std::string line = std::to_string(k) + "\n";
            [[maybe_unused]] const ssize_t n = ::write(fd, line.data(), line.size());
            ::close(fd);
        }
    }
}

int around(const char* name, int fd) {
    static SyncFn real_fsync = reinterpret_cast<SyncFn>(dlsym(RTLD_NEXT, "fsync"));
    static SyncFn real_fdatasync = reinterpret_cast<SyncFn>(dlsym(RTLD_NEXT, "fdatasync"));
    const SyncFn real = std::strcmp(name, "fsync") == 0 ? real_fsync : real_fdatasync;
    if (!is_store_file(fd)) {
        return real(fd);
    }
    const long k = ++g_syncs;
    const char* at = env("PP_KILL_AT");
    const bool chosen = at && std::atol(at) == k;
    const char* when = env("PP_KILL_WHEN");
    const bool after = when && std::strcmp(when, "after") == 0;
    if (chosen && !after) {
        ::kill(::getpid(), SIGKILL);
    }
    const int rc = real(fd);
    snapshot(k);
    note(k);
    if (chosen && after) {
        ::kill(::getpid(), SIGKILL);
    }
    return rc;
}

}  // namespace

extern "C" int fsync(int fd) {
    return around("fsync", fd);
}

extern "C" int fdatasync(int fd) {
    return around("fdatasync", fd);
}
