/*
 * Plays the review service locally, with outcomes and delays set in advance. A request and a
 * launch both count themselves in a state shared by the service and its clients, fix their outcome
 * on the spot and return an operation that merely waits for its due time. Changing an outcome or
 * delay afterwards leaves operations already started as they were. A request must come first,
 * since its ticket is what a launch checks.
 */
#include "platform/services/InAppReview.h"

#include "platform/Engine.h"

#include <set>

namespace engine {

namespace {
// Durations given as floats end on the frame a person expects (as for
// routines and tweens).
constexpr double TIME_TOLERANCE = 1e-6;
} // namespace

const char* reviewErrorCodeName(ReviewErrorCode code) {
    switch (code) {
    case ReviewErrorCode::NoError:
        return "NoError";
    case ReviewErrorCode::ServiceUnavailable:
        return "ServiceUnavailable";
    case ReviewErrorCode::NetworkError:
        return "NetworkError";
    case ReviewErrorCode::InvalidRequest:
        return "InvalidRequest";
    case ReviewErrorCode::InternalError:
        return "InternalError";
    }
    return "Unknown";
}

struct LocalInAppReview::State {
    explicit State(const Time& t) : time(t) {}

    const Time& time;
    ReviewErrorCode requestOutcome = ReviewErrorCode::NoError;
    ReviewErrorCode launchOutcome = ReviewErrorCode::NoError;
    ReviewDelay delay;
    std::uint64_t lastIssued = 0;   // tickets 1..lastIssued have been issued
    std::set<std::uint64_t> used;   // tickets already launched
    int clients = 0;
    int requests = 0;
    int launches = 0;

    // A completion test for an operation that starts now.
    std::function<bool()> dueFromNow() const {
        // The test captures the clock and a fixed due point, not this state, so an operation still
        // works after the service and its clients are gone.
        const Time* t = &time;
        if (delay.unit == ReviewDelay::Unit::Frames) {
            // Started in frame 10 with an amount of 1, it is due from frame 11; a fractional
            // amount is cut to whole frames.
            const long long dueFrame = t->frameCount() + static_cast<long long>(delay.amount);
            return [t, dueFrame] { return t->frameCount() >= dueFrame; };
        }
        const double dueTime = t->time() + delay.amount - TIME_TOLERANCE;
        return [t, dueTime] { return t->time() >= dueTime; };
    }
};

class LocalInAppReview::Client final : public ReviewClient {
public:
    explicit Client(std::shared_ptr<State> state) : _state(std::move(state)) {}

    std::shared_ptr<ReviewRequestOperation> requestReviewFlow() override {
        State& s = *_state;
        ++s.requests;
        ReviewTicket ticket;
        // A failed request keeps ticket id 0, which no launch accepts.
        if (s.requestOutcome == ReviewErrorCode::NoError) ticket.id = ++s.lastIssued;
        return std::make_shared<ReviewRequestOperation>(s.dueFromNow(), s.requestOutcome, ticket);
    }

    std::shared_ptr<ReviewLaunchOperation> launchReviewFlow(const ReviewTicket& ticket) override {
        State& s = *_state;
        ++s.launches;
        ReviewErrorCode outcome = s.launchOutcome;
        const bool issued = ticket.id != 0 && ticket.id <= s.lastIssued;
        // The insert is reached just for issued tickets and fails on the second use. It also
        // spends the ticket when the launch is set to fail, so trying again needs a new request.
        if (!issued || !s.used.insert(ticket.id).second) outcome = ReviewErrorCode::InvalidRequest;
        return std::make_shared<ReviewLaunchOperation>(s.dueFromNow(), outcome, ReviewLaunched{});
    }

private:
    std::shared_ptr<State> _state;
};

LocalInAppReview::LocalInAppReview(const Time& time) : _state(std::make_shared<State>(time)) {}
LocalInAppReview::~LocalInAppReview() = default;

std::shared_ptr<ReviewClient> LocalInAppReview::createClient() {
    ++_state->clients;
    return std::make_shared<Client>(_state);
}

void LocalInAppReview::setRequestOutcome(ReviewErrorCode code) { _state->requestOutcome = code; }
void LocalInAppReview::setLaunchOutcome(ReviewErrorCode code) { _state->launchOutcome = code; }

void LocalInAppReview::setCompletionDelay(ReviewDelay delay) {
    assert(delay.amount >= 0.0 && "a completion delay is never negative");
    _state->delay = delay;
}

int LocalInAppReview::clientsCreated() const { return _state->clients; }
int LocalInAppReview::requestsStarted() const { return _state->requests; }
int LocalInAppReview::launchesStarted() const { return _state->launches; }

} // namespace engine
