#pragma once
// Tweens of rendering state: sprite colour and alpha, material colour and alpha by property id.
// The sprite renderer or material is the tween's target.
#include "engine/render/material.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"

namespace Engine::Tweens {

Tween ColorTo(SpriteRenderer* renderer, Color end, float duration);
Tween Fade(SpriteRenderer* renderer, float alpha, float duration);
// The main colour ("_Color"), or the colour under `propertyId` (Shader::PropertyId).
Tween ColorTo(Material* material, Color end, float duration);
Tween ColorTo(Material* material, Color end, int propertyId, float duration);
Tween Fade(Material* material, float alpha, float duration);
Tween Fade(Material* material, float alpha, int propertyId, float duration);

}  // namespace Engine::Tweens
