/*
 * Plain value records that are copied whole and compared field by field. GameData starts out zero,
 * false or absent and gets its working values from Defaults() or from a text. SocialConfigData and
 * ABTestConfig start with usable values, so they need no such function. The conversion functions
 * at the end tie each record to JSON, and a new field has to be added to both functions of its
 * record to be stored and read back.
 */
#pragma once
// The remote-configurable records of the game configuration. In JSON each field is a key of the same
// name and enumerations are integers; a key missing from a text keeps the field's initial value, and
// the game data's sub-records are then absent.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Tablewise {

// The numbers are the stored form, so renumbering an enumerator changes the meaning of existing
// texts. The fixed underlying type lets every 32-bit integer be cast to the enumeration with a
// defined result.
enum class AdsPlace : std::int32_t { Default = 0, BetweenLevels = 1 };
enum class BubbleDisplay : std::int32_t { FreeMovement = 0, RestrictedMovement = 1, NotShow = 2 };

// Customers added after a won level, both bounds inclusive.
struct CustomerData {
    std::int32_t MinValue = 0;
    std::int32_t MaxValue = 0;
    bool operator==(const CustomerData&) const = default;
};

struct AdsData {
    std::int32_t BubbleLevel = 0;
    // The member shares its type's name and hides it within the struct, hence the qualified type
    // here and in GameData.
    Tablewise::BubbleDisplay BubbleDisplay = Tablewise::BubbleDisplay::FreeMovement;
    std::int32_t CustomerBubbleReward = 0;
    bool operator==(const AdsData&) const = default;
};

struct DifficultyWindowData {
    bool Display = false;
    std::string Message;
    bool operator==(const DifficultyWindowData&) const = default;

    // Only Defaults() puts this into Message; a default-constructed record has an empty one.
    static constexpr const char* kDefaultMessage = "You are good at this, now it gets harder!";
};

struct GameData {
    // None means that the text gave no record, which differs from a present record whose bounds
    // are both 0.
    std::optional<Tablewise::CustomerData> CustomerData;
    std::optional<Tablewise::AdsData> AdsData;
    std::int32_t RateUsLevel = 0;
    Tablewise::AdsPlace AdsPlace = Tablewise::AdsPlace::Default;
    bool IntroLabelDisplay = false;
    bool ShowInternetConnection = false;
    std::optional<Tablewise::DifficultyWindowData> DifficultyWindowData;
    // Two absent sub-records compare equal, but an absent one never equals a present one, whatever
    // its fields hold.
    bool operator==(const GameData&) const = default;

    // The values of a reset configuration.
    static GameData Defaults();
};

struct SocialConfigData {
    std::int32_t ShareCustomersReward = 50;
    // The prefix is made a std::string first, since two C string pointers cannot be added. The
    // constants may be declared further down because member initializers see the whole class.
    std::string AndroidShareText = std::string(kSharePrefix) + kAndroidStoreLink;
    std::string IosShareText = std::string(kSharePrefix) + kIosStoreLink;
    std::int32_t InstagramCustomersReward = 10;
    bool operator==(const SocialConfigData&) const = default;

    static constexpr const char* kSharePrefix = "Let's cook together! ";
    static constexpr const char* kAndroidStoreLink =
        "https://play.google.com/store/apps/details?id=com.tablewise.game";
    static constexpr const char* kIosStoreLink = "https://apps.apple.com/app/tablewise/id0000000000";
};

struct ABTestConfig {
    struct UpgradeData {
        // Declared because the two-argument constructor below suppresses the implicit one, and
        // reading a row starts from an empty UpgradeData.
        UpgradeData() = default;
        UpgradeData(std::int32_t optionIndex, std::int32_t upgradeIndex)
            : OptionIndex(optionIndex), UpgradeIndex(upgradeIndex) {}
        std::int32_t OptionIndex = 0;
        std::int32_t UpgradeIndex = 0;
        bool operator==(const UpgradeData&) const = default;
    };
    // Each pair is an option index and its upgrade index: {1, 2} gives option 1 upgrade 2.
    std::vector<UpgradeData> SushiTowerUpgrades{{0, 1}, {1, 2}, {2, 0}, {3, 1}, {4, 2}};
    bool operator==(const ABTestConfig&) const = default;
};

// These must stay in the records' namespace, since the JSON library and Json::ReadValue find them
// by argument-dependent lookup.
void to_json(nlohmann::json& json, const CustomerData& record);
void from_json(const nlohmann::json& json, CustomerData& record);
void to_json(nlohmann::json& json, const AdsData& record);
void from_json(const nlohmann::json& json, AdsData& record);
void to_json(nlohmann::json& json, const DifficultyWindowData& record);
void from_json(const nlohmann::json& json, DifficultyWindowData& record);
void to_json(nlohmann::json& json, const GameData& record);
void from_json(const nlohmann::json& json, GameData& record);
void to_json(nlohmann::json& json, const SocialConfigData& record);
void from_json(const nlohmann::json& json, SocialConfigData& record);
void to_json(nlohmann::json& json, const ABTestConfig::UpgradeData& record);
void from_json(const nlohmann::json& json, ABTestConfig::UpgradeData& record);
void to_json(nlohmann::json& json, const ABTestConfig& record);
void from_json(const nlohmann::json& json, ABTestConfig& record);

}  // namespace Tablewise
