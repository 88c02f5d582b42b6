#pragma once
// The start-up report: what the device is, sent once per start; the answer is not read.
#include <string>
#include <tuple>

#include "publisher_sdk/components/json_record.h"

namespace Qez::Data::Requests::GA {

struct GARequest {
    std::string Idfv;
    std::string BundleId;
    std::string Fot;  // UTC Unix milliseconds as decimal text
    std::string AdvertisingId;
    std::string Os = "android";

    static constexpr auto Fields() {
        using R = GARequest;
        return std::make_tuple(Json::Field("idfv", &R::Idfv), Json::Field("bundle_id", &R::BundleId),
                               Json::Field("fot", &R::Fot), Json::Field("a", &R::AdvertisingId),
                               Json::Field("os", &R::Os));
    }
};

}  // namespace Qez::Data::Requests::GA

namespace Qez::Data::Responses::GA {

struct GAResponse {
    std::string Timestamp;
    static constexpr auto Fields() { return std::make_tuple(Json::Field("t", &GAResponse::Timestamp)); }
};

}  // namespace Qez::Data::Responses::GA
