// iron-idle: the game. Headless (scripts, the bot) until the window exists.
#include "headless/ProgramOptions.h"
#include "headless/Runner.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    headless::ProgramOptions o;
    o.dataDir = headless::defaultDataDir();
    o.assetsDir = headless::defaultAssetsDir(argc > 0 ? argv[0] : nullptr);

    CLI::App app{"Iron Idle: tap to lift, grow your muscles, sell them, buy better weights."};
    app.add_flag("--headless", o.headless, "Run without a window, with a fixed step of 1/60 s");
    app.add_option("--script", o.script, "Run the commands of FILE against the game (headless)")
        ->check(CLI::ExistingFile);
    app.add_flag("--bot", o.bot, "Let the bot play by itself (headless)");
    app.add_option("--minutes", o.minutes, "Game minutes the bot plays")->check(CLI::PositiveNumber);
    app.add_option("--data-dir", o.dataDir, "Folder of the saved game")->capture_default_str();
    app.add_option("--assets", o.assetsDir, "Folder of the scene data")->capture_default_str();
    app.add_option("--seed", o.seed, "Seed of the random source");
    app.add_flag("--memory", o.memoryStore, "Keep the saved game in memory only (nothing is written)");
    app.add_flag("--verbose", o.verbose, "Echo the game's debug log to standard error");
    app.add_flag("--reset-damaged-save", o.resetDamagedSave,
                 "When the saved game cannot be read, move it aside (its name gets a .damaged-<time> suffix) "
                 "and start a new game");
    CLI11_PARSE(app, argc, argv);

    if (o.script && o.bot) {
        std::cerr << "iron-idle: --script and --bot cannot be used together\n";
        return 2;
    }
    if (!o.headless && !o.script && !o.bot) {
        std::cout << "iron-idle: the game window is not built yet, so the headless runner plays the bundled demo "
                     "script instead (see --help).\n";
        o.headless = true;
        o.script = o.assetsDir / "demo.script";
    }
    return headless::runProgram(o);
}
