#pragma once
// A player for Juicing: it reads the bars and the buttons' pictures, taps the raised button of the
// vegetable a bar asks for, and holds the screen over the glass until that bar is full, as a person
// would. It sends only pointer input.
#include <functional>

#include "minigames/common/testing/player.h"
#include "minigames/kitchen/juicing/game_controller.h"

namespace Tablewise::Juicing {
class JuiceProgressBar;
class SelectButton;
}  // namespace Tablewise::Juicing

namespace Tablewise::Juicing::Testing {

class JuicingPlayer {
public:
    JuicingPlayer(Minigames::Testing::Player& player, GameController* mode);

    // The button whose picture is that of the bar's vegetable; null when none shows it.
    SelectButton* ButtonFor(const JuiceProgressBar* bar) const;
    // Taps the button; false when it does not show on the screen.
    bool Tap(SelectButton* button);
    // Runs until the vegetable over the knife stands still; false when the time is up.
    bool WaitUntilSettled(double seconds = 3);
    // Presses the screen over the glass and keeps it down.
    bool Press();
    void Release();
    bool IsHolding() const { return _holding; }
    // Holds until `done` holds or the time is up, then lets go unless asked to keep holding.
    bool HoldUntil(const std::function<bool()>& done, double seconds, bool release = true);
    // Grinds each bar's vegetable in screen order until its bar is full and lets go each time.
    bool PlayToWin(double seconds);
    // Holds on the first vegetable until the glass overflows.
    bool PlayToLose(double seconds);
    int Presses() const { return _presses; }

private:
    Minigames::Testing::Player& _player;
    GameController* _mode;
    Engine::Vector2 _holdAt{0, 0};
    bool _holding = false;
    int _presses = 0;
};

}  // namespace Tablewise::Juicing::Testing
