#include "platform/audio/SoundFile.h"

#include "platform/FileBytes.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <algorithm>
#include <cstdint>

namespace engine {

namespace {

// The decoder on `bytes` with the sound's format in `sound`, or what is
// wrong with the stream's headers.
Result<stb_vorbis*> openStream(std::string_view bytes, const std::string& what, PcmSound& sound) {
    if (bytes.empty()) return Error{what + " is empty, not an Ogg Vorbis sound"};
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<int>(bytes.size()), &error, nullptr);
    if (!v) return Error{what + " is not a readable Ogg Vorbis sound (decoder error " + std::to_string(error) + ")"};
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    sound.sampleRate = static_cast<int>(info.sample_rate);
    sound.channels = info.channels;
    if (sound.channels < 1 || sound.channels > 2 || sound.sampleRate < 8000 || sound.sampleRate > 192000) {
        stb_vorbis_close(v);
        return Error{what + " has " + std::to_string(info.channels) + " channels at " + std::to_string(info.sample_rate) +
                     " Hz; a sound is mono or stereo at 8000 to 192000 Hz"};
    }
    return v;
}

} // namespace

Result<void> checkOggVorbis(std::string_view bytes, const std::string& what) {
    if (bytes.empty()) return Error{what + " is empty, not an Ogg Vorbis sound"};
    // Read by hand, as the decoder's own opening sets up all its codebooks
    // (most of the cost of a short sound): the first Ogg page ("OggS", 22
    // bytes of page header, a segment table of the count at byte 26) holds
    // the Vorbis identification packet alone: 1, "vorbis", a 32-bit version,
    // the channels in one byte and the rate in 32 bits, little-endian.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t packet = 0;
    bool vorbis = bytes.size() >= 27 && bytes.substr(0, 4) == "OggS";
    if (vorbis) {
        packet = 27 + byte(26);
        vorbis = bytes.size() >= packet + 16 && bytes.substr(packet, 7) == std::string_view("\x01vorbis", 7);
    }
    if (!vorbis) return Error{what + " is not a readable Ogg Vorbis sound (no Vorbis stream at its start)"};
    const unsigned channels = byte(packet + 11);
    const std::uint32_t rate = static_cast<std::uint32_t>(byte(packet + 12)) | static_cast<std::uint32_t>(byte(packet + 13)) << 8 |
                               static_cast<std::uint32_t>(byte(packet + 14)) << 16 |
                               static_cast<std::uint32_t>(byte(packet + 15)) << 24;
    if (channels < 1 || channels > 2 || rate < 8000 || rate > 192000)
        return Error{what + " has " + std::to_string(channels) + " channels at " + std::to_string(rate) +
                     " Hz; a sound is mono or stereo at 8000 to 192000 Hz"};
    return {};
}

Result<PcmSound> decodeOggVorbis(std::string_view bytes, const std::string& what) {
    PcmSound sound;
    auto opened = openStream(bytes, what, sound);
    if (!opened) return opened.error();
    stb_vorbis* v = *opened;
    // Decoded straight into the sound, sized by the stream's own length (the
    // last page's position; unknown in a damaged stream, and trusted only as
    // far as the file's size makes plausible) and grown if it holds more.
    const std::size_t channels = static_cast<std::size_t>(sound.channels);
    constexpr std::size_t BLOCK_FRAMES = 4096;
    constexpr std::size_t MAX_FRAMES_PER_BYTE = 64;
    const unsigned stated = stb_vorbis_stream_length_in_samples(v);
    const std::size_t length = stated == 0xFFFFFFFFu ? 0 : std::min<std::size_t>(stated, bytes.size() * MAX_FRAMES_PER_BYTE);
    sound.samples.resize((length + BLOCK_FRAMES) * channels);
    std::size_t filled = 0;
    for (;;) {
        if (filled == sound.samples.size()) sound.samples.resize(sound.samples.size() * 2);
        const int got = stb_vorbis_get_samples_short_interleaved(v, sound.channels, sound.samples.data() + filled,
                                                                 static_cast<int>(sound.samples.size() - filled));
        if (got <= 0) break;
        filled += static_cast<std::size_t>(got) * channels;
    }
    sound.samples.resize(filled);
    // A stream that stated more than it held gives back what it did not use.
    if (sound.samples.capacity() - filled > BLOCK_FRAMES * channels) sound.samples.shrink_to_fit();
    const int last = stb_vorbis_get_error(v);
    stb_vorbis_close(v);
    // A stream cut short decodes what it has and then reports the cut.
    if (sound.samples.empty() || (last != VORBIS__no_error && last != VORBIS_need_more_data))
        return Error{what + " is a damaged Ogg Vorbis sound (" +
                     (sound.samples.empty() ? std::string("no samples could be decoded")
                                            : "decoding stopped with error " + std::to_string(last)) +
                     ")"};
    return sound;
}

Result<PcmSound> readOggVorbis(const std::filesystem::path& file) {
    auto bytes = readSoundFile(file);
    if (!bytes) return bytes.error();
    return decodeOggVorbis(*bytes, "sound file " + file.string());
}

Result<std::string> readSoundFile(const std::filesystem::path& file) {
    return readFileBytes(file, "sound file " + file.string());
}

} // namespace engine
