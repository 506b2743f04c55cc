#pragma once
// The headless runner's script language: one command per line, '#' starts
// a comment, blank lines are ignored.
//
//   wait S                  advance S seconds of game time
//   frames N                advance N frames
//   tap NAME                press the pointer on the centre of the active UI
//                           object NAME in one frame, release it in the next
//   press X Y / release X Y the primary button goes down / up at (X, Y)
//   move X Y                the pointer moves to (X, Y) (a drag while held)
//   screen W H              the screen becomes W x H pixels (until a restart)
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
//   remote KEY VALUE        the value the remote configuration serves from
//                           its next fetch on (restarts keep it)
//   remote-fetch            the game fetches the remote configuration now
//   review request|launch CODE
//                           how every later review request / launch ends:
//                           NoError, or the error code that fails it
//   restart [--assets DIR]  end the run as if killed; start a new one on the
//                           same data folder, with the scene data of DIR
//                           when given (relative to the script's folder)
//   dump                    print the state as one line of JSON
//   expect PATH VALUE       stop with exit code 1 unless the state at PATH
//                           (dot-separated) equals VALUE (the rest of the
//                           line, where \n, \t, \\ and \" stand for a line
//                           break, a tab, a backslash and a quote)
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
    Move,
    Screen,
    Drag,
    Type,
    Background,
    Foreground,
    Clock,
    Network,
    AdsReady,
    AdsOutcome,
    Remote,
    RemoteFetch,
    Review,
    Restart,
    Dump,
    Expect,
    ClosePopups, // the last kind: docs/scripting.md has an example of each one up to here
};

enum class AdOutcome { Watched, Closed, DisplayFailure };
enum class ReviewStep { Request, Launch };

struct Command {
    CommandKind kind;
    int line = 0;             // 1-based line in the script
    double number = 0.0;      // wait S, clock ±S, press/release/move X, drag DX
    double number2 = 0.0;     // press/release/move Y
    long long count = 0;      // frames N, drag N, screen W (number: H)
    bool flag = false;        // network on, ads ready
    AdOutcome outcome = AdOutcome::Watched;
    ReviewStep reviewStep = ReviewStep::Request;
    int reviewCode = 0;       // review CODE, as engine::ReviewErrorCode
    std::string name;         // tap/type NAME, remote KEY, expect PATH
    std::string text;         // type TEXT, remote VALUE, expect VALUE (escapes resolved), restart DIR
};

// Parses a whole script. `source` names it in messages ("FILE:LINE: ...").
// Every fault is reported: an unknown command, a missing or extra argument,
// a value of the wrong form. Nothing is skipped silently.
engine::Result<std::vector<Command>> parseScript(std::string_view text, const std::string& source);

// Resolves the escapes of an expected text: \n, \t, \\ and \". Any other
// backslash sequence, or a backslash at the end, is refused with a message.
engine::Result<std::string> unescapeText(std::string_view text);

} // namespace headless
