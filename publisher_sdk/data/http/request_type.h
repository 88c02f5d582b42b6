#pragma once
// Request kinds with their endpoints, time-outs and body forms; the errors a request can end in.
#include <optional>
#include <string>

namespace Qez::Data::HTTP {

enum class RequestType {
    GDPRGetConsent = 0,
    GDPRSetConsent = 1,
    GetGameConfig = 2,
    Analytics = 3,
    IdentityGeoLocation = 4,
    CrossPromo = 5,
    Stepback = 6,
    LtvRange = 7,
    D0Range = 8,
    ConversionValueConsume = 9,
    Ga = 10,
};
// The kind's name ("GetGameConfig"); the number for values outside the list.
std::string ToString(RequestType type);

enum class HttpMethod { Get = 0, Post = 1 };
std::string ToString(HttpMethod method);

// Paths under each service's base address (the bases are configuration, Settings::Services).
struct HttpPaths {
    static constexpr const char* GDPRGetConsent = "/c";
    static constexpr const char* GDPRSetConsent = "/s";
    static constexpr const char* GameConfig = "/v1";
    static constexpr const char* Analytics = "/v3";
    static constexpr const char* GeoLocation = "";
    static constexpr const char* CrossPromo = "";
    static constexpr const char* Stepback = "/s/v3";
    static constexpr const char* LtvRange = "/v1/p";
    static constexpr const char* D0Range = "/v1/d";
    static constexpr const char* InitGA = "/v1";

    // The endpoint of a kind (the two flags do not change it); empty for kind 9, unknown kinds and
    // services without a configured address.
    static std::string GetURL(RequestType type, bool debugMode, bool developmentMode);
};

// Seconds: the table's value, 60 for unknown kinds.
int RequestTimeoutSeconds(RequestType type);
// True for the kinds sent as a one-field form (and unknown kinds); false for raw bodies.
bool UsesFormBody(RequestType type);

struct HttpError {
    int StatusCode = 0;  // 0 when no answer arrived
    std::string Message;
};

}  // namespace Qez::Data::HTTP

namespace Qez::Data::Error {

enum class SDKError {
    EncryptionError = 0,
    DecryptionError = 1,
    InvalidRequestURL = 2,
    JSONSerializationError = 3,
    JSONNoDataError = 4,
    Exception = 5,
    RequestError = 6,
};
std::string ToString(SDKError error);

}  // namespace Qez::Data::Error

namespace Qez::Data::HTTP {

struct RequestError {
    Qez::Data::Error::SDKError SDKError = Qez::Data::Error::SDKError::RequestError;
    // None for failures found before sending.
    std::optional<HttpError> Error;
};

}  // namespace Qez::Data::HTTP
