/*
 * Holds the process-wide sprite cache behind the header's templates. The outer map is made on
 * first use, and each atlas gets its inner map on first lookup.
 */
#include "core/extensions/sprite_atlas_extensions.h"

#include "engine/render/sprite.h"
#include "engine/runtime/engine_reset.h"

namespace Vorlane::Extensions {

SpriteAtlases& SpriteAtlasExtensions::Atlases() {
    static auto* atlases = [] {
        // Registered once, with the map's creation. A reset empties the map but keeps the object,
        // which is never deleted and so outlives static destruction.
        Engine::AddResetHook([] { Atlases().clear(); });
        auto* made = new SpriteAtlases();
        made->reserve(100);
        return made;
    }();
    return *atlases;
}

std::unordered_map<std::string, std::shared_ptr<Engine::Sprite>>& SpriteAtlasExtensions::AtlasMap(
    std::uint64_t atlasId) {
    auto& atlases = Atlases();
    auto it = atlases.find(atlasId);
    if (it == atlases.end()) {
        it = atlases.emplace(atlasId, std::unordered_map<std::string, std::shared_ptr<Engine::Sprite>>())
                 .first;
        it->second.reserve(100);
    }
    return it->second;
}

const std::string& SpriteAtlasExtensions::SpriteName(const Engine::Sprite& sprite) {
    return sprite.Name();
}

}  // namespace Vorlane::Extensions
