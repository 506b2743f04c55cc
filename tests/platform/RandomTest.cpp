/*
 * Checks the seeded number generator: repeatable sequences, the bounds of its int and float
 * ranges, and an even spread over them. An int range leaves out its upper bound, while a float
 * range may return both ends. The seeds are fixed, so the statistical checks see the same draws on
 * each run and do not fail by chance now and then.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace {

using engine::Random;

// Enough draws to make the spread checks firm: the chance of missing a given hundredth of a range
// 20,000 times is practically zero.
constexpr int DRAWS = 20000;

TEST(RandomTest, SameSeedGivesTheSameSequence) {
    Random a(42);
    Random b(42);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(a.range(0, 1000), b.range(0, 1000));
        // Mixing int and float draws shows that both kinds move the two generators on in step.
        ASSERT_EQ(a.range(-1.0f, 1.0f), b.range(-1.0f, 1.0f));
    }
    // Reseeding starts the sequence again.
    Random c(7);
    std::vector<int> first;
    for (int i = 0; i < 100; ++i) {
        first.push_back(c.range(0, 1 << 30));
    }
    c.seed(7);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(c.range(0, 1 << 30), first[static_cast<std::size_t>(i)]);
    }
    Random d(8);
    int same = 0;
    for (int i = 0; i < 100; ++i) {
        same += d.range(0, 1 << 30) == first[static_cast<std::size_t>(i)];
    }
    // Another seed may match now and then by luck, so a few equal draws out of 100 are tolerated.
    EXPECT_LT(same, 5);
}

TEST(RandomTest, IntRangeReachesEveryValueAndNeverTheUpperBound) {
    const struct {
        int min, max;
    } cases[] = {{0, 3}, {-5, 5}, {1, 2}, {100, 107}, {-3, -1}};
    for (const auto& c : cases) {
        Random random(1234);
        std::set<int> seen;
        for (int i = 0; i < DRAWS; ++i) {
            const int v = random.range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // Together with the bounds above this proves that each value came up: {-5, 5} must give 10
        // different ones, {1, 2} just the 1.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.max - c.min)) << c.min << ".." << c.max;
    }
}

TEST(RandomTest, IntRangeIsMinWhenEmpty) {
    Random random(5);
    const struct {
        // Equal and reversed bounds both count as empty. In the last pair, max - min does not fit
        // in an int.
        int min, max;
    } cases[] = {{3, 3}, {3, 2}, {0, -10}, {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}};
    for (const auto& c : cases) {
        EXPECT_EQ(random.range(c.min, c.max), c.min);
    }
}

TEST(RandomTest, IntRangeCoversTheWholeIntSpan) {
    // The span is 2^32 - 1, too wide for an int, so a width computed in int would overflow.
    constexpr int MIN = std::numeric_limits<int>::min();
    constexpr int MAX = std::numeric_limits<int>::max();
    Random random(99);
    bool negative = false;
    bool positive = false;
    for (int i = 0; i < 1000; ++i) {
        const int v = random.range(MIN, MAX);
        ASSERT_LT(v, MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, IntRangeHasNoModuloBias) {
    // With a span of 3 * 2^30, a plain modulo would give the lowest third
    // of the span half of all draws; without bias it gets a third.
    constexpr int MIN = std::numeric_limits<int>::min();
    constexpr int THIRD = 1 << 30;
    // Worked out in long long because 3 * 2^30 is 3221225472, beyond an int. The sum, -2^31 + 3 *
    // 2^30, is 2^30 and fits again.
    const int max = static_cast<int>(static_cast<long long>(MIN) + 3LL * THIRD);
    Random random(2024);
    int lowest = 0;
    for (int i = 0; i < DRAWS; ++i) {
        const int v = random.range(MIN, max);
        ASSERT_LT(v, max);
        lowest += v < MIN + THIRD;
    }
    // The standard error at 20,000 draws is about 0.003, so 0.02 leaves ample room while a biased
    // share of 0.5 fails clearly.
    EXPECT_NEAR(static_cast<double>(lowest) / DRAWS, 1.0 / 3.0, 0.02);
}

TEST(RandomTest, FloatRangeStaysWithinBothBounds) {
    const struct {
        float min, max;
    } cases[] = {{0.0f, 1.0f}, {-1.0f, 1.0f}, {-100.0f, -99.5f}, {1e-6f, 2e-6f}, {0.0f, 3.0e38f}};
    for (const auto& c : cases) {
        Random random(77);
        // Each starts at the opposite end, so the draws have to pull it across the range.
        float lowest = c.max;
        float highest = c.min;
        for (int i = 0; i < DRAWS; ++i) {
            const float v = random.range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LE(v, c.max);
            lowest = std::fmin(lowest, v);
            highest = std::fmax(highest, v);
        }
        // The draws spread over the whole range.
        const float span = c.max - c.min;
        EXPECT_LT(lowest - c.min, span * 0.01f) << c.min << ".." << c.max;
        EXPECT_LT(c.max - highest, span * 0.01f) << c.min << ".." << c.max;
    }
}

TEST(RandomTest, FloatRangeCanGiveEitherBound) {
    // Between two neighbouring floats every draw rounds to one of them, so
    // both bounds come out often.
    const struct {
        // No float lies between min and max in these pairs, the last being zero and the smallest
        // positive float.
        float min, max;
    } cases[] = {
        {1.0f, std::nextafter(1.0f, 2.0f)},
        {-2.0f, std::nextafter(-2.0f, 0.0f)},
        {0.0f, std::numeric_limits<float>::denorm_min()},
    };
    for (const auto& c : cases) {
        Random random(3);
        int atMin = 0;
        int atMax = 0;
        for (int i = 0; i < 1000; ++i) {
            const float v = random.range(c.min, c.max);
            ASSERT_TRUE(v == c.min || v == c.max) << v;
            atMin += v == c.min;
            atMax += v == c.max;
        }
        EXPECT_GT(atMin, 0);
        EXPECT_GT(atMax, 0);
    }
}

// Both float bounds are included, so equal bounds hold one value and are not an empty range.
TEST(RandomTest, FloatRangeOfOnePointGivesThatPoint) {
    Random random(11);
    for (float value : {0.0f, -3.5f, 1e30f}) {
        EXPECT_EQ(random.range(value, value), value);
    }
}

} // namespace
