#pragma once
// A per-atlas cache of sprites by name. Works with any atlas type that has InstanceId() and
// GetSprite(name) returning a std::shared_ptr<Engine::Sprite> (none when the atlas lacks the name).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace Engine {
class Sprite;
}

namespace Vorlane::Extensions {

// Atlas instance id -> sprite name -> sprite (the answer is cached also when it is none).
using SpriteAtlases =
    std::unordered_map<std::uint64_t, std::unordered_map<std::string, std::shared_ptr<Engine::Sprite>>>;

class SpriteAtlasExtensions {
public:
    static SpriteAtlases& Atlases();

    template <class Atlas>
    static std::shared_ptr<Engine::Sprite> Get(const Atlas& atlas, const std::string& name) {
        if (name.empty()) return nullptr;
        auto& sprites = AtlasMap(atlas.InstanceId());
        if (auto it = sprites.find(name); it != sprites.end()) return it->second;
        auto sprite = atlas.GetSprite(name);
        sprites.emplace(name, sprite);
        return sprite;
    }

    template <class Atlas>
    static void SetToCache(const Atlas& atlas, const std::shared_ptr<Engine::Sprite>& sprite) {
        if (!sprite) return;
        AtlasMap(atlas.InstanceId()).try_emplace(SpriteName(*sprite), sprite);
    }

private:
    static std::unordered_map<std::string, std::shared_ptr<Engine::Sprite>>& AtlasMap(std::uint64_t atlasId);
    static const std::string& SpriteName(const Engine::Sprite& sprite);
};

}  // namespace Vorlane::Extensions
