#pragma once
// The animation player of a model. It runs the states of its controller,
// one current state per layer, and poses the model's bones (descendants of
// its object, found by name) from the clips of those states.
//
// Every frame (update):
//   1. each layer's state time advances by the frame time × `speed()`;
//   2. a layer whose current state has ended (its time reached its length)
//      and has a next state enters that state; the time beyond the end is
//      carried into it, so chains of states keep their timing; a state
//      without a next state stays;
//   3. the bones are posed: each bone named by a track of a current clip
//      gets, as its local rotation, the sample of the highest layer (the
//      largest index) whose current clip has a track for it. So a later
//      layer overrides an earlier one bone by bone, and a layer in the
//      empty state leaves the bones to the layers below it. Bones that no
//      current clip animates keep the rotation they have.
//
// Posing is the only step whose result is seen rather than used: the states,
// their times and the clips playing are what the game reads. An animator set
// to `Culling::PoseWhenDrawn` runs steps 1 and 2 on every frame but step 3
// only on frames the engine draws (Engine::drawsFrames), so a run that draws
// nothing (the headless runner, the bot) keeps every timing and skips the
// sampling. The first drawn frame poses from the current states, as every
// frame would have; only a bone that none of them animates may show an older
// rotation than it would have had.
//
// `play` switches at once: the new state is current, with time 0, for every
// query from the moment of the call; its pose is applied by the next update.
// Playing the state that is already current restarts it.

#include "platform/AnimatorController.h"
#include "platform/Component.h"
#include "platform/Handle.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Object;

class Animator : public Behaviour<Animator> {
public:
    // Sets the animation setup and puts every layer in its default state at
    // time 0 (the first state when the default is empty or unknown; an
    // unknown default is reported to the log). A null controller leaves the
    // animator with no layers. May be called before the component is added.
    void setController(AnimatorControllerRef controller);
    const AnimatorControllerRef& controller() const { return _controller; }
    int layerCount() const { return static_cast<int>(_layers.size()); }

    // Switches layer `layer` to the state `stateName` at time 0. An unknown
    // state or layer logs an error and changes nothing.
    void play(std::string_view stateName, int layer = 0);

    // The name of the current state of the layer; empty for an unknown layer.
    const std::string& currentStateName(int layer) const;
    // The clips of the layer's current state: its clip's name, or nothing
    // for the empty state and an unknown layer.
    std::vector<std::string> clipsPlaying(int layer) const;
    // The same without a copy: the clip's name, or "" when none plays.
    const std::string& clipPlaying(int layer) const;
    // Seconds since the layer's current state was entered (scaled by speed);
    // 0 for an unknown layer.
    float stateTime(int layer) const;
    bool hasState(std::string_view stateName, int layer) const;

    // Playback speed, a multiplier of the frame time (1 by default; 0 pauses).
    void setSpeed(float speed) { _speed = speed; }
    float speed() const { return _speed; }

    // Poses the bones from the current states now (step 3 above).
    void applyPose();

    enum class Culling {
        AlwaysAnimate, // pose on every frame (the default)
        PoseWhenDrawn, // pose only on frames that are drawn
    };
    void setCulling(Culling culling) { _culling = culling; }
    Culling culling() const { return _culling; }

protected:
    void awake() override;
    void update() override;

private:
    struct LayerRun {
        const AnimatorState* state = nullptr;
        double time = 0.0;
        bool reportedMissingNext = false;
        // The clip of `clipOf`, looked up once per state change.
        const AnimatorState* clipOf = nullptr;
        const AnimationClip* clip = nullptr;
        // Per track of `clip`, the key its last sample started from.
        std::vector<std::size_t> keyHints;
    };

    // One track of a clip with its bone. A track whose keys all hold the
    // same rotation is marked, so posing sets that rotation without sampling.
    struct Track {
        const std::string* name = nullptr;
        const std::vector<RotationKey>* keys = nullptr;
        Handle<Object> bone;
        bool constant = false;
    };

    // Bones found by name, looked up once. A copy of the animator (in a
    // template instance) starts with an empty cache: the bones of the copy
    // are other objects.
    struct BoneCache {
        BoneCache() = default;
        BoneCache(const BoneCache&) {}
        BoneCache& operator=(const BoneCache&) {
            clear();
            return *this;
        }
        void clear() {
            bones.clear();
            byClip.clear();
        }
        std::unordered_map<std::string, Handle<Object>> bones;
        // Per clip, its tracks with their bones in the clip's order of tracks.
        std::unordered_map<const AnimationClip*, std::vector<Track>> byClip;
    };

    void advance(std::size_t layer, double dt);
    void reportMissingDefaults();
    Object* bone(const std::string& name);
    std::vector<Track>& tracksOf(const AnimationClip& clip);
    bool validLayer(int layer) const { return layer >= 0 && layer < layerCount(); }

    AnimatorControllerRef _controller;
    std::vector<LayerRun> _layers;
    float _speed = 1.0f;
    Culling _culling = Culling::AlwaysAnimate;
    BoneCache _cache;
    std::vector<const Object*> _posedScratch;
    bool _awake = false; // on an object that has been active in the scene
};

} // namespace engine
