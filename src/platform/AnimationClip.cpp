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

glm::quat sampleTrack(const std::vector<RotationKey>& keys, float time) {
    assert(!keys.empty());
    if (time <= keys.front().time) return keys.front().rotation;
    if (time >= keys.back().time) return keys.back().rotation;
    // The first key after `time`; the one before it exists since time > front.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const RotationKey& k) { return t < k.time; });
    auto prev = next - 1;
    const float span = next->time - prev->time;
    const float u = span > 0.0f ? (time - prev->time) / span : 1.0f;
    return glm::normalize(glm::slerp(prev->rotation, next->rotation, u));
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
