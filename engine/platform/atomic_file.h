#pragma once
// Whole-file writes that never leave a half-written file: a temporary file in the same folder,
// flushed to disk, then renamed over the old one.
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class AtomicFile {
public:
    // Bytes written under the temporary name and not yet flushed: the system holds them, so they
    // outlive a killed process, but not yet a power cut. `Finish` completes the write; dropping it
    // leaves the temporary file for the next writer to truncate.
    class Staged {
    public:
        Staged(Staged&& other) noexcept;
        Staged& operator=(Staged&& other) noexcept;
        Staged(const Staged&) = delete;
        Staged& operator=(const Staged&) = delete;
        ~Staged();

        // Flushes, renames over the target and flushes the folder. Makes no allocation, so another
        // thread may run it; on failure the temporary file is removed and the old file is intact.
        bool Finish() noexcept;
        // What failed in Finish, errno-based.
        std::string Error() const;

    private:
        friend class AtomicFile;
        Staged(std::string path, std::string tmp, std::string dir, int fd);
        std::string _path, _tmp, _dir;
        int _fd = -1;
        const char* _failedStep = nullptr;
        int _errno = 0;
    };

    // False (with errno-based text in `error`) when any step failed; the old file is then intact.
    static bool Write(const std::string& path, std::string_view bytes, std::string* error = nullptr);
    // The first half of Write: nothing when the bytes could not be written (see `error`).
    static std::optional<Staged> Stage(const std::string& path, std::string_view bytes,
                                       std::string* error = nullptr);
    // Where Stage and Write put the bytes before the rename.
    static std::string StagingPath(const std::string& path);
    static std::optional<std::string> Read(const std::string& path);
};

}  // namespace Engine
