// libFuzzer target: the input-script parser. Whatever the bytes, parsing ends without a crash, and
// either every event is sane (times finite, at least 0 and sorted; screen points within the
// screen; sticks within ±1; names printable) or the reason is one printable line of bounded size.

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/input_script.h"

namespace {

void require(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

bool one_printable_line(const std::string& s) {
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return !s.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string error;
    const auto events = pp::parse_input_script(in, "fuzz.txt", error);
    if (!events) {
        require(one_printable_line(error));
        require(error.size() < 512);
        return 0;
    }
    double previous = 0.0;
    for (const pp::ScriptEvent& e : *events) {
        require(std::isfinite(e.time) && e.time >= 0.0 && e.time >= previous);
        previous = e.time;
        require(std::isfinite(e.x) && std::isfinite(e.y));
        using Kind = pp::ScriptEvent::Kind;
        if (e.kind == Kind::Stick) {
            require(std::abs(e.x) <= 1.0f && std::abs(e.y) <= 1.0f);
        } else if (e.kind == Kind::Down || e.kind == Kind::Up || e.kind == Kind::Move ||
                   e.kind == Kind::Tap) {
            require(e.x >= 0.0f && e.x <= 1.0f && e.y >= 0.0f && e.y <= 1.0f);
        } else if (e.kind == Kind::Key || e.kind == Kind::Press) {
            require(one_printable_line(e.name) && e.name.size() <= 64);
        }
    }
    return 0;
}
