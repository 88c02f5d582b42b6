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

std::optional<std::vector<std::uint8_t>> SaveManager::ReadBytes(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) ReportReadFailure(path + ": " + std::strerror(errno));
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        ReportReadFailure(path + " is not a file");
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            ReportReadFailure(path + ": " + std::strerror(err));
            return std::nullopt;
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<std::size_t>(n) > kMaxSaveBytes) {
            ::close(fd);
            ReportReadFailure(path + " is too large for a save file");
            return std::nullopt;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

void SaveManager::ReportReadFailure(const std::string& reason) {
    Engine::Log::Warning(kReadWarning + reason);
}

void to_json(nlohmann::json& json, const SettingsData& record) {
    json = {{"IsVibrationOn", record.IsVibrationOn},
            {"CurrentLevelNumber", record.CurrentLevelNumber},
            {"LastMaxOptionNumber", record.LastMaxOptionNumber}};
}

void from_json(const nlohmann::json& json, SettingsData& record) {
    SettingsData read;
    Json::Read(json, "IsVibrationOn", read.IsVibrationOn);
    Json::Read(json, "CurrentLevelNumber", read.CurrentLevelNumber);
    Json::Read(json, "LastMaxOptionNumber", read.LastMaxOptionNumber);
    record = read;
}

void to_json(nlohmann::json& json, const PlayerData& record) {
    json = {{"CountCustomers", record.CountCustomers}};
}

void from_json(const nlohmann::json& json, PlayerData& record) {
    PlayerData read;
    Json::Read(json, "CountCustomers", read.CountCustomers);
    record = read;
}

}  // namespace Tablewise
