#pragma once
// The settings: the vibration switch, and the share and social-page buttons, each of which pays its
// customer reward once per installation (remembered in the preferences "LinkShared" and
// "InstagramShowed").
#include <string>
#include <vector>

#include "shell/views/view_bases.h"

namespace Vorlane::UI {
class BaseButton;
class CheckBox;
}  // namespace Vorlane::UI

class SettingsPopup : public Vorlane::UI::AnimatedPopup {
public:
    static constexpr const char* LinkSharedKey = "LinkShared";
    static constexpr const char* InstagramShowedKey = "InstagramShowed";
    static constexpr const char* ShareSubject = "Tablewise";
    static constexpr const char* RewardTextFormat = "+{0}<q=Customer>";

    struct Parts {
        Vorlane::UI::BaseButton* closeButton = nullptr;
        Engine::Transform* bottomPanel = nullptr;
        Vorlane::UI::CheckBox* hapticCheckBox = nullptr;
        Vorlane::UI::BaseButton* shareButton = nullptr;
        Vorlane::UI::Text* shareButtonRewardText = nullptr;
        Vorlane::UI::BaseButton* instagramButton = nullptr;
        Vorlane::UI::Text* instagramButtonRewardText = nullptr;
        // The maker's page on the social network.
        std::string socialPageUrl;
    };

    SettingsPopup(Engine::Transform* container, std::vector<Tablewise::Button*> closeAreaButtons,
                  Parts parts);

    // Binds no close areas.
    void OnViewCreate() override;
    void OnOpenStart(Vorlane::UI::ViewParamPtr param) override;
    // Ignored while a popup is opening, so the value set at the opening is not written back.
    void OnVibrationChanged(bool value);
    void OnShareClick();
    void OnInstagramClick();

    Vorlane::UI::CheckBox* HapticCheckBox() const { return _hapticCheckBox.Get(); }
    Vorlane::UI::BaseButton* ShareButton() const { return _shareButton.Get(); }
    Vorlane::UI::BaseButton* InstagramButton() const { return _instagramButton.Get(); }
    Vorlane::UI::BaseButton* CloseButton() const { return _closeButton.Get(); }
    Vorlane::UI::Text* ShareRewardText() const { return _shareButtonRewardText.Get(); }
    Vorlane::UI::Text* InstagramRewardText() const { return _instagramButtonRewardText.Get(); }

private:
    Engine::Ref<Vorlane::UI::BaseButton> _closeButton;
    Engine::Ref<Engine::Transform> _bottomPanel;
    Engine::Ref<Vorlane::UI::CheckBox> _hapticCheckBox;
    Engine::Ref<Vorlane::UI::BaseButton> _shareButton;
    Engine::Ref<Vorlane::UI::Text> _shareButtonRewardText;
    Engine::Ref<Vorlane::UI::BaseButton> _instagramButton;
    Engine::Ref<Vorlane::UI::Text> _instagramButtonRewardText;
    std::string _socialPageUrl;
};
