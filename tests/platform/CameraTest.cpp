// The perspective camera: projection to screen pixels, its inverse, rays and the main camera.
#include "platform/Camera.h"
#include "platform/Engine.h"

#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

void expectNear(glm::vec3 a, glm::vec3 b, const char* what, float eps = 1e-2f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps)))
        << what << ": " << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

class CameraTest : public ::testing::Test {
protected:
    CameraTest() { engine.app().setScreenSize(1080, 1920); }
    Engine engine;
    Object& rig = engine.createObject("rig");
    Camera& camera = engine.createObject("Main Camera", &rig).addComponent<Camera>();
};

// A camera at the origin looking along +Z with a 60 degree view on a
// 1080 x 1920 screen: at distance 10 the view is 10·tan(30°) = 5.7735 high
// above the centre and 5.7735 · 1080/1920 = 3.2476 wide right of it.
TEST_F(CameraTest, ProjectsOntoScreenPixels) {
    struct Case {
        const char* name;
        glm::vec3 world;
        glm::vec3 screen;
    };
    const Case cases[] = {
        {"straight ahead", {0, 0, 10}, {540, 960, 10}},
        {"top edge", {0, 5.7735f, 10}, {540, 1920, 10}},
        {"bottom edge", {0, -5.7735f, 10}, {540, 0, 10}},
        {"right edge", {3.2476f, 0, 10}, {1080, 960, 10}},
        {"top-left corner", {-3.2476f, 5.7735f, 10}, {0, 1920, 10}},
        {"half way up at twice the distance", {0, 5.7735f, 20}, {540, 1440, 20}},
        {"behind the camera is mirrored", {0, 5.7735f, -10}, {540, 0, -10}},
    };
    for (const Case& c : cases) expectNear(camera.worldToScreenPoint(c.world), c.screen, c.name, 0.05f);
}

TEST_F(CameraTest, SquareScreenAndWideViewGiveRoundNumbers) {
    engine.app().setScreenSize(1000, 1000);
    camera.fieldOfView = 90.0f; // tan(45°) = 1: the view is as high as it is far
    expectNear(camera.worldToScreenPoint({1, 1, 10}), {550, 550, 10}, "a tenth up and right");
    expectNear(camera.worldToScreenPoint({-5, 2.5f, 5}), {0, 750, 5}, "left edge, a quarter up");
}

TEST_F(CameraTest, PlacementComesFromTheObjectAndItsParents) {
    // The rig turned a quarter to the right: the camera looks along +X and
    // its right is -Z. The camera's own scale changes nothing.
    rig.setLocalPosition({1, 2, 3});
    rig.setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    rig.setLocalScale(glm::vec3(4.0f));
    camera.object().setLocalScale(glm::vec3(0.5f));
    camera.object().setPosition({1, 2, 3});

    expectNear(camera.forward(), {1, 0, 0}, "forward", 1e-5f);
    expectNear(camera.worldToScreenPoint({11, 2, 3}), {540, 960, 10}, "straight ahead");
    expectNear(camera.worldToScreenPoint({11, 2, 3 - 3.2476f}), {1080, 960, 10}, "right edge", 0.05f);
}

TEST_F(CameraTest, ScreenPointsAndRaysInvertTheProjection) {
    camera.object().setPosition({0.5f, 1.5f, -4.0f});
    camera.object().setRotation(glm::angleAxis(glm::radians(20.0f), glm::normalize(glm::vec3(1, 1, 0))));
    const glm::vec3 points[] = {{0, 0, 3}, {2, -1, 8}, {-3, 4, 20}};
    for (const glm::vec3& p : points) {
        const glm::vec3 s = camera.worldToScreenPoint(p);
        expectNear(camera.screenToWorldPoint(s), p, "round trip", 1e-3f);
        const Ray ray = camera.screenPointToRay({s.x, s.y});
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        const float along = glm::dot(p - ray.origin, ray.direction);
        expectNear(ray.point(along), p, "on the ray", 1e-3f);
    }
    const Ray centre = camera.screenPointToRay({540, 960});
    expectNear(centre.direction, camera.forward(), "centre ray", 1e-5f);
    expectNear(centre.origin, camera.position() + camera.forward() * camera.nearClipPlane, "starts on the near plane",
               1e-5f);
}

TEST_F(CameraTest, MainIsTheFirstActiveMarkedCameraInSceneOrder) {
    EXPECT_EQ(Camera::main(engine), nullptr);
    Camera& second = engine.createObject("second").addComponent<Camera>();
    second.isMain = true;
    EXPECT_EQ(Camera::main(engine), &second);
    camera.isMain = true;
    EXPECT_EQ(Camera::main(engine), &camera) << "the rig comes first in the scene";
    rig.setActive(false);
    EXPECT_EQ(Camera::main(engine), &second);
    second.object().destroy();
    EXPECT_EQ(Camera::main(engine), nullptr);
}

} // namespace
