/*
 * Fills the option from JSON, shared fields first, leaving the fruit path as it was when `_level`
 * is missing or no object.
 */
#include "minigames/cutting/fruit_peel/fruit_peel_config.h"

#include "shell/config/json_fields.h"

namespace Tablewise {

void FruitPeelOptionConfig::ReadJson(const nlohmann::json& json) {
    BaseGameModeOption::ReadJson(json);
    if (const nlohmann::json* level = Json::Find(json, "_level"); level && level->is_object())
        Json::Read(*level, "FruitPrefab", Level.FruitPrefab);
}

}  // namespace Tablewise
