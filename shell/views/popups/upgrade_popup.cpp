/*
 * Trades an item upgrade for watching a rewarded video. Opening reads the action, item id and
 * icons from the parameters, and its completion starts the close button's delay and logs the
 * offer. A click on the reward button either raises the blocker and starts the video or, with none
 * loaded, slides up a note. A rewarded video runs the stored action, closes the popup and logs the
 * claim. Closing stops the pending delay and the note, while a custom icon is kept until the close
 * has completed.
 */
#include "shell/views/popups/upgrade_popup.h"

#include "engine/core/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tweens.h"
#include "publisher_sdk/ads/qez_ads.h"
#include "publisher_sdk/analytics/qez_analytics.h"
#include "shell/views/blocker_manager.h"
#include "shell/views/popups/popup_params.h"
#include "shell/views/view_param_extensions.h"
#include "shell/widgets/animation_extensions.h"
#include "shell/widgets/text_extensions.h"
#include "ui/controls/base_button.h"
#include "ui/text/text.h"

using Vorlane::UI::ViewParamExtensions;

namespace {

void LogOffer(const char* event, const std::string& itemId) {
    Qez::Core::QezAnalytics::Instance()->LogGenericEventWithParams(event, {{"offer_id", itemId}});
}

void SetLocalY(Engine::Transform* t, float y) {
    Engine::Vector3 p = t->LocalPosition();
    t->SetLocalPosition({p.x, y, p.z});
}

}  // namespace

UpgradePopup::UpgradePopup(Engine::Transform* container, std::vector<Tablewise::Button*> closeAreaButtons,
                           Parts parts)
    : AnimatedPopup(container, std::move(closeAreaButtons)),
      _closeButton(parts.closeButton),
      _rewardButton(parts.rewardButton),
      _baseItemIcon(parts.baseItemIcon),
      _upgradedItemIcon(parts.upgradedItemIcon),
      _closeButtonText(parts.closeButtonText),
      _message(parts.message),
      _closeButtonShowDelay(parts.closeButtonShowDelay) {}

void UpgradePopup::OnViewCreate() {
    Popup::OnViewCreate();
    Engine::Ref<UpgradePopup> self(this);
    if (_closeButton)
        _closeButton->Click += [self] {
            if (self) self->Close();
        };
    if (_rewardButton)
        _rewardButton->Click += [self] {
            if (self) self->OnRewardClicked();
        };
    HideMessage();
}

void UpgradePopup::OnOpenStart(Vorlane::UI::ViewParamPtr param) {
    // A delay of 0 or less shows the button at once and OnOpenComplete starts no timer. With a
    // delay of 2, button and text start hidden and ShowCloseButton brings them in 2 seconds after
    // the opening completes.
    const bool showNow = _closeButtonShowDelay <= 0;
    if (_closeButton) _closeButton->SetVisible(showNow);
    if (_closeButtonText)
        Vorlane::UI::TextExtensions::SetAlpha(_closeButtonText.Get(), showNow ? 1.0f : 0.0f);

    _rewardCallback = Tablewise::ReadAction(param, RewardActionKey);
    _itemId = ViewParamExtensions::GetValueOrDefault<std::string>(param, UpgradedItemIdKey, DefaultItemId);
    auto baseSprite = ViewParamExtensions::GetValueOrDefault<std::shared_ptr<Engine::Sprite>>(
        param, BaseItemSpriteKey, nullptr);
    // Without a sprite in the parameters the icon keeps the one it already has.
    if (baseSprite && _baseItemIcon) _baseItemIcon->SetSprite(std::move(baseSprite));

    auto customIcon = ViewParamExtensions::GetValueOrDefault<Engine::Resources::TemplateBuilder>(
        param, UpgradedItemIconObjKey, {});
    if (customIcon && _upgradedItemIcon) {
        // The built object is remembered so that OnCloseComplete can destroy it; the plain
        // renderer is switched off so that the two do not draw together.
        _itemCustomIcon = Engine::Ref<Engine::GameObject>(
            Engine::Resources::Build(customIcon, _upgradedItemIcon->GetTransform()));
        _upgradedItemIcon->SetEnabled(false);
    } else if (_upgradedItemIcon) {
        // An earlier opening with a custom icon may have left the renderer off.
        _upgradedItemIcon->SetEnabled(true);
        auto sprite = ViewParamExtensions::GetValueOrDefault<std::shared_ptr<Engine::Sprite>>(
            param, UpgradedItemSpriteKey, nullptr);
        if (sprite) _upgradedItemIcon->SetSprite(std::move(sprite));
    }
}

