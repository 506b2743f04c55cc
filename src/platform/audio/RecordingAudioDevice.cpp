/*
 * Stands in for a sound output by writing calls to a timeline, which mix can later turn into
 * stereo 16-bit samples. Entries carry the clock's time, and the oldest are dropped beyond the
 * limit. To mix, the timeline is replayed in order: each stretch between two entries is rendered
 * from the current voices, then the entry changes those voices or the pause. A limiter runs over
 * the finished sum. The program-wide audio output and the vibration names and lengths are defined
 * here too.
 */
#include "platform/audio/RecordingAudioDevice.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
AudioOutput& output() {
    // Built on first use, so it is ready whenever it is asked for; until an output is set, its
    // device and vibrate are null.
    static AudioOutput o;
    return o;
}
} // namespace

void setAudioOutput(AudioOutput o) { output() = std::move(o); }
const AudioOutput& audioOutput() { return output(); }

const char* vibrationName(Vibration v) { return v == Vibration::Strong ? "strong" : "light"; }
int vibrationMs(Vibration v) { return v == Vibration::Strong ? 45 : 12; }

// A limit of zero becomes one, so the newest call is always kept.
RecordingAudioDevice::RecordingAudioDevice(std::function<double()> now, std::size_t limit)
    : _now(std::move(now)), _limit(std::max<std::size_t>(limit, 1)) {}

void RecordingAudioDevice::record(Call call, const std::string& name, float gain, float pitch) {
    _timeline.push_back({_now ? _now() : 0.0, call, name, gain, pitch});
    while (_timeline.size() > _limit) _timeline.pop_front();
}

void RecordingAudioDevice::addSound(const std::string& name, std::shared_ptr<const PcmSound> sound) {
    // emplace leaves an existing name alone, which keeps the first sound. Null is refused because
    // mix dereferences what is stored.
    if (sound) _sounds.emplace(name, std::move(sound));
}

void RecordingAudioDevice::playEffect(const std::string& name, float gain, float pitch) {
    // Unknown names are recorded as well; mix passes over them.
    record(Call::Effect, name, gain, pitch);
}

void RecordingAudioDevice::playMusic(const std::string& name, float gain) {
    _music = name;
    _musicGain = gain;
    record(Call::Music, name, gain);
}

void RecordingAudioDevice::stopMusic() {
    _music.clear();
    record(Call::StopMusic, "", 0.0f);
}

void RecordingAudioDevice::setMusicGain(float gain) {
    _musicGain = gain;
    record(Call::MusicGain, "", gain);
}

void RecordingAudioDevice::stopEffects() { record(Call::StopEffects, "", 0.0f); }

void RecordingAudioDevice::setPaused(bool paused) {
    // Repeating the current state leaves no entry, so pauses and resumes alternate in the
    // timeline.
    if (paused == _paused) return;
    _paused = paused;
    record(paused ? Call::Pause : Call::Resume, "", 0.0f);
}

std::vector<std::string> RecordingAudioDevice::effectNames() const {
    std::vector<std::string> out;
    for (const Entry& e : _timeline)
        if (e.call == Call::Effect) out.push_back(e.name);
    return out;
}

