/*
 * Simulates an on-screen keyboard in memory and picks the keyboard service in use. The caller and
 * the opened list share each keyboard, so what a test types is what the caller polls. Ending an
 * edit moves the status from Visible to a final value, while hiding clears only the active flag.
 */
#include "engine/platform/touch_keyboard.h"

#include "engine/core/context.h"

namespace Engine {

namespace {

struct KeyboardState {
    std::shared_ptr<ScriptedTouchKeyboard> script = std::make_shared<ScriptedTouchKeyboard>();
    std::shared_ptr<TouchKeyboardService> service;
};
KeyboardState& K() {
    return Context::Get<KeyboardState>();
}

bool IsContinuation(unsigned char c) {
    // UTF-8 continuation bytes have 10 as their top bits. Counting the other bytes counts code
    // points: C3 A9 is one.
    return (c & 0xC0) == 0x80;
}

size_t CodePoints(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text)
        if (!IsContinuation(c)) ++n;
    return n;
}

}  // namespace

ScriptedTouchKeyboard::Keyboard::Keyboard(TouchKeyboardRequest request)
    : _request(std::move(request)), _text(_request.text) {}

void ScriptedTouchKeyboard::Keyboard::SetCharacterLimit(int limit) {
    _limit = limit < 0 ? 0 : limit;
}

void ScriptedTouchKeyboard::Keyboard::Type(const std::string& text) {
    if (!_active || _status != TouchKeyboardStatus::Visible) return;
    // Text already present uses up the limit: with limit 5, typing "defg" after "abc" gives
    // "abcde".
    size_t count = CodePoints(_text);
    size_t i = 0;
    while (i < text.size()) {
        size_t end = i + 1;
        while (end < text.size() && IsContinuation(static_cast<unsigned char>(text[end]))) ++end;
        if (_limit > 0 && count >= static_cast<size_t>(_limit)) break;
        _text.append(text, i, end - i);
        ++count;
        i = end;
    }
}

void ScriptedTouchKeyboard::Keyboard::Backspace() {
    if (!_active || _status != TouchKeyboardStatus::Visible || _text.empty()) return;
    // Steps back to the lead byte, so a multi-byte character is erased whole and the text stays
    // valid UTF-8.
    size_t end = _text.size() - 1;
    while (end > 0 && IsContinuation(static_cast<unsigned char>(_text[end]))) --end;
    _text.erase(end);
}

void ScriptedTouchKeyboard::Keyboard::PressDone() {
    // The first ending wins: pressing Done after Cancel leaves the status Canceled.
    if (_status == TouchKeyboardStatus::Visible) _status = TouchKeyboardStatus::Done;
    _active = false;
}

void ScriptedTouchKeyboard::Keyboard::Cancel() {
    if (_status == TouchKeyboardStatus::Visible) _status = TouchKeyboardStatus::Canceled;
    _active = false;
}

void ScriptedTouchKeyboard::Keyboard::LoseFocus() {
    if (_status == TouchKeyboardStatus::Visible) _status = TouchKeyboardStatus::LostFocus;
    _active = false;
}

std::shared_ptr<TouchKeyboard> ScriptedTouchKeyboard::Open(const TouchKeyboardRequest& request) {
    auto keyboard = std::make_shared<Keyboard>(request);
    _opened.push_back(keyboard);
    return keyboard;
}

TouchKeyboardService& TouchKeyboards::Service() {
    auto& s = K();
    return s.service ? *s.service : *s.script;
}

void TouchKeyboards::SetService(std::shared_ptr<TouchKeyboardService> service) {
    K().service = std::move(service);
}

ScriptedTouchKeyboard& TouchKeyboards::Script() {
    return *K().script;
}

void TouchKeyboards::Reset() {
    auto& s = K();
    // References taken from Script() earlier must not be used after this.
    s.script = std::make_shared<ScriptedTouchKeyboard>();
    s.service.reset();
}

}  // namespace Engine
