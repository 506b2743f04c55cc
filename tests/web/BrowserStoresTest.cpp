// The browser backends of the saves, over an in-memory stand-in for the
// browser's local storage: what one page load writes, the next one reads.
#include "frontend/web/portable/BrowserEventStore.h"
#include "frontend/web/portable/BrowserPreferenceStore.h"
#include "core/SavedProgress.h"
#include "platform/Log.h"
#include "screens/SettingsController.h"

#include "support/SaveKeys.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::PrefValue;
using web::BrowserEventStore;
using web::BrowserPreferenceStore;
using web::MemoryKeyValueStorage;

// Null after a failed open: the failure is recorded, but the caller goes on, so it must not
// dereference the result unless the open worked. No value check is passed here, so only the form
// of the entries is judged. Each call builds a new store over the same storage, which is how these
// tests stand for a page reload.
std::unique_ptr<BrowserPreferenceStore> openPrefs(const std::shared_ptr<MemoryKeyValueStorage>& storage) {
    auto store = BrowserPreferenceStore::open(storage);
    EXPECT_TRUE(store.ok()) << (store ? "" : store.error().message);
    return store ? std::move(*store) : nullptr;
}

// Same contract as openPrefs, for the event records: a failed open is recorded and comes back as
// null.
std::unique_ptr<BrowserEventStore> openEvents(const std::shared_ptr<MemoryKeyValueStorage>& storage) {
    auto store = BrowserEventStore::open(storage);
    EXPECT_TRUE(store.ok()) << (store ? "" : store.error().message);
    return store ? std::move(*store) : nullptr;
}

TEST(BrowserPreferenceStore, EveryValueReadsBackAfterAReload) {
    // The smallest positive float. A text form with a fixed number of decimals would bring it back
    // as 0.
    const float tiny = std::numeric_limits<float>::denorm_min();
    // Values picked for what a text format tends to lose: the ends of the int and float ranges,
    // 1/3 with its full precision, an infinity, for which JSON has no number, and a text with
    // quotes, a line break and a non-ASCII letter. The empty text must still count as a present
    // key.
    const std::vector<std::pair<std::string, PrefValue>> cases = {
        {"MONEY_INT", 123456789},
        {"NEGATIVE", std::numeric_limits<int>::min()},
        {"MONEY", 1234.5678f},
        {"THIRD", 1.0f / 3.0f},
        {"TINY", tiny},
        {"HUGE", std::numeric_limits<float>::max()},
        {"INFINITE", std::numeric_limits<float>::infinity()},
        {"NAME", std::string("Zoë \"the\" lifter\n")},
        {"EMPTY", std::string()},
    };
    auto storage = std::make_shared<MemoryKeyValueStorage>();
    {
        // This store is destroyed at the end of the block, so what the second one returns can only
        // have come from the storage.
        auto prefs = openPrefs(storage);
        // `key` is a structured binding, which not every compiler lets a lambda capture by
        // reference, so it is copied into `k`.
        for (const auto& [key, value] : cases)
            std::visit([&, k = key](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // The setter follows the exact type the variant holds, so an int is never written
                // as a float by conversion.
                if constexpr (std::is_same_v<V, int>) prefs->setInt(k, v);
                else if constexpr (std::is_same_v<V, float>) prefs->setFloat(k, v);
                else prefs->setString(k, v);
            }, value);
    }
    auto reloaded = openPrefs(storage);
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(reloaded->hasKey(key));
        // Comparing the variants compares the held type first and then the value, without
        // tolerance: an int that came back as an equal float would fail here.
        EXPECT_EQ(reloaded->all().at(key), value);
    }
}

TEST(BrowserPreferenceStore, NanReadsBackAsNan) {
    auto storage = std::make_shared<MemoryKeyValueStorage>();
    // NaN is unequal to itself, so it could not be a row of the table above. The store is a
    // temporary, gone at the end of this statement.
    openPrefs(storage)->setFloat("F", std::numeric_limits<float>::quiet_NaN());
    // The default is 1, so a lost entry cannot pass for a NaN.
    EXPECT_TRUE(std::isnan(openPrefs(storage)->getFloat("F", 1.0f)));
}

