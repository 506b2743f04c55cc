/*
 * Runs one set of behavioural tests against an in-memory and an SQLite-backed key-value store,
 * then tests what only the file-backed store has: what survives a killed process, how damaged or
 * foreign files are refused, and what becomes of writes when the file is locked or the disk is
 * full. A store answers from memory, so its own reads say nothing about the disk; tests that care
 * about the file open another store on the same path. Tests that need a process to die, or a
 * process-wide limit, do that in a forked child and judge it by its wait status. Locks come from a
 * second raw SQLite connection, full disks from a helper with a settable capacity.
 */
#include "platform/Preferences.h"

#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace {

using engine::MemoryPreferenceStore;
using engine::PreferenceStore;
using engine::PrefValue;
using engine::SqlitePreferenceStore;
using testsupport::TempDir;

// A failed open is recorded with its message but does not stop the test: the caller gets null and
// has to check it before use. EXPECT is used because the ASSERT macros return without a value and
// so cannot stand in a function that returns one.
std::unique_ptr<SqlitePreferenceStore> openOrFail(const std::filesystem::path& file) {
    auto result = SqlitePreferenceStore::open(file);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
    return result.ok() ? std::move(*result) : nullptr;
}

// Binary mode keeps the bytes as stored, so two snapshots of a file can be compared with ==. A
// file that cannot be opened reads as an empty string, not as an error.
std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncates first, so the file ends up with exactly these bytes. The stream flushes and closes
// when it goes out of scope, before a store gets to open the file.
void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// ---------------------------------------------------------------------------
// Behaviour shared by both backends.

struct MemoryBackend {
    std::unique_ptr<PreferenceStore> make() { return std::make_unique<MemoryPreferenceStore>(); }
};

// Owns the temporary folder, so the folder object lives as long as the fixture that holds this
// backend. A failed open makes make() return null, which SetUp turns into a fatal failure.
struct SqliteBackend {
    TempDir dir{"iron-idle-prefs"};
    std::unique_ptr<PreferenceStore> make() { return openOrFail(dir.file("prefs.db")); }
};

// GoogleTest builds a new fixture for each test and each backend, so no test sees keys left by
// another. Test bodies reach the members through this-> because the base class depends on the
// template parameter.
template <class Backend>
class PreferenceStoreTest : public testing::Test {
protected:
    // Done here and not in a constructor because ASSERT cannot be used there; a fatal failure in
    // SetUp also keeps the test body from running with a null store.
    void SetUp() override {
        store = backend.make();
        ASSERT_NE(store, nullptr);
    }
    // Declared before store and so destroyed after it: the SQLite store is gone before its
    // temporary folder object is.
    Backend backend;
    std::unique_ptr<PreferenceStore> store;
};

using Backends = testing::Types<MemoryBackend, SqliteBackend>;
// A type added to Backends needs a default constructor and a make() that returns a store; the
// typed tests below then run for it unchanged.
TYPED_TEST_SUITE(PreferenceStoreTest, Backends);

// A getter called without a default gives the zero value of its type. The final check on all()
// shows that reading a missing key does not store the default under it.
TYPED_TEST(PreferenceStoreTest, MissingKeysReadAsTheDefault) {
    PreferenceStore& s = *this->store;
    EXPECT_FALSE(s.hasKey("MONEY"));
    EXPECT_EQ(s.getInt("PLAYER_MODEL", -1), -1);
    EXPECT_EQ(s.getFloat("PLAYER_HEIGH", 1.0f), 1.0f);
    EXPECT_EQ(s.getString("NAME", "Player"), "Player");
    EXPECT_EQ(s.getInt("CURRENT_ITEM"), 0);
    EXPECT_EQ(s.getString("NAME"), "");
    EXPECT_TRUE(s.all().empty());
}

// Floats are compared by their bits because == cannot tell -0.0f from 0.0f. NaN has a check of its
// own, as it differs even from itself. The defaults passed to the getters (7, 7.0f, "default") are
// not among the written values, so a lost value cannot pass as a default. Each loop reuses one
// key, which tests overwriting as well.
TYPED_TEST(PreferenceStoreTest, ValuesRoundTripExactly) {
    PreferenceStore& s = *this->store;
    const int ints[] = {0, 1, -1, 42, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    const float floats[] = {0.0f,
                            -0.0f,
                            0.1f,
                            1.0f / 3.0f,
                            1.767e9f,
                            -123.456f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    // Covers multi-byte UTF-8, a long text and an embedded null. The length 3 is needed for the
    // last of these: built from the literal alone, the string would stop after the 'a'.
    const std::string strings[] = {"", "Player", "Zoë 💪", std::string("a\0b", 3), std::string(10000, 'x')};

    for (int v : ints) {
        s.setInt("int", v);
        EXPECT_EQ(s.getInt("int", 7), v);
    }
    for (float v : floats) {
        s.setFloat("float", v);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s.getFloat("float", 7.0f)), std::bit_cast<std::uint32_t>(v)) << v;
    }
    for (const std::string& v : strings) {
        s.setString("string", v);
        EXPECT_EQ(s.getString("string", "default"), v);
    }
    s.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(s.getFloat("nan", 1.0f)));
}

