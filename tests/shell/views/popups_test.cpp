// The game's popups from their real templates: the victory popup's completion, the defeat face,
// the settings rewards and vibration switch, the upgrade offer and the debug level chooser.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/skeleton_animation.h"
#include "engine/platform/player_prefs.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "shell/config/game_config.h"
#include "shell/save/player_controller.h"
#include "shell/save/settings.h"
#include "shell/views/blocker_manager.h"
#include "shell/views/game_views_world.h"
#include "shell/views/popups/debug_popup.h"
#include "shell/views/popups/defeat_popup.h"
#include "shell/views/popups/settings_popup.h"
#include "shell/views/popups/upgrade_popup.h"
#include "shell/views/popups/victory_popup.h"
#include "shell/widgets/buttons.h"
#include "ui/controls/base_button.h"
#include "ui/controls/input_field.h"
#include "ui/text/text.h"

using namespace Vorlane::UI;
using GameViewsTest::GameViewsWorld;

namespace {

// Opens each popup with a parameter bag, works its controls and compares the outcome with the
// stored player data, the scripted platform services and the view state. Animations and waits are
// checked by running the world to just before and just after a limit. The popup object outlives a
// closing, so many tests open it a second time to see that actions, pending waits and icons of the
// first opening are gone. The upgrade tests share a world that also scripts the ads and their
// clocks, and the registration test builds a bare world because it files the templates itself.
TEST(VictoryPopupTest, CompletedComesOnceWhenTheActionClipCompletes) {
    GameViewsWorld w;
    int completed = 0;
    auto param =
        std::make_shared<ViewParam>(VictoryPopup::CompletedKey, std::function<void()>([&] { ++completed; }));
    param->Add(VictoryPopup::TaskTextKey, std::string("Serve 3 pancakes!"));
    auto* popup = w.OpenPopup<VictoryPopup>(param);
    // The task text was passed in mixed case and is expected in capitals, so the change of case
    // happens in the popup or its text.
    EXPECT_EQ(popup->GetGameObject()
                  ->GetTransform()
                  ->Find("Container")
                  ->Find("TaskText")
                  ->GetComponent<Text>()
                  ->Value(),
              "SERVE 3 PANCAKES!");
    auto entry = popup->Animation()->GetCurrent(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->AnimationName(), VictoryPopup::ActionAnimation);
    EXPECT_FALSE(entry->Loop());

    // Only the clip's completion tells: held at time scale 0 of the animation, nothing comes.
    popup->Animation()->SetTimeScale(0);
    w.Run(Tablewise::kVictoryActionSeconds + 1);
    EXPECT_EQ(completed, 0);
    popup->Animation()->SetTimeScale(1);
    // The clip made no progress while it was held, so its full length is still ahead: this run
    // stops 0.1 s short of the end, and the next 0.15 s carry it 0.05 s past.
    w.Run(Tablewise::kVictoryActionSeconds - 0.1);
    EXPECT_EQ(completed, 0);
    w.Run(0.15);
    EXPECT_EQ(completed, 1);
    // The clip does not loop, and these further seconds show that its end is not reported a second
    // time.
    w.Run(3);
    EXPECT_EQ(completed, 1);

    // Closing goes back to "init" and forgets the action.
    BasePopup::Close(ViewType::Of<VictoryPopup>());
    // Read right after the close with no frame in between, so the switch of animation belongs to
    // the call and does not wait for the closing transition.
    EXPECT_EQ(popup->Animation()->GetCurrent(0)->AnimationName(), VictoryPopup::InitAnimation);
    ASSERT_TRUE(w.RunUntilClosed(popup));

    // Closed before the clip ends: the action never comes. Without a bag nothing is called either.
    w.OpenPopup<VictoryPopup>(
        std::make_shared<ViewParam>(VictoryPopup::CompletedKey, std::function<void()>([&] { ++completed; })));
    w.Run(0.5);
    BasePopup::Close(ViewType::Of<VictoryPopup>());
    w.Run(Tablewise::kVictoryActionSeconds + 1);
    EXPECT_EQ(completed, 1);
    w.OpenPopup<VictoryPopup>();
    w.Run(Tablewise::kVictoryActionSeconds + 0.2);
    // The count stays at 1 from the first opening; an action kept from the second bag would have
    // made it 2 when this clip ended.
    EXPECT_EQ(completed, 1);
}

TEST(VictoryPopupTest, TheFrameworkActionFormIsReadToo) {
    GameViewsWorld w;
    int completed = 0;
    auto* owner = Engine::GameObject::Create("page");
    // The same key holds a ViewAction with an owner here instead of a plain function, so the popup
    // has to accept either type under it.
    w.OpenPopup<VictoryPopup>(
        std::make_shared<ViewParam>(VictoryPopup::CompletedKey, ViewAction(owner, [&] { ++completed; })));
    w.Run(Tablewise::kVictoryActionSeconds + 0.2);
    EXPECT_EQ(completed, 1);
}

TEST(DefeatPopupTest, TheFaceSwingsFourTimesTowardsThePopupsRotationAndTheButtonGoesBack) {
    GameViewsWorld w;
    auto* popup = BasePopup::Get<DefeatPopup>();
    Engine::Transform* face = popup->Smile();
    EXPECT_EQ(face->LocalScale(), Engine::Vector3(0, 0, 1));
    // The swing aims at the popup's own rotation plus 40 degrees (kept as designed).
    popup->GetTransform()->SetEulerAngles({0, 0, 10});

    BasePopup::Open<DefeatPopup>();
    // Taken right after the request to open, so the times in the rows below count from that
    // request.
    const double start = GameViewsWorld::Now();
    auto at = [&](double seconds) {
        w.world.RunUntil([&] { return GameViewsWorld::Now() >= start + seconds - 1e-9; });
    };
    // Euler angles may come back in the range 0 to 360, so the upper half is mapped to negative
    // values: 359 becomes -1 and still compares as close to 0.
    auto z = [&] {
        float angle = face->LocalEulerAngles().z;
        return angle > 180 ? angle - 360 : angle;
    };
    // The expected times follow from the durations: 0.3 + 0.35 = 0.65 for the first turning point,
    // then 1.0, 1.35 and 1.7. The angle 50 is the popup's 10 degrees plus 40. The row at 2.5 s
    // lies past the last loop and shows that the face has come to rest.
    struct Row {
        double at;
        float scale, angle;
    };
    // Scale up to 0.8 in 0.3 s, then four yoyo loops of 0.35 s: out to 50 degrees and scale 1, and back.
    for (const Row& row : {Row{0.3, 0.8f, 0}, Row{0.65, 1.0f, 50}, Row{1.0, 0.8f, 0}, Row{1.35, 1.0f, 50},
                           Row{1.7, 0.8f, 0}, Row{2.5, 0.8f, 0}}) {
        SCOPED_TRACE(row.at);
        at(row.at);
        EXPECT_NEAR(face->LocalScale().x, row.scale, 0.02f);
        EXPECT_NEAR(z(), row.angle, 1.5f);
    }

    popup->ResetButton()->OnClick();
    ASSERT_TRUE(w.RunUntilClosed(popup));
    // Reopened: the face starts again from nothing at its first rotation.
    BasePopup::Open<DefeatPopup>();
    EXPECT_EQ(face->LocalScale(), Engine::Vector3(0, 0, 1));
    EXPECT_NEAR(z(), 0, 1e-3);
}

// One configured share reward and what it should lead to. The reward of 0 is the edge case: its
// label is hidden from the start, nothing is paid and the stored flag stays 0.
struct SettingsRow {
    std::int32_t shareReward;
    bool labelAtStart;
    std::int32_t paid;
    // Expected value of the stored "LinkShared" entry after the first press.
    int flag;
};

TEST(SettingsPopupTest, TheShareRewardIsPaidOnceAndItsLabelStaysHiddenAfterReopening) {
    for (const SettingsRow& row : {SettingsRow{50, true, 50, 1}, SettingsRow{0, false, 0, 0}}) {
        SCOPED_TRACE(row.shareReward);
        GameViewsWorld w;
        // Set before the popup is opened, so that the labels and the payment can be expected to
        // follow this row's reward.
        Tablewise::GameConfig::Instance().SetSocialData(nlohmann::json{
            {"ShareCustomersReward", row.shareReward},
            {"InstagramCustomersReward", 10}}.dump());
        // A start other than zero shows that the reward is added to the balance: 7 + 50 = 57 in
        // the first row and 7 + 0 = 7 in the second.
        Tablewise::PlayerController::SetCountCustomers(7);
        auto* popup = w.OpenPopup<SettingsPopup>();
        EXPECT_EQ(popup->ShareRewardText()->Visible(), row.labelAtStart);
        EXPECT_EQ(popup->ShareRewardText()->Value(), "+" + std::to_string(row.shareReward) + "<q=Customer>");

        popup->ShareButton()->OnClick();
        // An assertion that stops the test, because the next lines read the first entry and there
        // would be none to read if nothing was shared.
        ASSERT_EQ(w.shareSheet->shared.size(), 1u);
        EXPECT_EQ(w.shareSheet->shared[0].subject, "Tablewise");
        EXPECT_EQ(w.shareSheet->shared[0].text, Tablewise::GameConfig::SocialConfigData()->AndroidShareText);
        EXPECT_EQ(Tablewise::PlayerController::CountCustomers(), 7 + row.paid);
        EXPECT_EQ(Engine::PlayerPrefs::GetInt("LinkShared"), row.flag);
        EXPECT_FALSE(popup->ShareRewardText()->Visible());

        popup->CloseButton()->OnClick();
        ASSERT_TRUE(w.RunUntilClosed(popup));
        w.OpenPopup<SettingsPopup>();
        EXPECT_FALSE(popup->ShareRewardText()->Visible());
        popup->ShareButton()->OnClick();
        // Sharing itself stays possible: the second press reaches the share sheet again, while the
        // balance remains at 57 or 7.
        EXPECT_EQ(w.shareSheet->shared.size(), 2u);
        EXPECT_EQ(Tablewise::PlayerController::CountCustomers(), 7 + row.paid);
    }
}

TEST(SettingsPopupTest, TheSocialPageOpensInTheBrowserAndPaysOnce) {
    GameViewsWorld w;
    auto* popup = w.OpenPopup<SettingsPopup>();
    // The balance is read instead of assumed, so the check below depends only on the difference of
    // 10.
    const std::int32_t before = Tablewise::PlayerController::CountCustomers();
    EXPECT_TRUE(popup->InstagramRewardText()->Visible());
    popup->InstagramButton()->OnClick();
    // The second press must open the page again but leave the balance alone, which is why two
    // addresses and a single payment are expected.
    popup->InstagramButton()->OnClick();
    EXPECT_EQ(w.browser->opened,
              (std::vector<std::string>{Tablewise::kSocialPageUrl, Tablewise::kSocialPageUrl}));
    EXPECT_EQ(Tablewise::PlayerController::CountCustomers(), before + 10);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("InstagramShowed"), 1);
    EXPECT_FALSE(popup->InstagramRewardText()->Visible());
}