TEST(BrowserPreferenceStore, AValueReadAsAnotherTypeReadsAsTheDefault) {
    auto storage = std::make_shared<MemoryKeyValueStorage>();
    auto prefs = openPrefs(storage);
    prefs->setInt("I", 5);
    prefs->setString("S", "7");
    // Nothing is converted: the int 5 does not become 5.0, nor the text "7" the number 7. Each
    // default differs from the stored value, so the two can be told apart.
    EXPECT_EQ(prefs->getFloat("I", -1.0f), -1.0f);
    EXPECT_EQ(prefs->getString("I", "d"), "d");
    EXPECT_EQ(prefs->getInt("S", -1), -1);
    EXPECT_EQ(prefs->getInt("MISSING", 9), 9);
    // The last write decides the type.
    prefs->setFloat("I", 2.5f);
    // Read through a new store, so the float has replaced the int in the storage too. An entry
    // holding both members would count as damaged and stop the open.
    EXPECT_EQ(openPrefs(storage)->getFloat("I"), 2.5f);
}

TEST(BrowserPreferenceStore, EachWriteIsInTheStorageAtOnce) {
    auto storage = std::make_shared<MemoryKeyValueStorage>();
    auto prefs = openPrefs(storage);
    prefs->setInt("LEVEL", 3);
    // Looked up while the store is still open and with no save call in between. The literal also
    // pins the stored format, a prefixed key and an object with one member, which saves already
    // written depend on.
    EXPECT_EQ(storage->values().at("iron-idle.pref.LEVEL"), R"({"int":3})");
}

TEST(BrowserPreferenceStore, EntriesOfOtherPrefixesAreNotPartOfTheSave) {
    auto storage = std::make_shared<MemoryKeyValueStorage>();
    // Neither a preference nor valid JSON: if the store parsed entries outside its own prefix,
    // opening would fail.
    storage->set("iron-idle.event.1", "whatever");
    storage->set("other-site-key", "{}");
    EXPECT_TRUE(openPrefs(storage)->all().empty());
}

TEST(BrowserPreferenceStore, ADamagedEntryStopsOpeningAndIsLeftAsItIs) {
    // Each text breaks one rule: not JSON, a fraction for an int, an int beyond 2147483647, a text
    // or number under the wrong member, two members, an array, no member, an unknown member.
    const std::vector<std::string> damaged = {
        "not json", R"({"int":1.5})", R"({"int":99999999999})", R"({"float":"big"})", R"({"string":3})",
        R"({"int":1,"float":2})", R"([1])", R"({})", R"({"bool":true})",
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        auto storage = std::make_shared<MemoryKeyValueStorage>();
        // A good entry beside the bad one: a single damaged entry is enough to refuse the whole
        // save, rather than open it with a value missing.
        storage->set("iron-idle.pref.MONEY", R"({"float":10})");
        storage->set("iron-idle.pref.Earn", text);
        const auto before = storage->values();
        auto store = BrowserPreferenceStore::open(storage);
        ASSERT_FALSE(store.ok());
        EXPECT_NE(store.error().message.find("\"iron-idle.pref.Earn\""), std::string::npos) << store.error().message;
        // The whole map is compared, so neither the bad entry nor the good one may be removed or
        // rewritten by the failed open.
        EXPECT_EQ(storage->values(), before);
    }
}

TEST(BrowserPreferenceStore, ARefusedWriteIsCountedAndStillReadUntilTheReload) {
    auto storage = std::make_shared<MemoryKeyValueStorage>();
    auto prefs = openPrefs(storage);
    prefs->setInt("KEPT", 1);
    storage->refuseWrites(true);
    prefs->setInt("LOST", 2);
    EXPECT_EQ(prefs->refusedWrites(), 1);
    // The value stays in the store's memory, so play goes on with it although the storage has no
    // copy.
    EXPECT_EQ(prefs->getInt("LOST"), 2);
    storage->refuseWrites(false);
    // Lifting the refusal stores nothing by itself. No retry is made here, so the new store finds
    // KEPT and not LOST.
    auto reloaded = openPrefs(storage);
    EXPECT_EQ(reloaded->getInt("KEPT"), 1);
    EXPECT_FALSE(reloaded->hasKey("LOST"));
}

