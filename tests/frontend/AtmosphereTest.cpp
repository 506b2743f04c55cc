// The sky and the fog for the camera where it stands: a day sky over the
// gym that darkens into space as the camera climbs with a growing lifter,
// and a fog that starts behind the lifter the camera fits and is whole at
// the far plane.
#include "frontend/Atmosphere.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace {

using frontend::atmosphereAt;

float brightness(glm::vec3 c) { return c.r + c.g + c.b; }

TEST(Atmosphere, DarkensFromADaySkyIntoStarlitSpaceAsTheCameraClimbs) {
    struct Case {
        float altitude;
        bool day, stars;
    };
    // the camera's altitude at a lifter of about 1, 100, 1,000 and 10,000 ft
    const Case cases[] = {{2.5f, true, false}, {230.0f, true, false}, {2300.0f, false, false}, {23000.0f, false, true}};
    float last = 1e9f;
    for (const Case& c : cases) {
        const auto a = atmosphereAt(c.altitude, 1.0f, 100.0f);
        EXPECT_LE(brightness(a.zenith), last) << c.altitude << " m: the sky never brightens as it climbs";
        last = brightness(a.zenith);
        if (c.day) {
            EXPECT_GT(a.zenith.b, 0.8f) << c.altitude << " m: a blue day sky";
        }
        EXPECT_EQ(a.stars > 0.5f, c.stars) << c.altitude << " m";
        // the horizon is always lighter than the sky overhead, so the sky is a gradient
        EXPECT_GT(brightness(a.haze), brightness(a.zenith) + 0.3f) << c.altitude << " m";
    }
    EXPECT_LT(brightness(atmosphereAt(40000.0f, 1.0f, 100.0f).zenith), 0.2f) << "space is black";
}

TEST(Atmosphere, TheFogStartsBehindTheFittedLifterAndIsWholeAtTheFarPlane) {
    // the camera stands ten near planes from the lifter it fits
    for (const float nearPlane : {0.5f, 50.0f, 5000.0f}) {
        const auto a = atmosphereAt(10.0f, nearPlane, nearPlane * 10.0f + 1000.0f);
        EXPECT_GT(a.fogStart, nearPlane * 10.0f) << "the lifter itself is clear";
        EXPECT_LT(a.fogStart, nearPlane * 10.0f + 1000.0f);
        EXPECT_FLOAT_EQ(a.fogEnd, nearPlane * 10.0f + 1000.0f);
    }
}

} // namespace
