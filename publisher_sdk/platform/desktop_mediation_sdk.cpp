/*
 * Provides the desktop doubles of the ad mediation and attribution SDKs and the slots that hold
 * the instances in use. Requests answer through Later, a frame afterwards, so a caller can finish
 * its own work before the event arrives. A fullscreen ad goes from requested to ready to shown to
 * closed, with one panel at a time for all units; banners live in a map by unit and stay until
 * destroyed. Delayed steps hold a shared pointer to the mediation SDK, so replacing the instance
 * does not free it under them.
 */
#include "publisher_sdk/platform/desktop_mediation_sdk.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/platform/device_info.h"
#include "engine/platform/screen.h"
#include "engine/render/canvas.h"
#include "engine/render/canvas_widgets.h"
#include "engine/render/label.h"
#include "engine/runtime/engine_reset.h"
#include "engine/runtime/routine.h"
#include "engine/scene/scene_manager.h"
#include "publisher_sdk/components/coroutine_runner.h"
#include "publisher_sdk/components/log.h"
#include "publisher_sdk/platform/attribution_sdk.h"

namespace Qez::Platform {

namespace {
std::shared_ptr<MediationSdk>& MediationSlot() {
    // Allocated once and not freed, so no static destructor can run while late code still uses the
    // slot.
    static auto* slot = new std::shared_ptr<MediationSdk>();
    return *slot;
}
std::shared_ptr<AttributionSdk>& AttributionSlot() {
    static auto* slot = new std::shared_ptr<AttributionSdk>();
    return *slot;
}
void HookReset() {
    static const bool hooked = [] {
        Engine::AddResetHook([] {
            MediationSlot().reset();
            AttributionSlot().reset();
        });
        return true;
    }();
    (void)hooked;
}

void Later(double realSeconds, std::function<void()> action) {
    // The lambda must capture nothing: the closure is gone when Later returns, while a coroutine's
    // parameters are copied into its frame and outlive the wait.
    auto body = [](double seconds, std::function<void()> act) -> Engine::Routine {
        if (seconds > 0)
            co_await Engine::Delay(seconds, Engine::DelayType::RealTime);
        else
            co_await Engine::Frames(1);
        act();
    };
    Components::CoroutineRunner::Instance()->Begin(body(realSeconds, std::move(action)));
}

std::string ImpressionJson(const std::string& unit, const std::string& format) {
    return R"({"ad_unit_id":")" + unit + R"(","ad_format":")" + format +
           R"(","network_name":"Desktop","publisher_revenue":0})";
}
}  // namespace

MediationSdk& MediationSdk::Instance() {
    return *Shared();
}

std::shared_ptr<MediationSdk> MediationSdk::Shared() {
    HookReset();
    auto& slot = MediationSlot();
    if (!slot) slot = std::make_shared<DesktopMediationSdk>();
    return slot;
}

void MediationSdk::SetInstance(std::shared_ptr<MediationSdk> sdk) {
    HookReset();
    MediationSlot() = std::move(sdk);
}

AttributionSdk& AttributionSdk::Instance() {
    HookReset();
    auto& slot = AttributionSlot();
    if (!slot) slot = std::make_shared<DesktopAttributionSdk>();
    return *slot;
}

void AttributionSdk::SetInstance(std::shared_ptr<AttributionSdk> sdk) {
    HookReset();
    AttributionSlot() = std::move(sdk);
}

void DesktopAttributionSdk::Start(const AttributionConfig& config) {
    Components::Log::Instance().Debug(std::string("Attribution started in the ") +
                                          (config.environment == AttributionConfig::Environment::Production
                                               ? "production"
                                               : "sandbox") +
                                          " environment",
                                      "Attribution");
}

void DesktopAttributionSdk::TrackAdRevenue(const std::string& source, const std::string& impressionJson) {
    Components::Log::Instance().Debug("Ad revenue from " + source + ": " + impressionJson, "Attribution");
}

void DesktopAttributionSdk::TrackEvent(const AttributionEvent& event) {
    Components::Log::Instance().Debug("Attribution event " + event.token, "Attribution");
}

// ---- the desktop mediation stand-in

