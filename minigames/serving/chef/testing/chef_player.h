#pragma once
// A player for Chef: it looks at the waiting customers' bubbles and at the counter, and taps the dough,
// the jam, the stove, the tray and the coffee machine as a person would to serve everyone.
#include "minigames/common/testing/player.h"
#include "minigames/serving/chef/controllers.h"

namespace Tablewise::Chef::Testing {

class ChefPlayer {
public:
    ChefPlayer(Minigames::Testing::Player& player, GameController* mode);

    // One decision: the most useful tap there is now. False when there is nothing worth tapping.
    bool Step();
    // Steps, waiting a little when there is nothing to do, until `done` holds or the time is up.
    bool PlayUntil(const std::function<bool()>& done, double seconds);
    int Taps() const { return _taps; }

private:
    struct Wants {
        int pancake = 0, jam = 0, coffee = 0;
    };
    // What the customers whose bubbles are open still want.
    Wants OpenWants() const;
    // Everything the chain at the counter still wants, open bubbles or not.
    Wants ChainWants() const;
    bool TapObject(const Engine::Component* component);

    Minigames::Testing::Player& _player;
    MechanicController* _hub;
    int _taps = 0;
};

}  // namespace Tablewise::Chef::Testing
