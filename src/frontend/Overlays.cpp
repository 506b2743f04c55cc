/*
 * Draws ads, the banner, the review sheet and a save notice over the game, and turns taps on them
 * into calls on the local ad network. `update` compares what the services report with what it saw
 * last time, which is how it finds that a show or review has begun and starts its clock. `press`
 * remembers which control was hit, and `release` acts only if the pointer is still on it. Pointer
 * tests and `draw` use the same rectangle functions, so a control is hit where it is drawn.
 */
#include "frontend/Overlays.h"

#include "platform/Engine.h"
#include "platform/services/InAppReview.h"
#include "platform/services/LocalAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace frontend {

namespace {

using glm::vec2;
using glm::vec4;

engine::Rect centred(vec2 centre, vec2 size) { return {centre - size * 0.5f, centre + size * 0.5f}; }

} // namespace

static engine::LocalAdNetwork* localAds(engine::Engine& e) { return e.services().get<engine::LocalAdNetwork>(); }

// Null when there is no review service or when it is another implementation; no sheet is opened
// then.
static engine::LocalInAppReview* localReview(engine::Engine& e) {
    return dynamic_cast<engine::LocalInAppReview*>(e.services().get<engine::InAppReviewService>());
}

engine::Rect Overlays::bannerRect(vec2 screen) { return centred({screen.x * 0.5f, 38.0f}, {440.0f, 76.0f}); }
engine::Rect Overlays::closeRect(vec2 screen) { return centred({screen.x - 90.0f, screen.y - 90.0f}, {110.0f, 110.0f}); }
// Measured from the screen's centre like the sheet in `draw`: the sheet reaches 280 below it and
// this button 225, so a change to either must keep the button inside the sheet.
engine::Rect Overlays::reviewOkRect(vec2 screen) { return centred({screen.x * 0.5f, screen.y * 0.5f - 170.0f}, {320.0f, 110.0f}); }

bool Overlays::adOnScreen(engine::Engine& engine) const {
    const engine::LocalAdNetwork* ads = localAds(engine);
    return ads && ads->showing();
}

// With a 5 second ad begun at 10, a `_now` of 12 leaves 3; a late frame gives 0 and not a negative
// number.
double Overlays::adSecondsLeft() const { return std::max(0.0, _adSeconds - (_now - _adStart)); }

void Overlays::update(engine::Engine& engine, double now) {
    _now = now;
    engine::LocalAdNetwork* ads = localAds(engine);
    const bool showing = ads && ads->showing();
    if (showing && !_adShown) {
        _adStart = now;
        // A press begun before this show must not close it on release.
        _closePressed = false;
    }
    _adShown = showing;
    if (showing && _drives && adSecondsLeft() <= 0.0) {
        endAd(*ads, engine::ShowOutcome::Completed);
        // Lets a show that begins before the next update count as new and get a full countdown.
        _adShown = false;
    }
    const engine::LocalInAppReview* review = localReview(engine);
    // Another service brings its own count, so its present value becomes the baseline; measured
    // against the old service's count, a launch could be missed or an old one could open a sheet.
    if (review != _reviewSeen) {
        _reviewSeen = review;
        _reviewLaunches = review ? review->launchesStarted() : 0;
    }
    if (review && review->launchesStarted() > _reviewLaunches) {
        _reviewLaunches = review->launchesStarted();
        _reviewShown = true;
        _reviewStart = now;
        _okPressed = false;
    }
    if (_reviewShown && now - _reviewStart >= REVIEW_SHEET_SECONDS) _reviewShown = false;
}

bool Overlays::press(engine::Engine& engine, vec2 at, vec2 screen) {
    _closePressed = _okPressed = _bannerPressed = false;
    engine::LocalAdNetwork* ads = localAds(engine);
    // The order decides who gets the press: an ad keeps it from the sheet and the banner, and the
    // sheet keeps it from the banner. The first two answer true even when no control was hit, so
    // the press does not reach the game.
    if (ads && ads->showing()) {
        _closePressed = closeRect(screen).contains(at);
        return true;
    }
    if (_reviewShown) {
        _okPressed = reviewOkRect(screen).contains(at);
        return true;
    }
    if (ads && ads->bannerShown() && bannerRect(screen).contains(at)) {
        _bannerPressed = true;
        return true;
    }
    return false;
}

void Overlays::release(engine::Engine& engine, vec2 at, vec2 screen) {
    engine::LocalAdNetwork* ads = localAds(engine);
    if (ads && ads->showing() && _closePressed && closeRect(screen).contains(at)) {
        // Before the countdown has run out the ad is closed early: a
        // rewarded video earns nothing.
        endAd(*ads, adSecondsLeft() > 0.0 ? engine::ShowOutcome::ClosedEarly : engine::ShowOutcome::Completed);
        _adShown = false;
    } else if (_reviewShown && _okPressed && reviewOkRect(screen).contains(at)) {
        _reviewShown = false;
    } else if (_bannerPressed && ads && bannerRect(screen).contains(at)) {
        if (_actions.bannerClicked) _actions.bannerClicked();
        ads->clickBanner();
    }
    // Cleared on every release, hit or not, so a press arms a control for one release only.
    _closePressed = _okPressed = _bannerPressed = false;
}

void Overlays::endAd(engine::LocalAdNetwork& ads, engine::ShowOutcome outcome) {
    // The callback runs before the network is told, so a recording notes the ending ahead of
    // whatever it sets off.
    if (_actions.adEnded) _actions.adEnded(outcome);
    ads.finishShowing(outcome);
}

