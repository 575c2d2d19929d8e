#include <gtest/gtest.h>

#include <cstdlib>

#include "support/run_game.h"

#if defined(__SANITIZE_ADDRESS__)
#define PP_SANITIZED 1
#endif

namespace pp {
namespace {

// A sanitizer build of the game, run by hand in a window without the suite's sanitizer settings,
// must end as cleanly as the ordinary build: the leaks of the system libraries (the GL driver,
// D-Bus) are not ours to report.
TEST(SanitizerBuild, AWindowRunByHandEndsWithExitZeroAndNoLeakReport) {
#ifndef PP_SANITIZED
    GTEST_SKIP() << "not a sanitizer build (the debug preset is one)";
#else
    if (!testing::own_display()) {
        GTEST_SKIP() << "no display: run under xvfb-run";
    }
    // As a person would run it: none of the suite's sanitizer options.
    unsetenv("ASAN_OPTIONS");
    unsetenv("LSAN_OPTIONS");
    testing::TempDir data;
    const auto r = testing::run_game({"--seconds", "1", "--data", data.str()});
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << r.err.substr(0, 2000);
#endif
}

}  // namespace
}  // namespace pp
