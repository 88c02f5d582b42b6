/*
 * Builds the consent screens in code and moves the user between them until a decision reaches the
 * consent flow. The controller at the end creates the screens once, switched off, and its Activate
 * methods hide the main ones before showing the next. Buttons call GiveConsent, ask the controller
 * for another screen or open a page of the privacy site. Turning personalised ads down leads
 * through a warning and a last screen before it counts. Labels are tied to text keys, so stored
 * texts can replace the built-in ones.
 */
#include "publisher_sdk/consent/gdpr_ui.h"

#include "publisher_sdk/components/log.h"
#include "publisher_sdk/consent/gdpr.h"
#include "publisher_sdk/data/settings.h"
#include "publisher_sdk/internal/utils/constants.h"
#include "publisher_sdk/internal/utils/utils.h"
#include "publisher_sdk/platform/url_opener.h"

namespace Qez::UI::GDPR {

using Engine::Button;
using Engine::Label;
using Engine::RectTransform;
using Engine::TextAlignment;
using Engine::Vector2;

namespace {
// Sizes and offsets here are canvas units, based on the controller's reference resolution of 1080
// by 1920, not device pixels.
constexpr float kMargin = 60;
constexpr float kToggleSize = 90;
const Engine::Color kCardColor{1, 1, 1, 1};
const Engine::Color kTextColor{0.12f, 0.12f, 0.15f, 1};
const Engine::Color kButtonColor{0.16f, 0.45f, 0.85f, 1};
const Engine::Color kDimColor{0, 0, 0, 0.6f};

// The full path is needed because GDPR alone names the enclosing UI namespace here, not the flow
// class.
Internal::GDPR::GDPR& Flow() {
    return Internal::GDPR::GDPR::Instance();
}

RectTransform* MakeRect(const std::string& name, Engine::Transform* parent) {
    auto* go = Engine::GameObject::Create(name, parent);
    return go->AddComponent<RectTransform>();
}
}  // namespace

// ---- widgets ----

void UIToggleButton::Bind(Engine::Image* base, Button* button) {
    Base = base;
    _button = button;
    // Has to follow the assignment of Base: it paints the off look at once, and SetState paints
    // nothing while Base is null.
    SetState(false);
}

void UIToggleButton::SetState(bool state) {
    // Kept before the check on Base, so the state is right even when there is no image to paint.
    _state = state;
    if (!Base) return;
    auto& sprite = state ? TurnedOnSprite : TurnedOffSprite;
    Base->SetSprite(sprite);
    // A sprite gets a white tint, which leaves its own colours unchanged. Without a sprite for
    // this state, the plain on or off colour is what tells the two apart.
    Base->SetColor(sprite ? Engine::Color(1, 1, 1, 1) : (state ? kOnColor : kOffColor));
}

void UILinkText::Bind(Label* label, Button* button) {
    _label = label;
    _button = button;
    // The label is read at the time of the click, so a text set after Bind is the one that opens.
    // Each Bind adds another handler, so a second call on the same button would open the page
    // twice.
    _button->Clicked += [this] { Platform::UrlOpener::Instance().Open(_label->PlainText()); };
}

// ---- screen base ----

GDPRUI& GDPRScreen::Ui() const {
    return *GDPRUI::Instance();
}

void GDPRScreen::SetTexts() {
    // Reads storage afresh on each call, which lets texts saved after the screen was built still
    // reach its labels. Subclasses that alter a label must do so after this, as it overwrites the
    // bound ones.
    _texts = StoredTexts(Internal::Utils::Constants::GDPRPrefKey);
    for (auto& [label, key] : _bound) label->SetText(ScreenText(_texts, key));
}

// The fractions are the shares of the screen's height left free above and below the card: 0.25 and
// 0.25 put it between 0.25 and 0.75, which is 960 units at the reference height. The screen's
// object must already have its RectTransform. Call this before adding elements, since they are
// placed on the card.
void GDPRScreen::MakeCard(float topFraction, float bottomFraction) {
    auto* root = GetGameObject()->GetComponent<RectTransform>();
    root->Fill();
    auto* dim = GetGameObject()->AddComponent<Engine::Image>();
    dim->SetColor(kDimColor);  // takes the pointer so that nothing behind the screen is reached
    _card = MakeRect("Card", GetTransform());
    _card->SetAnchors({0.05f, bottomFraction}, {0.95f, 1 - topFraction});
    _card->SetSizeDelta({0, 0});
    _card->GetGameObject()->AddComponent<Engine::Image>()->SetColor(kCardColor);
}

// Places a strip that stretches with the card's width, measured down from its top edge. For left
// 180 and right 60, the width is the card's minus 240 and the centre shifts by (180 - 60) / 2 =
// 60, which leaves exactly 180 free on the left and 60 on the right.
RectTransform* GDPRScreen::Place(const std::string& name, float top, float height, float left, float right) {
    auto* rect = MakeRect(name, _card->GetTransform());
    rect->SetAnchors({0, 1}, {1, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetAnchoredPosition({(left - right) / 2, -top});
    rect->SetSizeDelta({-(left + right), height});
    return rect;
}

Label* GDPRScreen::MakeLabelOn(RectTransform* rect, const std::string& key, int fontSize,
                               TextAlignment alignment) {
    auto* label = rect->GetGameObject()->AddComponent<Label>();
    label->SetFontSize(fontSize);
    label->SetAlignment(alignment);
    label->SetColor(kTextColor);
    // Plain text is the default; a screen whose text carries links turns rich text on after adding
    // the label.
    label->SetRichText(false);
    // Gives the label a text from the start; the binding below lets SetTexts replace it later.
    label->SetText(BuiltInText(key));
    BindText(label, key);
    return label;
}

Label* GDPRScreen::AddLabel(const std::string& key, float top, float height, int fontSize,
                            TextAlignment alignment) {
    return MakeLabelOn(Place(key, top, height, kMargin, kMargin), key, fontSize, alignment);
}

// The key picks the caption and also names the object. The caption sits on a child that fills the
// button, and callers that have no use for the label can leave the last argument null.
Button* GDPRScreen::AddButton(const std::string& key, float top, float height, Label** caption) {
    auto* rect = Place(key + " Button", top, height, kMargin * 2, kMargin * 2);
    rect->GetGameObject()->AddComponent<Engine::Image>()->SetColor(kButtonColor);
    auto* button = rect->GetGameObject()->AddComponent<Button>();
    auto* text = MakeRect("Text", rect->GetTransform());
    text->Fill();
    Label* label = MakeLabelOn(text, key, 44, TextAlignment::MiddleCenter);
    label->SetColor({1, 1, 1, 1});
    if (caption) *caption = label;
    return button;
}

// The label pointer is written without a check and must not be null; labelButton may be. The
// toggle does not flip by itself: the screen has to connect its button's click.
UIToggleButton* GDPRScreen::AddToggleRow(const std::string& key, float top, Label** label,
                                         Button** labelButton) {
    auto* rect = MakeRect(key + " Toggle", _card->GetTransform());
    rect->SetAnchors({0, 1}, {0, 1});
    rect->SetPivot({0, 1});
    rect->SetAnchoredPosition({kMargin, -top});
    rect->SetSizeDelta({kToggleSize, kToggleSize});
    auto* image = rect->GetGameObject()->AddComponent<Engine::Image>();
    auto* button = rect->GetGameObject()->AddComponent<Button>();
    auto* toggle = rect->GetGameObject()->AddComponent<UIToggleButton>();
    toggle->Bind(image, button);
    // The text starts at 60 * 1.5 + 90 = 180. The toggle covers 60 to 150, so a gap of 30 remains
    // between them.
    auto* text = Place(key, top, kToggleSize, kMargin * 1.5f + kToggleSize, kMargin);
    *label = MakeLabelOn(text, key, 36, TextAlignment::MiddleLeft);
    // Makes the text itself clickable, apart from the toggle, so that a row can open a page
    // without changing its state.
    if (labelButton) *labelButton = text->GetGameObject()->AddComponent<Button>();
    return toggle;
}

// ---- initial screen ----

void UIInitialGDPR::Build() {
    MakeCard();
    TitleText = AddLabel("initial_text_title", 60, 140, 60, TextAlignment::MiddleCenter);
    DescText = AddLabel("initial_text_desc", 230, 420);
    ZovPrivacyToggle = AddToggleRow("initial_text_privacy_policy", 700, &RowPrivacyText, &PrivacyLink);
    AdsToggle = AddToggleRow("initial_text_ads_consent", 840, &RowAdvertisingText, &AdsLink);
    // The key speaks of analytics, but the built-in text asks for the age of 16, and the state is
    // used as such: it is one of the two that unlock the start button.
    AgeToggle = AddToggleRow("initial_text_analytics", 980, &RowAnalyticsText, &AnalyticsLink);
    StartButton = AddButton("initial_text_accept_button", 1200, 130, &AcceptButtonText);

    ZovPrivacyToggle->GetButton()->Clicked += [this] { OnTogglePrivacy(); };
    AdsToggle->GetButton()->Clicked += [this] { OnToggleAds(); };
    AgeToggle->GetButton()->Clicked += [this] { OnToggleAnalytics(); };
    // The address is put together at the click, so the link handlers follow the settings as they
    // are then.
    PrivacyLink->Clicked += [] { Platform::UrlOpener::Instance().Open(GDPRUI::PrivacyUrl("/privacy")); };
    AdsLink->Clicked += [] { Platform::UrlOpener::Instance().Open(GDPRUI::PrivacyUrl("/consent")); };
    AnalyticsLink->Clicked += [] { Platform::UrlOpener::Instance().Open(GDPRUI::PrivacyUrl("/terms")); };
    StartButton->Clicked += [this] { OnAccept(); };
    // The toggles start off, so this leaves the start button disabled until the user has ticked
    // the required rows.
    RefreshStartButton();
}

void UIInitialGDPR::SetTexts() {
    // The base call puts the raw title back, marker included, so the replacement below works on
    // each call and not only on the first.
    GDPRScreen::SetTexts();
    TitleText->SetText(WithGameName(TitleText->Text()));
}

void UIInitialGDPR::OnDisable() {
    // Clears the choices when the screen goes off, so the next showing starts unticked. The start
    // button is not told of this by the toggles and has to be refreshed by hand.
    for (auto* toggle : {ZovPrivacyToggle, AdsToggle, AgeToggle}) toggle->SetState(false);
    RefreshStartButton();
}

void UIInitialGDPR::RefreshStartButton() {
    // Only the privacy and age rows are required. The ads row is left out because a refusal is a
    // valid answer, handled by the warning screen.
    StartButton->SetInteractable(ZovPrivacyToggle->State() && AgeToggle->State());
}

void UIInitialGDPR::OnTogglePrivacy() {
    ZovPrivacyToggle->Toggle();
    RefreshStartButton();
}

void UIInitialGDPR::OnToggleAds() {
    AdsToggle->Toggle();
    RefreshStartButton();
}

void UIInitialGDPR::OnToggleAnalytics() {
    AgeToggle->Toggle();
    RefreshStartButton();
}

void UIInitialGDPR::OnAccept() {
    if (!StartButton->Interactable()) return;
    // With ads on, the decision is final here. Otherwise the warning gets ads false and age true,
    // the latter because the start button needs it. Confirming there opens the last screen, and
    // confirming that one calls GiveConsent(false). The states are read as arguments before the
    // controller hides this screen and OnDisable clears them.
    if (AdsToggle->State()) {
        Flow().GiveConsent(true);
        Ui().DeactivateAllScreens();
    } else {
        Ui().ActivateWarningScreen(AdsToggle->State(), AgeToggle->State(), false);
    }
}

// ---- warning and did-not-share screens ----

void UIConsentQuestionGDPR::BuildWith(const char* title, const char* desc, const char* back,
                                      const char* confirm) {
    // The lowest button ends at 750 + 120 = 870, inside the 960 units the card has at the
    // reference height. Mind the argument order: the back key comes before the confirm key,
    // although the confirm button is placed higher.
    MakeCard(0.25f, 0.25f);
    TitleText = AddLabel(title, 60, 140, 56, TextAlignment::MiddleCenter);
    DescText = AddLabel(desc, 230, 330);
    ConfirmButton = AddButton(confirm, 600, 120, &ConfirmText);
    BackButton = AddButton(back, 750, 120, &BackButtonText);
    BackButton->Clicked += [this] { OnCancel(); };
    ConfirmButton->Clicked += [this] { OnAccept(); };
}

void UIConsentQuestionGDPR::OnCancel() {
    // Back leads to a settings panel and not to the screen that asked. With no outcome yet, that
    // is the panel with sharing off, and the flow's callback stays pending.
    Ui().ActivateSettingsPanel();
}

void UIWarningGDPR::Build() {
    BuildWith("warning_title", "warning_desc", "warning_accept_button", "warning_confirm");
}

void UIWarningGDPR::OnAccept() {
    // AdConsentGiven is what the opener passed to ActivateWarningScreen. It can be true when the
    // first-consent screen is saved with ads on and analytics off; then confirming settles the
    // matter without the last screen.
    if (AdConsentGiven) {
        Ui().DeactivateAllScreens();
        Flow().GiveConsent(AdConsentGiven);
    } else {
        Ui().ActivateLastScreen(false, true);
    }
}

void UIDidNotSharePanelGDPR::Build() {
    BuildWith("warning_result_title", "warning_result_desc", "warning_result_accept_button",
              "warning_result_confirm");
}

void UIDidNotSharePanelGDPR::OnAccept() {
    // Passes on the value given to ActivateLastScreen, which is false when coming from the
    // warning. The decision is recorded before the banner invites the user to reconsider.
    Flow().GiveConsent(AdConsentGiven);
    Ui().DeactivateAllScreens();
    Ui().ActivateSupportBanner();
}

// ---- settings panels ----

void UISettingsPanelGDPR::Build() {
    MakeCard(0.15f, 0.15f);
    TitleText = AddLabel("privacy_title", 60, 140, 56, TextAlignment::MiddleCenter);
    DescText = AddLabel("privacy_desc_off", 230, 260);
    AdsToggle = AddToggleRow("privacy_row_1", 520, &AdsRowText, &ConsentLink);
    auto* access = Place("am_title", 660, 90, kMargin, kMargin);
    AccessText = MakeLabelOn(access, "am_title", 36, TextAlignment::MiddleLeft);
    // The button shares the label's object, so the whole strip reacts to a click, not just the
    // letters.
    AccessLink = access->GetGameObject()->AddComponent<Button>();
    auto* erase = Place("delete_title", 770, 90, kMargin, kMargin);
    DeleteText = MakeLabelOn(erase, "delete_title", 36, TextAlignment::MiddleLeft);
    DeleteLink = erase->GetGameObject()->AddComponent<Button>();
    SaveButton = AddButton("privacy_desc_button", 950, 120, &SaveButtonText);

    AdsToggle->GetButton()->Clicked += [this] { AdsToggle->Toggle(); };
    ConsentLink->Clicked += [] { Platform::UrlOpener::Instance().Open(GDPRUI::PrivacyUrl("/consent")); };
    AccessLink->Clicked += [] { Platform::UrlOpener::Instance().Open(GDPRUI::PrivacyUrl("/request")); };
    DeleteLink->Clicked += [this] { Ui().ActivateDeleteScreen(); };
    SaveButton->Clicked += [this] { OnSave(); };
}

void UISettingsPanelGDPR::OnEnable() {
    // Each opening starts with sharing off, in line with ActivateSettingsPanel, which shows this
    // panel only when the session has no consent to ads. A tick left from an earlier visit would
    // otherwise look like a saved choice.
    AdsToggle->SetState(false);
    GDPRScreen::OnEnable();
}

void UISettingsPanelGDPR::OnSave() {
    // Saving with the toggle off does not record a refusal directly; it goes through the warning
    // like the initial screen.
    if (AdsToggle->State()) {
        Ui().DeactivateAllScreens();
        Flow().GiveConsent(true);
    } else {
        Ui().ActivateWarningScreen(AdsToggle->State(), true, true);
    }
}

void UISettingsPanelGDPROn::Build() {
    MakeCard(0.2f, 0.2f);
    TitleText = AddLabel("privacy_title", 60, 140, 56, TextAlignment::MiddleCenter);
    DescText = AddLabel("privacy_desc", 230, 500);
    // MakeLabelOn switched rich text off, so this must come after AddLabel. The description's stop
    // link depends on it.
    DescText->SetRichText(true);
    SaveButton = AddButton("privacy_button_first_phase", 800, 120, &SaveButtonText);
    DescText->LinkClicked += [this](const std::string& id) { OnDescriptionLink(id); };
    SaveButton->Clicked += [this] { OnSave(); };
}

void UISettingsPanelGDPROn::OnDescriptionLink(const std::string&) {
    // The link's id is not looked at: whichever link is clicked marks the panel. Later clicks
    // return here, so the notice is not appended twice.
    if (_marked) return;
    _marked = true;
    // Nothing stores texts under this key, so the built-in second-phase texts are what shows.
    if (auto zov = StoredTexts(kZovTextsKey)) {
        DescText->SetText(zov->privacy_desc + "\n\n\n" + zov->privacy_desc_2);
        SaveButtonText->SetText(zov->privacy_button_second_phase);
    } else {
        // Added to the text now on the label, so the description stays readable above the notice.
        DescText->SetText(DescText->Text() +
                          "\n\n\nYou will stop sharing information for Advertising purposes. Please click on "
                          "'Save my choice.'");
        SaveButtonText->SetText("Save my choice");
    }
}

void UISettingsPanelGDPROn::OnSave() {
    // Before the link is clicked the button merely closes the panel and the consent stands. Once
    // marked, the same button starts the withdrawal, which takes effect only after the warning and
    // last screens are confirmed.
    if (_marked)
        Ui().ActivateWarningScreen(false, true, true);
    else
        Ui().DeactivateAllScreens();
}

// ---- delete screen ----

void UIDeleteGDPR::Build() {
    MakeCard(0.2f, 0.2f);
    TitleText = AddLabel("delete_title", 60, 140, 56, TextAlignment::MiddleCenter);
    DescText = AddLabel("delete_desc", 230, 500);
    // Lets a stored description carry links; the built-in one has none.
    DescText->SetRichText(true);
    BackButton = AddButton("am_back_btn", 800, 120, &BackButtonText);
    DescText->LinkClicked += [this](const std::string& id) { OnDescriptionLink(id); };
    BackButton->Clicked += [this] { Ui().ActivateSettingsPanel(); };
}

namespace {
// "https://host[:port]/..." -> "host"; empty for anything that is not an https address.
std::string HttpsHost(const std::string& url) {
    static const std::string scheme = "https://";
    // Tests the start of the string only, and with exact case, so a scheme in capitals also yields
    // an empty host.
    if (url.rfind(scheme, 0) != 0) return {};
    std::string rest = url.substr(scheme.size());
    // Cuts at the first slash, question mark or hash; without one, the whole rest is the
    // authority.
    std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string::npos) return {};  // no user part: it could hide the host
    std::string host = authority.substr(0, authority.find(':'));
    // Lower case on both sides makes the later comparison ignore case: "A.b:443" ends up as "a.b".
    // The cast to unsigned char is required, as tolower is undefined for negative char values.
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return host;
}
}  // namespace

void UIDeleteGDPR::OnDescriptionLink(const std::string& id) {
    std::string site = HttpsHost(Data::Settings::Instance().Services.PrivacySite);
    std::string host = HttpsHost(id);
    // An empty host on either side refuses the link, so without an https privacy site in the
    // settings none opens. The dot before the site keeps matches on whole name parts: for the site
    // "a.b", "help.a.b" passes and "xa.b" does not.
    bool ok = !site.empty() && !host.empty() && id.find_first_of(" \t\r\n") == std::string::npos &&
              (host == site || (host.size() > site.size() && host.ends_with("." + site)));
    if (!ok) {
        Components::Log::Instance().Warn("Ignored a link that is not on the privacy site: " + id,
                                         "UIDeleteGDPR");
        return;
    }
    Platform::UrlOpener::Instance().Open(id);
}

// ---- support banner ----

void UISupportBannerGDPR::Build() {
    // Lays out a strip 260 high along the bottom edge and skips MakeCard, so no dimming image
    // covers the rest of the screen.
    auto* root = GetGameObject()->GetComponent<RectTransform>();
    root->SetAnchors({0, 0}, {1, 0});
    root->SetPivot({0.5f, 0});
    root->SetAnchoredPosition({0, 0});
    root->SetSizeDelta({0, 260});
    GetGameObject()->AddComponent<Engine::Image>()->SetColor(kCardColor);
    // Place puts elements on _card, so the root has to take that role before the first one is
    // added.
    _card = root;
    BannerText = AddLabel("banner_desc", 20, 110, 38, TextAlignment::MiddleCenter);
    // On a canvas 1080 wide this button runs from 120 to 540 and the close button from 540 to 960,
    // so they meet in the middle.
    auto* privacy = Place("Privacy Button", 140, 100, kMargin * 2, 540);
    privacy->GetGameObject()->AddComponent<Engine::Image>()->SetColor(kButtonColor);
    PrivacyButton = privacy->GetGameObject()->AddComponent<Button>();
    auto* close = Place("Close Button", 140, 100, 540, kMargin * 2);
    close->GetGameObject()->AddComponent<Engine::Image>()->SetColor(UIToggleButton::kOffColor);
    CloseButton = close->GetGameObject()->AddComponent<Button>();
    PrivacyButton->Clicked += [this] {
        // DeactivateAllScreens does not include the banner, so it has to hide itself before the
        // panel opens.
        Hide();
        Ui().ActivateSettingsPanel();
    };
    CloseButton->Clicked += [this] { Hide(); };
}

void UISupportBannerGDPR::SetTexts() {
    _texts = StoredTexts(Internal::Utils::Constants::GDPRPrefKey);
    if (!_texts) return;  // the built-in text stays
    // The fallback repeats the table's banner_desc entry; change both together, or the banner's
    // wording will depend on whether texts are stored.
    BannerText->SetText(Internal::Utils::StringUtils::GetValueOrOriginal(
        _texts->banner_desc, "Support us by allowing data sharing"));
}

// ---- learn-more and first-consent screens ----

void UILearnMoreGDPR::Build() {
    MakeCard();
    TitleText = AddLabel("learn_more_title", 60, 140, 56, TextAlignment::MiddleCenter);
    DescText = AddLabel("learn_more_desc", 230, 260);
    Row1Text = AddLabel("learn_more_row_1", 520, 150);
    Row2Text = AddLabel("learn_more_row_2", 690, 150);
    Row3Text = AddLabel("learn_more_row_3", 860, 150);
    AcceptButton = AddButton("learn_more_accept_button", 1100, 120, &AcceptButtonText);
    PrivacySettingsButton = AddButton("learn_more_privacy_settings", 1250, 120);
    PrivacySettingsButton->Clicked += [this] { Ui().ActivateInitialScreen(); };
}

void UILearnMoreGDPR::SetTexts() {
    GDPRScreen::SetTexts();
    // Runs after the base call, which has just restored the title with its marker.
    TitleText->SetText(WithGameName(TitleText->Text()));
}

void UIFirstConsentGDPR::Build() {
    MakeCard(0.2f, 0.2f);
    AddLabel("privacy_title", 60, 140, 56, TextAlignment::MiddleCenter);
    Label* adsLabel = nullptr;
    Label* analyticsLabel = nullptr;
    AdsToggle = AddToggleRow("privacy_row_1", 260, &adsLabel);
    AnalyticsToggle = AddToggleRow("initial_text_analytics", 400, &analyticsLabel);
    SaveButton = AddButton("privacy_desc_button", 650, 120);
    BackButton = AddButton("am_back_btn", 800, 120);
    AdsToggle->GetButton()->Clicked += [this] { AdsToggle->Toggle(); };
    AnalyticsToggle->GetButton()->Clicked += [this] { AnalyticsToggle->Toggle(); };
    SaveButton->Clicked += [this] { OnSave(); };
    BackButton->Clicked += [this] { Ui().DeactivateAllScreens(); };
}

void UIFirstConsentGDPR::OnSave() {
    // Both toggles must be on for a direct consent. With ads on and analytics off, the warning
    // opens with ads true, and confirming it still grants consent to ads.
    if (AdsToggle->State() && AnalyticsToggle->State()) {
        Hide();
        Flow().GiveConsent(true);
    } else {
        Ui().ActivateWarningScreen(AdsToggle->State(), AnalyticsToggle->State(), true);
    }
}

// ---- controller ----

template <class S>
S* GDPRUI::MakeScreen(const std::string& name) {
    auto* rect = MakeRect(name, GetTransform());
    rect->Fill();
    // Built while off: a screen sets its texts when it starts, and it has no elements before Build.
    rect->GetGameObject()->SetActive(false);
    // Build runs once for each screen, here. A second run would add the elements again and connect
    // further click handlers.
    S* screen = rect->GetGameObject()->template AddComponent<S>();
    screen->Build();
    return screen;
}

void GDPRUI::OnSingletonCreate() {
    // Screens and canvas live on this object, so keeping it across loads keeps the pointers below
    // usable in the next scene.
    KeepAcrossLoads();
    _canvas = GetGameObject()->AddComponent<Engine::Canvas>();
    _canvas->SetRenderMode(Engine::CanvasRenderMode::ScreenSpaceCamera);  // the main camera
    _canvas->SetScaleMode(Engine::CanvasScaleMode::ScaleWithScreenSize);
    _canvas->SetReferenceResolution({1080, 1920});
    // Halfway between following the width and following the height, so layouts hold up on displays
    // both wider and narrower than the reference.
    _canvas->SetMatchWidthOrHeight(0.5f);
    _canvas->SetSortingOrder(kSortingOrder);
    InitialScreen = MakeScreen<UIInitialGDPR>("InitialScreen");
    WarningScreen = MakeScreen<UIWarningGDPR>("WarningScreen");
    LastScreen = MakeScreen<UIDidNotSharePanelGDPR>("LastScreen");
    SettingsPanelOff = MakeScreen<UISettingsPanelGDPR>("SettingsPanelOff");
    SettingsPanelOn = MakeScreen<UISettingsPanelGDPROn>("SettingsPanelOn");
    DeletePanel = MakeScreen<UIDeleteGDPR>("DeletePanel");
    LearnMoreScreen = MakeScreen<UILearnMoreGDPR>("LearnMoreScreen");
    FirstConsentScreen = MakeScreen<UIFirstConsentGDPR>("FirstConsentScreen");
    SupportBanner = MakeScreen<UISupportBannerGDPR>("SupportBanner");
}

void GDPRUI::DeactivateAllScreens() {
    // The list type is spelled out because the pointers have different classes, from which a
    // braced list cannot deduce a common type. The support banner is left out; its own two buttons
    // hide it.
    for (GDPRScreen* s : std::initializer_list<GDPRScreen*>{InitialScreen, WarningScreen, LastScreen,
                                                            SettingsPanelOn, SettingsPanelOff, DeletePanel})
        s->Hide();
}

void GDPRUI::ActivateInitialScreen() {
    DeactivateAllScreens();
    InitialScreen->Show();
}

void GDPRUI::ActivateWarningScreen(bool adOption, bool analyticOption, bool isForFirstConsent) {
    DeactivateAllScreens();
    // The flags are set before Show and stay until the next call, so each opening has to pass all
    // three.
    WarningScreen->AdConsentGiven = adOption;
    WarningScreen->AnalyticConsentGiven = analyticOption;
    WarningScreen->IsForFirstConsent = isForFirstConsent;
    WarningScreen->Show();
}

void GDPRUI::ActivateLastScreen(bool adConsent, bool analyticsConsent) {
    DeactivateAllScreens();
    // The screen's confirm handler hands this value to GiveConsent, so it decides what is
    // recorded.
    LastScreen->AdConsentGiven = adConsent;
    LastScreen->AnalyticConsentGiven = analyticsConsent;
    LastScreen->Show();
}

void GDPRUI::ActivateSettingsPanel() {
    DeactivateAllScreens();
    // Looked up on each opening, so a choice made moments ago already counts: after
    // GiveConsent(true) the panel with sharing on appears. A missing outcome is treated like a
    // refusal.
    const auto& result = Internal::GDPR::GDPR::Instance().SessionConsentResult;
    if (result && result->AdsConsent)
        SettingsPanelOn->Show();
    else
        SettingsPanelOff->Show();
}

void GDPRUI::ActivateDeleteScreen() {
    DeactivateAllScreens();
    DeletePanel->Show();
}

void GDPRUI::ActivateSupportBanner() {
    DeactivateAllScreens();
    SupportBanner->Show();
}

// The path must bring its own leading slash. Slashes at the end of the site are dropped first, so
// a site ending in one or several still joins "/privacy" with a single slash.
std::string GDPRUI::PrivacyUrl(const std::string& path) {
    std::string site = Data::Settings::Instance().Services.PrivacySite;
    while (!site.empty() && site.back() == '/') site.pop_back();
    return site + path;
}

}  // namespace Qez::UI::GDPR
