#pragma once
// How the modes that exist join the game: one explicit call per mode from the game's boot (no static
// initialisers). A mode's registration files its config type with the mode table, registers its
// templates and painted sprites, and adds its scene to the build list under the name and asset path
// of its row in the mode table.
#include <functional>
#include <memory>
#include <utility>

#include "engine/scene/scene_manager.h"
#include "shell/config/game_mode_configs.h"
#include "shell/modes/game_modes.h"

namespace Tablewise::Minigames {

struct ModeRegistration {
    Tablewise::GameModes mode = Tablewise::GameModes::Fridge;
    // Files the mode's config record type with GameModeConfigs.
    std::function<void()> registerConfigType;
    // Templates, recycler rows, pools' start-up hooks, painted sprites.
    std::function<void()> registerContent;
    // Builds the mode scene.
    Engine::SceneManager::Builder buildScene;
};

// The registration of a mode whose config record type is TConfig; `buildScene` makes its scene.
template <class TConfig, class SceneBuilder>
ModeRegistration MakeRegistration(Tablewise::GameModes mode, std::function<void()> registerContent,
                                  SceneBuilder buildScene) {
    ModeRegistration registration;
    registration.mode = mode;
    registration.registerConfigType = [mode] { GameModeConfigs::RegisterConfigType<TConfig>(mode); };
    registration.registerContent = std::move(registerContent);
    registration.buildScene = [buildScene](Engine::Scene) { buildScene(); };
    return registration;
}

// Registers one mode; false, with an error, when the mode table has no scene for it.
bool RegisterMode(const ModeRegistration& registration);

// The mode's config record as its own type: null, with an error, when the table has no row for the
// mode or the row was read as another type.
template <class TConfig>
std::shared_ptr<TConfig> ModeConfig(Tablewise::GameModes mode);

std::shared_ptr<BaseGameModeConfig> FindModeConfig(Tablewise::GameModes mode);
void LogWrongConfigType(Tablewise::GameModes mode);

template <class TConfig>
std::shared_ptr<TConfig> ModeConfig(Tablewise::GameModes mode) {
    auto config = FindModeConfig(mode);
    if (!config) return nullptr;
    auto typed = std::dynamic_pointer_cast<TConfig>(config);
    if (!typed) LogWrongConfigType(mode);
    return typed;
}

}  // namespace Tablewise::Minigames
