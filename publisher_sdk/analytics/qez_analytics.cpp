/*
 * Turns the game's calls into event objects, sends them to the analytics server and repeats many
 * of them to a second receiver, `_mirror`. It also keeps the user record, whose lifetime counters
 * are saved to preferences as they change, and session counters that live in memory.
 * OnSingletonCreate loads the record first; Init then picks the real server from the game
 * configuration, counts the session and reports it. Until Init has run, events go to a placeholder
 * server, and the ad counters and background handling do nothing. Level timing and engagement time
 * both depend on the pause and return calls at the end.
 */
#include "publisher_sdk/analytics/qez_analytics.h"

#include "engine/core/format.h"
#include "publisher_sdk/analytics/analytics_clock.h"
#include "publisher_sdk/analytics/snowflake.h"
#include "publisher_sdk/components/log.h"
#include "publisher_sdk/internal/analytics/device_data_util.h"
#include "publisher_sdk/internal/game_config/qez_game_config.h"
#include "publisher_sdk/internal/storage/prefs_storage.h"
#include "publisher_sdk/internal/utils/constants.h"
#include "publisher_sdk/internal/utils/utils.h"
#include "publisher_sdk/ltv/ltv_prediction.h"

namespace Qez::Core {

using namespace Analytics::Events;
using Analytics::AnalyticsClock;
using Analytics::ExtraParams;
using Components::Log;
using Internal::GameConfig::QezGameConfig;
using Internal::Storage::PrefsStorage;
using Internal::Utils::Constants;
using Keys = QezGameConfig::GlobalConfigKeys;

// The placeholder gives Send an object to call before Init has chosen a server. The engagement
// clock starts now, so the first report measures from creation.
QezAnalytics::QezAnalytics()
    : AnalyticsServer(std::make_unique<Analytics::NoOpAnalyticsServer>()),
      _lastEngagementSentTime(AnalyticsClock::NowMs()) {}

void QezAnalytics::OnSingletonCreate() {
    KeepAcrossLoads();
    _mirror.Init();
    // Generated once per facade, so a session keeps its id through pauses and returns.
    _sessionId = Crypto::Snowflake::Instance().Generate();
    // The callback looks the facade up when it fires instead of capturing `this`, so a
    // configuration that arrives when there is no facade is ignored.
    QezGameConfig::Instance().GameConfigFetched.Subscribe([] {
        if (auto* facade = Current()) facade->OnGameConfigFetched();
    });
    // Has to be read before LoadUserData, which writes a new record under the same key and would
    // make a first session look like a later one.
    IsFirstSession = !PrefsStorage::Instance().HasKey(Constants::AnalyticsData);
    LoadUserData();
}

// Moves a temporary, or copies a named event, into a shared object of its own concrete type, so
// the derived event is not sliced and the server can hold it after the caller returns.
template <class E>
void QezAnalytics::Send(E&& event) {
    AnalyticsServer->Send(std::make_shared<std::decay_t<E>>(std::forward<E>(event)));
}

// Leaves UserData filled on each path, either from the stored record or with a new user. Level
// events and Init dereference it without a check and rely on this.
void QezAnalytics::LoadUserData() {
    auto& storage = PrefsStorage::Instance();
    auto fresh = [] {
        Analytics::UserData user;
        user.UserId = Internal::Utils::NewGuid();
        user.Location = Analytics::GeoLocation{};
        // The first session is already counted here, which is why Init raises the count only for
        // returning users.
        user.AmountSession = 1;
        user.FirstTouchTimestamp = AnalyticsClock::NowMs();
        return user;
    };
    if (storage.HasKey(Constants::AnalyticsData)) {
        std::string text = storage.GetString(Constants::AnalyticsData);
        try {
            UserData = Json::Deserialize<Analytics::UserData>(text);
            return;
        } catch (const std::exception& e) {
            Log::Instance().Exception(e, "LoadUserData");
        }
        // Every counter needs a record: keep what could not be read, and start over as a new user.
        storage.SetString(kUserDataBackupKey, text);
        Log::Instance().Error(std::string("The stored user record could not be read; it is kept under ") +
                                  kUserDataBackupKey + " and a new one is started",
                              "LoadUserData");
        // The key existed, so the flag was false until now. As a first session, Init sends
        // first_open and leaves the new record's count at 1.
        IsFirstSession = true;
    }
    UserData = fresh();
    // Saved at once so that the next launch finds the key and treats the user as returning.
    SaveUserData();
}

// Writes the whole record each time. A failure is logged and the counters stay in memory, so a
// later call writes them again.
void QezAnalytics::SaveUserData() {
    if (!UserData) return;
    try {
        PrefsStorage::Instance().SetString(Constants::AnalyticsData, Json::Serialize(*UserData));
    } catch (const std::exception& e) {
        Log::Instance().Exception(e, "SaveUserData");
    }
}

// Expects the user record to be loaded and the protocol setting to be readable. The events below
// go out in a fixed order: app_update if the version changed, first_open for a new user, then
// session_start.
void QezAnalytics::Init() {
    // A second run would count another session and send its events again.
    if (_didInit) return;
    auto& config = QezGameConfig::Instance();
    int protocol = config.GetIntValue(Keys::HttpServerImplementationProtocol);
    // The server is replaced before the first Send below; otherwise these events would go to the
    // placeholder.
    AnalyticsServer = Analytics::AnalyticsServers::Make(Analytics::ChooseServerKind(protocol));
    AnalyticsServer->Init();

    auto& storage = PrefsStorage::Instance();
    std::string running = Internal::Analytics::DeviceDataUtil::AppVersion();
    if (storage.HasKey(Constants::AppVersion)) {
        std::string stored = storage.GetString(Constants::AppVersion);
        // With "1.4" stored and "1.5" running, one app_update goes out and "1.5" is stored, so the
        // next launch of the same version sends none.
        if (stored != running) {
            Send(AppUpdateEvent(stored, running));
            storage.SetString(Constants::AppVersion, running);
        }
    } else {
        storage.SetString(Constants::AppVersion, running);
    }

    Log::Instance().Info(Engine::Format("Initializing Analytics. IsFirstSession: {0} Sessions: {1}",
                                        IsFirstSession, UserData->AmountSession),
                         "Init");
    // A new user keeps the count of 1 and session_start reports 1. On the next launch 1 is loaded,
    // raised to 2 and saved before session_start reports it.
    if (IsFirstSession) {
        Send(FirstOpenEvent(UserData->FirstTouchTimestamp));
    } else {
        ++UserData->AmountSession;
        SaveUserData();
    }
    Send(SessionStartEvent(_sessionId, UserData->AmountSession));

    if (storage.HasKey(Constants::WasStepbackSamplingUser)) {
        // The count already includes this session: with a limit of 5, sessions up to the fourth
        // keep the user in the sample, and the fifth deletes the mark for good.
        if (UserData->AmountSession < config.GetIntValue(Keys::StepbackSamplingResetInSessions)) {
            StepbackSamplingUser = true;
        } else {
            storage.Delete(Constants::WasStepbackSamplingUser);
        }
    }
    Log::Instance().Info("User ID: " + UserData->UserId, "Init");
    // Set last. The events above use Send directly, which does not look at this flag.
    _didInit = true;
}

// Decides whether line-item events are sent for this user. The flag is only ever switched on here,
// so a later fetch with a higher roll does not take a chosen user out again.
void QezAnalytics::OnGameConfigFetched() {
    int percentage = QezGameConfig::Instance().GetIntValue(Keys::LineItemSamplingPercentage);
    int roll = AnalyticsClock::Roll();
    Log::Instance().Debug(Engine::Format("Sampling Percentage {0} You rolled: {1}", percentage, roll),
                          "GameConfigFetched");
    // The comparison is strict: at 10 percent a roll of 9 is chosen and a roll of 10 is not.
    if (roll < percentage) {
        SamplingUser = true;
        Log::Instance().Debug("CONGRATS! You have been selected as a sampling user", "GameConfigFetched");
    }
}

// Shared body of the LogLevelEvent overloads, for levels given as number or text. Start records
// the time, Fail and Success end the attempt and compute its length, and other statuses are
// reported with a duration of 0.
template <class Level>
void QezAnalytics::LevelEventImpl(const Level& level, LevelStatus status, const ExtraParams& extras,
                                  std::optional<double> callerTime) {
    std::int64_t now = AnalyticsClock::NowMs();
    float duration = 0;
    if (status == LevelStatus::Start) {
        // Background time from before this start must not be taken off the new attempt.
        _lastBackgroundTimeLostLevelEvent = 0;
        _lastLevelStartTime = now;
    } else if (status == LevelStatus::Fail || status == LevelStatus::Success) {
        // Raised before sending, so the event counts the attempt it reports. A Start event shows
        // the number of attempts ended so far.
        ++UserData->PlayCount;
        SaveUserData();
        if (_lastLevelStartTime) {
            // Milliseconds become seconds after background time is taken off: started at 100000,
            // ended at 160000 with 15000 in the background gives 45.0. The subtraction is done in
            // 64-bit integers, because a float could not hold Unix milliseconds exactly.
            duration =
                static_cast<float>(now - *_lastLevelStartTime - _lastBackgroundTimeLostLevelEvent) / 1000.0f;
        } else {
            // No start in this process: measuring from time 0 would report the Unix time.
            duration = static_cast<float>(callerTime.value_or(0.0));
        }
        // Only a success moves these two counters: one for this session in memory, one in the
        // saved record.
        if (status == LevelStatus::Success) {
            ++SessionCompletedLevelCount;
            ++UserData->SuccessfulLevels;
            SaveUserData();
        }
    }
    Send(LevelEvent(level, status, duration, UserData->PlayCount, extras));
    _mirror.LogLevelEvent(UserData->PlayCount, level, status, static_cast<double>(duration), extras);
    auto& ltv = Scripts::Internal::LTVPrediction::LTVPrediction::Instance();
    // The prediction service can be configured to start its routine on level events; it then does
    // so for any status, Start included, after the event has been sent.
    if (ltv.GetTriggerConfig() == Scripts::Internal::LTVPrediction::LTVPrediction::TriggerConfig::LevelEvent)
        ltv.StartConversionRoutine();
}

// Passes no time of its own, so a level that ends without a recorded start is reported with a
// duration of 0.
void QezAnalytics::LogLevelEvent(int level, LevelStatus status, const ExtraParams& extras) {
    LevelEventImpl(level, status, extras, std::nullopt);
}
void QezAnalytics::LogLevelEvent(const std::string& level, LevelStatus status, const ExtraParams& extras) {
    LevelEventImpl(level, status, extras, std::nullopt);
}
// The first argument is ignored. `time`, in seconds, is a fallback: it is used when a level ends
// and no start was recorded in this process, and a measured duration wins over it.
void QezAnalytics::LogLevelEvent(int, int level, LevelStatus status, std::optional<double> time,
                                 const ExtraParams& extras) {
    LevelEventImpl(level, status, extras, time);
}
void QezAnalytics::LogLevelEvent(int, const std::string& level, LevelStatus status,
                                 std::optional<double> time, const ExtraParams& extras) {
    LevelEventImpl(level, status, extras, time);
}

// `key` becomes the event's type text, so a new spelling creates a new kind of event.
void QezAnalytics::LogGenericEvent(const std::string& key) {
    Send(GenericEvent(key));
    _mirror.LogGenericEvent(key);
}

void QezAnalytics::LogGenericEventWithParams(const std::string& key, const ExtraParams& extras) {
    Send(GenericEventWithParams(key, extras));
    _mirror.LogGenericEventWithParams(key, extras);
}

void QezAnalytics::LogMarketEvent(const std::string& type, int id, double cost) {
    Send(MarketEvent(type, id, cost));
    _mirror.LogMarketEvent(type, id, cost);
}

void QezAnalytics::LogMarketEvent(const std::string& type, const std::string& id, double cost) {
    Send(MarketEvent(type, id, cost));
    _mirror.LogMarketEvent(type, id, cost);
}

void QezAnalytics::LogMarketClick() {
    LogGenericEvent("market_click");
    _mirror.LogGenericEvent("market_click");
}

void QezAnalytics::LogInAppPurchase(const std::string& productName, const std::string& currency, double price,
                                    bool validated) {
    Send(InAppPurchaseEvent(productName, currency, price, validated));
    _mirror.LogInAppPurchase(productName, currency, price, validated);
}

// Reports the impression's details and revenue. It changes no impression counters; OnImpression
// does that and has to be called separately.
void QezAnalytics::LogImpression(AdUnitType type, const std::string& networkName,
                                 const std::string& placementId, double revenue,
                                 const std::string& rewardedPlace) {
    std::optional<std::int64_t> engagement;
    // Other ad types leave this empty, so the event can tell "not measured" from 0.
    if (type == AdUnitType::Banner) engagement = CalculateEngagementTime(AnalyticsClock::NowMs());
    ImpressionEvent event(type, networkName, placementId, revenue, engagement);
    // Appended after construction, so it follows the constructor's parameters. An empty place is
    // left out instead of being sent as an empty text.
    if (type == AdUnitType::Rewarded && !rewardedPlace.empty())
        event.AppendData(Analytics::EventParameter("rewarded_place", rewardedPlace));
    Send(std::move(event));
    _mirror.LogAdImpression(type, networkName, placementId, revenue, rewardedPlace);
}

// Raises the session counter and the lifetime counter of the type together, then saves the record.
// Before Init the impression is not counted.
void QezAnalytics::OnImpression(AdUnitType type) {
    if (!_didInit) return;
    switch (type) {
        case AdUnitType::Banner:
            ++SessionBannerCount;
            ++UserData->AmountBannerImpressions;
            break;
        case AdUnitType::Interstitial:
            ++SessionInterCount;
            ++UserData->AmountInterstitialImpressions;
            break;
        case AdUnitType::Rewarded:
            ++SessionRewardedCount;
            ++UserData->AmountRewardedImpressions;
            break;
    }
    SaveUserData();
}

// Counts a request as missed when no ad of that type is ready, and a missing `_ads` counts as not
// ready. Banner requests are not counted.
void QezAnalytics::OnImpressionRequested(AdUnitType type) {
    if (!_didInit) return;
    if (type == AdUnitType::Interstitial && !(_ads && _ads->IsInterstitialLoaded()))
        ++SessionMissedInterCount;
    if (type == AdUnitType::Rewarded && !(_ads && _ads->IsRewardedLoaded(false)))
        ++SessionMissedRewardedCount;
}

// A loaded ad ends the run of misses, so these counters hold the misses since the last load: three
// missed requests followed by a load give 0.
void QezAnalytics::OnAdLoad(AdUnitType type) {
    if (!_didInit) return;
    if (type == AdUnitType::Interstitial) SessionMissedInterCount = 0;
    if (type == AdUnitType::Rewarded) SessionMissedRewardedCount = 0;
}

void QezAnalytics::LogMissedOpportunity(AdUnitType type) {
    Send(MissedOpportunityEvent(type));
    _mirror.LogMissedOpportunity(type);
}

void QezAnalytics::LogAdRequest(AdUnitType type) {
    Send(AdRequestEvent(type));
    _mirror.LogAdRequest(type);
}

void QezAnalytics::LogAdStatistics(const Data::Responses::Stepback::StepbackAdLoad& adLoad) {
    // An unknown type text comes back as a banner, so such a load resets neither missed counter
    // below.
    AdUnitType type = NativeAdType(adLoad.AdType);
    Send(AdLoadEvent(type, adLoad));
    _mirror.LogAdStatistics(type, adLoad, StepbackSamplingUser);
    OnAdLoad(type);
}

void QezAnalytics::LogLineItemEvent(const Data::Responses::Stepback::StepbackFillEvent& fill, bool success) {
    // Applies to both receivers: without the sampling flag the mirror is not told either.
    if (!SamplingUser) return;
    Send(StepbackFill(fill, success));
    _mirror.LogLineItemEvent(fill, success);
}

// Goes to the analytics server alone, not to the mirror. The copy leaves the caller's event
// untouched.
void QezAnalytics::LogAdExpiredEvent(const AdExpiredEvent& event) {
    Send(AdExpiredEvent(event));
}

void QezAnalytics::LogCrossPromoImpression(const std::string& gameId, const std::string& gameName,
                                           const std::string& creative) {
    Send(CrossPromoImpressionEvent(gameId, gameName, creative));
    _mirror.LogCrossPromoImpression(gameId, gameName, creative);
}

void QezAnalytics::LogCrossPromoClick(const std::string& gameId, const std::string& gameName,
                                      const std::string& creative) {
    Send(CrossPromoClickEvent(gameId, gameName, creative));
    _mirror.LogCrossPromoClick(gameId, gameName, creative);
}

// The display settings are read now, not when the prompt was shown, and go to the server alone;
// the mirror gets just the session, level and choice.
void QezAnalytics::LogRateUsChoice(int session, int level, bool choice) {
    auto& config = QezGameConfig::Instance();
    int showLevel = config.GetIntValueWithOverride(Keys::RateUsShowLevel, Keys::RateUsShowLevel);
    int showSession = config.GetIntValueWithOverride(Keys::RateUsShowSession, Keys::RateUsShowSession);
    int showType = config.GetIntValueWithOverride(Keys::RateUsType, Keys::RateUsType);
    Send(RateUsChoiceEvent(session, level, choice, showLevel, showSession, showType));
    _mirror.LogRateUsChoice(session, level, choice);
}

void QezAnalytics::SetAdvertisingIdentifier(const std::string& id) {
    // An identifier that arrives before the user record is loaded is dropped, and the caller would
    // have to set it again.
    if (!UserData) return;
    UserData->AdvertisingIdentifier = id;
    SaveUserData();
}

// Common end of the three platform callbacks below. Nothing is measured before Init, so a return
// whose pause came earlier than Init finds no recorded time and is ignored.
void QezAnalytics::HandleApplicationOnBackground(bool pause) {
    if (!_didInit) return;
    std::int64_t now = AnalyticsClock::NowMs();
    if (pause) {
        _lastAppWentIntoBackgroundTime = now;
        // Reports foreground time in milliseconds since the last return, or since creation: a
        // return at 10000 and a pause at 40000 give 30000.
        Send(UserEngagement(static_cast<double>(now - _lastEngagementSentTime), "bg"));
    } else {
        // Pause and return come from two sources: a return with no pause recorded is a repeat.
        if (!_lastAppWentIntoBackgroundTime) return;
        _lastTimeSpentInBackground = now - *_lastAppWentIntoBackgroundTime;
        _lastBackgroundTimeLostLevelEvent = _lastTimeSpentInBackground;
        // Cleared after the difference is taken; the empty value is how a repeated return is
        // recognised above.
        _lastAppWentIntoBackgroundTime.reset();
        // Engagement restarts at the return, so time spent in the background is not reported as
        // use.
        _lastEngagementSentTime = now;
        Log::Instance().Debug(
            Engine::Format("Time spent in background: {0} seconds", _lastTimeSpentInBackground / 1000),
            "HandleApplicationOnBackground");
    }
    // A repeated return has left the method by now, so the server hears of one return per recorded
    // pause.
    AnalyticsServer->OnAppPause(pause);
}

void QezAnalytics::OnApplicationResign() {
    if (_didInit) HandleApplicationOnBackground(true);
}

// Needs no check of its own, since the shared handler tests `_didInit` first.
void QezAnalytics::ApplicationWillEnterForeground() {
    HandleApplicationOnBackground(false);
}

// The second source of pause and return, carrying both in one flag; it may report the same change
// as the two callbacks above.
void QezAnalytics::OnApplicationPause(bool paused) {
    if (_didInit) HandleApplicationOnBackground(paused);
}

}  // namespace Qez::Core
