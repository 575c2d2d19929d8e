#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace pp {

// Where audio sources play: OpenAL Soft in the window, or the null device that plays nothing and
// only keeps time, for headless runs and tests.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual int create_voice() = 0;
    virtual void destroy_voice(int voice) = 0;
    // Starts the clip from its beginning (restarting it if it plays).
    virtual void play(int voice, const ClipPtr& clip, float volume, float pitch, bool loop) = 0;
    virtual void stop(int voice) = 0;
    virtual void set_pitch(int voice, float pitch) = 0;
    virtual void set_volume(int voice, float volume) = 0;
    virtual bool is_playing(int voice) const = 0;
    // Called once per frame with the unscaled time since start.
    virtual void update(double now) { m_now = now; }
    virtual const char* backend_name() const = 0;
    // Holds every voice where it is (the player's pause) and lets them go on from there.
    virtual void set_frozen(bool frozen) { m_frozen = frozen; }
    bool frozen() const { return m_frozen; }
    // The player's sound setting over every voice: 0 is silent, 1 as mixed.
    virtual void set_master_volume(float volume) {
        m_master_volume = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
    }
    float master_volume() const { return m_master_volume; }

  protected:
    double m_now = 0.0;
    bool m_frozen = false;
    float m_master_volume = 1.0f;
};

// Plays nothing; a voice counts as playing for the clip's length divided by its pitch.
class NullAudioDevice : public AudioDevice {
  public:
    struct Record {
        double time;
        std::string clip;
        float pitch;
        float volume;
        bool started;  // false: stopped
    };

    int create_voice() override;
    void destroy_voice(int voice) override;
    void play(int voice, const ClipPtr& clip, float volume, float pitch, bool loop) override;
    void stop(int voice) override;
    void set_pitch(int voice, float pitch) override;
    void set_volume(int voice, float volume) override;
    bool is_playing(int voice) const override;
    const char* backend_name() const override { return "null"; }
    // The device's clock stands still while frozen, so a voice resumes where it was.
    void update(double now) override;
    const std::vector<Record>& history() const { return m_history; }

  private:
    struct Voice {
        ClipPtr clip;
        float pitch = 1.0f;
        float volume = 1.0f;
        bool loop = false;
        bool playing = false;
        double start = 0.0;
        double played_before_pitch = 0.0;  // clip seconds played before the last pitch change
    };
    double clip_position(const Voice& v) const;
    std::unordered_map<int, Voice> m_voices;
    std::vector<Record> m_history;
    int m_next = 1;
    double m_held = 0.0;  // seconds spent frozen so far
};

}  // namespace pp
