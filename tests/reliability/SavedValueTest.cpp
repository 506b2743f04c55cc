// Every value read from the save is one the game can hold. A saved value of
// the wrong type, of a type code this version does not know, non-finite,
// out of range or absurdly long stops the game with one message naming
// the key and the value, and the file is left byte for byte as it was;
// a value the game can hold is kept. One game at a time plays a save, and
// a save that cannot be written ends a headless run with status 3.
#include "headless/Runner.h"
#include "reliability/GameRun.h"
#include "reliability/ProgramRun.h"
#include "support/SaveKeys.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace {

using reliability::readBytes;
using reliability::runIronIdle;
using reliability::writeBytes;

using testsupport::Kind;
using testsupport::SAVE_KEYS;
using testsupport::SaveKey;

int typeCode(Kind k) { return k == Kind::Int ? 0 : k == Kind::Float ? 1 : 2; }

// One row as the test writes it: the type code and a binder for the value.
struct Row {
    int type;
    std::function<void(sqlite3_stmt*, int)> bind;
};

struct BadValue {
    const char* name;
    std::function<Row(Kind)> row;
    // Words of the message for a key of this kind; nullptr: the value is
    // one the game can hold for that kind, and it is kept.
    std::function<const char*(Kind)> says;
};

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

Row real(Kind k, double v) {
    return {typeCode(k), [v](sqlite3_stmt* s, int i) { sqlite3_bind_double(s, i, v); }};
}

const BadValue BAD_VALUES[] = {
    // SQLite keeps a NaN as NULL.
    {"NaN", [](Kind k) { return real(k, NaN); }, [](Kind k) { return k == Kind::Float ? "the float nan" : "NULL"; }},
    {"+Inf", [](Kind k) { return real(k, INF); },
     [](Kind k) { return k == Kind::Float ? "the float inf" : "a real number"; }},
    {"-Inf", [](Kind k) { return real(k, -INF); },
     [](Kind k) { return k == Kind::Float ? "the float -inf" : "a real number"; }},
    {"1e308", [](Kind k) { return real(k, 1e308); },
     [](Kind k) { return k == Kind::Float ? "1e+308, beyond a 32-bit float" : "a real number"; }},
    {"-1",
     [](Kind k) {
         if (k == Kind::Int) return Row{0, [](sqlite3_stmt* s, int i) { sqlite3_bind_int(s, i, -1); }};
         if (k == Kind::Float) return real(k, -1.0);
         return Row{2, [](sqlite3_stmt* s, int i) { sqlite3_bind_text(s, i, "-1", -1, SQLITE_TRANSIENT); }};
     },
     nullptr}, // decided per key below
    {"wrong type",
     [](Kind k) {
         // An int where a float or a text belongs, a float where an int belongs.
         if (k == Kind::Int) return Row{1, [](sqlite3_stmt* s, int i) { sqlite3_bind_double(s, i, 19.0); }};
         return Row{0, [](sqlite3_stmt* s, int i) { sqlite3_bind_int(s, i, 19); }};
     },
     [](Kind k) { return k == Kind::Text ? "saved as a text" : k == Kind::Int ? "saved as an int" : "saved as a float"; }},
    {"unknown type code",
     [](Kind) { return Row{7, [](sqlite3_stmt* s, int i) { sqlite3_bind_int(s, i, 19); }}; },
     [](Kind) { return "type code 7, which this version of the game cannot read"; }},
    {"NULL", [](Kind k) { return Row{typeCode(k), [](sqlite3_stmt* s, int i) { sqlite3_bind_null(s, i); }}; },
     [](Kind k) { return k == Kind::Float ? "the float nan" : "NULL"; }},
    {"10 MB text",
     [](Kind k) {
         return Row{typeCode(k), [](sqlite3_stmt* s, int i) {
                        static const std::string big(10 * 1024 * 1024, 'x');
                        sqlite3_bind_text(s, i, big.data(), static_cast<int>(big.size()), SQLITE_STATIC);
                    }};
     },
     [](Kind k) { return k == Kind::Text ? "(10485760 bytes)" : "a text"; }},
};

// Where -1 is a value the game holds: no character yet, no moment of
// leaving yet, a name.
bool minusOneIsValid(const std::string& key) { return key == "PLAYER_MODEL" || key == "TIME" || key == "NAME"; }

void writeRow(const std::filesystem::path& file, const std::string& key, const Row& row) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1, &stmt,
                                 nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 2, row.type);
    row.bind(stmt, 3);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// The stored row of `key` as text: "type|value" (a NULL value is "NULL").
