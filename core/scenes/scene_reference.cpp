/*
 * Looks a reference's scene up among the loaded ones, orders references by path and converts them
 * to and from JSON.
 */
#include "core/scenes/scene_reference.h"

#include "engine/scene/scene_manager.h"

namespace Vorlane::SceneManagement {

Engine::Scene SceneReference::Scene() const {
    return Engine::SceneManager::GetSceneByName(_sceneName);
}

int SceneReference::CompareTo(const SceneReference* other) const {
    if (other == this) return 0;
    if (!other) return 1;
    // compare may give any negative or positive number, so only its sign is kept.
    int order = _assetPath.compare(other->_assetPath);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void to_json(nlohmann::json& json, const SceneReference& reference) {
    json = nlohmann::json{{"_sceneName", reference.SceneName()},
                          {"_buildIndex", reference.BuildIndex()},
                          {"_assetPath", reference.AssetPath()}};
}

void from_json(const nlohmann::json& json, SceneReference& reference) {
    // The new value is built before the assignment, so a field of the wrong type throws and leaves
    // the reference unchanged.
    reference = SceneReference(json.value("_sceneName", std::string()), json.value("_buildIndex", 0),
                               json.value("_assetPath", std::string()));
}

}  // namespace Vorlane::SceneManagement
