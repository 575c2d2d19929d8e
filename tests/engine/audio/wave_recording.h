#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/openal_audio_device.h"
#include "engine/core/log.h"

namespace pp::testing {

// What OpenAL Soft's wave driver recorded: the first channel, as floats.
struct Recording {
    int rate = 0;
    std::vector<float> samples;
};

inline std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline bool read_wave(const std::string& path, Recording& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> f((std::istreambuf_iterator<char>(in)), {});
    if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0 || std::memcmp(f.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file (" + std::to_string(f.size()) + " bytes)";
        return false;
    }
    int format = 0;
    int channels = 0;
    int bits = 0;
    std::size_t pos = 12;
    while (pos + 8 <= f.size()) {
        const std::uint32_t len = le32(&f[pos + 4]);
        const std::uint8_t* d = &f[pos + 8];
        if (std::memcmp(&f[pos], "fmt ", 4) == 0) {
            format = le16(d);
            channels = le16(d + 2);
            out.rate = static_cast<int>(le32(d + 4));
            bits = le16(d + 14);
            if (format == 0xFFFE && len >= 26) {
                format = le16(d + 24);  // the sub-format's first two bytes
            }
        } else if (std::memcmp(&f[pos], "data", 4) == 0) {
            // A file still being written has no final length yet: take what is there.
            const std::size_t n = std::min<std::size_t>(len == 0 ? f.size() : len, f.size() - pos - 8);
            const int bytes = bits / 8;
            if (channels <= 0 || bytes <= 0) {
                error = "no format before the data";
                return false;
            }
            for (std::size_t i = 0; i + static_cast<std::size_t>(bytes * channels) <= n;
                 i += static_cast<std::size_t>(bytes * channels)) {
                if (format == 3 && bits == 32) {
                    float v;
                    std::memcpy(&v, d + i, 4);
                    out.samples.push_back(v);
                } else if (format == 1 && bits == 16) {
                    out.samples.push_back(static_cast<float>(static_cast<std::int16_t>(le16(d + i))) /
                                          32768.0f);
                } else if (format == 1 && bits == 8) {
                    out.samples.push_back((static_cast<float>(d[i]) - 128.0f) / 128.0f);
                } else {
                    error = "unread sample format " + std::to_string(format) + "/" + std::to_string(bits);
                    return false;
                }
            }
            return true;
        }
        pos += 8 + len + (len & 1);
    }
    error = "no data chunk";
    return false;
}

// Runs `body` in a child process whose OpenAL Soft plays through its wave driver into `wav` (the
// driver is chosen once per process, before the first device opens). Returns the child's exit
// status: `body`'s result, 3 if the driver could not be opened, or -1 if the child did not exit.
inline int record_through_wave_driver(const std::string& conf,
                                      const std::function<int(OpenAlAudioDevice&)>& body) {
    const pid_t pid = fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        Log log;
        auto device = OpenAlAudioDevice::open(log);
        if (!device) {
            _exit(3);
        }
        const int result = body(*device);
        device.reset();
        _exit(result);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A config for OpenAL Soft that sends everything to `wav`.
inline std::string wave_driver_config(const std::string& wav) {
    return "[general]\ndrivers=wave\n[wave]\nfile=" + wav + "\n";
}

}  // namespace pp::testing
