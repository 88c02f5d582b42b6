#pragma once
// Lifetime-value prediction: during the first hours and the first day it asks the prediction service
// for a predicted range and conversion value (or, as the fallback, for the range of the first day's
// ad revenue), keeps the answers, consumes the highest conversion value seen so far, persists its
// state and reports every answer and consumption to analytics. Off unless "enable_ltv_prediction"
// is 1.
#include <optional>

#include "engine/runtime/routine.h"
#include "publisher_sdk/components/auto_singleton.h"
#include "publisher_sdk/ltv/ltv_records.h"

namespace Qez::Scripts::Internal::LTVPrediction {

class LTVPrediction : public ::Qez::Components::AutoSingleton<LTVPrediction> {
public:
    using Response = ::Qez::Data::Responses::LTVPrediction::LTVPredictionResponse;

    enum class ConversionTypeConfig { None = 0, PredictionD30 = 1, PredictionD07 = 2, PredictionD03 = 3, ActualD0 = 4 };
    enum class TriggerConfig { LevelEvent = 0, InterstitialImpression = 1, Pause = 2 };
    enum class PredictionErrorCode {
        HttpError = -1,
        Success = 0,
        UserDataMissing = 1,
        PredictionError = 2,
        InvalidTargetModel = 3
    };

    struct InitParams {
        ConversionTypeConfig ConversionType = ConversionTypeConfig::PredictionD30;
        TriggerConfig Trigger = TriggerConfig::LevelEvent;
        int TriggerDelay = 0;  // seconds of game time
        int FirstNSeconds = 3600;
        bool Enabled = false;
    };

    void Init();
    void OnImpression(double revenue);
    // Waits TriggerDelay seconds of game time, then TriggerConversion (nothing when not enabled).
    Engine::Routine TriggerConversionCoroutine();
    // Starts that routine on the SDK's orchestrator (the routine host when there is none yet).
    void StartConversionRoutine();
    void TriggerConversion();
    void TriggerOnPause();
    TriggerConfig GetTriggerConfig() const;
    void UpdateConversionValue();

    bool Enabled() const { return _params.Enabled; }
    const InitParams& Params() const { return _params; }
    // None when not enabled.
    const std::optional<ConversionValueData>& Data() const { return _data; }
    bool InFirstDay() const;
    bool InFirstNSeconds() const;

    static std::string ToString(PredictionErrorCode code);

private:
    friend class ::Qez::Components::AutoSingleton<LTVPrediction>;
    LTVPrediction() = default;

    bool InFirstSeconds(long long seconds) const;
    void GetLtvPrediction();
    void GetActualD0Range();
    void OnReceivedLtvPrediction(const Response& answer);
    void OnLtvRangeError(int code);
    void OnReceivedD0Range(const Response& answer);
    void SendConsumption(const Response& item, bool consumed, const std::optional<Response>& previous);
    void Save();

    InitParams _params;
    std::optional<ConversionValueData> _data;
};

}  // namespace Qez::Scripts::Internal::LTVPrediction
