// The rating prompt: stars, the submit rule and the review routine's steps
// against the local in-app review service.
#include "platform/Engine.h"
#include "platform/services/InAppReview.h"
#include "platform/ui/UIElement.h"
#include "screens/RateController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::ReviewErrorCode;
using Texts = std::vector<std::string>;

// A prompt with five star slots, each with its lit-star image (off until
// the prompt's creation step lights it).
struct Prompt {
    // These pointers refer to objects created through the engine; the prompt only looks at them
    // and deletes nothing. They are valid as long as the engine and those objects are.
    engine::Object* object = nullptr;
    std::vector<engine::UIElement*> slots;
    std::vector<engine::Object*> litStars;
    RateController* rate = nullptr;

    Prompt(engine::Engine& engine, bool hidden) {
        object = &engine.createObject("rate prompt");
        // Has to come before the controller is added below. An object that is already off holds
        // back the controller's creation step until it is first switched on; with hidden false the
        // prompt is ready for taps as soon as it is built.
        if (hidden) object->setActive(false);
        engine::Object& holder = object->createChild("stars");
        auto& holderElement = holder.addComponent<engine::UIElement>();
        for (int i = 0; i < 5; ++i) {
            engine::Object& slot = holder.createChild("slot " + std::to_string(i));
            slots.push_back(&slot.addComponent<engine::UIElement>());
            engine::Object& lit = slot.createChild("lit");
            lit.setActive(false);
            litStars.push_back(&lit);
        }
        // Added last, when all five slots and their lit images exist, because the creation step
        // collects the stars from the holder. The setup function supplies the holder before that
        // step runs.
        rate = &object->addComponentWith<RateController>(
            [&](RateController& r) { r._starManTrans = engine::Handle<engine::UIElement>(holderElement); });
    }

    // Counts the images by their own active flag, which can be read even while the prompt itself
    // is off.
    int litCount() const {
        int n = 0;
        for (auto* s : litStars) n += s->activeSelf() ? 1 : 0;
        return n;
    }
};

class RateControllerTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the log sink and the service exist and
    // can be handed to the engine. Both are in place before a test first shows the prompt.
    RateControllerTest() {
        engine.log().setSink(log);
        engine.services().set<engine::InAppReviewService>(review);
    }

    void show() { prompt.object->setActive(true); }
    int litCount() const { return prompt.litCount(); }

    engine::Engine engine;
    std::shared_ptr<engine::CapturingLogSink> log = std::make_shared<engine::CapturingLogSink>();
    std::shared_ptr<engine::LocalInAppReview> review = std::make_shared<engine::LocalInAppReview>(engine.time());
    // Hidden at first, as a pop-up is; its creation step runs when first shown.
    Prompt prompt{engine, true};
    // These references are shorthand for the prompt's own members, so they must be declared after
    // it. A test that builds further prompts has to use those prompts' members, not these.
    std::vector<engine::UIElement*>& slots = prompt.slots;
    std::vector<engine::Object*>& litStars = prompt.litStars;
    RateController*& rate = prompt.rate;
};

TEST_F(RateControllerTest, FirstShowingLightsEveryStarAndCountsAsFive) {
    EXPECT_EQ(litCount(), 0) << "nothing happens before the prompt is shown";
    show();
    EXPECT_EQ(rate->starCount(), 5u);
    EXPECT_EQ(litCount(), 5);
    for (std::size_t i = 0; i < litStars.size(); ++i) EXPECT_EQ(rate->star(i), litStars[i]);
    // The untouched rating is 5, one above the highest value a tap can give, since taps store the
    // star's index from 0 to 4. This is how no choice differs from a tap on the fifth star.
    EXPECT_EQ(rate->starRate(), 5);
}

TEST_F(RateControllerTest, TappingAStarLightsTheStarsUpToIt) {
    struct Case {
        int tapped;
        int lit;
    };
    show();
    // One prompt goes through the cases in order, so stars must go out as well as light up: after
    // index 4 lights five, index 1 leaves two. The rating is the tapped index, one less than the
    // number lit.
    for (Case c : {Case{0, 1}, Case{3, 4}, Case{4, 5}, Case{1, 2}}) {
        rate->ClickChoose(slots[c.tapped]);
        EXPECT_EQ(litCount(), c.lit) << "tapped " << c.tapped;
        EXPECT_EQ(rate->starRate(), c.tapped);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(litStars[i]->activeSelf(), i <= c.tapped) << "star " << i;
    }
}

// Index 2 lights three stars. If the creation step ran again on the second showing, all five would
// be lit and the rating would be back at 5.
TEST_F(RateControllerTest, ShowingThePromptAgainKeepsTheStarsAndTheRating) {
    show();
    rate->ClickChoose(slots[2]);
    prompt.object->setActive(false);
    show();
    EXPECT_EQ(rate->starCount(), 5u) << "the stars are collected once";
    EXPECT_EQ(litCount(), 3);
    EXPECT_EQ(rate->starRate(), 2);
}

// The submit rule works on the stored rating: 5 (nothing tapped) and 4 (fifth star) start a
// review, while 3 and 0 do not. A rejected submit also leaves the prompt open.
TEST_F(RateControllerTest, OnlyFiveStarsOrNoChoiceStartTheReview) {
    struct Case {
        const char* name;
        int tapped; // -1: no star tapped
        bool reviews;
    };
    for (Case c : {Case{"no star", -1, true}, Case{"fifth star", 4, true}, Case{"fourth star", 3, false},
                   Case{"first star", 0, false}}) {
        SCOPED_TRACE(c.name);
        Prompt p(engine, false);
        // The prompts of all cases share one service whose counter keeps growing, so each case
        // compares the count before and after its own submit.
        const int before = review->requestsStarted();
        if (c.tapped >= 0) p.rate->ClickChoose(p.slots[c.tapped]);
        p.rate->submitRate();
        EXPECT_EQ(review->requestsStarted() - before, c.reviews ? 1 : 0);
        engine::runFixedFrames(engine, 4);
        EXPECT_EQ(p.object->activeSelf(), !c.reviews) << "a successful review closes the prompt";
    }
}

