#include "shell/gameplay/skip_button.h"

#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "publisher_sdk/ads/qez_ads.h"

namespace Tablewise {

// The facade's handlers hold the button by reference and do nothing once it is gone; the button never
// unsubscribes, since the facade may already be gone when the button is.

SkipButton::SkipButton(Engine::SpriteRenderer* renderer, std::shared_ptr<Engine::Sprite> activeSprite,
                       std::shared_ptr<Engine::Sprite> unActiveSprite, Engine::Transform* container,
                       Engine::Vector3 contentScale)
    : Button(container, contentScale),
      _renderer(renderer),
      _activeSprite(std::move(activeSprite)),
      _unActiveSprite(std::move(unActiveSprite)) {}

void SkipButton::OnCreate() {
    Button::OnCreate();
    MakeSubscribe();
}

void SkipButton::MakeSubscribe() {
    auto& ads = Qez::Core::QezAds::Instance();
    Engine::Ref<SkipButton> self(this);
    // Every ads request makes the units again: the new rewarded unit is listened to as well.
    ads.AdsRequested += [self] {
        if (self) self->OnAdsRequested();
    };
    if (ads.InitComplete) SubscribeRewarded();
}

void SkipButton::OnAdsRequested() {
    SubscribeRewarded();
}

void SkipButton::SubscribeRewarded() {
    auto& ads = Qez::Core::QezAds::Instance();
    Engine::Ref<SkipButton> self(this);
    if (ads.RewardedAd) {
        ads.RewardedAd->OnAdLoaded += [self] {
            if (self) self->OnRewardedAdLoaded();
        };
        // A unit that loaded while it was being made has already raised its event.
        if (ads.RewardedAd->IsLoaded()) OnRewardedAdLoaded();
    }
    if (_subscribed) return;
    _subscribed = true;
    // The unit's own completion is one-shot; the facade's event hears every video.
    ads.RewardedVideoCompleted += [self](bool rewarded) {
        if (self) self->OnRewardedVideoShowed(rewarded);
    };
}

void SkipButton::OnRewardedAdLoaded() {
    if (_renderer) _renderer->SetSprite(_activeSprite);
}

void SkipButton::OnRewardedVideoShowed(bool rewarded) {
    if (!Qez::Core::QezAds::Instance().IsRewardedLoaded(false) && _renderer) _renderer->SetSprite(_unActiveSprite);
}

}  // namespace Tablewise