void DesktopMediationSdk::Initialize(const MediationInitOptions&) {
    // shared_from_this needs the object to be owned by a shared_ptr, as Shared() makes it. The
    // copy in the lambda keeps it alive until the event is raised.
    auto self = shared_from_this();
    Later(0, [self] { self->Initialized.Raise(); });
}

void DesktopMediationSdk::RequestInterstitial(const std::string& unit, const std::string&) {
    auto self = shared_from_this();
    Later(0, [self, unit] {
        // Marked ready before the event, so a handler may show the ad at once.
        self->_ready[unit] = true;
        self->InterstitialLoaded.Raise(unit);
    });
}

void DesktopMediationSdk::RequestRewarded(const std::string& unit) {
    auto self = shared_from_this();
    Later(0, [self, unit] {
        self->_ready[unit] = true;
        self->RewardedLoaded.Raise(unit);
    });
}

void DesktopMediationSdk::ShowInterstitial(const std::string& unit) {
    ShowFullscreen(unit, false);
}
void DesktopMediationSdk::ShowRewarded(const std::string& unit) {
    ShowFullscreen(unit, true);
}

void DesktopMediationSdk::Countdown(Engine::Ref<Engine::Label> label, std::string format) {
    auto body = [](Engine::Ref<Engine::Label> shown, std::string text) -> Engine::Routine {
        // ShowFullscreen has already written the full number, so the loop starts one lower and
        // stops at 1. For a length of 5 seconds it would write 4, 3, 2, 1, one second apart.
        for (int left = static_cast<int>(std::ceil(kFullscreenSeconds)) - 1; left > 0; --left) {
            co_await Engine::Delay(1.0, Engine::DelayType::RealTime);
            if (!shown) co_return;
            shown->SetText(Engine::Format(text, left));
        }
    };
    Components::CoroutineRunner::Instance()->Begin(body(std::move(label), std::move(format)));
}

Engine::GameObject* DesktopMediationSdk::MakeOverlay(const std::string& name, int sortingOrder) {
    auto* go = Engine::GameObject::Create(name);
    Engine::SceneManager::KeepAcrossLoads(go);
    auto* canvas = go->AddComponent<Engine::Canvas>();
    canvas->SetSortingOrder(sortingOrder);
    return go;
}

