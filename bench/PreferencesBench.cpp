// One preference write on the SQLite store against a bare SQLite upsert
// with the same settings: the same table, WAL journal, synchronous=NORMAL,
// one prepared statement, one committed transaction per write. The gap is
// the store's own cost (binding, type tag, reset, error check) and the
// store's smaller pages. Beside them: the weight and the height in one
// write, a write that changes nothing, and a read (both from memory).
#include "GameBenchSupport.h"

#include "platform/Preferences.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

// A new save in `dir`, or null with the benchmark skipped.
std::unique_ptr<engine::SqlitePreferenceStore> openStore(benchmark::State& state, const benchsupport::ScratchDir& dir) {
    auto store = engine::SqlitePreferenceStore::open(dir.path() / "save.db");
    if (!store.ok()) {
        state.SkipWithError(store.error().message.c_str());
        return nullptr;
    }
    return std::move(*store);
}

void BM_PreferenceWrite(benchmark::State& state) {
    benchsupport::ScratchDir dir;
    auto store = openStore(state, dir);
    if (!store) return;
    float money = 0.0f;
    for (auto _ : state) store->setFloat("MONEY", money += 1.5f);
}
BENCHMARK(BM_PreferenceWrite)->Unit(benchmark::kMicrosecond);

// The growth step's write: two keys, one transaction.
void BM_PreferenceWriteOfTwoKeys(benchmark::State& state) {
    benchsupport::ScratchDir dir;
    auto store = openStore(state, dir);
    if (!store) return;
    const std::string muscle = "MUSCLE", height = "PLAYER_HEIGH";
    float weight = 0.0f;
    for (auto _ : state) {
        weight += 1.5f;
        store->setValues({{muscle, weight}, {height, 1.0f + weight / 1000.0f}});
    }
}
BENCHMARK(BM_PreferenceWriteOfTwoKeys)->Unit(benchmark::kMicrosecond);

void BM_PreferenceUnchangedWrite(benchmark::State& state) {
    benchsupport::ScratchDir dir;
    auto store = openStore(state, dir);
    if (!store) return;
    store->setFloat("MONEY", 1.5f);
    for (auto _ : state) store->setFloat("MONEY", 1.5f);
}
BENCHMARK(BM_PreferenceUnchangedWrite);

void BM_PreferenceRead(benchmark::State& state) {
    benchsupport::ScratchDir dir;
    auto store = openStore(state, dir);
    if (!store) return;
    store->setFloat("MONEY", 1.5f);
    for (auto _ : state) benchmark::DoNotOptimize(store->getFloat("MONEY"));
}
BENCHMARK(BM_PreferenceRead);

void BM_BareSqliteUpsert(benchmark::State& state) {
    benchsupport::ScratchDir dir;
    sqlite3* db = nullptr;
    const std::string file = (dir.path() / "bare.db").string();
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the database");
        sqlite3_close_v2(db);
        return;
    }
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v3(db,
                       "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                       -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    double money = 0.0;
    for (auto _ : state) {
        sqlite3_bind_text(upsert, 1, "MONEY", 5, SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, 1);
        sqlite3_bind_double(upsert, 3, money += 1.5);
        if (sqlite3_step(upsert) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_reset(upsert);
    }
    sqlite3_finalize(upsert);
    sqlite3_close_v2(db);
}
BENCHMARK(BM_BareSqliteUpsert)->Unit(benchmark::kMicrosecond);

// For scale: the in-memory store the tests use.
void BM_MemoryPreferenceWrite(benchmark::State& state) {
    engine::MemoryPreferenceStore store;
    float money = 0.0f;
    for (auto _ : state) store.setFloat("MONEY", money += 1.5f);
}
BENCHMARK(BM_MemoryPreferenceWrite);

} // namespace
