/*
 * Turns star taps into a rating and runs the in-app review as a coroutine. awake() gathers the
 * lit-star images that ClickChoose() later switches by index, and submitRate() reads the index it
 * stored. submitRate() and ShowInAppRate() both start RequestReviews(), which waits first for the
 * request and then for the launch, and calls the given action only if both succeed.
 */
#include "screens/RateController.h"

#include "platform/Engine.h"
#include "platform/ui/UIElement.h"

#include <cassert>
#include <string>

void RateController::awake() {
    engine::UIElement* holder = _starManTrans.get();
    if (!holder) return;
    engine::Object& slots = holder->object();
    for (std::size_t i = 0; i < slots.childCount(); ++i) {
        engine::Object& slot = slots.child(i);
        assert(slot.childCount() > 0 && "each star slot holds its lit-star image as its first child");
        if (slot.childCount() == 0) continue;
        engine::Object& lit = slot.child(0);
        lit.setActive(true);
        _starManager.emplace_back(lit);
    }
}

void RateController::ClickChoose(engine::UIElement* t) {
    assert(t && "a star slot passes its own UI element");
    // The slot's place among its siblings is the rating. Tapping the third slot gives 2, which
    // lights stars 0 to 2 and is too low for submitRate().
    const int s = t->object().siblingIndex();
    for (std::size_t i = 0; i < _starManager.size(); ++i)
        if (engine::Object* lit = _starManager[i].get()) lit->setActive(static_cast<int>(i) <= s);
    _starRate = s;
}

void RateController::submitRate() {
    if (_starRate < 4) return;
    // The routine can outlast this object, so the closure holds a handle and checks it at the end
    // instead of using `this`.
    engine::Handle<engine::Object> prompt(object());
    startRoutine(RequestReviews([prompt] {
        if (prompt) prompt->setActive(false);
    }));
}

void RateController::ShowInAppRate(std::function<void()> afterRateAction) {
    engine().log().error("ShowInAppRate");
    startRoutine(RequestReviews(std::move(afterRateAction)));
}

// The numbers in the log show how far a run came: 4 is a failed request and 8 a failed launch,
// each the last entry of its run, while 9 means the action is next.
engine::Routine RateController::RequestReviews(std::function<void()> afterRateAction) {
    engine::Log& log = engine().log();
    log.error("RequestReviews-----1");
    auto* service = engine().services().get<engine::InAppReviewService>();
    assert(service && "the scene registers an in-app review service");
    if (!service) {
        // A build without a review service behaves as a device without one.
        log.error(std::string("requestFlowOperation-----4") +
                  engine::reviewErrorCodeName(engine::ReviewErrorCode::ServiceUnavailable));
        co_return;
    }
    // This routine keeps its own client: a second submit replaces
    // `_reviewClient` without disturbing a review already under way.
    std::shared_ptr<engine::ReviewClient> client = service->createClient();
    _reviewClient = client;
    // `request` and `launch` are shared with the wait closures, which poll them until they are
    // done.
    std::shared_ptr<engine::ReviewRequestOperation> request = client->requestReviewFlow();
    log.error("RequestReviews-----2");

    // The waits are named locals: a temporary awaitable that owns a closure
    // is not reliably destroyed once by every compiler we build with.
    const engine::WaitUntil requestDone{[request] { return request->isDone(); }};
    co_await requestDone;

    log.error("RequestReviews-----3");
    if (request->error() != engine::ReviewErrorCode::NoError) {
        log.error(std::string("requestFlowOperation-----4") + engine::reviewErrorCodeName(request->error()));
        co_return;
    }
    log.error("RequestReviews-----5");
    // Kept as a member while the launch runs, which is what reviewPending() reports.
    _reviewInfo = request->result();
    std::shared_ptr<engine::ReviewLaunchOperation> launch = client->launchReviewFlow(*_reviewInfo);
    log.error("RequestReviews-----6");

    const engine::WaitUntil launchDone{[launch] { return launch->isDone(); }};
    co_await launchDone;

    log.error("RequestReviews-----7");
    // Cleared before the error check, so a failed launch doesn't leave a review pending.
    _reviewInfo.reset();
    if (launch->error() != engine::ReviewErrorCode::NoError) {
        log.error(std::string("launchFlowOperation-----8") + engine::reviewErrorCodeName(launch->error()));
        co_return;
    }
    log.error("RequestReviews-----9");
    if (afterRateAction) afterRateAction();
}
