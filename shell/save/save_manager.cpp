/*
 * Does the file work beneath the save templates: raw bytes in and out, damaged files set aside,
 * and the JSON form of the records. ReadBytes sorts each failure into a status, and Restore acts
 * on it: Damaged leads to MoveAside, Unreadable to KeepUntouched, and the other failures to a
 * fresh save of defaults. Choosing the wrong status here can therefore cost the player a file.
 */
#include "shell/save/save_manager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "engine/core/log.h"
#include "engine/platform/atomic_file.h"
#include "shell/config/json_fields.h"

namespace Tablewise {

namespace {
// Save files hold a few dozen bytes; anything far larger is not one of them.
constexpr std::size_t kMaxSaveBytes = 64 * 1024;
}  // namespace

bool SaveManager::WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::string error;
    std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (Engine::AtomicFile::Write(path, view, &error)) return true;
    Engine::Log::Error("[SaveManager] Write file exception: " + error);
    return false;
}

SaveManager::FileRead SaveManager::ReadBytes(const std::string& path) {
    // Without O_NONBLOCK, opening a pipe waits for a writer that never comes.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        int err = errno;
        // The only failure without a warning, since a first run has no file yet.
        if (err == ENOENT) return {ReadStatus::Missing, {}};
        ReportReadFailure(path + ": " + std::strerror(err));
        return {ReadStatus::Unreadable, {}};
    }
    struct stat info {};
    // Asks about the open descriptor, not the path, so the type checked belongs to the very file
    // that is read. A folder can be opened read-only and is turned away here too.
    if (::fstat(fd, &info) != 0) {
        // Saved before close, which may change errno.
        int err = errno;
        ::close(fd);
        ReportReadFailure(path + ": " + std::strerror(err));
        return {ReadStatus::Unreadable, {}};
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        ReportReadFailure(path + " is not a file");
        return {ReadStatus::NotAFile, {}};
    }
    FileRead file{ReadStatus::Read, {}};
    std::uint8_t chunk[4096];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            // A signal interrupted the call before any byte arrived, so the read is simply
            // repeated.
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            ReportReadFailure(path + ": " + std::strerror(err));
            return {ReadStatus::Unreadable, {}};
        }
        if (n == 0) break;
        // Checked before appending, so the buffer never grows past the limit: exactly 65536 bytes
        // pass, one more makes the file Damaged.
        if (file.bytes.size() + static_cast<std::size_t>(n) > kMaxSaveBytes) {
            ::close(fd);
            ReportReadFailure(path + " is too large for a save file");
            return {ReadStatus::Damaged, {}};
        }
        file.bytes.insert(file.bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return file;
}

void SaveManager::ReportReadFailure(const std::string& reason) {
    Engine::Log::Warning(kReadWarning + reason);
}

// Tries .bad, then .bad.1 up to .bad.99. Any error other than a taken name ends the search.
bool SaveManager::MoveAside(const std::string& path) {
    // Earlier damaged copies are kept: the first free name is taken.
    for (int n = 0; n < 100; ++n) {
        const std::string aside = path + ".bad" + (n == 0 ? std::string() : "." + std::to_string(n));
        struct stat taken {};
        // rename would silently replace an existing file, so the name must be free. lstat also
        // counts a dangling link as taken.
        if (::lstat(aside.c_str(), &taken) == 0) continue;
        int err = errno;
        if (err == ENOENT) {
            if (::rename(path.c_str(), aside.c_str()) == 0) {
                Engine::Log::Warning("[SaveManager] The damaged file " + path + " was moved to " + aside);
                return true;
            }
            // Replaces the ENOENT of the lookup, so the log below gives the reason the rename
            // failed.
            err = errno;
        }
        Engine::Log::Error("[SaveManager] The damaged file " + path +
                           " could not be moved aside: " + std::strerror(err));
        return false;
    }
    Engine::Log::Error("[SaveManager] The damaged file " + path + " could not be moved aside: no free name");
    return false;
}

// Only logs. The block on saving comes from the writable flag that Restore returns, which its
// callers have to honour.
void SaveManager::KeepUntouched(const std::string& path) {
    Engine::Log::Error("[SaveManager] " + path +
                       " is left as it is: nothing is saved over it until the game starts again");
}

void to_json(nlohmann::json& json, const SettingsData& record) {
    json = {{"IsVibrationOn", record.IsVibrationOn},
            {"CurrentLevelNumber", record.CurrentLevelNumber},
            {"LastMaxOptionNumber", record.LastMaxOptionNumber}};
}

// Fills a fresh record first: if a read throws, the target stays unchanged, and a field left unset
// gets its default, not the target's old value.
void from_json(const nlohmann::json& json, SettingsData& record) {
    SettingsData read;
    Json::Read(json, "IsVibrationOn", read.IsVibrationOn);
    Json::Read(json, "CurrentLevelNumber", read.CurrentLevelNumber);
    Json::Read(json, "LastMaxOptionNumber", read.LastMaxOptionNumber);
    record = read;
}

// The inner braces form a key and value pair, so the result is an object such as
// {"CountCustomers":7}. The key must match the one in from_json.
void to_json(nlohmann::json& json, const PlayerData& record) {
    json = {{"CountCustomers", record.CountCustomers}};
}

void from_json(const nlohmann::json& json, PlayerData& record) {
    PlayerData read;
    Json::Read(json, "CountCustomers", read.CountCustomers);
    record = read;
}

}  // namespace Tablewise
