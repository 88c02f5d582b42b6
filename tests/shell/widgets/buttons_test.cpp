// The game's buttons and press receivers, called the way the input pipeline calls them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/testing/test_world.h"
#include "shell/widgets/buttons.h"
#include "shell/widgets/input_areas.h"
#include "ui/input/input_manager.h"
#include "ui/ui_cameras.h"

using ::testing::ElementsAre;

namespace {

// Drives the button widgets mostly by calling their pointer handlers directly, then reads the
// outcome from transforms, renderers, colliders and a trace of raised events. Timed moves advance
// as the test world runs, so a check straight after a call sees what changed at once, and a check
// after some simulated seconds sees the animation. Button3D gets a shared fixture, plus one test
// that sends a scripted press through the input manager, a camera and a collider. The world is
// created before any game object in each test.
Vorlane::UI::InputPoint Point() {
    return {};
}

std::shared_ptr<Engine::Sprite> MakeSprite(const std::string& name) {
    auto texture = std::make_shared<Engine::Texture2D>(4, 4);
    auto sprite = Engine::Sprite::Create(texture, {0, 0, 4, 4}, {0.5f, 0.5f}, 100);
    sprite->SetName(name);
    return sprite;
}

void ExpectVec(Engine::Vector3 actual, Engine::Vector3 expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

TEST(ButtonTest, PressShrinksAndReleaseRestoresTheExactRecordedScale) {
    struct Case {
        bool withContainer;
        Engine::Vector3 scale;
        Engine::Vector3 content;
    };
    // The first case shrinks 0.37, 1.3, 2 to 0.27, 1.2, 2; the second shrinks 0.7, 0.45, 3 to 0.5,
    // 0.4, 2.5. Adding the amount back in floating point need not give the starting number, so
    // release has to put back a stored copy.
    for (const Case& c : {Case{false, {0.37f, 1.3f, 2.0f}, {0.1f, 0.1f, 0.0f}},
                          Case{true, {0.7f, 0.45f, 3.0f}, {0.2f, 0.05f, 0.5f}}}) {
        SCOPED_TRACE(c.withContainer ? "container" : "own transform");
        Engine::Testing::TestWorld world;
        auto* go = Engine::GameObject::Create("button");
        Engine::Transform* shrinking = go->GetTransform();
        if (c.withContainer)
            shrinking = Engine::GameObject::Create("content", go->GetTransform())->GetTransform();
        // Set before the button is added, so this is the scale it records whether it does so on
        // creation or on the press.
        shrinking->SetLocalScale(c.scale);
        Tablewise::Button* button =
            go->AddComponent<Tablewise::Button>(c.withContainer ? shrinking : nullptr, c.content);
        EXPECT_EQ(button->Container(), shrinking);

        button->OnDown(Point());
        ExpectVec(shrinking->LocalScale(), c.scale - c.content);
        if (c.withContainer) ExpectVec(go->GetTransform()->LocalScale(), {1, 1, 1});
        button->OnHold(Point());
        ExpectVec(shrinking->LocalScale(), c.scale - c.content);
        button->OnRelease(Point());
        EXPECT_EQ(shrinking->LocalScale(), c.scale);  // the very value, not a sum that rounds

        // Destroyed while held, a container that lives on gets its scale back too.
        if (c.withContainer) {
            // Detached first, so destroying the button's object does not take the container with
            // it and its scale can still be read.
            shrinking->SetParent(nullptr);
            button->OnDown(Point());
            Engine::DestroyImmediate(go);
            EXPECT_EQ(shrinking->LocalScale(), c.scale);
        }
    }
}

// The button rests at local y = -0.05 when up and at y = 0 when down, so sinking shows as a
// growing number. Both callbacks write into one trace, which therefore records their order.
class Button3DTest : public ::testing::Test {
protected:
    Button3DTest() {
        go = Engine::GameObject::Create("push");
        // Height 0.3 is neither resting height, so a later -0.05 has to come from the button,
        // while x = 1 and z = 2 must come through unchanged.
        go->GetTransform()->SetLocalPosition({1, 0.3f, 2});
        collider = go->AddComponent<Engine::BoxCollider>();
        button = go->AddComponent<Tablewise::Button3D>();
        button->Down += [this] { trace.push_back("Down"); };
        button->Release += [this] { trace.push_back("Release"); };
    }
    float Y() const { return go->GetTransform()->LocalPosition().y; }

    Engine::Testing::TestWorld world;
    Engine::GameObject* go = nullptr;
    Engine::BoxCollider* collider = nullptr;
    Tablewise::Button3D* button = nullptr;
    std::vector<std::string> trace;
};

TEST_F(Button3DTest, EnablingPutsItUpAndDisablingDown) {
    EXPECT_FLOAT_EQ(Y(), -0.05f);
    // No frame runs in this test, so enabling and disabling have to place the button within the
    // call itself.
    button->SetEnabled(false);
    EXPECT_FLOAT_EQ(Y(), 0.0f);
    button->SetEnabled(true);
    EXPECT_FLOAT_EQ(Y(), -0.05f);
    EXPECT_FLOAT_EQ(go->GetTransform()->LocalPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(go->GetTransform()->LocalPosition().z, 2.0f);
}

TEST_F(Button3DTest, SetActiveSwitchesTheColliderAtOnceAndMovesInItsTime) {
    EXPECT_EQ(button->Collider(), collider);
    button->SetActive(false, true);
    EXPECT_FALSE(collider->Enabled());
    EXPECT_FLOAT_EQ(Y(), -0.05f);
    // The move must still be between its ends after 0.1 s and finished after 0.17 s, which bounds
    // its length without fixing it exactly.
    world.RunSeconds(0.1);
    EXPECT_GT(Y(), -0.05f);
    EXPECT_LT(Y(), 0.0f);
    world.RunSeconds(0.07);
    EXPECT_FLOAT_EQ(Y(), 0.0f);

    button->SetActive(true, false);
    EXPECT_TRUE(collider->Enabled());
    EXPECT_FLOAT_EQ(Y(), -0.05f);
    // A later animated move replaces one under way.
    button->SetActive(false, true);
    // At 0.05 s the lowering is still under way. The 0.2 s that follow outlast both moves, so
    // ending at -0.05 shows that the replaced one no longer writes the height.
    world.RunSeconds(0.05);
    button->SetActive(true, true);
    world.RunSeconds(0.2);
    EXPECT_FLOAT_EQ(Y(), -0.05f);
}

TEST_F(Button3DTest, PressSinksInATenthAndReleaseRaises) {
    button->OnDown(Point());
    world.RunSeconds(0.12);
    EXPECT_FLOAT_EQ(Y(), 0.0f);
    button->OnHold(Point());
    button->OnRelease(Point());
    world.RunSeconds(0.05);
    EXPECT_LT(Y(), 0.0f);
    EXPECT_GT(Y(), -0.05f);
    world.RunSeconds(0.07);
    EXPECT_FLOAT_EQ(Y(), -0.05f);
    EXPECT_THAT(trace, ElementsAre("Down", "Release"));
}

TEST_F(Button3DTest, ADisabledButtonRaisesItsEventsWithoutMoving) {
    button->SetEnabled(false);
    button->OnDown(Point());
    world.RunSeconds(0.2);
    EXPECT_FLOAT_EQ(Y(), 0.0f);
    // The button already lies at 0, so a press could not show a move; the release is the telling
    // step, since a rise would end at -0.05.
    button->OnRelease(Point());
    world.RunSeconds(0.2);
    EXPECT_FLOAT_EQ(Y(), 0.0f);
    EXPECT_THAT(trace, ElementsAre("Down", "Release"));
}

TEST_F(Button3DTest, DestructionStopsTheMove) {
    button->OnDown(Point());
    world.RunSeconds(0.12);
    button->OnRelease(Point());  // rising again
    world.RunSeconds(0.03);
    // Destroying the component alone leaves the object alive, so Y() can still be read. A rise
    // left running would have reached -0.05 within the 0.2 s.
    Engine::DestroyImmediate(button);  // its disable puts it down
    world.RunSeconds(0.2);
    EXPECT_FLOAT_EQ(Y(), 0.0f);  // and the rise never went on
}

TEST(Button3DPipelineTest, ThePipelineReachesItThroughItsColliderUntilItIsMadeInactive) {
    Engine::Testing::TestWorld world;
    Vorlane::UI::InputManager::AfterSceneLoad();
    UiTest::TestCamera camera = UiTest::MakeCamera("game", 8, 0, UiTest::Bit(8));
    camera.ui->SetRaycastType(Vorlane::UI::RaycastType::Physics3D);
    auto* go = Engine::GameObject::Create("push");
    go->SetLayer(8);
    go->AddComponent<Engine::BoxCollider>()->SetSize({1, 1, 1});
    auto* button = go->AddComponent<Tablewise::Button3D>();
    std::vector<std::string> trace;
    button->Down += [&] { trace.push_back("Down"); };
    button->Release += [&] { trace.push_back("Release"); };
    button->Click += [&] { trace.push_back("Click"); };
    const Engine::Vector2 over{540, 1170};  // world (0, 0) under the orthographic UI camera
    Engine::Input::Script().PressAt(1, over);
    Engine::Input::Script().ReleaseAt(4, over);
    world.RunFrames(5);
    EXPECT_THAT(trace, ElementsAre("Down", "Release", "Click"));

    trace.clear();
    button->SetActive(false, false);  // its collider off: not hit at all
    // Frame numbers go on from the same count as before: the first five frames covered 1 and 4,
    // and the next five cover 7 and 9.
    Engine::Input::Script().PressAt(7, over);
    Engine::Input::Script().ReleaseAt(9, over);
    world.RunFrames(5);
    EXPECT_TRUE(trace.empty());
}

TEST(PressButtonTest, SwapsTheSpriteAndShiftsItWhileHeld) {
    Engine::Testing::TestWorld world;
    auto* go = Engine::GameObject::Create("press");
    auto* image = Engine::GameObject::Create("image", go->GetTransform());
    image->GetTransform()->SetLocalPosition({0.5f, 1, 0});
    auto* renderer = image->AddComponent<Engine::SpriteRenderer>();
    auto pressed = MakeSprite("pressed"), up = MakeSprite("up");
    renderer->SetSprite(up);
    // The pressed sprite comes before the released one, and both have the same type, so swapping
    // them would still compile. The shift applies to the renderer's object: 1 - 0.1 gives the 0.9
    // checked below.
    auto* button =
        go->AddComponent<Tablewise::PressButton>(renderer, pressed, up, Engine::Vector3(0, -0.1f, 0));
    button->OnDown(Point());
    EXPECT_EQ(renderer->GetSprite(), pressed);
    ExpectVec(image->GetTransform()->LocalPosition(), {0.5f, 0.9f, 0});
    button->OnRelease(Point());
    EXPECT_EQ(renderer->GetSprite(), up);
    EXPECT_EQ(image->GetTransform()->LocalPosition(), Engine::Vector3(0.5f, 1, 0));
}

TEST(SpriteReplaceCheckBoxTest, EveryChangeShowsItsSprite) {
    Engine::Testing::TestWorld world;
    auto* go = Engine::GameObject::Create("check");
    auto* renderer = go->AddComponent<Engine::SpriteRenderer>();
    auto on = MakeSprite("on"), off = MakeSprite("off");
    auto* box = go->AddComponent<Tablewise::SpriteReplaceCheckBox>(renderer, on, off, false);
    box->OnClick();
    EXPECT_EQ(renderer->GetSprite(), on);
    box->OnClick();
    EXPECT_EQ(renderer->GetSprite(), off);
    box->SetValue(true);
    EXPECT_EQ(renderer->GetSprite(), on);
}

TEST(TapAreaTest, RaisesDownPressedEveryHoldFrameAndUp) {
    Engine::Testing::TestWorld world;
    auto* area = Engine::GameObject::Create("area")->AddComponent<Tablewise::TapArea>();
    std::vector<std::string> trace;
    area->Down += [&](Vorlane::UI::InputPoint p) { trace.push_back("Down" + std::to_string(p.Frame)); };
    area->Pressed += [&](Vorlane::UI::InputPoint p) { trace.push_back("Pressed" + std::to_string(p.Frame)); };
    area->Up += [&](Vorlane::UI::InputPoint p) { trace.push_back("Up" + std::to_string(p.Frame)); };
    // The frame number is carried in the traced text, which shows that each event passes on the
    // point its handler was given; frame 3 serves both the last hold and the release.
    Vorlane::UI::InputPoint p;
    p.Frame = 1;
    area->OnDown(p);
    p.Frame = 2;
    area->OnHold(p);
    p.Frame = 3;
    area->OnHold(p);
    area->OnRelease(p);
    EXPECT_THAT(trace, ElementsAre("Down1", "Pressed2", "Pressed3", "Up3"));
}

TEST(MochiInputHandlerTest, TheColliderFollowsTheComponentAndPressingFollowsDownAndUp) {
    Engine::Testing::TestWorld world;
    auto* go = Engine::GameObject::Create("mochi");
    auto* collider = go->AddComponent<Engine::BoxCollider>();
    auto* handler = go->AddComponent<Tablewise::Mochi::InputHandler>();
    std::vector<std::string> trace;
    handler->Click += [&] { trace.push_back("Click"); };
    // Reading IsPressing() inside the callbacks pins the order: the flag is set before Down is
    // raised and cleared before Up is raised.
    handler->Down +=
        [&](Vorlane::UI::InputPoint) { trace.push_back(handler->IsPressing() ? "Down+" : "Down-"); };
    handler->Up += [&](Vorlane::UI::InputPoint) { trace.push_back(handler->IsPressing() ? "Up+" : "Up-"); };

    handler->SetEnabled(false);
    EXPECT_FALSE(collider->Enabled());
    handler->SetEnabled(true);
    EXPECT_TRUE(collider->Enabled());

    handler->OnDown(Point());
    EXPECT_TRUE(handler->IsPressing());
    handler->OnUp(Point());
    handler->OnClick();
    EXPECT_FALSE(handler->IsPressing());
    EXPECT_THAT(trace, ElementsAre("Down+", "Up-", "Click"));
}

}  // namespace
