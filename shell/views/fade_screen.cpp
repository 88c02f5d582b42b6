/*
 * Covers the screen by tweening a sprite's alpha. FadeScreen's Fade forms set the layer or colour
 * they are given and then meet in StartFade; they differ in how the caller learns of the end, by
 * awaiting, by a callback or through the tween itself. SceneTransition does the same job with
 * sequences its caller can extend, on a background handed to its constructor.
 */
#include "shell/views/fade_screen.h"

#include <memory>

#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/resources.h"
#include "engine/tween/render_tweens.h"
#include "shell/widgets/layer_extensions.h"

namespace Tablewise {

void FadeScreen::OnCreate() {
    Element::OnCreate();
    _screenSprite = GetComponent<Engine::SpriteRenderer>();
}

Engine::Color FadeScreen::Color() const {
    // With no sprite this answers white at alpha 0, the same value as DefaultInColor.
    return _screenSprite ? _screenSprite->GetColor() : Engine::Color(1, 1, 1, 0);
}

void FadeScreen::SetColor(Engine::Color color) {
    if (_screenSprite) _screenSprite->SetColor(color);
}

// Moves the element even when the sprite is missing; the empty tween returned then is what the
// callback form of Fade tests for.
Engine::Tween FadeScreen::StartFade(float value, float duration) {
    SetPosition({0, 0, 0});
    if (!_screenSprite) return {};
    return Engine::Tweens::Fade(_screenSprite.Get(), value, duration);
}

Engine::Task<void> FadeScreen::Fade(float value, float duration, int layer) {
    GetGameObject()->SetLayer(layer);
    co_await StartFade(value, duration);
}

Engine::Task<void> FadeScreen::Fade(Engine::Color color, float value, float duration) {
    // The colour's alpha is where the fade begins: {1, 1, 1, 0} with a value of 0.7 runs from 0 to
    // 0.7.
    SetColor(color);
    co_await StartFade(value, duration);
}

Engine::Task<void> FadeScreen::Fade(Engine::Color color, float value, float duration, int layer) {
    GetGameObject()->SetLayer(layer);
    co_await Fade(color, value, duration);
}

void FadeScreen::Fade(Engine::Color color, float value, float duration, std::function<void()> completed) {
    SetColor(color);
    Engine::Tween tween = StartFade(value, duration);
    if (!completed) return;
    // An empty tween has no end to report, so the callback runs at once; otherwise a caller that
    // continues from it would be stuck.
    if (tween.IsActive())
        tween.OnComplete(std::move(completed));
    else
        completed();
}

void FadeScreen::Fade(Engine::Color color, float value, float duration, int layer,
                      std::function<void()> completed) {
    GetGameObject()->SetLayer(layer);
    Fade(color, value, duration, std::move(completed));
}

void FadeScreen::Fade(float value, float duration, int layer, std::function<void()> completed) {
    GetGameObject()->SetLayer(layer);
    // Passing the present colour back leaves the fade to start from the current alpha.
    Fade(Color(), value, duration, std::move(completed));
}

Engine::Tween FadeScreen::DoFade(Engine::Color color, float value, float duration, int layer) {
    GetGameObject()->SetLayer(layer);
    SetColor(color);
    return StartFade(value, duration);
}

Engine::Task<void> FadeScreen::Show(Engine::Vector3 position, int layer, Engine::Color color) {
    SetPosition(position);
    GetGameObject()->SetLayer(layer);
    // The renderer's alpha multiplies the texture's own, so 0.7 over the template's 0.55 ends at
    // about 0.39 opacity.
    co_await Fade(color, DefaultInValue, DefaultDuration);
}

Engine::Task<void> FadeScreen::Hide() {
    // Only the alpha goes to 0: the element keeps its layer and parent and is not given back to
    // the recycler here.
    co_await Fade(Color(), 0.0f, DefaultDuration);
}

// Leaves the alpha alone, so a screen new from the template, at alpha 0, stays unseen until it is
// given a colour.
void FadeScreen::Show(Engine::Transform* parent, int layer) {
    GetTransform()->SetParent(parent);
    SetLocalPosition({0, 0, 1});
    GetGameObject()->SetLayer(layer);
}

void FadeScreen::BuildTemplate() {
    Engine::Resources::RegisterTemplate(TemplatePath, [](Engine::Transform* parent) {
        // Active: a new element from the recycler is used as it was built.
        auto* go = Engine::GameObject::Create("FadeScreen", parent);
        auto texture = std::make_shared<Engine::Texture2D>(1, 1);
        // Translucent: at full alpha the game still shows, dimmed, around a popup.
        texture->SetPixel(0, 0, Engine::Color(0.05f, 0.03f, 0.02f, kDimAlpha));
        texture->Apply();
        auto* renderer = go->AddComponent<Engine::SpriteRenderer>();
        // One pixel at one pixel per unit makes a 1 by 1 sprite with its pivot in the centre; the
        // size of 200 set below then reaches 100 units to each side.
        renderer->SetSprite(Engine::Sprite::Create(texture, {0.5f, 0.5f}, 1.0f));
        renderer->SetDrawMode(Engine::SpriteDrawMode::Sliced);
        renderer->SetSize({200, 200});
        renderer->SetColor(DefaultInColor);
        // Added after the renderer, which OnCreate looks up on the same object.
        go->AddComponent<FadeScreen>();
        return go;
    });
    Vorlane::UI::Recycler::RegisterTemplate(typeid(FadeScreen), TemplatePath);
}

Engine::Sequence SceneTransition::FadeIn(float duration, int layer) {
    LayerExtensions::SetLayerRecursive(GetGameObject(), layer);
    // Set before the tween is made, since a fade starts from the alpha it finds.
    SetAlpha(0);
    SetLocalPosition({0, 0, -20});
    Engine::Sequence sequence = Engine::Tweens::NewSequence();
    // Without a background the sequence comes back empty, but the caller can still append to it.
    if (_background) sequence.Append(Engine::Tweens::Fade(_background.Get(), 1, duration));
    return sequence;
}

Engine::Sequence SceneTransition::FadeOut(float duration, int layer) {
    LayerExtensions::SetLayerRecursive(GetGameObject(), layer);
    SetLocalPosition({0, 0, -20});
    SetAlpha(1);
    Engine::Sequence sequence = Engine::Tweens::NewSequence();
    if (_background) sequence.Append(Engine::Tweens::Fade(_background.Get(), 0, duration));
    // The element may be destroyed before the sequence ends, so the callback holds a reference it
    // can test.
    Engine::Ref<SceneTransition> self(this);
    sequence.OnComplete([self] {
        // Parks the element out of view; the next FadeIn or FadeOut sets its position again.
        if (self) self->SetLocalPosition({1000, 1000, 1});
    });
    return sequence;
}

void SceneTransition::SetVisible(bool value) {
    SetAlpha(value ? 1.0f : 0.0f);
}

void SceneTransition::SetAlpha(float alpha) {
    if (!_background) return;
    Engine::Color color = _background->GetColor();
    // Replaces the alpha alone, so the background keeps its tint.
    color.a = alpha;
    _background->SetColor(color);
}

}  // namespace Tablewise
