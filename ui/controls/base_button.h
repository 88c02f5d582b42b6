#pragma once
// The base of every button: a clickable element that raises its click events.
#include "engine/core/event.h"
#include "ui/element.h"
#include "ui/input/controls.h"

namespace Vorlane::UI {

class BaseButton : public Element, public IClickable {
public:
    // Every click.
    Engine::Event<> Click;
    // The next click only; cleared after it fires.
    Engine::Event<> ClickOnce;
    // After every click of any button.
    static Engine::Event<BaseButton*> StaticClick;

    // ClickOnce, then Click, then StaticClick. Derived buttons call the base to keep the events.
    void OnClick() override;

    void SetVisible(bool isVisible) { GetGameObject()->SetActive(isVisible); }
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
};

// Holds a boolean that a click toggles.
class CheckBox : public Element, public IClickable {
public:
    explicit CheckBox(bool value = false) : _value(value) {}

    bool Value() const { return _value; }
    // Raises Changed on every write, also when the value stays.
    void SetValue(bool value);
    Engine::Event<bool> Changed;

    void OnClick() final { SetValue(!_value); }

private:
    bool _value = false;
};

}  // namespace Vorlane::UI