// Values are not converted between types: the int 5 read as a float gives -1.0f and not 5.0f, and
// the text "12" read as an int gives -1 and not 12. So a getter can return its default although
// hasKey is true.
TYPED_TEST(PreferenceStoreTest, ReadingAnotherTypeGivesTheDefault) {
    PreferenceStore& s = *this->store;
    s.setInt("i", 5);
    s.setFloat("f", 2.5f);
    s.setString("s", "12");

    EXPECT_EQ(s.getFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(s.getString("i", "d"), "d");
    EXPECT_EQ(s.getInt("f", -1), -1);
    EXPECT_EQ(s.getString("f", "d"), "d");
    EXPECT_EQ(s.getInt("s", -1), -1);
    EXPECT_EQ(s.getFloat("s", -1.0f), -1.0f);
    for (const char* key : {"i", "f", "s"}) {
        EXPECT_TRUE(s.hasKey(key)) << key;
    }
}

// A key has one value of one type. Once the float 1.5 has replaced the int 3, getInt falls back to
// -1, and three writes under three types still leave a single entry.
TYPED_TEST(PreferenceStoreTest, AWriteReplacesValueAndType) {
    PreferenceStore& s = *this->store;
    s.setInt("TIME", 3);
    s.setFloat("TIME", 1.5f);
    EXPECT_EQ(s.getFloat("TIME"), 1.5f);
    EXPECT_EQ(s.getInt("TIME", -1), -1);
    s.setString("TIME", "now");
    EXPECT_EQ(s.getString("TIME"), "now");
    EXPECT_EQ(s.all().size(), 1u);
}

// The keys are written out of order and compared as a whole map, so a missing, extra or wrongly
// typed entry fails. PrefValue equality includes the type held: the int 2 would not match a float
// 2.
TYPED_TEST(PreferenceStoreTest, AllListsEveryKeyTypedAndSorted) {
    PreferenceStore& s = *this->store;
    s.setString("NAME", "Kim");
    s.setFloat("MONEY", 12.5f);
    s.setInt("Afk", 2);
    s.setInt("CURRENT_ITEM", 3);

    const std::map<std::string, PrefValue> expected{
        {"Afk", PrefValue{2}}, {"CURRENT_ITEM", PrefValue{3}}, {"MONEY", PrefValue{12.5f}}, {"NAME", PrefValue{std::string("Kim")}}};
    EXPECT_EQ(s.all(), expected);
}

// setValues merges into what is stored. The second call names only MUSCLE, and the three other
// keys from the first call are still there afterwards.
TYPED_TEST(PreferenceStoreTest, AWriteOfSeveralKeysWritesEachInOrder) {
    PreferenceStore& s = *this->store;
    s.setFloat("MUSCLE", 3.0f);
    const std::string muscle = "MUSCLE";
    s.setValues({{muscle, 4.5f}, {"PLAYER_HEIGH", 1.25f}, {"NAME", std::string("Kim")}, {"Earn", 0}});
    s.setValues({{muscle, 5.0f}, {muscle, 3.0f}}); // the later entry of a key is the one kept
    const std::map<std::string, PrefValue> expected{{"Earn", PrefValue{0}},
                                                    {"MUSCLE", PrefValue{3.0f}},
                                                    {"NAME", PrefValue{std::string("Kim")}},
                                                    {"PLAYER_HEIGH", PrefValue{1.25f}}};
    EXPECT_EQ(s.all(), expected);
}

// ---------------------------------------------------------------------------
// The SQLite file.

class SqlitePreferencesTest : public testing::Test {
protected:
    // Must stay above file: members are initialised in declaration order, and the initialiser of
    // file calls dir.
    TempDir dir{"iron-idle-sqlite"};
    std::filesystem::path file = dir.file("prefs.db");
};

// The inner block destroys the writing store first, so the values read below can only come from
// the file. MONEY is compared by bits to catch a float that lost digits on the way.
TEST_F(SqlitePreferencesTest, ANewInstanceReadsWhatAnotherWrote) {
    const float money = 1234.567f;
    {
        auto store = openOrFail(file);
        ASSERT_NE(store, nullptr);
        store->setFloat("MONEY", money);
        store->setInt("MAXID_ITEM", 4);
        store->setString("NAME", "Alex");
        EXPECT_EQ(store->path(), file);
    }
    auto reopened = openOrFail(file);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(reopened->getFloat("MONEY")), std::bit_cast<std::uint32_t>(money));
    EXPECT_EQ(reopened->getInt("MAXID_ITEM"), 4);
    EXPECT_EQ(reopened->getString("NAME"), "Alex");
}

