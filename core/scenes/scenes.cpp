#include "core/scenes/scenes.h"

namespace Vorlane::SceneManagement {

Engine::Task<Engine::Scene> Scenes::LoadScene(const std::string& name, Engine::LoadSceneMode mode) {
    auto operation = Engine::SceneManager::LoadSceneAsync(name, mode);
    if (!operation) {
        throw SceneLoadException(name, "Scene '" + name + "' could not be loaded: it is not in the build.");
    }
    while (!operation->IsDone()) co_await Engine::NextFrame();
    // The operation's own scene: a name look-up would find an older scene of the same name first.
    co_return operation->GetScene();
}

Engine::Task<> Scenes::Unload(SceneReference scene) {
    const std::string& name = scene.SceneName();
    auto operation = Engine::SceneManager::UnloadSceneAsync(name);
    if (!operation) {
        throw SceneLoadException(name, "Scene '" + name + "' could not be unloaded: it is not loaded.");
    }
    while (!operation->IsDone()) co_await Engine::NextFrame();
}

}  // namespace Vorlane::SceneManagement
