#pragma once
// The debug log: info and error lines. The default sink writes to standard
// error; tests and the headless runner install a capturing sink.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

const char* logLevelName(LogLevel level); // "info", "error"

struct LogLine {
    LogLevel level;
    std::string text;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view text) = 0;
};

// Writes "[info] text" / "[error] text" lines to standard error.
class StderrLogSink final : public LogSink {
public:
    void write(LogLevel level, std::string_view text) override;
};

// Keeps every line in order; `take()` hands them over and starts afresh.
class CapturingLogSink final : public LogSink {
public:
    void write(LogLevel level, std::string_view text) override;
    const std::vector<LogLine>& lines() const { return _lines; }
    std::vector<LogLine> take();
    void clear() { _lines.clear(); }
    // Forgets all but the newest `keep` lines.
    void dropOldest(std::size_t keep);
    // True when some line has exactly this level and text.
    bool contains(LogLevel level, std::string_view text) const;
    // The texts of all lines, in order.
    std::vector<std::string> texts() const;

private:
    std::vector<LogLine> _lines;
};

// Forwards every line to two sinks (for example standard error and a capture).
class TeeLogSink final : public LogSink {
public:
    TeeLogSink(std::shared_ptr<LogSink> a, std::shared_ptr<LogSink> b);
    void write(LogLevel level, std::string_view text) override;

private:
    std::shared_ptr<LogSink> _a, _b;
};

class Log {
public:
    Log(); // writes to standard error
    explicit Log(std::shared_ptr<LogSink> sink);

    void info(std::string_view text) { _sink->write(LogLevel::Info, text); }
    void error(std::string_view text) { _sink->write(LogLevel::Error, text); }

    void setSink(std::shared_ptr<LogSink> sink);
    LogSink& sink() { return *_sink; }

private:
    std::shared_ptr<LogSink> _sink;
};

} // namespace engine
