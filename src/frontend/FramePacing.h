#pragma once
// The frame time the window and the page give the game: the wall time since
// the previous frame, at most MAX_FRAME_SECONDS. On a slow device (down to
// four frames a second) the game keeps the wall's pace; after a stall (a
// dragged window, a sleeping machine, a page brought back) it steps on
// instead of leaping, so no timer of the game skips what it should show.

#include <algorithm>

namespace frontend {

class FramePacer {
public:
    static constexpr double MAX_FRAME_SECONDS = 0.25;

    // Starts counting from `nowSeconds` (the first frame, or a page shown again).
    void restart(double nowSeconds) { _last = nowSeconds; }

    // The game time of the frame that begins at `nowSeconds`: from 0 (a
    // clock that went back) to MAX_FRAME_SECONDS.
    double next(double nowSeconds) {
        const double dt = std::clamp(nowSeconds - _last, 0.0, MAX_FRAME_SECONDS);
        _last = nowSeconds;
        return dt;
    }

private:
    double _last = 0.0;
};

} // namespace frontend
