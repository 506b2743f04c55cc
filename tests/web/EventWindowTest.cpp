// The bounded window of the event stores: the in-memory store, the SQLite
// file and the browser's local storage keep the same records and count the
// same drops for the same appends. (The three are tested here together
// because only this test program links the browser backends.)
#include "frontend/web/portable/BrowserEventStore.h"
#include "platform/services/EventStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::EventStore;
using engine::EventWindow;
using engine::StoredEvent;

// Opens a store of one kind over the same backing each time (the memory
// store has none: every open is a new, empty store).
struct Backend {
    const char* name;
    bool persistent;
    std::function<std::unique_ptr<EventStore>(EventWindow)> open;
};

std::vector<Backend> backends(const testsupport::TempDir& dir, const std::shared_ptr<web::MemoryKeyValueStorage>& storage) {
    const auto file = dir.file("events.db");
    return {
        {"memory", false, [](EventWindow w) { return std::make_unique<engine::MemoryEventStore>(w); }},
        {"sqlite", true,
         [file](EventWindow w) -> std::unique_ptr<EventStore> {
             auto s = engine::SqliteEventStore::open(file, w);
             EXPECT_TRUE(s.ok()) << (s ? "" : s.error().message);
             return s ? std::move(*s) : nullptr;
         }},
        {"browser", true,
         [storage](EventWindow w) -> std::unique_ptr<EventStore> {
             auto s = web::BrowserEventStore::open(storage, nullptr, w);
             EXPECT_TRUE(s.ok()) << (s ? "" : s.error().message);
             return s ? std::move(*s) : nullptr;
         }},
    };
}

StoredEvent at(double timeMs) {
    StoredEvent e;
    e.timeMs = timeMs;
    e.name = "t" + std::to_string(static_cast<long long>(timeMs));
    e.parameters = {{"value", timeMs / 1000.0}, {"currency", std::string("USD")}};
    return e;
}

std::vector<long long> ids(const EventStore& store) {
    std::vector<long long> out;
    for (const StoredEvent& e : store.all()) out.push_back(e.id);
    return out;
}

constexpr double DAY = 24.0 * 60.0 * 60.0 * 1000.0;

TEST(EventWindow, EveryStoreKeepsTheNewestRecordsOldestDroppedFirstAndCountsTheDrops) {
    struct Case {
        const char* what;
        EventWindow window;
        std::vector<double> times;
        std::vector<long long> kept;
        long long dropped;
    };
    const Case cases[] = {
        {"by count", {3, DAY}, {1, 2, 3, 4, 5}, {3, 4, 5}, 2},
        {"by age before the newest", {100, 1000}, {0, 100, 500, 1200, 1400}, {3, 4, 5}, 2},
        {"an older record behind a newer one waits its turn (the clock went back)", {100, 1000}, {0, 9000, 100, 9500},
         {2, 3, 4}, 1},
        {"the newest is always kept", {0, -5}, {1, 2, 3}, {3}, 2},
        {"nothing to drop", {10, DAY}, {1, 2}, {1, 2}, 0},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        auto storage = std::make_shared<web::MemoryKeyValueStorage>();
        for (const Backend& b : backends(dir, storage)) {
            SCOPED_TRACE(std::string(b.name) + ": " + c.what);
            auto store = b.open(c.window);
            ASSERT_TRUE(store);
            for (double t : c.times) ASSERT_TRUE(store->append(at(t)));
            EXPECT_EQ(ids(*store), c.kept);
            EXPECT_EQ(store->count(), c.kept.size());
            EXPECT_EQ(store->droppedCount(), c.dropped);
            EXPECT_EQ(store->all().back().parameters, at(c.times.back()).parameters) << "records are kept whole";
            if (!b.persistent) continue;
            store.reset();
            auto reopened = b.open(c.window);
            ASSERT_TRUE(reopened);
            EXPECT_EQ(ids(*reopened), c.kept);
            EXPECT_EQ(reopened->droppedCount(), c.dropped) << "the count of drops survives a reload";
        }
    }
}

// A window written with more records than the window now allows (an older
// build without a window, or a wider setting) is cut as it is opened, so
// start-up reads no more than the window; ids go on.
TEST(EventWindow, OpeningAStoredWindowReadsOnlyWhatFitsAndDropsTheRest) {
    testsupport::TempDir dir;
    auto storage = std::make_shared<web::MemoryKeyValueStorage>();
    for (const Backend& b : backends(dir, storage)) {
        if (!b.persistent) continue;
        SCOPED_TRACE(b.name);
        {
            auto wide = b.open({100, DAY});
            for (int i = 1; i <= 10; ++i) ASSERT_TRUE(wide->append(at(i)));
        }
        auto narrow = b.open({4, DAY});
        ASSERT_TRUE(narrow);
        EXPECT_EQ(ids(*narrow), (std::vector<long long>{7, 8, 9, 10}));
        EXPECT_EQ(narrow->droppedCount(), 6);
        ASSERT_TRUE(narrow->append(at(11)));
        EXPECT_EQ(ids(*narrow), (std::vector<long long>{8, 9, 10, 11}));
        EXPECT_EQ(narrow->droppedCount(), 7);
        narrow.reset();
        auto again = b.open({100, DAY});
        EXPECT_EQ(ids(*again), (std::vector<long long>{8, 9, 10, 11})) << "what was dropped is gone for good";
    }
    // The browser keeps one entry per record kept.
    std::size_t entries = 0;
    for (const auto& [key, value] : storage->values()) entries += key.starts_with(web::BrowserEventStore::PREFIX);
    EXPECT_EQ(entries, 4u);
}

// The browser store does not even read an entry beyond the window: damage
// there does not stop the game, while damage inside the window still does.
TEST(EventWindow, TheBrowserStoreReadsNoEntryBeyondTheWindow) {
    auto storage = std::make_shared<web::MemoryKeyValueStorage>();
    storage->set("iron-idle.event.1", "{ not a record");
    storage->set("iron-idle.event.2", web::BrowserEventStore::encode(at(2)));
    storage->set("iron-idle.event.3", web::BrowserEventStore::encode(at(3)));
    auto store = web::BrowserEventStore::open(storage, nullptr, {2, DAY});
    ASSERT_TRUE(store.ok()) << store.error().message;
    EXPECT_EQ(ids(**store), (std::vector<long long>{2, 3}));
    EXPECT_FALSE(storage->get("iron-idle.event.1")) << "dropped with the window";

    storage->set("iron-idle.event.3", "{ not a record");
    const auto before = storage->values();
    bool damaged = false;
    auto refused = web::BrowserEventStore::open(storage, &damaged, {2, DAY});
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(damaged);
    EXPECT_NE(refused.error().message.find("\"iron-idle.event.3\""), std::string::npos);
    EXPECT_EQ(storage->values(), before) << "a damaged window is left as it is";
}

} // namespace
