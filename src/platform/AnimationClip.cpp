#include "platform/AnimationClip.h"

#include <algorithm>
#include <cassert>

namespace engine {

AnimationClip& AnimationClip::addKey(const std::string& object, float time, glm::quat rotation) {
    auto& keys = _tracks[object];
    auto at = std::lower_bound(keys.begin(), keys.end(), time,
                               [](const RotationKey& k, float t) { return k.time < t; });
    if (at != keys.end() && at->time == time) {
        at->rotation = rotation;
    } else {
        keys.insert(at, RotationKey{time, rotation});
    }
    return *this;
}

namespace {
// The rotation between keys[prev] and keys[prev + 1] at `time`.
glm::quat interpolate(const std::vector<RotationKey>& keys, std::size_t prev, float time) {
    const RotationKey& a = keys[prev];
    const RotationKey& b = keys[prev + 1];
    const float span = b.time - a.time;
    const float u = span > 0.0f ? (time - a.time) / span : 1.0f;
    return glm::normalize(glm::slerp(a.rotation, b.rotation, u));
}

// The key that begins the span holding `time`, for front < time < back.
std::size_t spanStart(const std::vector<RotationKey>& keys, float time) {
    // The first key after `time`; the one before it exists since time > front.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const RotationKey& k) { return t < k.time; });
    return static_cast<std::size_t>(next - keys.begin()) - 1;
}
} // namespace

glm::quat sampleTrack(const std::vector<RotationKey>& keys, float time) {
    assert(!keys.empty());
    if (time <= keys.front().time) return keys.front().rotation;
    if (time >= keys.back().time) return keys.back().rotation;
    return interpolate(keys, spanStart(keys, time), time);
}

glm::quat sampleTrack(const std::vector<RotationKey>& keys, float time, std::size_t& hint) {
    assert(!keys.empty());
    if (time <= keys.front().time) return keys.front().rotation;
    if (time >= keys.back().time) return keys.back().rotation;
    // Keys are in strictly rising time, so the span [prev, prev + 1) with
    // prev.time <= time < next.time is the one the search would find.
    const auto holds = [&](std::size_t prev) {
        return prev + 1 < keys.size() && keys[prev].time <= time && time < keys[prev + 1].time;
    };
    if (!holds(hint)) hint = holds(hint + 1) ? hint + 1 : spanStart(keys, time);
    return interpolate(keys, hint, time);
}

std::optional<glm::quat> AnimationClip::sample(std::string_view object, float time) const {
    auto it = _tracks.find(object);
    if (it == _tracks.end() || it->second.empty()) return std::nullopt;
    return sampleTrack(it->second, time);
}

std::vector<std::string> AnimationClip::trackNames() const {
    std::vector<std::string> names;
    names.reserve(_tracks.size());
    for (auto& [name, keys] : _tracks) names.push_back(name);
    return names;
}

float AnimationClip::duration() const {
    float d = 0.0f;
    for (auto& [name, keys] : _tracks)
        if (!keys.empty()) d = std::max(d, keys.back().time);
    return d;
}

} // namespace engine
