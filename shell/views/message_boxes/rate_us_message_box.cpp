/*
 * Asks a yes-or-no question, runs the caller's action for the answer, then closes through
 * BackPressed. The actions arrive as open parameters, stay in the view while it is open and are
 * dropped when closing starts. The click handlers are bound at creation and read the current
 * actions at click time.
 */
#include "shell/views/message_boxes/rate_us_message_box.h"

#include "shell/views/popups/popup_params.h"
#include "shell/views/view_param_extensions.h"
#include "ui/controls/base_button.h"

using Vorlane::UI::ViewParamExtensions;

RateUsMessageBox::RateUsMessageBox(Engine::Transform* container,
                                   std::vector<Tablewise::Button*> closeAreaButtons,
                                   Vorlane::UI::BaseButton* yesButton, Vorlane::UI::BaseButton* noButton)
    : AnimatedMessageBox(container, std::move(closeAreaButtons)),
      _yesButton(yesButton),
      _noButton(noButton) {}

void RateUsMessageBox::OnViewCreate() {
    MessageBox::OnViewCreate();
    Engine::Ref<RateUsMessageBox> self(this);
    if (_yesButton)
        _yesButton->Click += [self] {
            if (!self) return;
            // The local copy keeps the action alive while it runs, even if it closes the box and
            // OnCloseStart clears the member. The action may also destroy the box, hence the
            // second check of self.
            if (auto action = self->_positiveAction) action();
            if (self) self->BackPressed();
        };
    if (_noButton)
        _noButton->Click += [self] {
            if (!self) return;
            if (auto action = self->_negativeAction) action();
            if (self) self->BackPressed();
        };
}

void RateUsMessageBox::OnOpenStart(Vorlane::UI::ViewParamPtr param) {
    if (!param) return;
    _positiveAction = Tablewise::ReadAction(param, PositiveActionKey);
    _negativeAction = Tablewise::ReadAction(param, NegativeActionKey);
}

void RateUsMessageBox::OnCloseStart() {
    _positiveAction = nullptr;
    _negativeAction = nullptr;
}
