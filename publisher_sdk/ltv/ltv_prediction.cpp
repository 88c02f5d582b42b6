/*
 * Asks the service for conversion values, keeps the answers and decides which one is consumed.
 * Init must run first, since it loads the settings and stored state that the other methods check.
 * TriggerConversion sends a request; a good answer joins one of two lists, and a failed prediction
 * request falls back to the D0 request. UpdateConversionValue picks the latest answer and compares
 * it with the last consumed one. With the Pause trigger, a pause sends the request and the answer
 * starts the update; otherwise a pause starts the update on answers already kept.
 */
#include "publisher_sdk/ltv/ltv_prediction.h"

#include <limits>

#include "engine/core/format.h"
#include "engine/runtime/awaitables.h"
#include "publisher_sdk/analytics/analytics_clock.h"
#include "publisher_sdk/analytics/events.h"
#include "publisher_sdk/analytics/qez_analytics.h"
#include "publisher_sdk/components/coroutine_runner.h"
#include "publisher_sdk/components/log.h"
#include "publisher_sdk/components/number_text.h"
#include "publisher_sdk/components/request_runner.h"
#include "publisher_sdk/core/qez.h"
#include "publisher_sdk/internal/analytics/device_data_util.h"
#include "publisher_sdk/internal/game_config/qez_game_config.h"
#include "publisher_sdk/internal/storage/prefs_storage.h"
#include "publisher_sdk/internal/utils/constants.h"

namespace Qez::Data::Requests::LTVPrediction {

// Flattens the optional texts to empty strings so that SendConsumption can copy them without
// checks. ConsumeResult and ConsumeTimestamp are the caller's to set, and PredictionType keeps its
// 0.
ConversionValueAcknowledgeItem ConversionValueAcknowledgeItem::FromResponse(
    const Responses::LTVPrediction::LTVPredictionResponse& r) {
    ConversionValueAcknowledgeItem item;
    item.Range = r.Range;
    item.Prediction = r.Prediction;
    item.Model = r.Model.value_or("");
    item.ModelVersion = r.ModelVersion.value_or("");
    item.ModelResponseTime = r.ModelResponseTime.value_or("");
    item.PredictionTimestamp = r.PredictionTimestamp.value_or("");
    item.ErrorCode = r.ErrorCode;
    item.ConversionValue = r.ConversionValue;
    item.ConversionType = r.ConversionType;
    item.ConversionValueBinaryFormat = r.ConversionValueBinaryFormat.value_or("");
    item.ProcessedTimestamp = r.ProcessedTimestamp.value_or("");
    item.UserId = r.UserId.value_or("");
    item.RangeFormat = r.RangeFormat.value_or("");
    item.BundleId = ::Qez::Internal::Analytics::DeviceDataUtil::BundleId();
    return item;
}

}  // namespace Qez::Data::Requests::LTVPrediction

