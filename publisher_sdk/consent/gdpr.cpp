/*
 * Runs one consent round per Start: it asks the consent service, then either settles the outcome
 * from the answer or opens the consent screens and waits for GiveConsent. The paths that settle an
 * outcome meet in Complete, which stores it for the session and releases the waiting callback. A
 * user's decision also goes to the service, to analytics and to the ConsentChanged listeners.
 */
#include "publisher_sdk/consent/gdpr.h"

#include "engine/platform/device_info.h"
#include "publisher_sdk/ads/ads_analytics.h"
#include "publisher_sdk/components/log.h"
#include "publisher_sdk/consent/gdpr_ui.h"
#include "publisher_sdk/data/settings.h"
#include "publisher_sdk/data/version.h"
#include "publisher_sdk/internal/storage/prefs_storage.h"
#include "publisher_sdk/internal/utils/constants.h"
#include "publisher_sdk/internal/utils/utils.h"

namespace Qez::Internal::GDPR {

using Components::Log;
using Components::RequestRunner;
using Qez::Data::Requests::GDPR::GetConsentRequest;
using Qez::Data::Requests::GDPR::SetConsentRequest;
using Qez::Data::Responses::GDPR::GetConsentResponse;
using Qez::Data::Responses::GDPR::SetConsentResponse;

Qez::Data::Requests::GDPR::BaseRequest GDPR::MakeBase(const std::string& userAdvertisingId) {
    auto device = Engine::DeviceInfo::Instance();
    Qez::Data::Requests::GDPR::BaseRequest base;
    base.UserAdvertisingId = userAdvertisingId;
    base.BundleId = device->BundleId();
    base.Locale = Utils::DeviceUtils::GetLocale();
    base.AppVersion = device->AppVersion();
    base.SdkVersion = Qez::Data::Version::Number;
    base.DeviceId = device->DeviceUniqueId();
    base.ZovId = Qez::Data::Settings::Instance().ZovGameId;
    return base;
}

void GDPR::Start(const std::string& userAdvertisingId,
                 std::function<void(Data::SessionConsentResult)> onComplete) {
    _completeAction = std::move(onComplete);
    // Without the service the flow ends as after a failed request.
    if (RequestRunner::SkipWithoutAddress(Components::RequestType::GDPRGetConsent, "Consent", "Start")) {
        OnConsentFailed({});
        return;
    }
    GetConsentRequest request;
    // The cast assigns only the common base part, so fields that the request type adds keep their
    // own values.
    static_cast<Qez::Data::Requests::GDPR::BaseRequest&>(request) = MakeBase(userAdvertisingId);
    RequestRunner::Post<GetConsentResponse>(
        Components::RequestType::GDPRGetConsent, request, false,
        [](std::optional<GetConsentResponse> response) {
            Instance().OnGetConsentSuccess(std::move(response));
        },
        [](const Components::RequestError& error) { Instance().OnConsentFailed(error); });
}

void GDPR::Complete(Data::SessionConsentResult result) {
    // Stored before the callback runs, so code called from there already reads the new outcome.
    SessionConsentResult = result;
    // The exchange empties the member before the call. A later decision from the settings panel
    // therefore finds no callback, and a Start made inside the callback keeps the one it sets.
    if (auto action = std::exchange(_completeAction, nullptr)) action(result);
}

// Three outcomes: a known consent settles the session at once, a needed one opens the initial
// screen and leaves the callback pending until GiveConsent, and neither flag set gives {false,
// true}, the same as a failure.
void GDPR::OnGetConsentSuccess(std::optional<GetConsentResponse> response) {
    if (!response) {
        OnConsentFailed({});
        return;
    }
    if (response->HasConsent) {
        if (!response->AdsConsent) UI::GDPR::GDPRUI::Instance()->ActivateSupportBanner();
        Complete({response->NeedsConsent, response->AdsConsent});
    } else if (response->NeedsConsent) {
        try {
            // Writes even when the answer carries no texts, so those of an earlier answer do not
            // linger. It has to precede the screen, which reads this key for its labels; a failed
            // write is logged and the screen still opens.
            std::string texts = response->Text ? Json::Serialize(*response->Text) : std::string("null");
            Storage::PrefsStorage::Instance().SetString(Utils::Constants::GDPRPrefKey, texts);
        } catch (const std::exception& e) {
            Log::Instance().Exception(e, "OnGetConsentSuccess");
        }
        UI::GDPR::GDPRUI::Instance()->ActivateInitialScreen();
        Ads::AdsAnalytics::LogGenericEvent("gdpr_consent_screen_show");
    } else {
        Complete({false, true});
    }
}

void GDPR::OnConsentFailed(const Components::RequestError&) {
    Complete({false, true});
}

void GDPR::GiveConsent(bool adsConsent) {
    Data::SessionConsentResult result{true, adsConsent};
    // The decision counts locally before it is sent. Both reply handlers only log, so the
    // service's answer does not alter the session's outcome.
    Complete(result);
    SetConsentRequest request;
    static_cast<Qez::Data::Requests::GDPR::BaseRequest&>(request) =
        MakeBase(Ads::AdsAnalytics::AdvertisingId());
    request.AdsConsent = adsConsent;
    RequestRunner::Post<SetConsentResponse>(
        Components::RequestType::GDPRSetConsent, request, false,
        [](std::optional<SetConsentResponse>) {
            Log::Instance().Debug("GDPRSetConsent success", "GiveConsent");
        },
        [](const Components::RequestError&) {
            Log::Instance().Debug("GDPRSetConsent failed", "GiveConsent");
        });
    Ads::AdsAnalytics::SendConsentGiven(adsConsent);
    ConsentChanged.Raise(result);
}

}  // namespace Qez::Internal::GDPR
