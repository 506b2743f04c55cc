// The recording format: what a bad file is told, and the frame lengths a
// window's real frames become.

#include "headless/Recording.h"
#include "headless/SessionRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

namespace {

// Checks the text form of a recording from both ends: parseRecording must refuse faulty text with
// one exact message, and must give back the header, steps and end state that SessionRecorder wrote
// during a short session. The recorder is given its header first, then the save to watch, then
// frames and input, and is finished before its text is parsed. The quantizer test stands apart: it
// feeds jittered frame times through one FrameQuantizer per display and compares game time with
// the wall.
const std::string HEADER = "iron-idle recording 1\nsource window\nseed 3\nstart-clock 1798888856564116351\nbegin\n";

// Every fault is one message naming the file, the line and what is wrong.
TEST(RecordingFormat, EachBadFileIsToldWithItsLineAndFault) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "s.rec: an empty file, not a recording of Iron Idle"},
        {"hello\n", "s.rec:1: not a recording of Iron Idle (its first line must be 'iron-idle recording 1')"},
        {"iron-idle recording 9\n",
         "s.rec:1: a recording of another version ('iron-idle recording 9'); this build reads 'iron-idle recording 1'"},
        {"iron-idle recording 1\nseed 3\n", "s.rec: the recording ends in its header (no 'begin' line)"},
        {"iron-idle recording 1\nseed 3\nbegin\n", "s.rec:3: the header lacks its start-clock line"},
        {"iron-idle recording 1\nseed -3\n", "s.rec:2: the seed must be a whole number from 0 to 18446744073709551615, not '-3'"},
        {"iron-idle recording 1\nsource phone\n", "s.rec:2: source takes window or page, not 'phone'"},
        {"iron-idle recording 1\nreview NoError Maybe\n",
         "s.rec:2: review takes two of NoError, ServiceUnavailable, NetworkError, InvalidRequest, InternalError, not 'Maybe'"},
        {"iron-idle recording 1\nsave MONEY double 5\n", "s.rec:2: a saved value's type is int, float or text, not 'double'"},
        {"iron-idle recording 1\nframes 5\n",
         "s.rec:2: unknown header line 'frames' (the header ends with 'begin'; see docs/recording.md)"},
        {HEADER + "f x\n", "s.rec:6: the frame count must be a whole number from 1 to 1000000000, not 'x'"},
        {HEADER + "dt 900\n", "s.rec:6: the frame length (in 1/720 s) must be a whole number from 0 to 720, not '900'"},
        {HEADER + "d 10\n", "s.rec:6: missing Y"},
        {HEADER + "d 10 20 30\n", "s.rec:6: unexpected '30' at the end"},
        {HEADER + "zap\n", "s.rec:6: unknown line 'zap' (see docs/recording.md for the lines of a recording)"},
        {HEADER + "type NameInput Bob\n",
         "s.rec:6: the text must be a text in double quotes, with JSON's escapes (\\\", \\\\, \\n, \\u00e9)"},
        {HEADER + "s MONEY float abc\n", "s.rec:6: a float value must be a number, not 'abc'"},
        {HEADER + "clock 5\n", "s.rec:6: clock takes a signed whole number of nanoseconds such as +3600000000000, not '5'"},
        {HEADER + "ad-end watched\n" + "ad-end skipped\n", "s.rec:7: ad-end takes watched or closed, not 'skipped'"},
        {HEADER + "d 1 2\nad-end watched during\n", "s.rec:7: an ad that ends 'during' a frame follows that frame's line"},
        {HEADER + "network maybe\n", "s.rec:6: network must be 'on' or 'off', not 'maybe'"},
        {HEADER + "f 3\nend 5\n", "s.rec:7: the end says 5 frames, the recording holds 3"},
        {HEADER + "f 3\nend 3\nf\n", "s.rec:8: after the end only 'state KEY VALUE' lines may follow"},
        {HEADER + "end 0\nstate money {\n", "s.rec:7: the value of state money must be a JSON value, not ' {'"},
        {HEADER + "end 0\nstate money 1\nstate money 2\n", "s.rec:8: state money is given twice"},
    };
    for (const auto& c : cases) {
        auto r = headless::parseRecording(c.text, "s.rec");
        // Ends the whole test, since an accepted text has no error for the next line to read; a
        // wrong message only marks its case.
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error().message, c.message) << c.text;
    }
}

