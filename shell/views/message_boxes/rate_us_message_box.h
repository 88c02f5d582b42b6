#pragma once
// The yes-or-no question that leads to the store's review flow.
#include <functional>
#include <vector>

#include "shell/views/view_bases.h"

namespace Vorlane::UI {
class BaseButton;
}

class RateUsMessageBox : public Vorlane::UI::AnimatedMessageBox {
public:
    // Open parameters: an action each (std::function<void()> or ViewAction).
    static constexpr const char* PositiveActionKey = "positiveAction";
    static constexpr const char* NegativeActionKey = "negativeAction";

    RateUsMessageBox(Engine::Transform* container, std::vector<Tablewise::Button*> closeAreaButtons,
                     Vorlane::UI::BaseButton* yesButton, Vorlane::UI::BaseButton* noButton);

    // Binds no close areas.
    void OnViewCreate() override;
    void OnOpenStart(Vorlane::UI::ViewParamPtr param) override;
    void OnCloseStart() override;

    Vorlane::UI::BaseButton* YesButton() const { return _yesButton.Get(); }
    Vorlane::UI::BaseButton* NoButton() const { return _noButton.Get(); }

private:
    Engine::Ref<Vorlane::UI::BaseButton> _yesButton;
    Engine::Ref<Vorlane::UI::BaseButton> _noButton;
    std::function<void()> _positiveAction;
    std::function<void()> _negativeAction;
};
