#pragma once
// A player for Waiters: it looks at the floor from above, finds a way for each waiter to its table
// around the plants, the wet patch, the other tables and the other waiters, and draws it with a drag
// from the waiter's circle, waiting at each bend until the route has caught up with the finger.
#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "minigames/common/testing/player.h"
#include "minigames/serving/waiters/scene_manager.h"

namespace Tablewise::Waiters::Testing {

class WaitersPlayer {
public:
    WaitersPlayer(Minigames::Testing::Player& player, WaitersSceneManager* mode);

    // A way on the floor from the waiter to its table, bends included; empty when there is none.
    std::vector<Engine::Vector3> PlanRoute(const Waiter* waiter) const;
    // The straight way to its table.
    std::vector<Engine::Vector3> StraightRoute(const Waiter* waiter) const;
    // Presses on the waiter's circle, drags through the points at `unitsPerSecond` and lets go at the
    // last one.
    void Draw(const Waiter* waiter, const std::vector<Engine::Vector3>& points, double unitsPerSecond = 3.6);
    // Draws every waiter's planned route in turn, then waits until `done` or the time is up.
    bool PlayUntil(const std::function<bool()>& done, double seconds);

    // Where a person would press to start the waiter's route: on its circle, below its body.
    Engine::Vector3 PressPoint(const Waiter* waiter) const;
    int Strokes() const { return _strokes; }

private:
    struct Keepout {
        Engine::Vector2 min, max;  // floor x and z
    };
    std::vector<Keepout> Keepouts(const Waiter* waiter) const;
    bool Clear(Engine::Vector2 a, Engine::Vector2 b, const std::vector<Keepout>& keepouts,
               bool awayFromRoutes = true) const;
    void MoveFinger(Engine::Vector3 from, Engine::Vector3 to, double unitsPerSecond);

    Minigames::Testing::Player& _player;
    WaitersSceneManager* _mode;
    int _strokes = 0;
    // The routes drawn so far, which later ones keep away from so that nobody walks into another.
    std::vector<std::vector<Engine::Vector2>> _drawn;
};

}  // namespace Tablewise::Waiters::Testing
