/*
 * Formats log lines and carries them to interchangeable sinks: standard error, an in-memory list,
 * or a pair of other sinks. Log keeps its sink non-null in both constructors and in setSink, so
 * its write calls need no check.
 */
#include "platform/Log.h"

#include <cstdio>
#include <utility>

namespace engine {

const char* logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Error:
        return "error";
    }
    // Reached only by a value outside the enumerators.
    return "info";
}

void StderrLogSink::write(LogLevel level, std::string_view text) {
    // One formatted write per line, so lines from two sinks never interleave
    // within a line.
    std::string line;
    // "[error] " and the newline take 9 characters, so 10 spare ones avoid a second allocation.
    line.reserve(text.size() + 10);
    line += '[';
    line += logLevelName(level);
    line += "] ";
    line += text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void CapturingLogSink::write(LogLevel level, std::string_view text) {
    _lines.push_back(LogLine{level, std::string(text)});
}

std::vector<LogLine> CapturingLogSink::take() {
    std::vector<LogLine> taken = std::move(_lines);
    // A moved-from vector has an unspecified content, so it is emptied explicitly.
    _lines.clear();
    return taken;
}

void CapturingLogSink::dropOldest(std::size_t keep) {
    if (_lines.size() <= keep) return;
    // With 5 lines and keep 2, the first 3 go. The return above keeps the end position from
    // falling before the beginning.
    _lines.erase(_lines.begin(), _lines.end() - static_cast<std::ptrdiff_t>(keep));
}

bool CapturingLogSink::contains(LogLevel level, std::string_view text) const {
    for (const LogLine& line : _lines) {
        if (line.level == level && line.text == text) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> CapturingLogSink::texts() const {
    std::vector<std::string> result;
    result.reserve(_lines.size());
    for (const LogLine& line : _lines) {
        result.push_back(line.text);
    }
    return result;
}

// Either sink may be null; write skips it.
TeeLogSink::TeeLogSink(std::shared_ptr<LogSink> a, std::shared_ptr<LogSink> b)
    : _a(std::move(a)), _b(std::move(b)) {}

void TeeLogSink::write(LogLevel level, std::string_view text) {
    if (_a) {
        _a->write(level, text);
    }
    if (_b) {
        _b->write(level, text);
    }
}

Log::Log() : _sink(std::make_shared<StderrLogSink>()) {}

Log::Log(std::shared_ptr<LogSink> sink) : _sink(std::move(sink)) {
    if (!_sink) {
        _sink = std::make_shared<StderrLogSink>();
    }
}

void Log::setSink(std::shared_ptr<LogSink> sink) {
    // A null sink would make every later line a crash; fall back to stderr.
    _sink = sink ? std::move(sink) : std::make_shared<StderrLogSink>();
}

} // namespace engine