void DesktopMediationSdk::ShowFullscreen(const std::string& unit, bool rewarded) {
    // An unknown unit is inserted as not ready by the lookup and so is refused. An open panel
    // refuses any other ad, whatever its unit.
    if (!_ready[unit] || _panel) {
        if (rewarded)
            RewardedFailedToPlay.Raise(unit, "Not ready");
        else
            InterstitialFailedToDisplay.Raise(unit, "Not ready");
        return;
    }
    // One request pays for one showing; the unit must be requested again.
    _ready[unit] = false;
    // 30000 lies above the banners' 29000.
    auto* go = MakeOverlay(rewarded ? "Desktop Rewarded Video" : "Desktop Interstitial", 30000);
    // The game stays dimly visible around a card that tells what the ad is and counts down to its end.
    auto* backdrop = Engine::GameObject::Create("Backdrop", go->GetTransform());
    auto* backdropRect = backdrop->AddComponent<Engine::RectTransform>();
    backdropRect->Fill();
    backdropRect->SetSizeDelta({0, 0});
    backdrop->AddComponent<Engine::Image>()->SetColor({0, 0, 0, 0.6f});
    auto* card = Engine::GameObject::Create("Card", backdrop->GetTransform());
    auto* cardRect = card->AddComponent<Engine::RectTransform>();
    cardRect->SetAnchors({0.1f, 0.32f}, {0.9f, 0.68f});
    // With a zero size delta the card fills its anchors exactly: 80% of the width and 36% of the
    // height.
    cardRect->SetSizeDelta({0, 0});
    card->AddComponent<Engine::Image>()->SetColor(rewarded ? Engine::Color(0.35f, 0.15f, 0.45f, 1)
                                                           : Engine::Color(0.10f, 0.30f, 0.40f, 1));
    auto text = [card](const char* name, Engine::Vector2 min, Engine::Vector2 max, float size) {
        auto* part = Engine::GameObject::Create(name, card->GetTransform());
        auto* rect = part->AddComponent<Engine::RectTransform>();
        rect->SetAnchors(min, max);
        rect->SetSizeDelta({0, 0});
        auto* label = part->AddComponent<Engine::Label>();
        label->SetFontSize(size);
        label->SetAlignment(Engine::TextAlignment::MiddleCenter);
        return label;
    };
    text("Caption", {0.05f, 0.5f}, {0.95f, 0.9f}, 44)
        ->SetText(rewarded ? "Rewarded video (desktop)" : "Interstitial (desktop)");
    Engine::Label* countdown = text("Countdown", {0.05f, 0.1f}, {0.95f, 0.45f}, 34);
    const char* countdownFormat = rewarded ? "Reward in {0} s" : "Closes in {0} s";
    countdown->SetText(Engine::Format(countdownFormat, static_cast<int>(std::ceil(kFullscreenSeconds))));
    Countdown(Engine::Ref<Engine::Label>(countdown), countdownFormat);
    // Set before the events below, so a handler that tries to show another ad gets "Not ready".
    _panel = Engine::Ref<Engine::GameObject>(go);

    if (rewarded) {
        RewardedShown.Raise(unit);
        ImpressionTracked.Raise(
            unit, {"Rewarded video", "Desktop", unit, 0.0, ImpressionJson(unit, "Rewarded video")});
    } else {
        InterstitialShown.Raise(unit);
        ImpressionTracked.Raise(unit,
                                {"Fullscreen", "Desktop", unit, 0.0, ImpressionJson(unit, "Fullscreen")});
    }
    auto self = shared_from_this();
    Later(kFullscreenSeconds, [self, unit, rewarded] {
        if (auto* shown = self->_panel.Get()) Engine::Destroy(shown);
        // Cleared before the events, so a handler can show the next ad if it is ready.
        self->_panel.Reset();
        if (rewarded) {
            // The reward comes before the close, so a close handler can already know that it was
            // earned.
            self->RewardedReceivedReward.Raise(unit);
            self->RewardedClosed.Raise(unit);
        } else {
            self->InterstitialDismissed.Raise(unit);
        }
    });
}

void DesktopMediationSdk::RequestBanner(const std::string& unit, BannerPosition, int, int) {
    // Density follows the 160 dpi baseline: 320 dpi gives 2 and a strip 640 pixels wide. A
    // reported dpi of 0 counts as density 1. The position arguments are not used: the strip sits
    // at the bottom centre.
    float density = Engine::DeviceInfo::Instance()->ScreenDpi() / 160.0f;
    if (density <= 0) density = 1;
    float height = kBannerHeightDp * density;
    auto self = shared_from_this();
    Later(0, [self, unit, height, density] {
        auto& slot = self->_banners[unit];
        // An existing banner is reused, also a hidden one, which SetActive below shows again.
        if (!slot) {
            auto* go = self->MakeOverlay("Desktop Banner", 29000);
            auto* strip = Engine::GameObject::Create("Strip", go->GetTransform());
            auto* rect = strip->AddComponent<Engine::RectTransform>();
            rect->SetAnchors({0.5f, 0}, {0.5f, 0});
            rect->SetPivot({0.5f, 0});
            rect->SetAnchoredPosition({0, Engine::Screen::SafeArea().y});
            rect->SetSizeDelta({320 * density, height});
            strip->AddComponent<Engine::Image>()->SetColor({0.95f, 0.65f, 0.10f, 1});
            slot = Engine::Ref<Engine::GameObject>(go);
        }
        slot->SetActive(true);
        self->BannerLoaded.Raise(unit, height);
        self->ImpressionTracked.Raise(unit, {"Banner", "Desktop", unit, 0.0, ImpressionJson(unit, "Banner")});
    });
}

void DesktopMediationSdk::HideBanner(const std::string& unit) {
    if (auto* go = _banners[unit].Get()) go->SetActive(false);
}

void DesktopMediationSdk::DestroyBanner(const std::string& unit) {
    if (auto* go = _banners[unit].Get()) Engine::Destroy(go);
    // Dropping the entry makes the next request build a new strip.
    _banners.erase(unit);
}

}  // namespace Qez::Platform
