#include "app/window_loop.h"

#include <cstdio>

namespace pp {

int run_window(Engine& /*engine*/, const Options& /*options*/, ScriptPlayer* /*script*/) {
    std::fprintf(stderr, "playground-peril: this build has no window yet; run with --headless\n");
    return 2;
}

}  // namespace pp
