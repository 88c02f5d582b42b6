#pragma once
// The mode table ("LevelsConfig/GameModeConfigs"): each mode's config record and the wall material
// shared by modes that have none of their own. Asset form:
//   {"_globalWallMaterial": {"shader": "...", "mainTexture": "<image path>"},
//    "_list": [{"GameMode": 13, "Config": "<resource path of the mode's config record>"}, ...]}
// A mode reads as a plain BaseGameModeConfig unless its config type is registered; a mode's own code
// registers it with RegisterConfigType<TheModesConfig>(mode); registered after the table is in use, only
// that mode's rows are read again.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/modes/base_game_mode_config.h"
#include "shell/modes/game_modes.h"

namespace Engine {
class Material;
}

namespace Tablewise {

// A look-up of a mode the table has no row for.
class KeyNotFoundException : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

class GameModeConfigs {
public:
    struct Model {
        Tablewise::GameModes GameMode = Tablewise::GameModes::Fridge;
        std::shared_ptr<BaseGameModeConfig> Config;
    };
    using ConfigFactory = std::function<std::shared_ptr<BaseGameModeConfig>()>;

    static constexpr const char* kResourcePath = "LevelsConfig/GameModeConfigs";
    static constexpr const char* kTypeName = "GameModeConfigs";

    static GameModeConfigs& Instance();

    // The mode's record; throws KeyNotFoundException when the table has no row for it.
    static std::shared_ptr<BaseGameModeConfig> GetModeConfig(Tablewise::GameModes mode);
    // The record of a level that can be played: the mode has a row, its scene is in the build and the
    // option is one of the mode's. None otherwise.
    static std::shared_ptr<BaseGameModeConfig> PlayableConfig(Tablewise::GameModes mode, std::int32_t optionIndex);

    // May be none.
    const std::shared_ptr<Engine::Material>& GlobalWallMaterial() const { return _globalWallMaterial; }
    const std::vector<Model>& List() const { return _list; }
    const std::map<Tablewise::GameModes, std::shared_ptr<BaseGameModeConfig>>& GameModes() const {
        return _gameModes;
    }

    template <class TConfig>
    static void RegisterConfigType(Tablewise::GameModes mode) {
        static_assert(std::is_base_of_v<BaseGameModeConfig, TConfig>);
        RegisterConfigFactory(mode, [] { return std::make_shared<TConfig>(); });
    }
    static void RegisterConfigFactory(Tablewise::GameModes mode, ConfigFactory factory);

    void LoadAsset(const nlohmann::json& json);

private:
    // Each mode keeps its first row; a second row is an authoring error and is left out.
    void BuildMap();
    void ReadRowsAgain(Tablewise::GameModes mode);

    std::shared_ptr<Engine::Material> _globalWallMaterial;
    std::vector<Model> _list;
    // The resource path each row of _list names (empty for none), to read a row again.
    std::vector<std::string> _configPaths;
    std::map<Tablewise::GameModes, std::shared_ptr<BaseGameModeConfig>> _gameModes;
};

}  // namespace Tablewise
