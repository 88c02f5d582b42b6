#pragma once
// Whole-file saves of the game's records. A save is written next to the old file, flushed and renamed
// over it, so a crash at any point leaves the old or the new file; a failed save is logged and never
// throws into a game flow.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/save/save_records.h"

namespace Tablewise {

class SaveManager {
public:
    // Binary object stream of SettingsData or PlayerData. False (with an error logged) when the write
    // failed; the old file is then left as it was.
    template <class T>
    static bool Save(const std::string& path, const T& source) {
        return WriteBytes(path, EncodeRecord(source));
    }

    // None when the file does not exist; none with the warning "[SaveManager] Read file exception: "
    // and the reason when it cannot be read or is not exactly one record of T.
    template <class T>
    static std::optional<T> Read(const std::string& path) {
        auto bytes = ReadBytes(path);
        if (!bytes) return std::nullopt;
        auto record = DecodeRecord<T>(std::span<const std::uint8_t>(*bytes));
        if (!record) ReportReadFailure("the file is not a saved " + std::string(RecordName<T>()) + " record");
        return record;
    }

    // The same in JSON text, for records with to_json and from_json.
    template <class T>
    static bool SaveJson(const std::string& path, const T& source) {
        nlohmann::json json = source;
        std::string text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    template <class T>
    static std::optional<T> ReadJson(const std::string& path) {
        auto bytes = ReadBytes(path);
        if (!bytes) return std::nullopt;
        try {
            return nlohmann::json::parse(bytes->begin(), bytes->end()).get<T>();
        } catch (const std::exception& e) {
            ReportReadFailure(e.what());
            return std::nullopt;
        }
    }

    static constexpr const char* kReadWarning = "[SaveManager] Read file exception: ";

private:
    template <class T>
    static constexpr const char* RecordName();

    static bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
    // None when the file is missing; none with the warning when it exists but cannot be read.
    static std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path);
    static void ReportReadFailure(const std::string& reason);
};

template <>
constexpr const char* SaveManager::RecordName<SettingsData>() {
    return "Tablewise.SettingsData";
}
template <>
constexpr const char* SaveManager::RecordName<PlayerData>() {
    return "Tablewise.PlayerData";
}

void to_json(nlohmann::json& json, const SettingsData& record);
void from_json(const nlohmann::json& json, SettingsData& record);
void to_json(nlohmann::json& json, const PlayerData& record);
void from_json(const nlohmann::json& json, PlayerData& record);

}  // namespace Tablewise
