// The local outside services themselves: the vendor settings file, the
// event store on disk, the remote configuration file and the service queue.
#include "platform/services/EventStore.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/ServiceQueue.h"
#include "platform/services/ServiceSettings.h"
#include "platform/Preferences.h"
#include "support/CaseName.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

using engine::EventParameter;
using engine::StoredEvent;
using engine::StoredKind;

// Reads IRON_SOURCE_DIR and falls back to the working directory, so without the variable the test
// on the shipped file passes only when started from the source root.
std::filesystem::path sourceDir() {
    const char* dir = std::getenv("IRON_SOURCE_DIR");
    return std::filesystem::path(dir ? dir : ".");
}

// Binary mode keeps the bytes as given on every platform. The stream closes on return, so the text
// is on disk before the caller opens the file again.
void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// ---- Vendor settings -----------------------------------------------------------

const std::string GOOD_KEY(86, 'a');

// A complete document that passes every check. The tests below change one setting at a time in a
// fresh copy, so a refusal can only come from that setting.
nlohmann::json goodSettings() {
    return {{"MediationSdkKey", GOOD_KEY},
            {"BannerAdUnitId", "0123456789abcdef"},
            {"InterstitialAdUnitId", "fedcba9876543210"},
            {"RewardedAdUnitId", "00112233445566ff"},
            {"AD_UNIT_ID", "local-open-1234567890123456/1234567890"},
            {"MediationPlatformName", "LocalMediation"},
            {"AppOpenNetworkName", "LocalAppOpen"},
            {"AttributionSource", "local_source"}};
}

TEST(ServiceSettingsTest, TheShippedSettingsFileIsValid) {
    auto settings = engine::loadServiceSettings(sourceDir() / "assets" / "services.json");
    // The streamed message is evaluated only when the assertion fails, which is why error() may be
    // asked for here even though a good result holds no error.
    ASSERT_TRUE(settings) << settings.error().message;
    EXPECT_EQ(settings->MediationSdkKey.size(), 86u);
}

// Parses text directly, with no file on disk. The second argument is only the name that messages
// begin with.
TEST(ServiceSettingsTest, AWellFormedFileGivesEverySetting) {
    auto settings = engine::parseServiceSettings(goodSettings().dump(), "services.json");
    ASSERT_TRUE(settings) << settings.error().message;
    EXPECT_EQ(settings->RewardedAdUnitId, "00112233445566ff");
    EXPECT_EQ(settings->AD_UNIT_ID, "local-open-1234567890123456/1234567890");
    EXPECT_EQ(settings->attributionSource, "local_source");
}

// One broken setting and the message it must give. The name becomes part of the test's name
// through CaseName, so it has to be unique within the list.
struct BadSetting {
    const char* name;
    const char* setting;
    nlohmann::json value; // null: the setting is left out
    // The text after the file name. The test puts "assets/services.json: " in front of it.
    const char* message;
};

class MalformedSettingTest : public ::testing::TestWithParam<BadSetting> {};

TEST_P(MalformedSettingTest, StopsWithAMessageNamingTheFileAndTheSetting) {
    const BadSetting c = GetParam();
    nlohmann::json doc = goodSettings();
    // A nullptr in the table becomes a JSON null, which here means erasing the setting and not
    // storing a null in it.
    if (c.value.is_null())
        doc.erase(c.setting);
    else
        doc[c.setting] = c.value;
    auto settings = engine::parseServiceSettings(doc.dump(), "assets/services.json");
    ASSERT_FALSE(settings);
    // Compares the whole message, so any change of wording in the parser has to be made in the
    // table below as well.
    EXPECT_EQ(settings.error().message, std::string("assets/services.json: ") + c.message);
}

