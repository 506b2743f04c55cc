/*
 * Checks the log and the sinks that receive its lines: standard error by default, a capture in
 * memory, and a tee that feeds two sinks. The log passes the level and text of each call to its
 * current sink. Sinks are held by shared pointer, so a test keeps its own pointer to a capture,
 * logs through the log, and then reads what arrived.
 */
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::CapturingLogSink;
using engine::Log;
using engine::LogLevel;

TEST(LogTest, LevelNames) {
    EXPECT_STREQ(engine::logLevelName(LogLevel::Info), "info");
    EXPECT_STREQ(engine::logLevelName(LogLevel::Error), "error");
}

TEST(LogTest, StderrSinkWritesOneTaggedLinePerCall) {
    Log log;
    testing::internal::CaptureStderr();
    log.info("Ad loaded");
    log.error("Ad failed: no fill");
    log.info("");
    // An empty message still gives a line of its own, with the space after the tag.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[info] Ad loaded\n[error] Ad failed: no fill\n[info] \n");
}

TEST(LogTest, CaptureKeepsLinesInOrderWithTheirLevels) {
    auto capture = std::make_shared<CapturingLogSink>();
    Log log(capture);
    log.info("first");
    log.error("second");
    log.info("third");

    // Asserted because the next line indexes into the list.
    ASSERT_EQ(capture->lines().size(), 3u);
    EXPECT_EQ(capture->lines()[1].level, LogLevel::Error);
    EXPECT_EQ(capture->texts(), (std::vector<std::string>{"first", "second", "third"}));
}

TEST(LogTest, ContainsNeedsTheExactLevelAndText) {
    CapturingLogSink capture;
    capture.write(LogLevel::Error, "Rewarded video failed");

    EXPECT_TRUE(capture.contains(LogLevel::Error, "Rewarded video failed"));
    EXPECT_FALSE(capture.contains(LogLevel::Info, "Rewarded video failed"));
    // Neither a prefix nor, below, a trailing space counts as a match.
    EXPECT_FALSE(capture.contains(LogLevel::Error, "Rewarded video"));
    EXPECT_FALSE(capture.contains(LogLevel::Error, "Rewarded video failed "));
}

TEST(LogTest, TakeHandsOverAndStartsAfresh) {
    CapturingLogSink capture;
    capture.write(LogLevel::Info, "a");
    capture.write(LogLevel::Info, "b");

    // The lines move to the caller and the sink is left empty but usable, as the write of "c"
    // shows.
    const std::vector<engine::LogLine> taken = capture.take();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].text, "a");
    EXPECT_TRUE(capture.lines().empty());

    capture.write(LogLevel::Error, "c");
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"c"});
    capture.clear();
    EXPECT_TRUE(capture.lines().empty());
}

TEST(LogTest, TeeForwardsEveryLineToBothSinks) {
    auto a = std::make_shared<CapturingLogSink>();
    auto b = std::make_shared<CapturingLogSink>();
    Log log(std::make_shared<engine::TeeLogSink>(a, b));
    log.info("one");
    log.error("two");

    for (const auto& sink : {a, b}) {
        ASSERT_EQ(sink->lines().size(), 2u);
        EXPECT_TRUE(sink->contains(LogLevel::Info, "one"));
        EXPECT_TRUE(sink->contains(LogLevel::Error, "two"));
    }
}

TEST(LogTest, SetSinkRedirectsLaterLines) {
    auto before = std::make_shared<CapturingLogSink>();
    auto after = std::make_shared<CapturingLogSink>();
    Log log(before);
    log.info("old");
    // Takes effect from the next call; lines already written stay with the old sink.
    log.setSink(after);
    log.info("new");

    EXPECT_EQ(before->texts(), std::vector<std::string>{"old"});
    EXPECT_EQ(after->texts(), std::vector<std::string>{"new"});
    EXPECT_EQ(&log.sink(), after.get());
}

} // namespace

namespace {

TEST(CapturingLogSink, DroppingKeepsTheNewestLinesInOrder) {
    struct Case {
        // The lines are numbered from 0, so their text shows which ones survived.
        int written;
        // The number of lines to keep, not to drop: 5 written with keep 2 leaves "3" and "4". A
        // keep equal to or above the number written drops nothing, and 0 empties the sink.
        std::size_t keep;
        std::vector<std::string> left;
    };
    for (const Case& c : {Case{5, 2, {"3", "4"}}, Case{3, 3, {"0", "1", "2"}}, Case{2, 5, {"0", "1"}}, Case{4, 0, {}}}) {
        engine::CapturingLogSink sink;
        for (int i = 0; i < c.written; ++i) sink.write(engine::LogLevel::Info, std::to_string(i));
        sink.dropOldest(c.keep);
        EXPECT_EQ(sink.texts(), c.left) << c.written << " lines, keep " << c.keep;
    }
}

} // namespace
