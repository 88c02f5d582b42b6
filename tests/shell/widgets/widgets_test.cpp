/*
 * Runs the text, scale and size tweens, the layer helper and the player panel in a test world, and
 * checks the state they leave behind. The base fixture installs text data with a fake font before
 * each test, and the texts are then built with that font. Time moves when a test runs frames, so a
 * check made before the next frame sees what a call did at once. The panel tests change a static
 * customer count that panels listen to. That count outlives a test, so the tests that compare
 * numbers set it before they make a panel.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/fake_font.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/testing/test_world.h"
#include "engine/tween/tween.h"
#include "shell/save/player_controller.h"
#include "shell/widgets/animation_extensions.h"
#include "shell/widgets/layer_extensions.h"
#include "shell/widgets/player_panel.h"
#include "shell/widgets/text_extensions.h"
#include "ui/text/text.h"

namespace {

// The tolerance is one step of an 8-bit channel, as text colours pass through Color32: an alpha of
// 0.5 can come back as 128 / 255, about 0.502.
void ExpectColor(Engine::Color actual, Engine::Color expected, float tolerance = 1.0f / 255.0f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = Engine::FakeFont::Create(10, 12, 8);
        auto data = std::make_shared<Vorlane::UI::TextData>();
        data->Fonts.push_back(font);
        Vorlane::UI::TextData::SetInstance(data);
    }

    // Needs the font and text data from SetUp. Each call creates a new object for its text, so a
    // test may destroy that object without touching other texts.
    Vorlane::UI::Text* MakeText(std::string value, Engine::Color color = Engine::Color::White()) {
        Vorlane::UI::TextSettings s;
        s.text = std::move(value);
        s.font = font;
        s.quality = 10;
        s.boundary = {10, 10};
        s.color = Engine::Color32::From(color);
        return Engine::GameObject::Create("Label")->AddComponent<Vorlane::UI::Text>(std::move(s));
    }

    Engine::Testing::TestWorld world;
    std::shared_ptr<Engine::FakeFont> font;
};

TEST_F(WidgetsTest, FadeChangesOnlyTheAlphaOfTheColourItWasMadeWith) {
    Vorlane::UI::Text* text = MakeText("Day 1", Engine::Color::Red());
    Engine::Tween fade = AnimationExtensions::DOFade(text, 0.0f, 0.3f);
    world.RunSeconds(0.15);
    EXPECT_GT(text->Color().a, 0.0f);
    EXPECT_LT(text->Color().a, 1.0f);
    // Another colour set meanwhile is overwritten by the next step.
    text->SetColor(Engine::Color(0, 0, 1, 1));
    world.RunSeconds(0.2);
    EXPECT_FALSE(fade.IsActive());
    // Red with no alpha, although the text was blue a moment ago: the fade writes the colour it
    // took at its start along with each new alpha. Reading the current colour at each step would
    // end in blue.
    ExpectColor(text->Color(), Engine::Color(1, 0, 0, 0));
}

TEST_F(WidgetsTest, ColourAndAlphaOfTexts) {
    Vorlane::UI::Text* text = MakeText("12", Engine::Color(1, 1, 1, 1));
    Vorlane::UI::TextExtensions::SetAlpha(text, 0.5f);
    ExpectColor(text->Color(), Engine::Color(1, 1, 1, 0.5f));
    AnimationExtensions::DOColor(text, Engine::Color(0, 0.5f, 1, 1), 0.2f);
    world.RunSeconds(0.25);
    ExpectColor(text->Color(), Engine::Color(0, 0.5f, 1, 1));
}

TEST_F(WidgetsTest, TextTweensDieWithTheirTarget) {
    Vorlane::UI::Text* text = MakeText("x", Engine::Color::Red());
    Engine::Tween fade = AnimationExtensions::DOFade(text, 0.0f, 1.0f);
    // The tween is registered under the text itself, so killing by that text finds exactly this
    // one.
    EXPECT_EQ(Engine::Tweens::Kill(text), 1);
    EXPECT_FALSE(fade.IsActive());

    Engine::Tween colour = AnimationExtensions::DOColor(text, Engine::Color::White(), 1.0f);
    world.RunFrame();
    // The tween still has most of its second to run when its text is destroyed. The frames that
    // follow must end it without writing to the dead text.
    Engine::DestroyImmediate(text->GetGameObject());
    world.RunFrames(2);
    EXPECT_FALSE(colour.IsActive());
}

TEST_F(WidgetsTest, ScaleXYKeepsTheZOfTheMoment) {
    Engine::Transform* t = Engine::GameObject::Create("Button")->GetTransform();
    t->SetLocalScale({0.45f, 0.45f, 2.0f});
    Engine::Tween scale = AnimationExtensions::DOScaleXY(t, 1.03f, 0.2f);
    world.RunSeconds(0.1);
    // Changes z in the middle of the tween. A tween that had stored the whole scale at its start
    // would put 2 back, while the check below expects 3.
    t->SetLocalScale({t->LocalScale().x, t->LocalScale().y, 3.0f});
    world.RunSeconds(0.15);
    EXPECT_FALSE(scale.IsActive());
    EXPECT_NEAR(t->LocalScale().x, 1.03f, 1e-5f);
    EXPECT_NEAR(t->LocalScale().y, 1.03f, 1e-5f);
    EXPECT_FLOAT_EQ(t->LocalScale().z, 3.0f);
    // Nothing is left under this target once the tween has finished.
    EXPECT_EQ(Engine::Tweens::Kill(t), 0);
}

TEST_F(WidgetsTest, SpriteSizeTween) {
    auto* renderer = Engine::GameObject::Create("Bar")->AddComponent<Engine::SpriteRenderer>();
    renderer->SetSize({1, 1});
    AnimationExtensions::DOSizeSprite(renderer, {3, 0.5f}, 0.5f);
    world.RunSeconds(0.55);
    EXPECT_NEAR(renderer->Size().x, 3.0f, 1e-5f);
    EXPECT_NEAR(renderer->Size().y, 0.5f, 1e-5f);
}

TEST_F(WidgetsTest, LayerIsSetOnTheWholeHierarchy) {
    auto* root = Engine::GameObject::Create("Root");
    auto* child = Engine::GameObject::Create("Child", root->GetTransform());
    auto* grandchild = Engine::GameObject::Create("Grandchild", child->GetTransform());
    auto* sibling = Engine::GameObject::Create("Sibling", root->GetTransform());
    auto* outside = Engine::GameObject::Create("Outside");
    LayerExtensions::SetLayerRecursive(root, 7);
    // Covers children at both depths and a sibling, so a walk that stopped at the first level or
    // the first child would fail.
    for (auto* go : {root, child, grandchild, sibling}) EXPECT_EQ(go->Layer(), 7) << go->Name();
    EXPECT_EQ(outside->Layer(), 0);
    // A null root is accepted and does nothing.
    EXPECT_NO_THROW(LayerExtensions::SetLayerRecursive(nullptr, 3));
}

class PlayerPanelTest : public WidgetsTest {
protected:
    // Puts the panel on the text's own object, so destroying that object takes both away at once.
    Tablewise::PlayerPanel* MakePanel(Vorlane::UI::Text* text) {
        return text->GetGameObject()->AddComponent<Tablewise::PlayerPanel>(text);
    }
};

TEST_F(PlayerPanelTest, CountsUpInGreenWhilePulsingThenTakesItsColourBack) {
    const Engine::Color own(0.2f, 0.4f, 0.6f, 1.0f);
    Tablewise::PlayerController::SetCountCustomers(120);
    Vorlane::UI::Text* text = MakeText("0", own);
    Tablewise::PlayerPanel* panel = MakePanel(text);
    // A new panel shows the current count straight away, without counting up to it.
    EXPECT_EQ(text->Value(), "120");

    Tablewise::PlayerController::SetCountCustomers(126);
    std::vector<std::string> shown{text->Value()};
    float largestScale = 1;
    int pulses = 0;
    bool growing = false;
    for (int frame = 0; frame < 60; ++frame) {
        world.RunFrame();
        // Notes a text only when it differs from the last one, so the list shows each number in
        // turn however many frames it stayed.
        if (shown.back() != text->Value()) shown.push_back(text->Value());
        const float scale = text->GetTransform()->LocalScale().x;
        // Counts a pulse when the scale rises past 1.2, not on each frame above it, so one pulse
        // that lasts several frames counts once.
        if (scale > 1.2f && !growing) ++pulses;
        growing = scale > 1.2f;
        largestScale = std::max(largestScale, scale);
        // While the count runs, the text keeps the changed colour and the panel's value stays at
        // the old 120. The new value is taken over at the end.
        if (frame < 40) {
            ExpectColor(text->Color(), Tablewise::PlayerPanel::kChangedCustomerColor);
            EXPECT_EQ(panel->CustomerValue(), 120);
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"120", "121", "122", "123", "124", "125", "126"}));
    EXPECT_EQ(pulses, 3);
    // The peak may fall between two frames, hence the wide tolerance.
    EXPECT_NEAR(largestScale, 1.45f, 0.05f);
    ExpectColor(text->Color(), own);
    EXPECT_FLOAT_EQ(text->GetTransform()->LocalScale().x, 1.0f);
    EXPECT_EQ(panel->CustomerValue(), 126);
}

TEST_F(PlayerPanelTest, AChangeDuringTheCountStartsFromTheLastValueAtRest) {
    Tablewise::PlayerController::SetCountCustomers(10);
    Vorlane::UI::Text* text = MakeText("0", Engine::Color::White());
    Tablewise::PlayerPanel* panel = MakePanel(text);
    Tablewise::PlayerController::SetCountCustomers(50);
    world.RunSeconds(0.4);
    EXPECT_NE(text->Value(), "10");
    Tablewise::PlayerController::SetCountCustomers(60);
    // The running count is killed: its pulse undone at once.
    EXPECT_EQ(text->GetTransform()->LocalScale(), Engine::Vector3(1, 1, 1));
    world.RunFrame();
    // The first count never came to rest, so the panel's value was still 10 and the new count runs
    // from 10 to 60. One frame covers only a small part of that.
    EXPECT_LE(std::stoi(text->Value()), 12);  // back near 10, the last count at rest
    world.RunSeconds(1.0);
    EXPECT_EQ(text->Value(), "60");
    EXPECT_EQ(panel->CustomerValue(), 60);
    ExpectColor(text->Color(), Engine::Color::White());
}

TEST_F(PlayerPanelTest, IntermediateCountsRoundHalvesToEven) {
    // A linear count over 0.8 s is exactly half-way after 0.4 s.
    Engine::Tweens::SetDefaultEase(Engine::Ease::Linear);
    struct Case {
        std::int32_t from;
        std::string halfWay;
    };
    // Half-way, the counts are 2.5, 3.5 and -2.5, which go to the even neighbours 2, 4 and -2.
    // Rounding halves away from zero would give 3, 4 and -3.
    for (Case c : {Case{2, "2"}, Case{3, "4"}, Case{-3, "-2"}}) {
        Tablewise::PlayerController::SetCountCustomers(c.from);
        Vorlane::UI::Text* text = MakeText("0");
        MakePanel(text);
        Tablewise::PlayerController::SetCountCustomers(c.from + 1);
        // Two frames of 0.2 s make up the 0.4 s.
        world.RunFrame(0.2, 0.2);
        world.RunFrame(0.2, 0.2);
        EXPECT_EQ(text->Value(), c.halfWay) << c.from << ".5";
        // The panel goes with its text, so it no longer listens when the next case sets its
        // starting count.
        Engine::DestroyImmediate(text->GetGameObject());
    }
}

TEST_F(PlayerPanelTest, ATextGoneBeforeThePanelEndsTheCountQuietly) {
    Tablewise::PlayerController::SetCountCustomers(10);
    Vorlane::UI::Text* text = MakeText("0");
    // Here the panel has an object of its own and so outlives the text it writes to.
    auto* panel = Engine::GameObject::Create("Panel")->AddComponent<Tablewise::PlayerPanel>(text);
    Tablewise::PlayerController::SetCountCustomers(20);
    world.RunSeconds(0.3);
    Engine::DestroyImmediate(text->GetGameObject());
    world.RunSeconds(1.0);
    // The new value is taken over even though the text is gone, so the panel's state does not stay
    // at 10.
    EXPECT_EQ(panel->CustomerValue(), 20);
    // A change that comes when the text is already dead must not throw either, neither at once nor
    // in the frames after it.
    EXPECT_NO_THROW(Tablewise::PlayerController::SetCountCustomers(30));
    world.RunSeconds(1.0);
}

TEST_F(PlayerPanelTest, ADestroyedPanelNoLongerListens) {
    Vorlane::UI::Text* text = MakeText("0");
    MakePanel(text);
    // Exactly one listener also shows that no panel from an earlier test is still subscribed.
    EXPECT_EQ(Tablewise::PlayerController::CustomersChanged.Count(), 1u);
    Engine::DestroyImmediate(text->GetGameObject());
    // The panel has to unsubscribe when it is destroyed; otherwise the static event would call
    // into a dead object on the next change.
    EXPECT_EQ(Tablewise::PlayerController::CustomersChanged.Count(), 0u);
    EXPECT_NO_THROW(Tablewise::PlayerController::SetCountCustomers(5));
    world.RunSeconds(1.0);
}

}  // namespace
