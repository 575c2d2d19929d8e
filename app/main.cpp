#include <string>
#include <vector>

#include "app/runner.h"

#if defined(__SANITIZE_ADDRESS__)
#define PP_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PP_LEAK_CHECK 1
#endif
#endif

#ifdef PP_LEAK_CHECK
#include <sanitizer/lsan_interface.h>

#include "app/lsan_suppressions.h"

// A sanitizer build run by hand knows the system libraries' own leaks, as the test runs do.
extern "C" const char* __lsan_default_suppressions() {
    return pp::k_lsan_suppressions;
}
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten/em_asm.h>

#include <cstdio>

#include "app/query_options.h"

namespace {

// Tells the page the run is over: on a failure it shows the error line the run printed.
void tell_page_ended(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    EM_ASM(
        {
            if (Module.ppEnded) {
                Module.ppEnded($0);
            }
        },
        status);
}

}  // namespace

// The page passes its address's query as the one argument.
int main(int argc, char** argv) {
    std::string error;
    const auto args = pp::args_from_query(argc > 1 ? argv[1] : "", error);
    if (!args) {
        std::fprintf(stderr, "playground-peril: %s (see --help)\n", error.c_str());
        tell_page_ended(2);
        return 0;
    }
    pp::start_program_in_browser(*args, tell_page_ended);
    return 0;
}
#else
int main(int argc, char** argv) {
#ifdef PP_LEAK_CHECK
    // Closing the window unloads the GL driver; blocks it still holds would then be reported as
    // leaks of an unknown module, which no suppression can name. Check for leaks just before.
    pp::set_before_window_closes([] { __lsan_do_leak_check(); });
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    return pp::run_program(args);
}
#endif
