#pragma once
// FruitPeel's level records as authored in "LevelsConfig/Modes/FruitPeel":
//   {"_options": [{"_name": "Orange", "_wallTexture": "", "_level": {"FruitPrefab": "FruitPeel/Orange"}}]}
// The fruit template is a resource path of a template registered by the mode.
#include <string>

#include "shell/modes/base_game_mode_config.h"

namespace Tablewise {

namespace FruitPeel {
// The level: which fruit is peeled.
struct FruitPeelLevel {
    std::string FruitPrefab;
};
}  // namespace FruitPeel

class FruitPeelOptionConfig : public BaseGameModeOption {
public:
    FruitPeel::FruitPeelLevel Level;

    void ReadJson(const nlohmann::json& json) override;
};

class FruitPeelGameModeConfig : public BaseGameModeConfigOptions<FruitPeelOptionConfig> {};

}  // namespace Tablewise