TEST(SettingsPopupTest, TheVibrationSwitchIsIgnoredWhileThePopupOpens) {
    GameViewsWorld w;
    Tablewise::Settings::SetIsVibrationOn(true);
    // Opened through the base class so that the test can act while the popup is still in its
    // opening transition.
    BasePopup::Open<SettingsPopup>();
    auto* popup = BasePopup::Get<SettingsPopup>();
    w.world.RunFrames(3);
    ASSERT_EQ(popup->GetViewState(), ViewState::Opening);
    EXPECT_TRUE(popup->HapticCheckBox()->Value());
    // This press flips the check box alone, so from here on the box shows off while the stored
    // setting is still on. The first press after opening brings the two together again at on, and
    // the one after that turns both off.
    popup->HapticCheckBox()->OnClick();
    EXPECT_FALSE(popup->HapticCheckBox()->Value());
    EXPECT_TRUE(Tablewise::Settings::IsVibrationOn());

    ASSERT_TRUE(w.world.RunUntil([&] { return popup->GetViewState() == ViewState::Opened; }, 200));
    popup->HapticCheckBox()->OnClick();  // on again: the setting was never off
    EXPECT_TRUE(Tablewise::Settings::IsVibrationOn());
    popup->HapticCheckBox()->OnClick();
    EXPECT_FALSE(Tablewise::Settings::IsVibrationOn());
}

