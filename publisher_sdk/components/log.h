#pragma once
// The SDK's logger: lines "[LEVEL]Qez/tag: message", written when the SDK's own level lets them
// through. Debug and info go to the engine's normal log, warnings and errors to its own levels.
#include <exception>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "publisher_sdk/components/auto_singleton.h"

namespace Qez::Components {

enum class LogLevel { Error = 0, Warning = 1, Info = 2, Debug = 3 };

class Log : public AutoSingleton<Log> {
public:
    // `force` is accepted for callers that pass it and changes nothing.
    void SetLogLevel(LogLevel level, bool force = false) { _level = level; }
    LogLevel GetLogLevel() const { return _level; }

    template <class M>
    void Debug(const M& message, std::string_view tag = {}) {
        if (static_cast<int>(_level) > 2) Write(LineKind::Debug, Text(message), tag);
    }
    template <class M>
    void Info(const M& message, std::string_view tag = {}) {
        if (static_cast<int>(_level) > 1) Write(LineKind::Info, Text(message), tag);
    }
    template <class M>
    void Warn(const M& message, std::string_view tag = {}) {
        if (static_cast<int>(_level) > 0) Write(LineKind::Warn, Text(message), tag);
    }
    template <class M>
    void Error(const M& message, std::string_view tag = {}) {
        Write(LineKind::Error, Text(message), tag);
    }
    // An exception report: the exception's type and text, at error level.
    void Exception(const std::exception& error, std::string_view tag = {});
    void Exception(std::exception_ptr error, std::string_view tag = {});
    template <class M>
    void Editor(const M& message, std::string_view tag = {}) {
        Write(LineKind::Editor, Text(message), tag);
    }

    enum class LineKind { Debug, Info, Warn, Error, Editor };
    // "[WARN]Qez/InitAds: Not initializing Ads because user is set VIP".
    static std::string FormatLine(LineKind kind, std::string_view tag, std::string_view message);

private:
    friend class AutoSingleton<Log>;
    Log() = default;

    template <class M>
    static std::string Text(const M& message) {
        if constexpr (std::is_convertible_v<const M&, std::string_view>) {
            return std::string(std::string_view(message));
        } else {
            std::ostringstream out;
            out << message;
            return out.str();
        }
    }
    static void Write(LineKind kind, const std::string& message, std::string_view tag);

    LogLevel _level = LogLevel::Error;
};

}  // namespace Qez::Components