TEST(KeyValueStorage, MovingEntriesAsideTakesOnlyThatPrefix) {
    MemoryKeyValueStorage storage;
    storage.set("iron-idle.pref.A", "1");
    storage.set("iron-idle.pref.B", "2");
    storage.set("iron-idle.event.1", "3");
    // The result is the number of entries moved. Only the prefix is exchanged and the rest of the
    // key stays: "iron-idle.pref.A" becomes "iron-idle.damaged-7.pref.A".
    EXPECT_EQ(web::moveEntries(storage, "iron-idle.pref.", "iron-idle.damaged-7.pref."), 2);
    const std::map<std::string, std::string> expected = {
        {"iron-idle.damaged-7.pref.A", "1"}, {"iron-idle.damaged-7.pref.B", "2"}, {"iron-idle.event.1", "3"}};
    EXPECT_EQ(storage.values(), expected);
}

TEST(KeyValueStorage, AnEntryThatCannotBeCopiedStaysWhereItWas) {
    MemoryKeyValueStorage storage;
    storage.set("iron-idle.pref.A", "1");
    storage.refuseWrites(true);
    // An original may go only after its copy is stored. Removing it first would lose the value
    // when, as here, the storage takes no writes.
    EXPECT_EQ(web::moveEntries(storage, "iron-idle.pref.", "aside."), 0);
    EXPECT_EQ(storage.get("iron-idle.pref.A"), "1");
}

// Builds a record without an id, since the store gives it one on append. Every record has the same
// time, so none is older than another and none can fall out of the window by age.
engine::StoredEvent event(std::string name, std::vector<engine::EventParameter> params = {},
                          engine::StoredKind kind = engine::StoredKind::Event) {
    engine::StoredEvent e;
    e.timeMs = 1767225600123.5;
    e.kind = kind;
    e.name = std::move(name);
    e.parameters = std::move(params);
    return e;
}

TEST(BrowserEventStore, RecordsComeBackInOrderWithTheirParametersAfterAReload) {
    auto storage = std::make_shared<MemoryKeyValueStorage>();
    {
        auto events = openEvents(storage);
        // Eleven records, so the ids 10 and 11 sort after 9 although their keys sort before it.
        for (int i = 1; i <= 10; ++i) ASSERT_TRUE(events->append(event("e" + std::to_string(i))));
        ASSERT_TRUE(events->append(event("ad_revenue", {{"value", 0.025}, {"currency", std::string("USD")}},
                                         engine::StoredKind::Revenue)));
    }
    auto reloaded = openEvents(storage);
    const auto all = reloaded->all();
    ASSERT_EQ(all.size(), 11u);
    // Order is by number, not by key text. Sorted as text, "event.10" comes right after "event.1",
    // and all[1] would have id 10 instead of 2.
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].id, static_cast<long long>(i) + 1);
    EXPECT_EQ(all[9].name, "e10");
    const auto& revenue = all[10];
    EXPECT_EQ(revenue.kind, engine::StoredKind::Revenue);
    // The half millisecond is exact in a double, so plain equality shows that the time was not
    // rounded to whole milliseconds.
    EXPECT_EQ(revenue.timeMs, 1767225600123.5);
    EXPECT_EQ(revenue.parameters,
              (std::vector<engine::EventParameter>{{"value", 0.025}, {"currency", std::string("USD")}}));
    // Ids go on from the highest stored.
    ASSERT_TRUE(reloaded->append(event("next")));
    // Eleven records are stored, so the next id is 12. The id is part of the entry's key, so using
    // one again would overwrite a record.
    EXPECT_EQ(reloaded->all().back().id, 12);
}

