/*
 * Holds one frame of input in the engine context and answers the device queries from it. Sample
 * fills a new snapshot from the set source, or from the built-in script when none is set, then
 * derives the single pointer from it. Between two samples the queries keep giving the same
 * answers, so code running in one frame sees one consistent state.
 */
#include "engine/input/input.h"

#include <algorithm>

#include "engine/input/scripted_input.h"
#include "engine/platform/application.h"
#include "engine/core/context.h"

namespace Engine {

namespace {
// The script is never null, so Script() can dereference it; a null source means the script is
// sampled.
struct InputState {
    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
    std::shared_ptr<InputSource> source;
    InputSnapshot current;
    PointerState pointer;
    long long samples = 0;
};
InputState& I() {
    return Context::Get<InputState>();
}

// With neither mouse nor touch the pointer keeps its last position but is not present. A lifted
// finger is still present for the sample that reports its end, with held false and wentUp true.
PointerState DerivePointer(const InputSnapshot& in, const PointerState& last) {
    PointerState p;
    p.position = last.position;
    if (in.mouse.present) {
        p.present = true;
        p.position = in.mouse.position;
        p.held = in.mouse.held[0];
        p.wentDown = in.mouse.wentDown[0];
        p.wentUp = in.mouse.wentUp[0];
    } else if (!in.touches.empty()) {
        const TouchPoint& t = in.touches.front();
        p.present = true;
        p.touch = true;
        p.fingerId = t.fingerId;
        p.position = t.position;
        p.wentDown = t.phase == TouchPhase::Began;
        p.wentUp = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
        p.held = !p.wentUp;
    }
    return p;
}

bool ValidButton(int button) {
    return button >= 0 && button < MouseState::ButtonCount;
}
}  // namespace

// Takes effect at the next Sample; the current snapshot stays as it is.
void Input::SetSource(std::shared_ptr<InputSource> source) {
    I().source = std::move(source);
}
ScriptedInput& Input::Script() {
    return *I().script;
}

bool Input::MousePresent() {
    return I().current.mouse.present;
}
Vector2 Input::MousePosition() {
    return I().current.mouse.position;
}
// A button outside 0 to 2 reads as not held instead of indexing past the array.
bool Input::MouseHeld(int button) {
    return ValidButton(button) && I().current.mouse.held[button];
}
bool Input::MouseWentDown(int button) {
    return ValidButton(button) && I().current.mouse.wentDown[button];
}
bool Input::MouseWentUp(int button) {
    return ValidButton(button) && I().current.mouse.wentUp[button];
}
Vector2 Input::ScrollDelta() {
    return I().current.mouse.scrollDelta;
}

int Input::TouchCount() {
    return static_cast<int>(I().current.touches.size());
}
// The reference is good only until the next Sample or Reset replaces the touch list.
const TouchPoint& Input::Touch(int index) {
    const auto& touches = I().current.touches;
    if (index < 0 || index >= static_cast<int>(touches.size()))
        throw std::out_of_range("no touch at index " + std::to_string(index));
    return touches[static_cast<size_t>(index)];
}
const std::vector<TouchPoint>& Input::Touches() {
    return I().current.touches;
}

bool Input::BackKeyHeld() {
    return I().current.backHeld;
}
bool Input::BackKeyWentDown() {
    return I().current.backWentDown;
}
bool Input::HasFocus() {
    return I().current.focused;
}

const PointerState& Input::Pointer() {
    return I().pointer;
}
const InputSnapshot& Input::Current() {
    return I().current;
}
long long Input::SampleCount() {
    return I().samples;
}

// The source fills a fresh snapshot, so fields it leaves alone have their defaults, not last
// frame's values.
void Input::Sample() {
    auto& s = I();
    InputSnapshot next;
    InputSource* source = s.source ? s.source.get() : s.script.get();
    source->Sample(next);
    bool wasFocused = s.current.focused;
    s.current = std::move(next);
    s.pointer = DerivePointer(s.current, s.pointer);
    ++s.samples;
    // Comes last, so whoever is told of the focus change already reads the new snapshot and
    // pointer.
    if (s.current.focused != wasFocused) Application::NotifyFocus(s.current.focused);
}

// Focus returns to its default, true, without a notification.
void Input::Reset() {
    auto& s = I();
    s.script = std::make_shared<ScriptedInput>();
    s.source.reset();
    s.current = InputSnapshot{};
    s.pointer = PointerState{};
    s.samples = 0;
}

}  // namespace Engine
