/*
 * Turns pointer samples into element movement and hover calls. A down records the start points and
 * clears the drag flags, a hold moves a selected element and then looks for a drop target at its
 * new position, and a release or cancel lets go of the target. Hover and drop callbacks may
 * destroy the element, so members are touched after them only while a self reference is still
 * alive.
 */
#include "ui/controls/drag_element.h"

#include <cmath>
#include <cstdint>

#include "engine/physics/physics2d.h"
#include "ui/controls/pointer_world.h"

namespace Vorlane::UI {

void DragElement::OnDown(InputPoint point) {
    IsPressed = true;
    TouchPositionOnDown = PointerWorldPoint(Camera(), point);
    TouchPosition = {TouchPositionOnDown.x, TouchPositionOnDown.y};
    PositionOnDown = Position2D();
    _isHorizontalMoved = _isVerticalMoved = false;
    _isHorizontalTouchDragged = _isVerticalTouchDragged = false;
    Down();
}

Engine::Vector3 DragElement::Move(Engine::Vector2 touchPosition) {
    return {touchPosition.x, touchPosition.y, Position().z};
}

void DragElement::OnHold(InputPoint point) {
    IsPressed = true;
    Engine::Vector3 p = PointerWorldPoint(Camera(), point);
    TouchPosition = {p.x, p.y};
    // An unselected element still tracks the touch, but its drag flags and target stay as they
    // were.
    if (!IsSelected()) return;
    SetPosition(Move(TouchPosition));
    Engine::Vector2 at = Position2D();
    // These flags latch until the next down: with an offset of 0.5 and a down at x = 1, a touch at
    // 1.4 sets nothing, 1.6 sets the flag, and going back to 1 keeps it.
    if (std::fabs(TouchPositionOnDown.x - TouchPosition.x) > HorizontalDragDetectionOffset)
        _isHorizontalTouchDragged = true;
    if (std::fabs(TouchPositionOnDown.y - TouchPosition.y) > VerticalDragDetectionOffset)
        _isVerticalTouchDragged = true;
    if (std::fabs(PositionOnDown.x - at.x) > HorizontalDragDetectionOffset) _isHorizontalMoved = true;
    if (std::fabs(PositionOnDown.y - at.y) > VerticalDragDetectionOffset) _isVerticalMoved = true;
    UpdateContainer();
}

void DragElement::UpdateContainer() {
    Engine::Ref<DragElement> self(this);
    IDragItemHoverable* found = nullptr;
    for (Engine::Collider2D* collider : Engine::Physics2D::CollidersAt(Position2D(), ~std::uint32_t{0})) {
        for (auto* component : collider->GetGameObject()->GetComponents<Engine::Component>())
            if ((found = dynamic_cast<IDragItemHoverable*>(component))) break;
        if (found) break;
    }
    if (!found) {
        LeaveContainer();
        return;
    }
    // A new object may sit at a destroyed target's address, so a dead reference counts as a change
    // even when the addresses match.
    if (found != _container.Address() || !_container) {
        ControlRef<IDragItemHoverable> old = _container;
        _container = ControlRef<IDragItemHoverable>(found);
        if (old) old->OnHoverExit();
        if (!self) return;
        if (auto* c = _container.Get()) c->OnHoverEnter();
        if (!self) return;
    }
    if (auto* c = _container.Get()) c->OnHoverOver();
}

void DragElement::LeaveContainer() {
    ControlRef<IDragItemHoverable> old = _container;
    // Emptied before the callback, so a nested call cannot send the exit twice.
    _container.Reset();
    if (old) old->OnHoverExit();
}

void DragElement::OnRelease(InputPoint point) {
    Engine::Ref<DragElement> self(this);
    IsPressed = false;
    OnDroppedOver(_container.Get());
    if (self) LeaveContainer();
}

void DragElement::OnCancel() {
    IsPressed = false;
    LeaveContainer();
}

}  // namespace Vorlane::UI
