// iron-idle: the game. The window by default; headless for scripts and the bot.
#include "frontend/DesktopApp.h"
#include "frontend/web/portable/WebRemoteConfig.h"
#include "headless/ProgramOptions.h"
#include "headless/Replay.h"
#include "headless/Runner.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <iostream>
#include <vector>

namespace {

// A number from `low` to `high` (`low` itself only when `lowAllowed`): no
// NaN, no infinity, and a message that shows the argument as typed.
CLI::Validator finiteNumber(double low, double high, bool lowAllowed) {
    // The limits are captured by value because the validator runs during parsing, long after this
    // function has returned. An empty string returned means the argument is accepted.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            // `strtod` stops at the first character it cannot use, so "12x" leaves `end` short of
            // the end and is refused. It does read "nan" and "inf", and turns "1e999" into
            // infinity; `isfinite` refuses those.
            const bool number = !text.empty() && end == text.c_str() + text.size() && std::isfinite(v);
            // With limits 0 and 1e6 and `lowAllowed` false, 0 is refused while 0.5 and 1000000
            // pass; the upper limit is always included.
            if (number && (v > low || (lowAllowed && v == low)) && v <= high) return {};
            std::ostringstream range;
            // The default of six digits would print the limit 1000000 as 1e+06.
            range.precision(10);
            range << (lowAllowed ? "from " : "above ") << low << (lowAllowed ? " to " : " and at most ") << high;
            const std::string shown = text.size() <= 40 ? text : text.substr(0, 40) + "...";
            return "must be a number " + range.str() + ", not '" + shown + "'";
        },
        "NUMBER");
}

// A page's recording is replayed with the page's own remote configuration,
// whose requests the replay answers as the recording says.
std::shared_ptr<engine::RemoteConfigService> pageRemoteConfig(headless::RemoteRequest request,
                                                              std::shared_ptr<engine::ServiceQueue> queue,
                                                              std::function<engine::WallTime()> clock) {
    // Bridges two callback types: the configuration asks with a `done` that takes its own
    // `Answer`, while the replay's request answers with a `RemoteAnswer`. `request` stays in the
    // outer function and is not moved out of it, so it can serve more than one fetch.
    return std::make_shared<web::WebRemoteConfig>(
        [request = std::move(request)](std::function<void(web::WebRemoteConfig::Answer)> done) {
            request([done = std::move(done)](headless::RemoteAnswer a) {
                web::WebRemoteConfig::Answer answer;
                // The single text of the recorded answer becomes the body when `ok` is true and
                // the error message otherwise.
                answer.ok = a.ok;
                (a.ok ? answer.body : answer.error) = std::move(a.text);
                done(std::move(answer));
            });
        },
        std::move(queue), std::move(clock));
}

// A whole number of digits only, as an unsigned 64-bit option takes it:
// CLI11 would read "-1" as the largest value instead of refusing it.
CLI::Validator wholeNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // Up to 19 digits always fit in 64 bits. At 20 digits both strings have the same
            // length, so comparing them as text orders them as numbers: "18446744073709551615"
            // passes and "18446744073709551616" does not. The digit test also refuses signs,
            // spaces and the empty string.
            const bool digits = !text.empty() && text.size() <= 20 &&
                                text.find_first_not_of("0123456789") == std::string::npos &&
                                (text.size() < 20 || text <= "18446744073709551615");
            if (digits) return {};
            const std::string shown = text.size() <= 40 ? text : text.substr(0, 40) + "...";
            return "must be a whole number from 0 to 18446744073709551615, not '" + shown + "'";
        },
        "UINT");
}

} // namespace

