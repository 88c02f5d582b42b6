#pragma once
// The consent screens on a canvas of their own (kept across loads, drawn with the main camera): the
// initial screen, the warning and did-not-share screens, the two settings panels, the delete screen,
// the support banner, and the learn-more and first-consent screens that stand on their own. Every
// label takes its text from the stored server texts, keeping its built-in English text when the
// server's is empty.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/canvas.h"
#include "engine/render/canvas_widgets.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "publisher_sdk/components/auto_singleton.h"
#include "publisher_sdk/consent/gdpr_texts.h"

namespace Qez::UI::GDPR {

// An on/off switch drawn as one image that shows the on or the off sprite (or colour).
class UIToggleButton : public Engine::Behaviour {
public:
    Engine::Image* Base = nullptr;
    std::shared_ptr<Engine::Sprite> TurnedOffSprite;
    std::shared_ptr<Engine::Sprite> TurnedOnSprite;

    bool State() const { return _state; }
    void Toggle() { SetState(!_state); }
    void SetState(bool state);
    Engine::Button* GetButton() const { return _button; }
    void Bind(Engine::Image* base, Engine::Button* button);

    static constexpr Engine::Color kOnColor{0.20f, 0.70f, 0.35f, 1};
    static constexpr Engine::Color kOffColor{0.75f, 0.75f, 0.75f, 1};

private:
    bool _state = false;
    Engine::Button* _button = nullptr;
};

// A label that opens its own text as an address when clicked.
class UILinkText : public Engine::Behaviour {
public:
    void Bind(Engine::Label* label, Engine::Button* button);
    Engine::Label* GetLabel() const { return _label; }
    Engine::Button* GetButton() const { return _button; }

private:
    Engine::Label* _label = nullptr;
    Engine::Button* _button = nullptr;
};

class GDPRUI;

// Base of the screens: builds its elements top-down on a card, and sets every bound label from the
// stored texts each time the screen starts.
class GDPRScreen : public Engine::Behaviour {
public:
    // Lays the screen out under its object; called once by the controller.
    virtual void Build() = 0;
    void OnEnable() override { SetTexts(); }
    void Show() { GetGameObject()->SetActive(true); }
    void Hide() { GetGameObject()->SetActive(false); }
    bool IsShown() const { return GetGameObject()->ActiveSelf(); }

protected:
    virtual void SetTexts();
    GDPRUI& Ui() const;

    // A full-screen dimmer that takes the pointer, and a card over most of it; elements go on the card.
    void MakeCard(float topFraction = 0.08f, float bottomFraction = 0.08f);
    // Elements placed from the card's top edge (canvas units), across the card less its margins.
    Engine::Label* AddLabel(const std::string& key, float top, float height, int fontSize = 40,
                            Engine::TextAlignment alignment = Engine::TextAlignment::UpperLeft);
    Engine::Button* AddButton(const std::string& key, float top, float height,
                              Engine::Label** caption = nullptr);
    // A row: a toggle on the left, its label (a button, for rows whose label is a link) on the right.
    UIToggleButton* AddToggleRow(const std::string& key, float top, Engine::Label** label,
                                 Engine::Button** labelButton = nullptr);
    Engine::RectTransform* Place(const std::string& name, float top, float height, float left, float right);
    Engine::Label* MakeLabelOn(Engine::RectTransform* rect, const std::string& key, int fontSize,
                               Engine::TextAlignment alignment);
    // Binds a label to a text key; SetTexts fills it.
    void BindText(Engine::Label* label, std::string key) { _bound.emplace_back(label, std::move(key)); }

    std::optional<GDPRLocalization> _texts;
    Engine::RectTransform* _card = nullptr;

private:
    std::vector<std::pair<Engine::Label*, std::string>> _bound;
};

class UIInitialGDPR : public GDPRScreen {
public:
    Engine::Label *TitleText = nullptr, *DescText = nullptr, *RowAdvertisingText = nullptr,
                  *RowAnalyticsText = nullptr, *RowPrivacyText = nullptr, *AcceptButtonText = nullptr;
    UIToggleButton *ZovPrivacyToggle = nullptr, *AdsToggle = nullptr, *AgeToggle = nullptr;
    Engine::Button* StartButton = nullptr;
    Engine::Button *PrivacyLink = nullptr, *AdsLink = nullptr, *AnalyticsLink = nullptr;

    void Build() override;
    void OnDisable() override;
    void OnTogglePrivacy();
    void OnToggleAds();
    // Flips the age toggle (the handler keeps its name from the analytics row it once had).
    void OnToggleAnalytics();
    void OnAccept();

protected:
    void SetTexts() override;

private:
    void RefreshStartButton();
};

// The warning screen and the did-not-share screen share their fields and layout.
class UIConsentQuestionGDPR : public GDPRScreen {
public:
    bool AdConsentGiven = false, AnalyticConsentGiven = false, IsForFirstConsent = false;
    Engine::Label *TitleText = nullptr, *DescText = nullptr, *BackButtonText = nullptr,
                  *ConfirmText = nullptr;
    Engine::Button *BackButton = nullptr, *ConfirmButton = nullptr;

