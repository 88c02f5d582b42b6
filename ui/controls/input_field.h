#pragma once
// A one-line text field on the rich text component that edits its value through the platform's touch
// keyboard: a click begins editing, the keyboard's done or cancel or a gesture elsewhere ends it.
#include <optional>
#include <string>

#include "engine/core/event.h"
#include "engine/platform/touch_keyboard.h"
#include "engine/runtime/routine.h"
#include "ui/element.h"
#include "ui/input/controls.h"
#include "ui/text/text_styles.h"

namespace Engine {
class Renderer;
}

namespace Vorlane::UI {

class Text;
struct RawInputData;

class InputField : public Element, public IClickable {
public:
    // Milliseconds between deletions while backspace is held.
    static constexpr int BackspaceTickFrequency = 50;

    Engine::Event<std::string> ValueChanged;
    Engine::Event<std::string> EditEnded;

    const std::string& Value() const { return _value; }
    // Refuses a value longer than the maximum (in UTF-16 units) with a warning; an unchanged value
    // does nothing.
    void SetValue(std::string value);

    bool IsActive() const { return _isActive; }
    void SetIsActive(bool active) { _isActive = active; }
    bool IsCaretVisible() const { return _isCaretVisible; }
    // True places the caret first; a change switches the caret's renderer.
    void SetIsCaretVisible(bool visible);
    // Reported every frame by the caller: the first report of a held key starts the timer, then one
    // character goes every 50 ms.
    void SetBackspacePressed(bool pressed);
    // Removes the value's last character (a surrogate pair or a multi-byte character as a whole).
    void DeleteLastCharacter();
    Engine::Renderer* CaretRenderer();
    void SetCaretPosition();

    // Begins editing (ignored while editing).
    virtual void OnClick() override;

    // Authored values.
    Vorlane::UI::Text* Text() const { return _text.Get(); }
    void SetText(Vorlane::UI::Text* text) { _text = Engine::Ref<Vorlane::UI::Text>(text); }
    Vorlane::UI::Text* Placeholder() const { return _placeholder.Get(); }
    void SetPlaceholder(Vorlane::UI::Text* text) { _placeholder = Engine::Ref<Vorlane::UI::Text>(text); }
    Engine::Transform* Caret() const { return _caret.Get(); }
    void SetCaret(Engine::Transform* caret) { _caret = Engine::Ref<Engine::Transform>(caret); }
    // "{0}" stands for the value; empty means no mask.
    const std::string& TextMask() const { return _textMask; }
    void SetTextMask(std::string mask) { _textMask = std::move(mask); }
    bool AllowMultiline() const { return _allowMultiline; }
    void SetAllowMultiline(bool allow) { _allowMultiline = allow; }
    void SetCaretTickTime(float seconds) { _caretTickTime = seconds; }
    int MaxCharacters() const { return _maxCharacters; }
    void SetMaxCharacters(int count) { _maxCharacters = count; }
    void SetLimitTouchKeyboard(bool limit) { _limitTouchKeyboard = limit; }
    void SetKeyboardType(Engine::TouchKeyboardType type) { _keyboardType = type; }
    void SetTextAnchor(UI::TextAnchor anchor) { _textAnchor = anchor; }
    void SetCaretOffset(Engine::Vector2 offset) { _caretOffset = offset; }

    // The open keyboard while editing, or null.
    Engine::TouchKeyboard* Keyboard() const { return _keyboard.get(); }

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void EndEditing();
    void OnInputDetected(const RawInputData& data);
    void ShowPlaceholder(bool show);
    Engine::Routine CaretBlink();

    float _caretTickTime = 0.3f;
    int _maxCharacters = 100;
    bool _limitTouchKeyboard = true;
    Engine::TouchKeyboardType _keyboardType = Engine::TouchKeyboardType::Default;
    bool _allowMultiline = false;
    UI::TextAnchor _textAnchor = UI::TextAnchor::UpperLeft;
    Engine::Vector2 _caretOffset{0, 0};
    std::string _textMask;
    Engine::Ref<Vorlane::UI::Text> _text;
    Engine::Ref<Vorlane::UI::Text> _placeholder;
    Engine::Ref<Engine::Transform> _caret;
    Engine::Ref<Engine::Renderer> _caretRenderer;

    std::string _value;
    bool _isActive = false;
    bool _isCaretVisible = false;
    std::shared_ptr<Engine::TouchKeyboard> _keyboard;
    // Made once when the field wakes; started at the first edit, then stopped and resumed.
    Engine::Routine _caretBlinkRoutine;
    Engine::RoutineHandle _caretBlink;
    std::optional<double> _startBackspacePressTime;
    Engine::EventToken _inputSubscription = 0;
    bool _subscribed = false;
};

}  // namespace Vorlane::UI
