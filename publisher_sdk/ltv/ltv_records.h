/*
 * Plain data records whose Fields() tables pair JSON keys with members. One answer type serves
 * both requests, is nested in the stored state and is flattened into the acknowledge item, so a
 * change to it touches the service's format, the saved text and the consumption report at once.
 */
#pragma once
// The prediction service's requests and answer, the stored state of the conversion values, and the
// copy of an answer that a consumption reports.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "publisher_sdk/components/json_record.h"

namespace Qez::Data::Responses::LTVPrediction {

// Answer to both the prediction and the D0 range request. The optional members tell a text that
// was left out from an empty one; the numbers start at 0.
struct LTVPredictionResponse {
    std::int32_t Range = 0;
    double Prediction = 0;
    std::optional<std::string> Model, ModelVersion, ModelResponseTime;
    std::optional<std::string> PredictionTimestamp;  // a number as text
    // 0 is success; OnReceivedLtvPrediction and OnReceivedD0Range keep only such answers.
    std::int32_t ErrorCode = 0;
    // The value that consumptions compare; only a higher one replaces the last consumed.
    std::int32_t ConversionValue = 0;
    std::int32_t ConversionType = 0;
    std::optional<std::string> ConversionValueBinaryFormat, RangeFormat;
    std::optional<std::string> ProcessedTimestamp;  // a number as text
    std::optional<std::string> UserId;

    // ConversionValueData stores whole answers, so these keys are also in the saved state;
    // renaming one would lose that value from state saved before.
    static constexpr auto Fields() {
        using R = LTVPredictionResponse;
        using Json::Field;
        return std::make_tuple(
            Field("ltv_range", &R::Range), Field("ltv_prediction", &R::Prediction), Field("model", &R::Model),
            Field("model_version", &R::ModelVersion), Field("model_response_time", &R::ModelResponseTime),
            Field("prediction_timestamp", &R::PredictionTimestamp), Field("error_code", &R::ErrorCode),
            Field("conversion_value", &R::ConversionValue), Field("conversion_type", &R::ConversionType),
            Field("conversion_value_binary_format", &R::ConversionValueBinaryFormat),
            Field("range_format", &R::RangeFormat), Field("processed_timestamp", &R::ProcessedTimestamp),
            Field("user_id", &R::UserId));
    }
};

}  // namespace Qez::Data::Responses::LTVPrediction

namespace Qez::Data::Requests::LTVPrediction {

enum class ConsumeErrorCode { NotConsumed = 0, Success = 1 };

struct LTVPredictionRequest {
    std::string UserId;
    std::string BundleId;
    std::int32_t ConversionType = 0;  // never filled

    static constexpr auto Fields() {
        using R = LTVPredictionRequest;
        // conversion_type still goes out, with its 0.
        return std::make_tuple(Json::Field("user_id", &R::UserId), Json::Field("bundle_id", &R::BundleId),
                               Json::Field("conversion_type", &R::ConversionType));
    }
};

struct D0RangeRequest {
    std::string UserId;
    std::string BundleId;
    double RevenueSum = 0;

    static constexpr auto Fields() {
        using R = D0RangeRequest;
        return std::make_tuple(Json::Field("user_id", &R::UserId), Json::Field("bundle_id", &R::BundleId),
                               Json::Field("revenue_sum", &R::RevenueSum));
    }
};

// One answer as a consumption reports it.
struct ConversionValueAcknowledgeItem {
    std::int32_t Range = 0;
    double Prediction = 0;
    std::string Model, ModelVersion, ModelResponseTime, PredictionTimestamp;
    std::int32_t ErrorCode = 0;
    std::int32_t ConversionValue = 0;
    std::int32_t ConversionType = 0;
    std::string ConversionValueBinaryFormat, ProcessedTimestamp, UserId, RangeFormat, BundleId;
    ConsumeErrorCode ConsumeResult = ConsumeErrorCode::NotConsumed;
    // Milliseconds as text, or "0" when the answer was not consumed.
    std::string ConsumeTimestamp;
    std::int32_t PredictionType = 0;

    static ConversionValueAcknowledgeItem FromResponse(const Responses::LTVPrediction::LTVPredictionResponse& r);
};

}  // namespace Qez::Data::Requests::LTVPrediction

namespace Qez::Scripts::Internal::LTVPrediction {

// Stored under "Qez.ConversionValueData"; the keys are the property names.
struct ConversionValueData {
    using Response = Data::Responses::LTVPrediction::LTVPredictionResponse;
    // Good answers not yet weighed; emptied once the latest is weighed, consumed or not.
    std::vector<Response> Predictions;
    // Emptied only when one of them is consumed.
    std::vector<Response> D0Ranges;
    // The value to beat, whether it came from a prediction or a D0 range.
    std::optional<Response> LatestConsumedConversionValue;
    // True once a prediction was weighed, even if not consumed; D0 ranges are then no longer used.
    // The window is FirstNSeconds, 3600 by default.
    bool UsedPredictionInFirstHour = false;
    double RevenueSum = 0;

    static constexpr auto Fields() {
        using R = ConversionValueData;
        using Json::Field;
        return std::make_tuple(Field("Predictions", &R::Predictions), Field("D0Ranges", &R::D0Ranges),
                               Field("LatestConsumedConversionValue", &R::LatestConsumedConversionValue),
                               Field("UsedPredictionInFirstHour", &R::UsedPredictionInFirstHour),
                               Field("RevenueSum", &R::RevenueSum));
    }
};

}  // namespace Qez::Scripts::Internal::LTVPrediction