// ---- The upgrade offer ----------------------------------------------------------------------------

struct UpgradeWorld : GameViewsWorld {
    // Counts the calls of the reward action that Param puts into the bag.
    int rewards = 0;
    // Members are initialised after the base class, so the views of GameViewsWorld are already set
    // up when the popup is asked for here.
    UpgradePopup* popup = BasePopup::Get<UpgradePopup>();

    // The ads facade's clocks: its rewarded cool-down reads UTC milliseconds.
    double unscaled = 100;
    // A plain member, so a test can move the ads clock forward by hand without running any frames.
    std::int64_t utc = 1772366400000;

    // The scripted answer and the clocks are set before the ads are initialised, so that
    // initialisation already works with them. The clock functions hold a pointer to this object,
    // which therefore must stay where it is while the ads can still call them.
    UpgradeWorld() {
        mediation->rewarded.answer = Qez::Platform::ScriptedMediationSdk::Answer::Load;
        Ads().SetClocks([this] { return unscaled; }, [this] { return utc; });
        InitAds();
    }
    // Builds a new bag on each call, so a test can add its own keys without changing the bag of
    // another opening.
    std::shared_ptr<ViewParam> Param() {
        auto param = std::make_shared<ViewParam>(UpgradePopup::RewardActionKey,
                                                 std::function<void()>([this] { ++rewards; }));
        param->Add(UpgradePopup::UpgradedItemIdKey, std::string("knife_2"));
        return param;
    }
    // Reads the button's own switch only and ignores its parents, so the answer stays meaningful
    // after the popup has closed.
    bool CloseShown() { return popup->CloseButton()->GetGameObject()->ActiveSelf(); }
    // Collects the "offer_id" values of the recorded events with the given name, in the order they
    // were recorded. An event without that parameter adds nothing, and a value that is not a
    // string makes std::get throw.
    std::vector<std::string> Offers(const std::string& name) {
        std::vector<std::string> ids;
        for (const auto& e : platform->events)
            if (e.name == name)
                for (const auto& p : e.parameters)
                    if (p.name == "offer_id") ids.push_back(std::get<std::string>(p.value));
        return ids;
    }
};

