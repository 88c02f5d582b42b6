#include "shell/gameplay/bubble_view_controller.h"

#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"
#include "publisher_sdk/ads/qez_ads.h"
#include "shell/config/game_config.h"
#include "shell/gameplay/bubble_view.h"
#include "shell/save/player_controller.h"
#include "shell/save/settings.h"
#include "shell/views/blocker_manager.h"
#include "ui/recycler/recycler.h"

namespace Tablewise {

// Shared with the ads facade's handlers, which may outlive the controller: they only act while the
// controller lives (the facade itself may be gone by the time the controller is, so the controller
// never reaches back into it when it ends).
struct BubbleViewController::RewardWatch {
    BubbleViewController* owner = nullptr;
    // A video asked for by the bubble has not ended yet.
    bool awaiting = false;
    // Inside the call that asks for the video: a completion now means nothing was shown.
    bool inShowCall = false;
};

namespace {
AdsData DefaultAdsData() {
    AdsData data;
    data.BubbleDisplay = BubbleDisplay::RestrictedMovement;
    data.CustomerBubbleReward = 50;
    data.BubbleLevel = 3;
    return data;
}
}  // namespace

BubbleViewController::BubbleViewController() : _watch(std::make_shared<RewardWatch>()) {
    _watch->owner = this;
    auto gameData = GameConfig::Instance().GameData();
    _adsData = gameData && gameData->AdsData ? *gameData->AdsData : DefaultAdsData();
    _bubbleDisplay = _adsData.BubbleDisplay;
    if (_bubbleDisplay == BubbleDisplay::NotShow) return;

    _lastLevel = Engine::PlayerPrefs::GetInt(BubbleLastLevelKey, 0);
    BubbleView* view = Vorlane::UI::Recycler::Get<BubbleView>();
    if (!view) {
        Engine::Log::Error("[BubbleViewController] No bubble template: the bubble is not shown");
        _bubbleDisplay = BubbleDisplay::NotShow;
        return;
    }
    _bubbleView = view;
    view->Init(_bubbleDisplay);
    view->SetPosition({0, 0, 0});
    std::weak_ptr<RewardWatch> weak = _watch;
    view->Click += [weak] {
        if (auto watch = weak.lock(); watch && watch->owner) watch->owner->BubbleViewOnClick();
    };
    view->Hide(false);
    Qez::Core::QezAds::Instance().RewardedVideoCompleted += [weak](bool rewarded) {
        if (auto watch = weak.lock(); watch && watch->owner) watch->owner->OnVideoCompleted(rewarded);
    };
}

BubbleViewController::~BubbleViewController() {
    _watch->owner = nullptr;
}

bool BubbleViewController::IsCanView() const {
    if (_lastLevel != 0 && Settings::CurrentLevelNumber() - _lastLevel < _adsData.BubbleLevel) return false;
    return _bubbleDisplay != BubbleDisplay::NotShow;
}

void BubbleViewController::Show() {
    if (IsCanView() && _bubbleView) _bubbleView->Show();
}

void BubbleViewController::Hide(bool isAnimated) {
    if (_bubbleView) _bubbleView->Hide(isAnimated);
}

void BubbleViewController::Clear() {
    if (_bubbleView) Vorlane::UI::Recycler::Release(_bubbleView);
    _bubbleView = nullptr;
}

void BubbleViewController::SetLastLevel(std::int32_t value) {
    if (_lastLevel == value) return;
    _lastLevel = value;
    Engine::PlayerPrefs::SetInt(BubbleLastLevelKey, value);
}

void BubbleViewController::BubbleViewOnClick() {
    auto& ads = Qez::Core::QezAds::Instance();
    if (!ads.IsRewardedLoaded(false)) {
        if (_bubbleView) _bubbleView->ShowMessage();
        return;
    }
    // The blocker covers the request only, not the video.
    Vorlane::UI::BlockerManager::Show();
    _watch->awaiting = true;
    _watch->inShowCall = true;
    std::weak_ptr<RewardWatch> weak = _watch;
    ads.ShowRewardedVideo(
        [weak](bool) {
            if (auto watch = weak.lock(); watch && watch->inShowCall) watch->awaiting = false;
        },
        RewardedPlace);
    _watch->inShowCall = false;
    Vorlane::UI::BlockerManager::Hide();
}

void BubbleViewController::OnVideoCompleted(bool rewarded) {
    // Another place's video (the skip button's) pays nothing here.
    if (!_watch->awaiting) return;
    _watch->awaiting = false;
    if (!rewarded) return;
    Hide(true);
    SetLastLevel(Settings::CurrentLevelNumber() + 1);
    PlayerController::SetCountCustomers(PlayerController::CountCustomers() + _adsData.CustomerBubbleReward);
}

}  // namespace Tablewise
