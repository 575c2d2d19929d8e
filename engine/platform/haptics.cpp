/*
 * Keeps one shared haptic state, built on first use, and sends each pulse through play(), which
 * tries the device, records the outcome and then logs an event if an engine is current.
 */
#include "engine/platform/haptics.h"

#include <string>

#include "engine/core/engine.h"

namespace pp {

namespace {

struct HapticState {
    std::unique_ptr<HapticDevice> device;
    std::vector<HapticPulse> history;
    bool enabled = true;
};

HapticState& state() {
    static HapticState s;
    return s;
}

// Enough for any test or session; the oldest half goes past this.
constexpr std::size_t k_max_history = 10000;

}  // namespace

const char* haptic_kind_name(HapticKind kind) {
    return kind == HapticKind::Success ? "success" : "failure";
}

void Haptics::play(HapticKind kind) {
    HapticState& s = state();
    if (!s.enabled) {
        return;  // the player turned them off: no pulse at all
    }
    HapticPulse p;
    p.kind = kind;
    Engine* e = Engine::current_or_null();
    if (e) {
        p.time = e->time();
    }
    // With no device the pulse is still recorded, with felt left false.
    p.felt = s.device && s.device->pulse(kind);
    // At 10000 entries the oldest 5000 go in one erase, leaving 5001 after the push; dropping one
    // at a time would shift the whole vector on every pulse.
    if (s.history.size() >= k_max_history) {
        s.history.erase(s.history.begin(),
                        s.history.begin() + static_cast<std::ptrdiff_t>(k_max_history / 2));
    }
    s.history.push_back(p);
    if (e) {
        e->log().event(std::string("haptic ") + haptic_kind_name(kind));
    }
}

void Haptics::set_enabled(bool enabled) {
    state().enabled = enabled;
}

bool Haptics::enabled() {
    return state().enabled;
}

// The previous device is destroyed here, so a pointer obtained earlier from device() dangles.
void Haptics::set_device(std::unique_ptr<HapticDevice> device) {
    state().device = std::move(device);
}

HapticDevice* Haptics::device() {
    return state().device.get();
}

const std::vector<HapticPulse>& Haptics::history() {
    return state().history;
}

void Haptics::clear_history() {
    state().history.clear();
}

}  // namespace pp
