/*
 * Turns messages and caught exceptions into records, prints them to stderr and passes them to the
 * registered sinks. Write and Exception both end in WriteRecord, which holds the one state lock
 * from the console print to the last sink, so records from different threads do not interleave.
 * LogCapture is such a sink: it stores records under its own mutex and answers queries about them.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "engine/core/object.h"

namespace Engine {

namespace {
struct LogState {
    // Recursive because sinks run with this lock held: a sink that logs, or adds or removes sinks,
    // re-enters on the same thread and would deadlock on a plain mutex.
    std::recursive_mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    LogLevel consoleLevel = LogLevel::Info;
    bool consoleEnabled = true;
};
LogState& State() {
    static LogState* state = new LogState();  // outlives static destructors that log
    return *state;
}
const char* LevelWord(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "DEBUG";
        case LogLevel::Info:
            return "INFO";
        case LogLevel::Warning:
            return "WARN";
        case LogLevel::Error:
            return "ERROR";
    }
    return "?";
}
}  // namespace

void Log::WriteRecord(const LogRecord& record) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // The level filters the console alone; sinks receive records of every level, even with the
    // console off.
    if (s.consoleEnabled && record.level >= s.consoleLevel) {
        if (record.context.empty())
            std::fprintf(stderr, "%s %s\n", LevelWord(record.level), record.message.c_str());
        else
            std::fprintf(stderr, "%s %s (%s)\n", LevelWord(record.level), record.message.c_str(),
                         record.context.c_str());
    }
    // Iterates over a copy, since a sink may change the list from inside its Write; the copied
    // pointers also keep a sink alive if it removes itself.
    auto sinks = s.sinks;
    for (auto& sink : sinks) sink->Write(record);
}

void Log::Write(LogLevel level, std::string_view message, const Object* context) {
    LogRecord record{level, std::string(message), {}};
    if (context) record.context = context->Name();
    WriteRecord(record);
}

void Log::Exception(std::exception_ptr error, const Object* context, std::string_view where) {
    std::string text;
    try {
        // Rethrowing is the way to read what an exception_ptr holds. A null pointer skips it and
        // logs "unknown failure".
        if (error) std::rethrow_exception(error);
        text = "unknown failure";
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        text = "non-standard exception";
    }
    if (!where.empty()) text = std::string(where) + ": " + text;
    Write(LogLevel::Error, text, context);
}

// A sink added twice gets each record twice; RemoveSink takes out every entry for it at once.
void Log::AddSink(std::shared_ptr<LogSink> sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}

void Log::SetConsoleLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().consoleLevel = level;
}

void Log::SetConsoleEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().consoleEnabled = enabled;
}

void LogCapture::Write(const LogRecord& record) {
    std::lock_guard lock(_mutex);
    _records.push_back(record);
}

std::vector<LogRecord> LogCapture::Records() const {
    std::lock_guard lock(_mutex);
    return _records;
}

std::vector<std::string> LogCapture::Messages(LogLevel minimum) const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> out;
    for (auto& r : _records)
        if (r.level >= minimum) out.push_back(r.message);
    return out;
}

bool LogCapture::Contains(std::string_view fragment) const {
    // Takes no lock here: Count locks _mutex, which is not recursive.
    return Count(fragment) > 0;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(_mutex);
    for (auto& r : _records)
        if (r.level == level && r.message.find(fragment) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(std::string_view fragment) const {
    std::lock_guard lock(_mutex);
    size_t n = 0;
    for (auto& r : _records)
        if (r.message.find(fragment) != std::string::npos) ++n;
    return n;
}

size_t LogCapture::CountAtLeast(LogLevel level) const {
    std::lock_guard lock(_mutex);
    size_t n = 0;
    for (auto& r : _records)
        if (r.level >= level) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(_mutex);
    _records.clear();
}

}  // namespace Engine
