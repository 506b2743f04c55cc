// Routines and delayed calls: when each kind of wait resumes, and that a
// routine stops with its owner.
#include "platform/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Component whose coroutines write a line to log each time they get past a wait, with the frame
// number in most of them. The tests compare that list with the expected one, so both the resume
// frame and the order against update() are checked.
class Host : public Behaviour<Host> {
public:
    std::vector<std::string> log;
    bool flag = false;

    Routine waitSeconds(double s) {
        log.push_back("begin");
        co_await WaitForSeconds{s};
        log.push_back("end@" + std::to_string(engine().time().frameCount()));
    }
    Routine waitFrames() {
        log.push_back("f0");
        co_await NextFrame{};
        log.push_back("f1@" + std::to_string(engine().time().frameCount()));
        co_await NextFrame{};
        log.push_back("f2@" + std::to_string(engine().time().frameCount()));
    }
    Routine waitFlag() {
        // The condition captures just this and owns no memory, so it can be written straight into
        // the co_await. A condition that owns memory is first given a name, as in Owner::waitOwned
        // below.
        co_await WaitUntil{[this] { return flag; }};
        log.push_back("flag@" + std::to_string(engine().time().frameCount()));
    }
    Routine waitEndOfFrame() {
        co_await EndOfFrame{};
        log.push_back("eof@" + std::to_string(engine().time().frameCount()));
    }
    Routine loopForever() {
        for (;;) {
            co_await WaitForSeconds{1.0};
            log.push_back("tick");
        }
    }
    // Switching the owner off does not interrupt the coroutine at that statement: it runs on to
    // the second co_await, and that is where it has to end. The last push_back would show a
    // routine that came back.
    Routine deactivateSelfThenContinue() {
        co_await NextFrame{};
        object().setActive(false);
        co_await NextFrame{};
        log.push_back("must not run");
    }

protected:
    // Shares the log with the routines, so a test can tell whether a routine resumed before or
    // after the updates of the same frame. Tests that care about the routine lines alone filter
    // these out with logWithout("update").
    void update() override { log.push_back("update@" + std::to_string(engine().time().frameCount())); }
};

class Routines : public ::testing::Test {
protected:
    // The host exists before each test body, but no frame has run yet: the first tick a test makes
    // is frame 1.
    void SetUp() override { host = &engine.createObject("host").addComponent<Host>(); }
    // Returns the log lines that do not begin with prefix, in their order. rfind with position 0
    // can match only at index 0, which makes it a "starts with" test.
    std::vector<std::string> logWithout(const std::string& prefix) {
        std::vector<std::string> out;
        for (auto& l : host->log)
            if (l.rfind(prefix, 0) != 0) out.push_back(l);
        return out;
    }
    Engine engine;
    // Points at the component on the "host" object. Tests that destroy that object read just the
    // engine's counters or their own variables afterwards, not this pointer.
    Host* host = nullptr;
};

TEST_F(Routines, RunAtOnceUpToTheirFirstWait) {
    // No tick follows: "begin" has to be written inside startRoutine itself, before it returns.
    host->startRoutine(host->waitSeconds(1.0));
    EXPECT_EQ(host->log, (std::vector<std::string>{"begin"}));
}

struct SecondsCase {
    double seconds;
    long long frame; // frame on which the routine resumes, at 60 frames per second
};

class WaitForSecondsAt60 : public Routines, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(WaitForSecondsAt60, ResumesOnTheFrameWhoseTimesAddUpToTheWait) {
    host->startRoutine(host->waitSeconds(GetParam().seconds));
    // Longer than the longest case (120 frames), so the exact comparison of the log also shows a
    // routine that resumes twice or too late.
    runFixedFrames(engine, 200);
    EXPECT_EQ(logWithout("update"),
              (std::vector<std::string>{"begin", "end@" + std::to_string(GetParam().frame)}));
}

// The frame is the wait times 60, rounded up: 0.51 s is 30.6 frames, so 31. A wait of zero still
// gives up the current run and resumes on frame 1. Since 1/60 is not exact in binary, the
// whole-second cases also check that rounding does not push the resume to frame 61 or 121. Names
// carry the index because two cases share frame 1 and gtest needs unique names.
INSTANTIATE_TEST_SUITE_P(Cases, WaitForSecondsAt60,
                         ::testing::Values(SecondsCase{0.0, 1}, SecondsCase{1.0 / 60.0, 1}, SecondsCase{0.5, 30},
                                           SecondsCase{1.0, 60}, SecondsCase{2.0, 120}, SecondsCase{0.51, 31}),
                         [](const auto& info) { return "case" + std::to_string(info.index) + "_frame" + std::to_string(info.param.frame); });

TEST_F(Routines, NextFrameResumesOncePerFrameAfterTheUpdates) {
    engine.tick(FIXED_STEP); // host starts
    host->log.clear();
    // Started between frames 1 and 2, so the first wait ends in frame 2, after update@2. The
    // second wait begins during frame 2 and must not end in that same frame, hence f2@3.
    host->startRoutine(host->waitFrames());
    runFixedFrames(engine, 3);
    EXPECT_EQ(host->log, (std::vector<std::string>{"f0", "update@2", "f1@2", "update@3", "f2@3", "update@4"}));
}

TEST_F(Routines, WaitUntilResumesOnTheFirstFrameTheConditionHolds) {
    host->startRoutine(host->waitFlag());
    runFixedFrames(engine, 3);
    // Frames 1 to 3 have found the condition false; frame 4 is the first that can see it true. The
    // two frames after it show that the routine does not log again.
    host->flag = true;
    runFixedFrames(engine, 3);
    EXPECT_EQ(logWithout("update"), (std::vector<std::string>{"flag@4"}));
}

