#pragma once
// The consent flow: asks the consent service whether this user must give consent, shows the consent
// screens when needed, and keeps the session's outcome, which the start-up chain and the ads facade use.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/event.h"
#include "publisher_sdk/components/auto_singleton.h"
#include "publisher_sdk/components/request_runner.h"
#include "publisher_sdk/consent/consent_records.h"

namespace Qez::Internal::GDPR {

using Data::SessionConsentResult;

class GDPR : public Components::AutoSingleton<GDPR> {
public:
    // The session's outcome; none until the answer, a failure or the user decides.
    std::optional<Data::SessionConsentResult> SessionConsentResult;
    // Raised with every decision of the user (the first one and later changes from the settings panel).
    Engine::Event<const Data::SessionConsentResult&> ConsentChanged;

    // Keeps onComplete (called once, when the session's outcome is known) and asks the service.
    void Start(const std::string& userAdvertisingId,
               std::function<void(Data::SessionConsentResult)> onComplete);
    // The user's decision, from the screens.
    void GiveConsent(bool adsConsent);

private:
    friend class Components::AutoSingleton<GDPR>;
    GDPR() = default;

    void OnGetConsentSuccess(std::optional<Qez::Data::Responses::GDPR::GetConsentResponse> response);
    void OnConsentFailed(const Components::RequestError& error);
    void Complete(Data::SessionConsentResult result);
    static Qez::Data::Requests::GDPR::BaseRequest MakeBase(const std::string& userAdvertisingId);

    std::function<void(Data::SessionConsentResult)> _completeAction;
};

}  // namespace Qez::Internal::GDPR