TEST(BrowserEventStore, ADamagedRecordStopsOpeningAndIsLeftAsItIs) {
    // The first four are bad texts under a good key: broken JSON, an unknown kind, a time given as
    // text, a parameter without a value. The last two are good records under bad keys: an id must
    // be a number, and ids start at 1.
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"iron-idle.event.2", "{"},
        {"iron-idle.event.2", R"({"time":1,"kind":"other","name":"x","parameters":[]})"},
        {"iron-idle.event.2", R"({"time":"1","kind":"event","name":"x","parameters":[]})"},
        {"iron-idle.event.2", R"({"time":1,"kind":"event","name":"x","parameters":[{"name":"p"}]})"},
        {"iron-idle.event.two", R"({"time":1,"kind":"event","name":"x","parameters":[]})"},
        {"iron-idle.event.0", R"({"time":1,"kind":"event","name":"x","parameters":[]})"},
    };
    for (const auto& [key, text] : damaged) {
        SCOPED_TRACE(key + " = " + text);
        auto storage = std::make_shared<MemoryKeyValueStorage>();
        // A sound record in the store's own encoding, so the entry set next is the only reason to
        // refuse.
        storage->set("iron-idle.event.1", BrowserEventStore::encode(event("fine")));
        storage->set(key, text);
        const auto before = storage->values();
        auto store = BrowserEventStore::open(storage);
        ASSERT_FALSE(store.ok());
        EXPECT_NE(store.error().message.find("\"" + key + "\""), std::string::npos) << store.error().message;
        EXPECT_EQ(storage->values(), before);
    }
}

TEST(BrowserEventStore, ARefusedAppendReportsFalseAndKeepsNothing) {
    auto storage = std::make_shared<MemoryKeyValueStorage>();
    auto events = openEvents(storage);
    storage->refuseWrites(true);
    EXPECT_FALSE(events->append(event("lost")));
    // Unlike a refused preference, a refused event is not held in memory.
    EXPECT_EQ(events->count(), 0u);
    storage->refuseWrites(false);
    ASSERT_TRUE(events->append(event("kept")));
    // The refused append used up no id: the first record stored gets 1.
    EXPECT_EQ(events->all().front().id, 1);
}

} // namespace

namespace {

using testsupport::Kind;
using testsupport::SAVE_KEYS;
using testsupport::SaveKey;

// The member name that a value of this kind has in its entry, as in {"int":3}.
std::string member(Kind k) { return k == Kind::Int ? "int" : k == Kind::Float ? "float" : "string"; }

// The entry text of each bad value for a key of kind `k`.
struct BadEntry {
    // Shown in the trace and also compared by the test below to pick the cases that are allowed,
    // so a rename here needs the same change there.
    const char* name;
    // A plain function pointer, which the lambdas of the table convert to because they capture
    // nothing.
    std::string (*text)(Kind k);
};

// The text is built from the key's kind: for an int key the NaN row gives {"int":"nan"}. 1e308
// fits a double but no float or int. For a text key -1 is quoted, so that its value is judged and
// not its type. The wrong-type row gives int keys a float and the others an int.
const BadEntry BAD_ENTRIES[] = {
    {"NaN", [](Kind k) { return R"({")" + member(k) + R"(":"nan"})"; }},
    {"+Inf", [](Kind k) { return R"({")" + member(k) + R"(":"inf"})"; }},
    {"-Inf", [](Kind k) { return R"({")" + member(k) + R"(":"-inf"})"; }},
    {"1e308", [](Kind k) { return R"({")" + member(k) + R"(":1e308})"; }},
    {"-1", [](Kind k) { return k == Kind::Text ? std::string(R"({"string":"-1"})") : R"({")" + member(k) + R"(":-1})"; }},
    {"wrong type", [](Kind k) { return k == Kind::Int ? std::string(R"({"float":19})") : std::string(R"({"int":19})"); }},
    {"unknown type code", [](Kind) { return std::string(R"({"decimal":"19"})"); }},
    {"NULL", [](Kind k) { return R"({")" + member(k) + R"(":null})"; }},
    {"10 MB text", [](Kind k) { return R"({")" + member(k) + R"(":")" + std::string(10 * 1024 * 1024, 'x') + R"("})"; }},
};

// The keys for which -1 is a legitimate value. A new saved key that may hold -1 has to be added
// here, or the test will expect it to be refused.
bool minusOneIsValid(const std::string& key) { return key == "PLAYER_MODEL" || key == "TIME" || key == "NAME"; }

} // namespace

