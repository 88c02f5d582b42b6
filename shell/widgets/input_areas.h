#pragma once
// Press receivers that only raise events: a hold area and the press-and-click handler of the hand-skill
// games.
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "ui/element.h"
#include "ui/input/controls.h"

namespace Engine {
class Collider;
}

namespace Tablewise {

// Down when the pointer goes down on its collider, Pressed on every frame of the hold, Up on release.
class TapArea : public Engine::Behaviour, public Vorlane::UI::IHoldable {
public:
    Engine::Event<Vorlane::UI::InputPoint> Down;
    Engine::Event<Vorlane::UI::InputPoint> Pressed;
    Engine::Event<Vorlane::UI::InputPoint> Up;

    void OnDown(Vorlane::UI::InputPoint point) override { Down.Invoke(point); }
    void OnHold(Vorlane::UI::InputPoint point) override { Pressed.Invoke(point); }
    void OnRelease(Vorlane::UI::InputPoint point) override { Up.Invoke(point); }
    void OnDestroy() override;
};

namespace Mochi {

// Its 3D collider is switched with the component, so a disabled handler is not hit at all.
class InputHandler : public Vorlane::UI::Element,
                     public Vorlane::UI::IClickable,
                     public Vorlane::UI::IPressable {
public:
    // Without a collider given, the first 3D collider on the object when the handler is created.
    explicit InputHandler(Engine::Collider* collider3d = nullptr) : _collider3d(collider3d) {}

    Engine::Event<> Click;
    Engine::Event<Vorlane::UI::InputPoint> Down;
    Engine::Event<Vorlane::UI::InputPoint> Up;

    bool IsPressing() const { return _isPressing; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnClick() override { Click.Invoke(); }
    void OnDown(Vorlane::UI::InputPoint point) override;
    void OnUp(Vorlane::UI::InputPoint point) override;

private:
    Engine::Ref<Engine::Collider> _collider3d;
    bool _isPressing = false;
};

}  // namespace Mochi

}  // namespace Tablewise
