#pragma once
// Logging with levels, an optional context object and replaceable sinks.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Object;

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

struct LogRecord {
    LogLevel level = LogLevel::Info;
    std::string message;
    std::string context;  // name of the context object, empty when none
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogRecord& record) = 0;
};

// Process-wide logger. Safe to call from any thread; sinks are called under one lock.
class Log {
public:
    static void Write(LogLevel level, std::string_view message, const Object* context = nullptr);
    static void Debug(std::string_view message, const Object* context = nullptr) {
        Write(LogLevel::Debug, message, context);
    }
    static void Info(std::string_view message, const Object* context = nullptr) {
        Write(LogLevel::Info, message, context);
    }
    static void Warning(std::string_view message, const Object* context = nullptr) {
        Write(LogLevel::Warning, message, context);
    }
    static void Error(std::string_view message, const Object* context = nullptr) {
        Write(LogLevel::Error, message, context);
    }
    // Logs an exception caught by the engine with its context.
    static void Exception(std::exception_ptr error, const Object* context = nullptr,
                          std::string_view where = {});
    static void WriteRecord(const LogRecord& record);

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    // The console sink prints records at or above this level (default Info).
    static void SetConsoleLevel(LogLevel level);
    static void SetConsoleEnabled(bool enabled);
};

// Records every line while installed; tests use it to check log lines.
class LogCapture : public LogSink, public std::enable_shared_from_this<LogCapture> {
public:
    void Write(const LogRecord& record) override;
    std::vector<LogRecord> Records() const;
    std::vector<std::string> Messages(LogLevel minimum = LogLevel::Debug) const;
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    size_t Count(std::string_view fragment) const;
    size_t CountAtLeast(LogLevel level) const;
    void Clear();

private:
    mutable std::mutex _mutex;
    std::vector<LogRecord> _records;
};

}  // namespace Engine
