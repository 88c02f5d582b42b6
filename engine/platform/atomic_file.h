#pragma once
// Whole-file writes that never leave a half-written file: a temporary file in the same folder,
// flushed to disk, then renamed over the old one.
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class AtomicFile {
public:
    // False (with errno-based text in `error`) when any step failed; the old file is then intact.
    static bool Write(const std::string& path, std::string_view bytes, std::string* error = nullptr);
    static std::optional<std::string> Read(const std::string& path);
};

}  // namespace Engine
