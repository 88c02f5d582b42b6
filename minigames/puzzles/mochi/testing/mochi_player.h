#pragma once
// A player for Mochi: it watches the hammer, and each time the head has met the cake it kneads in the
// pause before the next strike it knows from the rhythm, with a tap for one beat or a held press for
// several.
#include <functional>

#include "minigames/common/testing/player.h"
#include "minigames/puzzles/mochi/game_controller.h"

namespace Tablewise::Mochi::Testing {

class MochiPlayer {
public:
    MochiPlayer(Minigames::Testing::Player& player, GameController* mode, double step = 1.0 / 60.0);

    // The beats that fit safely into a pause of `seconds` from an impact to the next strike's start.
    static int BeatsThatFit(double seconds);

    // Runs frames, kneading in every pause, until `done` holds or the time is up.
    bool PlayUntil(const std::function<bool()>& done, double seconds);
    // Waits for the next strike to begin, then taps at once: the hand comes under the falling hammer.
    bool TapIntoStrike(double seconds);
    // Presses on the cake on the next frame and releases `holdFrames` later; returns at once.
    void Press(int holdFrames);

    int Presses() const { return _presses; }
    int Impacts() const { return _impacts; }

private:
    // One frame; true when the head met the cake in it.
    bool FrameAndWatch();

    Minigames::Testing::Player& _player;
    GameController* _mode;
    double _step;
    int _presses = 0;
    int _impacts = 0;
    float _lastTime = 0;
    bool _lastWasBeat = false;
};

}  // namespace Tablewise::Mochi::Testing
