/*
 * Follows one pointer gesture and settles the switch when it ends. OnDown records where the
 * pointer and the knob are, OnHold moves the knob by the pointer's travel and marks the gesture as
 * a drag, and OnRelease flips the value for a tap or takes the side the knob was left on. The
 * knob's position is a local x with the toggle's centre at 0.
 */
#include "ui/controls/toggle.h"

#include <cmath>

#include "engine/physics/physics2d.h"
#include "ui/controls/pointer_world.h"
#include "ui/controls/toolkit_sprites.h"

namespace Vorlane::UI {

namespace {
// Moves of the finger up to this far (world units) still count as a tap.
constexpr float DragThreshold = 0.5f;
}  // namespace

void ToggleIndicator::MoveTo(float x) {
    Engine::Vector3 p = LocalPosition();
    SetLocalPosition({x, p.y, p.z});
    SetActiveState(x >= 0);
}

void ToggleIndicator::SetPosition(Toggle* toggle, float delta) {
    Engine::Vector3 p = LocalPosition();
    SetLocalPosition({Engine::Mathf::Clamp(delta, toggle->LeftBorder(), toggle->RightBorder()), p.y, p.z});
}

void ToggleIndicator::SetActiveState(bool on) {
    if (_onStateSpriteName.empty() || _offStateSpriteName.empty()) return;
    if (!_sprite) _sprite = GetComponent<SwitchableSprite>();
    if (_sprite) _sprite->SetSpriteByName(on ? _onStateSpriteName : _offStateSpriteName);
}

void Toggle::SetValue(bool value) {
    _value = value;
    // Moved before Changed is raised, so listeners find the knob on its new side.
    if (Indicator) Indicator->MoveTo(value ? RightBorder() : LeftBorder());
    Changed(value);
}

float Toggle::ColliderWidth() {
    auto* collider = BoxCollider();
    return collider ? collider->WorldBounds().Size().x : 0.0f;
}

float Toggle::LeftBorder() {
    float knob = Indicator ? Indicator->SizeX : 0.0f;
    // Keeps the knob's outer edge on the collider's edge: a collider 4 wide and a knob 1 wide give
    // borders of -1.5 and 1.5.
    return knob / 2 - ColliderWidth() / 2;
}

float Toggle::RightBorder() {
    float knob = Indicator ? Indicator->SizeX : 0.0f;
    return ColliderWidth() / 2 - knob / 2;
}

void Toggle::OnDown(InputPoint point) {
    if (Indicator) _indicatorPositionOnTouch = Indicator->LocalPosition2D();
    Engine::Vector3 p = PointerWorldPoint(Camera(), point);
    _touchDownPosition = _touchPosition = {p.x, p.y};
    _isTouchDragged = false;
}

void Toggle::OnHold(InputPoint point) {
    // Tested with the previous hold's point, as the gesture has always done.
    if (!_isTouchDragged && std::fabs(_touchPosition.x - _touchDownPosition.x) > DragThreshold)
        _isTouchDragged = true;
    Engine::Vector3 p = PointerWorldPoint(Camera(), point);
    _touchPosition = {p.x, p.y};
    // Relative to the down point: a knob at -1.5, pressed at x = 10 and held at 11, goes to -0.5.
    if (Indicator) Indicator->SetPosition(this, p.x + _indicatorPositionOnTouch.x - _touchDownPosition.x);
}

void Toggle::OnRelease(InputPoint point) {
    if (!_isTouchDragged) {
        SetValue(!_value);
        return;
    }
    // Without an indicator x is 0, so a drag ends as on. When the side matches the value, the knob
    // only snaps to its border and Changed is not raised.
    float x = Indicator ? Indicator->LocalPosition().x : 0.0f;
    if (x >= 0) {
        if (!_value)
            SetValue(true);
        else if (Indicator)
            Indicator->MoveTo(RightBorder());
    } else {
        if (_value)
            SetValue(false);
        else if (Indicator)
            Indicator->MoveTo(LeftBorder());
    }
}

}  // namespace Vorlane::UI
