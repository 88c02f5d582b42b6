/*
 * Keeps the stored value, its displayed form and the caret in step while the platform keyboard
 * edits the text. A click opens the keyboard and starts the blink routine; each update then passes
 * the keyboard's text to SetValue, the one place that changes the value, refreshes the display and
 * raises ValueChanged. A finished keyboard or input elsewhere leads to EndEditing, which closes
 * everything before raising EditEnded. The input subscription captures this object, so OnDestroy
 * must remove it.
 */
#include "ui/controls/input_field.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/time.h"
#include "ui/exceptions.h"
#include "ui/input/input_manager.h"
#include "ui/text/text.h"
#include "ui/text/utf16.h"

namespace Vorlane::UI {

namespace {
size_t Utf16Length(const std::string& text) {
    return Utf16::FromUtf8(text).size();
}
}  // namespace

void InputField::OnCreate() {
    ShowPlaceholder(_value.empty());
    if (auto* text = _text.Get()) {
        text->SetLineBreaking(_allowMultiline);
        text->SetTextAnchor(_textAnchor);
    }
    if (auto* placeholder = _placeholder.Get()) placeholder->SetTextAnchor(_textAnchor);
    // The renderer must start off to agree with _isCaretVisible, since SetIsCaretVisible leaves it
    // alone when the flag does not change.
    if (auto* renderer = CaretRenderer()) renderer->SetEnabled(false);
    _caretBlinkRoutine = CaretBlink();
    _inputSubscription =
        InputManager::InputDetected.Subscribe([this](const RawInputData& data) { OnInputDetected(data); });
    _subscribed = true;
}

void InputField::OnDestroy() {
    if (_subscribed) InputManager::InputDetected.Unsubscribe(_inputSubscription);
    _subscribed = false;
    if (_keyboard) _keyboard->Hide();
    _keyboard.reset();
}

void InputField::ShowPlaceholder(bool show) {
    if (auto* placeholder = _placeholder.Get()) placeholder->SetVisible(show);
}

Engine::Renderer* InputField::CaretRenderer() {
    if (!_caretRenderer)
        if (Engine::Transform* caret = _caret.Get())
            _caretRenderer = Engine::Ref<Engine::Renderer>(caret->GetComponent<Engine::Renderer>());
    return _caretRenderer.Get();
}

void InputField::SetValue(std::string value) {
    // A negative maximum counts as 0, so only an empty value passes. A character outside the basic
    // plane takes 4 bytes in _value but counts as 2 here.
    if (Utf16Length(value) > static_cast<size_t>(std::max(_maxCharacters, 0))) {
        Engine::Log::Warning("Text length more than maximum characters", this);
        return;
    }
    Vorlane::UI::Text* text = _text.Get();
    if (_textMask.empty()) {
        if (text && text->Value() == value) return;
    } else if (value == _value) {
        // The text holds the masked value, so compare with the value itself.
        return;
    }
    _value = std::move(value);
    if (text) text->SetValue(_textMask.empty() ? _value : Engine::Format(_textMask, _value));
    // The caret goes to the end of the displayed text, so the text must be updated first.
    SetCaretPosition();
    ShowPlaceholder(_value.empty());
    ValueChanged.Invoke(_value);
}

void InputField::DeleteLastCharacter() {
    if (_value.empty()) return;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte: for the bytes 61 C3
    // A9, end goes from 2 to 1 and the value left is 61.
    size_t end = _value.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(_value[end]) & 0xC0) == 0x80) --end;
    SetValue(_value.substr(0, end));
}

void InputField::SetIsCaretVisible(bool visible) {
    if (visible) SetCaretPosition();
    if (visible == _isCaretVisible) return;
    if (auto* renderer = CaretRenderer()) renderer->SetEnabled(visible);
    _isCaretVisible = visible;
}

void InputField::SetBackspacePressed(bool pressed) {
    if (!pressed) {
        _startBackspacePressTime.reset();
        return;
    }
    double now = Engine::Time::UnscaledTime();
    if (!_startBackspacePressTime) {
        _startBackspacePressTime = now;
        return;
    }
    // With a report every 20 ms from time 0, those at 20 and 40 ms do nothing and the one at 60
    // deletes a character and restarts the timer, so the next deletion comes at 120.
    if (static_cast<float>((now - *_startBackspacePressTime) * 1000.0) >= BackspaceTickFrequency) {
        _startBackspacePressTime = now;
        DeleteLastCharacter();
    }
}

