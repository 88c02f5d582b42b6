/*
 * Maps the cross-promotion request and each game of the answer to JSON: both records list their
 * keys and members once in Fields(), the table by which they are written and read. QezCrossPromo
 * fills the request in Init and reads one response record per list item.
 */
#pragma once
// The cross-promotion service's request and its answer, one record per promoted game.
#include <cstdint>
#include <string>
#include <tuple>

#include "publisher_sdk/components/json_record.h"

namespace Qez::Data::Requests::CrossPromotion {

struct GetCrossPromotionRequest {
    std::string UserAdvertisingId;
    std::string BundleId;
    std::string Locale;
    std::string OperatingSystem;
    std::string AppVersion;
    std::string SdkVersion;
    std::string DeviceId;
    // Init leaves this member alone, so its requests carry v1.
    std::string Version = "v1";
    std::string ZovId;

    static constexpr auto Fields() {
        using R = GetCrossPromotionRequest;
        using Json::Field;
        return std::make_tuple(Field("idfa", &R::UserAdvertisingId), Field("bundle_id", &R::BundleId),
                               Field("locale", &R::Locale), Field("os", &R::OperatingSystem),
                               Field("app_version", &R::AppVersion), Field("sdk_version", &R::SdkVersion),
                               Field("device_id", &R::DeviceId), Field("version", &R::Version),
                               Field("zov_id", &R::ZovId));
    }
};

}  // namespace Qez::Data::Requests::CrossPromotion

namespace Qez::Data::Responses::CrossPromotion {

struct GetCrossPromotionResponse {
    std::string AndroidBundleId;
    std::string AppStoreId;
    std::string ButtonText;
    // Unlike the strings, an int has no value by itself, so the default covers an answer without
    // this key.
    std::int32_t Format = 0;
    std::string Text;
    std::string Url;
    std::string ImpressionUrl;
    std::string ClickUrl;
    std::string GameId;
    std::string GameName;
    std::string Creative;

    // The chosen game is also stored under these keys and read back on a later start, so renaming
    // one affects saved games as well as the service's answer.
    static constexpr auto Fields() {
        using R = GetCrossPromotionResponse;
        using Json::Field;
        return std::make_tuple(Field("android_bundle_id", &R::AndroidBundleId), Field("app_store_id", &R::AppStoreId),
                               Field("button_text", &R::ButtonText), Field("format", &R::Format),
                               Field("text", &R::Text), Field("url", &R::Url),
                               Field("impression_url", &R::ImpressionUrl), Field("click_url", &R::ClickUrl),
                               Field("game_id", &R::GameId), Field("game_name", &R::GameName),
                               Field("creative", &R::Creative));
    }
};

}  // namespace Qez::Data::Responses::CrossPromotion
