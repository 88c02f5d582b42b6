#pragma once

// The two saved records and their byte form in "/SaveData.byte" and "/PlayerData.byte".
// Decoding gives nothing for any stream that is not exactly one record of the asked type.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Tablewise {

struct SettingsData {
    bool IsVibrationOn = true;
    std::int32_t CurrentLevelNumber = 0;
    std::int32_t LastMaxOptionNumber = 0;

    bool operator==(const SettingsData&) const = default;
};

struct PlayerData {
    std::int32_t CountCustomers = 0;

    bool operator==(const PlayerData&) const = default;
};

std::vector<std::uint8_t> EncodeRecord(const SettingsData& record);
std::vector<std::uint8_t> EncodeRecord(const PlayerData& record);

// Defined for SettingsData and PlayerData only.
template <class T>
std::optional<T> DecodeRecord(std::span<const std::uint8_t> bytes);

template <>
std::optional<SettingsData> DecodeRecord<SettingsData>(std::span<const std::uint8_t> bytes);
template <>
std::optional<PlayerData> DecodeRecord<PlayerData>(std::span<const std::uint8_t> bytes);

}  // namespace Tablewise
