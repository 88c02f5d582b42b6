#pragma once
// A test world for the bubble and the skip button: the ads facade over the scripted mediation SDK,
// a page-layer UI camera, the recycler with the drawn bubble template, fonts for its note, the
// blocker and the player's saves.
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/render/fake_font.h"
#include "engine/scene/resources.h"
#include "publisher_sdk/ads/ads_world.h"
#include "shell/config/game_config.h"
#include "shell/gameplay/bubble_view.h"
#include "shell/save/player_controller.h"
#include "shell/save/settings.h"
#include "ui/recycler/recycler.h"
#include "ui/text/text_styles.h"
#include "ui/ui_cameras.h"
#include "ui/views/view.h"

namespace ShellTest {

constexpr int kPageLayer = 5;

struct BubbleWorld : SdkTest::AdsWorld {
    explicit BubbleWorld(bool withTemplate = true) {
        auto data = std::make_shared<Vorlane::UI::TextData>();
        data->Fonts.push_back(Engine::FakeFont::Create(10, 12, 8));
        Vorlane::UI::TextData::SetInstance(data);
        Engine::Resources::SetJson("Config/LayerManager", {{"_page", kPageLayer}, {"_popup", 6}, {"_messageBox", 7}});
        Engine::Resources::SetJson("UI/Recycler", {{"_recyclelables", nlohmann::json::array()}});
        Vorlane::UI::Blocker::BuildTemplate();
        if (withTemplate) Tablewise::BubbleView::BuildTemplate();
        camera = UiTest::MakeCamera("PageCamera", kPageLayer, 1, UiTest::Bit(kPageLayer));
        Tablewise::Settings::Init();
        Tablewise::PlayerController::Init();
        mediation->rewarded.answer = Answer::Load;
        Ads().SetClocks([this] { return unscaled; }, [this] { return utc; });
    }

    // The game data's ads record.
    void SetAds(int bubbleLevel, Tablewise::BubbleDisplay display, int reward) {
        Tablewise::GameConfig::Instance().SetData(
            nlohmann::json{{"AdsData",
                            {{"BubbleLevel", bubbleLevel},
                             {"BubbleDisplay", static_cast<int>(display)},
                             {"CustomerBubbleReward", reward}}}}
                .dump());
    }

    // Plays the rewarded video the last show asked for to its end.
    void FinishVideo(bool rewarded, const std::string& unit = "rewarded-1") {
        if (rewarded) mediation->RewardedReceivedReward.Raise(unit);
        mediation->RewardedClosed.Raise(unit);
    }
    // Past the facade's cool-down between rewarded videos.
    void CoolDown() { utc += 6000; }

    using Answer = Qez::Platform::ScriptedMediationSdk::Answer;
    UiTest::TestCamera camera;
    double unscaled = 100;
    std::int64_t utc = 1'700'000'000'000;
};

}  // namespace ShellTest
