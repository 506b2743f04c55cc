#pragma once
// The pieces of a baked model file (platform/BakedModel.h) that its writer
// and its reader share: the writer's little-endian output, and the form of
// a stream of numbers. A stream holds one attribute of every vertex (or
// every index) in one run, so that the file's compression (brotli on the
// web) sees like beside like: each number of `bytes` bytes, optionally as
// the difference from the one before it (wrapping), written as byte planes
// (every number's lowest byte, then every number's next one, ...). Numbers
// that change slowly from one to the next, as a reordered mesh's positions
// and indices do, become planes of near-zero bytes.

#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::baked {

// A position is one of 2^14 steps of its primitive's box on each axis (a
// twentieth of a millimetre across a lifter two metres tall), stored in 16
// bits; a morph offset one of 2047 steps either way of the largest of its
// target (a fortieth of a millimetre for the muscles' few centimetres).
inline constexpr int POSITION_BITS = 14;
inline constexpr std::uint32_t POSITION_STEPS = (1u << POSITION_BITS) - 1u;
inline constexpr int OFFSET_BITS = 12;
inline constexpr float OFFSET_STEPS = static_cast<float>((1 << (OFFSET_BITS - 1)) - 1);

inline std::uint32_t mask(int bytes) { return bytes >= 4 ? 0xffffffffu : (1u << (8 * bytes)) - 1u; }

class StreamWriter {
public:
    void u8(std::uint8_t v) { _out.push_back(static_cast<char>(v)); }
    void u32(std::uint32_t v) { raw(&v, sizeof v); }
    void i32(std::int32_t v) { raw(&v, sizeof v); }
    void floats(const float* f, std::size_t n) { raw(f, n * sizeof(float)); }
    void count(std::size_t n) {
        // A model of 4 G elements would not load on any device the game runs on.
        assert(n <= 0xffffffffu);
        u32(static_cast<std::uint32_t>(n));
    }
    void text(const std::string& s) {
        count(s.size());
        _out.append(s);
    }
    template <class T>
    void array(const std::vector<T>& v) {
        count(v.size());
        raw(v.data(), v.size() * sizeof(T));
    }
    void raw(const void* p, std::size_t n) {
        if (n > 0) _out.append(static_cast<const char*>(p), n); // an empty array's data may be null
    }
    // The numbers as a stream (above); the count is written by the caller.
    void stream(const std::vector<std::uint32_t>& values, int bytes, bool delta) {
        const std::uint32_t m = mask(bytes);
        std::vector<std::uint32_t> coded(values.size());
        std::uint32_t before = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            coded[i] = delta ? (values[i] - before) & m : values[i] & m;
            before = values[i];
        }
        for (int plane = 0; plane < bytes; ++plane)
            for (std::uint32_t c : coded) _out.push_back(static_cast<char>((c >> (8 * plane)) & 0xff));
    }
    std::string take() { return std::move(_out); }

private:
    std::string _out;
};

// The numbers of a stream of `count` numbers from its planes at `planes`
// (count * bytes of them, checked by the caller).
inline std::vector<std::uint32_t> decodeStream(const unsigned char* planes, std::size_t count, int bytes, bool delta) {
    std::vector<std::uint32_t> out(count, 0);
    for (int plane = 0; plane < bytes; ++plane) {
        const unsigned char* p = planes + static_cast<std::size_t>(plane) * count;
        for (std::size_t i = 0; i < count; ++i) out[i] |= static_cast<std::uint32_t>(p[i]) << (8 * plane);
    }
    if (delta) {
        const std::uint32_t m = mask(bytes);
        for (std::size_t i = 1; i < count; ++i) out[i] = (out[i] + out[i - 1]) & m;
    }
    return out;
}

} // namespace engine::baked
