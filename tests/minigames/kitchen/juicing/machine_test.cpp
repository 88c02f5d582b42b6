// The juicer through real presses: how the glass fills and mixes its colours, when it overflows, and
// that nothing grinds while a vegetable is still being shown.
#include "engine/render/material.h"
#include "juicing_fixture.h"

using namespace JuicingTesting;
using Tablewise::Juicing::Glass;

namespace {

class JuicingMachine : public JuicingFixture {
protected:
    bool SameColor(Engine::Color a, Engine::Color b, float tolerance = 1e-4f) {
        return std::fabs(a.r - b.r) < tolerance && std::fabs(a.g - b.g) < tolerance &&
               std::fabs(a.b - b.b) < tolerance && std::fabs(a.a - b.a) < tolerance;
    }
};

TEST_F(JuicingMachine, TheFirstFillTakesTheVegetablesColoursAndTheNextMixesTowardsTheSecondVegetable) {
    UseOptions({Option({{"Juicing/Carrot", 4, 0.6f}, {"Juicing/Cucumber", 4, 0.6f}})});
    ASSERT_TRUE(Load(0));
    ASSERT_TRUE(modePlayer->WaitUntilSettled());
    JuiceItem* carrot = Item(JuiceItemType::Carrot);
    JuiceItem* cucumber = Item(JuiceItemType::Cucumber);
    EXPECT_NEAR(Glass()->FillPercentage(), 0, 1e-6);

    // Carrot alone: the liquid has the carrot's colours from the first moment and keeps them.
    ASSERT_TRUE(modePlayer->Press());
    ASSERT_TRUE(player->WaitUntil([&] { return carrot->IsProgressStarted(); }, 2));
    float lengthAtStart =
        Tablewise::Juicing::Design::DistanceKnife / (carrot->MaxFillPointY - carrot->MinFillPointY);
    player->Wait(1.0);
    EXPECT_TRUE(SameColor(LiquidColor(Glass::Color()), carrot->BlendingColor1));
    EXPECT_TRUE(SameColor(LiquidColor(Glass::Color2()), carrot->BlendingColor2));
    EXPECT_TRUE(SameColor(LiquidColor(Glass::CutoffColor()), carrot->EmissionColor));
    modePlayer->Release();
    ASSERT_TRUE(modePlayer->WaitUntilSettled());
    float first = Glass()->FillPercentage();
    // The fill and the grinding run side by side: the glass holds the share of the way to the end.
    EXPECT_GT(first, 0.1f);
    EXPECT_NEAR(first, (carrot->CurrentLength() - lengthAtStart) / (1 - lengthAtStart), 2e-3f);
    EXPECT_FLOAT_EQ(Top(),
                    Glass()->MinLiquidVolume + first * (Glass()->MaxLiquidVolume - Glass()->MinLiquidVolume));

    // Then the cucumber: level and colours move together from where they stood.
    ASSERT_TRUE(modePlayer->Tap(mode->_rightButton));
    ASSERT_TRUE(modePlayer->WaitUntilSettled());
    ASSERT_EQ(Machine()->CurrentItem(), cucumber);
    ASSERT_TRUE(modePlayer->HoldUntil([&] { return cucumber->CurrentProgress() > 0.2f; }, 4));
    ASSERT_TRUE(modePlayer->WaitUntilSettled());
    float second = Glass()->FillPercentage();
    float k = (second - first) / (1 - first);
    ASSERT_GT(k, 0.05f);
    ASSERT_LT(k, 0.95f);
    auto mix = [k](Engine::Color a, Engine::Color b) {
        return Engine::Color{a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k,
                             a.a + (b.a - a.a) * k};
    };
    EXPECT_TRUE(
        SameColor(LiquidColor(Glass::Color()), mix(carrot->BlendingColor1, cucumber->BlendingColor1), 2e-3f));
    EXPECT_TRUE(SameColor(LiquidColor(Glass::Color2()), mix(carrot->BlendingColor2, cucumber->BlendingColor2),
                          2e-3f));
    EXPECT_TRUE(SameColor(LiquidColor(Glass::CutoffColor()),
                          mix(carrot->EmissionColor, cucumber->EmissionColor), 2e-3f));
    EXPECT_FLOAT_EQ(Glass()->GlassMaterial()->GetFloat(Glass::Speed()), Glass::WaveSpeed);
}

// Released just before the vegetable's end the glass stays below the mark; held to the end it is full
// in that very frame, overflows down its outside and loses the level once.
TEST_F(JuicingMachine, TheGlassIsFullExactlyWhenTheVegetableIsGroundToItsEnd) {
    // A share past what the knife can reach: the level cannot be won on the way.
    UseOptions({Option({{"Juicing/Carrot", 2, 0.95f}})});
    ASSERT_TRUE(Load(0));
    ASSERT_TRUE(modePlayer->WaitUntilSettled());
    JuiceItem* carrot = Item(JuiceItemType::Carrot);
    int glassFull = 0;
    Machine()->GlassFull += [&] { ++glassFull; };

    ASSERT_TRUE(modePlayer->HoldUntil([&] { return carrot->CurrentLength() > 0.95f; }, 4));
    ASSERT_TRUE(modePlayer->WaitUntilSettled());
    EXPECT_FALSE(Machine()->GlassIsFull());
    EXPECT_LT(Glass()->FillPercentage(), 1.0f);
    EXPECT_GT(Glass()->FillPercentage(), 0.9f);
    EXPECT_EQ(glassFull, 0);
    EXPECT_FALSE(Lost());

    Engine::Material* pouring = Glass()->PouringMaterial();
    EXPECT_FLOAT_EQ(pouring->GetFloat(Glass::BottomMask()), 1.0f);
    ASSERT_TRUE(modePlayer->Press());
    float fillBefore = 0, lengthBefore = 0;
    while (!Machine()->GlassIsFull() && player->Elapsed() < 30) {
        fillBefore = Glass()->FillPercentage();
        lengthBefore = carrot->CurrentLength();
        player->Frame();
    }
    ASSERT_TRUE(Machine()->GlassIsFull());
    EXPECT_LT(fillBefore, 1.0f);
    // Full in the frame the grinding runs out, and not before (the overflow stops the grinding there).
    EXPECT_GT(lengthBefore, 0.99f);
    EXPECT_GE(carrot->CurrentLength(), lengthBefore);
    EXPECT_GE(Glass()->FillPercentage(), 1.0f);
    EXPECT_EQ(glassFull, 1);
    EXPECT_EQ(session.DefeatCount(), 1);
    EXPECT_FALSE(Machine()->IsShaking());

    player->Wait(0.4);  // the overflow runs down the glass in 0.35 s
    EXPECT_FLOAT_EQ(pouring->GetFloat(Glass::BottomMask()), 0.0f);
    EXPECT_TRUE(SameColor(pouring->GetColor(Glass::Color()), LiquidColor(Glass::Color())));
    modePlayer->Release();
    player->Wait(1.5);
    EXPECT_NEAR(carrot->GetTransform()->LocalPosition().y, carrot->InitPositionY, 1e-4f)
        << "hidden over its HideTime";
    EXPECT_EQ(session.DefeatCount(), 1);
    EXPECT_EQ(session.CompletedCount(), 0);
}

// Switching back to the vegetable shown before, while the other one is still on its way: the hold
// that follows must not grind the vegetable from wherever its showing has got to.
TEST_F(JuicingMachine, PressingAgainDuringAShowGrindsNothingUntilTheShowHasEnded) {
    UseOptions({Option({{"Juicing/Carrot", 4, 0.6f}, {"Juicing/Cucumber", 4, 0.6f}})});
    ASSERT_TRUE(Load(0));
    ASSERT_TRUE(modePlayer->WaitUntilSettled());
    JuiceItem* carrot = Item(JuiceItemType::Carrot);
    ASSERT_TRUE(modePlayer->HoldUntil([&] { return carrot->CurrentProgress() > 0.2f; }, 4));
    ASSERT_TRUE(modePlayer->WaitUntilSettled());
    float length = carrot->CurrentLength();
    float progress = carrot->CurrentProgress();
    float fill = Glass()->FillPercentage();

    ASSERT_TRUE(modePlayer->Tap(mode->_rightButton));  // the cucumber comes
    player->Wait(0.3);
    ASSERT_TRUE(modePlayer->Tap(mode->_leftButton));  // and the carrot again, mid-show
    ASSERT_EQ(Machine()->CurrentItem(), carrot);
    ASSERT_TRUE(carrot->IsMoving());
    EXPECT_FALSE(Machine()->SelectedType().has_value());
    ASSERT_TRUE(modePlayer->Press());
    bool ground = false;
    while (carrot->IsMoving() && player->Elapsed() < 30) {
        player->Frame();
        ground |= Machine()->IsShaking() || Glass()->FillingSequence().IsActive();
    }
    EXPECT_FALSE(ground) << "grinding started while the carrot was still being shown";
    EXPECT_FLOAT_EQ(carrot->CurrentLength(), length);
    EXPECT_FLOAT_EQ(Glass()->FillPercentage(), fill);
    EXPECT_TRUE(Machine()->SelectedType() == JuiceItemType::Carrot);
    modePlayer->Release();
    ASSERT_TRUE(modePlayer->WaitUntilSettled());

    // Shown again, it waits lifted over its ground place and goes on from its own progress.
    const float travel = carrot->MaxFillPointY - carrot->MinFillPointY;
    EXPECT_NEAR(carrot->GetTransform()->LocalPosition().y, carrot->DistanceKnife - length * travel, 1e-4f);
    ASSERT_TRUE(modePlayer->Press());
    float firstReported = NAN;
    carrot->Crushed += [&](float p) {
        if (std::isnan(firstReported)) firstReported = p;
    };
    ASSERT_TRUE(player->WaitUntil([&] { return !std::isnan(firstReported); }, 2));
    EXPECT_NEAR(firstReported, progress, 0.02f);
    EXPECT_GE(firstReported, progress);
    modePlayer->Release();
}

}  // namespace
