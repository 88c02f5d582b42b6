/*
 * Turns the input pipeline's press and release calls into visible feedback. Button and PressButton
 * record a rest state in OnCreate and work out both looks from it, so creation has to come before
 * the first press. Button3D instead moves between two fixed heights, with one tween at a time, and
 * passes the press on through its events.
 */
#include "shell/widgets/buttons.h"

#include "engine/physics/collider.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tweens.h"

namespace Tablewise {

void Button::OnCreate() {
    BaseButton::OnCreate();
    // Has to come before the scale is read, which dereferences the container.
    if (!_container) _container = GetTransform();
    _initScale = _container->LocalScale();
}

void Button::OnDown(Vorlane::UI::InputPoint point) {
    // Taken from the initial scale, not the current one, so repeated downs don't add up: scale 1
    // with the default step gives 0.9 in x and y, and z stays 1.
    if (_container) _container->SetLocalScale(_initScale - _contentScale);
}

void Button::OnRelease(Vorlane::UI::InputPoint point) {
    Restore();
}

void Button::OnDestroy() {
    // The container may be another object that outlives the button; without this, a button
    // destroyed while held would leave it shrunk.
    Restore();
    BaseButton::OnDestroy();
}

void Button::Restore() {
    if (_container) _container->SetLocalScale(_initScale);
}

void Button3D::OnEnable() {
    BaseButton::OnEnable();
    SetLocalY(_upPosition);
}

void Button3D::OnDisable() {
    SetLocalY(_downPosition);
    BaseButton::OnDisable();
}

void Button3D::OnDestroy() {
    _tweener.Kill();
    Down.Clear();
    Release.Clear();
    BaseButton::OnDestroy();
}

void Button3D::SetActive(bool isActive, bool isAnimated) {
    float target = isActive ? _upPosition : _downPosition;
    if (Engine::Collider* collider = Collider()) collider->SetEnabled(isActive);
    if (!isAnimated) {
        SetLocalY(target);
        return;
    }
    MoveTo(target, kActiveDuration);
}

void Button3D::OnDown(Vorlane::UI::InputPoint point) {
    if (Enabled()) MoveTo(_downPosition, kPressDuration);
    Down.Invoke();
}

void Button3D::OnRelease(Vorlane::UI::InputPoint point) {
    // OnDisable has already put a button disabled while held in its down position; the test keeps
    // the release from raising it again.
    if (Enabled()) MoveTo(_upPosition, kPressDuration);
    Release.Invoke();
}

Engine::Collider* Button3D::Collider() {
    // The flag records the lookup itself, so a button without a collider is searched only once
    // too, and one added later isn't noticed.
    if (!_colliderLooked) {
        _collider3D = GetComponent<Engine::Collider>();
        _colliderLooked = true;
    }
    return _collider3D.Get();
}

void Button3D::MoveTo(float y, float duration) {
    // A quick press and release would otherwise leave two tweens writing the same y.
    _tweener.Kill();
    _tweener = Engine::Tweens::LocalMoveY(GetTransform(), y, duration).SetEase(Engine::Ease::InQuad);
}

void Button3D::SetLocalY(float y) {
    Engine::Vector3 p = GetTransform()->LocalPosition();
    GetTransform()->SetLocalPosition({p.x, y, p.z});
}

PressButton::PressButton(Engine::SpriteRenderer* spriteRenderer,
                         std::shared_ptr<Engine::Sprite> pressedSprite,
                         std::shared_ptr<Engine::Sprite> unPressedSprite, Engine::Vector3 pressedOffset)
    : _spriteRenderer(spriteRenderer),
      _pressedSprite(std::move(pressedSprite)),
      _unPressedSprite(std::move(unPressedSprite)),
      _pressedOffset(pressedOffset) {}

void PressButton::OnCreate() {
    BaseButton::OnCreate();
    if (_spriteRenderer) _spriteInitPos = _spriteRenderer->GetTransform()->LocalPosition();
}

void PressButton::OnDown(Vorlane::UI::InputPoint point) {
    if (!_spriteRenderer) return;
    _spriteRenderer->SetSprite(_pressedSprite);
    // Offset from the position stored at creation, so a second down without a release doesn't
    // shift the sprite twice.
    _spriteRenderer->GetTransform()->SetLocalPosition(_spriteInitPos + _pressedOffset);
}

void PressButton::OnRelease(Vorlane::UI::InputPoint point) {
    if (!_spriteRenderer) return;
    _spriteRenderer->SetSprite(_unPressedSprite);
    _spriteRenderer->GetTransform()->SetLocalPosition(_spriteInitPos);
}

SpriteReplaceCheckBox::SpriteReplaceCheckBox(Engine::SpriteRenderer* sprite,
                                             std::shared_ptr<Engine::Sprite> onSprite,
                                             std::shared_ptr<Engine::Sprite> offSprite, bool value)
    : CheckBox(value), _sprite(sprite), _onSprite(std::move(onSprite)), _offSprite(std::move(offSprite)) {}

void SpriteReplaceCheckBox::OnCreate() {
    CheckBox::OnCreate();
    // Show has no other caller, so the sprite follows Changed alone.
    Changed += [this](bool value) { Show(value); };
}

void SpriteReplaceCheckBox::Show(bool value) {
    if (_sprite) _sprite->SetSprite(value ? _onSprite : _offSprite);
}

}  // namespace Tablewise