// The rows sit just beside the limits: 85 characters where 86 are needed, 86 with one of them a
// dot, 17 hexadecimal digits in place of 16, and 9 closing digits in place of 10. The number 12
// checks the type before the form. The empty first argument gives the suite no prefix, so a case
// is listed simply under MalformedSettingTest.
INSTANTIATE_TEST_SUITE_P(
    , MalformedSettingTest,
    ::testing::Values(
        BadSetting{"KeyTooShort", "MediationSdkKey", std::string(85, 'a'),
                   "setting \"MediationSdkKey\" must be 86 characters of letters, digits, \"-\" and \"_\" (it has 85 characters)"},
        BadSetting{"KeyWithADot", "MediationSdkKey", std::string(85, 'a') + ".",
                   "setting \"MediationSdkKey\" must be 86 characters of letters, digits, \"-\" and \"_\" (it has 86 "
                   "characters, some of another kind)"},
        BadSetting{"KeyMissing", "MediationSdkKey", nullptr, "setting \"MediationSdkKey\" is missing"},
        BadSetting{"UnitUpperCase", "BannerAdUnitId", "0123456789ABCDEF",
                   "setting \"BannerAdUnitId\" must be 16 lower-case hexadecimal digits, not \"0123456789ABCDEF\""},
        BadSetting{"UnitTooLong", "RewardedAdUnitId", "0123456789abcdef0",
                   "setting \"RewardedAdUnitId\" must be 16 lower-case hexadecimal digits, not \"0123456789abcdef0\""},
        BadSetting{"UnitNotText", "InterstitialAdUnitId", 12, "setting \"InterstitialAdUnitId\" must be a text"},
        BadSetting{"AppOpenWrongPrefix", "AD_UNIT_ID", "local-opem-1234567890123456/1234567890",
                   "setting \"AD_UNIT_ID\" must be \"local-open-\", 16 digits, \"/\" and 10 digits, not "
                   "\"local-opem-1234567890123456/1234567890\""},
        BadSetting{"AppOpenNoSlash", "AD_UNIT_ID", "local-open-1234567890123456-1234567890",
                   "setting \"AD_UNIT_ID\" must be \"local-open-\", 16 digits, \"/\" and 10 digits, not "
                   "\"local-open-1234567890123456-1234567890\""},
        BadSetting{"AppOpenShortUnit", "AD_UNIT_ID", "local-open-1234567890123456/123456789",
                   "setting \"AD_UNIT_ID\" must be \"local-open-\", 16 digits, \"/\" and 10 digits, not "
                   "\"local-open-1234567890123456/123456789\""},
        BadSetting{"EmptySource", "AttributionSource", "", "setting \"AttributionSource\" must not be empty"}),
    testsupport::CaseName());

TEST(ServiceSettingsTest, NoMessageRepeatsTheKey) {
    nlohmann::json doc = goodSettings();
    // 80 letters and the 6 of "secret" make 86, and the "!" added below makes 87, so the key is
    // refused and a message has to be written about it.
    const std::string secret = std::string(80, 'S') + "secret";
    doc["MediationSdkKey"] = secret + "!";
    auto settings = engine::parseServiceSettings(doc.dump(), "services.json");
    ASSERT_FALSE(settings);
    // Searching for the tail of the key also catches a message that quotes only the end of it.
    EXPECT_EQ(settings.error().message.find("secret"), std::string::npos);
}

TEST(ServiceSettingsTest, AnUnreadableOrMalformedFileIsReported) {
    testsupport::TempDir dir;
    // Nothing has written none.json, so this takes the path of a file that cannot be opened, while
    // bad.json below opens but breaks off after a colon.
    auto missing = engine::loadServiceSettings(dir.file("none.json"));
    ASSERT_FALSE(missing);
    // Looks for the file name and the reason within the message, because the directory in front of
    // them belongs to the temporary directory.
    EXPECT_NE(missing.error().message.find("none.json: cannot be read"), std::string::npos);
    writeFile(dir.file("bad.json"), "{\"MediationSdkKey\": ");
    auto bad = engine::loadServiceSettings(dir.file("bad.json"));
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().message.find("bad.json: is not valid JSON"), std::string::npos);
}

// ---- Event store on disk ----------------------------------------------------------

StoredEvent paidEvent(double timeMs) {
    StoredEvent e;
    e.timeMs = timeMs;
    e.kind = StoredKind::Event;
    e.name = "paid_ad_impression_value";
    // Chosen to be hard to store: a plain text, a number that needs nearly all the digits of a
    // double, and a text with both kinds of quotes, which would break a statement or a JSON text
    // built without escaping.
    e.parameters = {{"ad_format", std::string("INTER")}, {"value", 0.001500000013038516}, {"quote", std::string("it's \"x\"")}};
    return e;
}

