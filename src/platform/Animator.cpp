/*
 * Runs one state machine per controller layer and writes the resulting bone rotations.
 * setController puts each layer in its entry state and play jumps to another; update then moves
 * the layers' clocks on, follows finished states to their next ones, and poses the bones from the
 * clips of the states reached. The layer runs and the track cache hold pointers into the
 * controller and its clips, so a controller has to be replaced through setController, which drops
 * both.
 */
#include "platform/Animator.h"

#include "platform/Engine.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Frame times are added up in double precision; the tolerance lets a state
// of 1 s end on the 60th frame of 1/60 s despite rounding.
constexpr double TIME_TOLERANCE = 1e-6;

// The getters return references, so the empty answer needs an object that outlives the call.
const std::string EMPTY_NAME;
} // namespace

void Animator::setController(AnimatorControllerRef controller) {
    _controller = std::move(controller);
    _layers.clear();
    _cache.clear();
    if (!_controller) return;
    _layers.resize(_controller->layers.size());
    for (std::size_t i = 0; i < _layers.size(); ++i) _layers[i].state = _controller->layers[i].entryState();
    // Before awake the component may not be on an object yet (set up by
    // addComponentWith); awake reports then.
    if (_awake) reportMissingDefaults();
}

void Animator::awake() {
    _awake = true;
    reportMissingDefaults();
}

void Animator::reportMissingDefaults() {
    if (!_controller) return;
    Engine* e = object().engine();
    if (!e) return;
    for (std::size_t i = 0; i < _controller->layers.size(); ++i) {
        const AnimatorLayer& layer = _controller->layers[i];
        // An empty default name is not an error; only a name that the layer lacks is reported.
        if (!layer.defaultState.empty() && !layer.findState(layer.defaultState))
            e->log().error("Animator on " + object().name() + ": default state " + layer.defaultState +
                           " is not on layer " + std::to_string(i));
    }
}

void Animator::play(std::string_view stateName, int layer) {
    const AnimatorState* target = nullptr;
    if (validLayer(layer)) target = _controller->layers[static_cast<std::size_t>(layer)].findState(stateName);
    if (!target) {
        // object() may not be usable before awake, so an early failure stays silent. In either
        // case the layer keeps its current state.
        if (Engine* e = _awake ? object().engine() : nullptr)
            e->log().error("Animator on " + object().name() + ": no state " + std::string(stateName) +
                           " on layer " + std::to_string(layer));
        return;
    }
    // Playing the state that is already current restarts it from 0.
    LayerRun& run = _layers[static_cast<std::size_t>(layer)];
    run.state = target;
    run.time = 0.0;
    run.reportedMissingNext = false;
}

const std::string& Animator::currentStateName(int layer) const {
    if (!validLayer(layer)) return EMPTY_NAME;
    const AnimatorState* s = _layers[static_cast<std::size_t>(layer)].state;
    return s ? s->name : EMPTY_NAME;
}

std::vector<std::string> Animator::clipsPlaying(int layer) const {
    if (!validLayer(layer)) return {};
    const AnimatorState* s = _layers[static_cast<std::size_t>(layer)].state;
    if (!s || s->clip.empty()) return {};
    return {s->clip};
}

const std::string& Animator::clipPlaying(int layer) const {
    if (!validLayer(layer)) return EMPTY_NAME;
    const AnimatorState* s = _layers[static_cast<std::size_t>(layer)].state;
    return s ? s->clip : EMPTY_NAME;
}

float Animator::stateTime(int layer) const {
    // The time is not wrapped for looping states: 5 s into a 2 s loop this gives 5, while the pose
    // is taken at 1 s.
    return validLayer(layer) ? static_cast<float>(_layers[static_cast<std::size_t>(layer)].time) : 0.0f;
}

bool Animator::hasState(std::string_view stateName, int layer) const {
    return validLayer(layer) && _controller->layers[static_cast<std::size_t>(layer)].findState(stateName);
}

void Animator::update() {
    if (!_controller) return;
    const double dt = engine().time().deltaTimeExact() * static_cast<double>(_speed);
    for (std::size_t i = 0; i < _layers.size(); ++i) advance(i, dt);
    // Culling skips only the posing. The states advance regardless, so state names and times do
    // not depend on whether frames are drawn.
    if (_culling == Culling::AlwaysAnimate || engine().drawsFrames()) applyPose();
}

