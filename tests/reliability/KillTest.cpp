// The bot plays on an SQLite save while the test kills it with SIGKILL at
// seeded random moments. The killed run reports every preference write to
// the test through a pipe twice: before the write starts and once the call
// has returned. After each kill the save must pass SQLite's integrity
// check, and every key must hold either the last value whose write was
// confirmed or the value of the one write in flight: never an older value,
// never a torn one. A write of several keys in one call (the weight with
// the height) is in flight as a whole: the save holds all of its values or
// none.
#include "headless/Bot.h"
#include "headless/Runner.h"
#include "platform/Preferences.h"
#include "reliability/ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <sstream>

namespace {

using engine::PrefValue;

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

std::string unhex(const std::string& text) {
    if (text == "-") return {};
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

// One record of the journal: "B <type> <key> <value>" before a write (one
// for each key of a write of several), "C" after it, "S <type> <key> <value>" for each key of the snapshot taken
// at start, "R" once the snapshot is complete. Keys and string values are
// hex, floats are their bit patterns, so a record is one short line.
std::string record(char tag, const std::string& key, const PrefValue& v) {
    std::ostringstream s;
    s << tag << ' ';
    if (const int* i = std::get_if<int>(&v)) s << "i " << hex(key) << ' ' << *i;
    if (const float* f = std::get_if<float>(&v)) {
        std::uint32_t bits;
        std::memcpy(&bits, f, sizeof bits);
        s << "f " << hex(key) << ' ' << bits;
    }
    if (const std::string* t = std::get_if<std::string>(&v)) s << "s " << hex(key) << ' ' << hex(*t);
    s << '\n';
    return s.str();
}

// Values compare by their bits, so a NaN written is a NaN read.
bool sameValue(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) return std::memcmp(fa, &std::get<float>(b), sizeof(float)) == 0;
    return a == b;
}

std::string show(const PrefValue& v) {
    return std::visit([](const auto& x) {
        std::ostringstream s;
        s << x;
        return s.str();
    }, v);
}

// A store that reports each write around the real one. A record goes out
// in one write(2) of less than PIPE_BUF bytes, so a kill never tears it.
class JournalingStore final : public engine::PreferenceStore {
public:
    JournalingStore(engine::PreferenceStore& inner, int fd) : _inner(inner), _fd(fd) {}

    int getInt(const std::string& k, int d) const override { return _inner.getInt(k, d); }
    float getFloat(const std::string& k, float d) const override { return _inner.getFloat(k, d); }
    std::string getString(const std::string& k, const std::string& d) const override { return _inner.getString(k, d); }
    bool hasKey(const std::string& k) const override { return _inner.hasKey(k); }
    std::map<std::string, PrefValue> all() const override { return _inner.all(); }

    void setInt(const std::string& k, int v) override { around(k, v, [&] { _inner.setInt(k, v); }); }
    void setFloat(const std::string& k, float v) override { around(k, v, [&] { _inner.setFloat(k, v); }); }
    void setString(const std::string& k, const std::string& v) override {
        around(k, v, [&] { _inner.setString(k, v); });
    }
    void setValues(std::initializer_list<engine::PrefEntry> entries) override {
        std::string begin;
        for (const engine::PrefEntry& e : entries) begin += record('B', e.key, e.value);
        send(begin);
        _inner.setValues(entries);
        send("C\n");
    }