TEST(SqliteEventStoreTest, RecordsSurviveReopeningWithTheirTypedParameters) {
    testsupport::TempDir dir;
    const auto file = dir.file("events.db");
    {
        // This store lives in its own block, so it is closed before the file is opened again and
        // the records below must come from the disk.
        auto store = engine::SqliteEventStore::open(file);
        ASSERT_TRUE(store) << store.error().message;
        EXPECT_TRUE((*store)->append(paidEvent(1000.5)));
        StoredEvent revenue;
        revenue.kind = StoredKind::Revenue;
        revenue.name = "local_source";
        revenue.parameters = {{"revenue", 0.25}, {"currency", std::string("USD")}};
        EXPECT_TRUE((*store)->append(revenue));
    }
    auto store = engine::SqliteEventStore::open(file);
    ASSERT_TRUE(store) << store.error().message;
    const auto all = (*store)->all();
    ASSERT_EQ(all.size(), 2u);
    // Ids start at 1 and follow the order of appending.
    EXPECT_EQ(all[0].id, 1);
    EXPECT_EQ(all[0].timeMs, 1000.5);
    // The time is not among the parameters, so paidEvent(0) gives the same list as the event
    // appended at 1000.5. The comparison is exact, covering order, types and every bit of the
    // number.
    EXPECT_EQ(all[0].parameters, paidEvent(0).parameters);
    EXPECT_EQ(all[1].kind, StoredKind::Revenue);
    EXPECT_EQ(all[1].parameters, (std::vector<EventParameter>{{"revenue", 0.25}, {"currency", std::string("USD")}}));
    EXPECT_EQ((*store)->count(), 2u);
}

// Tries two wrong files: one that is no database at all, and one that is a valid database made by
// the preference store.
TEST(SqliteEventStoreTest, AFileThatIsNotAnEventStoreIsReportedAndLeftAlone) {
    testsupport::TempDir dir;
    const auto text = dir.file("notes.db");
    writeFile(text, "these are not events, just text long enough to be a page of something");
    auto fromText = engine::SqliteEventStore::open(text);
    ASSERT_FALSE(fromText);
    EXPECT_NE(fromText.error().message.find("notes.db"), std::string::npos);

    const auto prefsFile = dir.file("prefs.db");
    {
        // The block closes the preference store before the event store tries the same file, so the
        // refusal is about the contents and not about a lock.
        auto prefs = engine::SqlitePreferenceStore::open(prefsFile);
        ASSERT_TRUE(prefs) << prefs.error().message;
        (*prefs)->setInt("MONEY", 5);
    }
    auto fromPrefs = engine::SqliteEventStore::open(prefsFile);
    ASSERT_FALSE(fromPrefs);
    EXPECT_NE(fromPrefs.error().message.find("another kind of database"), std::string::npos);
    // Opening the file once more as preferences and finding the 5 shows that the refused open
    // changed nothing the preference store relies on.
    auto prefs = engine::SqlitePreferenceStore::open(prefsFile);
    ASSERT_TRUE(prefs) << "the preference file is still readable: " << prefs.error().message;
    EXPECT_EQ((*prefs)->getInt("MONEY"), 5);
}

