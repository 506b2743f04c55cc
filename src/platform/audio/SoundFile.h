#pragma once
// Reads an Ogg Vorbis sound file (the game's sounds are all Ogg Vorbis) into
// 16-bit samples, with stb_vorbis in every build. A missing, unreadable or
// damaged file is an error naming the file and what is wrong with it: before
// decoding, every Ogg page is checked against its own checksum and the
// stream must end, marked as its end, where the file ends, so a file cut
// short or with bytes changed anywhere is refused (the decoder alone would
// play what it could of it).

#include "platform/Result.h"
#include "platform/audio/AudioDevice.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

Result<PcmSound> readOggVorbis(const std::filesystem::path& file);
// The same from bytes already read; `what` names them in a message.
Result<PcmSound> decodeOggVorbis(std::string_view bytes, const std::string& what);
// The whole file, or the error readOggVorbis gives when it cannot be read.
Result<std::string> readSoundFile(const std::filesystem::path& file);
// What decoding finds wrong at the very start of the stream (not an Ogg
// Vorbis sound, its channels or rate), without setting up the decoder or
// decoding a sample: damage further on is found only when it is decoded.
Result<void> checkOggVorbis(std::string_view bytes, const std::string& what);

} // namespace engine
