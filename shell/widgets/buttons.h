#pragma once
// The game's own buttons on the UI framework's pipeline: one that shrinks while pressed, one that sinks
// in depth, one that swaps sprites, a plain one, and a check box that swaps sprites.
#include <memory>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/tween/tween.h"
#include "ui/controls/base_button.h"
#include "ui/input/controls.h"

namespace Engine {
class Collider;
class Sprite;
class SpriteRenderer;
class Transform;
}  // namespace Engine

namespace Tablewise {

// Shrinks its container by `contentScale` while held and gives it back the scale it had at creation.
class Button : public Vorlane::UI::BaseButton, public Vorlane::UI::IHoldable {
public:
    // Without a container the button shrinks its own transform.
    explicit Button(Engine::Transform* container = nullptr, Engine::Vector3 contentScale = {0.1f, 0.1f, 0.0f})
        : _container(container), _contentScale(contentScale) {}

    void OnCreate() override;
    void OnDown(Vorlane::UI::InputPoint point) override;
    void OnHold(Vorlane::UI::InputPoint point) override {}
    void OnRelease(Vorlane::UI::InputPoint point) override;
    void OnDestroy() override;

    Engine::Transform* Container() const { return _container.Get(); }
    Engine::Vector3 InitScale() const { return _initScale; }

private:
    void Restore();

    Engine::Ref<Engine::Transform> _container;
    Engine::Vector3 _contentScale;
    Engine::Vector3 _initScale{1, 1, 1};
};

// A push button of the mini-games: up at local y `upPosition` while enabled and active, down at
// `downPosition` while disabled or made inactive; a press sinks it and the release raises it again.
class Button3D : public Vorlane::UI::BaseButton, public Vorlane::UI::IHoldable {
public:
    static constexpr float kPressDuration = 0.1f;
    static constexpr float kActiveDuration = 0.15f;

    explicit Button3D(float upPosition = -0.05f, float downPosition = 0.0f)
        : _upPosition(upPosition), _downPosition(downPosition) {}

    Engine::Event<> Down;
    Engine::Event<> Release;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Enables the collider or not and moves to the matching position, in 0.15 s when animated.
    void SetActive(bool isActive, bool isAnimated);

    // The press moves only while the component is enabled; the events come in any case.
    void OnDown(Vorlane::UI::InputPoint point) override;
    void OnHold(Vorlane::UI::InputPoint point) override {}
    void OnRelease(Vorlane::UI::InputPoint point) override;

    // The 3D collider on the button's object, looked up on first use and kept. (The element's own
    // Collider() is the 2D one; a push button is hit through its 3D collider.)
    Engine::Collider* Collider();

    float UpPosition() const { return _upPosition; }
    float DownPosition() const { return _downPosition; }

private:
    void MoveTo(float y, float duration);
    void SetLocalY(float y);

    float _upPosition;
    float _downPosition;
    Engine::Tween _tweener;
    Engine::Ref<Engine::Collider> _collider3D;
    bool _colliderLooked = false;
};

// Shows `pressedSprite`, shifted by `pressedOffset`, while held.
class PressButton : public Vorlane::UI::BaseButton, public Vorlane::UI::IHoldable {
public:
    PressButton(Engine::SpriteRenderer* spriteRenderer, std::shared_ptr<Engine::Sprite> pressedSprite,
                std::shared_ptr<Engine::Sprite> unPressedSprite, Engine::Vector3 pressedOffset = {0, 0, 0});

    void OnCreate() override;
    void OnDown(Vorlane::UI::InputPoint point) override;
    void OnHold(Vorlane::UI::InputPoint point) override {}
    void OnRelease(Vorlane::UI::InputPoint point) override;

private:
    Engine::Ref<Engine::SpriteRenderer> _spriteRenderer;
    std::shared_ptr<Engine::Sprite> _pressedSprite;
    std::shared_ptr<Engine::Sprite> _unPressedSprite;
    Engine::Vector3 _pressedOffset;
    Engine::Vector3 _spriteInitPos{0, 0, 0};
};

// A button with nothing of its own.
class UIButton : public Vorlane::UI::BaseButton {};

// A check box that shows one sprite when on and another when off.
class SpriteReplaceCheckBox : public Vorlane::UI::CheckBox {
public:
    SpriteReplaceCheckBox(Engine::SpriteRenderer* sprite, std::shared_ptr<Engine::Sprite> onSprite,
                          std::shared_ptr<Engine::Sprite> offSprite, bool value = false);

    void OnCreate() override;

private:
    void Show(bool value);

    Engine::Ref<Engine::SpriteRenderer> _sprite;
    std::shared_ptr<Engine::Sprite> _onSprite;
    std::shared_ptr<Engine::Sprite> _offSprite;
};

}  // namespace Tablewise
