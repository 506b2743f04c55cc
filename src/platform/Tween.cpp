/*
 * Builds tweens as sets of closures and moves them forward once per advance call. In each factory,
 * begin and apply share a heap-held start value: begin fills it on the first step and apply blends
 * from it towards the end. New states are stamped with the frame last given to setFrame, which
 * advance compares with its own frame to hold them back.
 */
#include "platform/Tween.h"

#include "platform/Component.h"
#include "platform/Object.h"

#include <glm/common.hpp>

#include <utility>

namespace engine {

namespace {
// See Routine.cpp: a microsecond, so that durations given as floats end on
// the frame a person expects.
constexpr double TIME_TOLERANCE = 1e-6;
} // namespace

float applyEase(Ease ease, float t) {
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::OutQuad:
        return t * (2.0f - t);
    case Ease::OutBack: {
        // The standard back curve: 0 at 0, 1 at 1, a peak of about 1.1 at 0.6.
        constexpr float C1 = 1.70158f, C3 = C1 + 1.0f;
        // At t = 0.6, u is -0.4 and the sum is 1 - 0.173 + 0.272, about 1.099.
        const float u = t - 1.0f;
        return 1.0f + C3 * u * u * u + C1 * u * u;
    }
    }
    return t;
}

Tween TweenEngine::add(std::shared_ptr<TweenState> s) {
    s->createdFrame = _frame;
    _tweens.push_back(s);
    return Tween(std::move(s));
}

Tween TweenEngine::to(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
    auto s = std::make_shared<TweenState>();
    auto start = std::make_shared<float>(0.0f);
    s->begin = [getter = std::move(getter), start] { *start = getter(); };
    s->apply = [setter = std::move(setter), start, end](float e, bool last) {
        setter(last ? end : *start + (end - *start) * e);
    };
    s->duration = duration;
    return add(std::move(s));
}

Tween TweenEngine::to(Component& target, std::function<float()> getter, std::function<void(float)> setter, float end,
                      float duration) {
    Tween t = to(std::move(getter), std::move(setter), end, duration);
    // The call above has just pushed its state, so back() is this tween; adding another in between
    // would guard the wrong one.
    _tweens.back()->targetAlive = [h = Handle<Component>(target)] {
        return h && !h->object().destroyPending();
    };
    return t;
}

Tween TweenEngine::scaleTo(Object& target, glm::vec3 end, float duration) {
    auto s = std::make_shared<TweenState>();
    Handle<Object> h(target);
    auto start = std::make_shared<glm::vec3>(0.0f);
    s->begin = [h, start] { *start = h->localScale(); };
    s->apply = [h, start, end](float e, bool last) { h->setLocalScale(last ? end : glm::mix(*start, end, e)); };
    s->targetAlive = [h] { return h && !h->destroyPending(); };
    s->duration = duration;
    return add(std::move(s));
}

Tween TweenEngine::moveTo(Object& target, glm::vec3 endWorld, float duration) {
    auto s = std::make_shared<TweenState>();
    Handle<Object> h(target);
    auto start = std::make_shared<glm::vec3>(0.0f);
    s->begin = [h, start] { *start = h->position(); };
    s->apply = [h, start, endWorld](float e, bool last) { h->setPosition(last ? endWorld : glm::mix(*start, endWorld, e)); };
    s->targetAlive = [h] { return h && !h->destroyPending(); };
    s->duration = duration;
    return add(std::move(s));
}

void TweenEngine::advance(long long frame, double dt) {
    _scratch.clear();
    // Callbacks may add tweens while this loop runs. They land in _tweens, so the list being
    // walked never grows or reallocates; a state not pushed back is dropped.
    _scratch.swap(_tweens);
    for (std::size_t i = 0; i < _scratch.size(); ++i) {
        const std::shared_ptr<TweenState>& s = _scratch[i]; // _scratch keeps it alive until moved on
        if (s->finished) continue;
        // Comes before begin and apply, whose object closures use their handle without testing it.
        if (s->targetAlive && !s->targetAlive()) {
            s->finished = true;
            continue;
        }
        if (s->createdFrame >= frame) {
            _tweens.push_back(std::move(_scratch[i]));
            continue;
        }
        if (!s->started) {
            s->started = true;
            if (s->begin) s->begin();
        }
        s->elapsed += dt;
        // A zero or negative duration ends on its first step and never reaches the division below.
        // With a duration of 0.25, an elapsed 0.2499995 already counts as the end.
        const bool last = s->duration <= 0.0 || s->elapsed + TIME_TOLERANCE >= s->duration;
        const float t = last ? 1.0f : static_cast<float>(s->elapsed / s->duration);
        s->apply(applyEase(s->ease, t), last);
        // The setter may have killed the tween, so finished is read again before each callback.
        if (s->onUpdate && !s->finished) s->onUpdate();
        if (last) {
            if (!s->finished) {
                // Set before the callback, so isActive() is already false inside onComplete.
                s->finished = true;
                if (s->onComplete) s->onComplete();
            }
        } else if (!s->finished) {
            _tweens.push_back(std::move(_scratch[i])); // s is not read after this
        }
    }
    _scratch.clear();
}

} // namespace engine