    void OnCancel();
    virtual void OnAccept() = 0;

protected:
    void BuildWith(const char* title, const char* desc, const char* back, const char* confirm);
};

class UIWarningGDPR : public UIConsentQuestionGDPR {
public:
    void Build() override;
    void OnAccept() override;
};

class UIDidNotSharePanelGDPR : public UIConsentQuestionGDPR {
public:
    void Build() override;
    void OnAccept() override;
};

// The settings panel without ads consent.
class UISettingsPanelGDPR : public GDPRScreen {
public:
    Engine::Label *TitleText = nullptr, *DescText = nullptr, *SaveButtonText = nullptr, *AdsRowText = nullptr,
                  *AccessText = nullptr, *DeleteText = nullptr;
    UIToggleButton* AdsToggle = nullptr;
    Engine::Button *SaveButton = nullptr, *ConsentLink = nullptr, *AccessLink = nullptr,
                   *DeleteLink = nullptr;

    void Build() override;
    void OnEnable() override;
    void OnSave();
};

// The settings panel with ads consent: a link in its description asks to stop sharing.
class UISettingsPanelGDPROn : public GDPRScreen {
public:
    Engine::Label *TitleText = nullptr, *DescText = nullptr, *SaveButtonText = nullptr;
    Engine::Button* SaveButton = nullptr;
    bool Marked() const { return _marked; }

    void Build() override;
    void OnDisable() override { _marked = false; }
    void OnDescriptionLink(const std::string& id);
    void OnSave();

    static constexpr const char* kZovTextsKey = "Zov.GdprText";

private:
    bool _marked = false;
};

class UIDeleteGDPR : public GDPRScreen {
public:
    Engine::Label *TitleText = nullptr, *DescText = nullptr, *BackButtonText = nullptr;
    Engine::Button* BackButton = nullptr;

    void Build() override;
    // Opens only https addresses on the privacy site's host; anything else is logged and ignored.
    void OnDescriptionLink(const std::string& id);
};

class UISupportBannerGDPR : public GDPRScreen {
public:
    Engine::Label* BannerText = nullptr;
    Engine::Button *PrivacyButton = nullptr, *CloseButton = nullptr;

    void Build() override;

protected:
    void SetTexts() override;
};

class UILearnMoreGDPR : public GDPRScreen {
public:
    Engine::Label *TitleText = nullptr, *DescText = nullptr, *Row1Text = nullptr, *Row2Text = nullptr,
                  *Row3Text = nullptr, *AcceptButtonText = nullptr;
    Engine::Button *AcceptButton = nullptr, *PrivacySettingsButton = nullptr;

    void Build() override;

protected:
    void SetTexts() override;
};

class UIFirstConsentGDPR : public GDPRScreen {
public:
    UIToggleButton *AdsToggle = nullptr, *AnalyticsToggle = nullptr;
    Engine::Button *SaveButton = nullptr, *BackButton = nullptr;

    void Build() override;
    void OnSave();
};

// The screen controller.
class GDPRUI : public Components::AutoSingletonBehaviour<GDPRUI> {
public:
    UIInitialGDPR* InitialScreen = nullptr;
    UIWarningGDPR* WarningScreen = nullptr;
    UISupportBannerGDPR* SupportBanner = nullptr;
    UIDidNotSharePanelGDPR* LastScreen = nullptr;
    UISettingsPanelGDPR* SettingsPanelOff = nullptr;
    UISettingsPanelGDPROn* SettingsPanelOn = nullptr;
    UIDeleteGDPR* DeletePanel = nullptr;
    // Not reached from the controller's operations; they work on their own.
    UILearnMoreGDPR* LearnMoreScreen = nullptr;
    UIFirstConsentGDPR* FirstConsentScreen = nullptr;

    void ActivateInitialScreen();
    void ActivateFirstConsentScreen() { ActivateInitialScreen(); }
    void ActivateWarningScreen(bool adOption, bool analyticOption, bool isForFirstConsent);
    void ActivateLastScreen(bool adConsent, bool analyticsConsent);
    // The "on" panel when the session's result gives ads consent; the "off" panel otherwise, also
    // while there is no result yet.
    void ActivateSettingsPanel();
    void ActivateDeleteScreen();
    void ActivateSupportBanner();
    void ActivateLearnMoreScreen() { DeactivateAllScreens(); }
    void ActivateConsentScreen() { DeactivateAllScreens(); }
    void ActivatePartnersPanel(bool) { DeactivateAllScreens(); }
    void ActivateAccessModifyScreen(bool, bool) { DeactivateAllScreens(); }
    void ActivatePopup(const std::string&, const std::string&) {}
    void ShowPopup(const std::string&, const std::string&) {}
    void DeactivateAllScreens();

    // The publisher's privacy site (the settings' Services.PrivacySite) + path.
    static std::string PrivacyUrl(const std::string& path);
    Engine::Canvas* GetCanvas() const { return _canvas; }

    static constexpr int kSortingOrder = 1000;

protected:
    void OnSingletonCreate() override;

private:
    template <class S>
    S* MakeScreen(const std::string& name);

    Engine::Canvas* _canvas = nullptr;
};

}  // namespace Qez::UI::GDPR
