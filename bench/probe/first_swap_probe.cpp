// Preloaded into the game by the start-up benchmark: at the first buffer swap it writes the time
// (CLOCK_MONOTONIC, seconds and nanoseconds) to the file named by PP_FIRST_SWAP_FILE and ends the
// process there, so what is timed is start to first presented frame, not a screenshot or shutdown.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

struct SDL_Window;

extern "C" __attribute__((visibility("default"))) void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (real) {
        real(window);
    }
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    if (const char* path = std::getenv("PP_FIRST_SWAP_FILE")) {
        if (std::FILE* f = std::fopen(path, "w")) {
            std::fprintf(f, "%lld %ld\n", static_cast<long long>(t.tv_sec), t.tv_nsec);
            std::fclose(f);
        }
    }
    _exit(real ? 0 : 3);
}
