#include "minigames/common/mode_registry.h"

#include "engine/core/log.h"
#include "minigames/cutting/fruit_peel/fruit_peel_mode.h"
#include "minigames/kitchen/juicing/juicing_mode.h"
#include "minigames/puzzles/mochi/mochi_mode.h"
#include "minigames/serving/chef/chef_mode.h"
#include "minigames/serving/waiters/waiters_mode.h"

namespace Tablewise::Minigames {

void RegisterModes() {
    RegisterMode(Chef::Registration());
    RegisterMode(Mochi::Registration());
    RegisterMode(FruitPeel::Registration());
    RegisterMode(Juicing::Registration());
    RegisterMode(Waiters::Registration());
}

std::shared_ptr<BaseGameModeConfig> FindModeConfig(Tablewise::GameModes mode) {
    try {
        return GameModeConfigs::GetModeConfig(mode);
    } catch (const KeyNotFoundException& e) {
        Engine::Log::Error(std::string("[Modes] ") + e.what());
        return nullptr;
    }
}

void LogWrongConfigType(Tablewise::GameModes mode) {
    Engine::Log::Error("[Modes] The config of " + ToString(mode) + " was not read as the mode's own record.");
}

bool RegisterMode(const ModeRegistration& registration) {
    if (registration.registerConfigType) registration.registerConfigType();
    if (registration.registerContent) registration.registerContent();
    auto config = FindModeConfig(registration.mode);
    if (!config || config->Scene().AssetPath().empty()) {
        Engine::Log::Error("[Modes] " + ToString(registration.mode) + " has no scene in the mode table.");
        return false;
    }
    const auto& scene = config->Scene();
    if (!Engine::SceneManager::IsInBuild(scene.AssetPath()))
        Engine::SceneManager::AddToBuild(scene.SceneName(), scene.AssetPath(), registration.buildScene);
    return true;
}

}  // namespace Tablewise::Minigames
