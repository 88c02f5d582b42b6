// The skip button's look follows whether a rewarded video is ready.
#include <gtest/gtest.h>

#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "shell/gameplay/bubble_world.h"
#include "shell/gameplay/skip_button.h"

using ShellTest::BubbleWorld;
using Tablewise::SkipButton;

namespace {
struct SkipWorld : BubbleWorld {
    std::shared_ptr<Engine::Sprite> active = Engine::Sprite::Create(std::make_shared<Engine::Texture2D>(2, 2));
    std::shared_ptr<Engine::Sprite> inactive = Engine::Sprite::Create(std::make_shared<Engine::Texture2D>(2, 2));
    std::shared_ptr<Engine::Sprite> authored = Engine::Sprite::Create(std::make_shared<Engine::Texture2D>(2, 2));
    Engine::SpriteRenderer* renderer = nullptr;

    SkipButton* Make() {
        auto* go = Engine::GameObject::Create("SkipButton");
        renderer = go->AddComponent<Engine::SpriteRenderer>();
        renderer->SetSprite(authored);
        return go->AddComponent<SkipButton>(renderer, active, inactive);
    }
};
}  // namespace

TEST(SkipButtonTest, MadeBeforeTheAdsStartItTurnsActiveOnTheFirstLoadAndInactiveWhenNothingIsLeft) {
    SkipWorld w;
    w.mediation->rewarded.afterFrames = 2;  // as on the phone: the load answers later
    SkipButton* button = w.Make();
    EXPECT_EQ(w.renderer->GetSprite(), w.authored);
    w.InitAds();
    EXPECT_EQ(w.renderer->GetSprite(), w.authored) << "nothing loaded yet";
    w.world.RunFrames(3);
    EXPECT_EQ(w.renderer->GetSprite(), w.active);

    // A video that leaves a loaded one keeps the look; one that leaves none turns it inactive.
    Qez::Core::QezAds::Instance().ShowRewardedVideo([](bool) {}, "SkipLevel");
    w.mediation->rewarded.afterFrames = 0;
    w.FinishVideo(true);  // reloads at once
    EXPECT_EQ(w.renderer->GetSprite(), w.active);
    w.CoolDown();
    w.mediation->rewarded.answer = BubbleWorld::Answer::None;
    Qez::Core::QezAds::Instance().ShowRewardedVideo([](bool) {}, "SkipLevel");
    w.FinishVideo(false);
    EXPECT_EQ(w.renderer->GetSprite(), w.inactive);
    // Every later load turns it active again, also on units made anew.
    w.mediation->LoadRewarded("rewarded-1");
    EXPECT_EQ(w.renderer->GetSprite(), w.active);
    EXPECT_TRUE(button->Enabled()) << "clickable in both looks";
}

TEST(SkipButtonTest, MadeAfterTheAdsStartedItFollowsTheUnitAtOnce) {
    SkipWorld w;
    w.InitAds();  // loads at once, before the button exists
    w.Make();
    EXPECT_EQ(w.renderer->GetSprite(), w.active);
    w.mediation->rewarded.answer = BubbleWorld::Answer::None;
    Qez::Core::QezAds::Instance().ShowRewardedVideo([](bool) {}, "SkipLevel");
    w.FinishVideo(true);
    EXPECT_EQ(w.renderer->GetSprite(), w.inactive);
}
