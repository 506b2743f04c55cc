/*
 * Simulates an ad network: loads, shows and their events follow settings and scripted outcomes
 * rather than a real service. The data sits in one State owned by the network; timed work on the
 * service queue holds it weakly and does nothing once the network is gone. A full-screen ad is
 * loaded, shown, and then ended by endShow, reached from a timer or from finishShowing.
 * Interstitial, rewarded and app-open ads share a single showing slot, so one at a time is on
 * screen. App-open ads are objects with their own events; the other formats report through the
 * network's.
 */
#include "platform/services/LocalAdNetwork.h"

#include "platform/services/ServiceQueue.h"

#include <cassert>
#include <optional>
#include <utility>

namespace engine {

const char* adFormatName(AdFormat format) {
    switch (format) {
    case AdFormat::Banner:
        return "BANNER";
    case AdFormat::Interstitial:
        return "INTER";
    case AdFormat::Rewarded:
        return "REWARDED";
    case AdFormat::AppOpen:
        return "APPOPEN";
    }
    return "UNKNOWN";
}

const char* adErrorCodeName(AdErrorCode code) {
    switch (code) {
    case AdErrorCode::Unspecified:
        return "Unspecified";
    case AdErrorCode::NoFill:
        return "NoFill";
    case AdErrorCode::NetworkError:
        return "NetworkError";
    case AdErrorCode::NetworkTimeout:
        return "NetworkTimeout";
    case AdErrorCode::AdLoadFailed:
        return "AdLoadFailed";
    case AdErrorCode::FullscreenAdAlreadyShowing:
        return "FullscreenAdAlreadyShowing";
    case AdErrorCode::FullscreenAdNotReady:
        return "FullscreenAdNotReady";
    case AdErrorCode::InternalError:
        return "InternalError";
    }
    return "Unknown";
}

namespace {
constexpr int FORMAT_COUNT = 4;
// The enum value is the index into the per-format arrays below, so a new format needs a larger
// FORMAT_COUNT and an entry in each default list.
int slot(AdFormat f) { return static_cast<int>(f); }
} // namespace

struct LocalAdNetwork::State {
    LocalAdNetwork* owner = nullptr; // cleared when the network goes away
    std::shared_ptr<ServiceQueue> queue;
    std::function<double()> frameTime;
    std::function<bool()> online;

    // Settings.
    bool fill[FORMAT_COUNT] = {true, true, true, true};
    double loadLatency = 0.0;
    double showSeconds = 0.0;
    // Revenue per impression by format. App-open stays at 0.0 because its earnings come from
    // appOpenMicros, where 1500 means 0.0015 of the currency.
    double revenue[FORMAT_COUNT] = {0.0005, 0.01, 0.02, 0.0};
    std::int64_t appOpenMicros = 1500;
    std::string appOpenCurrency = "USD";
    std::string networkName = "LocalNetwork";
    std::string formatNames[FORMAT_COUNT] = {"BANNER", "INTER", "REWARDED", "APPOPEN"};
    std::deque<AdErrorCode> scriptedLoadFailures[FORMAT_COUNT];
    // One queue for all full-screen formats: the next show that gets as far as taking an outcome
    // uses the front entry, whichever format it is.
    std::deque<ShowOutcome> outcomes;
    ShowOutcome defaultOutcome = ShowOutcome::Completed;
    bool failNextCall = false;

    // What was asked.
    std::string sdkKey;
    bool initialized = false;
    int loads[FORMAT_COUNT] = {};
    int shows[FORMAT_COUNT] = {};
    bool bannerCreated = false;
    BannerPosition bannerPosition = BannerPosition::BottomCenter;
    bool bannerShown = false;
    std::string bannerUnit;
    AdColor bannerBackground{};
    std::map<std::string, std::string> bannerParameters;
    int liveAppOpenAds = 0;

    // Loaded ads of the mediated full-screen formats, by format and unit.
    std::map<std::pair<int, std::string>, int> ready;

    struct Showing {
        std::uint64_t id = 0;
        AdFormat format = AdFormat::Interstitial;
        std::string unit;
        ShowOutcome outcome = ShowOutcome::Completed;
        std::shared_ptr<LocalAppOpenAd> appOpen;
    };
    // Filled as soon as a show is accepted, before its events go out, so a second show in the same
    // frame is already refused.
    std::optional<Showing> showing;
    std::uint64_t nextShowId = 1;

    double now() const { return frameTime ? frameTime() : 0.0; }
    bool isOnline() const { return !online || online(); }

