/*
 * Keeps the settings view in step with saved state. OnViewCreate binds the controls, each opening
 * sets the vibration switch and the two reward labels again, and the handlers write changes back.
 * A label's visibility carries the decision to pay: ShowReward sets it from the stored flag and
 * the amount, and PayOnce reads it at the click. The handlers hold a Ref to the popup and test it
 * first, so a click that outlives the popup does nothing.
 */
#include "shell/views/popups/settings_popup.h"

#include "engine/core/format.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/share_sheet.h"
#include "publisher_sdk/platform/url_opener.h"
#include "shell/config/game_config.h"
#include "shell/save/player_controller.h"
#include "shell/save/settings.h"
#include "ui/controls/base_button.h"
#include "ui/text/text.h"
#include "ui/views/base_popup.h"

namespace {

void ShowReward(Vorlane::UI::Text* label, std::int32_t reward, const char* flag) {
    if (!label) return;
    label->SetValue(Engine::Format(SettingsPopup::RewardTextFormat, reward));
    // With the flag at 0 and a reward of 5 the label shows "+5" and the click pays 5; with the
    // flag at 1, or a reward of 0, it stays hidden and the click pays nothing.
    label->SetVisible(Engine::PlayerPrefs::GetInt(flag, 0) == 0 && reward > 0);
}

// Pays the reward when its label still shows, then remembers it and hides the label.
void PayOnce(Vorlane::UI::Text* label, std::int32_t reward, const char* flag) {
    // A missing label counts as already paid, so a layout without one never pays.
    if (!label || !label->Visible()) return;
    Tablewise::PlayerController::SetCountCustomers(Tablewise::PlayerController::CountCustomers() + reward);
    // The flag stops payment in later openings, while hiding the label stops a second click in
    // this one.
    Engine::PlayerPrefs::SetInt(flag, 1);
    label->SetVisible(false);
}

}  // namespace

SettingsPopup::SettingsPopup(Engine::Transform* container, std::vector<Tablewise::Button*> closeAreaButtons,
                             Parts parts)
    : AnimatedPopup(container, std::move(closeAreaButtons)),
      _closeButton(parts.closeButton),
      _bottomPanel(parts.bottomPanel),
      _hapticCheckBox(parts.hapticCheckBox),
      _shareButton(parts.shareButton),
      _shareButtonRewardText(parts.shareButtonRewardText),
      _instagramButton(parts.instagramButton),
      _instagramButtonRewardText(parts.instagramButtonRewardText),
      _socialPageUrl(std::move(parts.socialPageUrl)) {}

void SettingsPopup::OnViewCreate() {
    // Goes past AnimatedPopup's override, which is the one that subscribes the close areas handed
    // to the constructor.
    Popup::OnViewCreate();
    Engine::Ref<SettingsPopup> self(this);
    if (_closeButton)
        _closeButton->Click += [self] {
            if (self) self->BackPressed();
        };
    if (_hapticCheckBox)
        _hapticCheckBox->Changed += [self](bool value) {
            if (self) self->OnVibrationChanged(value);
        };
    if (_shareButton)
        _shareButton->Click += [self] {
            if (self) self->OnShareClick();
        };
    if (_instagramButton)
        _instagramButton->Click += [self] {
            if (self) self->OnInstagramClick();
        };
}

void SettingsPopup::OnOpenStart(Vorlane::UI::ViewParamPtr param) {
    if (_hapticCheckBox) _hapticCheckBox->SetValue(Tablewise::Settings::IsVibrationOn());
    const auto social = Tablewise::GameConfig::SocialConfigData();
    ShowReward(_shareButtonRewardText.Get(), social->ShareCustomersReward, LinkSharedKey);
    ShowReward(_instagramButtonRewardText.Get(), social->InstagramCustomersReward, InstagramShowedKey);
}

void SettingsPopup::OnVibrationChanged(bool value) {
    if (Vorlane::UI::BasePopup::OpenInProgress()) return;
    Tablewise::Settings::SetIsVibrationOn(value);
}

// The reward is paid on the click, whether or not anything was shared: kept as designed.
void SettingsPopup::OnShareClick() {
    const auto social = Tablewise::GameConfig::SocialConfigData();
    Engine::ShareSheet::Instance()->Share(ShareSubject, social->AndroidShareText);
    PayOnce(_shareButtonRewardText.Get(), social->ShareCustomersReward, LinkSharedKey);
}

void SettingsPopup::OnInstagramClick() {
    // The result of opening the page is not consulted; the payment below depends on the label
    // alone.
    Qez::Platform::UrlOpener::Instance().Open(_socialPageUrl);
    PayOnce(_instagramButtonRewardText.Get(),
            Tablewise::GameConfig::SocialConfigData()->InstagramCustomersReward, InstagramShowedKey);
}
