/*
 * Maps request kinds and SDK errors to names, and request kinds to endpoint, time-out and body
 * form, by switches on the enum. An endpoint is a service base from the settings joined to a fixed
 * path; an empty URL means the kind has nowhere to go. A new kind left out of the switches gets a
 * number for a name, no URL, 60 seconds and a form body.
 */
#include "publisher_sdk/data/http/request_type.h"

#include "publisher_sdk/data/settings.h"

namespace Qez::Data::HTTP {

std::string ToString(RequestType type) {
    switch (type) {
        case RequestType::GDPRGetConsent:
            return "GDPRGetConsent";
        case RequestType::GDPRSetConsent:
            return "GDPRSetConsent";
        case RequestType::GetGameConfig:
            return "GetGameConfig";
        case RequestType::Analytics:
            return "Analytics";
        case RequestType::IdentityGeoLocation:
            return "IdentityGeoLocation";
        case RequestType::CrossPromo:
            return "CrossPromo";
        case RequestType::Stepback:
            return "Stepback";
        case RequestType::LtvRange:
            return "LtvRange";
        case RequestType::D0Range:
            return "D0Range";
        case RequestType::ConversionValueConsume:
            return "ConversionValueConsume";
        case RequestType::Ga:
            return "Ga";
    }
    // Reached by values outside the enum, for example one cast from an integer: 42 gives "42".
    return std::to_string(static_cast<int>(type));
}

// Any value other than Get reads as "Post".
std::string ToString(HttpMethod method) {
    return method == HttpMethod::Get ? "Get" : "Post";
}

namespace {
// Drops trailing slashes from the base, since the non-empty paths start with their own: "base//"
// and "/v1" give "base/v1". An empty base stays empty, or the bare path would pass for a URL.
std::string Join(const std::string& base, const char* path) {
    if (base.empty()) return "";
    std::string url = base;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url + path;
}
}  // namespace

// Inside this member the unqualified names are the HttpPaths constants, not the RequestType values
// of the same spelling. The settings are fetched on each call, so no reference outlives an engine
// reset between calls.
std::string HttpPaths::GetURL(RequestType type, bool, bool) {
    const ServiceAddresses& s = Settings::Instance().Services;
    switch (type) {
        case RequestType::GDPRGetConsent:
            return Join(s.Consent, GDPRGetConsent);
        case RequestType::GDPRSetConsent:
            return Join(s.Consent, GDPRSetConsent);
        case RequestType::GetGameConfig:
            return Join(s.AbConfiguration, GameConfig);
        case RequestType::Analytics:
            return Join(s.Analytics, Analytics);
        // This path is empty, so the URL is the base itself without trailing slashes; the same
        // holds for CrossPromo.
        case RequestType::IdentityGeoLocation:
            return Join(s.IdentityGeoLocation, GeoLocation);
        case RequestType::CrossPromo:
            return Join(s.CrossPromotion, CrossPromo);
        case RequestType::Stepback:
            return Join(s.AbConfiguration, Stepback);
        case RequestType::LtvRange:
            return Join(s.Prediction, LtvRange);
        case RequestType::D0Range:
            return Join(s.Prediction, D0Range);
        case RequestType::ConversionValueConsume:
            return "";
        case RequestType::Ga:
            return Join(s.StartupReport, InitGA);
    }
    return "";
}

int RequestTimeoutSeconds(RequestType type) {
    switch (type) {
        case RequestType::GDPRGetConsent:
        case RequestType::GetGameConfig:
        case RequestType::IdentityGeoLocation:
        case RequestType::Stepback:
        case RequestType::Ga:
            return 5;
        // Includes GDPRSetConsent, Analytics, CrossPromo, LtvRange, D0Range and
        // ConversionValueConsume.
        default:
            return 60;
    }
}

bool UsesFormBody(RequestType type) {
    switch (type) {
        case RequestType::GetGameConfig:
        case RequestType::Analytics:
        case RequestType::Stepback:
        case RequestType::LtvRange:
        case RequestType::D0Range:
        case RequestType::ConversionValueConsume:
        case RequestType::Ga:
            return false;
        // Leaves both consent kinds, IdentityGeoLocation and CrossPromo as forms.
        default:
            return true;
    }
}

}  // namespace Qez::Data::HTTP

namespace Qez::Data::Error {

std::string ToString(SDKError error) {
    switch (error) {
        case SDKError::EncryptionError:
            return "EncryptionError";
        case SDKError::DecryptionError:
            return "DecryptionError";
        case SDKError::InvalidRequestURL:
            return "InvalidRequestURL";
        case SDKError::JSONSerializationError:
            return "JSONSerializationError";
        case SDKError::JSONNoDataError:
            return "JSONNoDataError";
        case SDKError::Exception:
            return "Exception";
        case SDKError::RequestError:
            return "RequestError";
    }
    return std::to_string(static_cast<int>(error));
}

}  // namespace Qez::Data::Error