void Animator::advance(std::size_t layer, double dt) {
    LayerRun& run = _layers[layer];
    if (!run.state) return;
    // A negative speed runs the clock backwards; it stops at 0 and does not return to the previous
    // state.
    run.time = std::max(0.0, run.time + dt);
    // Every state of the layer can be passed at most once per frame, so a
    // cycle of zero-length states cannot hold the frame.
    const AnimatorLayer& data = _controller->layers[layer];
    for (std::size_t hops = 0; hops < data.states.size(); ++hops) {
        const AnimatorState& s = *run.state;
        // A state without a next one is never left here, and its time keeps growing.
        if (s.next.empty() || run.time + TIME_TOLERANCE < static_cast<double>(s.length)) return;
        const AnimatorState* next = data.findState(s.next);
        if (!next) {
            // Reported once per stay in the state; otherwise the error would be logged every
            // frame, as the layer remains here.
            if (!run.reportedMissingNext) {
                run.reportedMissingNext = true;
                engine().log().error("Animator on " + object().name() + ": state " + s.name +
                                     " goes to the unknown state " + s.next);
            }
            return;
        }
        // The surplus carries over: leaving a 1 s state at 1.25 s starts the next at 0.25 s, which
        // may finish that one in the same frame too. The clamp covers a state that ended slightly
        // early within the tolerance.
        run.time = std::max(0.0, run.time - static_cast<double>(s.length));
        run.state = next;
        run.reportedMissingNext = false;
    }
}

Object* Animator::bone(const std::string& name) {
    Handle<Object>& h = _cache.bones[name];
    if (!h) h = Handle<Object>(object().findChild(name));
    return h.get();
}

std::vector<Animator::Track>& Animator::tracksOf(const AnimationClip& clip) {
    std::vector<Track>& tracks = _cache.byClip[&clip];
    // A changed number of tracks rebuilds the list. The stored name and key pointers stay valid as
    // tracks are added, because std::map does not move its elements.
    if (tracks.size() != clip.tracks().size()) {
        tracks.clear();
        for (const auto& track : clip.tracks()) {
            const std::vector<RotationKey>& keys = track.second;
            Track t{&track.first, &keys, Handle<Object>(bone(track.first)), false};
            // Marks tracks whose keys all hold the same rotation, a single key included, so that
            // posing can use the first key without a search or interpolation.
            t.constant = !keys.empty() && std::all_of(keys.begin(), keys.end(), [&keys](const RotationKey& k) {
                return k.rotation == keys.front().rotation;
            });
            tracks.push_back(std::move(t));
        }
    }
    return tracks;
}

// The bones of each clip are resolved once (a bone that is missing, or was
// freed, is looked for again on every pose, as before); a bone posed by a
// later layer is not posed again by an earlier one.
void Animator::applyPose() {
    if (!_controller) return;
    _posedScratch.clear();
    // Goes from the last layer to the first, so the highest layer that animates a bone decides its
    // rotation.
    for (std::size_t i = _layers.size(); i-- > 0;) {
        LayerRun& run = _layers[i];
        const AnimatorState* s = run.state;
        if (!s) continue;
        // The clip is looked up by name only when the state has changed, and a failed lookup is
        // remembered as well. The hints are indices into the old clip's keys, so they go with it.
        if (run.clipOf != s) {
            run.clipOf = s;
            run.clip = _controller->findClip(s->clip);
            run.keyHints.clear();
        }
        const AnimationClip* clip = run.clip;
        if (!clip) continue;
        double t = run.time;
        if (s->loop && s->next.empty() && s->length > 0.0f) t = std::fmod(t, static_cast<double>(s->length));
        std::vector<Track>& tracks = tracksOf(*clip);
        run.keyHints.resize(tracks.size(), 0);
        for (std::size_t k = 0; k < tracks.size(); ++k) {
            Track& track = tracks[k];
            // Skipped before the bone is claimed, so a track without keys leaves the bone to an
            // earlier layer.
            if (track.keys->empty()) continue;
            Object* b = track.bone.get();
            if (!b) {
                track.bone = Handle<Object>(bone(*track.name));
                b = track.bone.get();
            }
            if (!b || std::find(_posedScratch.begin(), _posedScratch.end(), b) != _posedScratch.end()) continue;
            _posedScratch.push_back(b);
            b->setLocalRotation(track.constant ? track.keys->front().rotation
                                               : sampleTrack(*track.keys, static_cast<float>(t), run.keyHints[k]));
        }
    }
}

} // namespace engine
