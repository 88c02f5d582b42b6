#pragma once
// The SDK's self-start: its templates ("Prefabs/Qez", "Prefabs/RateUS", "Prefabs/GDPRCanvas",
// "Prefabs/BannerBackground" and the attribution SDK's object) are built in code and registered by
// resource path; the hook before the first scene instantiates them, and the orchestrator made from
// "Prefabs/Qez" starts the chain unless the settings' DisableAutoInit is set.
#include <string>

namespace Qez::Components {

struct AutoInitialize {
    static constexpr const char* kQezTemplate = "Prefabs/Qez";
    static constexpr const char* kRateUsTemplate = "Prefabs/RateUS";
    static constexpr const char* kGdprTemplate = "Prefabs/GDPRCanvas";
    static constexpr const char* kBannerTemplate = "Prefabs/BannerBackground";
    // The attribution SDK finds its object by this name.
    static constexpr const char* kAttributionTemplate = "AttributionSdk";
    // The hook's order before the first scene: after the game's own settings and the core packages.
    static constexpr int kStartupOrder = 300;

    // Registers the templates (those not registered yet) and the start-up hook. Call before
    // Engine::Boot(), after every engine reset; a second call in one engine life does nothing.
    static void RegisterStartupHooks();
    static void RegisterTemplates();
    // The start-up hook itself.
    static void OnLoadBeforeScene();
};

}  // namespace Qez::Components
