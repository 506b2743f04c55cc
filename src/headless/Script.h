#pragma once
// The headless runner's script language: one command per line, '#' starts
// a comment, blank lines are ignored.
//
//   wait S                  advance S seconds of game time
//   frames N                advance N frames
//   tap NAME                press the pointer on the centre of the active UI
//                           object NAME in one frame, release it in the next
//   press X Y / release X Y the primary button goes down / up at (X, Y)
//   drag DX N               hold the pointer outside the UI, move DX pixels a
//                           frame for N frames
//   type NAME TEXT          set the text of the input field NAME (TEXT is the
//                           rest of the line, may be empty)
//   background, foreground  the app-state notifier reports that state
//   clock +S / clock -S     move the wall clock
//   network on|off          network reachability
//   ads ready|empty         whether full-screen ads are ready
//   ads outcome watched|closed|display-failure
//                           how the next full-screen ad ends
//   remote KEY VALUE        the value the remote configuration serves
//   restart                 end the run as if killed; start a new one on the
//                           same data folder
//   dump                    print the state as one line of JSON
//   expect PATH VALUE       stop with exit code 1 unless the state at PATH
//                           (dot-separated) equals VALUE (the rest of the line)
//   close-popups            tap the close control of every open pop-up (the
//                           timed offer pop-ups come at random moments, so a
//                           script that waits long closes them before it taps
//                           the HUD)

#include "platform/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace headless {

enum class CommandKind {
    Wait,
    Frames,
    Tap,
    Press,
    Release,
    Drag,
    Type,
    Background,
    Foreground,
    Clock,
    Network,
    AdsReady,
    AdsOutcome,
    Remote,
    Restart,
    Dump,
    Expect,
    ClosePopups,
};

enum class AdOutcome { Watched, Closed, DisplayFailure };

struct Command {
    CommandKind kind;
    int line = 0;             // 1-based line in the script
    double number = 0.0;      // wait S, clock ±S, press/release X, drag DX
    double number2 = 0.0;     // press/release Y
    long long count = 0;      // frames N, drag N
    bool flag = false;        // network on, ads ready
    AdOutcome outcome = AdOutcome::Watched;
    std::string name;         // tap/type NAME, remote KEY, expect PATH
    std::string text;         // type TEXT, remote VALUE, expect VALUE
};

// Parses a whole script. `source` names it in messages ("FILE:LINE: ...").
// Every fault is reported: an unknown command, a missing or extra argument,
// a value of the wrong form. Nothing is skipped silently.
engine::Result<std::vector<Command>> parseScript(std::string_view text, const std::string& source);

} // namespace headless
