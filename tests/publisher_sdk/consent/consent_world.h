#pragma once
// A test world for the consent flow: the SDK world with a privacy site, a recorder for opened
// addresses, and taps on the consent screens' buttons through the engine's pointer.
#include <memory>
#include <optional>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/render/canvas.h"
#include "engine/render/canvas_widgets.h"
#include "publisher_sdk/analytics_world.h"
#include "publisher_sdk/consent/gdpr.h"
#include "publisher_sdk/consent/gdpr_ui.h"
#include "publisher_sdk/platform/url_opener.h"

namespace SdkTest {

struct ConsentWorld : AnalyticsWorld {
    ConsentWorld() {
        Engine::Resources::SetJson("QezSettings", {{"ZovGameId", "game-42"},
                                                   {"CipherKey", key},
                                                   {"Services",
                                                    {{"Consent", server.ServiceUrl("consent")},
                                                     {"Analytics", server.ServiceUrl("analytics")},
                                                     {"PrivacySite", "https://privacy.example.com"}}}});
        opener = std::make_shared<Qez::Platform::RecordingUrlOpener>();
        Qez::Platform::UrlOpener::SetInstance(opener);
        Started();
    }

    Qez::UI::GDPR::GDPRUI& Ui() { return *Qez::UI::GDPR::GDPRUI::Instance(); }
    Qez::Internal::GDPR::GDPR& Flow() { return Qez::Internal::GDPR::GDPR::Instance(); }

    // Starts the flow against one scripted answer and pumps until the answer has been handled.
    void StartWith(TestSupport::ScriptedAnswer answer) {
        server.Script("consent/c", std::move(answer));
        server.Script("consent/s", TestSupport::EncryptedReply(R"({"acknowledged":true})"));
        Flow().Start("idfa-1", [this](Qez::Internal::GDPR::SessionConsentResult r) {
            ++completions;
            completed = r;
        });
        PumpUntil([this] { return completions > 0 || Ui().InitialScreen->IsShown(); });
    }

    // A tap in the middle of an element, as the player's pointer.
    void Tap(Engine::Component* element) {
        auto* rect = element->GetGameObject()->GetComponent<Engine::RectTransform>();
        Engine::Rect r = rect->ScreenRect();
        Engine::Input::Script().Tap({r.x + r.width / 2, r.y + r.height / 2});
        world.RunFrame();
    }

    std::shared_ptr<Qez::Platform::RecordingUrlOpener> opener;
    int completions = 0;
    std::optional<Qez::Internal::GDPR::SessionConsentResult> completed;
};

}  // namespace SdkTest
