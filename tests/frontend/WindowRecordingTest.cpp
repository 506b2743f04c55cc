// A session played through the window's input path (made-up window events
// through WindowSession, the layer the GLFW callbacks feed), recorded, and
// replayed headless: the replay reaches the recorded state, and a recording
// edited to differ is caught at the first frame that differs.

#include "frontend/Overlays.h"
#include "frontend/ScreenMapping.h"
#include "frontend/WindowSession.h"
#include "headless/Recording.h"
#include "headless/Replay.h"
#include "headless/Runner.h"
#include "headless/SessionRecorder.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/ui/UIElement.h"
#include "support/GamePlay.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using headless::StepKind;

// One window: the runner as the window starts it, recorded, and the
// window's input layer over it.
class RecordedWindow {
public:
    RecordedWindow() {
        headless::ProgramOptions o = testsupport::gameOptions(7);
        o.clockStart = std::chrono::system_clock::now();
        const headless::RecordingHeader h = headless::windowRecordingHeader(o);
        recorder = std::make_unique<headless::SessionRecorder>(h);
        machine = h.clockStart;
        recorder->setMachineClock([this] { return machine; });
        runner = std::make_unique<headless::Runner>(o);
        headless::recordRun(*runner, *recorder);
        auto started = runner->start();
        EXPECT_TRUE(started.ok()) << started.error().message;
        overlays = std::make_unique<frontend::Overlays>(runner->assets().localAds.showSeconds, true);
        runner->engine().services().get<engine::LocalAdNetwork>()->setShowSeconds(1e9);
        window = std::make_unique<frontend::WindowSession>(*runner, *overlays, recorder.get());
        window->setWindow(WINDOW, frontend::ScreenMapping::fit(WINDOW, {1080, 1920}));
    }

    // A window's frames are never quite the display's period; the
    // machine's clock moves with them.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            const double paced = i % 3 == 0 ? 0.0171 : 0.0164;
            machine += std::chrono::duration_cast<engine::WallTime::duration>(std::chrono::duration<double>(paced));
            window->frame(paced, {});
        }
    }
    // The centre of a control, in window units (origin top-left).
    glm::vec2 pointOf(const std::string& name) {
        engine::Object* o = runner->engine().find(name);
        EXPECT_NE(o, nullptr) << name;
        const engine::Rect r = o->getComponent<engine::UIElement>()->screenRect();
        const glm::vec2 c = (r.min + r.max) * 0.5f;
        const glm::vec2 screen(window->mapping().screen);
        return {c.x / screen.x * WINDOW.x, WINDOW.y - c.y / screen.y * WINDOW.y};
    }
    void click(glm::vec2 at) {
        window->cursorMoved(at);
        frames(1);
        window->mouseButton(true, at);
        frames(1);
        window->mouseButton(false, at);
        frames(1);
    }
    void click(const std::string& name) { click(pointOf(name)); }

    std::string finish() {
        EXPECT_TRUE(recorder->finish(runner->state(false)));
        return recorder->text();
    }

    static constexpr glm::ivec2 WINDOW{540, 960};
    engine::WallTime machine;
    std::unique_ptr<headless::SessionRecorder> recorder;
    std::unique_ptr<headless::Runner> runner;
    std::unique_ptr<frontend::Overlays> overlays;
    std::unique_ptr<frontend::WindowSession> window;
};

// A new player's first half minute: a typed name (with a mistake mended),
// lifts, a drag of the camera, a moment in the background, a sale.
std::string recordFirstSession() {
    RecordedWindow w;
    w.frames(10);
    w.click("NameInput");
    for (char32_t c : std::u32string(U"Robx")) w.window->character(c);
    w.window->key(frontend::WindowSession::Key::Backspace);
    w.window->character(U'\u00e9');
    w.window->key(frontend::WindowSession::Key::Enter);
    w.click("StartButton");
    w.frames(30);
    for (int i = 0; i < 4; ++i) {
        w.click("LiftButton");
        w.frames(80);
    }
    const glm::vec2 view{150.0f, 250.0f};
    w.window->mouseButton(true, view);
    for (int i = 1; i <= 20; ++i) {
        w.window->cursorMoved(view + glm::vec2(4.0f * static_cast<float>(i), 0.0f));
        w.frames(1);
    }
    w.window->mouseButton(false, view + glm::vec2(80.0f, 0.0f));
    // Away for an hour, the machine asleep: the clock is set again as the
    // window comes back.
    w.window->focusChanged(false);
    w.frames(40);
    w.machine += std::chrono::hours(1);
    w.window->focusChanged(true);
    // The app-open ad of the return runs out its countdown on screen.
    w.frames(20);
    EXPECT_TRUE(w.overlays->adOnScreen(w.runner->engine()));
    for (int i = 0; i < 100000 && w.overlays->adOnScreen(w.runner->engine()); ++i) w.frames(1);
    w.frames(20);
    // An hour away earned muscle: claimed, then sold.
    EXPECT_NE(w.runner->engine().find("OfflineClaimButton"), nullptr);
    w.click("OfflineClaimButton");
    w.frames(30);
    w.click("SellButton");
    w.frames(60);
    return w.finish();
}

const std::string& firstSession() {
    static const std::string text = recordFirstSession();
    return text;
}

headless::Recording parsed(const std::string& text) {
    auto r = headless::parseRecording(text, "session.rec");
    EXPECT_TRUE(r.ok()) << r.error().message;
    return r.ok() ? *r : headless::Recording{};
}

