/*
 * Translates names, pixel sizes and clip fractions into what the engine's sprite renderer on the
 * same object draws. Without a renderer nothing is drawn or resized. ClippedSprite keeps the whole
 * sprite itself and cuts from it anew on each change, since the renderer holds only the last part.
 */
#include "ui/controls/toolkit_sprites.h"

#include <algorithm>

namespace Vorlane::UI {

bool SwitchableSprite::SetSpriteByName(const std::string& name) {
    auto it = std::find_if(_sprites.begin(), _sprites.end(),
                           [&](const std::shared_ptr<Engine::Sprite>& s) { return s && s->Name() == name; });
    if (it == _sprites.end()) return false;
    auto* renderer = GetComponent<Engine::SpriteRenderer>();
    if (!renderer) return false;
    renderer->SetSprite(*it);
    _name = name;
    return true;
}

Engine::SpriteRenderer* SlicedSprite::Renderer() {
    if (!_renderer) _renderer = GetComponent<Engine::SpriteRenderer>();
    return _renderer.Get();
}

bool SlicedSprite::HasSprite() {
    auto* renderer = Renderer();
    return renderer && renderer->GetSprite();
}

Engine::Vector2 SlicedSprite::Dimensions() {
    auto* renderer = Renderer();
    if (!renderer || !renderer->GetSprite()) return {0, 0};
    float ppu = renderer->GetSprite()->PixelsPerUnit();
    // In Simple mode the sprite's own size counts, not the renderer's. A size of 2 units at 100
    // pixels per unit gives 200.
    Engine::Vector2 size =
        renderer->DrawMode() == Engine::SpriteDrawMode::Simple ? renderer->GetSprite()->Size() : renderer->Size();
    return size * ppu;
}

void SlicedSprite::SetDimensions(Engine::Vector2 pixels) {
    auto* renderer = Renderer();
    if (!renderer || !renderer->GetSprite()) return;
    if (renderer->DrawMode() != Engine::SpriteDrawMode::Sliced) renderer->SetDrawMode(Engine::SpriteDrawMode::Sliced);
    renderer->SetSize(pixels / renderer->GetSprite()->PixelsPerUnit());
}

void ClippedSprite::SetClipRect(Engine::Rect clip) {
    _clipRect = clip;
    Apply();
}

void ClippedSprite::Apply() {
    auto* renderer = GetComponent<Engine::SpriteRenderer>();
    if (!renderer || !_sprite) return;
    Engine::Rect whole = _sprite->GetRect();
    // Edges are clamped, not the width: a clip from -0.25 to 0.25 keeps only 0 to 0.25.
    float x0 = std::clamp(_clipRect.XMin(), 0.0f, 1.0f), x1 = std::clamp(_clipRect.XMax(), 0.0f, 1.0f);
    float y0 = std::clamp(_clipRect.YMin(), 0.0f, 1.0f), y1 = std::clamp(_clipRect.YMax(), 0.0f, 1.0f);
    Engine::Rect cut(whole.x + x0 * whole.width, whole.y + y0 * whole.height, (x1 - x0) * whole.width,
                     (y1 - y0) * whole.height);
    // Leaving here also keeps the divisions by the cut's size below away from zero; _sprite stays,
    // so a larger clip shows it again.
    if (cut.width <= 0 || cut.height <= 0) {
        renderer->SetSprite(nullptr);
        return;
    }
    // The pivot stays where it is in the whole sprite, so the visible part does not move.
    Engine::Vector2 pivotPixels = _sprite->PivotPixels() - Engine::Vector2(x0 * whole.width, y0 * whole.height);
    auto part = Engine::Sprite::Create(_sprite->GetTexture(), cut,
                                       {pivotPixels.x / cut.width, pivotPixels.y / cut.height},
                                       _sprite->PixelsPerUnit());
    part->SetName(_sprite->Name());
    renderer->SetSprite(part);
}

}  // namespace Vorlane::UI
