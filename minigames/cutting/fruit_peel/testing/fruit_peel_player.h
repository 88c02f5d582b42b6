#pragma once
// A scripted FruitPeel player: it finds the fruit on the screen through the mode camera and peels it
// as a person does, holding the finger down and moving it, at a finger's speed, to the nearest bit of
// peel it can see on the turning fruit; with none in sight it sweeps up and down across the fruit.
// It reads the fruit between frames, while no worker runs (the fixtures wait for the pool).
#include <functional>
#include <set>

#include "engine/core/math.h"
#include "minigames/common/testing/player.h"

namespace Tablewise::FruitPeel {
class FruitPeelSceneManager;
}

namespace Tablewise::FruitPeel::Testing {

class FruitPeelPlayer {
public:
    FruitPeelPlayer(Minigames::Testing::Player& player, FruitPeelSceneManager* mode);

    // The screen rectangle (min, max) around what the fruit shows; false when it shows nothing.
    bool FruitOnScreen(Engine::Vector2& min, Engine::Vector2& max) const;
    // Sweeps over the fruit until `done` holds (checked every frame) or `seconds` of play pass; the
    // finger is lifted at the end. False when the time ran out or there was no fruit to touch.
    bool PlayUntil(const std::function<bool()>& done, double seconds);
    // Presses at `from`, moves in a straight line to `to` over `frames` frames and lets go there.
    void Drag(Engine::Vector2 from, Engine::Vector2 to, int frames);

    int FramesHeld() const { return _framesHeld; }

    // Screen pixels the finger moves at most per frame.
    static constexpr float MaxStep = 30.0f;

private:
    // The piece of peel left that faces the camera and shows nearest the finger; -1 for none.
    int NearestPeelInSight(Engine::Vector2 finger) const;

    Minigames::Testing::Player& _player;
    FruitPeelSceneManager* _mode;
    int _framesHeld = 0;
    std::set<int> _givenUp;
};

}  // namespace Tablewise::FruitPeel::Testing
