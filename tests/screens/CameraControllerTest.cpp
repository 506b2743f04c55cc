// The camera rig: the fit of the main camera to the character's box, and
// the orbit on drag outside the UI.
#include "platform/BoxCollider.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/ui/UIElement.h"
#include "screens/CameraController.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks a camera rig in a small engine scene of a rig with a child camera, a box to look at and
// one UI button. The fit tests set a target collider, call upDateCam directly and read the
// camera's position and clip planes at once. The drag tests feed pointer input and then step the
// engine one frame, because the turn and isMoving change only as frames run. The two halves meet
// in isMoving: while it is set, a fit request is ignored.
class CameraControllerTest : public ::testing::Test {
protected:
    CameraControllerTest() {
        engine::Object& rigObject = engine.createObject("camera rig");
        rig = &rigObject.addComponent<CameraController>();
        camera = &rigObject.createChild("main camera").addComponent<engine::Camera>();
        camera->isMain = true;

        engine::Object& body = engine.createObject("avatar");
        body.setPosition(glm::vec3(0.0f, 0.0f, 10.0f));
        collider = &body.addComponent<engine::BoxCollider>();
        collider->center = glm::vec3(0.0f, 1.0f, 0.0f);
        collider->size = glm::vec3(1.0f, 2.0f, 0.5f);

        // A button-sized UI element in the bottom-left corner.
        engine::Object& button = engine.createObject("button");
        button.setPosition(glm::vec3(100.0f, 100.0f, 0.0f));
        button.addComponent<engine::UIElement>().size = glm::vec2(100.0f, 100.0f);
    }

    // Degrees the rig has turned about the world's vertical axis.
    float yaw() const {
        // Zero faces +z and the angle grows towards +x, so a forward of (1, 0, 0) gives 90. The
        // result wraps at 180 degrees, far beyond the few degrees these tests turn.
        const glm::vec3 f = rig->object().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }

    // Presses nothing itself: the caller must already hold the pointer down. The new position is
    // stored so that a second drag or a release continues from where this one ended.
    void dragOutsideUI(float pixels) {
        engine.input().moveTo(pointer + glm::vec2(pixels, 0.0f));
        pointer += glm::vec2(pixels, 0.0f);
        engine::runFixedFrames(engine, 1);
    }

    // Creates the objects that the raw pointers below refer to; the fixture never deletes them.
    engine::Engine engine;
    CameraController* rig = nullptr;
    engine::Camera* camera = nullptr;
    engine::BoxCollider* collider = nullptr;
    glm::vec2 pointer{540.0f, 960.0f};
    const glm::vec2 overButton{100.0f, 100.0f};
};

TEST_F(CameraControllerTest, TheFitPutsTheWholeBoxInViewWithMatchingClipPlanes) {
    struct Case {
        glm::vec3 size;
        float fieldOfView;
        float cameraDistance;
        float distance; // worked out by hand
    };
    // With s the largest side, distance = cameraDistance * s / (2 * tan(fieldOfView / 2)) + s / 2.
    // First case: 2.5 * 2 / 1.1547 + 1 = 5.3301; last case: 1 * 2 / 2 + 1 = 2.
    for (Case c : {Case{{1.0f, 2.0f, 0.5f}, 60.0f, 2.5f, 5.3301270f}, // the largest side is the height
                   Case{{3.0f, 1.0f, 1.0f}, 60.0f, 2.5f, 7.9951905f}, // wider than tall: the width counts
                   Case{{2.0f, 2.0f, 2.0f}, 90.0f, 1.0f, 2.0f}}) {
        SCOPED_TRACE(c.distance);
        collider->size = c.size;
        camera->fieldOfView = c.fieldOfView;
        rig->cameraDistance = c.cameraDistance;
        rig->colliderTarget = engine::Handle<engine::BoxCollider>(collider);
        rig->upDateCam();

        // The body's position (0, 0, 10) plus the collider's own centre offset (0, 1, 0).
        const glm::vec3 centre(0.0f, 1.0f, 10.0f);
        const glm::vec3 p = camera->position();
        EXPECT_NEAR(p.x, centre.x, 1e-5f);
        EXPECT_NEAR(p.y, centre.y, 1e-5f);
        EXPECT_NEAR(p.z, centre.z - c.distance, 1e-4f) << "on the camera's forward line through the centre";
        EXPECT_NEAR(camera->nearClipPlane, c.distance / 10.0f, 1e-5f);
        // To (x, y - height, z + depth + 1000) of the collider's object.
        const glm::vec3 far(0.0f, -c.size.y, 10.0f + c.size.z + 1000.0f);
        EXPECT_NEAR(camera->farClipPlane, glm::distance(p, far), 1e-2f);
    }
}

