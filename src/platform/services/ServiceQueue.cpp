/*
 * Holds posted tasks in one unsorted vector behind a mutex and runs the due ones one at a time.
 * Each pass of the drain scans the vector afresh, because the task just run may have posted an
 * earlier one. The draining flag and thread id let a post tell whether it comes from inside the
 * running drain.
 */
#include "platform/services/ServiceQueue.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace engine {

void ServiceQueue::post(Task task) { postAt(-std::numeric_limits<double>::infinity(), std::move(task)); }

void ServiceQueue::postAt(double due, Task task) {
    std::lock_guard lock(_mutex);
    const bool deferred = _draining && std::this_thread::get_id() != _drainingThread;
    _entries.push_back({due, _nextSequence++, std::move(task), deferred});
}

void ServiceQueue::drain(double now) {
    {
        std::lock_guard lock(_mutex);
        _draining = true;
        _drainingThread = std::this_thread::get_id();
    }
    for (;;) {
        std::optional<Task> next;
        {
            std::lock_guard lock(_mutex);
            auto best = _entries.end();
            for (auto it = _entries.begin(); it != _entries.end(); ++it) {
                if (it->due > now || it->deferred) continue;
                if (best == _entries.end() || it->due < best->due ||
                    (it->due == best->due && it->sequence < best->sequence))
                    best = it;
            }
            // Clearing the flag and releasing the deferred entries under one lock leaves no gap in
            // which a post could be deferred and then missed.
            if (best == _entries.end()) {
                _draining = false;
                for (auto& e : _entries) e.deferred = false;
                return;
            }
            // Moved out before the erase, since a running task may post and reallocate the vector.
            next = std::move(best->task);
            _entries.erase(best);
        }
        // Run outside the lock: the task may post more tasks.
        if (*next) (*next)();
    }
}

std::size_t ServiceQueue::pendingCount() const {
    std::lock_guard lock(_mutex);
    return _entries.size();
}

double ServiceQueue::nextDue() const {
    std::lock_guard lock(_mutex);
    double due = std::numeric_limits<double>::max();
    for (const auto& e : _entries) due = std::min(due, e.due);
    return due;
}

} // namespace engine
