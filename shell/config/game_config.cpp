/*
 * Holds the current game configuration as four values: three shared records and the interstitial
 * interval. They start from the asset, and remote texts can then replace the records. New text is
 * read into a fresh record, and the pointer is swapped only if the whole read succeeds, so a bad
 * text changes nothing and a reader holding the old record keeps it intact. The record pointers
 * are never null, which is why the getters use them unchecked.
 */
#include "shell/config/game_config.h"

#include "engine/core/log.h"
#include "engine/scene/resources.h"
#include "shell/config/config_asset.h"
#include "shell/config/json_fields.h"

namespace Tablewise {

namespace {

std::string Dump(const nlohmann::json& json) {
    // Compact output on one line. Invalid UTF-8 is written as the replacement character; the
    // default handler would throw on it.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The shared pattern of the three remote texts: a record, or the old one kept with the error lines.
template <class T>
std::shared_ptr<T> ParseRecord(const std::string& text, const char* nullMessage, const char* errorMessage) {
    try {
        // Empty or broken text throws here and ends in the catch below. The text "null" parses
        // well and gets its own message.
        auto json = nlohmann::json::parse(text);
        if (json.is_null()) {
            Engine::Log::Error(nullMessage);
            return nullptr;
        }
        // Thrown inside the try, so an array or a number is reported just like a text that cannot
        // be parsed.
        if (!json.is_object()) throw Json::FieldError("expected an object");
        auto record = std::make_shared<T>();
        from_json(json, *record);
        return record;
    } catch (const std::exception&) {
        Engine::Log::Error(errorMessage);
        Engine::Log::Exception(std::current_exception());
        return nullptr;
    }
}

}  // namespace

GameConfig& GameConfig::Instance() {
    return ConfigAsset<GameConfig>::Instance();
}

void GameConfig::LoadAsset(const nlohmann::json& json) {
    // A section that is absent or null keeps what the instance already has. Exceptions are not
    // caught here: on first use ConfigAsset logs them and puts an empty instance in place of the
    // half-loaded one.
    Json::Read(json, "_interstitialIntervalSeconds", _interstitialIntervalSeconds);
    if (const auto* data = Json::Find(json, "_gameData"); data && !data->is_null()) {
        auto record = std::make_shared<Tablewise::GameData>();
        Json::ReadValue(*data, "_gameData", *record);
        // Assigned after the read, so a section that throws never leaves a partly filled record
        // behind.
        _gameData = record;
    }
    if (const auto* social = Json::Find(json, "_socialConfigData"); social && !social->is_null()) {
        auto record = std::make_shared<Tablewise::SocialConfigData>();
        Json::ReadValue(*social, "_socialConfigData", *record);
        _socialConfigData = record;
    }
    if (const auto* ab = Json::Find(json, "_abTestConfig"); ab && !ab->is_null()) {
        auto record = std::make_shared<Tablewise::ABTestConfig>();
        Json::ReadValue(*ab, "_abTestConfig", *record);
        _abTestConfig = record;
    }
}

Tablewise::DifficultyWindowData GameConfig::DifficultyWindowData() {
    // The default is written into the shared record itself, so whoever already holds that record
    // sees it too. A record swapped in later without a notice gets its own default on the next
    // call. The caller receives a copy.
    if (!_gameData->DifficultyWindowData)
        _gameData->DifficultyWindowData =
            Tablewise::DifficultyWindowData{true, Tablewise::DifficultyWindowData::kDefaultMessage};
    return *_gameData->DifficultyWindowData;
}

std::shared_ptr<const Tablewise::SocialConfigData> GameConfig::SocialConfigData() {
    // Static, so the first call may be what loads the asset.
    return Instance()._socialConfigData;
}

std::shared_ptr<const Tablewise::ABTestConfig> GameConfig::AbTestConfig() {
    return Instance()._abTestConfig;
}

void GameConfig::SetData(const std::string& json) {
    // On failure the result is null and the current record stays.
    if (auto record =
            ParseRecord<Tablewise::GameData>(json, "Game data is null!!!", "Error while parsing GameData"))
        _gameData = std::move(record);
}

void GameConfig::SetSocialData(const std::string& json) {
    if (auto record = ParseRecord<Tablewise::SocialConfigData>(json, "Social Data is null!!!",
                                                               "Error while parsing SocialConfigData"))
        _socialConfigData = std::move(record);
}

void GameConfig::SetABTestData(const std::string& json) {
    if (auto record = ParseRecord<Tablewise::ABTestConfig>(json, "AB Test data is null!!!",
                                                           "Error while parsing ABTestConfig"))
        _abTestConfig = std::move(record);
}

std::string GameConfig::GetCurrentData() const {
    // Writes the record as it is now, with any remote replacement, not as it was in the asset.
    return Dump(nlohmann::json(*_gameData));
}
std::string GameConfig::GetCurrentSocialData() const {
    return Dump(nlohmann::json(*_socialConfigData));
}
std::string GameConfig::GetCurrentABTestData() const {
    return Dump(nlohmann::json(*_abTestConfig));
}

void GameConfig::SetDataFromJson() {
    std::shared_ptr<Tablewise::GameData> record;
    if (auto text = Engine::Resources::LoadText("GameConfig.json")) {
        try {
            auto json = nlohmann::json::parse(*text);
            // A missing asset or JSON that is not an object leaves the record null and ends in the
            // "Data is null" error below.
            if (json.is_object()) {
                record = std::make_shared<Tablewise::GameData>();
                from_json(json, *record);
            }
        } catch (const std::exception&) {
            Engine::Log::Exception(std::current_exception(), nullptr, "[GameConfig]");
            // Leaving here matters: the record may exist but be half filled when from_json throws,
            // and going on would install it.
            return;
        }
    }
    if (!record) {
        Engine::Log::Error("[GameConfig] Data is null");
        return;
    }
    _gameData = std::move(record);
}

void GameConfig::ResetDefaultValues() {
    // Game data comes from Defaults() and the interval becomes 15, whereas a newly constructed
    // instance has a plain GameData and an interval of 0. The records are new objects, so earlier
    // readers are not disturbed.
    _gameData = std::make_shared<Tablewise::GameData>(Tablewise::GameData::Defaults());
    _interstitialIntervalSeconds = 15;
    _socialConfigData = std::make_shared<Tablewise::SocialConfigData>();
    _abTestConfig = std::make_shared<Tablewise::ABTestConfig>();
}

}  // namespace Tablewise