    AdInfo info(AdFormat f, const std::string& unit) const {
        return AdInfo{unit, formatNames[slot(f)], networkName, "", revenue[slot(f)]};
    }
    ShowOutcome takeOutcome() {
        if (outcomes.empty()) return defaultOutcome;
        const ShowOutcome o = outcomes.front();
        outcomes.pop_front();
        return o;
    }
    // The failure of a load that completes now, if it fails.
    std::optional<AdErrorCode> loadFailure(AdFormat f) {
        // Scripted failures come first and are used up one per load, even while offline. With two
        // NoFill entries and no connection, two loads end in NoFill and the third in NetworkError.
        auto& scripted = scriptedLoadFailures[slot(f)];
        if (!scripted.empty()) {
            const AdErrorCode c = scripted.front();
            scripted.pop_front();
            return c;
        }
        if (!isOnline()) return AdErrorCode::NetworkError;
        if (!fill[slot(f)]) return AdErrorCode::NoFill;
        return std::nullopt;
    }
    // Lets a single call fail. The flag is cleared before the throw, so the next call goes
    // through.
    void checkCall() {
        if (failNextCall) {
            failNextCall = false;
            throw AdServiceError("the ad network failed while answering");
        }
    }
    void endShow(std::uint64_t id);
    // The events of a mediated full-screen format; the owner must be alive.
    InterstitialAdEvents& events(AdFormat f) const {
        return f == AdFormat::Rewarded ? owner->rewardedEvents : owner->interstitialEvents;
    }
};

// An ad that can go on screen once. While it is on screen the network's state holds a reference,
// so it survives a caller who lets go of it early; the ad itself holds the state weakly, which
// avoids a cycle.
class LocalAdNetwork::LocalAppOpenAd final : public AppOpenAd,
                                             public std::enable_shared_from_this<LocalAdNetwork::LocalAppOpenAd> {
public:
    explicit LocalAppOpenAd(std::weak_ptr<State> state) : _state(std::move(state)) {}
    ~LocalAppOpenAd() override {
        // destroy() already took the ad off the live count, so this covers ads dropped without it.
        if (!_destroyed)
            if (auto s = _state.lock()) --s->liveAppOpenAds;
    }

    void show() override {
        auto s = _state.lock();
        if (!s) return;
        auto self = shared_from_this();
        ++s->shows[slot(AdFormat::AppOpen)];
        if (_destroyed || _shown) {
            s->queue->post([self] { self->failedToPresent.raise(AdPresentError{"The ad has already been shown."}); });
            return;
        }
        // This refusal leaves _shown false and takes no outcome, so the same ad can be shown once
        // the other has closed.
        if (s->showing) {
            s->queue->post([self] { self->failedToPresent.raise(AdPresentError{"Another full-screen ad is showing."}); });
            return;
        }
        // Set before the outcome is known: an ad that fails to display is spent too.
        _shown = true;
        const ShowOutcome outcome = s->takeOutcome();
        if (outcome == ShowOutcome::DisplayFailed) {
            s->queue->post([self] { self->failedToPresent.raise(AdPresentError{"The ad could not be displayed."}); });
            return;
        }
        State::Showing sh;
        sh.id = s->nextShowId++;
        sh.format = AdFormat::AppOpen;
        sh.outcome = outcome;
        sh.appOpen = self;
        s->showing = sh;
        const AdValue value{s->appOpenCurrency, s->appOpenMicros};
        s->queue->post([self] {
            // Checked on delivery, since the ad may be destroyed between show and this event.
            if (!self->_destroyed) self->presented.raise();
        });
        s->queue->post([self, value] {
            if (!self->_destroyed) self->paid.raise(value);
        });
        const std::uint64_t id = sh.id;
        std::weak_ptr<State> weak = s;
        // The timer carries the id of this show: shown at 12.0 with showSeconds 5, the ad ends at
        // 17.0 unless something closed it first.
        s->queue->postAt(s->now() + s->showSeconds, [weak, id] {
            if (auto st = weak.lock()) st->endShow(id);
        });
    }

    void destroy() override {
        if (_destroyed) return;
        _destroyed = true;
        auto s = _state.lock();
        if (!s) return;
        --s->liveAppOpenAds;
        // An ad destroyed while on screen leaves the screen and reports its
        // closing, so the app never waits for an ad that is gone.
        if (s->showing && s->showing->appOpen.get() == this) {
            // Take a reference before the reset, which may drop the last one and delete this ad in
            // the middle of the call.
            auto self = shared_from_this();
            // With the slot empty, the pending timer finds no match and the closing is not
            // reported twice.
            s->showing.reset();
            s->queue->post([self] { self->closed.raise(); });
        }
    }

    bool destroyed() const { return _destroyed; }

private:
    std::weak_ptr<State> _state;
    bool _shown = false;
    bool _destroyed = false;
};

// Ends the show with this id and raises its closing events directly. Stale timers are ignored: if
// show 1 was finished by hand and show 2 is on screen, the timer of show 1 brings id 1 and nothing
// happens.
void LocalAdNetwork::State::endShow(std::uint64_t id) {
    if (!showing || showing->id != id) return;
    // Copy and empty the slot before raising anything, so a handler can start the next ad from
    // within the event; the copy also keeps an app-open ad alive until its event returns.
    const Showing sh = *showing;
    showing.reset();
    if (sh.format == AdFormat::AppOpen) {
        if (!sh.appOpen->destroyed()) sh.appOpen->closed.raise();
        return;
    }
    if (!owner) return;
    const AdInfo adInfo = info(sh.format, sh.unit);
    if (sh.format == AdFormat::Rewarded) {
        // The reward comes before hidden, so a listener that acts on the closing already knows
        // whether it was earned. ClosedEarly gives no reward.
        if (sh.outcome == ShowOutcome::Completed)
            owner->rewardedEvents.rewardReceived.raise(sh.unit, AdReward{"coins", 1}, adInfo);
        owner->rewardedEvents.hidden.raise(sh.unit, adInfo);
    } else {
        owner->interstitialEvents.hidden.raise(sh.unit, adInfo);
    }
}

LocalAdNetwork::LocalAdNetwork(std::shared_ptr<ServiceQueue> queue, std::function<double()> frameTime,
                               std::function<bool()> online)
    : _state(std::make_shared<State>()) {
    assert(queue && "the local ad network needs a service queue");
    _state->owner = this;
    _state->queue = std::move(queue);
    _state->frameTime = std::move(frameTime);
    _state->online = std::move(online);
}

// A handler may destroy the network while a callback holds the state; clearing owner tells code
// that checks it to raise nothing on the dead object.
LocalAdNetwork::~LocalAdNetwork() { _state->owner = nullptr; }

void LocalAdNetwork::setSdkKey(const std::string& key) { _state->sdkKey = key; }

// Every call is answered, also a later one (a new scene's ad manager
// initialising again), so each caller hears that the network is ready.
void LocalAdNetwork::initialize() {
    std::weak_ptr<State> weak = _state;
    _state->queue->postAt(_state->now() + _state->loadLatency, [weak] {
        auto s = weak.lock();
        if (!s || !s->owner) return;
        s->initialized = true;
        s->owner->initialized.raise();
    });
}

void LocalAdNetwork::createBanner(const std::string& adUnitId, BannerPosition position) {
    _state->bannerCreated = true;
    _state->bannerUnit = adUnitId;
    _state->bannerPosition = position;
}

void LocalAdNetwork::setBannerExtraParameter(const std::string&, const std::string& name, const std::string& value) {
    _state->bannerParameters[name] = value;
}

void LocalAdNetwork::setBannerBackgroundColor(const std::string&, AdColor color) { _state->bannerBackground = color; }

void LocalAdNetwork::showBanner(const std::string& adUnitId) {
    ++_state->shows[slot(AdFormat::Banner)];
    // Banners have no load call of their own, so a show counts as a load as well. Each call starts
    // another load, and a successful one pays revenue again.
    ++_state->loads[slot(AdFormat::Banner)];
    _state->bannerShown = true;
    std::weak_ptr<State> weak = _state;
    _state->queue->postAt(_state->now() + _state->loadLatency, [weak, adUnitId] {
        auto s = weak.lock();
        if (!s || !s->owner) return;
        if (auto failure = s->loadFailure(AdFormat::Banner)) {
            s->owner->bannerEvents.loadFailed.raise(adUnitId, AdErrorInfo{*failure, adErrorCodeName(*failure)});
            return;
        }
        const AdInfo adInfo = s->info(AdFormat::Banner, adUnitId);
        s->owner->bannerEvents.loaded.raise(adUnitId, adInfo);
        s->owner->bannerEvents.revenuePaid.raise(adUnitId, adInfo);
    });
}

void LocalAdNetwork::clickBanner() {
    if (!_state->bannerShown) return;
    bannerEvents.clicked.raise(_state->bannerUnit, _state->info(AdFormat::Banner, _state->bannerUnit));
}

void LocalAdNetwork::loadFullscreen(AdFormat format, const std::string& adUnitId) {
    ++_state->loads[slot(format)];
    std::weak_ptr<State> weak = _state;
    _state->queue->postAt(_state->now() + _state->loadLatency, [weak, format, adUnitId] {
        auto s = weak.lock();
        if (!s || !s->owner) return;
        InterstitialAdEvents& events = s->events(format);
        if (auto failure = s->loadFailure(format)) {
            events.loadFailed.raise(adUnitId, AdErrorInfo{*failure, adErrorCodeName(*failure)});
            return;
        }
        // Marked ready before the event, so a loaded handler can show the ad right away. Loading
        // the same unit again sets 1 again; ads do not pile up.
        s->ready[{slot(format), adUnitId}] = 1;
        events.loaded.raise(adUnitId, s->info(format, adUnitId));
    });
}

bool LocalAdNetwork::isReady(AdFormat format, const std::string& adUnitId) {
    _state->checkCall();
    // Being offline hides a loaded ad without discarding it: it is ready again when the connection
    // returns.
    if (!_state->isOnline()) return false;
    auto it = _state->ready.find({slot(format), adUnitId});
    return it != _state->ready.end() && it->second > 0;
}

void LocalAdNetwork::showFullscreen(AdFormat format, const std::string& adUnitId) {
    _state->checkCall();
    ++_state->shows[slot(format)];
    const AdInfo adInfo = _state->info(format, adUnitId);
    auto displayFailure = [this, format, &adInfo, &adUnitId](AdErrorCode code) {
        std::weak_ptr<State> weak = _state;
        _state->queue->post([weak, format, adInfo, adUnitId, code] {
            auto s = weak.lock();
            if (!s || !s->owner) return;
            s->events(format).displayFailed.raise(adUnitId, AdErrorInfo{code, adErrorCodeName(code)}, adInfo);
        });
    };
    // Tested before readiness, so the loaded ad is kept for another try.
    if (_state->showing) return displayFailure(AdErrorCode::FullscreenAdAlreadyShowing);
    if (!isReady(format, adUnitId)) return displayFailure(AdErrorCode::FullscreenAdNotReady);
    // The ad is spent from here on. With outcomes DisplayFailed and Completed queued, the first
    // show ends in InternalError; a second without a new load gets FullscreenAdNotReady and leaves
    // Completed in the queue.
    _state->ready.erase({slot(format), adUnitId});
    const ShowOutcome outcome = _state->takeOutcome();
    if (outcome == ShowOutcome::DisplayFailed) return displayFailure(AdErrorCode::InternalError);

    State::Showing sh;
    sh.id = _state->nextShowId++;
    sh.format = format;
    sh.unit = adUnitId;
    sh.outcome = outcome;
    _state->showing = sh;
    std::weak_ptr<State> weak = _state;
    _state->queue->post([weak, format, adInfo, adUnitId] {
        auto s = weak.lock();
        if (!s || !s->owner) return;
        s->events(format).displayed.raise(adUnitId, adInfo);
        s->events(format).revenuePaid.raise(adUnitId, adInfo);
    });
    const std::uint64_t id = sh.id;
    _state->queue->postAt(_state->now() + _state->showSeconds, [weak, id] {
        if (auto s = weak.lock()) s->endShow(id);
    });
}

void LocalAdNetwork::loadInterstitial(const std::string& adUnitId) { loadFullscreen(AdFormat::Interstitial, adUnitId); }
bool LocalAdNetwork::isInterstitialReady(const std::string& adUnitId) {
    return isReady(AdFormat::Interstitial, adUnitId);
}
void LocalAdNetwork::showInterstitial(const std::string& adUnitId) { showFullscreen(AdFormat::Interstitial, adUnitId); }
void LocalAdNetwork::loadRewardedAd(const std::string& adUnitId) { loadFullscreen(AdFormat::Rewarded, adUnitId); }
bool LocalAdNetwork::isRewardedAdReady(const std::string& adUnitId) { return isReady(AdFormat::Rewarded, adUnitId); }
void LocalAdNetwork::showRewardedAd(const std::string& adUnitId) { showFullscreen(AdFormat::Rewarded, adUnitId); }

// The unit, orientation and request have no influence on the result. There is no owner check,
// since the answer goes to done and not to the network's own events.
void LocalAdNetwork::load(const std::string&, ScreenOrientation, const AdRequest&, LoadHandler done) {
    ++_state->loads[slot(AdFormat::AppOpen)];
    std::weak_ptr<State> weak = _state;
    _state->queue->postAt(_state->now() + _state->loadLatency, [weak, done = std::move(done)] {
        auto s = weak.lock();
        if (!s || !done) return;
        if (auto failure = s->loadFailure(AdFormat::AppOpen)) {
            done(nullptr, AdLoadError{adErrorCodeName(*failure)});
            return;
        }
        ++s->liveAppOpenAds;
        done(std::make_shared<LocalAppOpenAd>(weak), std::nullopt);
    });
}

// Closes the ad on screen now; its events are raised before this returns, and false means nothing
// was showing.
bool LocalAdNetwork::finishShowing() {
    if (!_state->showing) return false;
    _state->endShow(_state->showing->id);
    return true;
}

bool LocalAdNetwork::finishShowing(ShowOutcome outcome) {
    if (!_state->showing) return false;
    // An ad on screen can no longer fail to display, so DisplayFailed counts as ClosedEarly and
    // brings no reward.
    _state->showing->outcome = outcome == ShowOutcome::Completed ? outcome : ShowOutcome::ClosedEarly;
    _state->endShow(_state->showing->id);
    return true;
}

// Read when a load completes, so it also affects loads already waiting, unlike the latency, which
// is taken when the load is asked for.
void LocalAdNetwork::setFill(bool fill) {
    for (bool& f : _state->fill) f = fill;
}
void LocalAdNetwork::setFill(AdFormat format, bool fill) { _state->fill[slot(format)] = fill; }
void LocalAdNetwork::setLoadLatency(double seconds) { _state->loadLatency = seconds; }
void LocalAdNetwork::setShowSeconds(double seconds) { _state->showSeconds = seconds; }
void LocalAdNetwork::setRevenue(AdFormat format, double usd) { _state->revenue[slot(format)] = usd; }
void LocalAdNetwork::setAppOpenValue(std::int64_t micros, std::string currency) {
    _state->appOpenMicros = micros;
    _state->appOpenCurrency = std::move(currency);
}
void LocalAdNetwork::setNetworkName(std::string name) { _state->networkName = std::move(name); }
void LocalAdNetwork::setFormatName(AdFormat format, std::string name) {
    _state->formatNames[slot(format)] = std::move(name);
}
// Adds to failures already waiting for this format; a count of zero or less adds none.
void LocalAdNetwork::failNextLoads(AdFormat format, AdErrorCode code, int count) {
    for (int i = 0; i < count; ++i) _state->scriptedLoadFailures[slot(format)].push_back(code);
}
void LocalAdNetwork::queueOutcome(ShowOutcome outcome) { _state->outcomes.push_back(outcome); }
void LocalAdNetwork::setDefaultOutcome(ShowOutcome outcome) { _state->defaultOutcome = outcome; }
// Empties the interstitial and rewarded ads; app-open ads belong to whoever loaded them and stay
// usable.
void LocalAdNetwork::expireLoaded() { _state->ready.clear(); }
void LocalAdNetwork::expireLoaded(AdFormat format) {
    std::erase_if(_state->ready, [format](const auto& entry) { return entry.first.first == slot(format); });
}
void LocalAdNetwork::failNextCall() { _state->failNextCall = true; }

const std::string& LocalAdNetwork::sdkKey() const { return _state->sdkKey; }
bool LocalAdNetwork::isInitialized() const { return _state->initialized; }
int LocalAdNetwork::loadRequests(AdFormat format) const { return _state->loads[slot(format)]; }
int LocalAdNetwork::showRequests(AdFormat format) const { return _state->shows[slot(format)]; }
bool LocalAdNetwork::bannerCreated() const { return _state->bannerCreated; }
BannerPosition LocalAdNetwork::bannerPosition() const { return _state->bannerPosition; }
bool LocalAdNetwork::bannerShown() const { return _state->bannerShown; }
AdColor LocalAdNetwork::bannerBackground() const { return _state->bannerBackground; }
std::string LocalAdNetwork::bannerExtraParameter(const std::string& name) const {
    auto it = _state->bannerParameters.find(name);
    return it == _state->bannerParameters.end() ? std::string{} : it->second;
}
bool LocalAdNetwork::showing() const { return _state->showing.has_value(); }
AdFormat LocalAdNetwork::showingFormat() const {
    // Interstitial is also the answer when nothing is on screen, so ask showing() first.
    return _state->showing ? _state->showing->format : AdFormat::Interstitial;
}
int LocalAdNetwork::liveAppOpenAds() const { return _state->liveAppOpenAds; }

} // namespace engine