// Returns interleaved left and right samples: 0.5 s at 48000 Hz gives 24000 frames, so 48000
// values. A negative length gives none.
std::vector<std::int16_t> RecordingAudioDevice::mix(double from, double seconds, int sampleRate) const {
    struct Voice {
        const PcmSound* sound;
        double position; // in the sound's frames
        float gain;
        // A 22050 Hz sound at pitch 1 in a 44100 Hz mix steps by 0.5, so it keeps its pitch and
        // length.
        double step; // the sound's frames per output frame
        bool music;
    };
    const std::size_t frames = static_cast<std::size_t>(std::max(0.0, seconds) * sampleRate);
    std::vector<float> acc(frames * 2, 0.0f);
    std::vector<Voice> voices;
    bool paused = false;

    auto soundOf = [&](const std::string& name) -> const PcmSound* {
        auto it = _sounds.find(name);
        return it == _sounds.end() || it->second->frames() == 0 ? nullptr : it->second.get();
    };
    // Renders output frames [begin, end) from the voices as they are; a frame
    // before `from` advances the voices but is not kept.
    auto render = [&](double t0, double t1) {
        // Voices do not advance during a pause, so they go on from the same position afterwards.
        if (paused || t1 <= t0) return;
        // Both ends are rounded from the same origin, so neighbouring stretches meet without a gap
        // or a doubled frame.
        const long long first = static_cast<long long>(std::llround((t0 - from) * sampleRate));
        const long long last = static_cast<long long>(std::llround((t1 - from) * sampleRate));
        for (long long f = first; f < last; ++f) {
            float l = 0.0f, r = 0.0f;
            for (Voice& v : voices) {
                const PcmSound& s = *v.sound;
                const std::size_t at = static_cast<std::size_t>(v.position);
                // An effect that ends within the stretch stays silent here and is removed after
                // the loop, which keeps the iteration over voices valid.
                if (at >= s.frames()) continue;
                // Linear between the two frames around the position.
                const std::size_t next = at + 1 < s.frames() ? at + 1 : (v.music ? 0 : at);
                // Position 10.25 takes 0.75 of frame 10 and 0.25 of frame 11. The last frame
                // blends into the first for music, and into itself for an effect.
                const float w = static_cast<float>(v.position - static_cast<double>(at));
                auto sample = [&](std::size_t frame, int channel) {
                    // A mono sound feeds both sides; channels beyond the second are not used.
                    return s.samples[frame * s.channels + (s.channels > 1 ? channel : 0)] / 32768.0f;
                };
                l += ((1.0f - w) * sample(at, 0) + w * sample(next, 0)) * v.gain;
                r += ((1.0f - w) * sample(at, 1) + w * sample(next, 1)) * v.gain;
                v.position += v.step;
                // Subtracting the length keeps the fraction, so the loop stays in time: with 100
                // frames and a step of 1.5, 99 becomes 100.5 and then 0.5.
                if (v.music && v.position >= static_cast<double>(s.frames())) v.position -= static_cast<double>(s.frames());
            }
            if (f >= 0 && static_cast<std::size_t>(f) < frames) {
                acc[static_cast<std::size_t>(f) * 2] += l;
                acc[static_cast<std::size_t>(f) * 2 + 1] += r;
            }
        }
        std::erase_if(voices, [](const Voice& v) { return !v.music && v.position >= static_cast<double>(v.sound->frames()); });
    };

    // Starting at the oldest entry brings sounds begun before the window to their right position
    // when it opens.
    double t = _timeline.empty() ? from : std::min(from, _timeline.front().time);
    for (const Entry& e : _timeline) {
        // Stopping here relies on the entries being in time order.
        if (e.time >= from + seconds) break;
        render(t, e.time);
        t = std::max(t, e.time);
        switch (e.call) {
        case Call::Effect:
            if (const PcmSound* s = soundOf(e.name))
                voices.push_back({s, 0.0, e.gain, static_cast<double>(s->sampleRate) * e.pitch / sampleRate, false});
            break;
        case Call::Music:
            // The old track ends even if the new name has no sound.
            std::erase_if(voices, [](const Voice& v) { return v.music; });
            if (const PcmSound* s = soundOf(e.name))
                voices.push_back({s, 0.0, e.gain, static_cast<double>(s->sampleRate) / sampleRate, true});
            break;
        case Call::StopMusic: std::erase_if(voices, [](const Voice& v) { return v.music; }); break;
        case Call::MusicGain:
            for (Voice& v : voices)
                if (v.music) v.gain = e.gain;
            break;
        case Call::StopEffects: std::erase_if(voices, [](const Voice& v) { return !v.music; }); break;
        case Call::Pause: paused = true; break;
        case Call::Resume: paused = false; break;
        }
    }
    render(t, from + seconds);

    // The limiter: the gain drops at once to keep the louder channel under
    // the ceiling, and recovers over about 100 ms.
    constexpr float CEILING = 0.94f;
    // At 48000 Hz each frame closes about 0.02 per cent of the distance to full gain, so about 63
    // per cent is recovered after 4800 frames.
    const float recover = 1.0f - std::exp(-1.0f / (0.1f * static_cast<float>(sampleRate)));
    float gain = 1.0f;
    std::vector<std::int16_t> out(acc.size());
    for (std::size_t f = 0; f < frames; ++f) {
        const float level = std::max(std::abs(acc[f * 2]), std::abs(acc[f * 2 + 1]));
        // Recovery comes before the ceiling test, so the gain used for this frame already respects
        // the ceiling. A level of 1.88 brings it down to 0.5.
        gain += (1.0f - gain) * recover;
        if (level * gain > CEILING) gain = CEILING / level;
        // Both channels share one gain, which keeps the stereo balance.
        for (std::size_t c = 0; c < 2; ++c)
            out[f * 2 + c] =
                static_cast<std::int16_t>(std::lround(std::clamp(acc[f * 2 + c] * gain, -1.0f, 1.0f) * 32767.0f));
    }
    return out;
}

} // namespace engine