engine::Rect Overlays::saveNoticeRect(vec2 screen) {
    return centred(vec2(screen.x * 0.5f, screen.y * 0.8f), {screen.x, 110.0f});
}

void Overlays::draw(engine::Engine& engine, UiDrawList& out, const FontAtlas& font, vec2 screen) const {
    engine::LocalAdNetwork* ads = localAds(engine);
    const bool adShown = ads && ads->showing();
    const engine::Rect full{{0.0f, 0.0f}, screen};
    auto text = [&](const std::string& s, float size, vec4 colour, engine::Rect r) {
        out.addText(font, {engine::TextRun{s, colour}}, size, engine::TextAlignment::MiddleCenter, r);
    };
    if (ads && ads->bannerShown() && !adShown) {
        const engine::Rect b = bannerRect(screen);
        out.addLook(SpriteLook{UiShape::Rounded, vec4(0.97f, 0.97f, 0.93f, 1.0f), 0.15f, 0.04f, vec4(0.2f, 0.2f, 0.2f, 1.0f)}, b, vec4(1.0f));
        text("AD  Iron Idle Pro", 38.0f, vec4(0.15f, 0.15f, 0.2f, 1.0f), b);
    }
    if (adShown) {
        out.add(UiPrimitive{full, vec4(0.04f, 0.04f, 0.07f, 1.0f)});
        const engine::AdFormat f = ads->showingFormat();
        const std::string title = f == engine::AdFormat::Rewarded ? "REWARDED VIDEO"
                                  : f == engine::AdFormat::AppOpen ? "WELCOME AD"
                                                                   : "ADVERTISEMENT";
        text(title, 72.0f, vec4(1.0f, 0.85f, 0.25f, 1.0f), centred(screen * 0.5f + vec2(0.0f, 200.0f), {1000.0f, 120.0f}));
        // Rounds up, so 2.1 seconds left reads 3, and 0 appears only when the time is out.
        const int left = static_cast<int>(std::ceil(adSecondsLeft()));
        const std::string count = f == engine::AdFormat::Rewarded ? "Reward in " + std::to_string(left) + " s"
                                                                  : "Ends in " + std::to_string(left) + " s";
        text(count, 56.0f, vec4(1.0f), centred(screen * 0.5f, {1000.0f, 100.0f}));
        if (f == engine::AdFormat::Rewarded)
            text("Closing now earns nothing", 36.0f, vec4(0.7f, 0.7f, 0.75f, 1.0f),
                 centred(screen * 0.5f - vec2(0.0f, 110.0f), {1000.0f, 60.0f}));
        // The countdown bar runs out from the left.
        const float done = _adSeconds > 0.0 ? static_cast<float>(std::clamp(1.0 - adSecondsLeft() / _adSeconds, 0.0, 1.0)) : 1.0f;
        const engine::Rect bar = centred(screen * 0.5f - vec2(0.0f, 220.0f), {800.0f, 24.0f});
        out.addLook(SpriteLook{UiShape::Rounded, vec4(0.25f, 0.25f, 0.3f, 1.0f), 0.5f}, bar, vec4(1.0f));
        out.addLook(SpriteLook{UiShape::Rounded, vec4(1.0f, 0.85f, 0.25f, 1.0f), 0.5f},
                    {bar.min, {bar.min.x + bar.width() * done, bar.max.y}}, vec4(1.0f));
        const engine::Rect c = closeRect(screen);
        out.addLook(SpriteLook{UiShape::Circle, vec4(0.25f, 0.25f, 0.3f, 1.0f), 0.0f, 0.06f, vec4(1.0f)}, c, vec4(1.0f));
        text("X", 60.0f, vec4(1.0f), c);
    }
    if (_reviewShown) {
        out.add(UiPrimitive{full, vec4(0.0f, 0.0f, 0.0f, 0.5f)});
        const engine::Rect sheet = centred(screen * 0.5f, {860.0f, 560.0f});
        out.addLook(SpriteLook{UiShape::Rounded, vec4(0.97f, 0.97f, 0.98f, 1.0f), 0.08f}, sheet, vec4(1.0f));
        text("Rate Iron Idle", 56.0f, vec4(0.1f, 0.1f, 0.15f, 1.0f), centred(screen * 0.5f + vec2(0.0f, 190.0f), {800.0f, 80.0f}));
        // The star centres lie at -280, -140, 0, 140 and 280 from the middle; each star is 120
        // wide, which leaves gaps of 20.
        for (int i = 0; i < 5; ++i)
            out.addLook(SpriteLook{UiShape::Star, vec4(1.0f, 0.75f, 0.1f, 1.0f)},
                        centred(screen * 0.5f + vec2(-280.0f + 140.0f * static_cast<float>(i), 40.0f), {120.0f, 120.0f}), vec4(1.0f));
        text("Thanks for your rating!", 40.0f, vec4(0.3f, 0.3f, 0.35f, 1.0f), centred(screen * 0.5f - vec2(0.0f, 70.0f), {800.0f, 60.0f}));
        const engine::Rect ok = reviewOkRect(screen);
        out.addLook(SpriteLook{UiShape::Rounded, vec4(0.25f, 0.5f, 0.9f, 1.0f), 0.3f}, ok, vec4(1.0f));
        text("OK", 48.0f, vec4(1.0f), ok);
    }
    // Drawn last, so the notice stays visible over an ad or the review sheet.
    if (!_saveNotice.empty()) {
        const engine::Rect n = saveNoticeRect(screen);
        out.add(UiPrimitive{n, vec4(0.55f, 0.08f, 0.08f, 0.92f)});
        text(_saveNotice, 38.0f, vec4(1.0f), n);
    }
}

} // namespace frontend
