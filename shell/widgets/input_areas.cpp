/*
 * Relays pointer input to event subscribers and ties the handler's collider to its enabled state,
 * so turning the component on or off also turns hit testing on or off.
 */
#include "shell/widgets/input_areas.h"

#include "engine/physics/collider.h"

namespace Tablewise {

void TapArea::OnDestroy() {
    Down.Clear();
    Pressed.Clear();
    Up.Clear();
    Behaviour::OnDestroy();
}

namespace Mochi {

void InputHandler::OnCreate() {
    Element::OnCreate();
    if (!_collider3d) _collider3d = GetComponent<Engine::Collider>();
}

void InputHandler::OnEnable() {
    Element::OnEnable();
    if (_collider3d) _collider3d->SetEnabled(true);
}

void InputHandler::OnDisable() {
    if (_collider3d) _collider3d->SetEnabled(false);
    Element::OnDisable();
}

void InputHandler::OnDown(Vorlane::UI::InputPoint point) {
    // Set before the event goes out, so a Down handler already reads IsPressing as true.
    _isPressing = true;
    Down.Invoke(point);
}

void InputHandler::OnUp(Vorlane::UI::InputPoint point) {
    _isPressing = false;
    Up.Invoke(point);
}

}  // namespace Mochi

}  // namespace Tablewise
