#pragma once
// The hand-off from the outside services to the frame loop. A service posts
// the events it raises here, from any thread, with the frame time at which
// they are due; whoever runs the frame drains the queue once per frame on
// the frame loop's thread, so every handler of the game runs there.
//
// `drain(now)` runs every task due at `now`, earliest due time first and, for
// equal times, in the order they were posted. A task that a running task
// posts, already due, runs in the same drain, so a chain of immediate events
// (initialised -> load requested -> loaded) settles within one frame. A task
// posted from another thread while the queue drains waits for the next
// drain, so what one frame delivers does not depend on how fast a worker
// thread is.

#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class ServiceQueue {
public:
    using Task = std::function<void()>;

    // Any thread. Due at the next drain.
    void post(Task task);
    // Any thread. Due once the frame time reaches `due` seconds.
    void postAt(double due, Task task);

    // Frame thread only. Runs the due tasks as described above.
    void drain(double now);

    // Tasks not yet run, due or not.
    std::size_t pendingCount() const;
    // The earliest due time of a pending task; a large value when none is pending.
    double nextDue() const;

private:
    struct Entry {
        double due;
        std::uint64_t sequence;
        Task task;
        bool deferred; // posted from another thread during a drain
    };
    mutable std::mutex _mutex;
    std::vector<Entry> _entries;
    std::uint64_t _nextSequence = 0;
    bool _draining = false;
    std::thread::id _drainingThread;
};

} // namespace engine
