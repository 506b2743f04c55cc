// Paid impressions: what goes to the analytics service and to the revenue
// attribution, in which order, and the milestones of the impression counter.
#include "AdFixture.h"
#include "support/CaseName.h"

#include <variant>

namespace {

using engine::AdFormat;
using engine::EventParameter;
using engine::LogLevel;
using engine::StoredEvent;
using engine::StoredKind;

// Reads the shared record of sent events and revenue to check what one paid impression leaves
// behind. A test marks the current record count, shows an ad, runs frames so that its paid event
// arrives, and then looks only at the records after the mark. Interstitials and rewarded videos
// also advance a counter that sends milestone events, while banners and app-open ads do not. Order
// matters throughout, because app-open ads report to the two services in the reverse order of the
// other formats.
class AdRevenueTest : public adtest::AdFixture {
protected:
    // The records appended since `from`, as "event:NAME" / "revenue:SOURCE".
    std::vector<std::string> recordsSince(std::size_t from) const {
        // Kind and name are joined so that one vector comparison covers both and their order, for
        // example "event:Inter_complete".
        std::vector<std::string> out;
        const auto all = services.events->all();
        for (std::size_t i = from; i < all.size(); ++i)
            out.push_back(std::string(engine::storedKindName(all[i].kind)) + ":" + all[i].name);
        return out;
    }
    std::vector<StoredEvent> since(std::size_t from) const {
        auto all = services.events->all();
        // The start is clamped to the size, because an iterator beyond the end would be undefined
        // behaviour; a mark past the last record gives an empty vector.
        return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
    }
    void showInterstitial() {
        // Null callbacks are accepted, so tests interested only in the records need no requester.
        ads->ShowInterstitial(nullptr, nullptr);
        engine::runFixedFrames(engine, 2);
    }
    void showRewarded() {
        ads->ShowRewardVideo(nullptr, nullptr);
        engine::runFixedFrames(engine, 2);
    }
};

TEST_F(AdRevenueTest, EachFormatReportsInItsOwnOrder) {
    // The banner was shown at set-up: analytics, then attribution.
    EXPECT_EQ(recordsSince(0), (std::vector<std::string>{"event:paid_ad_impression_value", "revenue:local_source"}));
    EXPECT_TRUE(logged(LogLevel::Error, "Banner ad revenue paid"));

    // The mark is a count, and records are appended, so it is also the index of the first record
    // the next ad will add.
    std::size_t mark = services.events->count();
    showInterstitial();
    EXPECT_EQ(recordsSince(mark), (std::vector<std::string>{"event:paid_ad_impression_value", "revenue:local_source",
                                                            "event:Inter_complete"}));
    EXPECT_TRUE(logged(LogLevel::Info, "Interstitial revenue paid"));

    mark = services.events->count();
    showRewarded();
    EXPECT_EQ(recordsSince(mark), (std::vector<std::string>{"event:paid_ad_impression_value", "revenue:local_source",
                                                            "event:reward_complete"}));

    mark = services.events->count();
    // Goes through the notifier service rather than calling the manager, so the subscription to
    // app state changes is exercised as well.
    engine.services().get<engine::AppStateNotifier>()->report(engine::AppState::Foreground);
    engine::runFixedFrames(engine, 2);
    // Attribution comes first here, and no completion event follows as it does for the two formats
    // above.
    EXPECT_EQ(recordsSince(mark), (std::vector<std::string>{"revenue:local_source", "event:paid_ad_impression_value"}));
}

TEST_F(AdRevenueTest, MediatedImpressionsCarryTheSixParametersInOrder) {
    // Revenue and network name must be set before the show, since the paid event raised during it
    // carries them.
    services.ads->setRevenue(AdFormat::Interstitial, 0.0123);
    services.ads->setNetworkName("SomeNetwork");
    const std::size_t mark = services.events->count();
    showInterstitial();
    const auto records = since(mark);
    // Stops the test before indexing too short a vector. At least two rather than exactly two,
    // because "Inter_complete" follows as a third record.
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[0].parameters, (std::vector<EventParameter>{
                                         {"ad_platform", std::string("LocalMediation")},
                                         {"ad_source", std::string("SomeNetwork")},
                                         {"ad_unit_name", adtest::INTER_UNIT},
                                         {"ad_format", std::string("INTER")},
                                         {"value", 0.0123},
                                         {"currency", std::string("USD")},
                                     }));
    EXPECT_EQ(records[1].kind, StoredKind::Revenue);
    // The attribution record has its own keys, "revenue" and "network" where analytics has "value"
    // and "ad_source", and it keeps the placement even when that is empty.
    EXPECT_EQ(records[1].parameters, (std::vector<EventParameter>{
                                         {"revenue", 0.0123},
                                         {"currency", std::string("USD")},
                                         {"network", std::string("SomeNetwork")},
                                         {"ad_unit", adtest::INTER_UNIT},
                                         {"placement", std::string("")},
                                     }));
}

// Micros are millionths of a currency unit. The expected value is the nearest float, written out
// as a double: 1500 gives 0.001500000013038516 and not 0.0015, while 250000 gives exactly 0.25.
// The value 16777217 is 2^24 + 1, which a float cannot hold, so it becomes 16777216 before the
// division and ends as 16.7772159576416. Dividing in double would break these exact comparisons.
struct AppOpenValueCase {
    std::int64_t micros;
    const char* currency;
    double reported;
};