TEST(UpgradePopupTest, TheCloseButtonShowsAfterItsDelayInRealTimeEvenAtTimeScaleZero) {
    UpgradeWorld w;
    ASSERT_FLOAT_EQ(w.popup->CloseButtonShowDelay(), Tablewise::kUpgradeCloseButtonDelay);
    w.OpenPopup<UpgradePopup>(w.Param());
    EXPECT_FALSE(w.CloseShown());
    EXPECT_EQ(w.Offers("offer_shown"), std::vector<std::string>{"knife_2"});
    // A wait on game time would stand still from here on, so the button can only appear if its
    // delay runs on real time.
    Engine::Time::SetTimeScale(0);
    w.Run(1.9);
    EXPECT_FALSE(w.CloseShown());
    // 1.9 + 0.15 = 2.05 s since the opening, so the delay must end between the two checks.
    w.Run(0.15);
    EXPECT_TRUE(w.CloseShown());
    // The button is already active, but its text is still fully transparent because the fade
    // depends on the stopped game time.
    EXPECT_FLOAT_EQ(w.popup->CloseButtonText()->Color().a, 0.0f);
    // Its text fades in on game time, once the game runs again.
    Engine::Time::SetTimeScale(1);
    w.Run(0.85);
    EXPECT_FLOAT_EQ(w.popup->CloseButtonText()->Color().a, 1.0f);
}

