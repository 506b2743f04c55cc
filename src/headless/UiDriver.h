#pragma once
// Drives the UI as a player's finger would: taps on named objects, drags
// over the 3D view, typing into a field. Each action feeds the engine's
// pointer and runs the frames it takes.

#include "platform/Engine.h"
#include "platform/Result.h"

#include <functional>
#include <string>

namespace headless {

class UiDriver {
public:
    UiDriver(engine::Engine& engine, std::function<void()> step) : _engine(engine), _step(std::move(step)) {}

    // Presses the centre of the active UI object `name` in one frame and
    // releases it in the next. Fails when there is no such object, or when
    // something else covers its centre (a player could not tap it either).
    engine::Result<void> tap(const std::string& name);
    // Holds the pointer on the 3D view (outside every UI element) and moves
    // it `dx` pixels a frame for `frames` frames, then lets go.
    engine::Result<void> drag(float dx, long long frames);
    // Sets the text of the active input field `name`.
    engine::Result<void> type(const std::string& name, const std::string& text);

    // Whether the active object `name` exists and can be tapped now.
    bool canTap(const std::string& name) const;

private:
    engine::Result<glm::vec2> tapPoint(const std::string& name) const;

    engine::Engine& _engine;
    std::function<void()> _step;
};

} // namespace headless
