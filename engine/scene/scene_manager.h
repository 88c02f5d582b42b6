#pragma once
// The build list, scene builders, asynchronous loads and unloads, the active scene.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_handle.h"
#include "engine/runtime/task.h"

namespace Engine {

enum class LoadSceneMode { Single, Additive };

class SceneLoadException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Progress of a load or an unload; done at the earliest in phase 12 of the frame that asked.
class AsyncOperation {
public:
    bool IsDone() const { return _done; }
    float Progress() const { return _done ? 1.0f : 0.0f; }
    Scene GetScene() const { return _scene; }
    Event<> Completed;

private:
    friend class SceneManager;
    bool _done = false;
    Scene _scene;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene)>;

    // Adds a scene to the build list; build indices follow the order of registration.
    static int AddToBuild(std::string name, std::string assetPath, Builder builder);
    static bool IsInBuild(const std::string& assetPath);
    static int BuildIndexOf(const std::string& assetPath);
    static int SceneCountInBuild();

    // Null when the scene is not in the build.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    // Null when no scene of that name is loaded.
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
    // Task forms: a refused load or unload fails the task with SceneLoadException.
    static Task<Scene> LoadAsync(std::string name, LoadSceneMode mode = LoadSceneMode::Single);
    static Task<> UnloadAsync(std::string name);
    // Builds build index 0 at once (start-up).
    static void LoadFirstScene();

    static Scene GetActiveScene();
    static bool SetActiveScene(Scene scene);
    static Scene GetSceneByName(const std::string& name);
    static Scene CreateScene(const std::string& name);
    static int LoadedSceneCount();
    static Scene GetSceneAt(int index);
    static void MoveGameObjectToScene(GameObject* go, Scene scene);
    // The object (a root) lives in the persistent scene from now on.
    static void KeepAcrossLoads(GameObject* go);

    // Their handlers live in the engine context: a fresh engine has none.
    static inline ContextEvent<struct SceneLoadedTag, Scene, LoadSceneMode> SceneLoaded;
    static inline ContextEvent<struct SceneUnloadedTag, Scene> SceneUnloaded;
    // Runs queued loads and unloads (phase 12).
    static void Advance();
};

}  // namespace Engine