std::string storedRow(const std::filesystem::path& file, const std::string& key) {
    sqlite3* db = nullptr;
    std::string out = "missing";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT type, quote(value) FROM prefs WHERE key = ?1", -1, &stmt, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW)
                out = std::to_string(sqlite3_column_int(stmt, 0)) + "|" +
                      reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

class SavedValueTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_made = new testsupport::TempDir("iron-idle-made-save");
        writeBytes(s_made->file("short.script"), "wait 1\n");
        // A played save: the bot's first game minute, every key written.
        const auto made = runIronIdle({"--headless", "--bot", "--minutes", "1", "--data-dir",
                                       (s_made->path() / "data").string(), "--assets",
                                       reliability::sourceAssets().string()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    static void TearDownTestSuite() {
        delete s_made;
        s_made = nullptr;
    }

    void SetUp() override { fresh(); }

    // The played save, copied anew.
    void fresh() {
        std::filesystem::remove_all(data());
        std::filesystem::copy(s_made->path() / "data", data(), std::filesystem::copy_options::recursive);
    }

    reliability::ProgramResult run(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--headless", "--data-dir", data().string(), "--assets",
                                      reliability::sourceAssets().string(), "--script",
                                      s_made->file("short.script").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return runIronIdle(args);
    }

    std::filesystem::path data() const { return _dir.path() / "data"; }
    std::filesystem::path save() const { return data() / "save.db"; }

    static testsupport::TempDir* s_made;
    testsupport::TempDir _dir{"iron-idle-values"};
};

testsupport::TempDir* SavedValueTest::s_made = nullptr;

TEST_F(SavedValueTest, EverySavedKeyRefusesEveryValueTheGameCannotHoldAndKeepsTheRest) {
    for (const SaveKey& k : SAVE_KEYS) {
        for (const BadValue& bad : BAD_VALUES) {
            SCOPED_TRACE(std::string(k.key) + " = " + bad.name);
            fresh();
            writeRow(save(), k.key, bad.row(k.kind));
            const std::string before = readBytes(save());
            const std::string rowBefore = storedRow(save(), k.key);
            const bool valid = std::string(bad.name) == "-1" && minusOneIsValid(k.key);
            const bool walBefore = std::filesystem::exists(save().string() + "-wal");

            const auto r = run();
            EXPECT_EQ(r.signal, 0) << r.err;
            if (valid) {
                EXPECT_EQ(r.exitCode, 0) << r.err;
                EXPECT_EQ(storedRow(save(), k.key), rowBefore) << "a value the game can hold is kept";
                continue;
            }
            EXPECT_EQ(r.exitCode, 1) << r.err;
            EXPECT_EQ(r.err.rfind("iron-idle: ", 0), 0u) << r.err.substr(0, 400);
            EXPECT_NE(r.err.find(save().string()), std::string::npos) << r.err.substr(0, 400);
            EXPECT_NE(r.err.find(std::string("the entry \"") + k.key + "\""), std::string::npos)
                << r.err.substr(0, 400);
            const char* says = bad.says ? bad.says(k.kind) : (k.kind == Kind::Int ? "the int -1" : "the float -1");
            EXPECT_NE(r.err.find(says), std::string::npos) << "expected \"" << says << "\" in: " << r.err.substr(0, 400);
            EXPECT_NE(r.err.find("--reset-damaged-save"), std::string::npos) << r.err.substr(0, 400);
            EXPECT_LT(r.err.size(), 1000u) << "the message shows a cut value, not the whole text";
            EXPECT_TRUE(readBytes(save()) == before) << "the save was changed";
            EXPECT_EQ(std::filesystem::exists(save().string() + "-wal"), walBefore) << "no side file is left behind";
        }
    }
}

TEST_F(SavedValueTest, AnUnusableValueIsKeptAsideByTheResetFlagAndTwoResetsKeepTwoCopies) {
    std::vector<std::string> kept;
    for (int round = 0; round < 2; ++round) {
        writeRow(save(), "MONEY", real(Kind::Float, INF));
        const std::string before = readBytes(save());
        const auto r = run({"--reset-damaged-save"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::string> now;
        for (const auto& e : std::filesystem::directory_iterator(data())) {
            const std::string name = e.path().filename().string();
            if (name.starts_with("save.db.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
                now.push_back(e.path().string());
        }
        // Both resets may fall in one second: the second copy gets a name of its own.
        ASSERT_EQ(now.size(), static_cast<std::size_t>(round + 1));
        for (const std::string& name : now)
            if (std::find(kept.begin(), kept.end(), name) == kept.end()) {
                EXPECT_EQ(readBytes(name), before);
                EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
                kept.push_back(name);
            }
        EXPECT_EQ(storedRow(save(), "MONEY"), "1|0.0") << "a new game";
    }
}

// A game of this test process plays the folder (the lock holder is killed
// at the end, as a player's game may be); a second game started on it
// refuses with the folder's name and changes nothing.
TEST_F(SavedValueTest, ASecondGameOnTheSameFolderRefusesAndTheLockGoesWithAKill) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t first = ::fork();
    ASSERT_NE(first, -1);
    if (first == 0) {
        ::close(ready[0]);
        const std::filesystem::path folder = data();
        headless::ProgramOptions o = reliability::gameOptions(1, &folder);
        headless::Runner runner(o);
        if (!runner.start()) ::_exit(2);
        if (::write(ready[1], "R", 1) != 1) ::_exit(3);
        for (;;) ::pause(); // plays on until killed
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the first game did not start";
    ::close(ready[0]);

    const std::string before = readBytes(save());
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{}, std::vector<std::string>{"--reset-damaged-save"}}) {
        const auto second = run(mode);
        EXPECT_EQ(second.signal, 0);
        EXPECT_EQ(second.exitCode, 1) << second.err;
        EXPECT_EQ(second.err.rfind("iron-idle: ", 0), 0u) << second.err;
        EXPECT_NE(second.err.find("\"" + data().string() + "\""), std::string::npos) << second.err;
        EXPECT_NE(second.err.find("in use by another game"), std::string::npos) << second.err;
    }
    EXPECT_EQ(readBytes(save()), before);

    ::kill(first, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The killed game's lock went with it.
    const auto after = run();
    EXPECT_EQ(after.exitCode, 0) << after.err;
}

// Another program holds the save's write lock for the whole run: the game
// goes on without stalling, says once that it could not save and why, and
// ends with status 3; the save keeps what it held.
TEST_F(SavedValueTest, ASaveThatCannotBeWrittenIsToldOnceAndEndsTheRunWithStatusThree) {
    writeBytes(_dir.file("play.script"),
               "type NameInput Ann\ntap StartButton\ntap LiftButton\nwait 5\ntap SellButton\nwait 1\n");
    std::filesystem::remove_all(data());
    std::filesystem::create_directories(data());
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(save().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder,
                           "PRAGMA journal_mode=WAL; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER "
                           "NOT NULL, value); INSERT INTO prefs VALUES('MONEY', 1, 5.0);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    const auto r = runIronIdle({"--headless", "--data-dir", data().string(), "--assets",
                                reliability::sourceAssets().string(), "--script", _dir.file("play.script").string()});
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.exitCode, 3) << r.err;
    const std::string marker = "could not save";
    const std::size_t first = r.err.find(marker);
    ASSERT_NE(first, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(marker, first + 1), std::string::npos) << "told more than once:\n" << r.err;
    EXPECT_NE(r.err.find("database is locked"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("could not be made"), std::string::npos) << r.err;
    EXPECT_EQ(storedRow(save(), "MONEY"), "1|5.0");
}

} // namespace

// What the window shows: a notice with the cause while writes are locked
// out, gone once the kept writes have reached the save, and nothing lost.
TEST_F(SavedValueTest, TheNoticeShowsWhileTheSaveIsLockedAndGoesWhenTheKeptWritesAreIn) {
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(save().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::filesystem::path folder = data();
    headless::Runner runner(reliability::gameOptions(1, &folder));
    ASSERT_TRUE(runner.start().ok());
    reliability::play(runner, "tap LiftButton\nwait 3\ntap SellButton\nwait 1");
    const float money = runner.engine().prefs().getFloat("MONEY");
    const auto notice = runner.saveNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_NE(notice->find("Progress is not being saved"), std::string::npos) << *notice;
    EXPECT_NE(notice->find("locked"), std::string::npos) << *notice;

    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    reliability::play(runner, "frames 31");
    EXPECT_FALSE(runner.saveNotice().has_value()) << *runner.saveNotice();
    EXPECT_TRUE(runner.finishSaving().ok());
    EXPECT_EQ(storedRow(save(), "MONEY").substr(0, 2), "1|");
    EXPECT_EQ(std::stof(storedRow(save(), "MONEY").substr(2)), money) << "the kept money reached the save";
}
