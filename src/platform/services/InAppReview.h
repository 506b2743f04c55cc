#pragma once
// The in-app review service: the platform's own rating sheet, reached in two
// asynchronous steps through a client.
//
//   1. `requestReviewFlow()` asks whether a review may be shown now; its
//      operation completes later with a review ticket or an error code.
//   2. `launchReviewFlow(ticket)` shows the review sheet for that ticket; its
//      operation completes later, without error once the sheet has been
//      handled, or with an error code.
//
// Operations complete on the frame loop's thread; a caller polls `isDone()`
// (a routine waits with `WaitUntil`). An operation never completes twice and
// never changes after it is done.
//
// `LocalInAppReview` is the local service of this build: it issues tickets
// itself and can be told to fail the request or the launch with a named
// error code, and how long the operations take, in frames or in seconds of
// frame time.

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

namespace engine {

class Time;

enum class ReviewErrorCode : std::int32_t {
    NoError = 0,
    ServiceUnavailable, // no review service on this device
    NetworkError,       // the service could not be reached
    InvalidRequest,     // a launch with a ticket this service did not issue, or one already used
    InternalError,      // the service failed for its own reasons
};

// "NoError", "ServiceUnavailable", "NetworkError", "InvalidRequest", "InternalError".
const char* reviewErrorCodeName(ReviewErrorCode code);

// Permission to show one review sheet, issued by a successful request.
struct ReviewTicket {
    std::uint64_t id = 0;
};

// The outcome of a launch that completed without error.
struct ReviewLaunched {};

// One asynchronous step. The service settles it when it is due: until then
// `isDone()` is false and the outcome reads as not yet known.
template <class T>
class ReviewOperation {
public:
    // `due` tells whether the operation has reached its completion time; it
    // is asked only until the operation is done.
    ReviewOperation(std::function<bool()> due, ReviewErrorCode outcome, T value)
        : _due(std::move(due)), _outcome(outcome), _value(std::move(value)) {}

    bool isDone() const {
        if (!_done && (!_due || _due())) {
            _done = true;
            _due = nullptr;
        }
        return _done;
    }
    // The error code of a finished operation; NoError marks success.
    ReviewErrorCode error() const {
        assert(isDone() && "the outcome of a review operation is read once it is done");
        return _outcome;
    }
    bool succeeded() const { return isDone() && _outcome == ReviewErrorCode::NoError; }
    // The value of a successful operation.
    const T& result() const {
        assert(succeeded() && "only a successful review operation has a result");
        return _value;
    }

private:
    mutable std::function<bool()> _due;
    mutable bool _done = false;
    ReviewErrorCode _outcome;
    T _value;
};

using ReviewRequestOperation = ReviewOperation<ReviewTicket>;
using ReviewLaunchOperation = ReviewOperation<ReviewLaunched>;

class ReviewClient {
public:
    virtual ~ReviewClient() = default;
    virtual std::shared_ptr<ReviewRequestOperation> requestReviewFlow() = 0;
    virtual std::shared_ptr<ReviewLaunchOperation> launchReviewFlow(const ReviewTicket& ticket) = 0;
};

class InAppReviewService {
public:
    virtual ~InAppReviewService() = default;
    // A new client; each review attempt may use its own.
    virtual std::shared_ptr<ReviewClient> createClient() = 0;
};

// How long the local service takes to complete an operation.
struct ReviewDelay {
    enum class Unit { Frames, Seconds };
    Unit unit = Unit::Frames;
    double amount = 1.0;

    static ReviewDelay frames(int n) { return {Unit::Frames, static_cast<double>(n)}; }
    static ReviewDelay seconds(double s) { return {Unit::Seconds, s}; }
};

class LocalInAppReview final : public InAppReviewService {
public:
    // Completion times are measured on `time`, the frame time of the engine
    // whose frames poll the operations; that engine must outlive them.
    explicit LocalInAppReview(const Time& time);
    ~LocalInAppReview() override;

    std::shared_ptr<ReviewClient> createClient() override;

    // The outcome of every later request or launch: NoError succeeds, any
    // other code fails the step with that code. A launch with a ticket that
    // this service did not issue, or that was launched before, fails with
    // InvalidRequest whatever is set here.
    void setRequestOutcome(ReviewErrorCode code);
    void setLaunchOutcome(ReviewErrorCode code);
    // The delay of every later operation, counted from the moment it starts.
    // The default is one frame: an operation started during a frame is done
    // from the next frame on. With zero frames or seconds it is done at once.
    void setCompletionDelay(ReviewDelay delay);

    // What has been asked of the service, for scripts and tests.
    int clientsCreated() const;
    int requestsStarted() const;
    int launchesStarted() const;

private:
    struct State;
    class Client;
    std::shared_ptr<State> _state; // shared with the clients, which may outlive the service
};

} // namespace engine
