/*
 * Brings a mode into the game and looks up its config record. RegisterMode runs the registration's
 * two callbacks, finds the record through FindModeConfig and adds its scene to the build. The log
 * helpers serve the templates in the headers.
 */
#include "minigames/common/mode_registry.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "minigames/common/mode_option.h"

namespace Tablewise::Minigames {

void LogNoOption(const std::string& tag, int index, int count) {
    Engine::Log::Error(
        Engine::Format("[{0}] Authoring error: no option {1}; the mode has {2}.", tag, index, count));
}

// Turns the table's missing-key exception into a logged null, so callers test a pointer; other
// exceptions pass through.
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
    // The config type is filed before the look-up below, so the row can be read as that type.
    if (registration.registerConfigType) registration.registerConfigType();
    if (registration.registerContent) registration.registerContent();
    auto config = FindModeConfig(registration.mode);
    if (!config || config->Scene().AssetPath().empty()) {
        Engine::Log::Error("[Modes] " + ToString(registration.mode) + " has no scene in the mode table.");
        return false;
    }
    const auto& scene = config->Scene();
    // Registering a mode again does not add its scene twice.
    if (!Engine::SceneManager::IsInBuild(scene.AssetPath()))
        Engine::SceneManager::AddToBuild(scene.SceneName(), scene.AssetPath(), registration.buildScene);
    return true;
}

}  // namespace Tablewise::Minigames
