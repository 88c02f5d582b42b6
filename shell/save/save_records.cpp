#include "shell/save/save_records.h"

#include <array>
#include <string_view>

#include "shell/save/nrbf.h"

namespace Tablewise {
namespace {

using Nrbf::ClassInfo;
using Nrbf::MemberInfo;
using Nrbf::PrimitiveType;
using Nrbf::Value;

// The game's own library, written as a full display name in the usual form. Readers match the class by
// its type name and members only, so older files with another library name still load.
constexpr std::string_view kLibraryName = "Tablewise, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

constexpr std::array<MemberInfo, 3> kSettingsMembers{{
    {"IsVibrationOn", PrimitiveType::Boolean},
    {"CurrentLevelNumber", PrimitiveType::Int32},
    {"LastMaxOptionNumber", PrimitiveType::Int32},
}};
constexpr ClassInfo kSettingsClass{"Tablewise.SettingsData", kSettingsMembers};

constexpr std::array<MemberInfo, 1> kPlayerMembers{{
    {"CountCustomers", PrimitiveType::Int32},
}};
constexpr ClassInfo kPlayerClass{"Tablewise.PlayerData", kPlayerMembers};

}  // namespace

std::vector<std::uint8_t> EncodeRecord(const SettingsData& record) {
    const std::array<Value, 3> values{record.IsVibrationOn, record.CurrentLevelNumber,
                                      record.LastMaxOptionNumber};
    return Nrbf::WriteObject(kLibraryName, kSettingsClass, values);
}

std::vector<std::uint8_t> EncodeRecord(const PlayerData& record) {
    const std::array<Value, 1> values{record.CountCustomers};
    return Nrbf::WriteObject(kLibraryName, kPlayerClass, values);
}

template <>
std::optional<SettingsData> DecodeRecord<SettingsData>(std::span<const std::uint8_t> bytes) {
    const auto values = Nrbf::ReadObject(bytes, kSettingsClass);
    if (!values) return std::nullopt;
    // ReadObject hands back exactly the expected member types.
    return SettingsData{std::get<bool>((*values)[0]), std::get<std::int32_t>((*values)[1]),
                        std::get<std::int32_t>((*values)[2])};
}

template <>
std::optional<PlayerData> DecodeRecord<PlayerData>(std::span<const std::uint8_t> bytes) {
    const auto values = Nrbf::ReadObject(bytes, kPlayerClass);
    if (!values) return std::nullopt;
    return PlayerData{std::get<std::int32_t>((*values)[0])};
}

}  // namespace Tablewise
