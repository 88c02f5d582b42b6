/*
 * Turns a message or an exception into one tagged line and passes it to the engine's logger.
 * Messages go through FormatLine and then Write, which picks the engine level; exceptions skip
 * both, so their lines carry no level word. Nothing here checks the SDK's level: the header's
 * templates do that before calling Write, and exceptions are reported whatever the level.
 */
#include "publisher_sdk/components/log.h"

#include <typeinfo>

#include "engine/core/log.h"

namespace Qez::Components {

namespace {
const char* Word(Log::LineKind kind) {
    switch (kind) {
        case Log::LineKind::Debug:
            return "DEBUG";
        case Log::LineKind::Info:
            return "INFO";
        case Log::LineKind::Warn:
            return "WARN";
        case Log::LineKind::Error:
            return "ERROR";
        case Log::LineKind::Editor:
            return "EDITOR";
    }
    return "";
}
}  // namespace

std::string Log::FormatLine(LineKind kind, std::string_view tag, std::string_view message) {
    std::string line = "[";
    line += Word(kind);
    line += "]Qez/";
    line += tag;
    line += ": ";
    line += message;
    return line;
}

void Log::Write(LineKind kind, const std::string& message, std::string_view tag) {
    std::string line = FormatLine(kind, tag, message);
    switch (kind) {
        case LineKind::Warn:
            Engine::Log::Warning(line);
            break;
        case LineKind::Error:
            Engine::Log::Error(line);
            break;
        // Debug and Editor lines land here too, so only the bracketed word tells them from Info.
        default:
            Engine::Log::Info(line);
            break;
    }
}

void Log::Exception(const std::exception& error, std::string_view tag) {
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status), std::free);
    std::string text = "Qez/" + std::string(tag) + ": " +
                       (status == 0 && name ? name.get() : typeid(error).name()) + ": " + error.what();
    Engine::Log::Error(text);
}

void Log::Exception(std::exception_ptr error, std::string_view tag) {
    try {
        // A null pointer throws nothing and reaches the last line, as does a thrown value not
        // derived from std::exception.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Exception(e, tag);
        return;
    } catch (...) {
    }
    Engine::Log::Error("Qez/" + std::string(tag) + ": unknown failure");
}

}  // namespace Qez::Components
