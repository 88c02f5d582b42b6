/*
 * Moves two kinds of dragged object. Drag3D keeps its grab offset in screen space and projects
 * pointer plus offset back into the world on each update. CustomDragElement takes a world point on
 * each hold, moves there, and then brings its drag flags and hover target up to date, measuring
 * against what OnDown stored. Overrides, events and target hooks may destroy the element in
 * mid-step, so after such a call the code tests a Ref to itself or uses only locals.
 */
#include "shell/widgets/drag_elements.h"

#include <cmath>
#include <utility>

#include "core/extensions/camera_extensions.h"
#include "engine/input/input.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"

namespace Tablewise {

void Drag3D::OnStart() {
    Element::OnStart();
    // Taken once, so every drag moves at this depth; without a camera it stays 0.
    if (Engine::Camera* camera = Camera()) ZPosition = camera->WorldToScreen(Position()).z;
}

void Drag3D::OnPointerPressed() {
    if (!_isDragging) BeginDrag();
}

void Drag3D::OnPointerReleased() {
    EndDrag();
}

void Drag3D::OnUpdate() {
    if (!_isDragging) return;
    Engine::Vector2 pointer = Engine::Input::Pointer().position;
    // Move is virtual and may destroy the element, so the result is written only if it still
    // exists.
    Engine::Ref<Drag3D> self(this);
    Engine::Vector3 to = Move({pointer.x, pointer.y, ZPosition});
    if (self) SetPosition(to);
}

Engine::Vector3 Drag3D::Move(Engine::Vector3 mousePosition) {
    Engine::Camera* camera = Camera();
    if (!camera) return Position();
    return camera->ScreenToWorld(mousePosition + Engine::Vector3(Offset.x, Offset.y, 0));
}

void Drag3D::BeginDrag() {
    _isDragging = true;
    Engine::Vector2 pointer = Engine::Input::Pointer().position;
    Engine::Camera* camera = Camera();
    Engine::Vector3 screen = camera ? camera->WorldToScreen(Position()) : Engine::Vector3(pointer, 0);
    // Keeps the element from jumping to the pointer: grabbed at (100, 190) with its centre at
    // (110, 200), it stays (10, 10) away. Move ignores the z held here and uses the depth it is
    // passed. Without a camera the offset is zero.
    Offset = screen - Engine::Vector3(pointer.x, pointer.y, 0);
    Down.Invoke();
}

void Drag3D::EndDrag() {
    // A handler may destroy the prop (dropped into the bin).
    Engine::Ref<Drag3D> self(this);
    // Handlers still see IsDragging() as true; it is cleared after them.
    Released.Invoke();
    if (self) _isDragging = false;
}

Engine::Vector2 CustomDragElement::TouchWorldPoint(const Vorlane::UI::InputPoint& point) {
    Engine::Camera* camera = Camera();
    // Without a camera for its layer the pipeline's own world point is the best there is.
    if (!camera) return {point.WorldPosition.x, point.WorldPosition.y};
    return Vorlane::CameraExtensions::ScreenToWorld2DPointZ(camera, point.Position(), Position().z);
}

void CustomDragElement::OnDown(Vorlane::UI::InputPoint point) {
    IsPressed = true;
    Engine::Vector2 touch = TouchWorldPoint(point);
    TouchPositionOnDown = {touch.x, touch.y, 0};
    TouchPosition = touch;
    PositionOnDown = Position2D();
    _isHorizontalMoved = false;
    _isVerticalMoved = false;
    _isHorizontalTouchDragged = false;
    _isVerticalTouchDragged = false;
}

void CustomDragElement::OnHold(Vorlane::UI::InputPoint point) {
    TouchPosition = TouchWorldPoint(point);
    IsPressed = true;
    // The overrides and the targets' hooks are mode code and may destroy this element.
    Engine::Ref<CustomDragElement> self(this);
    // IsSelected() is virtual, so self is tested after it. An unselected element still records the
    // touch but doesn't move.
    if (!IsSelected() || !self) return;
    Engine::Vector3 to = Move(TouchPosition);
    if (!self) return;
    SetPosition(to);
    // Follows SetPosition because the moved flags and the target search both read the new
    // position.
    DetectDrag();
    Hover();
}

Engine::Vector3 CustomDragElement::Move(Engine::Vector2 touchPosition) {
    return {touchPosition.x, touchPosition.y, Position().z};
}

void CustomDragElement::OnRelease(Vorlane::UI::InputPoint point) {
    IsPressed = false;
    // The drop may consume the element; the target still hears that the drag left it.
    auto container = std::move(_container);
    // Emptied before the drop runs, so a cancel from inside OnDroppedOver finds no target and
    // OnHoverExit isn't called twice.
    _container.Reset();
    OnDroppedOver(container.Get());
    if (auto* target = container.Get()) target->OnHoverExit();
}

// Unlike a release, this reports no drop, and the element stays where the last hold put it.
void CustomDragElement::OnCancel() {
    IsPressed = false;
    ExitContainer();
}

void CustomDragElement::Clear() {
    IsPressed = false;
    Down.Clear();
    OnCancel();
}

Vorlane::UI::IDragItemHoverable* CustomDragElement::FindContainer() {
    // Searches at the element's position, not the touch's, so a Move override that shifts the
    // element shifts the hit point with it.
    for (Engine::Collider2D* collider : Engine::Physics2D::CollidersAt(Position2D())) {
        if (auto* hoverable = collider->GetComponent<Vorlane::UI::IDragItemHoverable>()) return hoverable;
    }
    return nullptr;
}

void CustomDragElement::DetectDrag() {
    // Each flag stays set until the next down.
    Engine::Vector3 position = Position();
    // The comparison is strict: with an offset of 0.5, a touch going from x 1.0 to 1.5 sets
    // nothing, but 1.6 does. Touch and element are measured apart because a Move override may hold
    // the element back.
    if (std::fabs(TouchPositionOnDown.x - TouchPosition.x) > HorizontalDragDetectionOffset)
        _isHorizontalTouchDragged = true;
    if (std::fabs(TouchPositionOnDown.y - TouchPosition.y) > VerticalDragDetectionOffset)
        _isVerticalTouchDragged = true;
    if (std::fabs(PositionOnDown.x - position.x) > HorizontalDragDetectionOffset) _isHorizontalMoved = true;
    if (std::fabs(PositionOnDown.y - position.y) > VerticalDragDetectionOffset) _isVerticalMoved = true;
}

void CustomDragElement::Hover() {
    Vorlane::UI::IDragItemHoverable* found = FindContainer();
    if (!found) {
        ExitContainer();
        return;
    }
    Engine::Ref<CustomDragElement> self(this);
    // While the target stays the same, exit and enter are skipped and only OnHoverOver is called,
    // once per hold.
    if (found != _container.Get()) {
        auto previous = std::move(_container);
        _container = Vorlane::UI::ControlRef<Vorlane::UI::IDragItemHoverable>(found);
        if (auto* left = previous.Get()) left->OnHoverExit();
        if (!self) return;
        // The exit may have destroyed the target just found.
        if (auto* entered = _container.Get()) entered->OnHoverEnter();
        if (!self) return;
    }
    // Fetched again because OnHoverEnter may have destroyed or replaced the target.
    if (auto* container = _container.Get()) container->OnHoverOver();
}

void CustomDragElement::ExitContainer() {
    // Forgotten before the hook runs, which may destroy this element.
    auto container = std::move(_container);
    _container.Reset();
    if (auto* target = container.Get()) target->OnHoverExit();
}

}  // namespace Tablewise
