/*
 * Dispatches pointer samples to the controls under the pointer. DownHandling collects a touch
 * handler per control and interface, climbing to detecting ancestors; PressedHandling and
 * UpHandling then drive those same handlers until Clear resets them. Cancel ends a gesture early
 * with release callbacks but no click. Callbacks may destroy controls or cancel the gesture, so
 * the loops work on copies, life-checked references and a generation counter. Hover is tracked
 * separately, by comparing each sample's controls with the remembered ones.
 */
#include "ui/input/input_point_handler.h"

#include <algorithm>
#include <cmath>

#include "ui/config.h"

namespace Vorlane::UI {

const char* ToString(TouchState state) {
    // Only combinations that include the None bit have a name: 1 | 2 | 8 is 11 and gives "None,
    // Down, Pressed", while a bare 2 gives "?".
    switch (static_cast<int>(state)) {
        case 1:
            return "None";
        case 1 | 2:
            return "None, Down";
        case 1 | 4:
            return "None, Up";
        case 1 | 8:
            return "None, Pressed";
        case 1 | 2 | 4:
            return "None, Down, Up";
        case 1 | 2 | 8:
            return "None, Down, Pressed";
        case 1 | 4 | 8:
            return "None, Up, Pressed";
        case 1 | 2 | 4 | 8:
            return "None, Down, Up, Pressed";
        default:
            return "?";
    }
}

RaycastResult::RaycastResult(std::span<Engine::GameObject* const> objects, Engine::Vector3 worldPosition)
    : WorldPosition(worldPosition), IsValid(true) {
    // Takes objects front to back. With A holding an IThrough control, B an ordinary one and C
    // behind them, the controls of A and B are collected and C is not reached. An object without
    // controls also ends the search, so it shields what lies behind it.
    for (Engine::GameObject* go : objects) {
        auto controls = go->GetComponents<IControl>();
        if (controls.empty()) break;
        bool through = false;
        for (IControl* c : controls) {
            Controls.Add(c);
            if (dynamic_cast<IThrough*>(c)) through = true;
        }
        if (!through) break;
    }
}

namespace ControlExtensions {

Engine::Behaviour* GetComponent(const IControl* control) {
    // The cast also yields null for a null control, so that throws as well. The helpers below all
    // go through here and share this behaviour.
    auto* behaviour = dynamic_cast<Engine::Behaviour*>(const_cast<IControl*>(control));
    if (!behaviour) throw InvalidCastException("A control must be a scene behaviour.");
    return behaviour;
}

bool IsEnabled(const IControl* control) {
    return GetComponent(control)->Enabled();
}

Engine::Transform* GetTransform(const IControl* control) {
    return GetComponent(control)->GetTransform();
}

Engine::Vector3 GetPosition(const IControl* control) {
    return GetTransform(control)->Position();
}

Engine::GameObject* GetGameObject(const IControl* control) {
    return GetComponent(control)->GetGameObject();
}

}  // namespace ControlExtensions

}  // namespace Vorlane::UI

