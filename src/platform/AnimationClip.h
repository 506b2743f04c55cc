#pragma once
// An animation clip: keyframed local rotations of named objects (the bones
// of a model, found by name among the animated object's descendants).
//
// A track is the list of keyframes of one object, kept in time order.
// Sampling a track at time t:
//
//   t                          | rotation
//   no keyframes               | none (the object is not animated)
//   at or before the first key | the first key's rotation
//   at or after the last key   | the last key's rotation
//   between two keys           | spherical interpolation of the two keys
//                              | along the shorter arc

#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct RotationKey {
    float time = 0.0f; // seconds from the clip's start
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class AnimationClip {
public:
    AnimationClip() = default;
    explicit AnimationClip(std::string name) : _name(std::move(name)) {}

    const std::string& name() const { return _name; }

    // Adds a keyframe to the track of `object`, in time order; a key at the
    // same time as an existing one replaces it.
    AnimationClip& addKey(const std::string& object, float time, glm::quat rotation);

    // The rotation of `object` at `time`, or none when the clip has no track
    // for it.
    std::optional<glm::quat> sample(std::string_view object, float time) const;

    // The names of the animated objects, in name order.
    std::vector<std::string> trackNames() const;
    const std::map<std::string, std::vector<RotationKey>, std::less<>>& tracks() const { return _tracks; }

    // The time of the last key over all tracks (0 for an empty clip).
    float duration() const;

private:
    std::string _name;
    std::map<std::string, std::vector<RotationKey>, std::less<>> _tracks;
};

// Samples one track (keys in time order) at `time`, as the table above says.
glm::quat sampleTrack(const std::vector<RotationKey>& keys, float time);
// The same sample, bit for bit, starting the search from `hint`, the index of
// the key that began the span of the previous sample, and leaving there the
// key that begins this one. A clip played forward finds its span at the hint
// or the one after it, so most samples need no search.
glm::quat sampleTrack(const std::vector<RotationKey>& keys, float time, std::size_t& hint);

} // namespace engine
