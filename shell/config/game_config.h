#pragma once
// The game configuration ("Config/GameConfig"): the game data, the interstitial interval, the social
// data and the A/B data. Remote configuration replaces each record whole; a reader that kept the old
// record goes on with it.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/config/game_data.h"

namespace Tablewise {

class GameConfig {
public:
    static constexpr const char* kResourcePath = "Config/GameConfig";
    static constexpr const char* kTypeName = "GameConfig";

    static GameConfig& Instance();

    // Never null.
    std::shared_ptr<const Tablewise::GameData> GameData() const { return _gameData; }
    float InterstitialIntervalSeconds() const { return _interstitialIntervalSeconds; }
    // The game data's notice record; a default one is made and stored when the game data has none.
    Tablewise::DifficultyWindowData DifficultyWindowData();

    static std::shared_ptr<const Tablewise::SocialConfigData> SocialConfigData();
    static std::shared_ptr<const Tablewise::ABTestConfig> AbTestConfig();

    // Each keeps the old record, with an error logged, when the text gives no record or cannot be read.
    void SetData(const std::string& json);
    void SetSocialData(const std::string& json);
    void SetABTestData(const std::string& json);
    void SetInterstitialInterval(float seconds) { _interstitialIntervalSeconds = seconds; }

    std::string GetCurrentData() const;
    std::string GetCurrentSocialData() const;
    std::string GetCurrentABTestData() const;

    // Reads the game data from the text asset "GameConfig".
    void SetDataFromJson();
    void ResetDefaultValues();

    // The asset form: "_gameData", "_interstitialIntervalSeconds", "_socialConfigData", "_abTestConfig".
    void LoadAsset(const nlohmann::json& json);

private:
    std::shared_ptr<Tablewise::GameData> _gameData = std::make_shared<Tablewise::GameData>();
    float _interstitialIntervalSeconds = 0;
    std::shared_ptr<Tablewise::SocialConfigData> _socialConfigData =
        std::make_shared<Tablewise::SocialConfigData>();
    std::shared_ptr<Tablewise::ABTestConfig> _abTestConfig = std::make_shared<Tablewise::ABTestConfig>();
};

}  // namespace Tablewise
