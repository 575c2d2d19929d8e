// libFuzzer target: the deployment-config loader. Whatever the bytes, loading ends without a
// crash; on success the root is a JSON object, and on failure the reason is one line and the
// config already loaded is left exactly as it was.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/config.h"

namespace {

void require(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pp::Config config;
    config.set("ads.interstitial_unit", "unit-1");
    config.set("store.page", "https://example.com/app");
    const std::string before = config.root().dump();
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (config.load_text(text, error)) {
        require(config.root().is_object());
        // Reading any path of a loaded config gives a value or the fallback, never a throw.
        (void)config.get_string("ads.interstitial_unit", "");
        (void)config.get_int("ads.interstitial_delay", 0);
        (void)config.get_double("a.b.c", 0.0);
        (void)config.get_bool("x", false);
        return 0;
    }
    require(!error.empty() && error.find('\n') == std::string::npos);
    require(config.root().dump() == before);
    return 0;
}