// The numbered log lines show the routine's path. Steps 1 and 2 come before the wait for the
// request and 3 after it; a failure then logs 4 with the code's name and ends, so 5 is not reached
// and no launch starts.
TEST_F(RateControllerTest, AFailedRequestIsLoggedWithItsCodeAndKeepsThePromptOpen) {
    review->setRequestOutcome(ReviewErrorCode::NetworkError);
    show();
    rate->submitRate();
    engine::runFixedFrames(engine, 5);
    EXPECT_EQ(log->texts(), (Texts{"RequestReviews-----1", "RequestReviews-----2", "RequestReviews-----3",
                                   "requestFlowOperation-----4NetworkError"}));
    // The routine logs its ordinary progress at error level too, so the level does not tell a
    // failure from a normal step.
    for (const auto& line : log->lines()) EXPECT_EQ(line.level, engine::LogLevel::Error);
    EXPECT_TRUE(prompt.object->activeSelf());
    EXPECT_EQ(review->launchesStarted(), 0);
}

// The request succeeds here, so the path goes on through 5 and 6, waits for the launch and logs 7.
// The failure then gives 8 with the code's name in place of the 9 of a success.
TEST_F(RateControllerTest, AFailedLaunchIsLoggedWithItsCodeAndKeepsThePromptOpen) {
    review->setLaunchOutcome(ReviewErrorCode::InternalError);
    show();
    rate->submitRate();
    engine::runFixedFrames(engine, 5);
    EXPECT_EQ(log->texts(), (Texts{"RequestReviews-----1", "RequestReviews-----2", "RequestReviews-----3",
                                   "RequestReviews-----5", "RequestReviews-----6", "RequestReviews-----7",
                                   "launchFlowOperation-----8InternalError"}));
    EXPECT_TRUE(prompt.object->activeSelf());
    EXPECT_FALSE(rate->reviewPending()) << "the ticket is cleared once the launch completes";
}

TEST_F(RateControllerTest, ASuccessfulReviewWaitsForEachStepThenClosesThePrompt) {
    // The delay applies to each operation separately, so the whole review takes two waits of 0.5
    // s. That lets the test stop between the request and the launch.
    review->setCompletionDelay(engine::ReviewDelay::seconds(0.5));
    show();
    rate->submitRate();
    EXPECT_EQ(log->texts(), (Texts{"RequestReviews-----1", "RequestReviews-----2"})) << "runs up to the first wait at once";

    // Completes the request only. The routine logs 3, 5 and 6 and starts the launch, which has its
    // own 0.5 s still to run.
    engine::runFixedSeconds(engine, 0.5);
    EXPECT_EQ(log->texts().back(), "RequestReviews-----6");
    EXPECT_TRUE(rate->reviewPending()) << "the ticket is kept while the sheet is up";
    EXPECT_TRUE(prompt.object->activeSelf());

    engine::runFixedSeconds(engine, 0.5);
    EXPECT_EQ(log->texts(), (Texts{"RequestReviews-----1", "RequestReviews-----2", "RequestReviews-----3",
                                   "RequestReviews-----5", "RequestReviews-----6", "RequestReviews-----7",
                                   "RequestReviews-----9"}));
    for (const auto& line : log->lines()) EXPECT_EQ(line.level, engine::LogLevel::Error);
    EXPECT_FALSE(rate->reviewPending());
    EXPECT_FALSE(prompt.object->activeSelf());
}

// A second submit is not blocked while the first is running. Both routines pass the request and
// log 6, then the first to see its launch succeed logs 9 and switches the prompt off. Routines
// stop with their object, so the other never logs its own 9.
TEST_F(RateControllerTest, TwoQuickSubmitsRunTwoReviewsEachWithItsOwnClient) {
    show();
    rate->submitRate();
    rate->submitRate();
    engine::runFixedFrames(engine, 3);
    EXPECT_EQ(review->clientsCreated(), 2);
    EXPECT_EQ(review->launchesStarted(), 2);
    const Texts texts = log->texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "RequestReviews-----6"), 2) << "both reviews were launched";
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "RequestReviews-----9"), 1)
        << "the first success closes the prompt, which stops the other routine";
    EXPECT_FALSE(prompt.object->activeSelf());
}

TEST_F(RateControllerTest, ShowInAppRateLogsItsNameAndRunsTheActionAfterASuccess) {
    show();
    // Captured by reference in the actions below, which run in later frames, so it has to outlive
    // those frames.
    int ran = 0;
    rate->ShowInAppRate([&] { ++ran; });
    EXPECT_EQ(log->texts().front(), "ShowInAppRate");
    EXPECT_EQ(log->lines().front().level, engine::LogLevel::Error);
    engine::runFixedFrames(engine, 3);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(prompt.object->activeSelf()) << "only submitRate closes the prompt";

    // Applies only to operations started from here on; the first review has already finished. Of
    // the two calls that follow, one has an action and one has none, and both must get through the
    // failed launch with the count still at 1.
    review->setLaunchOutcome(ReviewErrorCode::InternalError);
    rate->ShowInAppRate([&] { ++ran; });
    rate->ShowInAppRate(); // no action at all
    engine::runFixedFrames(engine, 3);
    EXPECT_EQ(ran, 1) << "no action after a failed launch";
}

} // namespace
