#include "platform/services/ServiceQueue.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace engine {

void ServiceQueue::post(Task task) { postAt(-std::numeric_limits<double>::infinity(), std::move(task)); }

void ServiceQueue::postAt(double due, Task task) {
    std::lock_guard lock(_mutex);
    _entries.push_back({due, _nextSequence++, std::move(task)});
}

void ServiceQueue::drain(double now) {
    for (;;) {
        std::optional<Task> next;
        {
            std::lock_guard lock(_mutex);
            auto best = _entries.end();
            for (auto it = _entries.begin(); it != _entries.end(); ++it) {
                if (it->due > now) continue;
                if (best == _entries.end() || it->due < best->due ||
                    (it->due == best->due && it->sequence < best->sequence))
                    best = it;
            }
            if (best == _entries.end()) return;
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
