// The local in-app review service: outcomes by step, completion delays and
// ticket checks.
#include "platform/Engine.h"
#include "platform/services/InAppReview.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using engine::ReviewErrorCode;

// Shared base for the review service tests. It keeps the service in a variable of its own and
// never registers it with the engine, so each test talks to it directly and advances time by
// running frames.
class InAppReviewTest : public ::testing::Test {
protected:
    engine::Engine engine;
    // Takes its clock from the engine, so the engine has to be declared above it: members are
    // initialised in declaration order and destroyed in reverse.
    std::shared_ptr<engine::LocalInAppReview> review = std::make_shared<engine::LocalInAppReview>(engine.time());
};

struct OutcomeCase {
    ReviewErrorCode request;
    ReviewErrorCode launch;
};

class InAppReviewOutcomeTest : public InAppReviewTest, public ::testing::WithParamInterface<OutcomeCase> {};

// Both outcomes are set before the client starts anything, because an operation keeps the outcome
// that was set when it started. The launch needs the request's ticket, so a case with a failing
// request ends early and its launch value is never used: {NetworkError, NoError} checks only the
// request.
TEST_P(InAppReviewOutcomeTest, EachStepEndsWithTheOutcomeItWasToldToGive) {
    const OutcomeCase c = GetParam();
    review->setRequestOutcome(c.request);
    review->setLaunchOutcome(c.launch);
    auto client = review->createClient();

    auto request = client->requestReviewFlow();
    // No completion delay is set in this test, so this also pins the default: an operation is done
    // after one frame.
    engine::runFixedFrames(engine, 1);
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->error(), c.request);
    if (c.request != ReviewErrorCode::NoError) {
        EXPECT_FALSE(request->succeeded());
        return;
    }
    auto launch = client->launchReviewFlow(request->result());
    engine::runFixedFrames(engine, 1);
    ASSERT_TRUE(launch->isDone());
    EXPECT_EQ(launch->error(), c.launch);
    EXPECT_EQ(launch->succeeded(), c.launch == ReviewErrorCode::NoError);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, InAppReviewOutcomeTest,
                         ::testing::Values(OutcomeCase{ReviewErrorCode::NoError, ReviewErrorCode::NoError},
                                           OutcomeCase{ReviewErrorCode::NetworkError, ReviewErrorCode::NoError},
                                           OutcomeCase{ReviewErrorCode::ServiceUnavailable, ReviewErrorCode::NoError},
                                           OutcomeCase{ReviewErrorCode::NoError, ReviewErrorCode::InternalError}), testsupport::CaseName());

// The names come back as C strings, so they are compared by their characters; a plain equality
// check would compare pointers.
TEST_F(InAppReviewTest, ErrorCodesHaveReadableNames) {
    EXPECT_STREQ(engine::reviewErrorCodeName(ReviewErrorCode::NoError), "NoError");
    EXPECT_STREQ(engine::reviewErrorCodeName(ReviewErrorCode::ServiceUnavailable), "ServiceUnavailable");
    EXPECT_STREQ(engine::reviewErrorCodeName(ReviewErrorCode::NetworkError), "NetworkError");
    EXPECT_STREQ(engine::reviewErrorCodeName(ReviewErrorCode::InvalidRequest), "InvalidRequest");
    EXPECT_STREQ(engine::reviewErrorCodeName(ReviewErrorCode::InternalError), "InternalError");
}

// Checks both sides of the boundary: with a delay of 3 the request is still open after frames 1
// and 2 and done after frame 3.
TEST_F(InAppReviewTest, AFrameDelayCompletesOnTheFrameItNames) {
    review->setCompletionDelay(engine::ReviewDelay::frames(3));
    auto request = review->createClient()->requestReviewFlow();
    engine::runFixedFrames(engine, 2);
    EXPECT_FALSE(request->isDone());
    engine::runFixedFrames(engine, 1);
    EXPECT_TRUE(request->isDone());
}

// Fixed frames are 1/60 s long, so 0.5 s is 30 frames: after 29 frames about 0.483 s have passed
// and the request is open, and the 30th completes it.
TEST_F(InAppReviewTest, ASecondsDelayCompletesOnceThatMuchFrameTimeHasPassed) {
    review->setCompletionDelay(engine::ReviewDelay::seconds(0.5));
    auto request = review->createClient()->requestReviewFlow();
    engine::runFixedFrames(engine, 29);
    EXPECT_FALSE(request->isDone());
    engine::runFixedFrames(engine, 1);
    EXPECT_TRUE(request->isDone());
}

// No frame runs here. The ticket tests below rely on this to check results straight after each
// call.
TEST_F(InAppReviewTest, AZeroDelayIsDoneAtOnce) {
    review->setCompletionDelay(engine::ReviewDelay::frames(0));
    EXPECT_TRUE(review->createClient()->requestReviewFlow()->isDone());
}

TEST_F(InAppReviewTest, AFinishedOperationKeepsItsOutcomeWhenTheSettingsChangeLater) {
    auto client = review->createClient();
    auto request = client->requestReviewFlow();
    // Set after the start but before the frame that completes the request, so a service that read
    // the setting on completion would fail here.
    review->setRequestOutcome(ReviewErrorCode::InternalError);
    engine::runFixedFrames(engine, 1);
    EXPECT_TRUE(request->succeeded()) << "the outcome is fixed when the operation starts";
}

TEST_F(InAppReviewTest, ATicketIsGoodForOneLaunchOnly) {
    review->setCompletionDelay(engine::ReviewDelay::frames(0));
    auto client = review->createClient();
    auto request = client->requestReviewFlow();
    ASSERT_TRUE(request->succeeded());
    EXPECT_TRUE(client->launchReviewFlow(request->result())->succeeded());
    // The same ticket is presented again while the launch outcome is still the default success, so
    // the error can come only from the ticket check. A refusal arrives as a finished operation
    // with an error code.
    auto again = client->launchReviewFlow(request->result());
    ASSERT_TRUE(again->isDone());
    EXPECT_EQ(again->error(), ReviewErrorCode::InvalidRequest);
}

TEST_F(InAppReviewTest, ATicketThatWasNeverIssuedIsRefused) {
    review->setCompletionDelay(engine::ReviewDelay::frames(0));
    auto launch = review->createClient()->launchReviewFlow(engine::ReviewTicket{});
    ASSERT_TRUE(launch->isDone());
    EXPECT_EQ(launch->error(), ReviewErrorCode::InvalidRequest);
}

// Tickets are known to the service as a whole and not to the client that asked for them. The
// counters are also per service: two clients, one request and one launch add up across both.
TEST_F(InAppReviewTest, TicketsFromOneClientAreHonouredByAnother) {
    review->setCompletionDelay(engine::ReviewDelay::frames(0));
    auto request = review->createClient()->requestReviewFlow();
    EXPECT_TRUE(review->createClient()->launchReviewFlow(request->result())->succeeded());
    EXPECT_EQ(review->clientsCreated(), 2);
    EXPECT_EQ(review->requestsStarted(), 1);
    EXPECT_EQ(review->launchesStarted(), 1);
}

TEST_F(InAppReviewTest, AClientOutlivesItsService) {
    auto client = review->createClient();
    // Drops the fixture's reference before the request starts. The engine stays alive, as the
    // client still needs its frames to complete the operation.
    review.reset();
    auto request = client->requestReviewFlow();
    engine::runFixedFrames(engine, 1);
    EXPECT_TRUE(request->succeeded());
}

} // namespace
