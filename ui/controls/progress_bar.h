#pragma once
// A bar that shows a value from 0 to 1 by clipping its sprite along one axis.
#include "engine/core/event.h"
#include "ui/cameras/anchor.h"
#include "ui/element.h"

namespace Vorlane::UI {

class ClippedSprite;

class ProgressBar : public Element {
public:
    // The clip rectangle's width (Horizontal) or height (otherwise); 0 without a sprite.
    float Value() const;
    // Clamped to 0..1 into the clip rectangle; Changed with the clamped value, also when it stays.
    void SetValue(float value);
    Engine::Event<float> Changed;

    Engine::Ref<ClippedSprite> ProgressSprite;

protected:
    Axes _axes = Axes::Horizontal;
};

}  // namespace Vorlane::UI
