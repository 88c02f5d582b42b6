/*
 * Raises the click events of buttons and the change event of check boxes; StaticClick is shared by
 * all buttons, so an engine reset clears its subscribers.
 */
#include "ui/controls/base_button.h"

#include "engine/runtime/engine_reset.h"

namespace Vorlane::UI {

Engine::Event<BaseButton*> BaseButton::StaticClick;

namespace {
const bool registered = [] {
    Engine::AddResetHook([] { BaseButton::StaticClick.Clear(); });
    return true;
}();
}  // namespace

void BaseButton::OnClick() {
    if (!ClickOnce.Empty()) ClickOnce.Invoke();
    // Handlers that subscribed while it ran go too.
    ClickOnce.Clear();
    Click.Invoke();
    StaticClick.Invoke(this);
}

void CheckBox::SetValue(bool value) {
    // Stored first, so handlers that read Value() see the new value.
    _value = value;
    Changed.Invoke(value);
}

}  // namespace Vorlane::UI