// A store reads the file once, when it opens, and then answers from memory:
// it sees the writes made before it opened and its own, not those another
// store makes later (one game per save keeps a second writer away).
TEST_F(SqlitePreferencesTest, AStoreReadsTheFileAsItOpenedAndItsOwnWrites) {
    auto a = openOrFail(file);
    ASSERT_NE(a, nullptr);
    a->setInt("Earn", 3);
    auto b = openOrFail(file);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getInt("Earn"), 3);
    b->setInt("Earn", 4);
    EXPECT_EQ(b->getInt("Earn"), 4);
    EXPECT_EQ(a->getInt("Earn"), 3);
    // A third store reads 4, so the write by b did reach the file while a went on answering 3 from
    // its own copy.
    EXPECT_EQ(openOrFail(file)->getInt("Earn"), 4);
}

// Two folder levels are missing, so creating just the last one would not be enough.
TEST_F(SqlitePreferencesTest, CreatesMissingFolders) {
    const std::filesystem::path nested = dir.file("a") / "b" / "prefs.db";
    auto store = openOrFail(nested);
    ASSERT_NE(store, nullptr);
    store->setInt("x", 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(nested));
}

TEST_F(SqlitePreferencesTest, WritesSurviveTheProcessBeingKilled) {
    // The child writes and dies at once: no destructor, no close, no
    // checkpoint. Every write it made must be in the file.
    const struct {
        const char* name;
        std::function<void()> die;
    } deaths[] = {
        {"SIGKILL", [] { raise(SIGKILL); }},
        {"_exit", [] { _exit(0); }},
    };
    for (const auto& death : deaths) {
        const std::filesystem::path target = dir.file(std::string(death.name) + ".db");
        // The child has to end through _exit or a signal: if it returned from here, a second copy
        // of the test program would go on to run the remaining tests. It opens its store after the
        // fork because an SQLite connection must not be carried across one.
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            auto result = SqlitePreferenceStore::open(target);
            // Exit codes tell the parent what went wrong: 3 means the store did not open, 4 means
            // the death function returned.
            if (!result.ok()) {
                _exit(3);
            }
            // Ownership is given up, so no unique_ptr is left that could close the store on the
            // way out.
            SqlitePreferenceStore* leaked = result->release();
            leaked->setFloat("MONEY", 99.5f);
            leaked->setInt("CURRENT_ITEM", 2);
            leaked->setString("NAME", "Sam");
            death.die();
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // One condition accepts both deaths: a signal makes WIFEXITED false, and _exit(0) gives
        // status 0. Codes 3 and 4 fail it, so a child that never wrote is not mistaken for lost
        // data.
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << death.name << " child failed to write";

        auto store = openOrFail(target);
        ASSERT_NE(store, nullptr) << death.name;
        EXPECT_EQ(store->getFloat("MONEY"), 99.5f) << death.name;
        EXPECT_EQ(store->getInt("CURRENT_ITEM"), 2) << death.name;
        EXPECT_EQ(store->getString("NAME"), "Sam") << death.name;
    }
}

// Writes a valid preference file with some rows, closed and checkpointed.
std::string makeValidFile(const std::filesystem::path& file) {
    {
        auto store = openOrFail(file);
        // 400 values of 100 characters are at least 40,000 bytes, enough for the file to span
        // several pages that can be cut off or overwritten.
        for (int i = 0; i < 400; ++i) {
            store->setString("key" + std::to_string(i), std::string(100, static_cast<char>('a' + i % 26)));
        }
    }
    // The store is closed by now, so the rows are in the database file itself and these bytes are
    // complete without a write-ahead log beside them.
    return readBytes(file);
}

