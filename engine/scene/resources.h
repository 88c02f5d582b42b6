#pragma once
// Resources by path: JSON configuration assets under the assets folder and templates (registered
// builders that make a fresh object tree). A missing resource yields none; the caller logs.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/runtime/task.h"

namespace Engine {

class Resources {
public:
    using TemplateBuilder = std::function<GameObject*(Transform* parent)>;

    // The assets folder: TABLEWISE_ASSETS_DIR, else the one the build was configured with.
    static const std::string& Root();
    static void SetRoot(std::string root);

    // "Config/GameConfig" reads <root>/Config/GameConfig.json.
    static std::optional<nlohmann::json> LoadJson(const std::string& path);
    static std::optional<std::string> LoadText(const std::string& path);
    // The file path of an asset, or none when it does not exist (extension included in `path`).
    static std::optional<std::string> FilePath(const std::string& path);
    // Completes in a later frame.
    static Task<std::optional<nlohmann::json>> LoadJsonAsync(std::string path);

    static void RegisterTemplate(const std::string& path, TemplateBuilder builder);
    static bool HasTemplate(const std::string& path);
    // Builds the template under `parent` (or as a root of the active scene); null when unknown.
    static GameObject* Instantiate(const std::string& path, Transform* parent = nullptr);
    static GameObject* Instantiate(const std::string& path, Vector3 position, Quaternion rotation,
                                   Transform* parent = nullptr);
    // Runs any builder with the created callbacks deferred until it returns.
    static GameObject* Build(const TemplateBuilder& builder, Transform* parent = nullptr);

    // In-memory JSON assets (tests and generated records); they shadow files of the same path.
    static void SetJson(const std::string& path, nlohmann::json value);
};

}  // namespace Engine
