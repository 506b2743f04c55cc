// The bot's economy trace: muscle earned by source as the game adds it, the
// bot's play styles, and the trace's lines.
#include "headless/EconomyTrace.h"

#include "gameplay/GameManager.h"
#include "gameplay/ItemManager.h"
#include "gameplay/OfferController.h"
#include "gameplay/PlayerController.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/itemUpgrade.h"
#include "headless/Bot.h"
#include "headless/Runner.h"
#include "headless/Script.h"
#include "support/CaseName.h"
#include "support/GamePlay.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

namespace {

using headless::BotStyle;
using headless::EconomyTrace;

headless::ProgramOptions options(std::uint64_t seed = 1) { return testsupport::gameOptions(seed); }
using testsupport::play;

PlayerController& player() { return *GameManager::Instant()->player(); }

// Lets the lift in progress finish, so the next tap starts a lift of its own.
void untilIdle(headless::Runner& runner) {
    for (int i = 0; i < 600 && player().isLifting(); ++i) runner.step();
    ASSERT_FALSE(player().isLifting());
}

std::vector<nlohmann::json> lines(const std::string& text) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(EconomyTrace, CountsEachGrowthStepUnderItsSource) {
    headless::Runner runner(options());
    ASSERT_TRUE(runner.start().ok());
    std::ostringstream out;
    EconomyTrace trace(out, 1, BotStyle::All);
    trace.begin(runner);
    play(runner, "type NameInput Tess\ntap StartButton\n");
    trace.observe(runner);

    // Nobody taps: every lift is the automatic timer's (every 3 s at level 0).
    play(runner, "wait 10\n");
    ASSERT_GT(player().weight(), 0.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(trace.earned().automatic), player().weight());
    EXPECT_EQ(trace.earned().tap, 0.0);

    // One tap, one lift of the first item: 1 muscle from a tap.
    untilIdle(runner);
    play(runner, "tap LiftButton\nwait 1\n");
    EXPECT_DOUBLE_EQ(trace.earned().tap, 1.0);

    // Time away: the claim is offline muscle, and nothing else moved.
    untilIdle(runner);
    const EconomyTrace::Earned before = trace.earned();
    const float weightBefore = player().weight();
    play(runner, "background\nclock +3840\nforeground\nexpect active.OfflinePopup true\ntap OfflineClaimButton\n");
    EXPECT_GT(trace.earned().offline, 0.0);
    EXPECT_NEAR(trace.earned().offline - before.offline, player().weight() - weightBefore, 1e-4);

    // Under the x2 offer a tapped lift gives 2: 1 from the tap, 1 from the offer.
    // The app-open ad shown on the return lasts 5 s.
    play(runner, "wait 6\nclose-popups\ntap OfferX2Button\nwait 5.5\nexpect offers.isX2 true\n");
    untilIdle(runner);
    const EconomyTrace::Earned x2Before = trace.earned();
    play(runner, "tap LiftButton\nwait 1\n");
    EXPECT_DOUBLE_EQ(trace.earned().tap - x2Before.tap, 1.0);
    EXPECT_DOUBLE_EQ(trace.earned().offer - x2Before.offer, 1.0);

    // No sale happened: the sources add up to the weight.
    EXPECT_NEAR(trace.earned().total(), player().weight(), 1e-3);
}

// What the bot spent: the item costs up to the highest item and the level
// costs up to each track's level.
double spent() {
    double total = 0.0;
    ItemManager* im = ItemManager::Instant();
    for (int i = 1; i <= im->maxItemIndex(); ++i) total += im->itemDataList()[static_cast<std::size_t>(i)]->cost;
    for (const auto& row : UpgradeManager::Instant()->_upgradeButton)
        for (int l = 1; l <= row->itemLevel(); ++l) total += row->dataLevels()[static_cast<std::size_t>(l)].cost;
    return total;
}

struct StyleCase {
    BotStyle style;
    bool buysLevels;
};

class BotStyles : public ::testing::TestWithParam<StyleCase> {};

// A style without videos buys everything for money, so every unit of muscle
// the trace counted is in the money, the weight or what was bought.
TEST_P(BotStyles, EarnAllTheirMoneyFromCountedMuscle) {
    headless::Runner runner(options(4));
    ASSERT_TRUE(runner.start().ok());
    std::ostringstream trace;
    std::ostringstream log;
    {
        EconomyTrace t(trace, 4, GetParam().style);
        headless::BotOptions bot;
        bot.style = GetParam().style;
        bot.trace = &t;
        ASSERT_EQ(headless::runBot(runner, 10.0, log, bot), 0) << log.str();
        // The last lift and the money count-up end on their own.
        runner.advance(2.0);
        const double money = GameManager::Instant()->currentMoney();
        EXPECT_NEAR(t.earned().total(), money + player().weight() + spent(), 1e-4 * t.earned().total() + 0.05);
        EXPECT_EQ(t.earned().offline, 0.0);
        EXPECT_EQ(t.earned().offer, 0.0);
        EXPECT_GT(t.earned().tap, 0.0);
    }
    const auto all = lines(trace.str());
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all.front()["type"], "start");
    EXPECT_EQ(all.front()["style"], headless::botStyleName(GetParam().style));
    EXPECT_EQ(all.front()["items"].size(), ItemManager::Instant()->itemDataList().size());
    EXPECT_EQ(all.back()["type"], "end");