TEST_F(Routines, EndOfFrameResumesInTheSameFrameWhenStartedDuringIt) {
    struct Starter : Behaviour<Starter> {
        Host* host;
        void update() override {
            if (engine().time().frameCount() == 2) host->startRoutine(host->waitEndOfFrame());
        }
    };
    // Starter::host has no initial value, so it is set in the setup callback, before any tick can
    // call update().
    engine.createObject("starter").addComponentWith<Starter>([&](Starter& s) { s.host = host; });
    runFixedFrames(engine, 3);
    EXPECT_EQ(logWithout("update"), (std::vector<std::string>{"eof@2"}));
}

TEST_F(Routines, EndOfFrameStartedBetweenFramesResumesAtTheEndOfTheNextFrame) {
    runFixedFrames(engine, 1);
    host->startRoutine(host->waitEndOfFrame());
    runFixedFrames(engine, 2);
    EXPECT_EQ(logWithout("update"), (std::vector<std::string>{"eof@2"}));
}

TEST_F(Routines, StopWhenTheOwnerIsDeactivatedAndStayStopped) {
    host->startRoutine(host->loopForever());
    // The waits end at 1 s and 2 s, giving two ticks before the owner is switched off. Three
    // seconds inactive and three seconds active again must add none: reactivating does not revive
    // a routine.
    runFixedSeconds(engine, 2.0);
    host->object().setActive(false);
    runFixedSeconds(engine, 3.0);
    host->object().setActive(true);
    runFixedSeconds(engine, 3.0);
    EXPECT_EQ(logWithout("update"), (std::vector<std::string>{"tick", "tick"}));
    EXPECT_EQ(engine.scheduler().liveRoutineCount(), 0u);
}

TEST_F(Routines, StopWhenTheOwnerDeactivatesItselfFromInsideTheRoutine) {
    host->startRoutine(host->deactivateSelfThenContinue());
    // Frame 1 resumes the routine and deactivates its owner; frame 2 is where the second wait
    // would have ended. The other frames leave room for a late resume to show.
    runFixedFrames(engine, 4);
    EXPECT_EQ(logWithout("update"), std::vector<std::string>{});
    EXPECT_EQ(engine.scheduler().liveRoutineCount(), 0u);
}

TEST_F(Routines, StopWhenTheOwnerIsDestroyed) {
    host->startRoutine(host->loopForever());
    host->object().destroy();
    runFixedSeconds(engine, 3.0);
    EXPECT_EQ(engine.scheduler().liveRoutineCount(), 0u);
    EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(Routines, CannotStartOnAnInactiveObject) {
    CapturingLogSink* sink = nullptr;
    auto capture = std::make_shared<CapturingLogSink>();
    sink = capture.get();
    engine.log().setSink(capture);
    host->object().setActive(false);
    // Calling waitSeconds just creates the routine. The empty log below shows that its body has
    // not run even as far as "begin", and the refusal is reported by a null result and one error
    // line.
    EXPECT_EQ(host->startRoutine(host->waitSeconds(1.0)), nullptr);
    EXPECT_TRUE(host->log.empty());
    // An assertion that ends the test on failure, because the next line indexes the first entry.
    ASSERT_EQ(sink->lines().size(), 1u);
    EXPECT_EQ(sink->lines()[0].level, LogLevel::Error);
}

TEST_F(Routines, DelayedCallFiresOnceAfterItsDelayAndSurvivesDeactivation) {
    int calls = 0;
    host->invoke([&] { ++calls; }, 1.0);
    host->object().setActive(false);
    // At 60 frames per second the 1.0 s delay is due on frame 60, so 59 frames must leave the
    // count at 0 and one more must bring it to 1. Unlike a routine, the call does not end when its
    // owner is deactivated.
    runFixedFrames(engine, 59);
    EXPECT_EQ(calls, 0);
    runFixedFrames(engine, 1);
    EXPECT_EQ(calls, 1);
    runFixedSeconds(engine, 2.0);
    EXPECT_EQ(calls, 1);
}

TEST_F(Routines, DelayedCallIsDroppedWhenItsOwnerIsDestroyed) {
    int calls = 0;
    host->invoke([&] { ++calls; }, 0.5);
    // Destroyed before the first frame, well ahead of the call's due time. The lambda must not
    // run, and its entry must also leave the scheduler.
    host->object().destroy();
    runFixedSeconds(engine, 1.0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(engine.scheduler().pendingDelayedCallCount(), 0u);
}

} // namespace

namespace {

// A condition that owns heap memory, awaited through a named wait: the
// form that must be used for such conditions (see WaitUntil).
class Owner : public engine::Behaviour<Owner> {
public:
    // The condition copies the pointer, not the bool, so a write through ready from the test is
    // seen by the waiting routine.
    std::shared_ptr<bool> ready = std::make_shared<bool>(false);
    std::string seen;
    engine::Routine waitOwned() {
        const std::string label = "a label long enough to live on the heap";
        // Both captures are copies held by the condition. As a named local, done lives in the
        // coroutine frame across the suspension and is destroyed with it. The long label makes the
        // string own heap memory, so a wrongly copied or twice destroyed condition would touch
        // that memory.
        const engine::WaitUntil done{[flag = ready, label] { return *flag && !label.empty(); }};
        co_await done;
        seen = label;
    }
};

TEST(RoutineConditions, NamedWaitWithAnOwningConditionResumesAndFreesCleanly) {
    engine::Engine engine;
    Owner& o = engine.createObject("o").addComponent<Owner>();
    o.startRoutine(o.waitOwned());
    engine::runFixedFrames(engine, 2);
    EXPECT_TRUE(o.seen.empty());
    *o.ready = true;
    engine::runFixedFrames(engine, 1);
    EXPECT_EQ(o.seen, "a label long enough to live on the heap");
}

} // namespace