void InputField::OnClick() {
    if (_isActive) return;
    _isActive = true;
    ShowPlaceholder(false);
    SetIsCaretVisible(true);
    if (_caretBlink.IsValid())
        StartRoutine(_caretBlink);
    else
        _caretBlink = StartRoutine(std::move(_caretBlinkRoutine));
    Engine::TouchKeyboardRequest request;
    request.text = _value;
    request.type = _keyboardType;
    request.autocorrection = false;
    request.multiline = false;
    request.secure = false;
    request.alert = false;
    _keyboard = Engine::TouchKeyboards::Open(request);
    // With no keyboard the field stays active without polling, until input elsewhere ends the
    // edit.
    if (_keyboard && _limitTouchKeyboard) _keyboard->SetCharacterLimit(_maxCharacters);
}

void InputField::OnUpdate() {
    if (!_isActive || !_keyboard) return;
    SetValue(_keyboard->Text());
    // ValueChanged handlers run inside SetValue and may cause the keyboard to be dropped, so it is
    // checked again.
    if (!_keyboard) return;
    auto status = _keyboard->Status();
    if (status == Engine::TouchKeyboardStatus::Done || status == Engine::TouchKeyboardStatus::Canceled)
        EndEditing();
}

void InputField::OnInputDetected(const RawInputData& data) {
    // Only an edit under way ends; an idle field has nothing to end.
    if (!_isActive || data.Controls.Contains(static_cast<IControl*>(this))) return;
    EndEditing();
}

void InputField::EndEditing() {
    _isActive = false;
    if (_keyboard) _keyboard->Hide();
    _keyboard.reset();
    ShowPlaceholder(_value.empty());
    if (_caretBlink.IsRunning()) StopRoutine(_caretBlink);
    if (_isCaretVisible) {
        if (auto* renderer = CaretRenderer()) renderer->SetEnabled(false);
        _isCaretVisible = false;
    }
    // Raised last, so a handler sees an idle field and can begin a new edit.
    EditEnded.Invoke(_value);
}

Engine::Routine InputField::CaretBlink() {
    double noted = Engine::Time::UnscaledTime();
    for (;;) {
        co_await Engine::EndOfFrame();
        double now = Engine::Time::UnscaledTime();
        // Compared as the tick itself is kept, in single precision.
        if (static_cast<float>(now - noted) >= _caretTickTime) {
            _isCaretVisible = !_isCaretVisible;
            if (auto* renderer = CaretRenderer()) renderer->SetEnabled(_isCaretVisible);
            noted = now;
        }
    }
}

void InputField::SetCaretPosition() {
    Engine::Transform* caret = _caret.Get();
    Vorlane::UI::Text* text = _text.Get();
    if (!caret || !text) return;
    float factor = text->FactorSize();
    caret->SetLocalScale({factor, factor, factor});
    Engine::Vector3 end = text->GetTextEndPosition();
    Engine::Renderer* renderer = CaretRenderer();
    Engine::Vector3 size = renderer ? renderer->GetBounds().Size() : Engine::Vector3{0, 0, 0};
    // End 2, caret width 0.2, scale 1 and offset 0.05 give x = 2 + 0.1 + 0.05 = 2.15.
    float x = end.x + size.x * 0.5f * text->Scale() + _caretOffset.x;
    float y = 0;
    if (!text->Value().empty()) {
        y = end.y + _caretOffset.y;
    } else {
        float textY = text->GetTransform()->LocalPosition().y;
        float boundary = text->Boundary().y;
        int anchor = static_cast<int>(_textAnchor);
        if (anchor < 0 || anchor > 8) throw ArgumentOutOfRangeException("TextAnchor");
        // With no text to follow, the anchor's row (value / 3) places the caret: for textY 0,
        // boundary 4 and caret height 1, rows 0, 1 and 2 give y = 1.5, 0 and -1.5.
        switch (anchor / 3) {
            case 0:
                y = textY + boundary * 0.5f - size.y * 0.5f;
                break;
            case 1:
                y = textY;
                break;
            default:
                y = textY - boundary * 0.5f + size.y * 0.5f;
                break;
        }
    }
    Engine::Vector3 local = caret->LocalPosition();
    caret->SetLocalPosition({x, y, local.z});
}

}  // namespace Vorlane::UI
