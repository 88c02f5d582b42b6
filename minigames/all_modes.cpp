/*
 * Gathers the five modes' registrations into one list and passes them to the registry in that
 * order. A new mode needs its include and an entry in AllModes(); RegisterModes() then picks it
 * up.
 */
#include "minigames/all_modes.h"

#include "minigames/cutting/fruit_peel/fruit_peel_mode.h"
#include "minigames/kitchen/juicing/juicing_mode.h"
#include "minigames/puzzles/mochi/mochi_mode.h"
#include "minigames/serving/chef/chef_mode.h"
#include "minigames/serving/waiters/waiters_mode.h"

namespace Tablewise::Minigames {

std::vector<ModeRegistration> AllModes() {
    return {
        Chef::Registration(),    Mochi::Registration(),   FruitPeel::Registration(),
        Juicing::Registration(), Waiters::Registration(),
    };
}

void RegisterModes() {
    for (const ModeRegistration& registration : AllModes()) RegisterMode(registration);
}

}  // namespace Tablewise::Minigames
