/*
 * Converts the configuration records to and from JSON and supplies the values of a reset
 * configuration. A record nested in another goes through its own to_json and from_json pair, so
 * GameData passes its sub-records on to theirs. Reading fills a fresh local record that replaces
 * the target only at the end. A field error thrown midway therefore leaves the target as it was,
 * and a missing key gives the record's initial value rather than the target's old one.
 */
#include "shell/config/game_data.h"

#include "shell/config/json_fields.h"

namespace Tablewise {

// Unlike a default-constructed GameData, whose sub-records are absent, the result has all three of
// them present.
GameData GameData::Defaults() {
    GameData data;
    // The type name is qualified because inside GameData the plain name CustomerData means the
    // member.
    data.CustomerData = Tablewise::CustomerData{3, 10};
    data.AdsData = Tablewise::AdsData{3, BubbleDisplay::RestrictedMovement, 50};
    data.RateUsLevel = 3;
    data.AdsPlace = AdsPlace::Default;
    data.IntroLabelDisplay = true;
    data.ShowInternetConnection = true;
    data.DifficultyWindowData = Tablewise::DifficultyWindowData{true, DifficultyWindowData::kDefaultMessage};
    return data;
}

namespace {
template <class T>
nlohmann::json OrNull(const std::optional<T>& record) {
    // An absent record is written as an explicit null, which reads back as absent. It thus
    // survives a round trip and stays distinct from a present record full of zeros.
    return record ? nlohmann::json(*record) : nlohmann::json(nullptr);
}
}  // namespace

void to_json(nlohmann::json& json, const CustomerData& r) {
    json = {{"MinValue", r.MinValue}, {"MaxValue", r.MaxValue}};
}
// Old bounds do not show through: {"MinValue": 3} read over a record of 1 and 10 gives 3 and 0.
void from_json(const nlohmann::json& json, CustomerData& r) {
    CustomerData read;
    Json::Read(json, "MinValue", read.MinValue);
    Json::Read(json, "MaxValue", read.MaxValue);
    r = read;
}

void to_json(nlohmann::json& json, const AdsData& r) {
    json = {{"BubbleLevel", r.BubbleLevel},
            {"BubbleDisplay", static_cast<std::int32_t>(r.BubbleDisplay)},
            {"CustomerBubbleReward", r.CustomerBubbleReward}};
}
void from_json(const nlohmann::json& json, AdsData& r) {
    AdsData read;
    Json::Read(json, "BubbleLevel", read.BubbleLevel);
    // The enumeration overload reads a 32-bit integer and casts it, so a number without an
    // enumerator is kept as it is, not rejected.
    Json::Read(json, "BubbleDisplay", read.BubbleDisplay);
    Json::Read(json, "CustomerBubbleReward", read.CustomerBubbleReward);
    r = read;
}

void to_json(nlohmann::json& json, const DifficultyWindowData& r) {
    json = {{"Display", r.Display}, {"Message", r.Message}};
}
void from_json(const nlohmann::json& json, DifficultyWindowData& r) {
    DifficultyWindowData read;
    Json::Read(json, "Display", read.Display);
    // A null message reads as an empty text, the same result as a missing key; kDefaultMessage is
    // not filled in here.
    Json::Read(json, "Message", read.Message);
    r = read;
}

void to_json(nlohmann::json& json, const GameData& r) {
    json = nlohmann::json::object();
    json["CustomerData"] = OrNull(r.CustomerData);
    json["AdsData"] = OrNull(r.AdsData);
    json["RateUsLevel"] = r.RateUsLevel;
    json["AdsPlace"] = static_cast<std::int32_t>(r.AdsPlace);
    json["IntroLabelDisplay"] = r.IntroLabelDisplay;
    json["ShowInternetConnection"] = r.ShowInternetConnection;
    json["DifficultyWindowData"] = OrNull(r.DifficultyWindowData);
}
void from_json(const nlohmann::json& json, GameData& r) {
    GameData read;
    // Both a missing key and a null leave the sub-record absent, while any other value that is not
    // an object throws.
    Json::Read(json, "CustomerData", read.CustomerData);
    Json::Read(json, "AdsData", read.AdsData);
    Json::Read(json, "RateUsLevel", read.RateUsLevel);
    Json::Read(json, "AdsPlace", read.AdsPlace);
    Json::Read(json, "IntroLabelDisplay", read.IntroLabelDisplay);
    Json::Read(json, "ShowInternetConnection", read.ShowInternetConnection);
    Json::Read(json, "DifficultyWindowData", read.DifficultyWindowData);
    r = std::move(read);
}

void to_json(nlohmann::json& json, const SocialConfigData& r) {
    json = nlohmann::json::object();
    json["ShareCustomersReward"] = r.ShareCustomersReward;
    json["AndroidShareText"] = r.AndroidShareText;
    json["IosShareText"] = r.IosShareText;
    json["InstagramCustomersReward"] = r.InstagramCustomersReward;
}
void from_json(const nlohmann::json& json, SocialConfigData& r) {
    // The fresh record already holds the built-in rewards and share texts, so a text with only
    // ShareCustomersReward still yields both share texts and an InstagramCustomersReward of 10.
    SocialConfigData read;
    Json::Read(json, "ShareCustomersReward", read.ShareCustomersReward);
    Json::Read(json, "AndroidShareText", read.AndroidShareText);
    Json::Read(json, "IosShareText", read.IosShareText);
    Json::Read(json, "InstagramCustomersReward", read.InstagramCustomersReward);
    r = std::move(read);
}

void to_json(nlohmann::json& json, const ABTestConfig::UpgradeData& r) {
    json = {{"OptionIndex", r.OptionIndex}, {"UpgradeIndex", r.UpgradeIndex}};
}
void from_json(const nlohmann::json& json, ABTestConfig::UpgradeData& r) {
    ABTestConfig::UpgradeData read;
    Json::Read(json, "OptionIndex", read.OptionIndex);
    Json::Read(json, "UpgradeIndex", read.UpgradeIndex);
    r = read;
}

void to_json(nlohmann::json& json, const ABTestConfig& r) {
    json = nlohmann::json::object();
    json["SushiTowerUpgrades"] = r.SushiTowerUpgrades;
}
void from_json(const nlohmann::json& json, ABTestConfig& r) {
    ABTestConfig read;
    // The list is walked by hand because Json::Read would take the vector for a record and demand
    // a JSON object.
    if (const nlohmann::json* list = Json::Find(json, "SushiTowerUpgrades")) {
        // The fresh config starts with five built-in rows, and without this the rows read would be
        // appended to them. A missing key keeps those five, while null or [] gives an empty list.
        read.SushiTowerUpgrades.clear();
        if (!list->is_null()) {
            if (!list->is_array()) throw Json::FieldError("\"SushiTowerUpgrades\" is not a list");
            for (const auto& item : *list) {
                // A null row reads as a new row, as a list of plain records does.
                ABTestConfig::UpgradeData row;
                if (!item.is_null()) Json::ReadValue(item, "SushiTowerUpgrades", row);
                read.SushiTowerUpgrades.push_back(row);
            }
        }
    }
    r = std::move(read);
}

}  // namespace Tablewise