// The event store on a disk that fills up: an append refused for want of
// room empties the log into the database and is made after all, as long as
// the records of the window fit; a store that cannot even be made on it says
// the disk is full and leaves nothing behind.
TEST(SqliteEventStoreTest, AFullDiskWithRoomForTheRecordsKeepsAppending) {
    testsupport::TempDir dir;
    const auto file = dir.file("events.db");
    {
        // With no room at all, the first write that would lengthen a file is refused, so the store
        // cannot lay down its tables.
        testsupport::SmallDisk disk(0);
        auto refused = engine::SqliteEventStore::open(file);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().message.find(file.string()), std::string::npos) << refused.error().message;
        EXPECT_NE(refused.error().message.find("the disk is full"), std::string::npos) << refused.error().message;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "a refused start leaves files behind";
    }
    engine::EventWindow window;
    // A small window makes old records give way early: the store holds at most 20 however many are
    // appended.
    window.maxRecords = 20;
    {
        // A store that has been played: its window full, in the database.
        auto store = engine::SqliteEventStore::open(file, window);
        ASSERT_TRUE(store) << store.error().message;
        for (int i = 0; i < 20; ++i) ASSERT_TRUE((*store)->append(paidEvent(i)));
    }
    // The room is the size of the closed database plus 40 * 1024 = 40960 bytes, shared by the
    // database and its log. The disk is declared outside the next block so that it outlives the
    // store opened on it.
    testsupport::SmallDisk disk(static_cast<std::int64_t>(std::filesystem::file_size(file)) + 40 * 1024);
    {
        auto store = engine::SqliteEventStore::open(file, window);
        ASSERT_TRUE(store) << store.error().message;
        int appended = 0;
        // Counts the appends that reported success, so a single false leaves the sum under 300.
        for (int i = 0; i < 300; ++i) appended += (*store)->append(paidEvent(1000.0 + i)) ? 1 : 0;
        // Refusals must have happened underneath while every append still succeeded. Without this
        // check the test would also pass on a disk that had room for everything.
        EXPECT_GT(disk.refusedWrites(), 0) << "the disk never filled: the test shows nothing";
        EXPECT_EQ(appended, 300);
        // 20 + 300 = 320 records were appended over both runs, and the window keeps 20 of them.
        EXPECT_EQ((*store)->count(), 20u);
    }
}

// ---- Remote configuration file --------------------------------------------------

class LocalRemoteConfigTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    // Shared with the configuration under test, which reports the end of a fetch through it.
    // Nothing arrives until the test drains it.
    std::shared_ptr<engine::ServiceQueue> queue = std::make_shared<engine::ServiceQueue>();
    // The clock handed to each configuration reads this member, and it stands still, so a fetch
    // time can be compared exactly.
    engine::WallTime now{std::chrono::seconds{1'767'225'600}};

    // Takes one fetch from start to end. The wait must come before the drain: it lets the work
    // finish and post its completion, and the drain then delivers it. Drained first, the queue
    // could still be empty and the task would stay open. The task ends for a failed fetch too, so
    // callers check how it ended.
    std::shared_ptr<engine::ServiceTask> fetchAndSettle(engine::LocalRemoteConfig& config) {
        auto task = config.fetchAsync(std::chrono::seconds{0});
        EXPECT_FALSE(task->isCompleted()) << "a fetch never ends within the call";
        config.waitForFetches();
        queue->drain(0.0);
        EXPECT_TRUE(task->isCompleted());
        return task;
    }
};

TEST_F(LocalRemoteConfigTest, ServesTheFileAsTextAndNumbersAfterActivation) {
    // One value of each kind: a number, a number written as text, a fraction and a boolean.
    writeFile(dir.file("remote.json"), R"({"Time_Inter": 45, "test": "30", "ratio": 0.5, "flag": true})");
    engine::LocalRemoteConfig config(dir.file("remote.json"), queue, [this] { return now; });
    auto task = fetchAndSettle(config);
    EXPECT_TRUE(task->isCompletedSuccessfully());
    EXPECT_EQ(config.info().lastFetchStatus, engine::LastFetchStatus::Success);
    EXPECT_EQ(config.info().fetchTime, now);
    EXPECT_EQ(config.getValue("Time_Inter").doubleValue(), 0.0) << "nothing is active before the activation";
    // The values are read straight after this call with no drain between, so activation has to
    // take effect within the call.
    config.activateAsync();
    EXPECT_EQ(config.getValue("Time_Inter").doubleValue(), 45.0);
    EXPECT_EQ(config.getValue("test").stringValue(), "30");
    EXPECT_EQ(config.getValue("ratio").doubleValue(), 0.5);
    EXPECT_EQ(config.getValue("flag").stringValue(), "true");
    // A boolean is kept as the text "true", which is no number and so reads as 0.0.
    EXPECT_EQ(config.getValue("flag").doubleValue(), 0.0);
    EXPECT_EQ(config.getValue("missing").stringValue(), "");
}

TEST_F(LocalRemoteConfigTest, AServedValueTakesThePlaceOfTheFilesValue) {
    writeFile(dir.file("remote.json"), R"({"Time_Inter": 45})");
    engine::LocalRemoteConfig config(dir.file("remote.json"), queue, [this] { return now; });
    // Set before the fetch, so the fetch has both 45 from the file and 60 from here to choose
    // from, and the served one wins.
    config.serve("Time_Inter", "60");
    fetchAndSettle(config);
    config.activateAsync();
    EXPECT_EQ(config.getValue("Time_Inter").doubleValue(), 60.0);
}

TEST_F(LocalRemoteConfigTest, AMalformedFileEndsTheFetchAsAnError) {
    // This is valid JSON but an array, so the failure comes from the check of its shape and not
    // from the JSON parser.
    writeFile(dir.file("remote.json"), R"([1, 2])");
    engine::LocalRemoteConfig config(dir.file("remote.json"), queue, [this] { return now; });
    auto task = fetchAndSettle(config);
    EXPECT_TRUE(task->isFaulted());
    EXPECT_EQ(config.info().lastFetchStatus, engine::LastFetchStatus::Failure);
    EXPECT_EQ(config.info().lastFetchFailureReason, engine::FetchFailureReason::Error);
    EXPECT_NE(config.lastFileError().find("remote.json: must be a JSON object"), std::string::npos);
}

// Follows five tasks through two drains to pin down the order and which of them wait.
TEST(ServiceQueueTest, DueTasksRunInTimeThenPostingOrderAndWorkersWaitForTheNextDrain) {
    engine::ServiceQueue queue;
    std::vector<std::string> ran;
    // Posted before all the others but due at 2.0, so the first drain, at 1.0, passes it over.
    queue.postAt(2.0, [&] { ran.push_back("later"); });
    queue.post([&] {
        ran.push_back("first");
        // Posted from the draining thread while the drain runs, so it still runs in that drain,
        // after "second", which was queued before it.
        queue.post([&] { ran.push_back("chained"); });
        // The join makes sure the worker has posted before this task returns. Its task is
        // therefore in the queue well before the first drain ends and still has to wait for the
        // next one.
        std::thread([&] { queue.post([&] { ran.push_back("from a worker"); }); }).join();
    });
    queue.post([&] { ran.push_back("second"); });
    queue.drain(1.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "chained"}));
    // A time equal to the drain's counts as due, so "later" runs now. The worker's task goes ahead
    // of it although it was posted afterwards, because due time counts before posting order.
    queue.drain(2.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "chained", "from a worker", "later"}));
    EXPECT_EQ(queue.pendingCount(), 0u);
}

} // namespace

