/*
 * Builds, fills and plays the promoted game's video panel. Show takes the game and the cached
 * file's path from QezCrossPromo, sets the texts and the address, and leaves the wait for the
 * prepared video to the Play routine. The player's events drive the rest: a start reports the
 * impression, an error hides the panel. A click on the button is reported and then opens the
 * store.
 */
#include "publisher_sdk/cross_promo/cross_promotion_panel.h"

#include "engine/runtime/awaitables.h"
#include "engine/scene/resources.h"
#include "publisher_sdk/analytics/qez_analytics.h"
#include "publisher_sdk/components/log.h"
#include "publisher_sdk/components/request_runner.h"
#include "publisher_sdk/cross_promo/qez_cross_promo.h"
#include "publisher_sdk/internal/storage/prefs_storage.h"
#include "publisher_sdk/internal/utils/constants.h"
#include "publisher_sdk/platform/url_opener.h"

namespace Qez::UI::CrossPromotion {

using Components::Log;
using Core::QezCrossPromo;

namespace {
// The zero size delta makes the rectangle fill exactly the span between its anchors, which are
// fractions of the parent. At the 1080 x 1920 reference size, the video's anchors 0.05 to 0.95 and
// 0.35 to 0.8 give 972 x 864.
Engine::RectTransform* Rect(const std::string& name, Engine::Transform* parent, Engine::Vector2 min,
                            Engine::Vector2 max) {
    auto* go = Engine::GameObject::Create(name, parent);
    auto* rect = go->AddComponent<Engine::RectTransform>();
    rect->SetAnchors(min, max);
    rect->SetSizeDelta({0, 0});
    return rect;
}
}  // namespace

// Build returns the root object, so the panel itself comes out through made. A panel registered by
// the end of the build wins over made, which keeps the result the same as Current().
CrossPromotionPanel* CrossPromotionPanel::Create() {
    if (auto* current = Current()) return current;
    CrossPromotionPanel* made = nullptr;
    // Built in one scope, so that the panel's creation step sees its fields.
    Engine::Resources::Build([&made](Engine::Transform* parent) { return Build(parent, made); });
    return Current() ? Current() : made;
}

Engine::GameObject* CrossPromotionPanel::Build(Engine::Transform* parent, CrossPromotionPanel*& made) {
    auto* root = Engine::GameObject::Create("CrossPromotionPanel", parent);
    root->AddComponent<Engine::RectTransform>();
    auto* canvas = root->AddComponent<Engine::Canvas>();
    canvas->SetScaleMode(Engine::CanvasScaleMode::ScaleWithScreenSize);
    canvas->SetReferenceResolution({1080, 1920});
    canvas->SetMatchWidthOrHeight(0.5f);
    canvas->SetSortingOrder(kSortingOrder);
    auto* panel = Rect("CrossPromo", root->GetTransform(), {0, 0}, {1, 1});
    auto* dim = panel->GetGameObject()->AddComponent<Engine::Image>();
    dim->SetColor({0, 0, 0, 0.85f});
    auto* video = Rect("Video", panel->GetTransform(), {0.05f, 0.35f}, {0.95f, 0.8f});
    auto* image = video->GetGameObject()->AddComponent<Engine::RawImage>();
    auto* headline = Rect("Headline", panel->GetTransform(), {0.05f, 0.82f}, {0.95f, 0.92f});
    auto* headlineLabel = headline->GetGameObject()->AddComponent<Engine::Label>();
    headlineLabel->SetFontSize(56);
    headlineLabel->SetAlignment(Engine::TextAlignment::MiddleCenter);
    auto* button = Rect("PlayButton", panel->GetTransform(), {0.2f, 0.18f}, {0.8f, 0.28f});
    button->GetGameObject()->AddComponent<Engine::Image>()->SetColor({0.2f, 0.7f, 0.35f, 1});
    auto* playButton = button->GetGameObject()->AddComponent<Engine::Button>();
    auto* caption = Rect("Caption", button->GetTransform(), {0, 0}, {1, 1});
    auto* captionLabel = caption->GetGameObject()->AddComponent<Engine::Label>();
    captionLabel->SetFontSize(48);
    captionLabel->SetAlignment(Engine::TextAlignment::MiddleCenter);
    auto* player = root->AddComponent<Platform::VideoPlayer>();
    made = root->AddComponent<CrossPromotionPanel>();
    // These must be filled before Build returns: OnSingletonCreate tests CrossPromoGO, Player and
    // PlayButton for null, and with empty fields it would leave the panel visible and subscribe to
    // nothing.
    made->Player = player;
    made->HeadlineText = headlineLabel;
    made->ButtonText = captionLabel;
    made->Image = image;
    made->CrossPromoGO = panel->GetGameObject();
    made->PlayButton = playButton;
    return root;
}

// The null tests let a panel without a player or button still be created. The handlers go through
// a Ref because an event may arrive when the panel is gone.
void CrossPromotionPanel::OnSingletonCreate() {
    KeepAcrossLoads();
    if (CrossPromoGO) CrossPromoGO->SetActive(false);
    Engine::Ref<CrossPromotionPanel> self(this);
    if (Player) {
        _started = Player->Started.Subscribe([self] {
            if (auto* panel = self.Get()) panel->OnStarted();
        });
        _error = Player->ErrorReceived.Subscribe([self](const std::string& message) {
            if (auto* panel = self.Get()) panel->OnError(message);
        });
    }
    if (PlayButton)
        _clicked = PlayButton->Clicked.Subscribe([self] {
            if (auto* panel = self.Get()) panel->OnPlayClick();
        });
}

// The player or the button may be destroyed before the panel, and then there is nothing left to
// unsubscribe from.
void CrossPromotionPanel::OnDestroy() {
    if (Player && Player->IsAlive()) {
        Player->Started.Unsubscribe(_started);
        Player->ErrorReceived.Unsubscribe(_error);
    }
    if (PlayButton && PlayButton->IsAlive()) PlayButton->Clicked.Unsubscribe(_clicked);
}

void CrossPromotionPanel::Show() {
    auto& storage = Internal::Storage::PrefsStorage::Instance();
    if (!storage.HasKey(Internal::Utils::Constants::CrossPromotionData)) return;
    auto* promo = QezCrossPromo::Current();
    // Without the video on disk the player would only fail.
    if (!promo || !promo->IsReady() || !promo->Game()) {
        Log::Instance().Warn("Cross promotion video is not ready", "Show");
        return;
    }
    try {
        Log::Instance().Info("Showing Cross Promotion panel...", "Show");
        // A Play routine from an earlier Show may still be waiting for its video; left running, it
        // would start the player a second time.
        StopAllRoutines();
        const auto& game = *promo->Game();
        Player->SetUrl("file://" + promo->VideoPath());
        HeadlineText->SetText(game.Text);
        ButtonText->SetText(game.ButtonText);
        StartRoutine(Play());
    } catch (const std::exception& e) {
        Log::Instance().Exception(e, "Show");
        Hide();
    }
}

Engine::Routine CrossPromotionPanel::Play() {
    CrossPromoGO->SetActive(true);
    Player->Prepare();
    Engine::Ref<Platform::VideoPlayer> player(Player);
    // The wait also ends when the player is gone, since a destroyed player never becomes prepared
    // and the routine would hang. The check after it then leaves before the texture is read.
    Engine::WaitUntil prepared([player] { return !player.Get() || player->IsPrepared(); });
    co_await prepared;
    if (!Player->IsAlive()) co_return;
    Image->SetTexture(Player->Texture());
    Player->Play();
}

void CrossPromotionPanel::Hide() {
    if (CrossPromoGO) CrossPromoGO->SetActive(false);
    // Without this, a Play still waiting for the video would start it behind the hidden panel.
    StopAllRoutines();
    if (Player) Player->Stop();
}

// Runs on the player's start event and not from Show, so a video that fails to prepare counts no
// impression. The analytics event is logged even when the tracking address is refused.
void CrossPromotionPanel::OnStarted() {
    Log::Instance().Debug("VideoPlayer: started", "OnStarted");
    auto* promo = QezCrossPromo::Current();
    if (!promo || !promo->Game()) return;
    const auto& game = *promo->Game();
    if (QezCrossPromo::IsHttps(game.ImpressionUrl))
        Components::RequestRunner::AttributionTrack(game.ImpressionUrl);
    else
        Log::Instance().Warn("Impression address is not https; not called", "OnStarted");
    Core::QezAnalytics::Instance()->LogCrossPromoImpression(game.GameId, game.GameName, game.Creative);
}

void CrossPromotionPanel::OnError(const std::string& message) {
    Log::Instance().Debug("VideoPlayer: error: " + message, "OnError");
    Hide();
}

// The click is tracked and logged before the package check, so it counts even when the store is
// not opened.
void CrossPromotionPanel::OnPlayClick() {
    try {
        auto* promo = QezCrossPromo::Current();
        if (!promo || !promo->Game()) return;
        const auto& game = *promo->Game();
        if (QezCrossPromo::IsHttps(game.ClickUrl))
            Components::RequestRunner::AttributionTrack(game.ClickUrl);
        else
            Log::Instance().Warn("Click address is not https; not called", "OnPlayClick");
        Core::QezAnalytics::Instance()->LogCrossPromoClick(game.GameId, game.GameName, game.Creative);
        if (!QezCrossPromo::IsPackageName(game.AndroidBundleId)) {
            Log::Instance().Warn("Not a package name, store not opened: " + game.AndroidBundleId, "OnPlayClick");
            return;
        }
        // IsPackageName admits only letters, digits, underscores and dots, so the id cannot add
        // further parameters to this address.
        Platform::UrlOpener::Instance().Open("market://details?id=" + game.AndroidBundleId);
    } catch (const std::exception& e) {
        Log::Instance().Exception(e, "OnPlayClick");
    }
}

}  // namespace Qez::UI::CrossPromotion
