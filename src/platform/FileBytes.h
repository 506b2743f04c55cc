#pragma once
// The whole of a file in one read. Asset files (models, the font atlas,
// sounds) are hundreds of kilobytes; a stream copy moves them in small
// pieces, which a slow device (and a browser's start) feels.

#include "platform/Result.h"

#include <filesystem>
#include <string>

namespace engine {

// The bytes of `file`, or why they cannot be had, the message starting with
// `what` (say "sound file a.ogg"): a folder, a file that is missing or not
// readable, a read that stops short. A file whose size is not known ahead
// (a pipe) is read to its end.
Result<std::string> readFileBytes(const std::filesystem::path& file, const std::string& what);

} // namespace engine
