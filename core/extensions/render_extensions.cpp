/*
 * Swaps what a sprite renderer shows and copies meshes. Both texture functions build a centred
 * sprite at the same pixels per unit, but one leaves the transform alone while the other rescales
 * it. Choosing by name goes through the atlas cache, which the outgoing sprite enters first.
 */
#include "core/extensions/render_extensions.h"

#include "core/extensions/sprite_atlas_extensions.h"
#include "engine/render/sprite_atlas.h"

namespace Vorlane {

Engine::Color SpriteExtensions::SetAlpha(Engine::SpriteRenderer* renderer, float alpha) {
    Engine::Color color = renderer->GetColor().WithAlpha(alpha);
    renderer->SetColor(color);
    return color;
}

void SpriteExtensions::SetTexture(Engine::SpriteRenderer* renderer,
                                  const std::shared_ptr<Engine::Texture2D>& texture) {
    const auto& shown = renderer->GetSprite();
    // Only the texture pointer is compared, so a sprite cut from part of this texture also counts
    // as already shown.
    if (shown && shown->GetTexture() == texture) return;
    renderer->SetSprite(Engine::Sprite::Create(texture, {0.5f, 0.5f}, PixelsPerUnit));
}

void SpriteExtensions::ReplaceTexture(Engine::SpriteRenderer* renderer,
                                      const std::shared_ptr<Engine::Texture2D>& texture) {
    if (!renderer->GetSprite()) return;
    // The size must be read before the swap and again after it, with the scale untouched in
    // between, so that the ratio reflects the sprites alone. A picture 4 wide replaced by one 2
    // wide doubles the x scale.
    Engine::Vector3 before = renderer->GetBounds().Size();
    renderer->SetSprite(Engine::Sprite::Create(texture, {0.5f, 0.5f}, PixelsPerUnit));
    Engine::Vector3 after = renderer->GetBounds().Size();
    Engine::Transform* transform = renderer->GetTransform();
    Engine::Vector3 scale = transform->LocalScale();
    // A side of no size gives no ratio: its scale stays.
    if (after.x != 0) scale.x *= before.x / after.x;
    if (after.y != 0) scale.y *= before.y / after.y;
    transform->SetLocalScale(scale);
}

void SpriteExtensions::SetSprite(Engine::SpriteRenderer* renderer, const Engine::SpriteAtlas& atlas,
                                 const std::string& name) {
    // This must come before the swap, while the renderer still holds the old sprite. A name
    // already cached keeps its entry.
    Extensions::SpriteAtlasExtensions::SetToCache(atlas, renderer->GetSprite());
    renderer->SetSprite(Extensions::SpriteAtlasExtensions::Get(atlas, name));
}

std::shared_ptr<Engine::Mesh> MeshExtensions::CopyMesh(const Engine::Mesh& mesh) {
    // A clone keeps the sub-meshes, the index format and the colours in the form they were set in;
    // what the copy does not carry is taken off.
    std::shared_ptr<Engine::Mesh> copy = mesh.Clone();
    copy->SetName({});
    // Channel 0 is skipped because the copy keeps the first UV set.
    for (int channel = 1; channel < 4; ++channel)
        if (!copy->GetUvs(channel).empty()) copy->SetUvs(channel, {});
    copy->SetBounds(mesh.GetBounds());
    copy->MarkDynamic();
    return copy;
}

}  // namespace Vorlane
