/*
 * Plays voices through OpenAL, keeping the caller's voice numbers apart from the device's sources.
 * play() uploads the clip with buffer_for(), gets a source from acquire_source(), makes room in
 * the mix with rebalance() and starts it. A source's gain is the voice's volume times m_scale,
 * while the master volume sits on the listener. Whether a started voice runs or holds is settled
 * in apply_running_state(), which the pause, freeze and pitch setters go through. update() has to
 * keep running so the mix recovers after clips end by themselves.
 */
#include "engine/audio/openal_audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"

namespace pp {

namespace {
// The loudest the sum of the sounding voices may get; below full scale, so the resampler's
// small overshoot at other pitches stays clear of it too.
constexpr float k_ceiling = 0.9f;

ALCdevice* as_device(void* p) {
    return static_cast<ALCdevice*>(p);
}
ALCcontext* as_context(void* p) {
    return static_cast<ALCcontext*>(p);
}

// Opens the default device without the sound libraries' own chatter: on a machine without a sound
// card ALSA and OpenAL Soft write a dozen error lines to standard error, where our one warning
// says it all. Someone who asks OpenAL Soft for its log (ALSOFT_LOGLEVEL) still gets every line.
ALCdevice* open_quietly() {
    if (std::getenv("ALSOFT_LOGLEVEL")) {
        return alcOpenDevice(nullptr);
    }
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // Flushed before the switch so text already waiting still reaches the real standard error.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Both descriptors are needed: without the saved copy the stream could not be put back. The
    // switch holds for the whole process until the device call returns.
    if (saved >= 0 && null >= 0) {
        dup2(null, STDERR_FILENO);
    }
    ALCdevice* device = alcOpenDevice(nullptr);
    std::fflush(stderr);
    if (saved >= 0 && null >= 0) {
        dup2(saved, STDERR_FILENO);
    }
    if (null >= 0) {
        close(null);
    }
    if (saved >= 0) {
        close(saved);
    }
    return device;
}

}  // namespace

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::open(Log& log) {
    ALCdevice* device = open_quietly();
    if (!device) {
        log.warning("no sound device could be opened: the game plays without sound");
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        log.warning("the sound device gave no playing context: the game plays without sound");
        if (context) {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it. From here the object owns both
    // the device and the context.
    return std::unique_ptr<OpenAlAudioDevice>(new OpenAlAudioDevice(log, device, context));
}

OpenAlAudioDevice::OpenAlAudioDevice(Log& log, void* device, void* context)
    : m_log(log), m_device(device), m_context(context) {
    if (const ALCchar* name = alcGetString(as_device(device), ALC_DEVICE_SPECIFIER)) {
        m_device_name = name;
    }
    alListenerf(AL_GAIN, 1.0f);
}

// The order matters: releasing a voice's source detaches its buffer and moves it to the free list,
// the list is then deleted, and only after that the buffers, since OpenAL refuses to delete one
// still attached. The context stays current until these calls are done and goes before its device.
OpenAlAudioDevice::~OpenAlAudioDevice() {
    for (auto& [id, v] : m_voices) {
        release_source(v);
    }
    for (const unsigned s : m_free_sources) {
        alDeleteSources(1, &s);
    }
    for (auto& [clip, b] : m_buffers) {
        alDeleteBuffers(1, &b.buffer);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(as_context(m_context));
    alcCloseDevice(as_device(m_device));
}

int OpenAlAudioDevice::create_voice() {
    const int id = m_next++;
    m_voices[id] = Voice{};
    return id;
}

void OpenAlAudioDevice::destroy_voice(int voice) {
    const auto it = m_voices.find(voice);
    if (it == m_voices.end()) {
        return;
    }
    release_source(it->second);
    m_voices.erase(it);
}

const OpenAlAudioDevice::Buffer* OpenAlAudioDevice::buffer_for(const ClipPtr& clip) {
    auto it = m_buffers.find(clip.get());
    // The key is a bare address, which a new clip can reuse after an old one is freed. The weak
    // pointer tells them apart without keeping the clip alive: an expired one locks to null and
    // never equals the clip asked for.
    if (it != m_buffers.end() && it->second.clip.lock() == clip) {
        return &it->second;
    }
    float peak = 0.0f;
    const std::vector<float>& samples = clip->pcm();
    for (const float sample : samples) {
        // Capped at 1 like the samples below, so the peak describes what is uploaded: a sample of
        // 1.5 counts as 1.
        peak = std::max(peak, std::min(std::abs(sample), 1.0f));
    }
    std::vector<std::int16_t> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), [](float s) {
        return static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    });
    ALuint buffer = 0;
    // Clears any earlier error, so the check after the upload speaks for these calls alone.
    alGetError();
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip->sample_rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        m_log.warning("the sound \"" + clip->name + "\" could not be loaded into the sound device");
        return nullptr;
    }
    if (it != m_buffers.end()) {
        // Another clip lived at this address before; its buffer is no longer attached anywhere
        // that plays it.
        it->second = Buffer{clip, buffer, peak};
        return &it->second;
    }
    return &m_buffers.emplace(clip.get(), Buffer{clip, buffer, peak}).first->second;
}

// Asks OpenAL for the state, because started stays true when a clip runs out by itself. A paused
// voice counts too: it keeps its share of the mix and can resume without a jump in level.
bool OpenAlAudioDevice::sounding(const Voice& v) const {
    if (!v.source || !v.started) {
        return false;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

// Three voices at volume 1 with peaks of 0.6 give a load of 1.8, so the scale becomes 0.9 / 1.8 =
// 0.5; a load of 0.9 or less leaves it at 1.
void OpenAlAudioDevice::rebalance(const Voice* starting) {
    float load = 0.0f;
    for (const auto& [id, v] : m_voices) {
        if (&v == starting || sounding(v)) {
            load += std::max(0.0f, v.volume) * v.peak;
        }
    }
    const float scale = load > k_ceiling ? k_ceiling / load : 1.0f;
    // Gains are rewritten only when the scale moves, so a caller that changes one voice's volume
    // must set that source's gain itself.
    if (scale == m_scale) {
        return;
    }
    m_scale = scale;
    for (const auto& [id, v] : m_voices) {
        if (v.source) {
            alSourcef(v.source, AL_GAIN, std::max(0.0f, v.volume) * m_scale);
        }
    }
}

void OpenAlAudioDevice::update(double now) {
    AudioDevice::update(now);
    // Voices that ended give their share back.
    rebalance(nullptr);
}

// Tries the voice's own source, then the pool, then a new one, then one held by a voice that is
// not playing; 0 means none was found. The voice must exist, as the lookup would otherwise create
// it.
unsigned OpenAlAudioDevice::acquire_source(int voice) {
    Voice& v = m_voices[voice];
    if (v.source) {
        return v.source;
    }
    if (!m_free_sources.empty()) {
        v.source = m_free_sources.back();
        m_free_sources.pop_back();
        return v.source;
    }
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() == AL_NO_ERROR && s != 0) {
        // Placed at the listener itself, so distance and direction do not affect the sound. Pooled
        // sources keep this setting.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
        v.source = s;
        return s;
    }
    // Out of device voices: take one from a voice that has finished.
    for (auto& [id, other] : m_voices) {
        if (id != voice && other.source && !is_playing(id)) {
            v.source = other.source;
            other.source = 0;
            other.started = false;
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, 0);
            return v.source;
        }
    }
    if (!m_warned_sources) {
        m_warned_sources = true;
        m_log.warning("the sound device has no free voice: some sounds are not heard");
    }
    return 0;
}

// Returns the source to the pool instead of deleting it, stopped and without a buffer, ready for
// another voice.
void OpenAlAudioDevice::release_source(Voice& v) {
    if (!v.source) {
        return;
    }
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    m_free_sources.push_back(v.source);
    v.source = 0;
    v.started = false;
}

void OpenAlAudioDevice::apply_running_state(Voice& v) {
    if (!v.source || !v.started) {
        return;
    }
    // OpenAL has no pitch of 0: a clip at pitch 0 or below holds where it is, as the null device
    // counts it.
    const bool hold = m_paused || m_frozen || v.pitch <= 0.0f;
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    // Acts only on a playing or paused source, so a clip that has run out is not started again by
    // a resume.
    if (hold && state == AL_PLAYING) {
        alSourcePause(v.source);
    } else if (!hold && state == AL_PAUSED) {
        alSourcePlay(v.source);
    }
}

void OpenAlAudioDevice::play(int voice, const ClipPtr& clip, float volume, float pitch, bool loop) {
    // pcm() waits here for a clip still being made in the background, so the first play of one can
    // block the caller.
    if (!clip || clip->pcm().empty() || m_voices.find(voice) == m_voices.end()) {
        return;
    }
    const Buffer* loaded = buffer_for(clip);
    const unsigned buffer = loaded ? loaded->buffer : 0;
    const unsigned source = buffer ? acquire_source(voice) : 0;
    Voice& v = m_voices[voice];
    v.clip = clip;
    v.peak = loaded ? loaded->peak : 1.0f;
    v.volume = volume;
    v.pitch = pitch;
    v.loop = loop;
    if (!source) {
        return;
    }
    // Restart from the beginning, also when it plays.
    alSourceStop(source);
    // With started cleared, sounding() no longer counts this voice, so rebalance() takes it
    // through the pointer, with its new volume and peak.
    v.started = false;
    rebalance(&v);  // before it sounds, so its first samples already have their room
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    // Set even after rebalance(), which skips the gains when the scale has not changed.
    alSourcef(source, AL_GAIN, std::max(0.0f, volume) * m_scale);
    // At pitch 0 or below the 1 is a placeholder: the voice is paused just below, and set_pitch()
    // supplies a real value later.
    alSourcef(source, AL_PITCH, pitch > 0.0f ? pitch : 1.0f);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourceRewind(source);
    alSourcePlay(source);
    v.started = true;
    // A sound started during a pause or freeze is held at once, and begins when the hold ends.
    apply_running_state(v);
}

void OpenAlAudioDevice::stop(int voice) {
    const auto it = m_voices.find(voice);
    if (it == m_voices.end()) {
        return;
    }
    if (it->second.source) {
        alSourceStop(it->second.source);
    }
    // The voice keeps its source, but now counts as not playing, so acquire_source() may give it
    // to another voice.
    it->second.started = false;
}

void OpenAlAudioDevice::set_pitch(int voice, float pitch) {
    const auto it = m_voices.find(voice);
    if (it == m_voices.end()) {
        return;
    }
    Voice& v = it->second;
    v.pitch = pitch;
    // A pitch of 0 or below is not sent; the voice is paused instead and goes on from the same
    // place once the pitch is positive.
    if (v.source && pitch > 0.0f) {
        alSourcef(v.source, AL_PITCH, pitch);
    }
    apply_running_state(v);
}

void OpenAlAudioDevice::set_volume(int voice, float volume) {
    const auto it = m_voices.find(voice);
    if (it == m_voices.end()) {
        return;
    }
    it->second.volume = volume;
    if (it->second.source) {
        // Uses the current scale first; rebalance() then corrects the gains if the new volume
        // changes the load.
        alSourcef(it->second.source, AL_GAIN, std::max(0.0f, volume) * m_scale);
    }
    rebalance(nullptr);
}

bool OpenAlAudioDevice::is_playing(int voice) const {
    const auto it = m_voices.find(voice);
    if (it == m_voices.end() || !it->second.source || !it->second.started) {
        return false;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

void OpenAlAudioDevice::set_paused(bool paused) {
    m_paused = paused;
    apply_running_states();
}

void OpenAlAudioDevice::apply_running_states() {
    for (auto& [id, v] : m_voices) {
        apply_running_state(v);
    }
}

void OpenAlAudioDevice::set_frozen(bool frozen) {
    AudioDevice::set_frozen(frozen);
    apply_running_states();
}

void OpenAlAudioDevice::set_master_volume(float volume) {
    AudioDevice::set_master_volume(volume);
    // Applied to the listener, so it stays out of the load sum. The base class has clamped the
    // value, hence the read back.
    alListenerf(AL_GAIN, master_volume());
}

std::unique_ptr<AudioDevice> make_window_audio(Log& log, OpenAlAudioDevice** openal) {
    auto device = OpenAlAudioDevice::open(log);
    if (openal) {
        *openal = device.get();
    }
    if (device) {
        return device;
    }
    return std::make_unique<NullAudioDevice>();
}

}  // namespace pp
