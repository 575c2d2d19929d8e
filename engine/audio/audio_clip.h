#pragma once

#include <memory>
#include <string>
#include <vector>

namespace pp {

// A mono sound: samples in [-1, 1] at a sample rate. Clips are synthesised in code.
struct AudioClip {
    std::string name;
    int sample_rate = 44100;
    std::vector<float> samples;
    // Length in seconds at pitch 1.
    float length() const {
        return sample_rate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sample_rate) : 0.0f;
    }
};

using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace pp
