#pragma once
// The preference store: int, float and string values by key, with a default
// on read. A value read with another type than it was written with reads as
// the default. Every write is durable when the call returns (SQLite backend)
// so a process killed right after a write keeps it.

#include "platform/Result.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

using PrefValue = std::variant<int, float, std::string>;

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    virtual int getInt(const std::string& key, int defaultValue = 0) const = 0;
    virtual float getFloat(const std::string& key, float defaultValue = 0.0f) const = 0;
    virtual std::string getString(const std::string& key, const std::string& defaultValue = "") const = 0;
    virtual bool hasKey(const std::string& key) const = 0;

    virtual void setInt(const std::string& key, int value) = 0;
    virtual void setFloat(const std::string& key, float value) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;

    // Every key with its typed value, sorted by key (for state dumps).
    virtual std::map<std::string, PrefValue> all() const = 0;
};

// Kept in memory only; for tests and benchmarks.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    int getInt(const std::string& key, int defaultValue = 0) const override;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const override;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const override;
    bool hasKey(const std::string& key) const override;
    void setInt(const std::string& key, int value) override;
    void setFloat(const std::string& key, float value) override;
    void setString(const std::string& key, const std::string& value) override;
    std::map<std::string, PrefValue> all() const override;

private:
    std::map<std::string, PrefValue> _values;
};

// One SQLite file. WAL journal with synchronous=NORMAL: each write is its
// own committed transaction; prepared statements only. A file that is not
// a readable preference database is reported by `open` and left untouched.
class SqlitePreferenceStore final : public PreferenceStore {
public:
    static Result<std::unique_ptr<SqlitePreferenceStore>> open(const std::filesystem::path& file);
    ~SqlitePreferenceStore() override;

    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    int getInt(const std::string& key, int defaultValue = 0) const override;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const override;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const override;
    bool hasKey(const std::string& key) const override;
    void setInt(const std::string& key, int value) override;
    void setFloat(const std::string& key, float value) override;
    void setString(const std::string& key, const std::string& value) override;
    std::map<std::string, PrefValue> all() const override;

    const std::filesystem::path& path() const { return _path; }

private:
    SqlitePreferenceStore(sqlite3* db, std::filesystem::path path);
    struct Statements;
    sqlite3* _db = nullptr;
    std::filesystem::path _path;
    std::unique_ptr<Statements> _stmts;
};

} // namespace engine
