/*
 * Drives coroutines from one wait to the next. Starting a routine runs it to its first co_await,
 * which leaves a WaitRequest in the promise; file() reads that request to pick a queue, and a
 * later pass resumes the routine and files it again. The frame number given to setFrame is stamped
 * on each wait and decides which pass may first act on it, so it must be current before routines
 * start or resume.
 */
#include "platform/Routine.h"

#include "platform/Component.h"
#include "platform/Object.h"

namespace engine {

namespace {
// Frame times are added up in double precision. The tolerance (a
// microsecond) absorbs the rounding of steps like 1/60 and of durations
// given as floats (0.2f is a little above 0.2), so that twelve 1/60 s frames
// make 0.2 s.
constexpr double TIME_TOLERANCE = 1e-6;
} // namespace

void RoutineState::stop() {
    stopped = true;
    // A coroutine may only be destroyed while suspended, so a routine that stops itself is just
    // marked here and resume() frees it afterwards.
    if (!running && handle) {
        handle.destroy();
        handle = {};
    }
}

RoutineState::~RoutineState() {
    if (handle && !running) handle.destroy();
}

Scheduler::~Scheduler() {
    for (auto& r : _frameWaits) r->stop();
    for (auto& r : _endOfFrame) r->stop();
}

RoutineRef Scheduler::start(Component& owner, Routine routine) {
    auto r = std::make_shared<RoutineState>();
    r->handle = routine.release();
    r->owner = Handle<Component>(owner);
    resume(r);
    file(r);
    return r;
}

void Scheduler::resume(const RoutineRef& r) {
    if (r->done()) return;
    r->running = true;
    r->handle.promise().wait = {};
    r->handle.resume();
    r->running = false;
    if (r->stopped || r->handle.done()) {
        r->handle.destroy();
        r->handle = {};
    }
}

void Scheduler::file(const RoutineRef& r) {
    if (r->done()) return;
    const WaitRequest& w = r->handle.promise().wait;
    r->waited = 0.0;
    if (w.kind == WaitKind::EndOfFrame) {
        // Resumes in step 7 of the current frame, or of the next one when
        // the wait began in step 7 or between frames.
        r->waitFrame = _inEndOfFrame ? _frame + 1 : _frame;
        _endOfFrame.push_back(r);
    } else {
        r->waitFrame = _frame;
        _frameWaits.push_back(r);
    }
}

void Scheduler::delayedCall(Component& owner, double delay, std::function<void()> fn) {
    _delayed.push_back(Delayed{Handle<Component>(owner), delay, 0.0, _frame, std::move(fn)});
}

void Scheduler::resumeFrameWaits(long long frame, double dt) {
    _scratch.clear();
    // The queue is swapped out so that routines started or filed again during the loop land in
    // _frameWaits, not in the list being walked.
    _scratch.swap(_frameWaits);
    for (std::size_t i = 0; i < _scratch.size(); ++i) {
        RoutineRef r = _scratch[i];
        if (r->done()) continue;
        Component* owner = r->owner.get();
        if (!owner) {
            r->stop();
            continue;
        }
        // A wait filed in frame 10 is first examined in frame 11. While the owner's destruction is
        // pending, the routine stays queued and gathers no time.
        if (r->waitFrame >= frame || owner->object().destroyPending()) {
            _frameWaits.push_back(r);
            continue;
        }
        const WaitRequest& w = r->handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
        case WaitKind::Seconds:
            // For a 0.5 s wait begun in frame 10 with dt 0.25, frame 11 brings the sum to 0.25 and
            // frame 12 to 0.5, which resumes it.
            r->waited += dt;
            ready = r->waited + TIME_TOLERANCE >= w.seconds;
            break;
        case WaitKind::NextFrame:
            ready = true;
            break;
        case WaitKind::Until:
            ready = !w.condition || w.condition();
            break;
        default:
            ready = true;
            break;
        }
        if (r->done()) continue; // the condition stopped it
        if (!ready) {
            _frameWaits.push_back(r);
            continue;
        }
        resume(r);
        file(r);
    }
    _scratch.clear();

    _scratchDelayed.clear();
    _scratchDelayed.swap(_delayed);
    for (auto& d : _scratchDelayed) {
        if (!d.owner) continue;
        if (d.frame >= frame) {
            _delayed.push_back(std::move(d));
            continue;
        }
        d.waited += dt;
        if (d.waited + TIME_TOLERANCE >= d.delay) {
            // fn may itself call delayedCall: the new entry goes to _delayed, so d stays valid.
            if (d.fn) d.fn();
        } else {
            _delayed.push_back(std::move(d));
        }
    }
    _scratchDelayed.clear();
}

void Scheduler::resumeEndOfFrame(long long frame) {
    _scratch.clear();
    _scratch.swap(_endOfFrame);
    for (std::size_t i = 0; i < _scratch.size(); ++i) {
        RoutineRef r = _scratch[i];
        if (r->done()) continue;
        if (!r->owner) {
            r->stop();
            continue;
        }
        // Strictly greater, unlike the frame waits: a wait begun in frame 10 before step 7 resumes
        // in frame 10, while one begun during step 7 carries 11 and is held over.
        if (r->waitFrame > frame) {
            _endOfFrame.push_back(r);
            continue;
        }
        resume(r);
        file(r);
    }
    _scratch.clear();
}

std::size_t Scheduler::liveRoutineCount() const {
    std::size_t n = 0;
    // A stopped routine can stay queued until the next pass, so the queue's size alone would count
    // too many.
    for (auto& r : _frameWaits) n += r->done() ? 0 : 1;
    for (auto& r : _endOfFrame) n += r->done() ? 0 : 1;
    return n;
}

} // namespace engine
