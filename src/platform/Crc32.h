#pragma once
// CRC-32 as zlib, PNG and gzip compute it (the reflected polynomial
// 0xEDB88320, starting from all ones and inverted at the end), so a file's
// checksum can be checked with any of their tools, e.g.
// python3 -c 'import zlib,sys; print(zlib.crc32(sys.stdin.buffer.read()))'.
// It catches every burst of damage up to 32 bits long and any other damage
// (bytes overwritten, flipped, cut or added) with a chance of 1 in 2^32 of
// missing it: the check of an asset file read whole, not a defence against
// someone forging one.

#include <cstdint>
#include <string_view>

namespace engine {

std::uint32_t crc32(std::string_view bytes, std::uint32_t crc = 0);

} // namespace engine
