/*
 * Turns a scene reference into a loaded scene with its component at hand. Each Load overload
 * awaits LoadScene, which polls the engine's operation, then searches the roots of the scene it
 * returns. With data, a component must accept that type and receives it before activation; without
 * data, a missing component is allowed. The overloads that return a reference check the
 * component's type last, through Cast.
 */
#pragma once
// Awaitable scene loads that hand back the loaded scene's component, and unloads. Main thread only;
// each check of the engine's operation waits one frame.
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "core/extensions/type_name.h"
#include "core/scenes/scene_component.h"
#include "core/scenes/scene_exceptions.h"
#include "core/scenes/scene_extensions.h"
#include "core/scenes/scene_reference.h"
#include "engine/core/object.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/task.h"
#include "engine/scene/scene_manager.h"

namespace Vorlane::SceneManagement {

class Scenes {
public:
    // Completes with the scene's component as T, or an empty reference when the scene has none.
    template <class T>
    static Engine::Task<Engine::Ref<T>> Load(SceneReference scene,
                                             Engine::LoadSceneMode mode = Engine::LoadSceneMode::Additive,
                                             bool setActive = true);

    // Hands `data` to the scene's ISceneComponent<TD> before the scene is made active.
    template <class TD>
    static Engine::Task<> Load(SceneReference scene, TD data,
                               Engine::LoadSceneMode mode = Engine::LoadSceneMode::Additive,
                               bool setActive = true);

    template <class T, class TD>
    static Engine::Task<Engine::Ref<T>> Load(SceneReference scene, TD data,
                                             Engine::LoadSceneMode mode = Engine::LoadSceneMode::Additive,
                                             bool setActive = true);

    // Completes once the scene is gone.
    static Engine::Task<> Unload(SceneReference scene);

private:
    // Starts the engine's load and waits for it; the loaded scene.
    static Engine::Task<Engine::Scene> LoadScene(const std::string& name, Engine::LoadSceneMode mode);
    template <class T, class C>
    static T* Cast(C* component, const std::string& sceneName);
};

// Null passes through, so a load without data yields an empty reference for a scene with no
// component; sceneName serves only the error text.
template <class T, class C>
T* Scenes::Cast(C* component, const std::string& sceneName) {
    if (!component) return nullptr;
    // The interface may be a virtual base of T, which static_cast cannot go down from, so the
    // object's runtime type decides.
    T* typed = dynamic_cast<T*>(component);
    if (!typed) {
        // C is polymorphic, so typeid on the dereferenced pointer names the object's actual class,
        // not the interface.
        throw SceneComponentTypeException(sceneName, "The scene component of '" + sceneName + "' is a " +
                                                         FullTypeName(typeid(*component)) + ", not a " +
                                                         FullTypeName<T>() + ".");
    }
    return typed;
}

template <class T>
Engine::Task<Engine::Ref<T>> Scenes::Load(SceneReference scene, Engine::LoadSceneMode mode, bool setActive) {
    static_assert(std::is_base_of_v<Engine::Component, T>, "a scene component is a component");
    // LoadScene gets a reference into this coroutine's own copy of `scene`, which lives as long as
    // the wait. That is why `scene` is taken by value: a caller's temporary could be gone before
    // the load ends.
    Engine::Scene loaded = co_await LoadScene(scene.SceneName(), mode);
    // The first component with the marker decides: if it is not a T, Cast throws even when a T
    // follows it.
    auto* component = SceneExtensions::FindObjectOfType<ISceneComponent<>>(loaded);
    if (setActive) Engine::SceneManager::SetActiveScene(loaded);
    co_return Engine::Ref<T>(Cast<T>(component, scene.SceneName()));
}

template <class TD>
Engine::Task<> Scenes::Load(SceneReference scene, TD data, Engine::LoadSceneMode mode, bool setActive) {
    Engine::Scene loaded = co_await LoadScene(scene.SceneName(), mode);
    auto* component = SceneExtensions::FindObjectOfType<ISceneComponent<TD>>(loaded);
    // Data without a taker is an error, and the throw comes before SetActiveScene is reached.
    if (!component) {
        throw MissingSceneComponentException(scene.SceneName(), "Scene '" + scene.SceneName() +
                                                                    "' has no scene component that takes a " +
                                                                    FullTypeName<TD>() + ".");
    }
    // The coroutine owns `data` and does not read it again, so it can be moved on.
    component->SetData(std::move(data));
    if (setActive) Engine::SceneManager::SetActiveScene(loaded);
}

template <class T, class TD>
Engine::Task<Engine::Ref<T>> Scenes::Load(SceneReference scene, TD data, Engine::LoadSceneMode mode,
                                          bool setActive) {
    static_assert(std::is_base_of_v<Engine::Component, T>, "a scene component is a component");
    Engine::Scene loaded = co_await LoadScene(scene.SceneName(), mode);
    // The search goes by the data's type, not by T: for an int, TD is int and the first
    // ISceneComponent<int> is taken, then checked against T at the end.
    auto* component = SceneExtensions::FindObjectOfType<ISceneComponent<TD>>(loaded);
    if (!component) {
        throw MissingSceneComponentException(scene.SceneName(), "Scene '" + scene.SceneName() +
                                                                    "' has no scene component that takes a " +
                                                                    FullTypeName<TD>() + ".");
    }
    component->SetData(std::move(data));
    if (setActive) Engine::SceneManager::SetActiveScene(loaded);
    co_return Engine::Ref<T>(Cast<T>(component, scene.SceneName()));
}

}  // namespace Vorlane::SceneManagement
