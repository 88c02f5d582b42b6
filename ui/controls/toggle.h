#pragma once
// An on/off switch: a tap flips it, and its knob can be dragged to either side.
#include <string>

#include "engine/core/event.h"
#include "ui/element.h"
#include "ui/input/controls.h"

namespace Vorlane::UI {

class SwitchableSprite;
class Toggle;

// The knob: a child of its toggle, showing the on sprite right of the centre and the off one left.
class ToggleIndicator : public Element {
public:
    ToggleIndicator(std::string onStateSpriteName = {}, std::string offStateSpriteName = {}, float sizeX = 0)
        : SizeX(sizeX), _onStateSpriteName(std::move(onStateSpriteName)),
          _offStateSpriteName(std::move(offStateSpriteName)) {}

    // Local x, then the sprite of that side (on at x >= 0).
    void MoveTo(float x);
    // Local x clamped to the toggle's borders; the sprite stays.
    void SetPosition(Toggle* toggle, float delta);

    // The knob's width in world units.
    float SizeX = 0;

private:
    // Switches the sprite only when both names are set.
    void SetActiveState(bool on);

    std::string _onStateSpriteName;
    std::string _offStateSpriteName;
    Engine::Ref<SwitchableSprite> _sprite;
};

class Toggle : public Element, public IHoldable {
public:
    explicit Toggle(bool value = false) : _value(value) {}

    bool Value() const { return _value; }
    // Moves the knob to its side and raises Changed, also when the value stays.
    void SetValue(bool value);
    Engine::Event<bool> Changed;

    // Knob positions in the toggle's local x, from the width of the toggle's box collider.
    float LeftBorder();
    float RightBorder();

    void OnDown(InputPoint point) override;
    void OnHold(InputPoint point) override;
    void OnRelease(InputPoint point) override;

    // The knob (a child of the toggle).
    Engine::Ref<ToggleIndicator> Indicator;

private:
    float ColliderWidth();

    bool _value = false;
    Engine::Vector2 _indicatorPositionOnTouch{0, 0};
    Engine::Vector2 _touchDownPosition{0, 0};
    Engine::Vector2 _touchPosition{0, 0};
    bool _isTouchDragged = false;
};

}  // namespace Vorlane::UI
