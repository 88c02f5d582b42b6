#pragma once
// An item upgrade for a rewarded video (opened by a mini-game). The close button shows only after an
// authored delay of real time; with no video ready a note slides up instead of an ad.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/resources.h"
#include "engine/tween/tween.h"
#include "shell/views/view_bases.h"

namespace Engine {
class Sprite;
class SpriteRenderer;
}  // namespace Engine

namespace Vorlane::UI {
class BaseButton;
}

class UpgradePopup : public Vorlane::UI::AnimatedPopup {
public:
    // Open parameters: an action (std::function<void()> or ViewAction), an std::string, an
    // std::shared_ptr<Engine::Sprite>, an Engine::Resources::TemplateBuilder and an
    // std::shared_ptr<Engine::Sprite>.
    static constexpr const char* RewardActionKey = "OnRewardAction";
    static constexpr const char* UpgradedItemIdKey = "UpgradedItemId";
    static constexpr const char* BaseItemSpriteKey = "BaseItemSprite";
    static constexpr const char* UpgradedItemIconObjKey = "UpgradedItemIconObj";
    static constexpr const char* UpgradedItemSpriteKey = "UpgradedItemSprite";
    static constexpr const char* DefaultItemId = "Default";
    static constexpr const char* RewardedPlace = "UpgradeVideo";

    struct Parts {
        Vorlane::UI::BaseButton* closeButton = nullptr;
        Vorlane::UI::BaseButton* rewardButton = nullptr;
        Engine::SpriteRenderer* baseItemIcon = nullptr;
        Engine::SpriteRenderer* upgradedItemIcon = nullptr;
        Vorlane::UI::Text* closeButtonText = nullptr;
        Vorlane::UI::Text* message = nullptr;
        float closeButtonShowDelay = 0;
    };

    UpgradePopup(Engine::Transform* container, std::vector<Tablewise::Button*> closeAreaButtons, Parts parts);

    // Binds no close areas.
    void OnViewCreate() override;
    void OnOpenStart(Vorlane::UI::ViewParamPtr param) override;
    void OnOpenComplete() override;
    void OnCloseStart() override;
    void OnCloseComplete() override;

    void ShowCloseButton();
    void OnRewardClicked();
    // The note that no video is ready.
    void ShowMessage();
    void HideMessage();

    Vorlane::UI::BaseButton* CloseButton() const { return _closeButton.Get(); }
    Vorlane::UI::BaseButton* RewardButton() const { return _rewardButton.Get(); }
    Vorlane::UI::Text* Message() const { return _message.Get(); }
    Vorlane::UI::Text* CloseButtonText() const { return _closeButtonText.Get(); }
    Engine::SpriteRenderer* BaseItemIcon() const { return _baseItemIcon.Get(); }
    Engine::SpriteRenderer* UpgradedItemIcon() const { return _upgradedItemIcon.Get(); }
    Engine::GameObject* ItemCustomIcon() const { return _itemCustomIcon.Get(); }
    float CloseButtonShowDelay() const { return _closeButtonShowDelay; }

private:
    void OnVideoComplete(bool rewarded);

    Engine::Ref<Vorlane::UI::BaseButton> _closeButton;
    Engine::Ref<Vorlane::UI::BaseButton> _rewardButton;
    Engine::Ref<Engine::SpriteRenderer> _baseItemIcon;
    Engine::Ref<Engine::SpriteRenderer> _upgradedItemIcon;
    Engine::Ref<Vorlane::UI::Text> _closeButtonText;
    Engine::Ref<Vorlane::UI::Text> _message;
    float _closeButtonShowDelay = 0;
    std::function<void()> _rewardCallback;
    Engine::Tween _delayedCall;
    Engine::Sequence _messageSequence;
    std::string _itemId = DefaultItemId;
    Engine::Ref<Engine::GameObject> _itemCustomIcon;
};
