// Buttons raise ClickOnce, Click and StaticClick in that order; the check box toggles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/test_world.h"
#include "ui/controls/base_button.h"

using namespace Vorlane::UI;
using ::testing::ElementsAre;

namespace {

TEST(BaseButtonTest, EventsInTheirOrderAndClickOnceOnlyOnce) {
    Engine::Testing::TestWorld world;
    auto* button = Engine::GameObject::Create("b")->AddComponent<BaseButton>();
    auto* other = Engine::GameObject::Create("o")->AddComponent<BaseButton>();
    std::vector<std::string> trace;
    button->Click += [&] { trace.push_back("Click"); };
    button->ClickOnce += [&] {
        trace.push_back("Once");
        // Subscribed while ClickOnce runs: dropped with the rest.
        button->ClickOnce += [&] { trace.push_back("Late"); };
    };
    // StaticClick belongs to the class, so this one handler hears the clicks of both buttons and
    // tells them apart by the pointer it is given.
    BaseButton::StaticClick +=
        [&](BaseButton* b) { trace.push_back(b == button ? "Static(b)" : "Static(o)"); };

    // The first click gives Once, Click and Static(b), the second only Click and Static(b). The
    // other button has no handlers of its own, so its click adds just Static(o).
    button->OnClick();
    button->OnClick();
    other->OnClick();
    EXPECT_THAT(trace, ElementsAre("Once", "Click", "Static(b)", "Click", "Static(b)", "Static(o)"));
    EXPECT_TRUE(button->ClickOnce.Empty());
}

TEST(BaseButtonTest, VisibilitySwitchesTheObject) {
    Engine::Testing::TestWorld world;
    auto* button = Engine::GameObject::Create("b")->AddComponent<BaseButton>();
    button->Hide();
    EXPECT_FALSE(button->GetGameObject()->ActiveSelf());
    button->Show();
    EXPECT_TRUE(button->GetGameObject()->ActiveSelf());
    button->SetVisible(false);
    EXPECT_FALSE(button->GetGameObject()->ActiveSelf());
}

// A static event outlives the objects that raise it. The first world is closed in its own block,
// and a handler added there must not be left when the second one is up.
TEST(BaseButtonTest, StaticClickIsClearedWithTheEngine) {
    {
        Engine::Testing::TestWorld world;
        BaseButton::StaticClick += [](BaseButton*) {};
    }
    Engine::Testing::TestWorld world;
    EXPECT_TRUE(BaseButton::StaticClick.Empty());
}

// Changed carries the new value: the click turns true into false, the write repeats false, and the
// second click gives true.
TEST(CheckBoxTest, AClickTogglesAndEveryWriteRaisesChanged) {
    Engine::Testing::TestWorld world;
    auto* box = Engine::GameObject::Create("c")->AddComponent<CheckBox>(true);
    std::vector<bool> changes;
    box->Changed += [&](bool v) { changes.push_back(v); };
    EXPECT_TRUE(box->Value());
    box->OnClick();
    EXPECT_FALSE(box->Value());
    box->SetValue(false);  // the same value still raises
    box->OnClick();
    EXPECT_THAT(changes, ElementsAre(false, false, true));
}

}  // namespace
