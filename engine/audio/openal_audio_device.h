#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_device.h"

namespace pp {

class Log;

// Plays audio sources for real through OpenAL Soft: one OpenAL source per playing voice, one
// 16-bit buffer per clip (made on first play and kept), pitch and volume passed straight on.
// Sources are taken from a pool when a voice plays, so a scene may hold more audio sources than
// the device has voices; a voice that cannot get one stays silent and says so once in the log.
// The mix has headroom: whenever the voices playing together could add up past full scale (the
// sum of their volumes times their clips' peaks), all of them are turned down by the same factor
// as a voice starts, and back up as voices end, so no number of overlapping sounds ever clips.
class OpenAlAudioDevice : public AudioDevice {
  public:
    // Opens the default device; nothing, with the reason logged, when there is none.
    static std::unique_ptr<OpenAlAudioDevice> open(Log& log);
    ~OpenAlAudioDevice() override;

    int create_voice() override;
    void destroy_voice(int voice) override;
    void play(int voice, const ClipPtr& clip, float volume, float pitch, bool loop) override;
    void stop(int voice) override;
    void set_pitch(int voice, float pitch) override;
    void set_volume(int voice, float volume) override;
    bool is_playing(int voice) const override;
    void update(double now) override;
    const char* backend_name() const override { return "openal"; }

    // The app's pause: every playing voice holds where it is until resumed.
    void set_paused(bool paused);
    void set_frozen(bool frozen) override;
    void set_master_volume(float volume) override;
    const std::string& device_name() const { return m_device_name; }
    // The factor the mix is turned down by at the moment (1: not at all).
    float mix_scale() const { return m_scale; }

  private:
    struct Voice {
        unsigned source = 0;
        ClipPtr clip;
        float peak = 1.0f;  // the clip's largest sample
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        bool started = false;  // played and not stopped
    };
    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        unsigned buffer = 0;
        float peak = 1.0f;
    };
    OpenAlAudioDevice(Log& log, void* device, void* context);
    const Buffer* buffer_for(const ClipPtr& clip);
    bool sounding(const Voice& v) const;
    // Sets every source's gain for the voices sounding now, and `starting` about to.
    void rebalance(const Voice* starting);
    unsigned acquire_source(int voice);
    void release_source(Voice& v);
    void apply_running_states();
    void apply_running_state(Voice& v);

    Log& m_log;
    void* m_device = nullptr;
    void* m_context = nullptr;
    std::string m_device_name;
    std::unordered_map<int, Voice> m_voices;
    std::unordered_map<const AudioClip*, Buffer> m_buffers;
    std::vector<unsigned> m_free_sources;
    int m_next = 1;
    bool m_paused = false;
    bool m_warned_sources = false;
    float m_scale = 1.0f;
};

// The audio device for a window: OpenAL Soft, or the silent device when no sound device opens.
std::unique_ptr<AudioDevice> make_window_audio(Log& log, OpenAlAudioDevice** openal = nullptr);

}  // namespace pp
