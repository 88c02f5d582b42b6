/*
 * Turns input events into per-frame snapshots. Events change the held state and set one-shot
 * flags; Sample copies both out and clears the flags, so each press or scroll is reported once.
 * The scripted source first runs its due actions, which feed the same event methods, and then
 * samples as usual.
 */
#include "engine/input/scripted_input.h"

#include <algorithm>

#include "engine/runtime/time.h"

namespace Engine {

// Only a change of state sets a flag, so a repeated down event is not a second press. A press and
// release between two samples leaves down and up both set and held false.
void EventInputSource::MouseButton(int button, bool down) {
    if (button < 0 || button >= MouseState::ButtonCount) return;
    auto b = static_cast<size_t>(button);
    if (down && !_held[b]) _down[b] = true;
    if (!down && _held[b]) _up[b] = true;
    _held[b] = down;
}

// Skips released fingers: one waiting for its end to be reported may share its id with a new
// touch.
EventInputSource::Finger* EventInputSource::FindLive(int fingerId) {
    for (auto& f : _fingers)
        if (f.id == fingerId && !f.released) return &f;
    return nullptr;
}

// A second down for a finger still on the screen only moves it.
void EventInputSource::TouchDown(int fingerId, Vector2 position) {
    if (Finger* f = FindLive(fingerId)) {
        f->position = position;
        return;
    }
    Finger f;
    f.id = fingerId;
    f.position = f.sampledPosition = position;
    _fingers.push_back(f);
}

void EventInputSource::TouchMoved(int fingerId, Vector2 position) {
    if (Finger* f = FindLive(fingerId)) f->position = position;
}

// Only marks the finger. Sample removes it once its end has been reported.
void EventInputSource::TouchUp(int fingerId, bool cancelled) {
    if (Finger* f = FindLive(fingerId)) {
        f->released = true;
        f->cancelled = cancelled;
    }
}

void EventInputSource::BackKey(bool down) {
    if (down && !_backHeld) _backDown = true;
    _backHeld = down;
}

void EventInputSource::Sample(InputSnapshot& out) {
    out.mouse.present = _mousePresent;
    out.mouse.position = _mousePosition;
    out.mouse.held = _held;
    out.mouse.wentDown = _down;
    out.mouse.wentUp = _up;
    out.mouse.scrollDelta = _scroll;
    // Cleared once copied, or the same press, release and scroll would be reported again next
    // frame.
    _down = {};
    _up = {};
    _scroll = {0, 0};

    out.touches.clear();
    for (auto& f : _fingers) {
        TouchPoint t;
        t.fingerId = f.id;
        t.position = f.position;
        t.deltaPosition = f.position - f.sampledPosition;
        // Tested before released, so each touch starts with Began. A finger down at (10, 10) and
        // moved to (14, 10) before the sample begins at (14, 10) with no delta; moved on to (20,
        // 10), it next reports Moved with delta (6, 0).
        if (!f.began) {
            // Lifted before its began phase was reported: it ends in the next sample.
            t.phase = TouchPhase::Began;
            t.deltaPosition = {0, 0};
            f.began = true;
        } else if (f.released) {
            t.phase = f.cancelled ? TouchPhase::Cancelled : TouchPhase::Ended;
            f.ended = true;
        } else {
            t.phase = t.deltaPosition == Vector2(0, 0) ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        f.sampledPosition = f.position;
        out.touches.push_back(t);
    }
    // Removed after the loop, which still refers to the elements; the rest keep their touch order.
    _fingers.erase(std::remove_if(_fingers.begin(), _fingers.end(), [](const Finger& f) { return f.ended; }),
                   _fingers.end());

    out.backHeld = _backHeld;
    out.backWentDown = _backDown;
    _backDown = false;
    out.focused = _focused;
}

void ScriptedInput::UseDevice(Device device) {
    _device = device;
    SetMousePresent(device == Device::Mouse);
}

void ScriptedInput::Press(Vector2 position) {
    if (_device == Device::Mouse) {
        MouseMoved(position);
        MouseButton(0, true);
    } else {
        TouchDown(0, position);
    }
}

void ScriptedInput::MoveTo(Vector2 position) {
    if (_device == Device::Mouse)
        MouseMoved(position);
    else
        TouchMoved(0, position);
}

void ScriptedInput::Release() {
    if (_device == Device::Mouse)
        MouseButton(0, false);
    else
        TouchUp(0);
}

// The move must come first: once released, a finger is no longer found and its last position would
// be lost.
void ScriptedInput::Release(Vector2 position) {
    MoveTo(position);
    Release();
}

void ScriptedInput::Tap(Vector2 position) {
    Press(position);
    Release();
}

// The down flag outlasts the release, so the sample shows the key going down but not held.
void ScriptedInput::PressBack() {
    BackKey(true);
    BackKey(false);
}

// The running number keeps actions for the same frame in the order they were added.
void ScriptedInput::At(long long frame, std::function<void(ScriptedInput&)> action) {
    _script.push_back({frame, _nextOrder++, std::move(action)});
}

void ScriptedInput::PressAt(long long frame, Vector2 position) {
    At(frame, [position](ScriptedInput& s) { s.Press(position); });
}
void ScriptedInput::MoveAt(long long frame, Vector2 position) {
    At(frame, [position](ScriptedInput& s) { s.MoveTo(position); });
}
void ScriptedInput::ReleaseAt(long long frame, Vector2 position) {
    At(frame, [position](ScriptedInput& s) { s.Release(position); });
}

// Due steps are moved out of the script before any runs, because an action may call At and grow
// the list. A step added that way waits for the next sample, even if its frame is already due.
void ScriptedInput::Sample(InputSnapshot& snapshot) {
    long long now = Time::FrameCount();
    std::vector<Step> due;
    for (auto it = _script.begin(); it != _script.end();) {
        if (it->frame <= now) {
            due.push_back(std::move(*it));
            it = _script.erase(it);
        } else {
            ++it;
        }
    }
    // Late steps run by frame, then by order added: frame 6 order 2, frame 5 order 3 and frame 5
    // order 0 run as 5/0, 5/3, 6/2.
    std::stable_sort(due.begin(), due.end(), [](const Step& a, const Step& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
    });
    for (auto& step : due) step.action(*this);
    EventInputSource::Sample(snapshot);
}

}  // namespace Engine
