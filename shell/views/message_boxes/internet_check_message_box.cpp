/*
 * Lets the player test the connection again from a box that closes once the test succeeds. A press
 * on OK runs the check between ShowLoading, which locks the button and starts the spinner, and
 * HideLoading, which undoes both. HideLoading also runs at creation, opening and closing, so the
 * box starts each showing with its button ready. The sequence and the shown flag are the state
 * these two share.
 */
#include "shell/views/message_boxes/internet_check_message_box.h"

#include "engine/core/log.h"
#include "engine/physics/physics2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tweens.h"
#include "shell/services/connection_listener.h"
#include "ui/controls/base_button.h"
#include "ui/views/back_manager.h"
#include "ui/views/base_message_box.h"

InternetCheckMessageBox::InternetCheckMessageBox(Engine::Transform* container,
                                                 std::vector<Tablewise::Button*> closeAreaButtons,
                                                 Engine::SpriteRenderer* loadingIndicator,
                                                 Vorlane::UI::BaseButton* okButton)
    : AnimatedMessageBox(container, std::move(closeAreaButtons)),
      _loadingIndicator(loadingIndicator),
      _okButton(okButton) {}

void InternetCheckMessageBox::OnViewCreate() {
    AnimatedMessageBox::OnViewCreate();
    HideLoading();
    Engine::Ref<InternetCheckMessageBox> self(this);
    if (_okButton)
        _okButton->Click += [self] {
            if (self) self->OkButtonOnClick().Forget();
        };
}

void InternetCheckMessageBox::OnOpenStart(Vorlane::UI::ViewParamPtr param) {
    HideLoading();
}

void InternetCheckMessageBox::OnCloseStart() {
    // Stops the spinner if the box leaves during a check. The check itself runs on and calls
    // HideLoading again, which sets the same state a second time.
    HideLoading();
}

// A function held in _check takes the place of the connection listener.
Engine::Task<void> InternetCheckMessageBox::OkButtonOnClick() {
    ShowLoading();
    // Named first: GCC 12 frees a temporary task awaited inside a conditional expression too early.
    Engine::Task<bool> check = _check ? _check() : Tablewise::ConnectionListener::CheckConnection();
    const bool connected = co_await check;
    HideLoading();
    if (!connected) {
        Engine::Log::Info("No internet connection!!!", this);
        // The box stays open with its button restored, so the player can try again.
        co_return;
    }
    // An answer that comes after the box has left must not close the box shown now.
    if (Vorlane::UI::BaseMessageBox::Top() == this) Vorlane::UI::BackManager::Back(this);
}

void InternetCheckMessageBox::ShowLoading() {
    // Ends an earlier spin first, so that one sequence at a time turns the indicator.
    _sequence.Kill();
    // The collider goes off at once, while the button is still visible, so a second tap cannot
    // start another check.
    if (_okButton)
        if (Engine::Collider2D* collider = _okButton->Collider()) collider->SetEnabled(false);
    Engine::SpriteRenderer* indicator = _loadingIndicator.Get();
    if (!indicator) return;
    Engine::Transform* t = indicator->GetTransform();
    // From upright, so each quarter turn of the incremental loop lands where the last one ended.
    t->SetLocalEulerAngles({0, 0, 0});
    _indicatorShown = false;
    Engine::Ref<InternetCheckMessageBox> self(this);
    // A quarter turn each 0.15 s makes a full turn in 0.6 s; the loops add up, -90, then -180, and
    // go on until killed.
    _sequence = Engine::Tweens::LocalRotate(t, {0, 0, -90}, 0.15f)
                    .SetLoops(-1, Engine::LoopType::Incremental)
                    .OnUpdate([self] {
                        // The indicator replaces the button only after IndicatorDelay, so a quick
                        // answer does not make them flicker. The flag makes the swap happen once
                        // per spin.
                        if (!self || self->_indicatorShown || self->_sequence.Elapsed() < IndicatorDelay)
                            return;
                        self->_indicatorShown = true;
                        if (self->_loadingIndicator) self->_loadingIndicator->SetEnabled(true);
                        if (self->_okButton) self->_okButton->Hide();
                    });
}

void InternetCheckMessageBox::HideLoading() {
    // Killed before the rest is reset, or a later update could bring the indicator back and hide
    // the button again.
    _sequence.Kill();
    _indicatorShown = false;
    if (_loadingIndicator) _loadingIndicator->SetEnabled(false);
    if (_okButton) {
        // Undoes both stages of ShowLoading, the disabled collider and the hidden button, whether
        // or not the second was reached.
        if (Engine::Collider2D* collider = _okButton->Collider()) collider->SetEnabled(true);
        _okButton->Show();
    }
}
