#pragma once
// Uniform random numbers from a seedable source. The draws are computed here
// (not by <random>'s distributions) so a seed gives the same sequence on
// every standard library.

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    // The seed of a source nobody seeded (the page's).
    static constexpr std::uint64_t DEFAULT_SEED = 0x1d1e5eedULL;

    explicit Random(std::uint64_t seed = DEFAULT_SEED) : _gen(seed) {}

    void seed(std::uint64_t seed) { _gen.seed(seed); }

    // A float in [min, max]: both bounds can come out.
    float range(float min, float max);
    // An int in [min, max): the upper bound never comes out. min when max <= min.
    int range(int min, int max);

    std::uint32_t nextU32() { return static_cast<std::uint32_t>(_gen()); }

private:
    std::mt19937 _gen;
};

} // namespace engine