// Runs in three steps: declare the options and parse them, refuse combinations that make no sense
// with exit code 2, then start one mode. The modes are tried in the order replay, screenshot,
// window, headless, and each returns, so a later check can count on the earlier modes being ruled
// out.
int main(int argc, char** argv) {
    // A write past the file size limit (`ulimit -f`) then fails with EFBIG
    // and is told like any failed write, with the save kept as it was,
    // instead of the signal ending the game at once without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    headless::ProgramOptions o;
    // Set before the options are declared, because `capture_default_str` copies the value it finds
    // at that moment into the help text.
    o.dataDir = headless::defaultDataDir();
    o.assetsDir = headless::defaultAssetsDir(argc > 0 ? argv[0] : nullptr);

    CLI::App app{"Iron Idle: tap to lift, grow your muscles, sell them, buy better weights."};
    app.add_flag("--headless", o.headless, "Run without a window, with a fixed step of 1/60 s");
    app.add_option("--script", o.script, "Run the commands of FILE against the game (headless)")
        ->check(CLI::ExistingFile);
    app.add_flag("--bot", o.bot, "Let the bot play by itself (headless)");
    app.add_option("--minutes", o.minutes, "Game minutes the bot plays")->check(finiteNumber(0.0, 1e6, false));
    app.add_option("--bot-style", o.botStyle,
                   "What the bot plays: taps (lift, sell, buy items), upgrades (also upgrade levels) or all "
                   "(also offers, videos and time away)")
        ->check(CLI::IsMember({"taps", "upgrades", "all"}))
        ->capture_default_str();
    app.add_option("--bot-trace", o.botTrace,
                   "Write the bot's economy trace to FILE (JSON lines: samples of the state, unlocks, levels; "
                   "see docs/economy.md)");
    app.add_option("--bot-sample", o.botSample, "Game seconds between two samples of the bot's trace")
        ->check(finiteNumber(1.0, 86400.0, true))
        ->capture_default_str();
    app.add_option("--bot-tap-rate", o.botTapRate,
                   "Taps on the lift control a second (default 3; 0: the bot never taps, only automatic lifts, "
                   "offers and offline earnings)")
        ->check(finiteNumber(0.0, 20.0, true));
    // "15,20" is split at the comma into two values, and the range check is applied to each.
    // Whether the pair makes sense together is checked after parsing.
    app.add_option("--bot-sessions", o.botSessions,
                   "ON,OFF: the bot plays ON game minutes, then leaves the game for OFF minutes, again and again "
                   "(style all: 15,20; the other styles never leave; OFF 0: never leaves)")
        ->delimiter(',')
        ->expected(2)
        ->check(finiteNumber(0.0, 1e6, true));
    app.add_option("--bot-videos", o.botVideos,
                   "Share of the offered rewarded videos the bot watches, from 0 to 1 (style all: 1; the other "
                   "styles: 0)")
        ->check(finiteNumber(0.0, 1.0, true));
    app.add_option("--data-dir", o.dataDir, "Folder of the saved game")->capture_default_str();
    app.add_option("--assets", o.assetsDir, "Folder of the scene data")->capture_default_str();
    app.add_option("--seed", o.seed, "Seed of the random source: a whole number from 0 to 18446744073709551615")
        ->check(wholeNumber());
    app.add_flag("--memory", o.memoryStore, "Keep the saved game in memory only (nothing is written)");
    app.add_flag("--verbose", o.verbose, "Echo the game's debug log to standard error");
    // The flag is the opposite of the option it sets, so it is read into a local and turned round
    // after parsing.
    bool noEffects = false;
    app.add_flag("--no-effects", noEffects,
                 "Play without the look-only feedback of the actions (button springs, floating gains, sparks, "
                 "confetti, the camera's shake); the game plays exactly the same");
    app.add_flag("--reset-damaged-save", o.resetDamagedSave,
                 "When the saved game cannot be read, move it aside (its name gets a .damaged-<time> suffix) "
                 "and start a new game");
    // Left empty unless the option is given, which is how the code below tells whether a
    // screenshot was asked for.
    std::optional<std::filesystem::path> screenshot;
    double after = 0.0;
    app.add_option("--screenshot", screenshot,
                   "Run off screen (the --script FILE, if given, then --after seconds), draw the last frame and "
                   "write it to FILE as PNG, then exit");
    app.add_option("--after", after, "Seconds of play before the screenshot")->check(finiteNumber(0.0, 86400.0, true));
    std::optional<std::filesystem::path> itemPictures;
    app.add_option("--item-pictures", itemPictures,
                   "With --screenshot: also write the item pictures, as the cards and the bag show them (rendered "
                   "from the item models at start, one 128-pixel cell per model, four to a row), to FILE as PNG");
    std::optional<std::filesystem::path> record, replay, toScript;
    app.add_option("--record", record,
                   "Record the session played in the window into FILE (every frame, input and outcome; see "
                   "docs/recording.md), for --replay");
    app.add_option("--replay", replay,
                   "Play the recording FILE back headless, frame for frame, on a save in memory made from it, and "
                   "say whether the game ends in the recorded state (or where it first differs)")
        ->check(CLI::ExistingFile);
    app.add_option("--to-script", toScript,
                   "With --replay: write the recording as a script (docs/scripting.md) to FILE instead of playing it");
    std::vector<int> windowSize;
    app.add_option("--window-size", windowSize, "Width and height of the window (default 540 960)")
        ->expected(2)
        ->check(CLI::Range(64, 8192));
    // Returns from `main` by itself on a bad argument or `--help`, with the exit code CLI11
    // chooses. Below this line each option is valid on its own, and only combinations are left to
    // check.
    CLI11_PARSE(app, argc, argv);
    o.effects = !noEffects;
    // Captures by reference and copies `o` when called, so it has to be called after parsing and
    // after `o.effects` is set.
    auto desktopOptions = [&] {
        frontend::DesktopOptions d;
        d.program = o;
        // The vector is empty when the option is not given, and the size that `DesktopOptions`
        // starts with then stays.
        if (windowSize.size() == 2) d.windowSize = {windowSize[0], windowSize[1]};
        return d;
    };

    if (o.script && o.bot) {
        std::cerr << "iron-idle: --script and --bot cannot be used together\n";
        return 2;
    }
    if (!o.bot) {
        // Asks the parser whether the option was typed, not what its value is: a value equal to
        // the default could not be told from an option left out.
        for (const char* option : {"--bot-style", "--bot-trace", "--bot-sample", "--bot-tap-rate", "--bot-sessions",
                                   "--bot-videos"})
            if (app.count(option) > 0) {
                std::cerr << "iron-idle: " << option << " only applies to --bot\n";
                return 2;
            }
    }
    // "0,20" is refused, as the bot would be away without ever playing. "0,0" and "15,0" pass,
    // because with no minutes away it never leaves.
    if (o.botSessions.size() == 2 && o.botSessions[0] <= 0.0 && o.botSessions[1] > 0.0) {
        std::cerr << "iron-idle: --bot-sessions: the minutes playing must be above 0 when the bot leaves the game\n";
        return 2;
    }
    if (toScript && !replay) {
        std::cerr << "iron-idle: --to-script only applies to --replay FILE\n";
        return 2;
    }
    if (replay) {
        // These options would change what is played or choose another mode, while the recording
        // already fixes its own seed, effects and inputs. `--headless` is not in the list, since a
        // replay runs that way anyway.
        for (const char* other : {"--script", "--bot", "--screenshot", "--record", "--seed", "--no-effects"})
            if (app.count(other) > 0) {
                std::cerr << "iron-idle: --replay plays the recording as it was made; it cannot be used with " << other
                          << "\n";
                return 2;
            }
        // The function itself is handed over, not a finished service, so the replay can supply the
        // request, queue and clock when it builds one.
        return headless::runReplayProgram(o, *replay, toScript, pageRemoteConfig);
    }
    if (record && (o.headless || o.script || o.bot || screenshot)) {
        // The name shown is the first conflict in the order of the condition above: with both
        // `--script` and `--bot` ruled out earlier, `--headless --bot` names `--headless`.
        std::cerr << "iron-idle: --record records a session played in the window; it cannot be used with "
                  << (o.headless ? "--headless" : o.script ? "--script" : o.bot ? "--bot" : "--screenshot") << "\n";
        return 2;
    }
    if (screenshot) {
        // Only the explicit flag is refused. A `--script` is allowed here, and its commands run
        // before the picture is taken.
        if (o.headless) {
            std::cerr << "iron-idle: --screenshot draws with the window's renderer; it cannot be used with "
                         "--headless\n";
            return 2;
        }
        frontend::DesktopOptions d = desktopOptions();
        d.screenshot = screenshot;
        d.itemPictures = itemPictures;
        d.after = after;
        return frontend::runDesktop(d);
    }
    // Reached only without `--screenshot`, as the branch above has returned.
    if (itemPictures) {
        std::cerr << "iron-idle: --item-pictures only applies to --screenshot\n";
        return 2;
    }
    // Looks at the value and not at whether the option was typed, so `--after 0` passes like an
    // option left out.
    if (after > 0.0) {
        std::cerr << "iron-idle: --after only applies to --screenshot\n";
        return 2;
    }
    // `--script` and `--bot` lead to the headless run even without `--headless`, so the window
    // opens only when all three are absent.
    if (!o.headless && !o.script && !o.bot) {
        frontend::DesktopOptions d = desktopOptions();
        // The only place the recording path is handed on; the check above has refused `--record`
        // for the other modes.
        d.record = record;
        return frontend::runDesktop(d);
    }
    return headless::runProgram(o);
}