TEST(UpgradePopupTest, ClosingBeforeTheDelayCancelsThePendingShow) {
    UpgradeWorld w;
    w.OpenPopup<UpgradePopup>(w.Param());
    w.Run(1.0);
    BasePopup::Close(ViewType::Of<UpgradePopup>());
    ASSERT_TRUE(w.RunUntilClosed(w.popup));
    // With the 1.0 s before the close this makes more than 2.5 s, so a wait that had not been
    // cancelled would have shown the button on the closed popup by now.
    w.Run(1.5);
    EXPECT_FALSE(w.CloseShown());
    // Opened again: the old wait does not show the button early.
    w.OpenPopup<UpgradePopup>(w.Param());
    w.Run(1.5);
    EXPECT_FALSE(w.CloseShown());
    // 1.5 + 0.6 = 2.1 s since the second opening, so the new wait has run its full length and
    // shows the button.
    w.Run(0.6);
    EXPECT_TRUE(w.CloseShown());
}

TEST(UpgradePopupTest, WithNoVideoReadyTheNoteShowsAndRestsAtTheRewardButtonsLocalY) {
    UpgradeWorld w;
    w.mediation->rewardedReady["rewarded-1"] = false;
    w.OpenPopup<UpgradePopup>(w.Param());
    Text* message = w.popup->Message();
    // The note's parent sits below the middle, so its world and local y differ.
    ASSERT_GT(std::abs(message->GetTransform()->Parent()->Position().y), 0.5f);
    // Read before anything moves; the note must start here, return here, and be put back here when
    // it is cut short.
    const float rest = w.popup->RewardButton()->LocalPosition().y;
    EXPECT_FLOAT_EQ(message->GetTransform()->LocalPosition().y, rest);
    EXPECT_FALSE(message->Visible());

    w.popup->RewardButton()->OnClick();
    // With no video to show, no closing event would follow to take a blocker down, so none may be
    // raised.
    EXPECT_EQ(w.mediation->CallCount("ShowRewarded rewarded-1"), 0);
    EXPECT_EQ(BlockerManager::Current(), nullptr);
    EXPECT_TRUE(message->Visible());
    // The note has two parts: by 0.36 s it has risen from its rest to local y 0 and faded in, and
    // by 0.36 + 0.6 = 0.96 s it is back at rest and transparent.
    w.Run(0.36);
    EXPECT_NEAR(message->GetTransform()->LocalPosition().y, 0.0f, 1e-3);
    EXPECT_NEAR(message->Color().a, 1.0f, 0.01f);
    w.Run(0.6);
    EXPECT_NEAR(message->GetTransform()->LocalPosition().y, rest, 1e-3);
    EXPECT_NEAR(message->Color().a, 0.0f, 0.01f);

    // Halfway through a second note the popup closes: the note is put back at rest, in local y.
    w.popup->RewardButton()->OnClick();
    w.Run(0.2);
    BasePopup::Close(ViewType::Of<UpgradePopup>());
    // Checked without running a frame after the close, so position, visibility and alpha must all
    // be reset within that call, not by letting the note finish.
    EXPECT_FLOAT_EQ(message->GetTransform()->LocalPosition().y, rest);
    EXPECT_FALSE(message->Visible());
    EXPECT_FLOAT_EQ(message->Color().a, 0.0f);
    EXPECT_EQ(w.rewards, 0);
}

