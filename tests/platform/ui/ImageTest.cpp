// Images: the fill amount stays within [0, 1].
#include "platform/Engine.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine;

TEST(ImageTest, FillAmountIsClampedToZeroToOne) {
    Engine engine;
    Image& timer = engine.createObject("timer").addComponent<Image>();
    EXPECT_EQ(timer.fillAmount(), 1.0f);
    // NaN compares false with both bounds, so a plain range check can let it through; it must
    // store 0. It follows a case that leaves 1, so a setter that merely ignored NaN would fail
    // here.
    const struct {
        float given;
        float stored;
    } cases[] = {
        {0.25f, 0.25f},
        {0.0f, 0.0f},
        {1.0f, 1.0f},
        {-0.5f, 0.0f},
        {1.7f, 1.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
        {std::nanf(""), 0.0f},
    };
    for (const auto& c : cases) {
        timer.setFillAmount(c.given);
        EXPECT_EQ(timer.fillAmount(), c.stored) << c.given;
    }
}