void UpgradePopup::OnOpenComplete() {
    if (_closeButtonShowDelay > 0) {
        Engine::Ref<UpgradePopup> self(this);
        _delayedCall = Engine::Tweens::DelayedCall(
            _closeButtonShowDelay,
            [self] {
                if (self) self->ShowCloseButton();
            },
            Engine::TweenTimeType::RealTime);
    }
    LogOffer("offer_shown", _itemId);
}

void UpgradePopup::ShowCloseButton() {
    // Zero first, so that the fade below runs its whole range from 0 to 1.
    if (_closeButtonText) Vorlane::UI::TextExtensions::SetAlpha(_closeButtonText.Get(), 0);
    if (_closeButton) _closeButton->Show();
    if (_closeButtonText)
        AnimationExtensions::DOFade(_closeButtonText.Get(), 1, 0.8f).SetEase(Engine::Ease::InOutSine);
}

void UpgradePopup::OnRewardClicked() {
    auto& ads = Qez::Core::QezAds::Instance();
    if (!ads.IsRewardedLoaded(false)) {
        ShowMessage();
        return;
    }
    // Raised before the video is requested; both branches of the callback end by taking it down.
    Vorlane::UI::BlockerManager::Show();
    Engine::Ref<UpgradePopup> self(this);
    ads.ShowRewardedVideo(
        [self](bool rewarded) {
            // The popup may be gone when the video ends. OnVideoComplete cannot run then, so the
            // blocker is lowered here, or it would stay up over the remaining views.
            if (self)
                self->OnVideoComplete(rewarded);
            else
                Vorlane::UI::BlockerManager::Hide();
        },
        RewardedPlace);
}

void UpgradePopup::OnVideoComplete(bool rewarded) {
    if (rewarded) {
        Engine::Log::Info("Ads reward completed", this);
        // Runs a copy, so the action being executed survives even if the stored one is replaced
        // during the call.
        if (auto callback = _rewardCallback) callback();
        Close();
        LogOffer("offer_claimed", _itemId);
    }
    // Outside the condition: a video without a reward leaves the popup open, and the player can
    // try again or close it.
    Vorlane::UI::BlockerManager::Hide();
}

void UpgradePopup::ShowMessage() {
    Vorlane::UI::Text* message = _message.Get();
    if (!message) return;
    // Stops a note still in motion and puts it back at its start, so repeated clicks restart it
    // instead of running two sequences on one text.
    HideMessage();
    message->SetVisible(true);
    Engine::Transform* t = message->GetTransform();
    // With the button at local y -120, the note rises from -120 to 0 while fading in, pauses, then
    // sinks back to -120 while fading out. Without a button it returns to 0.
    const float back = _rewardButton ? _rewardButton->LocalPosition().y : 0.0f;
    _messageSequence =
        Engine::Tweens::NewSequence()
            .Append(Engine::Tweens::LocalMoveY(t, 0, 0.35f).SetEase(Engine::Ease::OutCubic))
            .Join(AnimationExtensions::DOFade(message, 1, 0.35f).SetEase(Engine::Ease::OutCubic))
            .Append(Engine::Tweens::LocalMoveY(t, back, 0.3f).SetEase(Engine::Ease::OutCubic).SetDelay(0.25f))
            .Join(AnimationExtensions::DOFade(message, 0, 0.3f).SetEase(Engine::Ease::OutCubic));
}

void UpgradePopup::HideMessage() {
    // Killed before the values are reset, or a running tween could overwrite the alpha and
    // position set below.
    _messageSequence.Kill();
    Vorlane::UI::Text* message = _message.Get();
    if (!message) return;
    Vorlane::UI::TextExtensions::SetAlpha(message, 0);
    // Local y against local y: the note rests where the reward button sits.
    if (_rewardButton) SetLocalY(message->GetTransform(), _rewardButton->LocalPosition().y);
    message->SetVisible(false);
}

void UpgradePopup::OnCloseStart() {
    // Otherwise a close during the delay would let ShowCloseButton fire on a popup that is already
    // leaving.
    _delayedCall.Kill();
    HideMessage();
}

void UpgradePopup::OnCloseComplete() {
    // Waits for the end of the closing animation, so the icon does not vanish while the popup is
    // still on screen.
    if (Engine::GameObject* icon = _itemCustomIcon.Get()) Engine::Destroy(icon);
    _itemCustomIcon.Reset();
}
