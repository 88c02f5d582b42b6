#pragma once
// Failures of scene loads and unloads; they are stored in the returned task and rethrown where it is
// awaited.
#include <stdexcept>
#include <string>

#include "engine/scene/scene_manager.h"

namespace Vorlane::SceneManagement {

// Base of every failure of this package; names the scene.
class SceneException : public std::runtime_error {
public:
    SceneException(std::string sceneName, const std::string& message)
        : std::runtime_error(message), _sceneName(std::move(sceneName)) {}
    const std::string& SceneName() const { return _sceneName; }

private:
    std::string _sceneName;
};

// The engine refused to start the load (not in the build) or the unload (not loaded).
class SceneLoadException : public SceneException {
public:
    using SceneException::SceneException;
};

// A load with data found no scene component that accepts data of that type.
class MissingSceneComponentException : public SceneException {
public:
    using SceneException::SceneException;
};

// The scene component is not of the type the caller asked for.
class SceneComponentTypeException : public SceneException {
public:
    using SceneException::SceneException;
};

}  // namespace Vorlane::SceneManagement
