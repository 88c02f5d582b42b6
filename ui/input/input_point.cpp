/*
 * Fills an InputPoint from the mouse or from a touch, so that the rest of the pipeline sees one
 * form of sample. Each SetInput starts the state again from None, clamps the position to the
 * screen and adds the bits for this frame.
 */
#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "ui/exceptions.h"
#include "ui/input/touch_state.h"

namespace Vorlane::UI {

// On a screen 1920 wide, x is kept within 1 to 1919, so -5 becomes 1.
Engine::Vector2 InputPoint::ClampToScreenSize(float x, float y) {
    float maxX = static_cast<float>(Engine::Screen::Width() - 1);
    float maxY = static_cast<float>(Engine::Screen::Height() - 1);
    return {Engine::Mathf::Clamp(x, 1.0f, maxX), Engine::Mathf::Clamp(y, 1.0f, maxY)};
}

Engine::Vector2 InputPoint::ClampToScreenSize(Engine::Vector2 position) {
    return ClampToScreenSize(position.x, position.y);
}

void InputPoint::SetInput(int mouseButton) {
    _touchState = Vorlane::UI::TouchState::None;
    _position = ClampToScreenSize(Engine::Input::MousePosition());
    _fingerId = 0;
    // The three tests are independent, so bits can combine: a button that went down and is held
    // gives None, Down and Pressed together.
    if (Engine::Input::MouseWentDown(mouseButton)) _touchState |= Vorlane::UI::TouchState::Down;
    if (Engine::Input::MouseWentUp(mouseButton)) _touchState |= Vorlane::UI::TouchState::Up;
    if (Engine::Input::MouseHeld(mouseButton)) _touchState |= Vorlane::UI::TouchState::Pressed;
}

void InputPoint::SetInput(const Engine::TouchPoint& touch) {
    _touchState = Vorlane::UI::TouchState::None;
    _position = ClampToScreenSize(touch.position);
    _fingerId = touch.fingerId;
    switch (touch.phase) {
        case Engine::TouchPhase::Began:
            _touchState |= Vorlane::UI::TouchState::Down;
            break;
        case Engine::TouchPhase::Moved:
        case Engine::TouchPhase::Stationary:
            _touchState |= Vorlane::UI::TouchState::Pressed;
            break;
        case Engine::TouchPhase::Ended:
        case Engine::TouchPhase::Cancelled:
            _touchState |= Vorlane::UI::TouchState::Up;
            break;
        default:
            // The position and finger id have already been replaced when this throws.
            throw ArgumentOutOfRangeException("touch");
    }
}

}  // namespace Vorlane::UI