TEST(RecordingFormat, ReadsBackWhatTheRecorderWrites) {
    headless::RecordingHeader h;
    h.source = headless::RecordingSource::Page;
    h.seed = 42;
    h.clockStart = engine::WallTime{std::chrono::nanoseconds{1798888856564116351}};
    h.network = false;
    h.remote["test"] = "a \"quoted\" text";
    headless::SessionRecorder rec(h);
    auto save = std::make_shared<engine::MemoryPreferenceStore>();
    // What the save holds before it is watched comes back in the header; the later write through
    // `watched` becomes a Saved step instead.
    save->setFloat("MONEY", 0.1f);
    save->setString("NAME", "Zo\u00eb\n");
    auto watched = rec.watchSave(save);
    engine::Application app;
    app.setNetworkReachable(false);
    // This size is in place before the first frame and yields no step, and neither does the
    // network, which is off in the header too.
    app.setScreenSize(1080, 1920);
    rec.frame(app, 12.0 / 720);
    rec.frame(app, 12.0 / 720);
    // Positions are written as whole pixels, rounded to the nearest: 10.4, 20.6 becomes `d 10 21`.
    rec.press({10.4f, 20.6f});
    rec.frame(app, 13.0 / 720);
    rec.release({10.0f, 21.0f}); // where the pointer is: "u" alone
    rec.setText("NameInput", "A\u00e9");
    watched->setFloat("MONEY", 1.0f / 3.0f);
    // The recorder is not told of this change; it learns of it from the application handed to the
    // next frame, so the Screen step precedes that frame's.
    app.setScreenSize(1200, 1920);
    rec.frame(app, 12.0 / 720);
    rec.adEnded(engine::ShowOutcome::ClosedEarly, true);
    ASSERT_TRUE(rec.finish(nlohmann::json{{"money", 0.5}, {"prefs", {{"MONEY", 1.0 / 3.0}}}}));

    auto r = headless::parseRecording(rec.text(), "s.rec");
    ASSERT_TRUE(r.ok()) << r.error().message << "\n" << rec.text();
    EXPECT_EQ(r->header.source, headless::RecordingSource::Page);
    EXPECT_EQ(r->header.seed, 42u);
    // The start is odd and beyond 2^53, so a trip through a double would change it.
    EXPECT_EQ(r->header.clockStart, h.clockStart);
    EXPECT_FALSE(r->header.network);
    EXPECT_EQ(r->header.remote.at("test"), "a \"quoted\" text");
    EXPECT_EQ(r->header.save.at("MONEY"), engine::PrefValue(0.1f));
    EXPECT_EQ(r->header.save.at("NAME"), engine::PrefValue(std::string("Zo\u00eb\n")));
    using K = headless::StepKind;
    std::vector<K> kinds;
    for (const auto& s : r->steps) kinds.push_back(s.kind);
    // The first two frames have one length and nothing between them, so they share a Frames step
    // with a count of 2.
    EXPECT_EQ(kinds, (std::vector<K>{K::Frames, K::Press, K::Frames, K::Release, K::SetText, K::Saved, K::Screen,
                                     K::Frames, K::AdEnd}));
    EXPECT_NE(rec.text().find("\nd 10 21\ndt 13\nf\nu\n"), std::string::npos) << rec.text();
    EXPECT_EQ(r->steps[0].count, 2);
    EXPECT_EQ(r->steps[1].x, 10);
    EXPECT_EQ(r->steps[1].y, 21);
    EXPECT_EQ(r->steps[2].units, 13);
    // The text holds only `u`, so the parser fills in the last pointer position.
    EXPECT_EQ(r->steps[3].x, 10);
    EXPECT_EQ(r->steps[3].y, 21);
    EXPECT_EQ(r->steps[4].text, "A\u00e9");
    EXPECT_EQ(r->steps[5].value, engine::PrefValue(1.0f / 3.0f)); // the float exactly
    EXPECT_EQ(r->steps[6].x, 1200);
    EXPECT_EQ(r->steps[7].units, 12);
    EXPECT_TRUE(r->steps[8].duringFrame);
    EXPECT_EQ(r->steps[8].outcome, engine::ShowOutcome::ClosedEarly);
    EXPECT_TRUE(r->ended);
    EXPECT_EQ(r->frames, 4);
    // The JSON given to finish has no `events`; the recording adds this entry itself.
    EXPECT_EQ(r->endState.back(), (std::pair<std::string, nlohmann::json>{"events", 0}));
}

// A display's frames, jittered around their period, become runs of one
// length, and the game keeps the wall's pace.
TEST(FrameQuantizer, KeepsTheWallsPaceInLongRunsOfOneLength) {
    // A unit is 1/720 s, so 60 Hz gives 12 units, 144 Hz gives 5 and 120 Hz gives 6. At 59.94 Hz a
    // frame is about 12.012 units, so over 20000 frames some 240 units must be made up for the
    // game not to fall behind.
    const struct {
        double hertz;
        double jitterSeconds;
        long long expectedUnits; // the run's length
    } displays[] = {{60.0, 0.0004, 12}, {59.94, 0.0004, 12}, {144.0, 0.0002, 5}, {120.0, 0.0, 6}};
    for (const auto& d : displays) {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> jitter(-d.jitterSeconds, d.jitterSeconds);
        headless::FrameQuantizer q;
        double wall = 0.0, game = 0.0, previousWall = 0.0;
        std::map<long long, int> lengths;
        int runs = 0;
        long long last = -1;
        constexpr int FRAMES = 20000;
        for (int i = 1; i <= FRAMES; ++i) {
            // Jitter is added to the ideal time of frame i and is not summed, so the wall does not
            // drift. Neighbouring frames can be off by twice the jitter: 0.0008 s at 60 Hz is
            // 0.576 units, enough for plain rounding to give 11 or 13.
            wall = i / d.hertz + jitter(random);
            const double dt = q.next(wall - previousWall);
            previousWall = wall;
            game += dt;
            const long long units = std::llround(dt * headless::FRAME_UNITS_PER_SECOND);
            EXPECT_EQ(dt, headless::frameSeconds(units)); // a whole number of units, exactly
            ++lengths[units];
            if (units != last) ++runs;
            last = units;
            // The gap is bounded after each frame and in both directions; 2.5 units are about 3.5
            // ms.
            EXPECT_LT(std::fabs(game - wall), 2.5 / headless::FRAME_UNITS_PER_SECOND) << d.hertz << " Hz, frame " << i;
        }
        EXPECT_GT(lengths[d.expectedUnits], FRAMES * 9 / 10) << d.hertz << " Hz";
        // Fewer than 1333 runs in 20000 frames: the length may be corrected now and then, but not
        // flicker between two values.
        EXPECT_LT(runs, FRAMES / 15) << d.hertz << " Hz";
    }
}

} // namespace