namespace Vorlane::UI::Core {

// Held --------------------------------------------------------------------------------------------

void HoldableHandler::OnDown(InputData data) {
    // Tests the address, not the life: once bound, the handler keeps its control for the whole
    // gesture, even a destroyed one, until OnReset frees it for reuse.
    if (!_control.Address()) _control = ControlRef<IHoldable>(dynamic_cast<IHoldable*>(data.Control));
    if (auto* c = _control.Get()) c->OnDown(data.Point);
}

void HoldableHandler::OnPress(InputData data) {
    if (auto* c = _control.Get()) c->OnHold(data.Point);
}

void HoldableHandler::OnUp(InputData data) {
    if (auto* c = _control.Get()) c->OnRelease(data.Point);
}

// Pressed -----------------------------------------------------------------------------------------

void PressableHandler::OnDown(InputData data) {
    // A repeated down in the same gesture must not press the control twice.
    if (_control.Address()) return;
    _control = ControlRef<IPressable>(dynamic_cast<IPressable*>(data.Control));
    _currentControl = _control;
    if (auto* c = _control.Get()) c->OnDown(data.Point);
}

void PressableHandler::OnPress(InputData data) {
    // Uses the stored IControl address. Converting the IPressable pointer here would have to read
    // the object to find its virtual base, and the object may be gone.
    IControl* own = _control.Identity();
    // _control remembers whom the gesture belongs to, _currentControl whether it is pressed now.
    // Moving off, back on and then releasing gives OnDown, OnUp, OnDown, OnUp.
    if (!data.Control && _currentControl.Address()) {
        auto* current = _currentControl.Get();
        // Reset before the callback, so a Cancel raised inside OnUp does not send a second one.
        _currentControl.Reset();
        if (current) current->OnUp(data.Point);
    } else if (own && data.Control == own && !_currentControl.Address()) {
        _currentControl = _control;
        if (auto* c = _control.Get()) c->OnDown(data.Point);
    }
}

void PressableHandler::OnUp(InputData data) {
    if (!_currentControl.Address()) return;
    auto* current = _currentControl.Get();
    _currentControl.Reset();
    if (current) current->OnUp(data.Point);
}

// Clicked -----------------------------------------------------------------------------------------

void ClickableHandler::OnDown(InputData data) {
    if (!_control.Address()) _control = ControlRef<IClickable>(dynamic_cast<IClickable*>(data.Control));
    if (auto* c = _control.Get()) _positionOnDown = ControlExtensions::GetPosition(c);
    _frame = data.Point.Frame;
}

void ClickableHandler::OnPress(InputData data) {
    auto* c = _control.Get();
    if (!c) return;
    Engine::Vector3 p = ControlExtensions::GetPosition(c);
    // Measures the control's own movement, not the pointer's. From x 2.0 at the down to 2.6 is
    // 0.6, above 0.5, and marks a drag; exactly 0.5 does not. The mark stays even if the control
    // moves back.
    if (std::fabs(_positionOnDown.x - p.x) > HorizontalDragDetectionOffset) _isHorizontalTouchDragged = true;
    if (std::fabs(_positionOnDown.y - p.y) > VerticalDragDetectionOffset) _isVerticalTouchDragged = true;
}

void ClickableHandler::OnUp(InputData data) {
    auto* c = _control.Get();
    // Cancel passes a null control, so a cancelled gesture never clicks.
    if (!c || data.Control != static_cast<IControl*>(c) || IsTouchDragged()) return;
    // A down and an up both in frame 10 click only if the config allows it; an up in frame 11
    // clicks either way.
    if (data.Point.Frame != _frame || Config::AllowOneFrameClick()) c->OnClick();
}

void ClickableHandler::OnReset() {
    _isHorizontalTouchDragged = false;
    _isVerticalTouchDragged = false;
    _control.Reset();
}

// Dispatcher --------------------------------------------------------------------------------------

InputPointHandler::Entry& InputPointHandler::EntryFor(const ControlRef<IControl>& control) {
    // Matches life as well as address, so a new control built where a destroyed one stood gets its
    // own entry.
    for (auto& e : _handlers)
        if (e.control.SameAs(control)) return e;
    _handlers.push_back({control, {}});
    return _handlers.back();
}

void InputPointHandler::RemoveCancelable(IControl* control) {
    // By identity only: the control may have been destroyed by its own callbacks.
    std::erase_if(_cancelables, [&](const ControlRef<ICancelable>& c) { return c.Identity() == control; });
}

IControl* InputPointHandler::FindParentControl(Engine::Transform* from) {
    // Starts with the given transform itself. A disabled detectable does not end the search; it
    // goes on to the next ancestor.
    for (Engine::Transform* t = from; t; t = t->Parent()) {
        auto* detectable = t->GetGameObject()->GetComponent<IChildControlDetectable>();
        if (detectable && ControlExtensions::IsEnabled(detectable)) return detectable;
    }
    return nullptr;
}

void InputPointHandler::DownHandling(const RawInputData& raw) {
    auto processors = _processors;
    // Controls are held by reference across every callback: a callback may destroy the control it
    // was given, another collected control or an ancestor.
    for (int k = 0; k < raw.Controls.Count(); ++k) {
        ControlRef<IControl> x = raw.Controls.RefAt(k);
        // Handles the collected control, then each detecting ancestor in turn. It ends when no
        // ancestor is found, at an enabled blocker, or when x has been destroyed.
        while (IControl* control = x.Get()) {
            // Everything the walk needs of the control is read before its callbacks run.
            Engine::Ref<Engine::Transform> parent(ControlExtensions::GetTransform(control)->Parent());
            const bool enabled = ControlExtensions::IsEnabled(control);
            const bool blocker = enabled && dynamic_cast<IParentControlDetectionBlocker*>(control);
            // A disabled control gets no handlers, but its ancestors are still searched.
            if (enabled) {
                if (auto* cancelable = dynamic_cast<ICancelable*>(control)) {
                    bool known =
                        std::any_of(_cancelables.begin(), _cancelables.end(),
                                    [&](const ControlRef<ICancelable>& c) { return c.Identity() == control; });
                    if (!known) _cancelables.emplace_back(cancelable);
                }
                InputData data(control, raw.Point);
                for (auto& processor : processors) {
                    if (!x.Get()) break;
                    auto handler = processor->StartProcessing(data);
                    if (!handler) continue;
                    handler->OnDown(data);
                    // A control destroyed by its own down callback gets no entry, so no later
                    // samples are sent for it.
                    if (x.Get()) EntryFor(x).handlers.push_back(std::move(handler));
                }
            }
            if (blocker) break;
            x = ControlRef<IControl>(FindParentControl(parent.Get()));
        }
    }
}

void InputPointHandler::PressedHandling(const RawInputData& raw) {
    _lastInputPoint = raw.Point;
    // A callback may cancel the gesture, which empties _handlers through Clear. The changed
    // generation reveals this, and the pass stops instead of going on with handlers that were
    // already reset.
    const unsigned generation = _generation;
    for (size_t i = 0; i < _handlers.size(); ++i) {
        IControl* control = _handlers[i].control.Address();
        InputData data(raw.Controls.Contains(control) ? control : nullptr, raw.Point);
        auto handlers = _handlers[i].handlers;
        for (auto& handler : handlers) {
            handler->OnPress(data);
            if (generation != _generation) return;
        }
    }
}

void InputPointHandler::UpHandling(const RawInputData& raw) {
    // The copy keeps the loop valid if a callback cancels. The remaining handlers have been reset
    // by then, so their OnUp does nothing.
    auto snapshot = _handlers;
    for (auto& entry : snapshot) {
        IControl* control = entry.control.Address();
        bool over = entry.control.Get() && raw.Controls.Contains(control);
        InputData data(over ? control : nullptr, raw.Point);
        for (auto& handler : entry.handlers) handler->OnUp(data);
        // This control has had its up, so a Cancel raised by a later entry's callback no longer
        // tells it.
        if (over) RemoveCancelable(control);
    }
}

void InputPointHandler::Cancel() {
    auto cancelables = _cancelables;
    for (auto& c : cancelables)
        if (auto* cancelable = c.Get()) cancelable->OnCancel();
    auto snapshot = _handlers;
    // The null control makes holds release and presses go up without a click, at the point of the
    // last pressed sample.
    InputData data(nullptr, _lastInputPoint);
    for (auto& entry : snapshot)
        for (auto& handler : entry.handlers) handler->OnUp(data);
    Clear();
}

void InputPointHandler::Clear() {
    // Raised first, so a PressedHandling pass further up the call stack notices that its gesture
    // has ended.
    ++_generation;
    _cancelables.clear();
    auto processors = _processors;
    // Resets the handlers and returns them to the pools before the dispatcher drops its own
    // references.
    for (auto& p : processors) p->EndProcessing();
    _handlers.clear();
}

// Hover -------------------------------------------------------------------------------------------

void InputHoverHandler::Process(const RawHoverInputData& data) {
    const InputPoint& point = data.InputHover.InputPoint;
    Engine::Vector2 position(point.WorldPosition.x, point.WorldPosition.y);
    ControlSet current;
    for (int k = 0; k < data.Controls.Count(); ++k) {
        // Held by reference: a scroll or hover callback may destroy this control or a later one.
        const ControlRef<IControl>& ref = data.Controls.RefAt(k);
        IControl* c = ref.Get();
        if (!c) continue;
        current.Add(c);
        auto* scrollable = dynamic_cast<IScrollable*>(c);
        auto* hoverable = dynamic_cast<IHoverable*>(c);
        // Called in every sample, also when the delta is zero.
        if (scrollable) scrollable->OnScroll(data.InputHover.ScrollDelta);
        // The scroll callback may have destroyed the control, so its life is checked again before
        // hover is handled.
        if (!hoverable || !ref.Get()) continue;
        bool known = std::any_of(_hoverableHandlers.begin(), _hoverableHandlers.end(),
                                 [&](const ControlRef<IHoverable>& h) { return h.Address() == hoverable; });
        if (known) {
            hoverable->OnHoverOver(position);
        } else {
            // Remembered before the callback. A new control gets enter and over in the same
            // sample, unless enter destroys it.
            _hoverableHandlers.emplace_back(hoverable);
            hoverable->OnHoverEnter(position);
            if (ref.Get()) hoverable->OnHoverOver(position);
        }
    }
    // Whatever is remembered but not in this sample has been left. It is removed before its exit
    // callback runs, and a destroyed control is dropped without one.
    auto snapshot = _hoverableHandlers;
    for (auto& h : snapshot) {
        IHoverable* hoverable = h.Address();
        if (current.Contains(h.Identity())) continue;
        std::erase_if(_hoverableHandlers,
                      [&](const ControlRef<IHoverable>& k) { return k.Address() == hoverable; });
        if (auto* live = h.Get()) live->OnHoverExit();
    }
}

}  // namespace Vorlane::UI::Core
