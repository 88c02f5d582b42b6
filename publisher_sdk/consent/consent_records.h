/*
 * Plain data records for asking about, storing and showing a user's consent. Each request and
 * answer lists its JSON keys and the members they belong to in a static Fields function, which is
 * what ties a member to its key. The two requests share their members through BaseRequest, and the
 * set request extends the get request's list. The screen texts travel inside the get answer, and
 * their key list also serves lookups by name at run time.
 */
#pragma once
// Records of the consent service: the get and set requests, their answers, the screen texts, and the
// session's outcome.
#include <optional>
#include <string>

#include "publisher_sdk/components/json_record.h"

namespace Qez::Internal::GDPR::Data {

// Has no Fields, unlike the requests and answers, so it carries no key mapping for JSON. Both
// flags start false, so a fresh result grants nothing. The defaulted comparison goes member by
// member and also provides the unequal operator.
struct SessionConsentResult {
    bool NeedsConsent = false;
    bool AdsConsent = false;
    friend bool operator==(const SessionConsentResult&, const SessionConsentResult&) = default;
};

}  // namespace Qez::Internal::GDPR::Data

namespace Qez::Data::Requests::GDPR {

// Holds the members common to both requests but no key list of its own; GetConsentRequest supplies
// that. A member added here is not mapped to a key until it is listed there.
struct BaseRequest {
    std::string UserAdvertisingId;
    std::string BundleId;
    std::string Locale;
    // Preset, as is GDPRVersion below; the other members start empty and are for the caller to
    // fill.
    std::string OperatingSystem = "android";
    std::string AppVersion;
    std::string SdkVersion;
    std::string DeviceId;
    std::string GDPRVersion = "v3";
    std::string ZovId;
};

// Adds no data to the base, only the mapping of its nine members to keys.
struct GetConsentRequest : BaseRequest {
    static constexpr auto Fields() {
        using R = BaseRequest;
        // The keys are the service's names and often differ from the members': UserAdvertisingId
        // goes under "idfa" and OperatingSystem under "os". Renaming a member is harmless to the
        // exchange, changing a key is not.
        return std::make_tuple(
            Json::Field("idfa", &R::UserAdvertisingId), Json::Field("bundle_id", &R::BundleId),
            Json::Field("locale", &R::Locale), Json::Field("os", &R::OperatingSystem),
            Json::Field("app_version", &R::AppVersion), Json::Field("sdk_version", &R::SdkVersion),
            Json::Field("device_id", &R::DeviceId), Json::Field("gdpr_version", &R::GDPRVersion),
            Json::Field("zov_id", &R::ZovId));
    }
};

// A sibling of GetConsentRequest, not derived from it. Borrowing its list still works because the
// member pointers belong to BaseRequest and so apply to any type derived from it.
struct SetConsentRequest : BaseRequest {
    bool AdsConsent = false;
    static constexpr auto Fields() {
        // The result is the nine shared fields followed by "ac", so a field added to the get
        // request's list shows up here too.
        return std::tuple_cat(GetConsentRequest::Fields(),
                              std::make_tuple(Json::Field("ac", &SetConsentRequest::AdsConsent)));
    }
};

}  // namespace Qez::Data::Requests::GDPR

namespace Qez::Data::Responses::GDPR {

// The screen texts in the user's language; each key is its member's name.
struct GDPRLocalization {
    // A new text needs both a member here and an entry in Fields; with the member alone, Get would
    // return an empty string for its name.
    std::string lang;
    std::string initial_text_title;
    std::string initial_text_desc;
    std::string initial_text_information;
    std::string initial_text_privacy_policy;
    std::string initial_text_ads_consent;
    std::string initial_text_analytics;
    std::string initial_text_accept_button;
    std::string initial_text_tell_more;
    std::string learn_more_title;
    std::string learn_more_desc;
    // Row 2 stands before row 1 both here and in Fields. Texts are found by key, so the order does
    // not affect a lookup.
    std::string learn_more_row_2;
    std::string learn_more_row_1;
    std::string learn_more_row_3;
    std::string learn_more_desc_2;
    std::string learn_more_accept_button;
    std::string learn_more_privacy_settings;
    std::string partners_title;
    std::string partners_desc;
    std::string warning_title;
    std::string warning_desc;
    std::string warning_accept_button;
    std::string warning_confirm;
    std::string warning_result_title;
    std::string warning_result_desc;
    std::string warning_result_accept_button;
    std::string warning_result_confirm;
    std::string privacy_title;
    std::string privacy_desc_off;
    std::string privacy_desc;
    std::string privacy_desc_2;
    std::string privacy_desc_button;
    std::string privacy_button_first_phase;
    std::string privacy_button_second_phase;
    std::string privacy_row_1;
    std::string privacy_row_2;
    std::string access_modify_data;
    std::string delete_my_data;
    std::string am_idfa_label;
    std::string am_message_label;
    std::string am_email_label;
    std::string am_name_label;
    std::string am_save_btn;
    std::string am_back_btn;
    std::string am_title;
    std::string am_desc;
    std::string delete_title;
    std::string delete_desc;
    std::string banner_desc;

