#pragma once
// A serialisable reference to a scene of the build, filled in by designers' data. Loads and unloads go
// by the name; identity (equality, hash, order) goes by the asset path, never by the name.
#include <compare>
#include <cstddef>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/scene_handle.h"

namespace Vorlane::SceneManagement {

class SceneReference {
public:
    SceneReference() = default;
    SceneReference(std::string sceneName, int buildIndex, std::string assetPath)
        : _sceneName(std::move(sceneName)), _buildIndex(buildIndex), _assetPath(std::move(assetPath)) {}

    const std::string& SceneName() const { return _sceneName; }
    void SetSceneName(std::string name) { _sceneName = std::move(name); }
    int BuildIndex() const { return _buildIndex; }
    void SetBuildIndex(int index) { _buildIndex = index; }
    // Empty stands for a missing path.
    const std::string& AssetPath() const { return _assetPath; }
    void SetAssetPath(std::string path) { _assetPath = std::move(path); }

    // The loaded scene of that name; an invalid handle when none is loaded.
    Engine::Scene Scene() const;

    std::string ToString() const { return _sceneName; }

    // Two missing paths are equal; comparison is ordinal and case-sensitive.
    bool Equals(const SceneReference& other) const { return _assetPath == other._assetPath; }
    // False for null; true for this very instance.
    bool Equals(const SceneReference* other) const { return other && (other == this || Equals(*other)); }
    // 0 for this very instance, 1 for null, else the ordinal order of the asset paths (-1, 0 or 1).
    int CompareTo(const SceneReference* other) const;
    // The asset path's hash; 0 for a missing path.
    std::size_t GetHashCode() const { return _assetPath.empty() ? 0 : std::hash<std::string>{}(_assetPath); }

    friend bool operator==(const SceneReference& a, const SceneReference& b) { return a.Equals(b); }
    friend std::strong_ordering operator<=>(const SceneReference& a, const SceneReference& b) {
        return a._assetPath.compare(b._assetPath) <=> 0;
    }

private:
    std::string _sceneName;
    int _buildIndex = 0;
    std::string _assetPath;
};

inline std::string ToString(const SceneReference& reference) {
    return reference.ToString();
}

// Authored as {"_sceneName": ..., "_buildIndex": ..., "_assetPath": ...}; absent fields stay empty.
void to_json(nlohmann::json& json, const SceneReference& reference);
void from_json(const nlohmann::json& json, SceneReference& reference);

}  // namespace Vorlane::SceneManagement

template <>
struct std::hash<Vorlane::SceneManagement::SceneReference> {
    std::size_t operator()(const Vorlane::SceneManagement::SceneReference& r) const noexcept {
        return r.GetHashCode();
    }
};
