/*
 * Stores no value of its own: SetValue writes one side of the sprite's clip rectangle and Value
 * reads that side back.
 */
#include "ui/controls/progress_bar.h"

#include <cmath>

#include "ui/controls/toolkit_sprites.h"

namespace Vorlane::UI {

float ProgressBar::Value() const {
    auto* sprite = ProgressSprite.Get();
    if (!sprite) return 0;
    Engine::Rect clip = sprite->ClipRect();
    return _axes == Axes::Horizontal ? clip.width : clip.height;
}

void ProgressBar::SetValue(float value) {
    // NaN (a share of nothing) counts as empty.
    float v = std::isnan(value) ? 0.0f : Engine::Mathf::Clamp01(value);
    if (auto* sprite = ProgressSprite.Get()) {
        Engine::Rect clip = sprite->ClipRect();
        if (_axes == Axes::Horizontal)
            clip.width = v;
        else
            clip.height = v;
        sprite->SetClipRect(clip);
    }
    // Raised outside the sprite test, so listeners hear the value even when no sprite took it.
    Changed(v);
}

}  // namespace Vorlane::UI