TEST(BrowserPreferenceStore, EverySavedKeyRefusesEveryValueTheGameCannotHoldAndKeepsTheRest) {
    for (const SaveKey& k : SAVE_KEYS) {
        for (const BadEntry& bad : BAD_ENTRIES) {
            SCOPED_TRACE(std::string(k.key) + " = " + bad.name);
            auto storage = std::make_shared<MemoryKeyValueStorage>();
            storage->set("iron-idle.pref.MONEY", R"({"float":39900000})");
            storage->set("iron-idle.pref.Earn", R"({"int":19})");
            const std::string entry = std::string("iron-idle.pref.") + k.key;
            // Written last, so that it replaces the good entry when `k` is itself one of the two
            // keys above.
            storage->set(entry, bad.text(k.kind));
            const auto before = storage->values();

            bool damaged = false;
            // The check passed here is what refuses values the game cannot hold. Without it the
            // store accepts them, as the infinity in the reload test shows.
            auto store = BrowserPreferenceStore::open(storage, SavedProgress::problemWith, &damaged);
            // JSON has no NaN or infinity: for the name they are the texts "nan" and "inf", names like any other.
            const std::string name = bad.name;
            const bool textOfANumber = k.kind == Kind::Text && (name == "NaN" || name == "+Inf" || name == "-Inf");
            if ((name == "-1" && minusOneIsValid(k.key)) || textOfANumber) {
                ASSERT_TRUE(store.ok()) << store.error().message;
                EXPECT_TRUE((*store)->hasKey(k.key));
                (*store)->setFloat("MONEY", 39900000.0f); // a write of another key leaves this one as it is
                // Compared as raw text: the entry must not be written again in another form, even
                // one of equal meaning.
                EXPECT_EQ(storage->values().at(entry), before.at(entry));
                continue;
            }
            ASSERT_FALSE(store.ok());
            EXPECT_TRUE(damaged) << "a value the game cannot hold is damage: it may be set aside";
            EXPECT_NE(store.error().message.find("\"" + entry + "\""), std::string::npos) << store.error().message;
            // Matters for the 10 MB row, whose value would otherwise be carried whole into the
            // message.
            EXPECT_LT(store.error().message.size(), 400u) << "the message shows a cut value";
            EXPECT_EQ(storage->values(), before);
        }
    }
}

TEST(BrowserPreferenceStore, AStorageThatFailsToAnswerIsNeverANewGameNorOfferedToBeSetAside) {
    for (const bool keysFail : {true, false}) {
        SCOPED_TRACE(keysFail ? "listing the keys throws" : "reading an entry throws");
        auto storage = std::make_shared<MemoryKeyValueStorage>();
        storage->set("iron-idle.pref.MONEY", R"({"float":39900000})");
        const auto before = storage->values();
        (keysFail ? storage->failKeys(true) : storage->failReads(true));
        // Starts as true, so the check below passes only if the store itself clears the flag on
        // this kind of failure.
        bool damaged = true;
        auto prefs = BrowserPreferenceStore::open(storage, SavedProgress::problemWith, &damaged);
        ASSERT_FALSE(prefs.ok());
        EXPECT_FALSE(damaged);
        EXPECT_NE(prefs.error().message.find("reload the page"), std::string::npos) << prefs.error().message;
        damaged = true;
        auto events = BrowserEventStore::open(storage, &damaged);
        // The storage holds no event record to read, so only a failure to list the keys is
        // required to stop the event store.
        if (keysFail) {
            ASSERT_FALSE(events.ok());
            EXPECT_FALSE(damaged);
        }
        storage->failKeys(false);
        storage->failReads(false);
        EXPECT_EQ(storage->values(), before);
        // Once the storage answers again, the same save opens with its value intact.
        EXPECT_EQ(openPrefs(storage)->getFloat("MONEY"), 39900000.0f);
    }
}