TEST_F(CameraControllerTest, TheFitOfTheWorkedExample) {
    rig->colliderTarget = engine::Handle<engine::BoxCollider>(collider);
    rig->upDateCam();
    EXPECT_NEAR(camera->nearClipPlane, 0.5330f, 1e-4f);
    // The camera stands at z = 10 - 5.3301 = 4.6699 and y = 1, the far point at z = 1010.5 and y =
    // -2, so the length is sqrt(1005.8301² + 3²) = 1005.8346.
    EXPECT_NEAR(camera->farClipPlane, 1005.8346f, 1e-2f);
    EXPECT_EQ(camera->object().rotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) << "the orientation is kept";
}

TEST_F(CameraControllerTest, WithoutATargetTheFitDoesNothing) {
    const glm::vec3 before = camera->position();
    rig->upDateCam();
    EXPECT_EQ(camera->position(), before);
    EXPECT_EQ(camera->nearClipPlane, 0.3f);
}

TEST_F(CameraControllerTest, ADragOutsideTheUITurnsTheRigBySensitivityTimesAxisTimesFrameTime) {
    engine.input().press(pointer);
    engine::runFixedFrames(engine, 1);
    EXPECT_TRUE(rig->isMoving) << "held still: moving, but no turn";
    EXPECT_NEAR(yaw(), 0.0f, 1e-5f);

    dragOutsideUI(60.0f); // axis 6: 6 x 50 x 1/60 = 5 degrees
    // Only the size of the turn is fixed here; abs leaves its direction open.
    EXPECT_NEAR(std::abs(yaw()), 5.0f, 1e-3f);
    EXPECT_TRUE(rig->isMoving);

    engine.input().release(pointer);
    engine::runFixedFrames(engine, 1);
    EXPECT_FALSE(rig->isMoving);
}

TEST_F(CameraControllerTest, AFitAskedForWhileTheViewIsTurningIsDropped) {
    rig->colliderTarget = engine::Handle<engine::BoxCollider>(collider);
    engine.input().press(pointer);
    // The frame is needed for the press to set isMoving; without it the fit below would go
    // through.
    engine::runFixedFrames(engine, 1);
    const glm::vec3 before = camera->position();
    rig->upDateCam();
    EXPECT_EQ(camera->position(), before);

    engine.input().release(pointer);
    engine::runFixedFrames(engine, 1);
    EXPECT_EQ(camera->position(), before) << "dropped, not deferred";
    // The target is still set, so the same call now works, which shows that the turning alone
    // blocked it.
    rig->upDateCam();
    EXPECT_NE(camera->position(), before);
}

TEST_F(CameraControllerTest, NoTurnWhileThePointerIsOverTheUIEvenInTheMiddleOfADrag) {
    engine.input().press(pointer);
    dragOutsideUI(30.0f);
    const float turned = yaw();
    ASSERT_NE(turned, 0.0f);

    // The press is still held and the jump from (570, 960) is large, so a turn taken from movement
    // alone would show here.
    engine.input().moveTo(overButton);
    engine::runFixedFrames(engine, 1);
    EXPECT_FALSE(rig->isMoving);
    EXPECT_EQ(yaw(), turned);
    EXPECT_TRUE(rig->IsPointerOverUIObject());

    // Also covers movement that stays over the button: 20 pixels outside the UI would be axis 2, a
    // turn of about 1.67 degrees.
    engine.input().moveTo(overButton + glm::vec2(20.0f, 0.0f));
    engine::runFixedFrames(engine, 1);
    EXPECT_EQ(yaw(), turned);
}

TEST_F(CameraControllerTest, UIElementsThatTakeNoRaycastsDoNotBlockTheView) {
    engine::Object& label = engine.createObject("label");
    label.setPosition(glm::vec3(540.0f, 960.0f, 0.0f));
    label.addComponent<engine::UIElement>().raycastTarget = false;
    engine::runFixedFrames(engine, 1);
    EXPECT_FALSE(rig->IsPointerOverUIObject());
    // The counterpart: the button keeps the default raycastTarget and does count, so the false
    // above cannot come from a check that never finds anything.
    engine.input().moveTo(overButton);
    engine::runFixedFrames(engine, 1);
    EXPECT_TRUE(rig->IsPointerOverUIObject());
}

} // namespace
