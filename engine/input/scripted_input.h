#pragma once
// Input sources built from events. EventInputSource collects what happened between two samples (the
// desktop window feeds it); ScriptedInput adds a script of actions on given frames for tests.
#include <functional>
#include <vector>

#include "engine/input/input.h"

namespace Engine {

// Positions are engine screen pixels (bottom-left origin): the window flips its own y before calling.
class EventInputSource : public InputSource {
public:
    void SetMousePresent(bool present) { _mousePresent = present; }
    void MouseMoved(Vector2 position) { _mousePosition = position; }
    void MouseButton(int button, bool down);
    void MouseScrolled(Vector2 delta) { _scroll += delta; }

    // A touch that begins and ends between two samples is reported as began, then as ended in the
    // following sample: a touch has one phase per sample.
    void TouchDown(int fingerId, Vector2 position);
    void TouchMoved(int fingerId, Vector2 position);
    void TouchUp(int fingerId, bool cancelled = false);

    void BackKey(bool down);
    void Focus(bool focused) { _focused = focused; }

    void Sample(InputSnapshot& snapshot) override;

private:
    struct Finger {
        int id = 0;
        Vector2 position{0, 0};
        Vector2 sampledPosition{0, 0};
        bool began = false;  // its began phase has been reported
        bool released = false;
        bool cancelled = false;
        bool ended = false;  // its end has been reported
    };
    Finger* FindLive(int fingerId);

    bool _mousePresent = true;
    Vector2 _mousePosition{0, 0};
    std::array<bool, MouseState::ButtonCount> _held{};
    std::array<bool, MouseState::ButtonCount> _down{};
    std::array<bool, MouseState::ButtonCount> _up{};
    Vector2 _scroll{0, 0};
    std::vector<Finger> _fingers;
    bool _backHeld = false;
    bool _backDown = false;
    bool _focused = true;
};

// The test source. The pointer actions drive the chosen device (mouse button 0, or finger 0); an
// action without a frame applies at the next sample, an action for frame n at the sample of the frame
// whose Time::FrameCount() is n (a frame already past: at the next sample).
class ScriptedInput : public EventInputSource {
public:
    enum class Device { Mouse, Touch };

    explicit ScriptedInput(Device device = Device::Mouse) { UseDevice(device); }
    // Mouse: a mouse is present. Touch: no mouse, the pointer is the first finger.
    void UseDevice(Device device);
    Device CurrentDevice() const { return _device; }

    void Press(Vector2 position);
    void MoveTo(Vector2 position);
    void Release();
    void Release(Vector2 position);
    // Press and release at one point. With the mouse both land in one sample; a touch ends one
    // sample after it began.
    void Tap(Vector2 position);
    void Scroll(Vector2 delta) { MouseScrolled(delta); }
    // Down and up within one sample.
    void PressBack();
    void LoseFocus() { Focus(false); }
    void GainFocus() { Focus(true); }

    void PressAt(long long frame, Vector2 position);
    void MoveAt(long long frame, Vector2 position);
    void ReleaseAt(long long frame, Vector2 position);
    void At(long long frame, std::function<void(ScriptedInput&)> action);
    // Drops the actions not yet run.
    void ClearScript() { _script.clear(); }
    bool ScriptDone() const { return _script.empty(); }

    void Sample(InputSnapshot& snapshot) override;

private:
    struct Step {
        long long frame;
        long long order;
        std::function<void(ScriptedInput&)> action;
    };
    Device _device = Device::Mouse;
    std::vector<Step> _script;
    long long _nextOrder = 0;
};

}  // namespace Engine
