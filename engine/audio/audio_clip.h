#pragma once

#include <cstddef>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace pp {

// A mono sound: samples in [-1, 1] at a sample rate. Clips are synthesised in code.
struct AudioClip {
    std::string name;
    int sample_rate = 44100;
    // Read them through pcm(): a clip made in the background fills them after it is handed out.
    std::vector<float> samples;
    // Set while a clip is made in the background; its length is known from the start.
    std::shared_future<void> pending;
    std::size_t pending_count = 0;

    // The samples, waiting for the background work when it has not finished yet.
    const std::vector<float>& pcm() const {
        if (pending.valid()) {
            pending.wait();
        }
        return samples;
    }
    std::size_t sample_count() const { return pending.valid() ? pending_count : samples.size(); }
    // Length in seconds at pitch 1.
    float length() const {
        return sample_rate > 0 ? static_cast<float>(sample_count()) / static_cast<float>(sample_rate) : 0.0f;
    }
};

using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace pp
