// Juicing's level flow through real presses: the selection buttons, the hold that wins at its
// release, the bars, and the options the level must refuse or take as done.
#include <gmock/gmock.h>

#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "juicing_fixture.h"

using namespace JuicingTesting;
using Tablewise::Juicing::SelectButton;

namespace {

// Helpers that read a button's state from two sides: whether it takes input and where its body
// stands. The chosen button is down and disabled, the other one up and enabled, so neither helper
// is true while the body is still moving.
class JuicingFlow : public JuicingFixture {
protected:
    static float BodyZ(SelectButton* button) {
        return button->_meshRenderer->GetTransform()->LocalPosition().z;
    }
    static bool Raised(SelectButton* button) {
        return button->Enabled() && std::fabs(BodyZ(button) - button->_upPosition) < 1e-4f;
    }
    static bool Pressed(SelectButton* button) {
        return !button->Enabled() && std::fabs(BodyZ(button) - button->_downPosition) < 1e-4f;
    }
};

TEST_F(JuicingFlow, PressingTheRaisedButtonSwapsTheButtonsAndBringsItsVegetable) {
    ASSERT_TRUE(Load(1));  // carrot and cucumber
    ASSERT_TRUE(modePlayer->WaitUntilSettled());
    SelectButton* left = mode->_leftButton;
    SelectButton* right = mode->_rightButton;
    EXPECT_EQ(left->JuiceItemType(), JuiceItemType::Carrot);
    EXPECT_EQ(right->JuiceItemType(), JuiceItemType::Cucumber);
    EXPECT_TRUE(Pressed(left));
    EXPECT_TRUE(Raised(right));
    EXPECT_EQ(Machine()->CurrentItem(), Item(JuiceItemType::Carrot));

    // Tap reports that the press was made, not that the button accepted it, so it succeeds on the
    // disabled button too. The state checked afterwards shows that nothing changed.
    ASSERT_TRUE(modePlayer->Tap(left));
    EXPECT_TRUE(Pressed(left)) << "the chosen button takes no press";
    ASSERT_TRUE(modePlayer->Tap(right));
    // Gives both buttons time to finish their travel, since Pressed and Raised accept only an end
    // position to within 0.0001.
    player->Wait(0.16);
    EXPECT_TRUE(Pressed(right));
    EXPECT_TRUE(Raised(left));
    EXPECT_EQ(Machine()->CurrentItem(), Item(JuiceItemType::Cucumber));
    // The machine names the cucumber as current before the carrot is back at its starting height,
    // so the carrot's position is checked only once everything has settled.
    ASSERT_TRUE(modePlayer->WaitUntilSettled());
    EXPECT_NEAR(Item(JuiceItemType::Carrot)->GetTransform()->LocalPosition().y,
                Item(JuiceItemType::Carrot)->InitPositionY, 1e-4f);
}

// With a single vegetable the second button has nothing to choose: it neither shows nor takes a press.
TEST_F(JuicingFlow, WithOneVegetableTheSecondButtonStaysHiddenAndDisabled) {
    ASSERT_TRUE(Load(0));  // one carrot
    ASSERT_TRUE(modePlayer->WaitUntilSettled());
    SelectButton* right = mode->_rightButton;
    EXPECT_FALSE(right->HasType());
    EXPECT_FALSE(right->Enabled());
    // The collider has to be off along with the button: left on, it would catch the pointer and
    // keep it from the hold area.
    EXPECT_FALSE(right->Collider()->Enabled());
    EXPECT_FALSE(right->_meshRenderer->GetGameObject()->ActiveInHierarchy());
    EXPECT_FALSE(mode->_juiceProgressBars[1]->GetGameObject()->ActiveInHierarchy());
    // A press where it stands reaches the hold area behind it, as anywhere else.
    player->Tap(player->ScreenPoint(right->GetTransform()->Position()));
    player->Wait(0.5);
    EXPECT_THAT(world.Log().Messages(Engine::LogLevel::Warning),
                testing::Not(testing::Contains(testing::HasSubstr("not found"))));
    // The stray press must not leave the level stuck, so it is played on to a win from here.
    EXPECT_TRUE(modePlayer->PlayToWin(30));
    ASSERT_TRUE(player->WaitUntil([&] { return Won(); }, 2));
}

TEST_F(JuicingFlow, ReachingEverySharWhileHoldingWinsOnlyAfterTheReleaseAndTheLift) {
    UseOptions({Option({{"Juicing/Carrot", 4, 0.25f}})});
    ASSERT_TRUE(Load(0));
    ASSERT_TRUE(modePlayer->WaitUntilSettled());
    // The final false leaves the pointer down once the bar is full; the Release further on ends
    // the hold. With 4 s of grinding and a share of 0.25, the bar needs about 1 s of grinding.
    ASSERT_TRUE(modePlayer->HoldUntil([&] { return Bar(0)->IsFull(); }, 5, false));
    EXPECT_TRUE(Machine()->IsJuicePrepared());
    // The share is reached and the pointer is still down, so a win that did not wait for the
    // release would show within this pause.
    player->Wait(0.3);
    EXPECT_FALSE(Won());
    double releasedAt = player->Elapsed();
    modePlayer->Release();
    ASSERT_TRUE(player->WaitUntil([&] { return Won(); }, 2));
    EXPECT_NEAR(player->Elapsed() - releasedAt, 0.35, 0.05);
    EXPECT_EQ(session.CompletedCount(), 1);
    EXPECT_FALSE(mode->_tapArea->Enabled());
    EXPECT_FALSE(Machine()->IsKnifeSpinning());
}

TEST_F(JuicingFlow, APressTooShortToGrindStillLiftsTheVegetableOffTheKnife) {
    UseOptions({Option({{"Juicing/Carrot", 4, 0.25f}})});
    ASSERT_TRUE(Load(0));
    ASSERT_TRUE(modePlayer->WaitUntilSettled());
    JuiceItem* carrot = Item(JuiceItemType::Carrot);
    auto glass = player->WhereIs(Glass()->GetGameObject());
    ASSERT_TRUE(glass);
    // A press on the glass lands in the hold area but ends before grinding starts.
    player->Tap(*glass, 1);
    player->Wait(0.4);
    EXPECT_FALSE(carrot->IsProgressStarted());
    EXPECT_NEAR(carrot->GetTransform()->LocalPosition().y, carrot->MaxFillPointY, 1e-5f);
    // The material's bottom point stands at its starting value plus the distance to the knife, so
    // the vegetable was lifted without any of it being cut away.
    EXPECT_NEAR(carrot->Material()->GetVector(JuiceItem::BottomPointId()).y,
                carrot->MinValue + carrot->DistanceKnife, 1e-5f);
}

TEST_F(JuicingFlow, ABarThatReachesItsShareJumpsOnceAndStaysFullWhileGrindingGoesOn) {
    UseOptions({Option({{"Juicing/Carrot", 4, 0.2f}, {"Juicing/Cucumber", 4, 0.3f}})});
    ASSERT_TRUE(Load(0));
    ASSERT_TRUE(modePlayer->WaitUntilSettled());
    auto* bar = Bar(0);
    Engine::Transform* cap = bar->_topCircle;
    Engine::Vector3 rest = cap->LocalPosition();
    ASSERT_TRUE(modePlayer->HoldUntil([&] { return bar->IsFull(); }, 4, false));
    EXPECT_FLOAT_EQ(bar->Value(), 1.0f);
    float highest = rest.y;
    // The height is sampled every frame because the top of the jump lasts only a moment. At 60
    // frames a second, 50 frames are about 0.83 s, longer than the 0.7 s jump, and the carrot's 4
    // s of grinding outlast the bar's 0.8 s and the jump together.
    for (int i = 0; i < 50; ++i) {  // the jump (0.35 s up, 0.35 s back) while the carrot is still ground
        player->Frame();
        highest = std::max(highest, cap->LocalPosition().y);
    }
    modePlayer->Release();
    EXPECT_GT(highest, rest.y + 0.2f);
    EXPECT_NEAR(cap->LocalPosition().y, rest.y, 1e-4f);
    EXPECT_FLOAT_EQ(bar->Value(), 1.0f) << "the bar stays full";
    Engine::Color capColor = bar->_topSprite->GetColor();
    EXPECT_NEAR(capColor.a, 0.5f, 1e-4f);
    // Ground again, the carrot's bar neither moves nor jumps a second time.
    ASSERT_TRUE(modePlayer->WaitUntilSettled());
    // The condition is never true, so this holds for the full 0.8 s. Its result is not checked
    // because it cannot report success.
    modePlayer->HoldUntil([] { return false; }, 0.8);
    EXPECT_NEAR(cap->LocalPosition().y, rest.y, 1e-4f);
    EXPECT_FLOAT_EQ(bar->Value(), 1.0f);
    EXPECT_FALSE(Won()) << "the cucumber has not reached its share";
}

// A share of 0 or less asks for nothing: that vegetable counts as done, its bar is full from the start,
// and grinding the others wins.
class JuicingNoShare : public JuicingFlow, public testing::WithParamInterface<float> {};

TEST_P(JuicingNoShare, AVegetableWithNoShareCountsAsDoneAndItsBarIsFull) {
    UseOptions({Option({{"Juicing/Carrot", 3, GetParam()}, {"Juicing/Cucumber", 3, 0.3f}})});
    ASSERT_TRUE(Load(0));
    EXPECT_TRUE(Item(JuiceItemType::Carrot)->IsCompleted());
    EXPECT_FLOAT_EQ(Bar(0)->Value(), 1.0f);
    EXPECT_TRUE(Bar(0)->IsFull());
    EXPECT_FLOAT_EQ(Bar(1)->Value(), 0.0f);
    // One finished vegetable is not enough: the juice counts as prepared only when the cucumber
    // has reached its share as well.
    EXPECT_FALSE(Machine()->IsJuicePrepared());
    ASSERT_TRUE(modePlayer->PlayToWin(30));
    ASSERT_TRUE(player->WaitUntil([&] { return Won(); }, 2));
    EXPECT_FALSE(Item(JuiceItemType::Carrot)->IsProgressStarted()) << "the carrot needed no grinding";
    EXPECT_FLOAT_EQ(Bar(0)->Value(), 1.0f);
}

// Zero is the edge of the rule, and the negative share shows that values below it are treated the
// same way and do not leave a bar below empty.
INSTANTIATE_TEST_SUITE_P(Shares, JuicingNoShare, testing::Values(0.0f, -0.3f));

TEST_F(JuicingFlow, ADuplicateVegetableIsRefusedWhenTheLevelIsBuiltAndTheRestIsPlayable) {
    UseOptions(
        {Option({{"Juicing/Carrot", 3, 0.3f}, {"Juicing/Carrot", 9, 0.5f}, {"Juicing/Beet", 3, 0.3f}})});
    ASSERT_TRUE(Load(0));
    EXPECT_THAT(Errors(),
                testing::Contains(testing::HasSubstr("[Juicing] Authoring error: Carrot is listed twice")));
    // Three records leave two items. The checks below show that the refused one takes up nothing:
    // no child under the filling parent, no button and no bar, so the beet moves up to second
    // place.
    ASSERT_EQ(Machine()->CountJuiceItems(), 2);
    std::vector<JuiceItemType> types;
    for (const auto& [type, item] : Machine()->JuiceItems()) types.push_back(type);
    EXPECT_EQ(types, (std::vector<JuiceItemType>{JuiceItemType::Carrot, JuiceItemType::Beet}));
    // The two carrot records differ in grinding time, 3 and 9, which tells whether the later one
    // was dropped or replaced the first.
    EXPECT_FLOAT_EQ(Item(JuiceItemType::Carrot)->GrindingTime(), 3.0f) << "the first record is kept";
    EXPECT_EQ(Machine()->_fillingParent->ChildCount(), 2u);
    EXPECT_EQ(mode->_rightButton->JuiceItemType(), JuiceItemType::Beet);
    EXPECT_EQ(Bar(1)->Item(), Item(JuiceItemType::Beet));
    ASSERT_TRUE(modePlayer->PlayToWin(30));
    ASSERT_TRUE(player->WaitUntil([&] { return Won(); }, 2));
}

TEST_F(JuicingFlow, AnOverflowAfterASkipIsNoDefeat) {
    UseOptions({Option({{"Juicing/Carrot", 1.5f, 0.9f}})});
    ASSERT_TRUE(Load(0));
    ASSERT_TRUE(modePlayer->WaitUntilSettled());
    ASSERT_TRUE(modePlayer->Press());
    // The skip has to come while the carrot is being ground, so that the held press goes on
    // filling the glass after the level has ended.
    ASSERT_TRUE(player->WaitUntil([&] { return Item(JuiceItemType::Carrot)->IsProgressStarted(); }, 2));
    auto skip = mode->SkipLevel();
    EXPECT_TRUE(mode->IsCompleted());
    ASSERT_TRUE(player->WaitUntil([&] { return Machine()->GlassIsFull(); }, 5));
    player->Wait(0.2);
    modePlayer->Release();
    // The glass did fill, yet no defeat is reported. The skip is not counted as a completion by
    // the session either, although the mode itself says it is completed.
    EXPECT_EQ(session.DefeatCount(), 0);
    EXPECT_EQ(session.CompletedCount(), 0);
}

}  // namespace
