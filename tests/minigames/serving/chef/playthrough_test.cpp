// Every shipped option played through real pointer input: served to the win, and left to lose, with
// the same state hash from two runs of the same script; Chef's three checks.
#include "chef_fixture.h"
#include "minigames/common/customers.h"
#include "minigames/common/mode_checks.h"
#include "minigames/common/testing/state_hash.h"

using namespace ChefTesting;
using Tablewise::Minigames::Testing::StateHash;

namespace {

struct Outcome {
    int completed = 0, defeat = 0;
    std::uint64_t hash = 0;
    bool stationsStopped = false;
};

// One run in a fresh world: serve everyone, or tap nothing at all.
Outcome PlayOnce(int option, bool serve) {
    // Waiting out the patience needs no fine steps.
    struct Once : ChefFixture {
        explicit Once(double step) : ChefFixture(step) {}
        void TestBody() override {}
    } f(serve ? 1.0 / 60.0 : 1.0 / 20.0);
    Outcome out;
    if (!f.Load(option)) return out;
    if (serve)
        f.modePlayer->PlayUntil([&] { return f.Won() || f.Lost(); }, 120);
    else
        f.player->WaitUntil([&] { return f.Lost(); }, 120);
    f.player->Wait(3);  // the last animations play out
    out.completed = f.session.CompletedCount();
    out.defeat = f.session.DefeatCount();
    auto* hub = f.Hub();
    bool cooking = false;
    for (auto* hotplate : hub->_gasStove->_hotplates)
        if (auto* pancake = hotplate->Product()) cooking |= pancake->Timer() != nullptr;
    auto* cup = hub->_coffeeMachine->Cup();
    out.stationsStopped = !cooking && !hub->_coffeeMachine->IsPouring() && !(cup && cup->Timer());
    StateHash hash;
    hash.Add(f.session.Scene());
    hash.Add(static_cast<std::uint64_t>(hub->Customers()->ChainIndex()))
        .Add(static_cast<std::uint64_t>(f.mode->IsCompleted()))
        .Add(static_cast<std::uint64_t>(f.mode->IsDefeat()))
        .Add(static_cast<std::uint64_t>(f.modePlayer->Taps()));
    out.hash = hash.Value();
    return out;
}

class Playthrough : public ::testing::TestWithParam<int> {};

TEST_P(Playthrough, ServingEveryChainWinsWithTheStationsStopped) {
    Outcome first = PlayOnce(GetParam(), true);
    EXPECT_EQ(first.completed, 1);
    EXPECT_TRUE(first.stationsStopped);
}

TEST_P(Playthrough, LettingPatienceRunOutLosesOnceWithTheStationsStopped) {
    Outcome first = PlayOnce(GetParam(), false);
    EXPECT_EQ(first.completed, 0);
    EXPECT_EQ(first.defeat, 1);
    EXPECT_TRUE(first.stationsStopped);
    EXPECT_EQ(first.hash, PlayOnce(GetParam(), false).hash);
}

INSTANTIATE_TEST_SUITE_P(ShippedOptions, Playthrough, ::testing::Values(0, 1, 2));

}  // namespace

namespace {

// Customer figures that are out of their pool (every figure ever made is counted).
int CustomersOutOfThePool() {
    int out = 0;
    MinigameTesting::LevelLoop::ForEachLiveObject([&out](Engine::GameObject* go) {
        if (auto* pooled = go->GetComponent<Vorlane::ObjectPool::CustomersComponent>())
            out += !pooled->InPool();
    });
    return out;
}

MinigameTesting::ModeChecks ChefChecks() {
    static auto outOfPool = std::make_shared<std::vector<int>>();
    MinigameTesting::ModeChecks checks(
        Tablewise::GameModes::Chef, "Chef",
        MinigameTesting::PlayedBy([](int option) { return PlayOnce(option, true); }));
    checks.levelStep = [](Tablewise::BaseGameMode* mode, MinigameTesting::Player& player, auto&) {
        auto* chef = dynamic_cast<GameController*>(mode);
        auto chefPlayer = std::make_shared<Tablewise::Chef::Testing::ChefPlayer>(player, chef);
        return std::function<void()>([chef, chefPlayer] {
            if (!chef->IsCompleted()) chefPlayer->Step();
        });
    };
    // Before the first level and after each of the three, no figure is out of its pool.
    checks.betweenLevels = [] { outOfPool->push_back(CustomersOutOfThePool()); };
    checks.afterLevels = [] {
        EXPECT_EQ(*outOfPool, std::vector<int>(4, 0));
        outOfPool->clear();
    };
    checks.pictureOption = 1;
    checks.mainObjects = [](Tablewise::BaseGameMode* mode) {
        auto* hub = dynamic_cast<GameController*>(mode)->Mechanics();
        std::vector<const Engine::GameObject*> main{
            hub->_plateDough->GetGameObject(), hub->_plateJam->GetGameObject(),
            hub->_gasStove->GetGameObject(), hub->_tray->GetGameObject(),
            hub->_coffeeMachine->GetGameObject()};
        for (const auto& c : hub->Customers()->CurrentChain()) {
            main.push_back(c->GetGameObject());
            main.push_back(c->Bubble()->GetGameObject());
        }
        return main;
    };
    return checks;
}

}  // namespace

TABLEWISE_MODE_CHECKS(Chef, ChefChecks())