namespace {

TEST(LocalAdNetworkTest, EveryInitialisationIsAnsweredSoAReloadedSceneSetsUpAgain) {
    auto queue = std::make_shared<engine::ServiceQueue>();
    engine::LocalAdNetwork network(queue, [] { return 0.0; }, [] { return true; });
    int answers = 0;
    // Subscribed before the first initialize, and the handler stays subscribed for the second, so
    // each answer adds one.
    network.initialized.subscribe([&] { ++answers; });
    network.initialize();
    queue->drain(0.0);
    network.initialize();
    queue->drain(0.0);
    EXPECT_EQ(answers, 2);
}

TEST(LocalAdNetworkTest, OfflineNothingIsReadyAndLoadsFailWithANetworkError) {
    auto queue = std::make_shared<engine::ServiceQueue>();
    bool online = true;
    // The network asks this function for the connection and it reads the local by reference, so
    // changing `online` takes effect at the next question.
    engine::LocalAdNetwork network(queue, [] { return 0.0; }, [&] { return online; });
    std::vector<std::string> failures;
    network.rewardedEvents.loadFailed.subscribe(
        [&](const std::string&, const engine::AdErrorInfo& e) { failures.push_back(engine::adErrorCodeName(e.code)); });
    network.loadRewardedAd("unit");
    queue->drain(0.0);
    ASSERT_TRUE(network.isRewardedAdReady("unit"));
    online = false;
    // Readiness depends on the connection as well as on a loaded ad, so the same ad stops being
    // ready without being lost.
    EXPECT_FALSE(network.isRewardedAdReady("unit"));
    network.loadRewardedAd("unit");
    queue->drain(0.0);
    // Exactly one entry: the load made online reported no failure, and the one made offline failed
    // even though an ad was already loaded.
    EXPECT_EQ(failures, std::vector<std::string>{"NetworkError"});
    online = true;
    EXPECT_TRUE(network.isRewardedAdReady("unit")) << "the ad loaded earlier is still there";
}

} // namespace
