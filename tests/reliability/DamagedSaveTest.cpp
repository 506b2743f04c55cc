// A saved game that cannot be read stops the program with one message that
// names the file and what is wrong, and the file is left exactly as it was.
// --reset-damaged-save moves a damaged file aside under a new name (its
// bytes unchanged) and starts a new game.
#include "reliability/ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>

namespace {

using reliability::readBytes;
using reliability::runIronIdle;
using reliability::writeBytes;

// Makes a real save by running the program, spoils it, then runs the program again and checks the
// message, the exit code and the bytes left on disk. The loops over FILE_DAMAGES delete the data
// folder and call SetUp() again, so each kind of damage starts from a good save. The reference
// bytes are read after the damage and before the run under test. Without the reset flag they must
// still be in the save; with it they must turn up in one copy set aside, next to a new game that a
// plain start accepts.
class DamagedSaveTest : public testing::Test {
protected:
    void SetUp() override {
        writeBytes(_dir.file("short.script"), "wait 1\n");
        // A real save to damage: one game minute of the bot.
        const auto made = run({"--bot", "--minutes", "1"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        ASSERT_TRUE(std::filesystem::is_regular_file(save()));
    }

    // Adds the short script unless the caller asks for the bot. A headless run with neither is the
    // demo, which is refused on a save that has a game, and that refusal would mask the result
    // under test.
    reliability::ProgramResult run(std::vector<std::string> extra, const reliability::RunAs& how = {}) {
        std::vector<std::string> args{"--headless", "--data-dir", data().string(), "--assets",
                                      reliability::sourceAssets().string()};
        if (std::find(extra.begin(), extra.end(), "--bot") == extra.end()) {
            args.push_back("--script");
            args.push_back(_dir.file("short.script").string());
        }
        args.insert(args.end(), extra.begin(), extra.end());
        return runIronIdle(args, how);
    }

    std::filesystem::path data() const { return _dir.path() / "data"; }
    std::filesystem::path save() const { return data() / "save.db"; }

    // Needs data() to be an existing folder, since directory_iterator throws otherwise. The order
    // of entries is unspecified, so callers rely on the count, or on front() once the count is
    // known to be 1.
    std::vector<std::filesystem::path> asideCopies() const {
        std::vector<std::filesystem::path> out;
        for (const auto& entry : std::filesystem::directory_iterator(data()))
            if (entry.path().filename().string().starts_with("save.db.damaged-")) out.push_back(entry.path());
        return out;
    }

    testsupport::TempDir _dir{"iron-idle-damaged"};
};

struct Damage {
    const char* name;
    std::function<void(const std::filesystem::path& save)> apply;
    const char* problem; // words the message must hold
};

// The page size a database's header gives (bytes 16 and 17, big-endian;
// 1 stands for 65536).
std::uintmax_t pageSize(const std::filesystem::path& file) {
    const std::string header = readBytes(file).substr(0, 18);
    if (header.size() < 18) return 0;
    // The casts keep bytes of 0x80 and up from turning negative where char is signed. Bytes 0x10
    // 0x00 give 16 << 8 | 0 = 4096.
    const unsigned bytes = static_cast<unsigned char>(header[16]) << 8 | static_cast<unsigned char>(header[17]);
    return bytes == 1 ? 65536 : bytes;
}

// SQLite pages are at least 512 bytes, so half a page still holds the whole 100-byte header: the
// file begins like a database and breaks off later. The page size is read from the save while it
// is still whole.
const Damage FILE_DAMAGES[] = {
    {"truncated to half a page",
     [](const std::filesystem::path& f) { std::filesystem::resize_file(f, pageSize(f) / 2); }, "not"},
    {"truncated to its header",
     [](const std::filesystem::path& f) { std::filesystem::resize_file(f, 50); }, "not"},
    {"random bytes",
     [](const std::filesystem::path& f) {
         // The fixed seed gives the same bytes in every run, so a failure can be repeated.
         std::mt19937 chance(7);
         std::string bytes(8192, '\0');
         for (char& c : bytes) c = static_cast<char>(chance());
         writeBytes(f, bytes);
     },
     "not a readable SQLite database"},
    {"a text file in its place",
     [](const std::filesystem::path& f) { writeBytes(f, readBytes(reliability::sourceAssets() / "items.json")); },
     "not a readable SQLite database"},
};

TEST_F(DamagedSaveTest, ADamagedFileStopsTheGameWithOneMessageAndIsKeptAsItIs) {
    for (const Damage& d : FILE_DAMAGES) {
        SCOPED_TRACE(d.name);
        std::filesystem::remove_all(data());
        SetUp();
        d.apply(save());
        const std::string before = readBytes(save());

        const auto r = run({});
        EXPECT_EQ(r.signal, 0);
        EXPECT_NE(r.exitCode, 0);
        // The message must open with the program's name, as rfind at position 0 matches only
        // there.
        EXPECT_EQ(r.err.rfind("iron-idle: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(save().string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(d.problem), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--reset-damaged-save"), std::string::npos) << r.err;
        EXPECT_EQ(readBytes(save()), before);
        // SQLite keeps its write-ahead log under this name, so the refused run must leave no such
        // file beside the save.
        EXPECT_FALSE(std::filesystem::exists(save().string() + "-wal"));

        // Asking again gives the same answer: nothing was changed by the first.
        const auto again = run({});
        EXPECT_EQ(again.err, r.err);
        EXPECT_EQ(readBytes(save()), before);
    }
}

TEST_F(DamagedSaveTest, TheResetFlagKeepsTheDamagedFileAsideAndStartsANewGame) {
    for (const Damage& d : FILE_DAMAGES) {
        SCOPED_TRACE(d.name);
        // Removing the whole folder also clears the copy set aside in the round before, which
        // would otherwise make the count below 2.
        std::filesystem::remove_all(data());
        SetUp();
        d.apply(save());
        const std::string before = readBytes(save());

        const auto r = run({"--reset-damaged-save"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const auto aside = asideCopies();
        // Fatal, because front() on an empty list is undefined.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readBytes(aside.front()), before);
        // The run succeeds but still reports on the error stream where the old file went.
        EXPECT_NE(r.err.find(aside.front().string()), std::string::npos) << r.err;
        // The new game is a readable save again, and a plain start uses it.
        const auto next = run({});
        EXPECT_EQ(next.exitCode, 0) << next.err;
    }
}

TEST_F(DamagedSaveTest, AFolderInPlaceOfTheSaveIsNamedAndLeftAloneEvenWithTheResetFlag) {
    std::filesystem::remove(save());
    std::filesystem::create_directory(save());
    // The file inside gives the folder content whose loss would show.
    writeBytes(save() / "keep.txt", "mine");
    // The folder is not rebuilt between rounds, so the second also starts from what the first left
    // behind.
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "with --reset-damaged-save" : "without the flag");
        const auto r = run(reset ? std::vector<std::string>{"--reset-damaged-save"} : std::vector<std::string>{});
        EXPECT_EQ(r.signal, 0);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find(save().string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("is a folder, not a file"), std::string::npos) << r.err;
        EXPECT_EQ(readBytes(save() / "keep.txt"), "mine");
        EXPECT_TRUE(asideCopies().empty());
    }
}

// Run as an ordinary user where the tests run as root, whom permission bits
// do not bind.
TEST_F(DamagedSaveTest, AReadOnlyDataFolderIsNamedAndTheSaveKept) {
    // Read before the permissions change and compared after they are restored.
    const std::string before = readBytes(save());
    ::chmod(_dir.path().c_str(), 0755);
    ::chmod(data().c_str(), 0555);
    ::chmod(save().c_str(), 0444);
    // The modes set above let another user reach the data folder and read the save but write to
    // neither. They are put back straight after the run, before any check, so a failed check
    // cannot leave the folder locked against clean-up.
    const auto r = run({}, reliability::RunAs{.fileSizeLimit = {}, .unprivileged = true});
    ::chmod(save().c_str(), 0644);
    ::chmod(data().c_str(), 0755);
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.err.rfind("iron-idle: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(data().string()), std::string::npos) << r.err;
    EXPECT_EQ(readBytes(save()), before);
}

TEST_F(DamagedSaveTest, AFileInPlaceOfTheDataFolderIsNamed) {
    // The folder has to go first, as a file cannot be written under the name of an existing
    // folder.
    std::filesystem::remove_all(data());
    writeBytes(data(), "not a folder");
    const auto r = run({});
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find(data().string()), std::string::npos) << r.err;
    // The file must keep its content and not be replaced by a new data folder.
    EXPECT_EQ(readBytes(data()), "not a folder");
}

} // namespace
