/*
 * Shows progress in two ways: by resizing a sprite renderer along one axis, or by writing floats
 * to a material. The sprite bar's setters clamp the value, let TargetSize turn it into a drawn
 * size and pass the clamped value to Changed; its Value is read back from the drawn size. The
 * radial bar keeps its live state in the material, so its getters read from there.
 */
#include "shell/widgets/progress_bars.h"

#include <algorithm>
#include <cmath>

#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "shell/widgets/animation_extensions.h"

namespace Tablewise {

Engine::Vector2 ProgressBar::Size() {
    return ProgressSprite ? ProgressSprite->Size() : Engine::Vector2(0, 0);
}

// Auto size measures the sprite's rect, not the renderer's drawn size, so the maximum stays put
// while the bar is resized: 200 pixels at 100 per unit give 2.
float ProgressBar::MaxSize() const {
    if (!_isAutoSize) return _maxSize;
    if (!ProgressSprite || !ProgressSprite->GetSprite()) return 0.0f;
    const Engine::Sprite& sprite = *ProgressSprite->GetSprite();
    Engine::Rect rect = sprite.GetRect();
    float pixels = Horizontal() ? rect.width : rect.height;
    return sprite.PixelsPerUnit() > 0 ? pixels / sprite.PixelsPerUnit() : 0.0f;
}

float ProgressBar::PercentageOffset() const {
    float max = MaxSize();
    return max != 0.0f ? _offset / max : 0.0f;
}

float ProgressBar::Value() const {
    float max = MaxSize();
    if (max == 0.0f || !ProgressSprite) return 0.0f;
    Engine::Vector2 size = ProgressSprite->Size();
    return (Horizontal() ? size.x : size.y) / max;
}

Engine::Vector2 ProgressBar::TargetSize(float value) const {
    float max = MaxSize();
    // With a maximum of 2 and an offset of 0.1, a value of 0.5 gives 1.1, while 1 gives 2.1, cut
    // to 2. The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    float length = std::clamp(value * max + _offset, 0.0f, std::max(max, 0.0f));
    Engine::Vector2 size = ProgressSprite ? ProgressSprite->Size() : Engine::Vector2(0, 0);
    if (Horizontal())
        size.x = length;
    else
        size.y = length;
    return size;
}

namespace {
// A mode's done / total with a total of 0 gives NaN; it counts as empty.
float ClampedValue(float value) {
    // NaN is tested first because its comparisons inside the clamp are all false and would let it
    // through.
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}
}  // namespace

void ProgressBar::SetValue(float value) {
    value = ClampedValue(value);
    if (ProgressSprite) ProgressSprite->SetSize(TargetSize(value));
    Changed.Invoke(value);
}

void ProgressBar::SetAnimationValue(float value, float time, std::function<void()> onComplete) {
    value = ClampedValue(value);
    if (ProgressSprite) {
        Engine::Tween tween =
            AnimationExtensions::DOSizeSprite(ProgressSprite.Get(), TargetSize(value), time);
        if (onComplete) tween.OnComplete(std::move(onComplete));
    } else if (onComplete) {
        // With no sprite to animate, the callback runs at once, before Changed, so a caller
        // waiting for it still goes on.
        onComplete();
    }
    Changed.Invoke(value);
}

int RadialProgressBar::KeyValue() {
    static const int id = Engine::Shader::PropertyId("_Value");
    return id;
}

int RadialProgressBar::KeyStartAngle() {
    static const int id = Engine::Shader::PropertyId("_StartAngle");
    return id;
}

void RadialProgressBar::OnCreate() {
    Behaviour::OnCreate();
    // The constructor's values are only the starting state: later setters write to the material
    // and leave these fields alone.
    SetRotation(_rotation);
    SetValue(_value);
}

Engine::Material* RadialProgressBar::Material() const {
    return _spriteRenderer ? _spriteRenderer->GetMaterial() : nullptr;
}

float RadialProgressBar::Value() const {
    Engine::Material* material = Material();
    return material ? material->GetFloat(KeyValue()) : 0.0f;
}

void RadialProgressBar::SetValue(float value) {
    if (Engine::Material* material = Material()) material->SetFloat(KeyValue(), value);
}

float RadialProgressBar::Rotation() const {
    Engine::Material* material = Material();
    return material ? material->GetFloat(KeyStartAngle()) : 0.0f;
}

void RadialProgressBar::SetRotation(float rotation) {
    if (Engine::Material* material = Material()) material->SetFloat(KeyStartAngle(), rotation);
}

}  // namespace Tablewise
