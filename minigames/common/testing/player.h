#pragma once
// A scripted player for playthroughs (tests and the mode benchmark): it finds things on the screen
// through the mode camera, as a person sees them, and presses and releases the engine's scripted
// pointer there. It never calls a handler.
#include <functional>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace Engine {
class Camera;
}

namespace Tablewise::Minigames::Testing {

class Player {
public:
    // `runFrame` advances the engine by one frame of `step` seconds.
    Player(Engine::Camera* camera, std::function<void()> runFrame, double step = 1.0 / 60.0);

    Engine::Camera* GetCamera() const { return _camera; }
    // The world box around the active renderers of the object and its children; none when it shows
    // nothing.
    static std::optional<Engine::Bounds> VisibleBounds(const Engine::GameObject* object);
    // Screen pixels (bottom-left origin) of a world point, and whether it is in front of the camera and
    // inside the screen.
    Engine::Vector2 ScreenPoint(Engine::Vector3 world) const;
    bool OnScreen(Engine::Vector3 world) const;
    // Where a person would touch the object: the centre of what it shows; none when it shows nothing
    // or that is off the screen.
    std::optional<Engine::Vector2> WhereIs(const Engine::GameObject* object) const;

    // Presses at the point on the next frame, releases `holdFrames` frames later and runs until the
    // release has been seen.
    void Tap(Engine::Vector2 screen, int holdFrames = 2);
    // Taps the object where it shows; false (and nothing sent) when it is not on the screen.
    bool Tap(const Engine::GameObject* object, int holdFrames = 2);

    void Wait(double seconds);
    // Runs frames until the condition holds; false when `seconds` of play passed first.
    bool WaitUntil(const std::function<bool()>& condition, double seconds);
    // Seconds of play the player has run.
    double Elapsed() const { return _elapsed; }
    void Frame();

private:
    Engine::Camera* _camera;
    std::function<void()> _runFrame;
    double _step;
    double _elapsed = 0;
};

}  // namespace Tablewise::Minigames::Testing