    void send(const std::string& line) const {
        if (::write(_fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(3);
    }

private:
    template <class F>
    void around(const std::string& key, const PrefValue& v, F write) {
        send(record('B', key, v));
        write();
        send("C\n");
    }

    engine::PreferenceStore& _inner;
    int _fd;
};

// The killed run: the bot on the SQLite save of `dataDir`, journaling to `fd`.
[[noreturn]] void playUntilKilled(const std::filesystem::path& dataDir, std::uint64_t seed, int fd) {
    headless::ProgramOptions o;
    o.headless = true;
    o.bot = true;
    o.dataDir = dataDir;
    o.assetsDir = reliability::sourceAssets();
    o.seed = seed;
    headless::Runner runner(o);
    if (!runner.start()) ::_exit(2);
    engine::PreferenceStore& real = runner.engine().prefs();
    auto journal = std::make_shared<JournalingStore>(real, fd);
    for (const auto& [key, value] : real.all()) journal->send(record('S', key, value));
    journal->send("R\n");
    runner.engine().setPrefs(journal);
    std::ostringstream sink;
    headless::runBot(runner, 1e6, sink);
    ::_exit(0);
}

struct Journal {
    std::map<std::string, PrefValue> confirmed;
    std::map<std::string, PrefValue> inFlight; // the keys of the write in flight
    bool ready = false;

    // Applies every complete line of `text` (and keeps the rest).
    void feed(std::string& text) {
        std::size_t end;
        while ((end = text.find('\n')) != std::string::npos) {
            std::istringstream line(text.substr(0, end));
            text.erase(0, end + 1);
            char tag;
            line >> tag;
            if (tag == 'R') {
                ready = true;
                continue;
            }
            if (tag == 'C') {
                for (const auto& [key, value] : inFlight) confirmed[key] = value;
                inFlight.clear();
                continue;
            }
            std::string type, key, value;
            line >> type >> key >> value;
            PrefValue v;
            if (type == "i") v = std::stoi(value);
            if (type == "f") {
                const std::uint32_t bits = static_cast<std::uint32_t>(std::stoul(value));
                float f;
                std::memcpy(&f, &bits, sizeof f);
                v = f;
            }
            if (type == "s") v = unhex(value);
            if (tag == 'S') confirmed[unhex(key)] = v;
            if (tag == 'B') inFlight[unhex(key)] = v;
        }
    }
};

std::string integrityCheck(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        result = std::string("cannot open: ") + sqlite3_errmsg(db);
    } else {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                result += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        } else {
            result = sqlite3_errmsg(db);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return result;
}

TEST(KillTest, EveryKeyHoldsItsLastConfirmedOrInFlightValueAfterEachOfAHundredKills) {
    constexpr int KILLS = 100;
    testsupport::TempDir dir("iron-idle-kill");
    const std::filesystem::path save = dir.file("save.db");
    std::mt19937_64 chance(20240611);
    // Most kills land within the first fraction of a second of play, some
    // later, so that starts, first frames and steady play are all hit.
    std::uniform_int_distribution<int> delayMs(0, 300);
    int writesSeen = 0;
    int inFlightAtKill = 0;

    for (int kill = 0; kill < KILLS; ++kill) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            playUntilKilled(dir.path(), 1000 + static_cast<std::uint64_t>(kill), fds[1]);
        }
        ::close(fds[1]);

        Journal journal;
        std::string pending;
        char buf[4096];
        auto readSome = [&](int timeoutMs) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return false;
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) return false;
            pending.append(buf, static_cast<std::size_t>(n));
            journal.feed(pending);
            return true;
        };
        // The kill comes only after the run has taken its snapshot: what it
        // wrote while starting is then known to be confirmed.
        const auto startDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!journal.ready && std::chrono::steady_clock::now() < startDeadline) readSome(100);
        ASSERT_TRUE(journal.ready) << "run " << kill << " did not start";
        const auto killAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs(chance));
        while (std::chrono::steady_clock::now() < killAt) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(killAt - std::chrono::steady_clock::now());
            readSome(static_cast<int>(std::max<long long>(0, left.count())));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        while (readSome(1000)) {
        }
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "run " << kill << " ended on its own with status " << status;

        ASSERT_EQ(integrityCheck(save), "ok") << "after kill " << kill;
        ASSERT_EQ(integrityCheck(dir.file("events.db")), "ok") << "after kill " << kill;
        std::map<std::string, PrefValue> found;
        {
            auto store = engine::SqlitePreferenceStore::open(save);
            ASSERT_TRUE(store.ok()) << store.error().message;
            found = (*store)->all();
        }

        for (const auto& [key, value] : found) {
            const auto c = journal.confirmed.find(key);
            const bool isConfirmed = c != journal.confirmed.end() && sameValue(c->second, value);
            const auto f = journal.inFlight.find(key);
            const bool isInFlight = f != journal.inFlight.end() && sameValue(f->second, value);
            EXPECT_TRUE(isConfirmed || isInFlight)
                << "after kill " << kill << ", " << key << " holds " << show(value) << "; confirmed "
                << (c == journal.confirmed.end() ? std::string("nothing") : show(c->second));
        }
        // The write in flight landed whole or not at all: every key holds
        // its new value, or every key its confirmed one (or nothing).
        bool allNew = true, allOld = true;
        for (const auto& [key, value] : journal.inFlight) {
            const auto held = found.find(key);
            const auto c = journal.confirmed.find(key);
            allNew = allNew && held != found.end() && sameValue(held->second, value);
            allOld = allOld && (held == found.end() ? c == journal.confirmed.end()
                                                    : c != journal.confirmed.end() && sameValue(c->second, held->second));
        }
        EXPECT_TRUE(allNew || allOld) << "after kill " << kill << ", a write of " << journal.inFlight.size()
                                      << " keys landed in part";
        for (const auto& [key, value] : journal.confirmed)
            EXPECT_TRUE(found.contains(key)) << "after kill " << kill << ", confirmed key " << key << " is gone";
        writesSeen += static_cast<int>(journal.confirmed.size());
        if (!journal.inFlight.empty()) ++inFlightAtKill;
        if (testing::Test::HasFailure()) return;
    }
    // The kills must have found a game being played and saved.
    EXPECT_GT(writesSeen, KILLS);
    RecordProperty("killsDuringAWrite", inFlightAtKill);
}

} // namespace