    int lastItem = 0;
    double lastTime = 0.0;
    bool levels = false;
    for (const auto& l : all) {
        if (l["type"] == "item") {
            EXPECT_EQ(l["index"], lastItem + 1) << "unlocks come one at a time, in order";
            EXPECT_GE(l["time"].get<double>(), lastTime);
            lastItem = l["index"];
            lastTime = l["time"];
        }
        levels = levels || l["type"] == "level";
    }
    EXPECT_EQ(lastItem, ItemManager::Instant()->maxItemIndex());
    EXPECT_GE(lastItem, 2);
    EXPECT_EQ(levels, GetParam().buysLevels);
}

INSTANTIATE_TEST_SUITE_P(WithoutVideos, BotStyles,
                         ::testing::Values(StyleCase{BotStyle::Taps, false}, StyleCase{BotStyle::Upgrades, true}), testsupport::CaseName());

TEST(EconomyTrace, AllStyleEarnsFromOffersAndTimeAway) {
    headless::Runner runner(options(2));
    ASSERT_TRUE(runner.start().ok());
    std::ostringstream trace;
    std::ostringstream log;
    EconomyTrace t(trace, 2, BotStyle::All);
    headless::BotOptions bot;
    bot.trace = &t;
    ASSERT_EQ(headless::runBot(runner, 17.0, log, bot), 0) << log.str();
    EXPECT_GT(t.earned().offer, 0.0);
    EXPECT_GT(t.earned().offline, 0.0);
    const auto all = lines(trace.str());
    const auto& end = all.back();
    EXPECT_GT(end["ads"].value("REWARDED", 0), 0);
    EXPECT_GT(end["revenueRecords"].get<long long>(), 0);
    EXPECT_NEAR(end["revenueUsd"].get<double>(), end["impressionValueUsd"].get<double>(), 1e-9)
        << "every paid impression goes to both services";
}

// Watching changes nothing: the same seed plays the same minutes with a trace.
TEST(EconomyTrace, LeavesTheRunAsItWas) {
    auto playMinutes = [](bool traced) {
        headless::Runner runner(options(3));
        EXPECT_TRUE(runner.start().ok());
        std::ostringstream trace;
        std::ostringstream log;
        EconomyTrace t(trace, 3, BotStyle::All);
        headless::BotOptions bot;
        if (traced) bot.trace = &t;
        EXPECT_EQ(headless::runBot(runner, 17.0, log, bot), 0);
        return log.str();
    };
    const std::string plain = playMinutes(false);
    EXPECT_EQ(playMinutes(true), plain);
    EXPECT_NE(plain.find("minute  17:"), std::string::npos) << plain;
}

// The player the bot is: what it sets reaches the game as a finger would.
struct Played {
    EconomyTrace::Earned earned;
    std::vector<nlohmann::json> lines;
};

Played playAs(const headless::BotPlayer& player, double minutes, std::uint64_t seed = 5) {
    headless::Runner runner(options(seed));
    EXPECT_TRUE(runner.start().ok());
    std::ostringstream trace;
    std::ostringstream log;
    Played out;
    {
        EconomyTrace t(trace, seed, BotStyle::All, player);
        headless::BotOptions bot;
        bot.player = player;
        bot.trace = &t;
        EXPECT_EQ(headless::runBot(runner, minutes, log, bot), 0) << log.str();
        out.earned = t.earned();
    }
    out.lines = lines(trace.str());
    return out;
}