    // Also the table that Get searches, so each listed member has to be a string and each key must
    // match the name callers ask for.
    static constexpr auto Fields() {
        using R = GDPRLocalization;
        return std::make_tuple(
            Json::Field("lang", &R::lang), Json::Field("initial_text_title", &R::initial_text_title),
            Json::Field("initial_text_desc", &R::initial_text_desc),
            Json::Field("initial_text_information", &R::initial_text_information),
            Json::Field("initial_text_privacy_policy", &R::initial_text_privacy_policy),
            Json::Field("initial_text_ads_consent", &R::initial_text_ads_consent),
            Json::Field("initial_text_analytics", &R::initial_text_analytics),
            Json::Field("initial_text_accept_button", &R::initial_text_accept_button),
            Json::Field("initial_text_tell_more", &R::initial_text_tell_more),
            Json::Field("learn_more_title", &R::learn_more_title),
            Json::Field("learn_more_desc", &R::learn_more_desc),
            Json::Field("learn_more_row_2", &R::learn_more_row_2),
            Json::Field("learn_more_row_1", &R::learn_more_row_1),
            Json::Field("learn_more_row_3", &R::learn_more_row_3),
            Json::Field("learn_more_desc_2", &R::learn_more_desc_2),
            Json::Field("learn_more_accept_button", &R::learn_more_accept_button),
            Json::Field("learn_more_privacy_settings", &R::learn_more_privacy_settings),
            Json::Field("partners_title", &R::partners_title),
            Json::Field("partners_desc", &R::partners_desc), Json::Field("warning_title", &R::warning_title),
            Json::Field("warning_desc", &R::warning_desc),
            Json::Field("warning_accept_button", &R::warning_accept_button),
            Json::Field("warning_confirm", &R::warning_confirm),
            Json::Field("warning_result_title", &R::warning_result_title),
            Json::Field("warning_result_desc", &R::warning_result_desc),
            Json::Field("warning_result_accept_button", &R::warning_result_accept_button),
            Json::Field("warning_result_confirm", &R::warning_result_confirm),
            Json::Field("privacy_title", &R::privacy_title),
            Json::Field("privacy_desc_off", &R::privacy_desc_off),
            Json::Field("privacy_desc", &R::privacy_desc), Json::Field("privacy_desc_2", &R::privacy_desc_2),
            Json::Field("privacy_desc_button", &R::privacy_desc_button),
            Json::Field("privacy_button_first_phase", &R::privacy_button_first_phase),
            Json::Field("privacy_button_second_phase", &R::privacy_button_second_phase),
            Json::Field("privacy_row_1", &R::privacy_row_1), Json::Field("privacy_row_2", &R::privacy_row_2),
            Json::Field("access_modify_data", &R::access_modify_data),
            Json::Field("delete_my_data", &R::delete_my_data),
            Json::Field("am_idfa_label", &R::am_idfa_label),
            Json::Field("am_message_label", &R::am_message_label),
            Json::Field("am_email_label", &R::am_email_label),
            Json::Field("am_name_label", &R::am_name_label), Json::Field("am_save_btn", &R::am_save_btn),
            Json::Field("am_back_btn", &R::am_back_btn), Json::Field("am_title", &R::am_title),
            Json::Field("am_desc", &R::am_desc), Json::Field("delete_title", &R::delete_title),
            Json::Field("delete_desc", &R::delete_desc), Json::Field("banner_desc", &R::banner_desc));
    }
    // The text under a key; empty for a key that is not one of the record's.
    std::string Get(const std::string& key) const {
        std::string found;
        // Unpacks the field list and compares the key with every entry in turn, without stopping
        // at a match. Get("am_title") thus copies am_title into found. Both branches are cast to
        // void so that the conditional has a single type. A known key whose text is empty gives
        // the same result as an unknown one.
        std::apply(
            [&](const auto&... f) { ((key == f.key ? void(found = this->*(f.member)) : void()), ...); },
            Fields());
        return found;
    }
};

// The flags start false and Text starts absent, so a default-made answer neither asks for consent
// nor claims any. Code that shows the screen has to test Text before using it.
struct GetConsentResponse {
    bool NeedsConsent = false;
    bool HasConsent = false;
    bool AdsConsent = false;
    std::optional<GDPRLocalization> Text;  // null in answers that need no screen
    static constexpr auto Fields() {
        using R = GetConsentResponse;
        return std::make_tuple(Json::Field("needs_consent", &R::NeedsConsent),
                               Json::Field("has_consent", &R::HasConsent),
                               Json::Field("ads_consent", &R::AdsConsent), Json::Field("text", &R::Text));
    }
};

// Starts as not acknowledged, so a record that was never filled in cannot pass for a confirmation.
struct SetConsentResponse {
    bool Acknowledged = false;
    static constexpr auto Fields() {
        return std::make_tuple(Json::Field("acknowledged", &SetConsentResponse::Acknowledged));
    }
};

}  // namespace Qez::Data::Responses::GDPR
