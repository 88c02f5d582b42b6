#pragma once
// Tween shortcuts for texts, transforms and sprite renderers. Each tween starts running, has the tweened
// object as its target (so killing that object's tweens kills it) and is handed back for the caller to
// ease, delay, join, await or kill.
#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace Engine {
class SpriteRenderer;
class Transform;
}  // namespace Engine

namespace Vorlane::UI {
class Text;
}

class AnimationExtensions {
public:
    // The text's alpha to `endValue`; its r, g and b as they are when the tween is made.
    static Engine::Tween DOFade(Vorlane::UI::Text* text, float endValue, float duration);
    static Engine::Tween DOColor(Vorlane::UI::Text* text, Engine::Color endValue, float duration);
    // The local scale towards (endValue, endValue, endValue); each step writes x and y only, so the z the
    // transform has at that moment stays.
    static Engine::Tween DOScaleXY(Engine::Transform* transform, float endValue, float duration);
    // The renderer's drawn size.
    static Engine::Tween DOSizeSprite(Engine::SpriteRenderer* renderer, Engine::Vector2 endValue,
                                      float duration);
};
