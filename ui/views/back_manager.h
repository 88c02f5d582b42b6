#pragma once
// Turns the back key into closing the top message box, popup or page, and runs the on-demand loads
// of views.
#include "engine/core/game_object.h"

namespace Vorlane::UI {

class View;

class BackManager : public Engine::Behaviour {
public:
    static BackManager* Instance();
    // The instance, made when there is none yet, for the kinds' on-demand loads.
    static BackManager* Runner();
    // Start-up hook after the first scene load.
    static void Setup();

    static bool IsLocked();
    static void SetIsLocked(bool locked);
    static bool ActiveInput();
    static void SetActiveInput(bool active);

    // A view asks to be closed as if the back key had been pressed for it.
    static void Back(View* instigator);
    static bool IsEmpty();
    static bool PageLayerActive();
    static bool PopupLayerActive();

    static void ResetStatics();

    void OnUpdate() override;

private:
    bool _backWasHeld = false;
};

}  // namespace Vorlane::UI
