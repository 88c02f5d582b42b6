#pragma once
// The full-screen dimming behind popups and message boxes, a recyclable element, and the sprite that
// covers the screen for scene transitions.
#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/task.h"
#include "engine/tween/tween.h"
#include "ui/element.h"
#include "ui/recycler/recycler.h"

namespace Tablewise {

// Every fading form moves the screen to the world origin first; a fade tweens the renderer's alpha from
// where it is to the target with the default ease.
class FadeScreen : public Vorlane::UI::Element, public Vorlane::UI::IRecyclable {
public:
    static constexpr const char* TemplatePath = "UI/Elements/FadeScreen";
    static constexpr Engine::Color DefaultInColor{1, 1, 1, 0};
    static constexpr Engine::Color DefaultOutColor{1, 1, 1, 1};
    static constexpr float DefaultInValue = 0.7f;
    static constexpr float DefaultDuration = 0.3f;
    // How dark the screen's sprite is where it covers the game.
    static constexpr float kDimAlpha = 0.55f;

    void OnCreate() override;

    Engine::Color Color() const;
    void SetColor(Engine::Color color);

    Engine::Task<void> Fade(float value, float duration, int layer);
    Engine::Task<void> Fade(Engine::Color color, float value, float duration);
    Engine::Task<void> Fade(Engine::Color color, float value, float duration, int layer);
    void Fade(Engine::Color color, float value, float duration, std::function<void()> completed);
    void Fade(Engine::Color color, float value, float duration, int layer, std::function<void()> completed);
    void Fade(float value, float duration, int layer, std::function<void()> completed);
    // Starts the fade and hands it back without waiting.
    Engine::Tween DoFade(Engine::Color color, float value, float duration, int layer);

    Engine::Task<void> Show(Engine::Vector3 position, int layer, Engine::Color color);
    Engine::Task<void> Hide();
    // Under `parent` at local (0, 0, 1), without a fade.
    void Show(Engine::Transform* parent, int layer);

    Engine::SpriteRenderer* ScreenSprite() const { return _screenSprite.Get(); }

    // Builds the template (a dark sprite larger than any screen) and files it with the recycler.
    static void BuildTemplate();

private:
    Engine::Tween StartFade(float value, float duration);

    Engine::Ref<Engine::SpriteRenderer> _screenSprite;
};

class SceneTransition : public Vorlane::UI::Element {
public:
    explicit SceneTransition(Engine::SpriteRenderer* background) : _background(background) {}

    // The layer on the whole hierarchy, alpha 0, in front at (0, 0, -20), then a fade to 1.
    Engine::Sequence FadeIn(float duration, int layer);
    // The same from alpha 1 to 0; at the end the element leaves the screen at (1000, 1000, 1).
    Engine::Sequence FadeOut(float duration, int layer);
    void SetVisible(bool value);

private:
    void SetAlpha(float alpha);

    Engine::Ref<Engine::SpriteRenderer> _background;
};

}  // namespace Tablewise