// sqlite3_open creates a missing file, which is how the foreign databases come into being. An
// ASSERT that fails here leaves only this helper; the calling test goes on.
void runSql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The seed is fixed, so the noise and the corrupt page are the same on every run. Each case makes
// its file, takes a snapshot, and then requires that opening fails, names the path and leaves the
// bytes alone.
TEST_F(SqlitePreferencesTest, DamagedFilesAreReportedAndLeftUnchanged) {
    std::mt19937 bytes(17);
    std::string noise(8192, '\0');
    for (char& c : noise) {
        c = static_cast<char>(bytes());
    }
    const std::string valid = makeValidFile(dir.file("valid.db"));
    // Guards the damage done below: bytes 4096 to 8191 must exist to be overwritten, and half of
    // the file must still be more than two blocks of 4096.
    ASSERT_GT(valid.size(), 16384u);
    // SQLite's database header is 100 bytes long, so this file starts like a real database and
    // ends inside its first page.
    std::string headerOnly = valid.substr(0, 100);
    std::string corruptPage = valid;
    // The first 4096 bytes, header included, stay valid. The file signature therefore does not
    // give the damage away; opening has to look further into the file to notice it.
    for (std::size_t i = 4096; i < 8192; ++i) {
        corruptPage[i] = static_cast<char>(bytes());
    }

    // The two foreign databases are made in DELETE journal mode, so making them leaves no -wal
    // file, and one found after the attempt must come from opening the store. The lambdas capture
    // by reference, so noise, valid, headerOnly and corruptPage have to outlive the loop.
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* problem; // a part of the message that names what is wrong
    } cases[] = {
        {"random bytes", [&](const auto& f) { writeBytes(f, noise); }, "not a readable SQLite database"},
        {"text", [&](const auto& f) { writeBytes(f, "MONEY=12\nNAME=Kim\n"); }, "not a readable SQLite database"},
        {"truncated to half", [&](const auto& f) { writeBytes(f, valid.substr(0, valid.size() / 2)); }, ""},
        {"truncated to the header", [&](const auto& f) { writeBytes(f, headerOnly); }, ""},
        {"corrupt page", [&](const auto& f) { writeBytes(f, corruptPage); }, ""},
        {"foreign table",
         [&](const auto& f) { runSql(f, "PRAGMA journal_mode=DELETE; CREATE TABLE scores(id INTEGER, pts INTEGER)"); },
         "another kind"},
        {"foreign prefs columns",
         [&](const auto& f) { runSql(f, "PRAGMA journal_mode=DELETE; CREATE TABLE prefs(k TEXT, v TEXT)"); },
         "other columns"},
    };
    for (const auto& c : cases) {
        const std::filesystem::path target = dir.file(std::string(c.name) + ".db");
        c.make(target);
        const std::string before = readBytes(target);

        auto result = SqlitePreferenceStore::open(target);
        ASSERT_FALSE(result.ok()) << c.name;
        const std::string& message = result.error().message;
        EXPECT_NE(message.find(target.string()), std::string::npos) << c.name << ": " << message;
        EXPECT_NE(message.find(c.problem), std::string::npos) << c.name << ": " << message;
        // Catches an open that changes the file before it has checked it. Switching a database to
        // write-ahead logging, for example, already rewrites bytes in its header.
        EXPECT_EQ(readBytes(target), before) << c.name << " was modified";
        EXPECT_FALSE(std::filesystem::exists(target.string() + "-wal")) << c.name;
    }
}

// The file inside the folder proves that the refusal did not clear the folder away to make room
// for a database.
TEST_F(SqlitePreferencesTest, AFolderInPlaceOfTheFileIsReported) {
    std::filesystem::create_directory(file);
    writeBytes(file / "inside.txt", "keep");

    auto result = SqlitePreferenceStore::open(file);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().message.find(file.string()), std::string::npos) << result.error().message;
    EXPECT_NE(result.error().message.find("folder"), std::string::npos) << result.error().message;
    EXPECT_EQ(readBytes(file / "inside.txt"), "keep");
}

TEST_F(SqlitePreferencesTest, AFolderThatCannotBeCreatedIsReported) {
    // A regular file where the folder should be: no user can create it.
    writeBytes(dir.file("blocker"), "x");
    const std::filesystem::path target = dir.file("blocker") / "saves" / "prefs.db";

    auto result = SqlitePreferenceStore::open(target);
    ASSERT_FALSE(result.ok());
    // The message has to name the save that was asked for, even though it is a folder above it
    // that could not be made.
    EXPECT_NE(result.error().message.find(target.string()), std::string::npos) << result.error().message;
    EXPECT_EQ(readBytes(dir.file("blocker")), "x");
}

TEST_F(SqlitePreferencesTest, AnEmptyFileIsAnEmptyStore) {
    writeBytes(file, "");
    auto store = openOrFail(file);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->all().empty());
    store->setInt("x", 1);
    EXPECT_EQ(store->getInt("x"), 1);
}

