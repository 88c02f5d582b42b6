/*
 * A button whose body sinks while pressed and which reports its item type, and a bar that fills as
 * one juice item is crushed. The button is unusable until Init gives it a type; presses then go
 * out through its Down and Release events. The bar subscribes to the item's Crushed event in
 * SetData, scales the progress by the item's share, and at full unsubscribes and plays a short
 * animation.
 */
#include "minigames/kitchen/juicing/controls.h"

#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/time.h"
#include "engine/tween/render_tweens.h"
#include "engine/tween/tweens.h"
#include "minigames/kitchen/juicing/juice_item.h"
#include "shell/services/vibration_manager.h"
#include "shell/widgets/progress_bars.h"

namespace Tablewise::Juicing {

using Engine::Ease;

// ---- SelectButton -------------------------------------------------------------------------------

void SelectButton::Init(const UIData& uiData) {
    static const int colorId = Engine::Shader::PropertyId("_Color");
    if (_meshRenderer) {
        // The block is read first so that its other overrides survive the write. Colouring through
        // it leaves the material unchanged for other renderers that share it.
        _meshRenderer->GetPropertyBlock(_materialPropertyBlock);
        _materialPropertyBlock.SetColor(colorId, uiData.BackgroundColor);
        _meshRenderer->SetPropertyBlock(_materialPropertyBlock);
        _meshRenderer->GetGameObject()->SetActive(true);
    }
    if (_socket) _socket->GetGameObject()->SetActive(true);
    if (_icon) _icon->SetSprite(uiData.Icon);
    _juiceItemType = uiData.JuiceItemType;
    _hasType = true;
}

Engine::Collider* SelectButton::Collider() {
    if (!_collider) _collider = GetGameObject()->GetComponent<Engine::Collider>();
    return _collider;
}

void SelectButton::SetInputEnabled(bool value) {
    // Without a type the collider stays off whatever the caller asks.
    if (Engine::Collider* collider = Collider()) collider->SetEnabled(value && _hasType);
}

void SelectButton::MoveBody(float z, bool animated) {
    _tweener.Kill();
    if (!_meshRenderer) return;
    Engine::Transform* body = _meshRenderer->GetTransform();
    if (animated) {
        _tweener = Engine::Tweens::LocalMoveZ(body, z, MoveTime).SetEase(Ease::InQuad);
    } else {
        Engine::Vector3 p = body->LocalPosition();
        body->SetLocalPosition({p.x, p.y, z});
    }
}

void SelectButton::SetVisibility(bool value, bool isAnimated) {
    if (!_hasType) {
        // Nothing to select: it must neither show a stale look nor take a press.
        _tweener.Kill();
        if (_meshRenderer) _meshRenderer->GetGameObject()->SetActive(false);
        if (_socket) _socket->GetGameObject()->SetActive(false);
        SetEnabled(false);
        return;
    }
    MoveBody(value ? _upPosition : _downPosition, isAnimated);
    SetEnabled(value);
}

void SelectButton::OnDown(Vorlane::UI::InputPoint) {
    if (!Enabled()) return;
    // Starts before the listeners run, so a listener that calls SetVisibility replaces this move
    // and decides where the body ends.
    MoveBody(_downPosition, true);
    Down(_juiceItemType);
}

void SelectButton::OnRelease(Vorlane::UI::InputPoint) {
    if (!Enabled()) return;
    MoveBody(_upPosition, true);
    Release();
}

void SelectButton::OnDestroy() {
    _tweener.Kill();
    Down.Clear();
    Release.Clear();
}

// ---- JuiceProgressBar ---------------------------------------------------------------------------

void JuiceProgressBar::OnCreate() {
    // The completion animation measures from this rest position, not from the current one, so a
    // run cut short does not shift the next.
    if (_topCircle) _initTopCirclePosition = _topCircle->LocalPosition();
    if (_topSprite) _topSprite->SetColor(Engine::Color::White());
}

void JuiceProgressBar::Init(const UIData& uiData) {
    _progressColor = uiData.ColorProgressBar;
    if (_progressBar)
        if (Engine::SpriteRenderer* sprite = _progressBar->ProgressSprite.Get())
            sprite->SetColor(_progressColor);
    if (_icon) _icon->SetSprite(uiData.IconProgressBar);
}

float JuiceProgressBar::Value() const {
    return _progressBar ? _progressBar->Value() : 0.0f;
}

void JuiceProgressBar::SetData(JuiceItem* juiceItem) {
    // Drops the subscription to the previous item first; otherwise both items would drive the bar.
    // A null item then ends the call with the bar's value left as it was.
    Clear();
    _juiceItem = juiceItem;
    _full = false;
    if (!juiceItem) return;
    if (juiceItem->PercentageGlass() <= 0.0f) {
        // Nothing to grind for this one: its bar is full from the start, and no share divides.
        if (_progressBar) _progressBar->SetValue(1);
        if (_topSprite) _topSprite->SetColor({_progressColor.r, _progressColor.g, _progressColor.b, 0.5f});
        _full = true;
        return;
    }
    // Groups as _crushed = (Crushed += handler): the stored result is what -= later takes to
    // remove this handler.
    _crushed = juiceItem->Crushed += [this](float progress) { OnCrushed(progress); };
    _listening = true;
    if (_progressBar) _progressBar->SetValue(0);
}

void JuiceProgressBar::OnCrushed(float progress) {
    if (!_juiceItem) return;
    // With a share of 0.25, progress 0.1 shows as 0.4 and progress 0.25 as 1. SetData subscribes
    // only for a share above 0, which keeps the division defined.
    float value = progress / _juiceItem->PercentageGlass();
    if (_progressBar) _progressBar->SetValue(value);
    if (value < 1.0f) return;
    VibrationManager::Vibrate(Vorlane::HapticType::HeavyImpact, false);
    // Completion runs once per SetData: later progress no longer arrives, and the cleared flag
    // keeps Clear from unsubscribing a second time.
    _juiceItem->Crushed -= _crushed;
    _listening = false;
    _full = true;
    PlayCompletion();
}

void JuiceProgressBar::PlayCompletion() {
    _completion.Kill();
    _completion = Engine::Tweens::NewSequence();
    if (_topSprite)
        _completion.Append(Engine::Tweens::ColorTo(
            _topSprite, {_progressColor.r, _progressColor.g, _progressColor.b, 0.5f}, CompletionTime));
    if (_topCircle) {
        // Join runs the outward move alongside the tint; with no sprite there is nothing to join,
        // so the move opens the sequence itself. The way back is appended, so the whole takes
        // twice CompletionTime.
        if (_topSprite)
            _completion.Join(
                Engine::Tweens::LocalMove(_topCircle, _initTopCirclePosition + TopOffset, CompletionTime));
        else
            _completion.Append(
                Engine::Tweens::LocalMove(_topCircle, _initTopCirclePosition + TopOffset, CompletionTime));
        _completion.Append(Engine::Tweens::LocalMove(_topCircle, _initTopCirclePosition, CompletionTime));
    }
    _completion.SetEase(Ease::OutQuart);
}

void JuiceProgressBar::Clear() {
    if (_juiceItem && _listening) _juiceItem->Crushed -= _crushed;
    _listening = false;
    _juiceItem = nullptr;
}

void JuiceProgressBar::OnDestroy() {
    _completion.Kill();
    _juiceItem = nullptr;
    _listening = false;
}

}  // namespace Tablewise::Juicing