TEST(BrowserPreferenceStore, AFullStorageIsNamedAndTheRefusedWritesAreTriedAgain) {
    auto storage = std::make_shared<MemoryKeyValueStorage>();
    auto prefs = openPrefs(storage);
    prefs->setInt("Earn", 1);
    EXPECT_FALSE(prefs->saveHealth().failing);
    storage->refuseWrites(true);
    prefs->setInt("Earn", 2);
    prefs->setFloat("MONEY", 5.0f);
    const engine::SaveHealth full = prefs->saveHealth();
    EXPECT_TRUE(full.failing);
    EXPECT_NE(full.cause.find("full"), std::string::npos) << full.cause;
    // One each for Earn and MONEY; the first write of Earn was stored and is not counted.
    EXPECT_EQ(full.pendingWrites, 2);
    // With the storage still refusing, a retry reports false and the writes go on waiting.
    EXPECT_FALSE(prefs->retryPendingWrites());
    storage->refuseWrites(false);
    EXPECT_TRUE(prefs->retryPendingWrites());
    EXPECT_FALSE(prefs->saveHealth().failing);
    auto reloaded = openPrefs(storage);
    // The retried value 2 has replaced the 1 that was stored before the storage filled up.
    EXPECT_EQ(reloaded->getInt("Earn"), 2);
    EXPECT_EQ(reloaded->getFloat("MONEY"), 5.0f);
}

// A write that the storage takes replaces a refused one of the same key
// still waiting: a retry after it must never put the older value back (the
// save would go back in time), and the notice goes as soon as nothing
// waits, without a retry.
TEST(BrowserPreferenceStore, ANewerWriteThatIsStoredWinsOverAnOlderRefusedOne) {
    auto storage = std::make_shared<MemoryKeyValueStorage>();
    auto prefs = openPrefs(storage);
    storage->refuseWrites(true);
    prefs->setFloat("MONEY", 5.0f);
    prefs->setInt("Earn", 2);
    ASSERT_EQ(prefs->saveHealth().pendingWrites, 2);
    storage->refuseWrites(false);

    // The waiting writes go from 2 to 1 here and to 0 with the next write of Earn.
    prefs->setFloat("MONEY", 7.0f);
    EXPECT_EQ(prefs->saveHealth().pendingWrites, 1) << "the stored write of MONEY drops its refused one";
    EXPECT_TRUE(prefs->saveHealth().failing) << "Earn still waits";
    prefs->setInt("Earn", 3);
    EXPECT_EQ(prefs->saveHealth().pendingWrites, 0);
    EXPECT_FALSE(prefs->saveHealth().failing) << "nothing waits, so the notice goes";

    // With nothing waiting, a retry counts as a success.
    EXPECT_TRUE(prefs->retryPendingWrites());
    auto reloaded = openPrefs(storage);
    // Had the refused writes been kept and replayed, these would read 5 and 2.
    EXPECT_EQ(reloaded->getFloat("MONEY"), 7.0f);
    EXPECT_EQ(reloaded->getInt("Earn"), 3);
}

