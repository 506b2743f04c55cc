#pragma once
// What the platform's local services put on screen over the game: the ad
// banner, full-screen ads and the in-app review sheet. The window (and the
// browser page) shows them; headless runs have none.
//
//   on screen            | drawn                                | pointer
//   banner               | a strip at the bottom centre         | a tap on it is a banner click
//   full-screen ad       | covers everything: the format, a     | the close control ends it; every
//   (interstitial,       | countdown and a close control        | other press is swallowed
//   rewarded, app-open)  |                                      |
//   review sheet         | a sheet with stars and an OK control | OK closes it; other presses swallowed
//
// When the overlay drives the shows (the window), the countdown is the ad's
// show length: when it runs out the ad ends as watched (a rewarded video
// earns its reward); the close control before that ends it closed early,
// which earns nothing. When it does not drive them (a screenshot of a
// script, where the ad network ends each show itself, as headless), it only
// draws what is on screen.

#include "frontend/UiDrawList.h"
#include "platform/services/LocalAdNetwork.h"

#include <glm/vec2.hpp>

#include <functional>
#include <string>


namespace engine {
class Engine;
class LocalAdNetwork;
class LocalInAppReview;
} // namespace engine

namespace frontend {

class Overlays {
public:
    // `adSeconds` is the countdown of a full-screen ad. The services are
    // looked up on the engine at each call, so a restarted run's new
    // services are the ones shown.
    Overlays(double adSeconds, bool drivesShows) : _adSeconds(adSeconds), _drives(drivesShows) {}

    // Once per frame, after the engine's frame: notices shows and review
    // launches that began, ends a driven show whose countdown ran out.
    void update(engine::Engine& engine, double now);

    // A pointer press and its release at a point of a screen of `screen`
    // size. `press` answers whether the overlay takes the press; the window
    // then gives the overlay the release too, and the game sees neither.
    bool press(engine::Engine& engine, glm::vec2 at, glm::vec2 screen);
    void release(engine::Engine& engine, glm::vec2 at, glm::vec2 screen);

    void draw(engine::Engine& engine, UiDrawList& out, const FontAtlas& font, glm::vec2 screen) const;

    // Told, just before it happens, of what the overlay does to the ad
    // network for the player (a session's recording writes it down): a
    // full-screen ad ended by its close control or its countdown, and how;
    // a banner clicked.
    struct PlayerActions {
        std::function<void(engine::ShowOutcome)> adEnded;
        std::function<void()> bannerClicked;
    };
    void setPlayerActions(PlayerActions actions) { _actions = std::move(actions); }

    bool adOnScreen(engine::Engine& engine) const;
    bool reviewOnScreen() const { return _reviewShown; }
    double adSecondsLeft() const;

    // Where the controls are, for the pointer and for tests.
    static engine::Rect bannerRect(glm::vec2 screen);
    static engine::Rect closeRect(glm::vec2 screen);
    static engine::Rect reviewOkRect(glm::vec2 screen);

    static constexpr double REVIEW_SHEET_SECONDS = 4.0;

    // A notice across the upper screen while the save cannot be written
    // (empty: none). It takes no pointer presses.
    void setSaveNotice(std::string text) { _saveNotice = std::move(text); }
    const std::string& saveNotice() const { return _saveNotice; }
    static engine::Rect saveNoticeRect(glm::vec2 screen);

private:
    void endAd(engine::LocalAdNetwork& ads, engine::ShowOutcome outcome);

    PlayerActions _actions;
    std::string _saveNotice;
    double _adSeconds;
    bool _drives;
    double _now = 0.0;
    bool _adShown = false;
    double _adStart = 0.0;
    const engine::LocalInAppReview* _reviewSeen = nullptr; // the service whose launches are counted
    int _reviewLaunches = 0;
    bool _reviewShown = false;
    double _reviewStart = 0.0;
    bool _closePressed = false;
    bool _okPressed = false;
    bool _bannerPressed = false;
};

} // namespace frontend