TEST(UpgradePopupTest, ARewardedVideoPaysAndClosesAndOneWithoutRewardOnlyTakesTheBlockerDown) {
    UpgradeWorld w;
    w.mediation->rewardedReady["rewarded-1"] = true;
    w.OpenPopup<UpgradePopup>(w.Param());

    // Not rewarded: the popup stays.
    w.popup->RewardButton()->OnClick();
    EXPECT_EQ(w.mediation->CallCount("ShowRewarded rewarded-1"), 1);
    ASSERT_NE(BlockerManager::Current(), nullptr);
    // The video closes without a reward event before it, which is how the scripted SDK tells that
    // nothing was earned.
    w.mediation->RewardedClosed.Raise("rewarded-1");
    EXPECT_EQ(BlockerManager::Current(), nullptr);
    EXPECT_EQ(w.rewards, 0);
    EXPECT_EQ(w.popup->GetViewState(), ViewState::Opened);
    EXPECT_TRUE(w.Offers("offer_claimed").empty());

    // Rewarded, past the SDK's cool-down: paid once, closed, claimed.
    w.utc += 6000;
    // Offered again for the second press, which must lead to a second call to the SDK.
    w.mediation->rewardedReady["rewarded-1"] = true;
    w.popup->RewardButton()->OnClick();
    ASSERT_EQ(w.mediation->CallCount("ShowRewarded rewarded-1"), 2);
    ASSERT_NE(BlockerManager::Current(), nullptr);
    // The reward event comes first and the closing event after it; once both have been raised, the
    // test expects one payment, the blocker gone and the offer claimed.
    w.mediation->RewardedReceivedReward.Raise("rewarded-1");
    w.mediation->RewardedClosed.Raise("rewarded-1");
    EXPECT_EQ(w.rewards, 1);
    EXPECT_EQ(BlockerManager::Current(), nullptr);
    EXPECT_TRUE(w.world.Log().Contains("Ads reward completed"));
    EXPECT_EQ(w.Offers("offer_claimed"), std::vector<std::string>{"knife_2"});
    EXPECT_TRUE(w.RunUntilClosed(w.popup));
}

TEST(UpgradePopupTest, ACustomIconReplacesTheSpriteUntilThePopupCloses) {
    UpgradeWorld w;
    auto sprite = Engine::Sprite::Create(std::make_shared<Engine::Texture2D>(2, 2));
    auto param = w.Param();
    param->Add(UpgradePopup::BaseItemSpriteKey, sprite);
    // The bag carries a builder, not a finished object. The popup calls it with a parent of its
    // choice, and the checks below expect the result under the normal icon.
    param->Add(UpgradePopup::UpgradedItemIconObjKey,
               Engine::Resources::TemplateBuilder([](Engine::Transform* parent) {
                   return Engine::GameObject::Create("GoldenKnife", parent);
               }));
    w.OpenPopup<UpgradePopup>(param);
    EXPECT_EQ(w.popup->BaseItemIcon()->GetSprite(), sprite);
    ASSERT_NE(w.popup->ItemCustomIcon(), nullptr);
    EXPECT_EQ(w.popup->ItemCustomIcon()->GetTransform()->Parent(),
              w.popup->UpgradedItemIcon()->GetTransform());
    // The normal icon's renderer is off while the custom one stands in for it, so that only one of
    // them is drawn.
    EXPECT_FALSE(w.popup->UpgradedItemIcon()->Enabled());
    // The reference turns false once the object is destroyed, whereas a plain pointer would be
    // left dangling and could not be tested.
    Engine::Ref<Engine::GameObject> icon(w.popup->ItemCustomIcon());

    BasePopup::Close(ViewType::Of<UpgradePopup>());
    ASSERT_TRUE(w.RunUntilClosed(w.popup));
    // One more frame lets a destruction requested during the close take effect before the
    // reference is tested.
    w.world.RunFrame();
    EXPECT_FALSE(icon);
    EXPECT_EQ(w.popup->ItemCustomIcon(), nullptr);

    auto other = Engine::Sprite::Create(std::make_shared<Engine::Texture2D>(3, 3));
    auto plain = w.Param();
    plain->Add(UpgradePopup::UpgradedItemSpriteKey, other);
    w.OpenPopup<UpgradePopup>(plain);
    // A bag without a custom icon must bring back the renderer that the first opening switched
    // off, as well as set the new sprite.
    EXPECT_TRUE(w.popup->UpgradedItemIcon()->Enabled());
    EXPECT_EQ(w.popup->UpgradedItemIcon()->GetSprite(), other);
}

// ---- The debug level chooser ----------------------------------------------------------------------