// An entry whose text holds a NUL, raw or in a text value, is named with it
// escaped: the message reaches the page whole (a NUL would cut it where it
// passes as a C string), and a raw NUL is never taken for the entry's end.
TEST(BrowserPreferenceStore, AnEntryHoldingANulIsNamedWholeWithItEscaped) {
    const struct {
        // A std::string built with its length, 17, because a constructor taking only a C string
        // would stop at the NUL after the 11 characters of {"float":5}. The expected message can
        // be a C string, as it holds a backslash and a 0 in place of the NUL.
        std::string entry;
        const char* says;
    } cases[] = {
        {std::string("{\"float\":5}\0tail\x01", 17), "holds \"{\"float\":5}\\0tail\\x01\", which is not a saved value"},
        {R"({"string":"a\u0000b"})", "holds the text \"a\\0b\", which the game cannot use"},
    };
    for (const auto& c : cases) {
        auto storage = std::make_shared<MemoryKeyValueStorage>();
        storage->set("iron-idle.pref.MONEY", c.entry);
        // The second entry is well-formed JSON and is refused only by this check, while the first
        // already fails as an entry.
        auto store = BrowserPreferenceStore::open(storage, SavedProgress::problemWith);
        ASSERT_FALSE(store.ok()) << c.says;
        const std::string& message = store.error().message;
        // Searches for the character: as a C string literal, "\0" would be an empty text and found
        // in any message.
        EXPECT_EQ(message.find('\0'), std::string::npos);
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
}

// A saved setting the game cannot use is not progress: both stores open the
// save, the setting reads as its default, and it is named (the key and the
// value) in the log at every read and on standard error once a program,
// whichever store holds it.
TEST(SavedSettings, ABadValueIsNamedOnceAndReadAsItsDefaultInBothStores) {
    // Besides values out of range, the table has ordinary ones of the wrong type: a switch saved
    // as the float 1 and a volume saved as the int 1 are both refused.
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        std::string key;
        PrefValue value;
    } cases[] = {
        {"SETTING_MUSIC", PrefValue{-1}},
        {"SETTING_SFX", PrefValue{2}},
        {"SETTING_VIBRATION", PrefValue{-1}},
        {"SETTING_MUSIC", PrefValue{std::string("abc")}},
        {"SETTING_VIBRATION", PrefValue{std::string(4 * 1024 * 1024, 'x')}},
        {"SETTING_SFX", PrefValue{1.0f}},
        {"SETTING_MUSIC_VOLUME", PrefValue{std::numeric_limits<float>::quiet_NaN()}},
        {"SETTING_MUSIC_VOLUME", PrefValue{inf}},
        {"SETTING_SFX_VOLUME", PrefValue{-inf}},
        {"SETTING_SFX_VOLUME", PrefValue{-1.0f}},
        {"SETTING_MUSIC_VOLUME", PrefValue{std::string("abc")}},
        {"SETTING_SFX_VOLUME", PrefValue{1}},
    };
    const engine::AudioSettings defaults;
    // One folder for all cases, but a numbered file for each, so no case reads a setting left by
    // another.
    testsupport::TempDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " = " + engine::describePrefValue(c.value));
        const auto write = [&](engine::PreferenceStore& prefs) {
            std::visit([&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, int>) prefs.setInt(c.key, v);
                else if constexpr (std::is_same_v<V, float>) prefs.setFloat(c.key, v);
                else prefs.setString(c.key, v);
            }, c.value);
        };
        // Each store as the game opens it: the value written by a run before.
        const auto file = dir.file("save-" + std::to_string(++n) + ".db");
        // Opened without the check, so that the bad value can be written. The store is a temporary
        // and is closed before the file is opened again below.
        write(*engine::SqlitePreferenceStore::open(file).value());
        // The same check that makes a damaged saved value stop the open must let a bad setting
        // through.
        auto sqlite = engine::SqlitePreferenceStore::open(file, SavedProgress::problemWith);
        ASSERT_TRUE(sqlite.ok()) << sqlite.error().message;
        auto storage = std::make_shared<MemoryKeyValueStorage>();
        write(*openPrefs(storage));
        auto browser = BrowserPreferenceStore::open(storage, SavedProgress::problemWith);
        ASSERT_TRUE(browser.ok()) << browser.error().message;

        testing::internal::CaptureStderr();
        auto sink = std::make_shared<engine::CapturingLogSink>(), sink2 = std::make_shared<engine::CapturingLogSink>();
        engine::Log fromSqlite(sink), fromBrowser(sink2);
        const engine::AudioSettings a = SettingsController::load(**sqlite, fromSqlite);
        const engine::AudioSettings b = SettingsController::load(**browser, fromBrowser);
        // A second read of the same store: it must add a line to the log but nothing to standard
        // error.
        SettingsController::load(**sqlite, fromSqlite);
        const std::string err = testing::internal::GetCapturedStderr();

        EXPECT_EQ(a, defaults);
        EXPECT_EQ(b, defaults);
        ASSERT_EQ(sink->lines().size(), 2u) << "logged at every read";
        // The browser store was read once, so its log must hold exactly one line, equal to the
        // first one from SQLite.
        EXPECT_EQ(sink2->texts(), std::vector<std::string>{sink->lines()[0].text}) << "the stores read it alike";
        EXPECT_NE(sink->lines()[0].text.find(c.key + " is " + engine::describePrefValue(c.value)), std::string::npos)
            << sink->lines()[0].text;
        // The whole captured output is compared, so three reads over two stores gave one line. The
        // same key returns in other cases with another value and must be named again, so it is not
        // the key alone that decides whether a setting was already named.
        EXPECT_EQ(err, "iron-idle: saved " + sink->lines()[0].text + " (its default)\n") << "named once";
        // Keeps the line short even for the text of 4 MB, which has to be shown cut.
        EXPECT_LT(err.size(), 300u);
    }
}

