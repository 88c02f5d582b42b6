#pragma once
// The input manager follows one pointer (the mouse where one is present, else the first touch),
// samples it once per frame, sends it through the UI cameras and hands the result to the controls
// under it through the gesture dispatcher. It cancels the gesture when the application's focus
// changes and when a view transition asks it to.
#include <array>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "ui/input/input_point_handler.h"

namespace Vorlane::UI {

class InputManager : public Engine::Behaviour {
public:
    // In every sample that made a raycast and whose state is not just None; raised first.
    static Engine::Event<const RawInputData&> InputDetected;
    // In a sample in which a camera hit something and the state has that bit, in this order.
    static Engine::Event<const RawInputData&> Down;
    static Engine::Event<const RawInputData&> Pressed;
    static Engine::Event<const RawInputData&> Up;
    // Last, in every sample that made a raycast; in touch mode also in every frame without a touch.
    static Engine::Event<const RawInputData&> Updated;

    static Core::InputPointHandler& InputPointHandler();
    static Core::InputHoverHandler& InputHoverHandler();

    // The current sample (all zero before the first).
    static Vorlane::UI::InputPoint InputPoint();
    static Vorlane::UI::UpdateMethod UpdateMethod();
    static void SetUpdateMethod(Vorlane::UI::UpdateMethod method);
    static bool Enable();
    // Off also ends the current gesture, without cancel or release callbacks.
    static void SetEnable(bool enable);

    static InputManager* Instance();
    // Start-up hook after the first scene load: makes the "InputManager" object, kept across scene
    // loads, and registers the held, pressed and clicked processors in this order. A second call
    // while the manager lives does nothing.
    static void AfterSceneLoad();

    void OnCreate() override;
    void OnDestroy() override;
    void OnUpdate() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    void Sample();
    void RunPipeline(bool mouse);

    Vorlane::UI::UpdateMethod _updateMethod = Vorlane::UI::UpdateMethod::Update;
    Vorlane::UI::InputPoint _inputPoint;
    std::array<Engine::EventToken, 5> _viewSubscriptions{};
};

}  // namespace Vorlane::UI