class AppOpenRevenueTest : public AdRevenueTest, public ::testing::WithParamInterface<AppOpenValueCase> {};

TEST_P(AppOpenRevenueTest, ValuesAreNarrowedToFloatDividedThenWidened) {
    const AppOpenValueCase c = GetParam();
    services.ads->setAppOpenValue(c.micros, c.currency);
    const std::size_t mark = services.events->count();
    ads->OnAppStateChanged(engine::AppState::Foreground);
    engine::runFixedFrames(engine, 2);
    const auto records = since(mark);
    // Exactly two, as an app-open ad adds no completion event; asserted because both records are
    // indexed below.
    ASSERT_EQ(records.size(), 2u);

    EXPECT_EQ(records[0].kind, StoredKind::Revenue);
    EXPECT_EQ(records[0].name, "local_source");
    EXPECT_EQ(records[0].parameters,
              (std::vector<EventParameter>{{"revenue", c.reported},
                                           {"currency", std::string("USD")},
                                           {"network", std::string("LocalAppOpen")}}));
    EXPECT_EQ(records[1].parameters, (std::vector<EventParameter>{{"ad_platform", std::string("LocalAppOpen")},
                                                                  {"ad_format", std::string("APPRESUME")},
                                                                  {"value", c.reported},
                                                                  {"currency", std::string("USD")}}));
    // The log line prints the amount as whole micros, before any conversion, so 16777217 appears
    // there with all its digits.
    EXPECT_TRUE(logged(LogLevel::Info, "Received paid event. (currency: " + std::string(c.currency) +
                                           ", value: " + std::to_string(c.micros)));
}

INSTANTIATE_TEST_SUITE_P(, AppOpenRevenueTest,
                         ::testing::Values(AppOpenValueCase{1500, "USD", 0.001500000013038516},
                                           AppOpenValueCase{250000, "USD", 0.25},
                                           AppOpenValueCase{16777217, "USD", 16.7772159576416},
                                           AppOpenValueCase{1500, "EUR", 0.001500000013038516}), testsupport::CaseName());

TEST_F(AdRevenueTest, AFailingServiceInAnAppOpenReportIsCaughtAndLogged) {
    // Both services are made to fail, so each half of the report has to survive on its own.
    services.attribution->setFailSends(true);
    services.analytics->setFailSends(true);
    ads->OnAppStateChanged(engine::AppState::Foreground);
    engine::runFixedFrames(engine, 2);
    const auto lines = log->lines();
    const auto errors = std::count_if(lines.begin(), lines.end(), [](const engine::LogLine& l) {
        return l.level == LogLevel::Error && l.text == "Error on app resume leave!";
    });
    // One line per failing service. Two lines show that the first failure does not keep the second
    // service from being tried.
    EXPECT_EQ(errors, 2);
    EXPECT_FALSE(ads->isShowingAd) << "the ad closed normally";
}

// The counter runs from 1 to 7 and then returns to 0. Impression 5 sends the first milestone and
// impression 7 the second; the next cycle starts at impression 8, so its milestones fall on 12 and
// 14.
TEST_F(AdRevenueTest, MilestonesComeAtTheFifthAndSeventhPaidImpressionAndTheCycleRestarts) {
    // Which milestone, if any, each of 14 paid impressions sends.
    std::vector<std::string> milestones;
    for (int i = 1; i <= 14; ++i) {
        // The totals before the show are kept, so that each round detects only the events it
        // caused itself.
        const int fives = countOf("user_view_ads_5"), sevens = countOf("user_view_ads_7");
        // Alternating formats proves that both feed the same counter. In the first cycle the
        // milestones fall on interstitials (5 and 7), in the second on rewarded videos (12 and
        // 14).
        if (i % 2)
            showInterstitial();
        else
            showRewarded();
        std::string sent;
        // Both checks append to the same text, so an impression that sent both milestones would
        // show up as "57" instead of hiding one.
        if (countOf("user_view_ads_5") > fives) sent += "5";
        if (countOf("user_view_ads_7") > sevens) sent += "7";
        milestones.push_back(sent);
    }
    EXPECT_EQ(milestones,
              (std::vector<std::string>{"", "", "", "", "5", "", "7", "", "", "", "", "5", "", "7"}));
    // The 14th impression closes the second cycle, so the counter is back at zero and not at 14.
    // The seven odd rounds were the interstitials.
    EXPECT_EQ(ads->countWatchAd(), 0);
    EXPECT_EQ(countOf("Inter_complete"), 7) << "one per paid interstitial";
}

TEST_F(AdRevenueTest, BannerAndAppOpenImpressionsLeaveTheCounterAlone) {
    const int before = ads->countWatchAd();
    // The general handler is given a banner unit too, so an impression reported there is not
    // counted merely because it was paid.
    ads->OnAdRevenuePaidEvent(adtest::BANNER_UNIT, engine::AdInfo{adtest::BANNER_UNIT, "BANNER", "N", "", 0.001});
    ads->OnBannerAdRevenuePaidEvent(adtest::BANNER_UNIT, engine::AdInfo{adtest::BANNER_UNIT, "BANNER", "N", "", 0.001});
    ads->OnAppStateChanged(engine::AppState::Foreground);
    engine::runFixedFrames(engine, 2);
    EXPECT_EQ(ads->countWatchAd(), before);
}

} // namespace
