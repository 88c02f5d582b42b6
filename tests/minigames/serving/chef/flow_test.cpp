// Chef's level flow through real taps: who gets a product, when a chain may be served, the walk-in
// of the next chain, one Defeat however many run out, and pausing.
#include <gmock/gmock.h>

#include "chef_fixture.h"
#include "core/pools/pool.h"
#include "engine/animation/animator.h"
#include "engine/tween/tween.h"
#include "minigames/common/customers.h"
#include "shell/views/blocker_manager.h"
#include "ui/recycler/recycler.h"

using namespace ChefTesting;
using Tablewise::Chef::Customer;
using Tablewise::Chef::ProductType;

namespace {

constexpr int Pancake = 0, Coffee = 1, Jam = 2;

class Flow : public ChefFixture {
protected:
    Customer* At(int i) { return Hub()->Customers()->CurrentChain()[static_cast<std::size_t>(i)].Get(); }
    bool Booked(Customer* c, ProductType type) {
        for (const auto& r : c->Requests())
            if (r->ProductType == type && r->IsDone()) return true;
        return false;
    }
    Tablewise::Chef::Coffee* Cup() { return Hub()->_coffeeMachine->Cup(); }
    // Taps the dough plate and waits for the pancake, then moves it to the tray.
    Tablewise::Chef::Pancake* PancakeOnTray() {
        player->Tap(Hub()->_plateDough->GetGameObject());
        auto* pancake = Hub()->_gasStove->_hotplates[0]->Product();
        EXPECT_TRUE(player->WaitUntil([&] { return pancake->IsCooked(); }, 5));
        player->Tap(pancake->GetGameObject());
        return pancake;
    }
};

TEST_F(Flow, TwoCustomersWantingOneProductLessTimeLeftWinsAndTiesGoToTheEarlier) {
    // Left wants a pancake and coffee, right only coffee: serving the left a pancake restarts its
    // patience, so the right one, with less time left, gets the first coffee.
    UseOptions({Option(40, {{{0, {Pancake, Coffee}}, {1, {Coffee}}}}),
                Option(40, {{{0, {Coffee}}, {1, {Coffee}}}})});
    ASSERT_TRUE(Load(0));
    auto* pancake = PancakeOnTray();
    player->Tap(pancake->GetGameObject());
    EXPECT_TRUE(Booked(At(0), ProductType::Pancake));
    ASSERT_TRUE(player->WaitUntil([&] { return Cup()->IsCooked(); }, 5));
    EXPECT_LT(At(1)->TimeLeft(), At(0)->TimeLeft());
    player->Tap(Cup()->GetGameObject());
    EXPECT_FALSE(Booked(At(0), ProductType::Coffee));
    EXPECT_TRUE(Booked(At(1), ProductType::Coffee));
}

TEST_F(Flow, OnEqualTimeLeftTheEarlierCustomerOfTheChainGetsIt) {
    UseOptions({Option(40, {{{0, {Coffee}}, {1, {Coffee}}}})});
    ASSERT_TRUE(Load(0));
    ASSERT_TRUE(player->WaitUntil([&] { return Cup()->IsCooked(); }, 5));
    EXPECT_EQ(At(0)->TimeLeft(), At(1)->TimeLeft());
    player->Tap(Cup()->GetGameObject());
    EXPECT_TRUE(Booked(At(0), ProductType::Coffee));
    EXPECT_FALSE(Booked(At(1), ProductType::Coffee));
}

TEST_F(Flow, TheNextChainWalksInAfterTheLastIsServedAndItsOpeningBubbleRefusesProducts) {
    UseOptions({Option(40, {{{0, {Pancake}}}, {{1, {Coffee}}}, {{2, {Coffee}}}})});
    ASSERT_TRUE(Load(0));
    player->Wait(0.1);  // the first chain has been called
    Customer* second = Hub()->Customers()->Queue()[0][0].Get();
    Customer* third = Hub()->Customers()->Queue()[1][0].Get();
    EXPECT_FLOAT_EQ(second->LocalPosition().z, 0.7f);
    EXPECT_FLOAT_EQ(third->LocalPosition().z, 1.4f);
    double calledAt = -1;
    Hub()->Customers()->AllServed += [&] { calledAt = player->Elapsed(); };
    auto* pancake = PancakeOnTray();
    player->Tap(pancake->GetGameObject());
    ASSERT_TRUE(player->WaitUntil([&] { return calledAt >= 0; }, 5));
    // The walk onto the slot takes 1.09 s; the third chain steps up only after it.
    player->WaitUntil([&] { return second->LocalPosition().z < 1e-4f; }, 3);
    EXPECT_NEAR(player->Elapsed() - calledAt, 1.09, 0.05);
    EXPECT_FLOAT_EQ(third->LocalPosition().z, 1.4f);
    EXPECT_FALSE(second->IsTimerRunning());  // the bubble opens for 0.35 s first
    ASSERT_TRUE(Cup()->IsCooked());
    auto* cup = Cup();
    player->Tap(cup->GetGameObject());
    EXPECT_FALSE(Booked(second, ProductType::Coffee));
    EXPECT_EQ(Cup(), cup) << "a refused cup stays in the machine";
    ASSERT_TRUE(player->WaitUntil([&] { return second->IsTimerRunning(); }, 1));
    player->Tap(cup->GetGameObject());
    EXPECT_TRUE(Booked(second, ProductType::Coffee));
    player->Wait(1.2);
    EXPECT_NEAR(third->LocalPosition().z, 0.7f, 1e-3f);
}

TEST_F(Flow, TheBlockerStopsTapsWhileAChainWalksInAndGoesWithTheScene) {
    UseOptions({Option(40, {{{0, {Pancake}}}, {{1, {Coffee}}}, {{2, {Coffee}}}})});
    ASSERT_TRUE(Load(0));
    player->Wait(0.1);
    EXPECT_EQ(Vorlane::UI::BlockerManager::Current(), nullptr) << "the first chain stands there already";
    bool called = false;
    Hub()->Customers()->AllServed += [&] { called = true; };
    auto* pancake = PancakeOnTray();
    player->Tap(pancake->GetGameObject());
    ASSERT_TRUE(player->WaitUntil([&] { return called; }, 5));
    player->Wait(0.1);
    ASSERT_NE(Vorlane::UI::BlockerManager::Current(), nullptr);
    player->Tap(Hub()->_plateDough->GetGameObject());
    EXPECT_EQ(Hub()->_gasStove->PancakeCount(), 0) << "the tap reached the dough under the blocker";
    ASSERT_TRUE(player->WaitUntil([&] { return Vorlane::UI::BlockerManager::Current() == nullptr; }, 2));
    player->Tap(Hub()->_plateDough->GetGameObject());
    EXPECT_EQ(Hub()->_gasStove->PancakeCount(), 1);

    // The scene goes while the third chain walks in: the blocker does not stay up over what comes next.
    Customer* second = At(0);
    ASSERT_TRUE(player->WaitUntil([&] { return Cup()->IsCooked() && second->IsTimerRunning(); }, 5));
    player->Tap(Cup()->GetGameObject());
    ASSERT_TRUE(player->WaitUntil([&] { return Vorlane::UI::BlockerManager::Current() != nullptr; }, 5));
    session.Unload();
    EXPECT_EQ(Vorlane::UI::BlockerManager::Current(), nullptr);
}

TEST_F(Flow, ServedCustomersTurnAndWalkOffTheirSideAndTheLastOneStaysHappy) {
    UseOptions({Option(40, {{{0, {Coffee}}, {1, {Coffee}}}})});
    ASSERT_TRUE(Load(0));
    player->Wait(0.1);
    Customer* left = At(0);
    Customer* right = At(1);
    ASSERT_EQ(left->GetLocation(), Customer::Location::Left);
    ASSERT_TRUE(player->WaitUntil([&] { return Cup()->IsCooked(); }, 5));
    player->Tap(Cup()->GetGameObject());
    // The flight (0.35 s) and the icon (0.5 s), then the turn of 1.03 s to +90 for the left side.
    player->Wait(0.85 + 1.03 + 0.05);
    EXPECT_NEAR(left->Rotation().y, 90, 0.5f);
    EXPECT_FALSE(left->Bubble()->Scale().x > 0.01f) << "the bubble is hidden as it turns";
    player->Wait(1.9);
    EXPECT_LT(left->LocalPosition().x, -1.5f);
    auto* pool = Vorlane::ObjectPool::Customers::Instance();
    std::size_t idle = pool->IdleCount(Tablewise::Chef::CustomerType::Customer1);
    player->Wait(0.2);
    EXPECT_EQ(pool->IdleCount(Tablewise::Chef::CustomerType::Customer1), idle + 1) << "back in the pool";

    ASSERT_TRUE(player->WaitUntil([&] { return Cup() && Cup()->IsCooked(); }, 5));
    player->Tap(Cup()->GetGameObject());
    ASSERT_TRUE(player->WaitUntil([&] { return Won(); }, 2));
    player->Wait(2);
    EXPECT_NEAR(right->Rotation().y, 0, 0.01f);
    EXPECT_NEAR(right->LocalPosition().x, 0, 1e-4f);
    EXPECT_TRUE(right->GetAnimator()->CurrentState().IsName("Happy"));
    EXPECT_EQ(session.CompletedCount(), 1);
}

TEST_F(Flow, SkippingStopsTheLevelWithoutAWinOrALoss) {
    UseOptions({Option(3, {{{0, {Coffee}}}})});
    ASSERT_TRUE(Load(0));
    player->Tap(Hub()->_plateDough->GetGameObject());
    player->Wait(1);
    auto skip = mode->SkipLevel();
    player->Wait(0.1);
    EXPECT_TRUE(skip.IsCompleted());
    EXPECT_TRUE(mode->IsCompleted());
    player->Wait(12);  // past the patience and the pancake's burning
    EXPECT_EQ(session.CompletedCount(), 0);
    EXPECT_EQ(session.DefeatCount(), 0);
    EXPECT_FALSE(Hub()->_gasStove->_hotplates[0]->Product()->IsBurn());
}

TEST_F(Flow, TwoCustomersRunningOutInOneFrameGiveOneDefeat) {
    UseOptions({Option(3, {{{0, {Coffee}}, {1, {Pancake}}}})});
    ASSERT_TRUE(Load(0));
    player->Tap(Hub()->_plateDough->GetGameObject());
    ASSERT_TRUE(player->WaitUntil([&] { return Lost(); }, 6));
    player->Wait(1);
    EXPECT_EQ(session.DefeatCount(), 1);
    EXPECT_TRUE(mode->IsDefeat());
    // The stove stopped: the pancake on it never burns.
    auto* pancake = Hub()->_gasStove->_hotplates[0]->Product();
    ASSERT_NE(pancake, nullptr);
    player->Wait(12);
    EXPECT_FALSE(pancake->IsBurn());
    EXPECT_EQ(session.DefeatCount(), 1);
}

TEST_F(Flow, PauseStopsOnlyPatienceAndTimersStartedWhilePausedStartPaused) {
    UseOptions({Option(10, {{{0, {Pancake, Coffee}}}})});
    ASSERT_TRUE(Load(0));
    // Paused before the bubble has opened: its timer starts paused.
    mode->PauseGamePlay();
    player->Tap(Hub()->_plateDough->GetGameObject());
    player->Wait(4);
    Customer* customer = At(0);
    EXPECT_TRUE(customer->IsTimerRunning());
    EXPECT_FLOAT_EQ(customer->TimeLeft(), 10);
    auto* pancake = Hub()->_gasStove->_hotplates[0]->Product();
    EXPECT_TRUE(pancake->IsCooked()) << "cooking goes on while paused";
    EXPECT_TRUE(Cup()->IsCooked()) << "brewing goes on while paused";
    // A serve while paused restarts the timer, still paused.
    player->Tap(pancake->GetGameObject());
    player->Tap(pancake->GetGameObject());
    EXPECT_TRUE(Booked(customer, ProductType::Pancake));
    player->Wait(12);
    EXPECT_FALSE(Lost());
    EXPECT_FLOAT_EQ(customer->TimeLeft(), 10);
    mode->ResumeGamePlay();
    player->Wait(2);
    EXPECT_NEAR(customer->TimeLeft(), 8, 0.05);
    ASSERT_TRUE(player->WaitUntil([&] { return Lost(); }, 9));
}

TEST_F(Flow, AWalkOffCutShortIsNotHandedBackToThePool) {
    UseOptions({Option(40, {{{0, {Pancake}}, {1, {Pancake}}}})});
    ASSERT_TRUE(Load(0));
    auto* pancake = PancakeOnTray();
    Customer* left = At(0);
    player->Tap(pancake->GetGameObject());
    auto* pool = Vorlane::ObjectPool::Customers::Instance();
    std::size_t idle = pool->IdleCount(Tablewise::Chef::CustomerType::Customer1);
    player->Wait(2.9);
    // The walk's tween goes as it does when its target goes: the walk-off ends without a hand-back.
    ASSERT_GT(Engine::Tweens::Kill(left->GetTransform()), 0);
    player->Wait(3);
    EXPECT_EQ(pool->IdleCount(Tablewise::Chef::CustomerType::Customer1), idle);
    EXPECT_TRUE(left->GetGameObject()->ActiveSelf());
}

TEST_F(Flow, ACustomerWalkingOffWhenTheSceneGoesIsNotHandedBack) {
    UseOptions({Option(40, {{{0, {Pancake}}, {1, {Pancake}}}})});
    ASSERT_TRUE(Load(0));
    auto* pancake = PancakeOnTray();
    Customer* left = At(0);
    player->Tap(pancake->GetGameObject());
    auto* pool = Vorlane::ObjectPool::Customers::Instance();
    std::size_t idle = pool->IdleCount(Tablewise::Chef::CustomerType::Customer1);
    // Served (0.35 s flight, 0.5 s icon), turned (1.03 s), half-way off (2 s).
    player->Wait(2.9);
    ASSERT_GT(std::abs(left->LocalPosition().x), 0.05f) << "walking off";
    world.Log().Clear();
    session.Unload();
    player->Wait(3);
    EXPECT_EQ(pool->IdleCount(Tablewise::Chef::CustomerType::Customer1), idle);
    EXPECT_THAT(Errors(), ::testing::IsEmpty());
}

TEST_F(Flow, ASecondTapOnAFlyingCupIsIgnored) {
    UseOptions({Option(40, {{{0, {Coffee}}, {1, {Coffee}}}})});
    ASSERT_TRUE(Load(0));
    ASSERT_TRUE(player->WaitUntil([&] { return Cup()->IsCooked(); }, 5));
    auto* cup = Cup();
    auto where = player->WhereIs(cup->GetGameObject());
    ASSERT_TRUE(where.has_value());
    player->Tap(*where, 1);
    // Caught again in the air, off the machine's spot (where the next cup already stands).
    player->Wait(0.1);
    ASSERT_TRUE(cup->IsFlying());
    ASSERT_TRUE(player->Tap(cup->GetGameObject(), 1));
    EXPECT_TRUE(Booked(At(0), ProductType::Coffee));
    EXPECT_FALSE(Booked(At(1), ProductType::Coffee));
    // The second coffee serves the other customer and wins.
    EXPECT_TRUE(modePlayer->PlayUntil([&] { return Won(); }, 15));
    EXPECT_EQ(session.CompletedCount(), 1);
}

TEST_F(Flow, LoadingThreeTimesLeavesNothingBehind) {
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(Load(1)) << round;
        ASSERT_TRUE(modePlayer->PlayUntil([&] { return session.CompletedCount() > round; }, 120)) << round;
        player->Wait(3);
        session.Unload();
        player->Wait(1);
        EXPECT_FALSE(Engine::SceneManager::GetSceneByName("Chef").IsLoaded());
        // Only the pool's idle figures and the recycler's idle elements are left.
        for (int i = 0; i < Engine::SceneManager::LoadedSceneCount(); ++i) {
            for (auto* root : Engine::SceneManager::GetSceneAt(i).RootObjects()) {
                for (auto* customer : root->GetComponentsInChildren<Customer>(true)) {
                    auto* pooled =
                        customer->GetGameObject()->GetComponent<Vorlane::ObjectPool::CustomersComponent>();
                    EXPECT_TRUE(pooled && pooled->InPool());
                }
                for (auto* element : root->GetComponentsInChildren<Vorlane::UI::Element>(true)) {
                    if (!dynamic_cast<Vorlane::UI::IRecyclable*>(element)) continue;
                    EXPECT_FALSE(element->GetGameObject()->ActiveInHierarchy())
                        << element->GetGameObject()->Name();
                }
            }
        }
    }
    EXPECT_EQ(session.CompletedCount(), 3);
    EXPECT_THAT(Errors(), ::testing::IsEmpty());
}

}  // namespace