TEST_F(SqlitePreferencesTest, AFailedWriteIsReportedOnceAndTheStoreGoesOn) {
    // A file size limit makes the write fail as a full disk would. It runs
    // in a child so the limit never touches this process.
    const std::filesystem::path log = dir.file("stderr.txt");
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Redirected before the store opens, so whatever the store reports on stderr ends up in a
        // file the parent can read after the child is gone.
        if (!freopen(log.string().c_str(), "w", stderr)) {
            _exit(3);
        }
        auto result = SqlitePreferenceStore::open(file);
        if (!result.ok()) {
            _exit(4);
        }
        auto& store = **result;
        store.setInt("before", 1);
        // Going over the file size limit raises SIGXFSZ, which by default kills the process.
        // Ignored, it lets the write call fail with an error that the store can handle.
        signal(SIGXFSZ, SIG_IGN);
        // Set only after "before" is saved. The 1 MiB text is four times the limit of 256 KiB, so
        // it cannot fit however it is laid out.
        const rlimit limit{256 * 1024, 256 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        store.setString("huge", std::string(1024 * 1024, 'x'));
        // The earlier key must still read back, and the failed one must be absent from memory too.
        // A write held up by a lock behaves differently: it stays readable while it waits.
        const bool readable = store.getInt("before") == 1 && !store.hasKey("huge");
        // _exit does not flush stdio buffers, so text still buffered would be missing from the
        // log.
        std::fflush(stderr);
        _exit(readable ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child crashed";
    // 3 means stderr could not be redirected, 4 that the store did not open, 5 that it gave wrong
    // answers after the failed write.
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string reported = readBytes(log);
    const std::string marker = "could not save \"huge\"";
    const std::size_t first = reported.find(marker);
    ASSERT_NE(first, std::string::npos) << reported;
    EXPECT_EQ(reported.find(marker, first + 1), std::string::npos) << "reported more than once:\n" << reported;
    EXPECT_NE(reported.find(file.string()), std::string::npos) << reported;
}

} // namespace

namespace {

// Another connection holding the write lock, as another program would.
struct WriteLockHolder {
    sqlite3* db = nullptr;
    // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
    // write. Other connections can still read meanwhile, so a test may open a further store while
    // the lock is held.
    explicit WriteLockHolder(const std::filesystem::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
    // The transaction has written nothing, so COMMIT only ends it and frees the lock. Clearing db
    // turns a second call into a no-op, which lets a test release early and the destructor still
    // run.
    void release() {
        if (!db) return;
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        db = nullptr;
    }
    ~WriteLockHolder() { release(); }
};

} // namespace

TEST_F(SqlitePreferencesTest, ALockedOutWriteIsKeptReadBackAndWrittenOnceTheLockIsFree) {
    auto store = openOrFail(file);
    ASSERT_NE(store, nullptr);
    // Reaches the file before the lock is taken, so 1.0 is what the file holds throughout the
    // block.
    store->setFloat("MONEY", 1.0f);
    {
        WriteLockHolder other(file);
        store->setFloat("MONEY", 2.0f);
        store->setInt("Earn", 3);
        store->setFloat("MONEY", 4.0f); // the newest value of a key is the one kept
        // The game reads what it wrote, though the file does not hold it yet.
        EXPECT_EQ(store->getFloat("MONEY"), 4.0f);
        EXPECT_EQ(store->getInt("Earn"), 3);
        EXPECT_TRUE(store->hasKey("Earn"));
        EXPECT_EQ(store->all().at("MONEY"), PrefValue{4.0f});
        const engine::SaveHealth locked = store->saveHealth();
        EXPECT_TRUE(locked.failing);
        // Counts keys and not calls: three writes were made, but 4.0 took the place of the waiting
        // 2.0 for MONEY, which leaves MONEY and Earn.
        EXPECT_EQ(locked.pendingWrites, 2);
        EXPECT_NE(locked.cause.find("locked"), std::string::npos) << locked.cause;
        EXPECT_FALSE(store->retryPendingWrites()) << "still locked";
        // A new store knows only the file, so it still reads 1.0 while the first store answers
        // 4.0.
        EXPECT_EQ(openOrFail(file)->getFloat("MONEY"), 1.0f);
        other.release();
        EXPECT_TRUE(store->retryPendingWrites());
    }
    const engine::SaveHealth healthy = store->saveHealth();
    EXPECT_FALSE(healthy.failing);
    EXPECT_EQ(healthy.pendingWrites, 0);
    // A write that had to wait and was then made does not count as lost.
    EXPECT_EQ(healthy.lostWrites, 0);
    auto reopened = openOrFail(file);
    EXPECT_EQ(reopened->getFloat("MONEY"), 4.0f);
    EXPECT_EQ(reopened->getInt("Earn"), 3);
}

namespace {

// Calls the setter for the type the value holds, so that tables of PrefValue cases go through
// setInt, setFloat and setString and not through setValues. A variant holds one alternative, so
// one branch runs.
void write(PreferenceStore& store, const std::string& key, const PrefValue& value) {
    if (const int* i = std::get_if<int>(&value)) store.setInt(key, *i);
    if (const float* f = std::get_if<float>(&value)) store.setFloat(key, *f);
    if (const std::string* t = std::get_if<std::string>(&value)) store.setString(key, *t);
}

// The same type and, for a float, the same bits.
bool sameBits(const PrefValue& a, const PrefValue& b) {
    // Comparing the types first keeps std::get<float>(b) from throwing. Floats need their bits
    // compared because == fails in both directions: it calls a NaN different from itself and 0
    // equal to -0.
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

} // namespace

// A write of the value a key already holds (the same type, the same bits)
// writes nothing: it never reaches the file, so another program's lock does
// not hold it up. Every other write goes to the file, and waits while the
// lock is held: a key's first write with the default value of its type too.
TEST_F(SqlitePreferencesTest, OnlyAWriteThatChangesTheKeyGoesToTheFile) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Two rows rule out a plain == in the store: with it, the same NaN would be written again
    // every time, and -0 over 0 would be skipped although the bits differ. The float over an int
    // rules out comparing by numeric value alone.
    const struct {
        const char* name;
        std::optional<PrefValue> before; // nullopt: the key is not stored yet
        PrefValue written;
        bool goesToTheFile;
    } cases[] = {
        {"the same int", PrefValue{5}, PrefValue{5}, false},
        {"the same float", PrefValue{2.5f}, PrefValue{2.5f}, false},
        {"the same text", PrefValue{std::string("Kim")}, PrefValue{std::string("Kim")}, false},
        {"the same NaN", PrefValue{nan}, PrefValue{nan}, false},
        {"another int", PrefValue{5}, PrefValue{6}, true},
        {"another text", PrefValue{std::string("Kim")}, PrefValue{std::string("Kim ")}, true},
        {"-0 over 0", PrefValue{0.0f}, PrefValue{-0.0f}, true},
        {"a float over an int of the same value", PrefValue{1}, PrefValue{1.0f}, true},
        {"a first int 0", std::nullopt, PrefValue{0}, true},
        {"a first float 0", std::nullopt, PrefValue{0.0f}, true},
        {"a first empty text", std::nullopt, PrefValue{std::string()}, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A file of its own for each case, so that a first write really finds the key missing.
        const std::filesystem::path target = dir.file("case" + std::to_string(n++) + ".db");
        auto store = openOrFail(target);
        ASSERT_NE(store, nullptr);
        if (c.before) write(*store, "KEY", *c.before);
        {
            // The lock makes the skipped writes visible: a write that tries to reach the file is
            // stopped and shows up as pending, while one that changes nothing leaves the count at
            // 0. In both cases memory must hold the written value.
            WriteLockHolder other(target);
            write(*store, "KEY", c.written);
            const engine::SaveHealth health = store->saveHealth();
            EXPECT_EQ(health.pendingWrites, c.goesToTheFile ? 1 : 0);
            EXPECT_EQ(health.failing, c.goesToTheFile);
            EXPECT_TRUE(store->hasKey("KEY"));
            EXPECT_TRUE(sameBits(store->all().at("KEY"), c.written));
        }
        // With nothing pending the retry also returns true, so this line fits both kinds of case.
        // The lock was freed at the end of the block above.
        EXPECT_TRUE(store->retryPendingWrites());
        EXPECT_FALSE(store->saveHealth().failing);
        auto reopened = openOrFail(target);
        ASSERT_NE(reopened, nullptr);
        ASSERT_TRUE(reopened->hasKey("KEY"));
        EXPECT_TRUE(sameBits(reopened->all().at("KEY"), c.written));
    }
}

// While a write waits for the lock, writing the key back to the value the
// file holds is a change: the newest write is the one the file ends with.
TEST_F(SqlitePreferencesTest, AWriteBackToTheStoredValueWinsOverAKeptOne) {
    auto store = openOrFail(file);
    ASSERT_NE(store, nullptr);
    store->setFloat("MONEY", 1.0f);
    {
        WriteLockHolder other(file);
        store->setFloat("MONEY", 2.0f);
        // The comparison has to be with the waiting 2.0. Were this write skipped because the file
        // already holds 1.0, the 2.0 would stay pending and the retry would put it in the file.
        store->setFloat("MONEY", 1.0f);
        EXPECT_EQ(store->getFloat("MONEY"), 1.0f);
    }
    EXPECT_TRUE(store->retryPendingWrites());
    EXPECT_EQ(openOrFail(file)->getFloat("MONEY"), 1.0f);
}

// A write of several keys waits for the lock as one: the keys it changes
// are kept, the one it leaves as it was is not, and all reach the file
// together once the lock is free.
TEST_F(SqlitePreferencesTest, ALockedOutWriteOfSeveralKeysIsKeptWhole) {
    auto store = openOrFail(file);
    ASSERT_NE(store, nullptr);
    store->setValues({{"MUSCLE", 1.0f}, {"PLAYER_HEIGH", 1.0f}, {"MONEY", 7.0f}});
    {
        WriteLockHolder other(file);
        store->setValues({{"MUSCLE", 2.0f}, {"PLAYER_HEIGH", 1.5f}, {"MONEY", 7.0f}});
        // MUSCLE goes from 1 to 2 and PLAYER_HEIGH from 1 to 1.5, but MONEY is 7 before and after,
        // so two of the three keys wait.
        EXPECT_EQ(store->saveHealth().pendingWrites, 2);
        EXPECT_EQ(store->getFloat("PLAYER_HEIGH"), 1.5f);
        EXPECT_FALSE(store->retryPendingWrites());
    }
    EXPECT_TRUE(store->retryPendingWrites());
    const std::map<std::string, PrefValue> expected{
        {"MONEY", PrefValue{7.0f}}, {"MUSCLE", PrefValue{2.0f}}, {"PLAYER_HEIGH", PrefValue{1.5f}}};
    EXPECT_EQ(openOrFail(file)->all(), expected);
}

// A child process makes some writes and is killed the moment the last call
// returns: the file holds every value as the store last confirmed it.
TEST_F(SqlitePreferencesTest, AKillRightAfterAWriteKeepsIt) {
    using Values = std::map<std::string, PrefValue>;
    const struct {
        const char* name;
        std::function<void(SqlitePreferenceStore&, const std::filesystem::path&)> writes;
        Values expected;
    } cases[] = {
        {"first writes of the defaults",
         [](SqlitePreferenceStore& s, const auto&) {
             s.setInt("Earn", 0);
             s.setFloat("MONEY", 0.0f);
             s.setString("NAME", "");
         },
         {{"Earn", PrefValue{0}}, {"MONEY", PrefValue{0.0f}}, {"NAME", PrefValue{std::string()}}}},
        {"a change after a write that changed nothing",
         [](SqlitePreferenceStore& s, const auto&) {
             s.setFloat("MONEY", 1.5f);
             s.setFloat("MONEY", 1.5f);
             s.setFloat("MONEY", 2.5f);
         },
         {{"MONEY", PrefValue{2.5f}}}},
        {"a write of several keys",
         [](SqlitePreferenceStore& s, const auto&) {
             s.setValues({{"MUSCLE", 1.5f}, {"PLAYER_HEIGH", 1.0f}});
             s.setValues({{"MUSCLE", 2.5f}, {"PLAYER_HEIGH", 1.25f}});
         },
         {{"MUSCLE", PrefValue{2.5f}}, {"PLAYER_HEIGH", PrefValue{1.25f}}}},
        {"a kept write, retried once the lock is free",
         [](SqlitePreferenceStore& s, const std::filesystem::path& f) {
             s.setFloat("MONEY", 1.5f);
             {
                 WriteLockHolder other(f);
                 s.setFloat("MONEY", 2.5f);
                 s.setInt("Earn", 0);
             }
             // The holder's block has ended, so the lock is free here. If the retry still fails,
             // the child exits with 5, and the parent sees an exit where it expects a kill.
             if (!s.retryPendingWrites()) _exit(5);
         },
         {{"MONEY", PrefValue{2.5f}}, {"Earn", PrefValue{0}}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path target = dir.file("killed" + std::to_string(n++) + ".db");
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            auto result = SqlitePreferenceStore::open(target);
            if (!result.ok()) _exit(3);
            c.writes(**result, target);
            // The store is still open at this point, so nothing has closed it or checkpointed its
            // log; the next open has to recover the writes from what is on disk.
            raise(SIGKILL);
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Stricter than a check of the exit code: only death by SIGKILL counts. Codes 3, 4 and 5
        // stand for a failed open, a survived kill and a failed retry.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended with status " << status;
        auto store = openOrFail(target);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->all(), c.expected);
    }
}

TEST_F(SqlitePreferencesTest, EntriesTheStoreCannotReadOrTheCheckRefusesStopOpeningAndAreLeftUnchanged) {
    struct Case {
        const char* sql;
        const char* says;
    };
    // The inserted columns are the key, its type code (0 int, 1 float, 2 text) and the value.
    // 4294967296 is 2 to the power of 32, which would become 0 if cut down to 32 bits; 1e300 is a
    // valid double but far above the largest float, about 3.4e38. The last row is well formed and
    // is refused by the check alone.
    const Case cases[] = {
        {"INSERT INTO prefs VALUES('K', 9, 1)", "type code 9, which this version of the game cannot read"},
        {"INSERT INTO prefs VALUES('K', 'x', 1)", "type code that is not a number"},
        {"INSERT INTO prefs VALUES('K', 0, 'text')", "holds a text where its type code 0 says an int"},
        {"INSERT INTO prefs VALUES('K', 0, NULL)", "holds NULL where its type code 0 says an int"},
        {"INSERT INTO prefs VALUES('K', 0, 4294967296)", "beyond a 32-bit int"},
        {"INSERT INTO prefs VALUES('K', 1, 1e300)", "1e+300, beyond a 32-bit float"},
        {"INSERT INTO prefs VALUES('K', 2, x'00')", "holds a blob where its type code 2 says a text"},
        {"INSERT INTO prefs VALUES('REFUSED', 0, 1)", "holds the int 1, which the game cannot use (not this one)"},
    };
    // Returns the reason for refusing an entry, or nullopt to accept it. The reason appears in
    // brackets at the end of the error message.
    const engine::PrefEntryCheck check = [](const std::string& key, const PrefValue&) -> std::optional<std::string> {
        if (key == "REFUSED") return "not this one";
        return std::nullopt;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        std::filesystem::remove(file);
        // Lets the store create its table and one sound row. The temporary store is destroyed at
        // the end of this statement, before the raw connection adds the bad row.
        openOrFail(file)->setInt("OTHER", 1);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        const std::string before = readBytes(file);
        auto store = SqlitePreferenceStore::open(file, check);
        // One bad entry refuses the whole file, although OTHER is sound; the entry is not silently
        // dropped or replaced by a default.
        ASSERT_FALSE(store.ok());
        EXPECT_NE(store.error().message.find(c.says), std::string::npos) << store.error().message;
        EXPECT_NE(store.error().message.find(file.string()), std::string::npos) << store.error().message;
        EXPECT_EQ(readBytes(file), before);
    }
}

// A disk that fills up while the game runs, with room left for the save
// itself (three pages) but not for a log that grows by a page at every
// commit until its checkpoint: a write refused for want of room empties the
// log into the database and is made after all, every time. When even the
// save no longer fits, the failure is told once as a full disk, the file
// keeps its last value, and saving works again once there is room.
TEST_F(SqlitePreferencesTest, AFullDiskWithRoomForTheSaveItselfKeepsSaving) {
    {
        // A played save: its keys in the database, as a game that ended leaves it.
        auto store = openOrFail(file);
        ASSERT_NE(store, nullptr);
        store->setFloat("MONEY", 0.0f);
        store->setValues({{"MUSCLE", PrefValue{0.0f}}, {"PLAYER_HEIGH", PrefValue{1.0f}}});
    }
    // Measured after the store has closed, so the size is that of the database alone, without a
    // log beside it.
    const auto room = static_cast<std::int64_t>(std::filesystem::file_size(file)) + 12 * 1024;
    // Declared outside the block so that it outlives both stores opened below.
    testsupport::SmallDisk disk(room);
    {
        auto store = openOrFail(file);
        ASSERT_NE(store, nullptr);
        // 400 commits would make a log of some 200 kB before the automatic
        // checkpoint of 500 pages.
        for (int i = 1; i <= 400; ++i) {
            // The values change in every round because an unchanged one would not go to the file,
            // and the log would then not grow.
            store->setFloat("MONEY", static_cast<float>(i));
            store->setValues({{"MUSCLE", PrefValue{static_cast<float>(i)}}, {"PLAYER_HEIGH", PrefValue{1.0f + i}}});
        }
        EXPECT_GT(disk.refusedWrites(), 0) << "the disk never filled: the test shows nothing";
        // Writes were refused, yet none is reported as failing or lost: each refusal was dealt
        // with before the setter returned.
        const engine::SaveHealth health = store->saveHealth();
        EXPECT_FALSE(health.failing) << health.cause;
        EXPECT_EQ(health.lostWrites, 0);
        EXPECT_LE(disk.used(), room);

        disk.setCapacity(0); // not one more byte
        store->setFloat("MONEY", 1000.0f);
        store->setFloat("MONEY", 1001.0f);
        const engine::SaveHealth full = store->saveHealth();
        EXPECT_TRUE(full.failing);
        EXPECT_EQ(full.cause, "the disk is full");
        // Two writes of the same key failed; the test leaves open whether they count as one loss
        // or two.
        EXPECT_GE(full.lostWrites, 1);
        disk.setCapacity(room);
        // A new value and not a retry: one save that succeeds is enough to clear the failing
        // state.
        store->setFloat("MONEY", 1002.0f);
        EXPECT_FALSE(store->saveHealth().failing) << "saving works again once there is room";
    }
    auto reopened = openOrFail(file);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->getFloat("MONEY"), 1002.0f);
    // The loop ended at i = 400, so MUSCLE is 400 and PLAYER_HEIGH is 1 + 400 = 401. The later
    // failures touched only MONEY and must not have disturbed these two.
    EXPECT_EQ(reopened->getFloat("MUSCLE"), 400.0f);
    EXPECT_EQ(reopened->getFloat("PLAYER_HEIGH"), 401.0f);
}

// A new save on a disk without room for it is refused at the start as a
// full disk, and leaves no file behind.
TEST_F(SqlitePreferencesTest, ANewSaveOnAFullDiskIsRefusedAndLeavesNothing) {
    testsupport::SmallDisk disk(0);
    auto result = SqlitePreferenceStore::open(file);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().message.find(file.string()), std::string::npos) << result.error().message;
    EXPECT_NE(result.error().message.find("the disk is full"), std::string::npos) << result.error().message;
    // An empty folder rules out a zero-length database as well as companion files such as a
    // journal or a write-ahead log.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "a refused start leaves files behind";
}

