// The settings popup's vibration switch shows the stored state: the knob at the right, green, when
// on; at the left, grey, when off.
#include <gtest/gtest.h>

#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "shell/save/settings.h"
#include "shell/views/game_views_world.h"
#include "shell/views/popups/settings_popup.h"
#include "ui/controls/base_button.h"

using GameViewsTest::GameViewsWorld;
using Vorlane::UI::BasePopup;
using Vorlane::UI::ViewState;

namespace {

// Whether the switch's look has its white knob at the right end.
bool KnobAtTheRight(const Engine::SpriteRenderer* look) {
    auto texture = look->GetSprite()->GetTexture();
    int y = texture->Height() / 2;
    Engine::Color right = texture->GetPixel(texture->Width() - texture->Height() / 2, y);
    Engine::Color left = texture->GetPixel(texture->Height() / 2, y);
    return right.r > 0.95f && right.g > 0.95f && right.b > 0.95f && !(left.r > 0.95f && left.b > 0.95f);
}

TEST(SettingsPopupSwitchTest, TheSwitchShowsTheStoredStateAndFollowsEachToggle) {
    GameViewsWorld w;
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        Tablewise::Settings::SetIsVibrationOn(stored);
        auto* popup = w.OpenPopup<SettingsPopup>();
        ASSERT_NE(popup, nullptr);
        Engine::Transform* part = popup->GetTransform()->Find("Container/HapticCheckBox/Switch");
        ASSERT_NE(part, nullptr);
        auto* look = part->GetGameObject()->GetComponent<Engine::SpriteRenderer>();
        EXPECT_EQ(KnobAtTheRight(look), stored);

        popup->HapticCheckBox()->OnClick();
        EXPECT_EQ(Tablewise::Settings::IsVibrationOn(), !stored);
        EXPECT_EQ(KnobAtTheRight(look), !stored);
        popup->HapticCheckBox()->OnClick();
        EXPECT_EQ(KnobAtTheRight(look), stored);
        popup->Close();
        ASSERT_TRUE(w.world.RunUntil([&] { return popup->GetViewState() == ViewState::Closed; }, 200));
    }
}

}  // namespace
