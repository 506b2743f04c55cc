#pragma once
// Reads an Ogg Vorbis sound file (the game's sounds are all Ogg Vorbis) into
// 16-bit samples, with stb_vorbis in every build. A missing, unreadable or
// damaged file is an error naming the file and what is wrong with it.

#include "platform/Result.h"
#include "platform/audio/AudioDevice.h"

#include <filesystem>
#include <string_view>

namespace engine {

Result<PcmSound> readOggVorbis(const std::filesystem::path& file);
// The same from bytes already read; `what` names them in a message.
Result<PcmSound> decodeOggVorbis(std::string_view bytes, const std::string& what);

} // namespace engine
