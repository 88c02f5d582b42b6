/*
 * Builds the strip behind the banner and keeps it in step with banner events. Create nests canvas,
 * strip and image, and the behaviour sits on the image. OnStart subscribes to the shared showing
 * and hiding events, which toggle the image object, and to the mediation SDK's load event, which
 * sizes the strip. OnDestroy undoes those subscriptions.
 */
#include "publisher_sdk/ads/banner_background.h"

#include "engine/platform/device_info.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene_manager.h"
#include "publisher_sdk/ads/ad_units.h"
#include "publisher_sdk/data/settings.h"
#include "publisher_sdk/internal/utils/utils.h"

namespace Qez::UI {

BannerBackground* BannerBackground::Create() {
    if (auto* current = Current()) return current;
    auto* canvasObject = Engine::GameObject::Create("BannerBackground");
    auto* canvas = canvasObject->AddComponent<Engine::Canvas>();
    canvas->SetSortingOrder(kSortingOrder);  // pixels: one canvas unit per screen pixel
    auto* strip = Engine::GameObject::Create("Strip", canvasObject->GetTransform());
    auto* rect = strip->AddComponent<Engine::RectTransform>();
    // Anchored along the whole bottom edge, so the width follows the canvas and the size delta's y
    // alone is the height: 0 until a banner loads.
    rect->SetAnchors({0, 0}, {1, 0});
    rect->SetSizeDelta({0, 0});
    auto* imageObject = Engine::GameObject::Create("Image", strip->GetTransform());
    imageObject->AddComponent<Engine::RectTransform>()->Fill();
    imageObject->GetComponent<Engine::RectTransform>()->SetSizeDelta({0, 0});
    imageObject->AddComponent<Engine::Image>()->SetRaycastTarget(false);
    // Added last, because OnSingletonCreate finds the strip and the canvas by walking up from the
    // image.
    auto* made = imageObject->AddComponent<BannerBackground>();
    return Current() ? Current() : made;
}

void BannerBackground::OnSingletonCreate() {
    Engine::Transform* parent = GetTransform()->Parent();
    Engine::Transform* canvas = parent ? parent->Parent() : nullptr;
    if (canvas) Engine::SceneManager::KeepAcrossLoads(canvas->GetGameObject());
    _image = GetGameObject()->GetComponent<Engine::Image>();
    if (!_image) _image = GetGameObject()->AddComponent<Engine::Image>();
    _rect = parent ? parent->GetGameObject()->GetComponent<Engine::RectTransform>() : nullptr;
    auto c = Data::Settings::Instance().BannerBackgroundColor;
    SetColor({c.r, c.g, c.b, c.a});
}

void BannerBackground::OnStart() {
    // An instance that is not the registered one subscribes to nothing, so its `_sdk` stays null
    // and OnDestroy has nothing to undo.
    if (Current() != this) return;
    _showing = Ads::BannerAd::OnBannerShowing().Subscribe([this] { Show(); });
    _hiding = Ads::BannerAd::OnBannerHiding().Subscribe([this] { Hide(); });
    _sdk = Platform::MediationSdk::Shared();
    _loaded = _sdk->BannerLoaded.Subscribe(
        [this](const std::string& unit, float height) { OnBannerAdLoaded(unit, height); });
    Hide();
    CalculateHeight();
}

void BannerBackground::OnDestroy() {
    if (!_sdk) return;
    Ads::BannerAd::OnBannerShowing().Unsubscribe(_showing);
    Ads::BannerAd::OnBannerHiding().Unsubscribe(_hiding);
    _sdk->BannerLoaded.Unsubscribe(_loaded);
    _sdk.reset();
}

void BannerBackground::SetColor(Engine::Color color) {
    if (_image) _image->SetColor(color);
}

// At 320 dpi the density is 2. A phone screen 1920 pixels high exceeds 2 x 400 = 800, so the
// banner takes 54 x 2 = 108 pixels; with a bottom inset of 48 the result is 156. At 720 pixels
// high it takes 32 x 2 = 64 plus the inset.
float BannerBackground::CalculateHeight(float dpi, float screenHeight, bool isTablet, float bottomInset) {
    float density = dpi / 160.0f;
    float bannerDp = isTablet ? 60.0f : (density * 400 < screenHeight ? 54.0f : 32.0f);
    return density * bannerDp + bottomInset;
}

void BannerBackground::CalculateHeight() {
    _calculatedBannerHeight = CalculateHeight(
        Engine::DeviceInfo::Instance()->ScreenDpi(), static_cast<float>(Engine::Screen::Height()),
        Internal::Utils::DeviceUtils::IsTablet(), Engine::Screen::SafeArea().y);
}

void BannerBackground::OnBannerAdLoaded(const std::string&, float height) {
    // The reported height only tells whether there is a banner; the strip's size comes from the
    // screen, measured again on each load.
    if (height <= 0) return;
    CalculateHeight();
    if (!_rect) return;
    _rect->SetSizeDelta({0, _calculatedBannerHeight});
    // Lifts the strip from its bottom anchor by half its height, 78 for a height of 156.
    _rect->SetAnchoredPosition({0, _calculatedBannerHeight / 2});
}

}  // namespace Qez::UI
