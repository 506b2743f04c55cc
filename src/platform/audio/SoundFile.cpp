#include "platform/audio/SoundFile.h"

#include "platform/FileBytes.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <algorithm>
#include <array>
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

// Ogg's own page checksum: CRC-32 with the polynomial 0x04C11DB7, not
// reflected, from 0, over the page with its checksum field read as zeros.
constexpr std::array<std::uint32_t, 256> oggCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i << 24;
        for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        table[i] = c;
    }
    return table;
}

// The whole stream, page by page, as a decoder that does not check
// checksums cannot: each page whole and matching its checksum, the last one
// marked as the stream's end and ending the file. A sound cut short or with
// bytes changed anywhere is named instead of playing noise or stopping
// early.
Result<void> checkOggPages(std::string_view bytes, const std::string& what) {
    static constexpr auto TABLE = oggCrcTable();
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const auto damaged = [&](const std::string& why) { return Error{what + " is a damaged Ogg Vorbis sound (" + why + ")"}; };
    constexpr std::size_t HEADER = 27;
    constexpr unsigned char END_OF_STREAM = 0x04;
    std::size_t at = 0;
    for (int page = 1;; ++page) {
        const std::string where = "page " + std::to_string(page) + " at byte " + std::to_string(at);
        if (at + HEADER > bytes.size() || bytes.substr(at, 4) != "OggS" || byte(at + 4) != 0)
            return damaged(at + HEADER > bytes.size() ? "it is cut short: " + where + " is incomplete"
                                                       : where + " is not an Ogg page");
        const std::size_t segments = byte(at + 26);
        if (at + HEADER + segments > bytes.size()) return damaged("it is cut short: " + where + " is incomplete");
        std::size_t body = 0;
        for (std::size_t k = 0; k < segments; ++k) body += byte(at + HEADER + k);
        const std::size_t end = at + HEADER + segments + body;
        if (end > bytes.size()) return damaged("it is cut short: " + where + " is incomplete");
        std::uint32_t crc = 0;
        for (std::size_t i = at; i < end; ++i) {
            const unsigned char b = (i >= at + 22 && i < at + 26) ? 0 : byte(i);
            crc = (crc << 8) ^ TABLE[((crc >> 24) ^ b) & 0xFFu];
        }
        const std::uint32_t stated = static_cast<std::uint32_t>(byte(at + 22)) | static_cast<std::uint32_t>(byte(at + 23)) << 8 |
                                     static_cast<std::uint32_t>(byte(at + 24)) << 16 |
                                     static_cast<std::uint32_t>(byte(at + 25)) << 24;
        if (crc != stated) return damaged(where + " does not match its checksum");
        const bool last = (byte(at + 5) & END_OF_STREAM) != 0;
        at = end;
        if (last) {
            if (at != bytes.size())
                return damaged(std::to_string(bytes.size() - at) + " bytes follow the end of its stream");
            return {};
        }
        if (at == bytes.size()) return damaged("it is cut short: it ends before the end of its stream");
    }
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
    // A file that is not Ogg at all is named by the stream's opening below;
    // the format at its start is named before damage further on.
    if (bytes.substr(0, 4) == "OggS") {
        if (auto start = checkOggVorbis(bytes, what); !start) return start.error();
        if (auto whole = checkOggPages(bytes, what); !whole) return whole.error();
    }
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
