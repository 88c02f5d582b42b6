/*
 * Makes the SDK start itself by registering code-built templates under resource paths, then
 * instantiating them from a hook that runs before the first scene. RegisterStartupHooks must come
 * before the engine boots, since the hook only finds what is registered by then. A flag that an
 * engine reset clears keeps the registration to one per engine life.
 */
#include "publisher_sdk/core/auto_initialize.h"

#include "engine/runtime/engine_reset.h"
#include "engine/runtime/startup.h"
#include "engine/scene/resources.h"
#include "publisher_sdk/ads/banner_background.h"
#include "publisher_sdk/components/log.h"
#include "publisher_sdk/consent/gdpr_ui.h"
#include "publisher_sdk/core/qez.h"
#include "publisher_sdk/rate_us/qez_review.h"

namespace Qez::Components {

namespace {
bool& Registered() {
    // Both statics live as long as the process, so the reset hook is added once, on the first
    // call, and from then on puts the flag back to false at an engine reset.
    static bool registered = false;
    static const bool hooked = [] {
        Engine::AddResetHook([] { registered = false; });
        return true;
    }();
    (void)hooked;
    return registered;
}

void RegisterIfMissing(const std::string& path, Engine::Resources::TemplateBuilder builder) {
    // A template already registered under the path wins, so a caller can put its own in place
    // beforehand.
    if (!Engine::Resources::HasTemplate(path)) Engine::Resources::RegisterTemplate(path, std::move(builder));
}
}  // namespace

void AutoInitialize::RegisterTemplates() {
    RegisterIfMissing(kQezTemplate, [](Engine::Transform* parent) {
        auto* go = Engine::GameObject::Create(Core::Qez::kObjectName, parent);
        go->AddComponent<Core::Qez>();
        return go;
    });
    RegisterIfMissing(kRateUsTemplate, [](Engine::Transform* parent) { return Core::QezReview::BuildTemplate(parent); });
    RegisterIfMissing(kGdprTemplate, [](Engine::Transform* parent) {
        auto* go = Engine::GameObject::Create("GDPRCanvas", parent);
        go->AddComponent<UI::GDPR::GDPRUI>();
        return go;
    });
    // This builder ignores the parent and returns the root of the hierarchy that Create builds.
    RegisterIfMissing(kBannerTemplate, [](Engine::Transform*) {
        return UI::BannerBackground::Create()->GetTransform()->Root()->GetGameObject();
    });
    RegisterIfMissing(kAttributionTemplate, [](Engine::Transform* parent) {
        return Engine::GameObject::Create("AttributionSdk (Template)", parent);
    });
}

void AutoInitialize::RegisterStartupHooks() {
    if (Registered()) return;
    Registered() = true;
    RegisterTemplates();
    Engine::Startup::Register(Engine::StartupPhase::BeforeFirstScene, kStartupOrder, "Qez.AutoInitialize",
                              [] { OnLoadBeforeScene(); });
}

void AutoInitialize::OnLoadBeforeScene() {
    for (const char* path : {kQezTemplate, kRateUsTemplate, kGdprTemplate, kBannerTemplate}) {
        // A failed template is logged and the loop goes on, so one missing object does not stop
        // the others.
        if (!Engine::Resources::Instantiate(path))
            Log::Instance().Error(std::string(path) + " not found.", "OnLoadBeforeScene");
    }
    if (auto* attribution = Engine::Resources::Instantiate(kAttributionTemplate)) {
        attribution->SetName(kAttributionTemplate);
        Engine::SceneManager::KeepAcrossLoads(attribution);
    }
}

}  // namespace Qez::Components