headless::ReplayResult replayed(const std::string& text) {
    auto result = headless::replayRecording(parsed(text), "session.rec", testsupport::gameOptions(1));
    EXPECT_TRUE(result.ok()) << result.error().message;
    return result.ok() ? *result : headless::ReplayResult{};
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

std::string joined(const std::vector<std::string>& ls) {
    std::string out;
    for (const auto& l : ls) out += l + "\n";
    return out;
}

// The frames played before line `line` (1-based) of a recording.
long long framesBefore(const headless::Recording& r, int line) {
    long long frames = 0;
    for (const auto& s : r.steps)
        if (s.line < line && s.kind == StepKind::Frames) frames += s.count;
    return frames;
}

TEST(WindowRecording, ReplayedHeadlessReachesTheRecordedState) {
    const headless::Recording r = parsed(firstSession());
    ASSERT_TRUE(r.ended);
    // The session did what it set out to: the name as typed, a sale.
    auto value = [&](const std::string& key) {
        for (const auto& [k, v] : r.endState)
            if (k == key) return v;
        return nlohmann::json();
    };
    EXPECT_EQ(value("prefs.NAME"), "Rob\u00e9");
    EXPECT_GT(value("money").get<double>(), 0.0);
    int presses = 0, texts = 0, appStates = 0, clocks = 0, adsEnded = 0;
    for (const auto& s : r.steps) {
        presses += s.kind == StepKind::Press;
        texts += s.kind == StepKind::Type || s.kind == StepKind::Backspace || s.kind == StepKind::Unfocus;
        appStates += s.kind == StepKind::Background || s.kind == StepKind::Foreground;
        clocks += s.kind == StepKind::Clock;
        adsEnded += s.kind == StepKind::AdEnd && s.duringFrame && s.outcome == engine::ShowOutcome::Completed;
    }
    EXPECT_EQ(adsEnded, 1);
    EXPECT_EQ(clocks, 1);
    EXPECT_EQ(presses, 9);
    EXPECT_EQ(texts, 7);
    EXPECT_EQ(appStates, 2);

    const headless::ReplayResult result = replayed(firstSession());
    EXPECT_TRUE(result.same) << result.difference;
    EXPECT_EQ(result.frames, r.frames);
    EXPECT_GT(result.checked, static_cast<int>(r.endState.size()));
}

TEST(WindowRecording, AnEditedRecordingIsCaughtAtItsFirstDifference) {
    const std::vector<std::string> original = lines(firstSession());
    const headless::Recording r = parsed(firstSession());
    auto lineOf = [&](const std::string& prefix, int after = 0) {
        // "d " also finds a "d" alone (a press where the pointer already is).
        const std::string word = prefix.substr(0, prefix.find(' '));
        for (std::size_t i = static_cast<std::size_t>(after); i < original.size(); ++i)
            if (original[i].rfind(prefix, 0) == 0 || (prefix == word + " " && original[i] == word))
                return static_cast<int>(i) + 1;
        ADD_FAILURE() << "no line starts with " << prefix;
        return 0;
    };

    {
        // A saved value written otherwise: named with its key, both values and its frame.
        const int at = lineOf("s MUSCLE float ");
        std::vector<std::string> edited = original;
        const std::string recorded = edited[at - 1].substr(std::string("s MUSCLE ").size());
        edited[at - 1] = "s MUSCLE float 12345";
        const auto result = replayed(joined(edited));
        EXPECT_FALSE(result.same);
        EXPECT_EQ(result.difference, "session.rec:" + std::to_string(at) + ": frame " +
                                         std::to_string(framesBefore(r, at)) +
                                         ": saved MUSCLE: recorded float 12345, replayed " + recorded);
    }
    {
        // The end state edited: named as the end's.
        const int at = lineOf("state money ");
        std::vector<std::string> edited = original;
        edited[at - 1] = "state money 123456";
        const auto result = replayed(joined(edited));
        EXPECT_FALSE(result.same);
        EXPECT_NE(result.difference.find("session.rec:" + std::to_string(at) + ": frame " + std::to_string(r.frames) +
                                         ": money (the end): recorded 123456, replayed "),
                  std::string::npos)
            << result.difference;
    }
    {
        // A tap on the lift taken out: the replay parts from the recording
        // no earlier than the tap and no later than the muscle it earned.
        const int start = lineOf("s NAME ");
        const int press = lineOf("d ", start);
        const int release = lineOf("u ", press);
        const int earned = lineOf("s MUSCLE ", release);
        std::vector<std::string> edited = original;
        edited[press - 1] = "# " + edited[press - 1];
        edited[release - 1] = "# " + edited[release - 1];
        const auto result = replayed(joined(edited));
        EXPECT_FALSE(result.same);
        const std::string frameWord = ": frame ";
        const auto f = result.difference.find(frameWord);
        ASSERT_NE(f, std::string::npos) << result.difference;
        const long long frame = std::stoll(result.difference.substr(f + frameWord.size()));
        EXPECT_GE(frame, framesBefore(r, press)) << result.difference;
        EXPECT_LE(frame, framesBefore(r, earned)) << result.difference;
    }
}

TEST(WindowRecording, BecomesAScriptOfTheSameInputs) {
    const std::string script = headless::recordingToScript(parsed(firstSession()), "session.rec");
    EXPECT_NE(script.find("type NameInput Rob\u00e9\n"), std::string::npos) << script;
    EXPECT_NE(script.find("\nbackground\n"), std::string::npos) << script;
    EXPECT_NE(script.find("\nforeground\n"), std::string::npos) << script;
    EXPECT_NE(script.find("# expect money "), std::string::npos) << script;
    // It is a script the headless runner plays.
    headless::Runner runner(testsupport::gameOptions(7));
    ASSERT_TRUE(runner.start().ok());
    testsupport::play(runner, script);
    EXPECT_EQ(runner.state(false)["name"], "Rob\u00e9");
}

} // namespace
