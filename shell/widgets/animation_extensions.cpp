/*
 * Builds each tween from a getter and a setter that share an Engine::Ref to the animated object.
 * The Ref is tested on each call because the object may be destroyed while its tween still runs;
 * the getter then gives a default value and the setter does nothing.
 */
#include "shell/widgets/animation_extensions.h"

#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tweens.h"
#include "ui/text/text.h"

Engine::Tween AnimationExtensions::DOFade(Vorlane::UI::Text* text, float endValue, float duration) {
    Engine::Ref<Vorlane::UI::Text> kept(text);
    // Read without a test, so `text` must not be null. The steps write all four channels, so a
    // colour set elsewhere during the fade is overwritten.
    Engine::Color end = text->Color();
    end.a = endValue;
    return Engine::Tweens::To([kept] { return kept ? kept->Color() : Engine::Color(); },
                              [kept](Engine::Color color) {
                                  if (kept) kept->SetColor(color);
                              },
                              end, duration)
        .SetTarget(text);
}

// Alpha goes to `endValue.a` as well; pass the present alpha to keep it.
Engine::Tween AnimationExtensions::DOColor(Vorlane::UI::Text* text, Engine::Color endValue, float duration) {
    Engine::Ref<Vorlane::UI::Text> kept(text);
    return Engine::Tweens::To([kept] { return kept ? kept->Color() : Engine::Color(); },
                              [kept](Engine::Color color) {
                                  if (kept) kept->SetColor(color);
                              },
                              endValue, duration)
        .SetTarget(text);
}

Engine::Tween AnimationExtensions::DOScaleXY(Engine::Transform* transform, float endValue, float duration) {
    Engine::Ref<Engine::Transform> kept(transform);
    return Engine::Tweens::To([kept] { return kept ? kept->LocalScale() : Engine::Vector3(); },
                              [kept](Engine::Vector3 scale) {
                                  if (!kept) return;
                                  // The tween's own z is thrown away: going from (1, 1, 1) to 0.5
                                  // it also runs to 0.5, yet the transform stays at z 1.
                                  kept->SetLocalScale({scale.x, scale.y, kept->LocalScale().z});
                              },
                              Engine::Vector3(endValue, endValue, endValue), duration)
        .SetTarget(transform);
}

Engine::Tween AnimationExtensions::DOSizeSprite(Engine::SpriteRenderer* renderer, Engine::Vector2 endValue,
                                                float duration) {
    Engine::Ref<Engine::SpriteRenderer> kept(renderer);
    return Engine::Tweens::To([kept] { return kept ? kept->Size() : Engine::Vector2(); },
                              [kept](Engine::Vector2 size) {
                                  if (kept) kept->SetSize(size);
                              },
                              endValue, duration)
        .SetTarget(renderer);
}
