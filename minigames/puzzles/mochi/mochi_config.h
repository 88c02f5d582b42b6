#pragma once
// Mochi's level records as authored in "LevelsConfig/Modes/Mochi":
//   {"_options": [{"_name", "_wallTexture", "_handProgressInfluence": 0.05, "_hammerProgressInfluence": 0.02,
//                  "_hammerDelayPattern": [1.2, 0.6], "_mochiColor": [1, 1, 1, 1]}]}
#include <vector>

#include "engine/core/math.h"
#include "shell/modes/base_game_mode_config.h"

namespace Tablewise::Mochi {

class MochiOptionConfig : public BaseGameModeOption {
public:
    float HandProgressInfluence() const { return _handProgressInfluence; }
    float HammerProgressInfluence() const { return _hammerProgressInfluence; }
    // Seconds before each strike of one cycle of the rhythm.
    const std::vector<float>& HammerDelayPattern() const { return _hammerDelayPattern; }
    Engine::Color MochiColor() const { return _mochiColor; }

    void ReadJson(const nlohmann::json& json) override;

    float _handProgressInfluence = 0;
    float _hammerProgressInfluence = 0;
    std::vector<float> _hammerDelayPattern;
    Engine::Color _mochiColor = Engine::Color::White();
};

class MochiConfig : public BaseGameModeConfigOptions<MochiOptionConfig> {};

}  // namespace Tablewise::Mochi
