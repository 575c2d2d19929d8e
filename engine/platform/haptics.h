#pragma once

#include <memory>
#include <vector>

namespace pp {

enum class HapticKind { Success, Failure };

// A device that can pulse: a game controller's rumble or a haptic device.
class HapticDevice {
  public:
    virtual ~HapticDevice() = default;
    // False when the device could not play the pulse.
    virtual bool pulse(HapticKind kind) = 0;
    virtual const char* name() const = 0;
};

struct HapticPulse {
    double time = 0.0;  // simulated seconds
    HapticKind kind = HapticKind::Success;
    bool felt = false;  // a device played it
};

// Success and failure pulses. Every pulse is recorded (and traced as "haptic success" or
// "haptic failure") whether or not a device is there to play it.
class Haptics {
  public:
    static void play(HapticKind kind);
    static void success() { play(HapticKind::Success); }
    static void failure() { play(HapticKind::Failure); }

    // The player's setting: while off, play() sends, records and traces nothing.
    static void set_enabled(bool enabled);
    static bool enabled();

    static void set_device(std::unique_ptr<HapticDevice> device);
    static HapticDevice* device();
    static const std::vector<HapticPulse>& history();
    static void clear_history();
};

const char* haptic_kind_name(HapticKind kind);

}  // namespace pp