TEST(DebugPopupTest, ItIsFiledOnlyInDebugBuildsOrBehindItsSetting) {
    Engine::Testing::TestWorld world;
    // The cast gives the null entry the same type as the string literals; without it the list
    // would have no single element type and would not compile.
    for (const char* setting : {static_cast<const char*>(nullptr), "0", "1"}) {
        SCOPED_TRACE(setting ? setting : "unset");
        if (setting)
            setenv(DebugPopup::EnableSetting, setting, 1);
        else
            unsetenv(DebugPopup::EnableSetting);
        // Files the templates again in the same world on each pass, so the result has to follow
        // the setting as it is now.
        Tablewise::RegisterGameViewTemplates();
#ifdef NDEBUG
        // In a build with NDEBUG only the exact text "1" counts, so "0" has the same effect as no
        // setting at all.
        const bool expected = setting && std::string(setting) == "1";
#else
        const bool expected = true;
#endif
        EXPECT_EQ(BasePopup::TypePath().Find(typeid(DebugPopup)).has_value(), expected);
        EXPECT_EQ(Engine::Resources::HasTemplate(Tablewise::GameViewPaths::DebugPopup), expected);
        // The other rows, in their order.
        std::vector<std::string> paths;
        // The whole list is compared, in order, after each of the repeated registrations, so a
        // path filed twice would be noticed too.
        for (const auto& [type, path] : BasePopup::TypePath().Entries()) paths.push_back(path);
        std::vector<std::string> want = {"UI/Popup/VictoryPopup", "UI/Popup/UpgradePopup",
                                         "UI/Popup/SettingsPopup", "UI/Popup/DefeatPopup"};
        if (expected) want.push_back("UI/Popup/DebugPopup");
        EXPECT_EQ(paths, want);
    }
    // The environment belongs to the whole process, so the variable is removed again to keep it
    // from reaching tests that run later.
    unsetenv(DebugPopup::EnableSetting);
}

TEST(DebugPopupTest, TheEnteredLevelIsCheckedAgainstTheMaximum) {
    GameViewsWorld w;
    std::vector<std::int32_t> chosen;
    // The value is given its exact integer type, since the bag is read by type and not only by
    // key.
    auto param = std::make_shared<ViewParam>(DebugPopup::MaxLevelKey, std::int32_t{10});
    param->Add(DebugPopup::PositiveActionKey,
               std::function<void(std::int32_t)>([&](std::int32_t l) { chosen.push_back(l); }));
    auto* popup = w.OpenPopup<DebugPopup>(param);
    EXPECT_EQ(popup->LevelText()->Value(), "Max level: 10");
    EXPECT_FLOAT_EQ(popup->ErrorText()->Color().a, 0.0f);

    struct Row {
        const char* text;
        std::int32_t entered;
        bool accepted;
    };
    // "abc" keeps the level entered before it (11), so it is refused as 11 was.
    for (const Row& row : {Row{"11", 11, false}, Row{"abc", 11, false}, Row{" 10", 10, true}}) {
        SCOPED_TRACE(row.text);
        // Setting the field's text updates the entered level at once; the leading space of " 10"
        // is skipped, and 10 is accepted because the maximum itself is allowed.
        popup->LevelField()->SetValue(row.text);
        EXPECT_EQ(popup->EnteredLevel(), row.entered);
        popup->OkButton()->OnClick();
        if (row.accepted) {
            EXPECT_EQ(chosen, std::vector<std::int32_t>{10});
            EXPECT_TRUE(w.RunUntilClosed(popup));
        } else {
            // A refused level must not reach the action, and the popup must still be open at the
            // end of the blink.
            EXPECT_TRUE(chosen.empty());
            w.Run(0.36);
            EXPECT_NEAR(popup->ErrorText()->Color().a, 1.0f, 0.01f);  // the error blinks
            // After this run the error is transparent again, so the next refused row has to start
            // a new blink to pass.
            w.Run(0.6);
            EXPECT_NEAR(popup->ErrorText()->Color().a, 0.0f, 0.01f);
            EXPECT_EQ(popup->GetViewState(), ViewState::Opened);
        }
    }
}

}  // namespace
