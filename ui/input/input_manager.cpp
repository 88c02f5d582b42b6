/*
 * Turns the mouse or the first touch into one sample per frame and drives the UI from it. OnUpdate
 * leads to Sample, which fills _inputPoint, and on to RunPipeline, which raycasts, raises the
 * static events, then feeds the gesture dispatcher and, for the mouse, the hover handler. The
 * handlers, the enable flag and the manager reference sit in one file-local state that outlasts
 * the manager object, so the static accessors also work without a manager.
 */
#include "ui/input/input_manager.h"

#include "engine/input/input.h"
#include "engine/runtime/engine_reset.h"
#include "engine/scene/scene_manager.h"
#include "ui/cameras/camera_manager.h"
#include "ui/views/base_message_box.h"
#include "ui/views/base_page.h"
#include "ui/views/base_popup.h"

namespace Vorlane::UI {

Engine::Event<const RawInputData&> InputManager::InputDetected;
Engine::Event<const RawInputData&> InputManager::Down;
Engine::Event<const RawInputData&> InputManager::Pressed;
Engine::Event<const RawInputData&> InputManager::Up;
Engine::Event<const RawInputData&> InputManager::Updated;

namespace {

struct ManagerState {
    Core::InputPointHandler pointHandler;
    Core::InputHoverHandler hoverHandler;
    Engine::Ref<InputManager> instance;
    bool enable = true;
};
// Built on first use, so static initialisers can reach it in any order, and never deleted, so it
// stays valid while statics are destroyed at exit.
ManagerState& M() {
    static auto* s = new ManagerState();
    return *s;
}

// The initialiser runs only for its side effect of registering the hook. In the hook, Clear goes
// before ClearProcessors because it needs the processors to reset the handlers they gave out.
const bool registered = [] {
    Engine::AddResetHook([] {
        auto& m = M();
        m.pointHandler.Clear();
        m.pointHandler.ClearProcessors();
        m.hoverHandler.Clear();
        m.instance.Reset();
        m.enable = true;
        InputManager::InputDetected.Clear();
        InputManager::Down.Clear();
        InputManager::Pressed.Clear();
        InputManager::Up.Clear();
        InputManager::Updated.Clear();
    });
    return true;
}();

}  // namespace

Core::InputPointHandler& InputManager::InputPointHandler() {
    return M().pointHandler;
}
Core::InputHoverHandler& InputManager::InputHoverHandler() {
    return M().hoverHandler;
}

InputManager* InputManager::Instance() {
    return M().instance.Get();
}

Vorlane::UI::InputPoint InputManager::InputPoint() {
    InputManager* instance = Instance();
    return instance ? instance->_inputPoint : Vorlane::UI::InputPoint();
}

Vorlane::UI::UpdateMethod InputManager::UpdateMethod() {
    InputManager* instance = Instance();
    return instance ? instance->_updateMethod : Vorlane::UI::UpdateMethod::Update;
}

// Without a manager the value is dropped, and UpdateMethod keeps reporting Update.
void InputManager::SetUpdateMethod(Vorlane::UI::UpdateMethod method) {
    if (InputManager* instance = Instance()) instance->_updateMethod = method;
}

bool InputManager::Enable() {
    return M().enable;
}

// The flag is not part of the manager, so it can be set before one exists.
void InputManager::SetEnable(bool enable) {
    M().enable = enable;
    if (!enable) InputPointHandler().Clear();
}

void InputManager::AfterSceneLoad() {
    // A second manager would sample and dispatch every frame a second time.
    if (M().instance) return;
    Engine::GameObject* go = Engine::GameObject::Create("InputManager");
    auto* manager = go->AddComponent<InputManager>();
    Engine::SceneManager::KeepAcrossLoads(go);
    M().instance = Engine::Ref<InputManager>(manager);
    // Run in this order, a control with all three interfaces gets OnRelease, then OnUp, then
    // OnClick when the pointer goes up over it.
    auto& handler = InputPointHandler();
    handler.AddProcessor<IHoldable, Core::HoldableHandler>();
    handler.AddProcessor<IPressable, Core::PressableHandler>();
    handler.AddProcessor<IClickable, Core::ClickableHandler>();
}

void InputManager::OnCreate() {
    // A page that starts closing, a popup or message box that starts opening or closing: the gesture
    // under way is cancelled. A page's opening start is not among them.
    auto cancel = [](auto*) { InputPointHandler().Cancel(); };
    // OnDestroy unsubscribes by index, so the order here is binding: token 1 must stay the one
    // from BasePopup::OpenStart.
    _viewSubscriptions = {
        BasePage::CloseStart().Subscribe(cancel),       BasePopup::OpenStart().Subscribe(cancel),
        BasePopup::CloseStart().Subscribe(cancel),      BaseMessageBox::OpenStart().Subscribe(cancel),
        BaseMessageBox::CloseStart().Subscribe(cancel),
    };
}

void InputManager::OnDestroy() {
    BasePage::CloseStart().Unsubscribe(_viewSubscriptions[0]);
    BasePopup::OpenStart().Unsubscribe(_viewSubscriptions[1]);
    BasePopup::CloseStart().Unsubscribe(_viewSubscriptions[2]);
    BaseMessageBox::OpenStart().Unsubscribe(_viewSubscriptions[3]);
    BaseMessageBox::CloseStart().Unsubscribe(_viewSubscriptions[4]);
}

void InputManager::OnApplicationFocus(bool hasFocus) {
    // The flag is not consulted: gaining focus and losing it both cancel.
    InputPointHandler().Cancel();
}

void InputManager::OnUpdate() {
    // Only the per-frame mode samples here; this engine has no GUI event pass to sample in.
    if (_updateMethod != Vorlane::UI::UpdateMethod::Update || !Enable()) return;
    Sample();
}

void InputManager::Sample() {
    // Counted once per sample, before any dispatch, so a down and an up in one sample carry the
    // same number; ClickableHandler compares these to recognise a one-frame click.
    _inputPoint.Frame += 1;
    if (Engine::Input::MousePresent()) {
        _inputPoint.SetInput(0);
        RunPipeline(true);
        return;
    }
    if (Engine::Input::TouchCount() > 0) {
        _inputPoint.SetInput(Engine::Input::Touch(0));
        RunPipeline(false);
        return;
    }
    // No raycast is made here: listeners get the previous point with only its Frame advanced, and
    // no controls.
    Updated.Invoke(RawInputData(_inputPoint));
}

void InputManager::RunPipeline(bool mouse) {
    RaycastResult r = CameraManager::Raycast(_inputPoint.Position());
    // Must be set before raw is built, since raw takes its own copy of the point.
    _inputPoint.WorldPosition = r.WorldPosition;
    RawInputData raw(r.Controls, _inputPoint);
    // SetInput sets the None bit in every sample, so a state equal to None means that no other bit
    // is set.
    bool detected = _inputPoint.TouchState() != Vorlane::UI::TouchState::None;
    if (r.IsValid) {
        if (detected) InputDetected.Invoke(raw);
        if (_inputPoint.HasPointState(Vorlane::UI::TouchState::Down)) Down.Invoke(raw);
        if (_inputPoint.HasPointState(Vorlane::UI::TouchState::Pressed)) Pressed.Invoke(raw);
        if (_inputPoint.HasPointState(Vorlane::UI::TouchState::Up)) Up.Invoke(raw);
        Updated.Invoke(raw);
    } else {
        RawInputData empty(_inputPoint);
        if (detected) InputDetected.Invoke(empty);
        Updated.Invoke(empty);
    }
    // Handlers run even when nothing was hit: a held control must still get its hold and release
    // after the pointer has moved off every collider.
    auto& handler = InputPointHandler();
    if (_inputPoint.HasPointState(Vorlane::UI::TouchState::Down)) handler.DownHandling(raw);
    if (_inputPoint.HasPointState(Vorlane::UI::TouchState::Pressed)) handler.PressedHandling(raw);
    if (_inputPoint.HasPointState(Vorlane::UI::TouchState::Up)) {
        handler.UpHandling(raw);
        // Ends the gesture after the up callbacks, returning the handlers to their processors for
        // the next one.
        handler.Clear();
    }
    if (mouse)
        InputHoverHandler().Process(
            RawHoverInputData(r.Controls, InputHover(_inputPoint, Engine::Input::ScrollDelta())));
}

}  // namespace Vorlane::UI
