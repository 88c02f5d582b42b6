#pragma once
// Sprite renderer and mesh helpers.
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"

namespace Engine {
class SpriteAtlas;
}

namespace Vorlane {

struct SpriteExtensions {
    // Sprites made from a whole texture by these helpers.
    static constexpr float PixelsPerUnit = 50.0f;

    // Sets the colour's alpha, keeping red, green and blue; the new colour.
    static Engine::Color SetAlpha(Engine::SpriteRenderer* renderer, float alpha);
    // Shows a sprite of the whole texture (pivot in the middle) unless the renderer already shows
    // one of that very texture.
    static void SetTexture(Engine::SpriteRenderer* renderer,
                           const std::shared_ptr<Engine::Texture2D>& texture);
    // Only while the renderer shows a sprite: shows a sprite of the whole texture and scales x and y
    // so that the picture keeps its size in the world; the z scale is kept.
    static void ReplaceTexture(Engine::SpriteRenderer* renderer,
                               const std::shared_ptr<Engine::Texture2D>& texture);
    // Keeps the renderer's present sprite in the atlas's sprite cache under its own name, then shows
    // the atlas's sprite of that name from the cache (nothing when the atlas has none of that name).
    static void SetSprite(Engine::SpriteRenderer* renderer, const Engine::SpriteAtlas& atlas,
                          const std::string& name);
};

struct MeshExtensions {
    // A new, dynamic mesh with copies of the source's vertices, sub-meshes, first UV set, normals,
    // tangents, colours and bounds.
    static std::shared_ptr<Engine::Mesh> CopyMesh(const Engine::Mesh& mesh);
};

}  // namespace Vorlane
