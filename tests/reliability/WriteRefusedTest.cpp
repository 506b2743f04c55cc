// Writes the system refuses, as a player meets them through the program:
// a file size limit (what `ulimit -f` sets, and how a full disk looks to a
// single file), a data folder that cannot be written. Each is told for what
// it is, and a start that is refused leaves nothing behind.
#include "platform/Preferences.h"
#include "reliability/ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstring>

namespace {

using reliability::readBytes;
using reliability::runIronIdle;
using reliability::RunAs;
using reliability::writeBytes;

class WriteRefusedTest : public testing::Test {
protected:
    reliability::ProgramResult run(std::vector<std::string> extra, const RunAs& how = {}) {
        std::vector<std::string> args{"--headless", "--data-dir", data().string(), "--assets",
                                      reliability::sourceAssets().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return runIronIdle(args, how);
    }
    std::filesystem::path data() const { return _dir.path() / "data"; }

    // The names in the data folder, sorted; none when it does not exist.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(data(), ec)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TempDir _dir{"iron-idle-refused"};
};

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The program as a shell starts it under a file size limit, SIGXFSZ at its
// default action: a write past the limit fails and is told like any failed
// write (the run ends with status 3, the lost writes counted) instead of
// the signal ending the game without a word. The save is one a newer
// version could leave, 100 kB of keys this game does not know: the pages a
// new key needs go past the limit, so no checkpoint can make room. Without
// the limit the save opens again.
TEST_F(WriteRefusedTest, AFileSizeLimitIsToldAsAFailedSaveNotASilentEnd) {
    std::filesystem::create_directories(data());
    {
        auto store = engine::SqlitePreferenceStore::open(data() / "save.db");
        ASSERT_TRUE(store) << store.error().message;
        for (int i = 0; i < 200; ++i) (*store)->setString("zz-newer-" + std::to_string(1000 + i), std::string(480, 'z'));
    }
    const auto r = run({"--bot", "--minutes", "2"}, RunAs{.fileSizeLimit = 40 * 1024});
    EXPECT_EQ(r.signal, 0) << "ended by signal " << r.signal << " (" << strsignal(r.signal) << ")\n" << r.err;
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_EQ(occurrences(r.err, "could not save"), 1u) << r.err;
    EXPECT_NE(r.err.find("the file is at the file size limit of this program"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("could not be made"), std::string::npos) << r.err;
    const auto again = run({"--script", "/dev/null"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
}

// The same limit over a whole half hour of the bot from a new save: the
// save is a few pages, so it keeps being saved (its log is emptied whenever
// a write meets the limit); the program never dies of the signal.
TEST_F(WriteRefusedTest, ASaveThatFitsUnderTheFileSizeLimitKeepsBeingSaved) {
    const auto r = run({"--bot", "--minutes", "30"}, RunAs{.fileSizeLimit = 40 * 1024});
    EXPECT_EQ(r.signal, 0) << "ended by signal " << r.signal << " (" << strsignal(r.signal) << ")\n" << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("could not save"), std::string::npos) << r.err;
}

// A start that cannot write says why in the words of the cause, not as a
// file that cannot be read, and creates nothing: no data folder, no event
// store beside a save that is refused, no -wal or -shm file.
TEST_F(WriteRefusedTest, AStartThatCannotWriteSaysWhyAndCreatesNothing) {
    const struct {
        const char* name;
        void (*prepare)(const std::filesystem::path& data);
        RunAs how;
        const char* says;
        std::vector<std::string> left; // what the data folder holds afterwards
    } cases[] = {
        {"a read-only data folder",
         [](const std::filesystem::path& data) {
             std::filesystem::create_directories(data);
             ::chmod(data.c_str(), 0555);
         },
         RunAs{.fileSizeLimit = {}, .unprivileged = true}, "cannot be written (Permission denied)", {}},
        {"a file size limit of nothing", [](const std::filesystem::path&) {}, RunAs{.fileSizeLimit = 0},
         "the file is at the file size limit of this program", {}},
        {"a save that cannot be read",
         [](const std::filesystem::path& data) {
             std::filesystem::create_directories(data);
             writeBytes(data / "save.db", std::string(4096, 'x'));
         },
         RunAs{}, "is not a readable SQLite database", {"save.db"}},
    };
    // The program may run as another user: it must reach the folder.
    ::chmod(_dir.path().c_str(), 0755);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(data());
        c.prepare(data());
        const auto r = run({"--script", "/dev/null"}, c.how);
        if (std::filesystem::exists(data())) ::chmod(data().c_str(), 0755);
        EXPECT_EQ(r.signal, 0) << r.err;
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(r.err.rfind("iron-idle: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("readable database"), std::string::npos) << "a write named as a read:\n" << r.err;
        EXPECT_EQ(files(), c.left);
        if (c.left.empty() && c.how.fileSizeLimit) {
            EXPECT_FALSE(std::filesystem::exists(data())) << "a new data folder";
        }
        if (c.left == std::vector<std::string>{"save.db"}) {
            EXPECT_EQ(readBytes(data() / "save.db"), std::string(4096, 'x'));
        }
    }
}

} // namespace
