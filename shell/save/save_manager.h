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
        return ReadWithStatus<T>(path).record;
    }

    // What a read found at the path.
    enum class ReadStatus {
        Read,        // one record of T
        Missing,     // no such file
        NotAFile,    // a folder, a pipe or a device: it holds nothing of the player's
        Damaged,     // a file whose bytes are not one record of T
        Unreadable,  // the file is there but could not be read (no descriptor free, no access, I/O)
    };
    template <class T>
    struct ReadResult {
        ReadStatus status = ReadStatus::Missing;
        std::optional<T> record;
    };
    template <class T>
    static ReadResult<T> ReadWithStatus(const std::string& path) {
        FileRead file = ReadBytes(path);
        if (file.status != ReadStatus::Read) return {file.status, std::nullopt};
        auto record = DecodeRecord<T>(std::span<const std::uint8_t>(file.bytes));
        if (!record) {
            ReportReadFailure("the file is not a saved " + std::string(RecordName<T>()) + " record");
            return {ReadStatus::Damaged, std::nullopt};
        }
        return {ReadStatus::Read, std::move(record)};
    }

    // The record a save file holds at start, or the defaults.
    template <class T>
    struct Restored {
        T record;
        // False when the file is left as it is for the rest of the run: it could not be read, so the
        // player's progress may still be in it, and nothing must be saved over it.
        bool writable = true;
    };
    // A missing file, or anything other than a file, gets the defaults saved at once. A damaged file is
    // first moved aside (to "<name>.bad", or "<name>.bad.N" when that is taken) so that its bytes stay;
    // when it cannot be moved, or the file could not be read at all, it is left untouched.
    template <class T>
    static Restored<T> Restore(const std::string& path) {
        ReadResult<T> read = ReadWithStatus<T>(path);
        if (read.record) return {std::move(*read.record), true};
        Restored<T> restored{T{}, true};
        if (read.status == ReadStatus::Unreadable ||
            (read.status == ReadStatus::Damaged && !MoveAside(path))) {
            KeepUntouched(path);
            restored.writable = false;
            return restored;
        }
        Save(path, restored.record);
        return restored;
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
        FileRead file = ReadBytes(path);
        if (file.status != ReadStatus::Read) return std::nullopt;
        try {
            return nlohmann::json::parse(file.bytes.begin(), file.bytes.end()).get<T>();
        } catch (const std::exception& e) {
            ReportReadFailure(e.what());
            return std::nullopt;
        }
    }

    static constexpr const char* kReadWarning = "[SaveManager] Read file exception: ";

private:
    template <class T>
    static constexpr const char* RecordName();

    struct FileRead {
        ReadStatus status = ReadStatus::Missing;
        std::vector<std::uint8_t> bytes;
    };

    static bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
    // The bytes, or why there are none: every status but Read and Missing comes with the warning.
    // Never blocks (a pipe at the path is not opened for reading), and a file far larger than any
    // save is not read whole (Damaged).
    static FileRead ReadBytes(const std::string& path);
    static void ReportReadFailure(const std::string& reason);
    // Renames the file to a free "<path>.bad" name; false (logged) when that fails.
    static bool MoveAside(const std::string& path);
    static void KeepUntouched(const std::string& path);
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
