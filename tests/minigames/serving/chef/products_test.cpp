// The kitchen through real taps: a pancake's life on the stove with its clocks and warning bounce,
// jam, coffee brewing, the tray's choice of plate and throwing away.
#include <gmock/gmock.h>

#include "chef_fixture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/time.h"
#include "minigames/serving/chef/chef_mode.h"
#include "ui/recycler/recycler.h"

using namespace ChefTesting;
using Tablewise::Chef::Design;
using Tablewise::Chef::Pancake;
using Tablewise::Chef::ProductType;
using Tablewise::Chef::TimerElement;

namespace {

constexpr int PancakeOrder = 0, Coffee = 1;

class Products : public ChefFixture {
protected:
    void SetUp() override {
        // A customer with time to spare who wants a coffee and a plain pancake.
        UseOptions({Option(120, {{{0, {Coffee, PancakeOrder}}}})});
        ASSERT_TRUE(Load(0));
    }
    Pancake* OnHotplate(int i) {
        return Hub()->_gasStove->_hotplates[static_cast<std::size_t>(i)]->Product();
    }
    Tablewise::Chef::BaseProduct* OnPlate(int i) {
        return Hub()->_tray->_plates[static_cast<std::size_t>(i)]->Product();
    }
    void Dough() { player->Tap(Hub()->_plateDough->GetGameObject()); }
    void Jam() { player->Tap(Hub()->_plateJam->GetGameObject()); }
    static Engine::Color ClockColour(TimerElement* timer) { return timer->_progress->GetColor(); }
};

TEST_F(Products, APancakeGoesFromDoughToReadyToBurntWithItsClocks) {
    Dough();
    double placed = player->Elapsed() - 2 * world.Step();  // the click lands on the release frame
    Pancake* pancake = OnHotplate(0);
    ASSERT_NE(pancake, nullptr);
    EXPECT_EQ(pancake->Shown(), Pancake::State::Dough);
    ASSERT_NE(pancake->Timer(), nullptr);
    EXPECT_EQ(ClockColour(pancake->Timer()), TimerElement::GreenColor);
    player->Tap(pancake->GetGameObject());  // a dough pancake does not move
    EXPECT_EQ(OnHotplate(0), pancake);

    ASSERT_TRUE(player->WaitUntil([&] { return pancake->IsCooked(); }, 5));
    EXPECT_NEAR(player->Elapsed() - placed, Design::PancakePreparing, 0.05);
    EXPECT_EQ(pancake->Shown(), Pancake::State::Ready);
    ASSERT_NE(pancake->Timer(), nullptr);
    EXPECT_EQ(ClockColour(pancake->Timer()), TimerElement::YellowColor);

    // The warning bounce: after the bounce delay, 1.2 s a cycle.
    TimerElement* clock = pancake->Timer();
    player->Wait(Design::PancakeStartBouncing - 0.1);
    EXPECT_FALSE(clock->BounceSequence().IsActive());
    player->Wait(0.2);
    ASSERT_TRUE(clock->BounceSequence().IsActive());
    EXPECT_NEAR(clock->BounceSequence().Duration(), 1.2f, 1e-4f);

    ASSERT_TRUE(player->WaitUntil([&] { return pancake->IsBurn(); }, 10));
    EXPECT_NEAR(player->Elapsed() - placed, Design::PancakeCombustion, 0.05);
    EXPECT_EQ(pancake->Shown(), Pancake::State::Burnt);
    EXPECT_EQ(pancake->Timer(), nullptr);
    EXPECT_FALSE(clock->BounceSequence().IsActive());

    // A burnt pancake is only thrown away, on its first tap.
    int idle = Vorlane::UI::Recycler::IdleCount(typeid(Pancake));
    player->Tap(pancake->GetGameObject());
    EXPECT_EQ(OnHotplate(0), nullptr);
    EXPECT_EQ(OnPlate(0), nullptr);
    EXPECT_EQ(Vorlane::UI::Recycler::IdleCount(typeid(Pancake)), idle + 1);
}

TEST_F(Products, TheBounceRunsOnRealTimeWhileTheGameStandsStill) {
    Dough();
    Pancake* pancake = OnHotplate(0);
    ASSERT_TRUE(player->WaitUntil([&] { return pancake->IsCooked(); }, 5));
    Engine::Time::SetTimeScale(0);
    player->Wait(Design::PancakeStartBouncing + 0.2);
    ASSERT_NE(pancake->Timer(), nullptr);
    EXPECT_TRUE(pancake->Timer()->BounceSequence().IsActive());
    EXPECT_FALSE(pancake->IsBurn());
    Engine::Time::SetTimeScale(1);
}

TEST_F(Products, JamGoesOnTheFirstPancakeWithoutJamInTheTraysOrder) {
    Dough();
    Dough();
    Dough();  // no free hotplate: nothing
    EXPECT_EQ(Hub()->_gasStove->PancakeCount(), Design::Hotplates);
    ASSERT_TRUE(player->WaitUntil([&] { return OnHotplate(1)->IsCooked(); }, 5));
    Pancake* first = OnHotplate(0);
    Pancake* second = OnHotplate(1);
    player->Tap(first->GetGameObject());
    player->Tap(second->GetGameObject());
    ASSERT_EQ(OnPlate(0), first);
    ASSERT_EQ(OnPlate(1), second);
    Jam();
    EXPECT_TRUE(first->IsJam());
    EXPECT_EQ(first->Type(), ProductType::PancakeWithJam);
    EXPECT_FALSE(second->IsJam());
    Jam();
    EXPECT_TRUE(second->IsJam());
    Jam();  // nothing left without jam: only a warning
    EXPECT_EQ(Hub()->_tray->ProductCount(), 2);

    // Taps that find no customer: the second one on the tray throws the pancake away.
    player->Tap(first->GetGameObject());
    EXPECT_EQ(OnPlate(0), first);
    player->Tap(first->GetGameObject());
    EXPECT_EQ(OnPlate(0), nullptr);
    EXPECT_FALSE(first->GetGameObject()->ActiveInHierarchy());

    // The freed plate is the first free one again; a pancake from the recycler starts as dough.
    Dough();
    Pancake* fresh = OnHotplate(0);
    EXPECT_FALSE(fresh->IsJam());
    EXPECT_EQ(fresh->Type(), ProductType::Pancake);
    EXPECT_EQ(fresh->CountClick(), 0);
    ASSERT_TRUE(player->WaitUntil([&] { return fresh->IsCooked(); }, 5));
    player->Tap(fresh->GetGameObject());
    EXPECT_EQ(OnPlate(0), fresh);
}

TEST_F(Products, CoffeeBrewsAndWaitsInTheMachineUntilSomeoneWantsIt) {
    player->Wait(0.1);  // the level runs
    auto* machine = Hub()->_coffeeMachine;
    auto* cup = machine->Cup();
    ASSERT_NE(cup, nullptr);
    EXPECT_TRUE(machine->IsPouring());
    ASSERT_NE(cup->Timer(), nullptr);
    player->Tap(cup->GetGameObject());  // brewing: nothing
    EXPECT_EQ(machine->Cup(), cup);
    ASSERT_TRUE(player->WaitUntil([&] { return cup->IsCooked(); }, 6));
    EXPECT_FALSE(machine->IsPouring());
    EXPECT_EQ(cup->Timer(), nullptr);
    player->Tap(cup->GetGameObject());  // the customer wants it
    EXPECT_NE(machine->Cup(), cup);
    auto* next = machine->Cup();
    ASSERT_TRUE(player->WaitUntil([&] { return next->IsCooked(); }, 6));
    player->Tap(next->GetGameObject());  // nobody else does: it stays, and no other cup is brewed
    EXPECT_EQ(machine->Cup(), next);
    EXPECT_FALSE(machine->IsPouring());
}

}  // namespace
