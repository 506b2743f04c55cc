#pragma once
// What the game asks of the application: quit, frame rate, screen sleep,
// network reachability and the screen size in pixels. Whoever drives the
// frame (a test, the headless runner, a window) sets the readable values.

namespace engine {

class Application {
public:
    void quit() { _quitRequested = true; }
    bool quitRequested() const { return _quitRequested; }

    void setTargetFrameRate(int fps) { _targetFrameRate = fps; }
    int targetFrameRate() const { return _targetFrameRate; }

    void setNeverSleep(bool on) { _neverSleep = on; }
    bool neverSleep() const { return _neverSleep; }

    void setNetworkReachable(bool reachable) { _networkReachable = reachable; }
    bool networkReachable() const { return _networkReachable; }

    void setScreenSize(int width, int height) { _width = width; _height = height; }
    int screenWidth() const { return _width; }
    int screenHeight() const { return _height; }

private:
    bool _quitRequested = false;
    int _targetFrameRate = -1; // -1: the platform's default
    bool _neverSleep = false;
    bool _networkReachable = true;
    int _width = 1080;
    int _height = 1920;
};

} // namespace engine
