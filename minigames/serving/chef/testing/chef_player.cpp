/*
 * Serves customers by repeated single decisions: PlayUntil calls Step, and Step reads the
 * customers, tray and stove afresh, makes at most one tap and returns. No plan is carried over
 * between taps. Serving comes first, then clearing the stove, then jam, then new dough, so a
 * branch that taps holds back the later ones until the next call.
 */
#include "minigames/serving/chef/testing/chef_player.h"

namespace Tablewise::Chef::Testing {

ChefPlayer::ChefPlayer(Minigames::Testing::Player& player, GameController* mode)
    : _player(player), _hub(mode ? mode->Mechanics() : nullptr) {}

bool ChefPlayer::TapObject(const Engine::Component* component) {
    if (!component || !_player.Tap(component->GetGameObject())) return false;
    ++_taps;
    return true;
}

namespace {
void Count(ProductType type, int& pancake, int& jam, int& coffee) {
    if (type == ProductType::Pancake) ++pancake;
    if (type == ProductType::PancakeWithJam) ++jam;
    if (type == ProductType::Coffee) ++coffee;
}
}  // namespace

ChefPlayer::Wants ChefPlayer::OpenWants() const {
    Wants wants;
    if (!_hub || !_hub->Customers()) return wants;
    for (const auto& ref : _hub->Customers()->CurrentChain()) {
        Customer* customer = ref.Get();
        // Only customers whose timer runs can be served now. ChainWants leaves this test out, so
        // cooking can start for the others early.
        if (!customer || !customer->IsTimerRunning()) continue;
        for (const auto& request : customer->Requests())
            if (!request->IsDone()) Count(request->ProductType, wants.pancake, wants.jam, wants.coffee);
    }
    return wants;
}

ChefPlayer::Wants ChefPlayer::ChainWants() const {
    Wants wants;
    if (!_hub || !_hub->Customers()) return wants;
    for (const auto& ref : _hub->Customers()->CurrentChain()) {
        if (Customer* customer = ref.Get())
            for (const auto& request : customer->Requests())
                if (!request->IsDone()) Count(request->ProductType, wants.pancake, wants.jam, wants.coffee);
    }
    return wants;
}

bool ChefPlayer::Step() {
    if (!_hub) return false;
    Wants open = OpenWants();
    Tray* tray = _hub->_tray;
    GasStove* stove = _hub->_gasStove;

    // Hand over what a waiting customer wants.
    for (Plate* plate : tray->_plates) {
        BaseProduct* product = plate->Product();
        if (!product || product->IsFlying()) continue;
        bool wanted = (product->Type() == ProductType::Pancake && open.pancake > 0) ||
                      (product->Type() == ProductType::PancakeWithJam && open.jam > 0);
        if (wanted) return TapObject(product);
    }
    Coffee* cup = _hub->_coffeeMachine->Cup();
    if (cup && cup->IsCooked() && !cup->IsFlying() && open.coffee > 0) return TapObject(cup);

    // Burnt pancakes go; ready ones move to the tray while there is room.
    int freePlates = 0;
    int plain = 0, withJam = 0;
    for (Plate* plate : tray->_plates) {
        if (plate->IsEmpty()) {
            ++freePlates;
            continue;
        }
        // Other products take up a plate but count as neither kind of pancake.
        if (auto* pancake = dynamic_cast<Pancake*>(plate->Product())) (pancake->IsJam() ? withJam : plain)++;
    }
    int onStove = 0;
    for (Hotplate* hotplate : stove->_hotplates) {
        Pancake* pancake = hotplate->Product();
        if (!pancake) continue;
        if (pancake->IsBurn()) return TapObject(pancake);
        // With no free plate a cooked pancake stays put and is counted below, so no dough is
        // poured to replace it.
        if (pancake->IsCooked() && freePlates > 0) return TapObject(pancake);
        ++onStove;
    }

    // Jam on a spare plain pancake when a jam pancake is wanted.
    Wants chain = ChainWants();
    // Plain pancakes that are themselves wanted are kept: with one plain and one jam wanted, a
    // single plain pancake gets no jam, but a second one does.
    if (chain.jam > withJam && plain > chain.pancake) return TapObject(_hub->_plateJam);

    // Dough while the pancakes under way fall short of what the chain wants.
    int needed = chain.pancake + chain.jam - (plain + withJam + onStove);
    bool freeHotplate = false;
    for (Hotplate* hotplate : stove->_hotplates) freeHotplate |= hotplate->IsEmpty();
    if (needed > 0 && freeHotplate) return TapObject(_hub->_plateDough);
    return false;
}

bool ChefPlayer::PlayUntil(const std::function<bool()>& done, double seconds) {
    double end = _player.Elapsed() + seconds;
    while (_player.Elapsed() < end) {
        if (done()) return true;
        if (!Step()) _player.Wait(0.1);
    }
    // Asked once more so that a goal reached by the last step still counts.
    return done();
}

}  // namespace Tablewise::Chef::Testing
