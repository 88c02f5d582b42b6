#pragma once
// Whole-file writes that never leave a half-written file (the bytes go into a file of their own beside
// the target, flushed to disk, which is then renamed over it), and reads that tell a missing file from
// one that is there but cannot be read. Every step goes through the seam of `file_faults.h`.
#include <string>
#include <string_view>

namespace Engine {

class AtomicFile {
public:
    enum class Status {
        Read,        // the bytes are the file's
        Missing,     // there is no such file
        Unreadable,  // something is there that could not be read: no access, an I/O error, or
                     // anything but a regular file (a folder, a pipe, a device; never waited on)
    };
    // What a read found. True, and `*`, only when the file was read.
    struct Contents {
        Status status = Status::Missing;
        std::string bytes;
        std::string error;  // why it is unreadable: the step, the path and the system's reason

        explicit operator bool() const { return status == Status::Read; }
        const std::string& operator*() const { return bytes; }
        std::string& operator*() { return bytes; }
        const std::string* operator->() const { return &bytes; }
    };

    // False (with errno-based text in `error`) when any step failed. The old file is intact unless
    // only the last step, the folder's flush, failed: the new file is then in place but may not
    // outlive a power cut.
    static bool Write(const std::string& path, std::string_view bytes, std::string* error = nullptr);
    static Contents Read(const std::string& path);

    // Renames `from` over `to` (a name made beside a file by these writes is removed when that fails).
    static bool Rename(const std::string& from, const std::string& to, std::string* error = nullptr);
    // A file rewritten often that need not reach the disk yet (a journal), written without making a
    // new file each time: the bytes go over `spare`, a file beside `path` kept from the last time (made
    // when missing), which then trades names with `path`, so that it holds the old bytes for the next
    // time. `path` holds the old or the new bytes throughout, and the file system is not asked to write
    // the new ones out first, as renaming over a file makes some do (a millisecond or more on a busy
    // disk). When `path` is missing the spare is renamed to it.
    static bool WriteThroughSpare(const std::string& path, std::string_view bytes, const std::string& spare,
                                  std::string* error = nullptr);
    // This process's spare for `path`.
    static std::string SpareName(const std::string& path);
    // A file that is already gone counts as removed.
    static bool Remove(const std::string& path, std::string* error = nullptr);
    // Flushes the folder's entries (the renames and removals in it) to disk.
    static bool SyncFolder(const std::string& folder, std::string* error = nullptr);
    // Removes the files that writers killed before their rename left beside their targets in the
    // folder (only other processes' names: this one's writes may be under way).
    static void RemoveLeftovers(const std::string& folder);
};

}  // namespace Engine