namespace Qez::Scripts::Internal::LTVPrediction {

using ::Qez::Analytics::AnalyticsClock;
using ::Qez::Components::Log;
using ::Qez::Components::RequestRunner;
using ::Qez::Data::HTTP::RequestType;
using ::Qez::Internal::GameConfig::QezGameConfig;
using ::Qez::Internal::Storage::PrefsStorage;
using ::Qez::Internal::Utils::Constants;
using Keys = QezGameConfig::GlobalConfigKeys;
using AckItem = ::Qez::Data::Requests::LTVPrediction::ConversionValueAcknowledgeItem;
using ConsumeErrorCode = ::Qez::Data::Requests::LTVPrediction::ConsumeErrorCode;

namespace {

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

::Qez::Core::QezAnalytics* Analytics() {
    return ::Qez::Core::QezAnalytics::Instance();
}

// The event object is built only when an analytics server exists; without one the call does
// nothing, so callers need no check of their own.
template <class E, class... A>
void SendEvent(A&&... args) {
    auto* analytics = Analytics();
    if (analytics && analytics->AnalyticsServer)
        analytics->AnalyticsServer->Send(std::make_shared<E>(std::forward<A>(args)...));
}

// A timestamp that does not read as a number ranks below every one that does.
double Rank(const std::optional<std::string>& text, const char* tag) {
    if (text) {
        if (auto n = ::Qez::Components::ParseDouble(*text)) return *n;
    }
    Log::Instance().Warn("Timestamp \"" + text.value_or("null") + "\" is not a number; it ranks lowest", tag);
    return -std::numeric_limits<double>::infinity();
}

// The first entry with the greatest timestamp; none for an empty list.
template <class Get>
const LTVPrediction::Response* Latest(const std::vector<LTVPrediction::Response>& list, Get timestamp) {
    const LTVPrediction::Response* best = nullptr;
    double bestRank = 0;
    for (auto& entry : list) {
        double rank = Rank(timestamp(entry), "UpdateConversionValue");
        // The first entry is taken whatever its rank, so a list of unreadable timestamps still
        // gives a result. The strict comparison keeps the earlier of two equals: timestamps 100,
        // 250, 250 give the second entry.
        if (!best || rank > bestRank) {
            best = &entry;
            bestRank = rank;
        }
    }
    // Points into the caller's list, so it is valid only until that list is changed.
    return best;
}

::Qez::Analytics::Events::PredictionFields FieldsOf(const LTVPrediction::Response& r, int trigger) {
    ::Qez::Analytics::Events::PredictionFields f;
    f.LtvRange = r.Range;
    f.LtvPrediction = r.Prediction;
    f.Model = r.Model.value_or("");
    f.ModelVersion = r.ModelVersion.value_or("");
    f.ModelResponseTime = r.ModelResponseTime.value_or("");
    f.PredictionTimestamp = r.PredictionTimestamp.value_or("");
    f.ConversionValue = r.ConversionValue;
    f.ConversionType = r.ConversionType;
    f.ConversionValueBinaryFormat = r.ConversionValueBinaryFormat.value_or("");
    f.ProcessedTimestamp = r.ProcessedTimestamp.value_or("");
    f.TriggerConfig = trigger;
    f.RangeFormat = r.RangeFormat.value_or("");
    return f;
}

}  // namespace

std::string LTVPrediction::ToString(PredictionErrorCode code) {
    switch (code) {
        case PredictionErrorCode::HttpError:
            return "HttpError";
        case PredictionErrorCode::Success:
            return "Success";
        case PredictionErrorCode::UserDataMissing:
            return "UserDataMissing";
        case PredictionErrorCode::PredictionError:
            return "PredictionError";
        case PredictionErrorCode::InvalidTargetModel:
            return "InvalidTargetModel";
    }
    // The service's code is cast to the enum unchecked, so a value outside it ends here; 7 gives
    // "7".
    return std::to_string(static_cast<int>(code));
}

void LTVPrediction::Init() {
    auto& config = QezGameConfig::Instance();
    // The integers are cast without a range check. A conversion type outside the enum matches no
    // branch in TriggerConversion, so no request goes out for it.
    _params.ConversionType = static_cast<ConversionTypeConfig>(config.GetIntValue(Keys::LTVConversionType));
    _params.Trigger = static_cast<TriggerConfig>(config.GetIntValue(Keys::LTVTrigger));
    _params.TriggerDelay = config.GetIntValue(Keys::LTVTriggerDelay);
    _params.FirstNSeconds = config.GetIntValue(Keys::LTVPredictionFirstNSeconds);
    _params.Enabled = config.GetValue(Keys::EnableLTVPrediction) == "1";
    // The parameters are filled in even when the feature is off, but _data is then left alone; on
    // a first Init it stays empty, which the other methods test for.
    if (!_params.Enabled) return;
    _data = ConversionValueData{};
    auto& storage = PrefsStorage::Instance();
    if (!storage.HasKey(Constants::ConversionValueData)) return;
    try {
        _data = ::Qez::Json::Deserialize<ConversionValueData>(storage.GetString(Constants::ConversionValueData));
    } catch (const std::exception& e) {
        Log::Instance().Exception(e, "Init");
        // Stored text that cannot be read is dropped for a fresh state: the revenue sum starts
        // again at 0 and nothing counts as consumed yet.
        _data = ConversionValueData{};
    }
}

// Compares the time since the user's first touch with a window whose end is excluded: 3,599,000 ms
// is inside a window of 3600 seconds, 3,600,000 ms is not. Without user data the result is false,
// so callers then treat the window as over.
bool LTVPrediction::InFirstSeconds(long long seconds) const {
    auto* analytics = Analytics();
    if (!_params.Enabled || !analytics || !analytics->UserData) return false;
    return (AnalyticsClock::NowMs() - analytics->UserData->FirstTouchTimestamp) / 1000 < seconds;
}

bool LTVPrediction::InFirstDay() const {
    return InFirstSeconds(86400);
}

bool LTVPrediction::InFirstNSeconds() const {
    return InFirstSeconds(_params.FirstNSeconds);
}

void LTVPrediction::OnImpression(double revenue) {
    if (!_params.Enabled || !_data || !InFirstDay()) return;
    _data->RevenueSum += revenue;
    Log::Instance().Debug("Current Revenue Sum: " + ::Qez::Components::FormatGeneral(_data->RevenueSum),
                          "OnImpression");
    Save();
}

Engine::Routine LTVPrediction::TriggerConversionCoroutine() {
    if (!_params.Enabled) co_return;
    // The time windows are checked in TriggerConversion, after the wait. With a delay of 10 and a
    // window of 3600 seconds, a routine started 3595 seconds after the first touch sends no
    // prediction request.
    co_await Engine::Delay(_params.TriggerDelay);
    TriggerConversion();
}

void LTVPrediction::StartConversionRoutine() {
    if (!_params.Enabled) return;
    if (auto* orchestrator = ::Qez::Core::Qez::Current())
        orchestrator->StartRoutine(TriggerConversionCoroutine());
    else
        ::Qez::Components::CoroutineRunner::Instance()->Begin(TriggerConversionCoroutine());
}

void LTVPrediction::TriggerConversion() {
    if (!_params.Enabled) return;
    auto type = _params.ConversionType;
    bool predicted = type == ConversionTypeConfig::PredictionD30 || type == ConversionTypeConfig::PredictionD07 ||
                     type == ConversionTypeConfig::PredictionD03;
    // Once its window is over, a predicted type sends nothing; the actual D0 request is not tried
    // in its place here. None matches neither branch.
    if (predicted && InFirstNSeconds())
        GetLtvPrediction();
    else if (type == ConversionTypeConfig::ActualD0 && InFirstDay())
        GetActualD0Range();
}

void LTVPrediction::TriggerOnPause() {
    if (!_params.Enabled) return;
    // With the Pause trigger the update waits for the answer, whose handler calls
    // UpdateConversionValue. With the other triggers the answers were only collected, and the
    // pause is the moment they are weighed.
    if (_params.Trigger == TriggerConfig::Pause)
        TriggerConversion();
    else
        UpdateConversionValue();
}

LTVPrediction::TriggerConfig LTVPrediction::GetTriggerConfig() const {
    return _params.Trigger;
}

// ---- requests and answers

void LTVPrediction::GetLtvPrediction() {
    ::Qez::Data::Requests::LTVPrediction::LTVPredictionRequest request;
    auto* analytics = Analytics();
    request.UserId = analytics && analytics->UserData ? analytics->UserData->UserId : "";
    request.BundleId = ::Qez::Internal::Analytics::DeviceDataUtil::BundleId();
    RequestRunner::Post<Response>(
        RequestType::LtvRange, request, false,
        [](std::optional<Response> answer) {
            // The handlers go through Instance() and capture nothing, so they hold no pointer to
            // this object while the request is under way. A missing answer is dropped without the
            // D0 fallback.
            if (answer) Instance().OnReceivedLtvPrediction(*answer);
        },
        [](const ::Qez::Data::HTTP::RequestError&) {
            // A failed request is given the local code -1, so it takes the same fallback as an
            // error code sent by the service.
            Instance().OnLtvRangeError(static_cast<int>(PredictionErrorCode::HttpError));
        });
}

void LTVPrediction::GetActualD0Range() {
    ::Qez::Data::Requests::LTVPrediction::D0RangeRequest request;
    auto* analytics = Analytics();
    request.UserId = analytics && analytics->UserData ? analytics->UserData->UserId : "";
    request.BundleId = ::Qez::Internal::Analytics::DeviceDataUtil::BundleId();
    request.RevenueSum = _data ? _data->RevenueSum : 0;
    RequestRunner::Post<Response>(
        RequestType::D0Range, request, false,
        [](std::optional<Response> answer) {
            if (answer) Instance().OnReceivedD0Range(*answer);
        },
        [](const ::Qez::Data::HTTP::RequestError&) {
            Log::Instance().Debug("Received D0 Conversion value request error.", "GetActualD0Range");
        });
}

void LTVPrediction::OnReceivedLtvPrediction(const Response& answer) {
    Log::Instance().Debug("Received Prediction", "OnReceivedLtvPrediction");
    Log::Instance().Debug(::Qez::Json::Serialize(answer), "OnReceivedLtvPrediction");
    if (answer.ErrorCode != 0) {
        // An error answer is neither reported as a prediction event nor kept; it leads straight to
        // the D0 request.
        OnLtvRangeError(answer.ErrorCode);
        return;
    }
    SendEvent<::Qez::Analytics::Events::PredictionEvent>(FieldsOf(answer, static_cast<int>(_params.Trigger)));
    if (!_data) return;
    // Held in memory only until the next Save, which UpdateConversionValue or OnImpression makes.
    _data->Predictions.push_back(answer);
    // With other triggers the answer waits in the list until UpdateConversionValue is next called,
    // as on a pause.
    if (_params.Trigger == TriggerConfig::Pause) UpdateConversionValue();
}

void LTVPrediction::OnLtvRangeError(int code) {
    Log::Instance().Warn("Received error: " + ToString(static_cast<PredictionErrorCode>(code)), "OnLtvRangeError");
    GetActualD0Range();
}

void LTVPrediction::OnReceivedD0Range(const Response& answer) {
    // Sent before the error check, so error answers reach analytics too, unlike those of a
    // prediction.
    SendEvent<::Qez::Analytics::Events::D0RangeEvent>(FieldsOf(answer, static_cast<int>(_params.Trigger)));
    if (answer.ErrorCode != 0) {
        // An error answer carries no range to consume.
        Log::Instance().Warn(Engine::Format("D0 range answer with error code {0} is not used", answer.ErrorCode),
                             "OnReceivedD0Range");
        return;
    }
    if (!_data) return;
    _data->D0Ranges.push_back(answer);
    if (_params.Trigger == TriggerConfig::Pause) UpdateConversionValue();
}

// ---- consumption

void LTVPrediction::SendConsumption(const Response& answer, bool consumed, const std::optional<Response>& previous) {
    AckItem item = AckItem::FromResponse(answer);
    item.ConsumeResult = consumed ? ConsumeErrorCode::Success : ConsumeErrorCode::NotConsumed;
    std::int64_t now = AnalyticsClock::NowMs();
    item.ConsumeTimestamp = consumed ? std::to_string(now) : "0";
    ::Qez::Analytics::Events::ConversionValueFields f;
    f.LtvRange = item.Range;
    f.LtvPrediction = item.Prediction;
    if (previous) {
        f.PreviousLtvRange = previous->Range;
        f.PreviousLtvPrediction = previous->Prediction;
        f.PreviousConversionValue = previous->ConversionValue;
    }
    f.Model = item.Model;
    f.ModelVersion = item.ModelVersion;
    f.ModelResponseTime = item.ModelResponseTime;
    f.PredictionTimestamp = item.PredictionTimestamp;
    f.ConversionValue = item.ConversionValue;
    f.ConversionType = item.ConversionType;
    f.ConversionValueBinaryFormat = item.ConversionValueBinaryFormat;
    f.ProcessedTimestamp = item.ProcessedTimestamp;
    f.Consumed = consumed;
    f.ConsumeTimestamp = consumed ? now : 0;
    f.TriggerConfig = static_cast<int>(_params.Trigger);
    f.RangeFormat = item.RangeFormat;
    SendEvent<::Qez::Analytics::Events::ConversionValueConsumeEvent>(f);
}

void LTVPrediction::UpdateConversionValue() {
    if (!_params.Enabled || !_data) return;
    const char* tag = "UpdateConversionValue";
    bool inFirstN = InFirstNSeconds(), inFirstDay = InFirstDay();
    Log::Instance().Debug(Engine::Format("InFirstNSeconds: {0}", TrueFalse(inFirstN)), tag);
    Log::Instance().Debug(Engine::Format("InFirstDay: {0}", TrueFalse(inFirstDay)), tag);
    auto& data = *_data;
    if (inFirstN) {
        const Response* latest = Latest(data.Predictions, [](const Response& r) { return r.PredictionTimestamp; });
        // Having no prediction leaves the flag as it was, so the D0 branch below can still run in
        // this same call.
        if (!latest) {
            Log::Instance().Warn(Engine::Format("Latest prediction was null. Predictions: {0}", data.Predictions.size()),
                                 tag);
        } else {
            Response chosen = *latest;
            auto previous = data.LatestConsumedConversionValue;
            // Only a strictly greater value is consumed. With 12 consumed before, a new 12 or 9 is
            // reported as not consumed, and a 13 replaces it.
            if (previous && previous->ConversionValue >= chosen.ConversionValue) {
                Log::Instance().Debug(
                    "This conversion value does not apply because latest consumed Prediction was higher", tag);
                SendConsumption(chosen, false, previous);
            } else {
                Log::Instance().Debug("Will be applying this prediction because it is greater than the latest "
                                      "prediction or there were no predictions before",
                                      tag);
                SendConsumption(chosen, true, previous);
                data.LatestConsumedConversionValue = chosen;
            }
            // The older predictions go too: only the latest one is weighed in each round.
            data.Predictions.clear();
            // Set even when the prediction was not consumed. As it is saved, it closes the D0
            // branch below for this call and the later ones, also after a restart.
            data.UsedPredictionInFirstHour = true;
            Save();
        }
    }
    if (!data.UsedPredictionInFirstHour && inFirstDay) {
        Log::Instance().Debug("Prediction was not consumed. Using D0 revenue", tag);
        const Response* latest = Latest(data.D0Ranges, [](const Response& r) { return r.ProcessedTimestamp; });
        if (!latest) {
            Log::Instance().Debug("No D0 conversion value found. Nothing else to do.", tag);
            return;
        }
        // The copy is needed: latest points into D0Ranges, which is cleared before chosen is
        // stored.
        Response chosen = *latest;
        auto previous = data.LatestConsumedConversionValue;
        if (!previous || previous->ConversionValue < chosen.ConversionValue) {
            SendConsumption(chosen, true, previous);
            data.Predictions.clear();
            data.D0Ranges.clear();
            data.LatestConsumedConversionValue = chosen;
            Save();
        } else {
            // An equal value also ends here. Unlike a prediction, it is not reported, and the list
            // stays as it is.
            Log::Instance().Debug(
                "This conversion value does not apply because latest consumed D0 Conversion Value was higher", tag);
        }
    }
}

void LTVPrediction::Save() {
    if (!_data) return;
    try {
        PrefsStorage::Instance().SetString(Constants::ConversionValueData, ::Qez::Json::Serialize(*_data));
    } catch (const std::exception& e) {
        // A failed save is logged and leaves the state in memory as it was, so the session goes on
        // and a later Save can try again.
        Log::Instance().Exception(e, "Save");
    }
}

}  // namespace Qez::Scripts::Internal::LTVPrediction
