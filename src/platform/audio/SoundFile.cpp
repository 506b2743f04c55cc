#include "platform/audio/SoundFile.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <fstream>
#include <sstream>

namespace engine {

Result<PcmSound> decodeOggVorbis(std::string_view bytes, const std::string& what) {
    if (bytes.empty()) return Error{what + " is empty, not an Ogg Vorbis sound"};
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<int>(bytes.size()), &error, nullptr);
    if (!v) return Error{what + " is not a readable Ogg Vorbis sound (decoder error " + std::to_string(error) + ")"};
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    PcmSound sound;
    sound.sampleRate = static_cast<int>(info.sample_rate);
    sound.channels = info.channels;
    if (sound.channels < 1 || sound.channels > 2 || sound.sampleRate < 8000 || sound.sampleRate > 192000) {
        stb_vorbis_close(v);
        return Error{what + " has " + std::to_string(info.channels) + " channels at " + std::to_string(info.sample_rate) +
                     " Hz; a sound is mono or stereo at 8000 to 192000 Hz"};
    }
    std::vector<short> block(4096 * static_cast<std::size_t>(sound.channels));
    for (;;) {
        const int got = stb_vorbis_get_samples_short_interleaved(v, sound.channels, block.data(),
                                                                 static_cast<int>(block.size()));
        if (got <= 0) break;
        sound.samples.insert(sound.samples.end(), block.begin(), block.begin() + got * sound.channels);
    }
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
    std::ifstream in(file, std::ios::binary);
    if (!in) return Error{"sound file " + file.string() + " cannot be opened (missing or unreadable)"};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return decodeOggVorbis(bytes.str(), "sound file " + file.string());
}

} // namespace engine
