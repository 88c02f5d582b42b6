// The toggle: taps flip it, a drag of the knob across the centre sets that side, a drag that ends on
// the same side snaps back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "ui/controls/pointer_fixture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "ui/controls/toggle.h"
#include "ui/controls/toolkit_sprites.h"

using namespace Vorlane::UI;
using namespace UiTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

std::shared_ptr<Engine::Sprite> Named(const char* name) {
    auto sprite = Engine::Sprite::Create(Engine::Texture2D::Create(8, 8));
    sprite->SetName(name);
    return sprite;
}

// A toggle 2 wide at the origin whose knob is 0.5 wide: the knob's borders are at -0.75 and 0.75.
struct ToggleRig : PointerFixture {
    ToggleRig() {
        Object("toggle", {0, 0, 0}, {2, 1}, [&](Engine::GameObject* go) {
            toggle = go->AddComponent<Toggle>(false);
            auto* knobObject = Engine::GameObject::Create("knob", go->GetTransform());
            knobObject->AddComponent<Engine::SpriteRenderer>();
            sprite = knobObject->AddComponent<SwitchableSprite>(
                std::vector<std::shared_ptr<Engine::Sprite>>{Named("on"), Named("off")});
            knob = knobObject->AddComponent<ToggleIndicator>("on", "off", 0.5f);
            toggle->Indicator = knob;
        });
        toggle->SetValue(false);
        toggle->Changed += [this](bool v) { changes.push_back(v); };
    }
    float KnobX() const { return knob->LocalPosition().x; }
    // Down at `from`, one hold there, one hold at `to`, release.
    void Drag(Engine::Vector2 from, Engine::Vector2 to) {
        Press(from);
        Move(from);
        Move(to);
        Move(to);
        Release();
    }

    Toggle* toggle = nullptr;
    ToggleIndicator* knob = nullptr;
    SwitchableSprite* sprite = nullptr;
    std::vector<bool> changes;
};

TEST(ToggleTest, BordersComeFromTheColliderAndTheKnob) {
    ToggleRig rig;
    EXPECT_FLOAT_EQ(rig.toggle->LeftBorder(), -0.75f);
    EXPECT_FLOAT_EQ(rig.toggle->RightBorder(), 0.75f);
    EXPECT_FLOAT_EQ(rig.KnobX(), -0.75f);
    EXPECT_EQ(rig.sprite->SpriteName(), "off");
}

TEST(ToggleTest, ATapFlipsAndMovesTheKnob) {
    ToggleRig rig;
    rig.Tap({0.2f, 0});
    EXPECT_TRUE(rig.toggle->Value());
    EXPECT_FLOAT_EQ(rig.KnobX(), 0.75f);
    EXPECT_EQ(rig.sprite->SpriteName(), "on");
    rig.Tap({-0.3f, 0});
    EXPECT_FALSE(rig.toggle->Value());
    EXPECT_THAT(rig.changes, ElementsAre(true, false));
}

TEST(ToggleTest, DraggingTheKnobAcrossTheCentreSetsThatSide) {
    ToggleRig rig;
    rig.Press({-0.75f, 0});
    rig.Move({-0.75f, 0});
    rig.Move({0.25f, 0});
    EXPECT_FLOAT_EQ(rig.KnobX(), 0.25f);  // follows the finger
    rig.Move({3, 0});
    EXPECT_FLOAT_EQ(rig.KnobX(), 0.75f);  // held at the border
    rig.Release();
    EXPECT_TRUE(rig.toggle->Value());
    EXPECT_THAT(rig.changes, ElementsAre(true));

    rig.Drag({0.5f, 0}, {-0.5f, 0});
    EXPECT_FALSE(rig.toggle->Value());
    EXPECT_FLOAT_EQ(rig.KnobX(), -0.75f);
    EXPECT_THAT(rig.changes, ElementsAre(true, false));
}

TEST(ToggleTest, ADragEndingOnTheSameSideSnapsBackAndATapStillFlips) {
    ToggleRig rig;
    rig.Drag({-0.9f, 0}, {-0.2f, 0});  // 0.7 to the right, still left of the centre
    EXPECT_FALSE(rig.toggle->Value());
    EXPECT_FLOAT_EQ(rig.KnobX(), -0.75f);
    EXPECT_THAT(rig.changes, IsEmpty());  // snapping back writes no value

    rig.Tap({0, 0});
    EXPECT_TRUE(rig.toggle->Value());
    rig.toggle->SetValue(true);  // the same value is still reported
    EXPECT_THAT(rig.changes, ElementsAre(true, true));
}

}  // namespace
