#pragma once
// Routines: timed behaviour written as C++20 coroutines.
//
//     engine::Routine Hint::hide() {
//         co_await engine::WaitForSeconds{10.0f};
//         _hand->setActive(false);
//     }
//     ...
//     startRoutine(hide());
//
// A routine runs at once up to its first wait, like a plain call. It
// belongs to the component that started it and is stopped (its frame freed,
// its remaining steps never run) when that component's object is
// deactivated or destroyed. The waits, and when the frame examines them
// (steps of `Engine::tick`):
//
//   wait                 | resumes
//   WaitForSeconds{s}    | step 5 of the first frame after the wait began on
//                        | which the frame times since then add up to s
//   NextFrame{}          | step 5 of the next frame
//   WaitUntil{pred}      | step 5 of the first later frame on which pred() holds
//                        | (see WaitUntil for what pred may capture)
//   EndOfFrame{}         | step 7 of the current frame (of the next one when
//                        | the wait began during step 7 or outside a frame)

#include "platform/Handle.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Component;

enum class WaitKind { None, Seconds, NextFrame, Until, EndOfFrame };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;
    std::function<bool()> condition;
};

class Routine {
public:
    struct promise_type {
        WaitRequest wait;

        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : _h(std::exchange(other._h, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (_h) _h.destroy();
            _h = std::exchange(other._h, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (_h) _h.destroy();
    }

    // Hands the coroutine over to the scheduler.
    std::coroutine_handle<promise_type> release() { return std::exchange(_h, {}); }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : _h(h) {}
    std::coroutine_handle<promise_type> _h;
};

// The waits are awaited directly and are trivially destructible: GCC 12
// destroys a temporary with a non-trivial destructor twice when it is part
// of a co_await expression, so no temporary of a wait owns anything.
namespace detail {
template <WaitKind Kind>
struct SimpleWait {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        h.promise().wait = WaitRequest{Kind, seconds, {}};
    }
    void await_resume() const noexcept {}
};
} // namespace detail

struct WaitForSeconds : detail::SimpleWait<WaitKind::Seconds> {
    explicit WaitForSeconds(double s) { seconds = s; }
};
struct NextFrame : detail::SimpleWait<WaitKind::NextFrame> {};
struct EndOfFrame : detail::SimpleWait<WaitKind::EndOfFrame> {};

// Waits until `condition()` holds. Awaited as a temporary,
// `co_await WaitUntil{[this] { return _done; }}`, the condition may only
// capture what is trivially destructible (`this`, pointers, numbers); a
// condition that owns something (a string, a shared pointer, a handle) is
// named first and the named wait is awaited:
//
//     const WaitUntil done{[request] { return request->isDone(); }};
//     co_await done;
template <class F>
struct WaitUntil {
    F condition;

    struct ByReference {
        const F* f;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
            h.promise().wait = WaitRequest{WaitKind::Until, 0.0, std::function<bool()>(*f)};
        }
        void await_resume() const noexcept {}
    };
    struct ByValue {
        F f;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
            h.promise().wait = WaitRequest{WaitKind::Until, 0.0, std::function<bool()>(f)};
        }
        void await_resume() const noexcept {}
    };

    ByReference operator co_await() const& { return {&condition}; }
    ByValue operator co_await() && {
        static_assert(std::is_trivially_destructible_v<F>,
                      "a WaitUntil awaited as a temporary may only capture this, pointers or numbers; "
                      "name the wait first (const WaitUntil w{...}; co_await w;)");
        return {condition};
    }
};
template <class F>
WaitUntil(F) -> WaitUntil<F>;

// One started routine. Shared between the scheduler's queues and the owning
// component, which stops it on deactivation.
struct RoutineState {
    std::coroutine_handle<Routine::promise_type> handle;
    Handle<Component> owner;
    bool running = false; // inside resume(): freeing must wait until it returns
    bool stopped = false;
    long long waitFrame = 0; // frame in which the current wait began
    double waited = 0.0;     // seconds accumulated by a WaitForSeconds

    bool done() const { return stopped || !handle || handle.done(); }
    // Stops the routine; frees its frame now unless it is the one running.
    void stop();
    ~RoutineState();
};

using RoutineRef = std::shared_ptr<RoutineState>;

// Runs the routines and the delayed calls of one engine.
class Scheduler {
public:
    ~Scheduler();

    RoutineRef start(Component& owner, Routine routine);

    // A call of `fn` once, after `delay` seconds of frame time, unless the
    // owner has been freed by then. Deactivation does not cancel it.
    void delayedCall(Component& owner, double delay, std::function<void()> fn);

    // Frame steps 5 and 7.
    void resumeFrameWaits(long long frame, double dt);
    void resumeEndOfFrame(long long frame);

    void setFrame(long long frame, bool inEndOfFrameStep) {
        _frame = frame;
        _inEndOfFrame = inEndOfFrameStep;
    }

    std::size_t liveRoutineCount() const;
    std::size_t pendingDelayedCallCount() const { return _delayed.size(); }

private:
    void resume(const RoutineRef& r);
    void file(const RoutineRef& r);

    struct Delayed {
        Handle<Component> owner;
        double delay;
        double waited;
        long long frame;
        std::function<void()> fn;
    };

    std::vector<RoutineRef> _frameWaits;  // Seconds, NextFrame, Until
    std::vector<RoutineRef> _endOfFrame;
    std::vector<Delayed> _delayed;
    std::vector<RoutineRef> _scratch;
    std::vector<Delayed> _scratchDelayed;
    long long _frame = 0;
    bool _inEndOfFrame = false;
};

} // namespace engine