std::vector<nlohmann::json> linesOf(const Played& p, const char* type) {
    std::vector<nlohmann::json> out;
    for (const auto& l : p.lines)
        if (l["type"] == type) out.push_back(l);
    return out;
}

// At the return the app-open ad covers the game; the bot waits for its end
// as a player would, so the video of the multiplied claim can play.
TEST(BotPlayer, OfflineClaimsAreMultipliedByTheirVideo) {
    for (double videos : {1.0, 0.0}) {
        SCOPED_TRACE(videos);
        headless::BotPlayer player = headless::playerFor(BotStyle::All);
        player.sessionMinutes = 1.0;
        player.awayMinutes = 64.0;
        player.videos = videos;
        const Played p = playAs(player, 3.5);
        const auto claims = linesOf(p, "offline");
        ASSERT_EQ(claims.size(), 3u) << "one claim after each of the three returns";
        for (const auto& c : claims) EXPECT_EQ(c["factor"].get<double>(), videos > 0.0 ? 3.0 : 1.0) << c;
        const auto& end = p.lines.back();
        EXPECT_GT(end["earned"]["offline"].get<double>(), 0.0);
        EXPECT_NEAR(end["offlineByVideo"].get<double>(), videos > 0.0 ? end["earned"]["offline"].get<double>() * 2 / 3 : 0.0,
                    1e-6);
        EXPECT_EQ(end["ads"].value("APPRESUME", 0), 3) << "an app-open ad at every return";
    }
}

TEST(BotPlayer, TapsAtItsRateAndNeverAtZero) {
    headless::BotPlayer tapping = headless::playerFor(BotStyle::Upgrades);
    tapping.tapRate = 2.0;
    headless::BotPlayer idle = tapping;
    idle.tapRate = 0.0;
    const Played a = playAs(tapping, 4.0), b = playAs(idle, 4.0);
    const auto& endA = a.lines.back();
    const auto& endB = b.lines.back();
    // Sales, purchases and closing pop-ups take a few of the taps.
    EXPECT_NEAR(endA["taps"].get<double>(), 2.0 * 240, 0.1 * 2.0 * 240);
    EXPECT_EQ(endB["taps"].get<long long>(), 0);
    EXPECT_EQ(b.earned.tap, 0.0);
    EXPECT_GT(b.earned.automatic, 0.0);
    // Without taps the lift-speed track carries the earnings.
    EXPECT_GT(b.earned.automatic / b.earned.total(), 0.9);
    EXPECT_LT(a.earned.automatic / a.earned.total(), 0.5);
    EXPECT_EQ(a.lines.front()["player"]["tapRate"], 2.0);
    EXPECT_EQ(b.lines.front()["player"]["text"], headless::describe(idle));
}

// The value of what was unlocked is shared out by what paid for it, and
// adds up to the costs of the unlocks.
TEST(BotPlayer, ValueOfTheUnlocksAddsUpByWhatPaid) {
    const Played p = playAs(headless::playerFor(BotStyle::All), 10.0, 2);
    double costs = 0.0, free = 0.0;
    for (const auto& l : p.lines)
        if (l["type"] == "item" || l["type"] == "level") {
            costs += l["cost"].get<double>();
            if (l["video"].get<bool>()) free += l["cost"].get<double>();
        }
    const auto& v = p.lines.back()["value"];
    EXPECT_NEAR(v["play"].get<double>() + v["video"].get<double>() + v["offline"].get<double>(), costs, 1e-6 * costs);
    EXPECT_GT(free, 0.0) << "some unlock came from a video";
    EXPECT_GE(v["video"].get<double>(), free);
    EXPECT_GT(v["play"].get<double>(), 0.0);
}

TEST(EconomyTrace, ATraceThatCannotBeWrittenIsNamed) {
    testsupport::TempDir dir("iron-idle-trace");
    headless::ProgramOptions o = options();
    o.bot = true;
    o.minutes = 0.1;
    o.botTrace = dir.file("missing-folder") / "trace.jsonl";
    headless::Runner runner(o);
    ASSERT_TRUE(runner.start().ok());
    std::ostringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    std::ostringstream out;
    const int code = headless::runBotProgram(runner, o, out);
    std::cerr.rdbuf(old);
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.str().find((dir.file("missing-folder") / "trace.jsonl").string()), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "") << "the bot does not play without its trace";
}

} // namespace
