/*
 * Brings up the social SDK and tells it that the app is active. Init starts the SDK, its callback
 * lands in InitCallback, and only success there sets _didInit, the flag that lets
 * OnApplicationPause activate the app again on resume.
 */
#include "publisher_sdk/core/social_sdk_initializer.h"

#include "publisher_sdk/components/log.h"
#include "publisher_sdk/platform/social_sdk.h"

namespace Qez::Components {


void SocialSdkInitializer::Init() {
    auto& sdk = Platform::SocialSdk::Instance();
    sdk.SetLimitEventUsage(false);
    Engine::Ref<SocialSdkInitializer> self(this);
    sdk.Init([self] {
        if (auto* initializer = self.Get()) initializer->InitCallback();
    });
}

void SocialSdkInitializer::InitCallback() {
    auto& sdk = Platform::SocialSdk::Instance();
    if (sdk.IsInitialized()) {
        _didInit = true;
        sdk.ActivateApp();
        Log::Instance().Info("Social SDK initialized and app activated", "InitCallback");
    } else {
        Log::Instance().Error("Failed to initialize the Social SDK", "InitCallback");
    }
}

void SocialSdkInitializer::OnApplicationPause(bool paused) {
    if (paused || !_didInit) return;
    auto& sdk = Platform::SocialSdk::Instance();
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
    } else {
        // The SDK no longer counts as initialized although it once did, so it is started again and
        // InitCallback does the activation.
        Engine::Ref<SocialSdkInitializer> self(this);
        sdk.Init([self] {
            if (auto* initializer = self.Get()) initializer->InitCallback();
        });
    }
}

}  // namespace Qez::Components
