/*
 * Lets a tester type a level number and hands it to the caller's action if it does not exceed the
 * maximum given on opening. Edits to the field go through ParseInt32 into _enteredLevel, which OK
 * compares with _maxLevel: a pass runs the action and closes, a failure fades an error text in and
 * out. Closing drops the action and stops the fade, but does not reset the entered level.
 */
#include "shell/views/popups/debug_popup.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "engine/core/format.h"
#include "shell/views/view_param_extensions.h"
#include "shell/widgets/animation_extensions.h"
#include "shell/widgets/buttons.h"
#include "shell/widgets/text_extensions.h"
#include "ui/controls/input_field.h"
#include "ui/text/text.h"

using Vorlane::UI::ViewParamExtensions;

namespace {

// The whole text as a 32-bit integer, an optional sign and surrounding blanks allowed.
bool ParseInt32(std::string_view text, std::int32_t& value) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // std::from_chars takes a minus sign but no plus, and it skips no blanks, so both are stripped
    // by hand.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    std::int32_t parsed = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // Leftover characters and overflow both fail: "12a" stops at the a, and "3000000000" is out of
    // range. value is written after this test, so a failed parse leaves it untouched.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

}  // namespace

DebugPopup::DebugPopup(Parts parts)
    : _levelField(parts.levelField),
      _levelText(parts.levelText),
      _errorText(parts.errorText),
      _okButton(parts.okButton),
      _cancelButton(parts.cancelButton) {}

bool DebugPopup::IsAvailable() {
#ifndef NDEBUG
    return true;
#else
    const char* setting = std::getenv(EnableSetting);
    // getenv gives null for an unset variable, which strcmp must not receive.
    return setting && std::strcmp(setting, "1") == 0;
#endif
}

void DebugPopup::OnViewCreate() {
    Popup::OnViewCreate();
    Engine::Ref<DebugPopup> self(this);
    if (_levelField)
        _levelField->ValueChanged += [self](std::string text) {
            if (self) self->LevelFieldOnValueChanged(text);
        };
    if (_okButton)
        _okButton->Click += [self] {
            if (self) self->OkButtonOnClick();
        };
    if (_cancelButton)
        _cancelButton->Click += [self] {
            if (self) self->BackPressed();
        };
    if (_errorText) Vorlane::UI::TextExtensions::SetAlpha(_errorText.Get(), 0);
}

void DebugPopup::OnOpenStart(Vorlane::UI::ViewParamPtr param) {
    if (!param) return;
    _maxLevel = ViewParamExtensions::GetValueOrDefault<std::int32_t>(param, MaxLevelKey, 0);
    if (_levelText) _levelText->SetValue(Engine::Format("Max level: {0}", _maxLevel));
    _positiveAction = ViewParamExtensions::GetValueOrDefault<std::function<void(std::int32_t)>>(
        param, PositiveActionKey, {});
}

void DebugPopup::LevelFieldOnValueChanged(const std::string& text) {
    ParseInt32(text, _enteredLevel);
}

void DebugPopup::OkButtonOnClick() {
    if (IsValidLevel()) {
        if (auto action = _positiveAction) action(_enteredLevel);
        BackPressed();
        return;
    }
    // With a maximum of 30, an entry of 31 lands here. The old fade is stopped first so that two
    // sequences do not drive the same alpha; a full run takes 0.35 + 0.2 + 0.35 = 0.9 seconds.
    _sequence.Kill();
    Vorlane::UI::Text* error = _errorText.Get();
    if (!error) return;
    _sequence = Engine::Tweens::NewSequence()
                    .Append(AnimationExtensions::DOFade(error, 1, 0.35f))
                    .Append(AnimationExtensions::DOFade(error, 0, 0.35f).SetDelay(0.2f));
}

void DebugPopup::OnCloseStart() {
    _positiveAction = nullptr;
    _sequence.Kill();
}
