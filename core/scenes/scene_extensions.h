#pragma once
#include "engine/core/game_object.h"
#include "engine/core/scene_handle.h"

namespace Vorlane::SceneManagement {

struct SceneExtensions {
    // The first component of type T under the scene's roots, in root order; each root is searched
    // itself first, then its descendants, inactive objects included. Null when none has one.
    template <class T>
    static T* FindObjectOfType(const Engine::Scene& scene) {
        if (!scene.IsValid()) return nullptr;
        for (Engine::GameObject* root : scene.RootObjects())
            if (T* found = root->GetComponentInChildren<T>(true)) return found;
        return nullptr;
    }
};

}  // namespace Vorlane::SceneManagement
