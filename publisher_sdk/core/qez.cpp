/*
 * Runs the SDK's start as a chain in which each step's answer starts the next: connection,
 * advertising id, game configuration, start-up report, analytics with attribution and the social
 * SDK, consent, waterfall choice, ads. One-time flags keep a repeated callback from running a step
 * twice, and steps that fail or have no address pass control on instead of ending the chain.
 * Answers can arrive late, so callbacks look the orchestrator up again through a reference or
 * Current() before they touch it. Beside the chain, the same object keeps the VIP state,
 * pre-fetches the store review and passes native messages to analytics.
 */
#include "publisher_sdk/core/qez.h"

#include "engine/core/format.h"
#include "engine/platform/remote_config.h"
#include "engine/runtime/awaitables.h"
#include "publisher_sdk/ads/ads_analytics.h"
#include "publisher_sdk/analytics/analytics_clock.h"
#include "publisher_sdk/analytics/qez_analytics.h"
#include "publisher_sdk/analytics/qez_grpc.h"
#include "publisher_sdk/components/log.h"
#include "publisher_sdk/components/number_text.h"
#include "publisher_sdk/components/request_runner.h"
#include "publisher_sdk/consent/gdpr.h"
#include "publisher_sdk/core/ga_records.h"
#include "publisher_sdk/core/social_sdk_initializer.h"
#include "publisher_sdk/data/settings.h"
#include "publisher_sdk/data/version.h"
#include "publisher_sdk/internal/analytics/device_data_util.h"
#include "publisher_sdk/internal/game_config/qez_game_config.h"
#include "publisher_sdk/internal/storage/prefs_storage.h"
#include "publisher_sdk/internal/utils/constants.h"
#include "publisher_sdk/internal/utils/utils.h"
#include "publisher_sdk/ltv/ltv_prediction.h"
#include "publisher_sdk/platform/advertising_id.h"
#include "publisher_sdk/platform/attribution_sdk.h"
#include "publisher_sdk/platform/native_bridge.h"
#include "publisher_sdk/platform/waterfall_library.h"

namespace Qez::Core {

using ::Qez::Analytics::AnalyticsClock;
using ::Qez::Components::Log;
using ::Qez::Components::LogLevel;
using ::Qez::Components::RequestRunner;
using ::Qez::Internal::Analytics::DeviceDataUtil;
using ::Qez::Internal::GameConfig::QezGameConfig;
using ::Qez::Internal::Storage::PrefsStorage;
using ::Qez::Internal::Utils::Constants;
using ::Qez::Internal::Utils::InternetConnectionUtils;
using Keys = QezGameConfig::GlobalConfigKeys;
using OverrideKeys = QezGameConfig::OverrideGlobalConfigKeys;
namespace Platform = ::Qez::Platform;
namespace Requests = ::Qez::Data::Requests;
namespace Responses = ::Qez::Data::Responses;

namespace {
const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}
}  // namespace

// ---- creation

void Qez::OnSingletonCreate() {
    // The order here matters: the log level is set before the configuration is initialised, and
    // the subscription and native hooks are in place before the chain can start.
    KeepAcrossLoads();
    GetGameObject()->SetName(kObjectName);
    auto& storage = PrefsStorage::Instance();
    const auto& settings = ::Qez::Data::Settings::Instance();
    LogLevel level = settings.LogLevel;
    // A stored level takes precedence over the one in the settings. It is clamped to 0..3 before
    // the cast, so a stored 7 is read as 3 and a stored -2 as 0.
    if (storage.HasKey(Constants::ConfigLogLevel))
        level = static_cast<LogLevel>(std::clamp(storage.GetInt(Constants::ConfigLogLevel, 0), 0, 3));
    Log::Instance().SetLogLevel(level);

    auto& config = QezGameConfig::Instance();
    config.Init();
    // Subscribed before StartChain, because this event is what carries the chain from the fetch on
    // to the start-up report. Without it the chain would stop after OnAdvertisingId.
    _fetchedToken = config.GameConfigFetched.Subscribe([] {
        if (Qez* orchestrator = Current()) orchestrator->OnGameConfigFetched();
    });
    RegisterNativeHooks();
    // With DisableAutoInit set, nothing starts until the game calls Init. The review pre-fetch
    // below runs in both cases.
    if (!settings.DisableAutoInit) StartChain();
    StartRoutine(GetReviewInfoAndroid());
}

void Qez::OnDestroy() {
    // Removes the handlers that RegisterNativeHooks registered with this object as their owner.
    Platform::NativeBridge::Unregister(this);
    // A token of 0 stands for no subscription, so it is tested first and reset afterwards.
    if (_fetchedToken) QezGameConfig::Instance().GameConfigFetched.Unsubscribe(_fetchedToken);
    _fetchedToken = 0;
}

::Qez::QezGRPC* Qez::GRPC() const {
    return ::Qez::QezGRPC::Current();
}

// The manual way into the chain, accepted only when DisableAutoInit is set; otherwise
// OnSingletonCreate has already started the chain. The flag is set before that check, so a refused
// call counts as the first one too.
void Qez::Init() {
    if (_initCalled) {
        // A second start would run every service's start again (two fetches, two ad initialisations).
        Log::Instance().Warn("Qez.Init was already called; this call is ignored.", "Init");
        return;
    }
    _initCalled = true;
    if (!::Qez::Data::Settings::Instance().DisableAutoInit) {
        Log::Instance().Error("Qez.Init cant be called if DisableAutoInit is false.", "Init");
        return;
    }
    StartChain();
}

void Qez::StartChain() {
    // Guards both ways in, OnSingletonCreate and Init, so the advertising id is requested by one
    // chain only.
    if (_chainStarted) return;
    _chainStarted = true;
    if (InternetConnectionUtils::IsConnected())
        RequestAdvertisingId();
    else
        StartRoutine(CheckInternetConnection());
}

// Looks for a connection about once a second, with no limit on the number of tries, and goes on
// with the chain at the first success. A device that stays offline therefore never gets past this
// point in the session.
Engine::Routine Qez::CheckInternetConnection() {
    Log::Instance().Info("Checking internet connection...", "CheckInternetConnection");
    for (;;) {
        if (InternetConnectionUtils::IsConnected()) {
            Log::Instance().Info("Connected to the internet!", "CheckInternetConnection");
            RequestAdvertisingId();
            co_return;
        }
        Log::Instance().Warn("Not connected...", "CheckInternetConnection");
        co_await Engine::Delay(1.0, Engine::DelayType::RealTime);
    }
}

// ---- advertising id and remote configuration

void Qez::RequestAdvertisingId() {
    Log::Instance().Debug("Requesting Advertising ID...", "RequestAdvertisingId");
    // The answer may come after this object is destroyed; the reference then gives null and the
    // answer is dropped.
    Engine::Ref<Qez> self(this);
    bool requested = Platform::AdvertisingId::Instance().Request(
        [self](const std::string& id, bool trackingEnabled, const std::string&) {
            if (Qez* orchestrator = self.Get()) orchestrator->OnAdvertisingId(id, trackingEnabled);
        });
    // When the request cannot be made, no callback is counted on: a new GUID takes the place of
    // the id and the chain goes on at once.
    if (!requested) OnAdvertisingId(::Qez::Internal::Utils::NewGuid(), false);
}

void Qez::OnAdvertisingId(std::string id, bool trackingEnabled) {
    // Only the first answer counts. A second one would change the id in the middle of the chain
    // and fetch the configuration again.
    if (_advertisingIdReceived) return;
    _advertisingIdReceived = true;
    // LAT is the reverse of the tracking flag: trackingEnabled false is logged as "LAT: True". The
    // id is logged as it was received, before an empty one is replaced.
    Log::Instance().Info(Engine::Format("Advertising ID Callback {0} LAT: {1}", id, TrueFalse(!trackingEnabled)),
                         "RequestAdvertisingId");
    // Replaced before it is stored, so that the field, analytics and the configuration fetch all
    // get the same id.
    if (id.empty()) id = kZeroAdvertisingId;
    _advertisingId = id;
    QezAnalytics::Instance()->SetAdvertisingIdentifier(id);
    // The chain continues in OnGameConfigFetched, through the event subscribed to in
    // OnSingletonCreate.
    QezGameConfig::Instance().Fetch(id);
}

namespace {
// Prefers the identifier held in the analytics user data, and gives the caller's fallback when
// analytics, its user data or the identifier is absent.
std::string UserAdvertisingId(const std::string& fallback) {
    auto* analytics = QezAnalytics::Instance();
    if (analytics && analytics->UserData && analytics->UserData->AdvertisingIdentifier)
        return *analytics->UserData->AdvertisingIdentifier;
    return fallback;
}
}  // namespace

void Qez::OnGameConfigFetched() {
    // The event may be raised more than once, or before there is an advertising id. Only the first
    // one that comes after the id sends the report and moves the chain on.
    if (_reportSent || !_advertisingIdReceived) return;
    _reportSent = true;
    Requests::GA::GARequest request;
    request.Idfv = DeviceDataUtil::DeviceId();
    request.BundleId = DeviceDataUtil::BundleId();
    request.Fot = std::to_string(AnalyticsClock::NowMs());
    request.AdvertisingId = UserAdvertisingId(_advertisingId);
    Engine::Ref<Qez> self(this);
    // The one continuation for all three outcomes below: no address, an answer, or an error. The
    // report can thus delay analytics but not prevent it.
    auto next = [self] {
        if (Qez* orchestrator = self.Get()) orchestrator->InitAnalytics();
    };
    if (RequestRunner::SkipWithoutAddress(::Qez::Data::HTTP::RequestType::Ga, "Start-up report",
                                          "OnGameConfigFetched")) {
        next();
        return;
    }
    // Neither the answer's content nor the error is looked at; both only call the continuation.
    RequestRunner::Post<Responses::GA::GAResponse>(
        ::Qez::Data::HTTP::RequestType::Ga, request, false,
        [next](std::optional<Responses::GA::GAResponse>) { next(); },
        [next](const ::Qez::Data::HTTP::RequestError&) { next(); });
}

// ---- analytics, attribution, social SDK, consent

void Qez::InitAnalytics() {
    // Keeps the services below from being started twice, should the continuation ever run again.
    if (_analyticsStarted) return;
    _analyticsStarted = true;
    // Analytics is initialised first, then attribution and the social SDK, and the consent flow
    // comes last because its completion leads on to the ads.
    QezAnalytics::Instance()->Init();
    InitInternal();
    Engine::Ref<Qez> self(this);
    ::Qez::Internal::GDPR::GDPR::Instance().Start(
        UserAdvertisingId(_advertisingId), [self](::Qez::Internal::GDPR::Data::SessionConsentResult result) {
            if (Qez* orchestrator = self.Get()) orchestrator->OnGDPRFlowComplete(result);
        });
}

void Qez::InitInternal() {
    ::Qez::Scripts::Internal::LTVPrediction::LTVPrediction::Instance().Init();
    Log::Instance().Info(std::string("Initializing Qez SDK v") + ::Qez::Data::Version::Number, "InitInternal");
    InitAttribution();
    ::Qez::Components::SocialSdkInitializer::Instance()->Init();
}

void Qez::InitAttribution() {
    const auto& settings = ::Qez::Data::Settings::Instance();
    // An empty token turns attribution off; the rest of InitInternal still runs.
    if (settings.AttributionAppToken.empty()) return;
    using Config = Platform::AttributionConfig;
    Config config;
    config.appToken = settings.AttributionAppToken;
    // Any setting other than Production selects the sandbox.
    config.environment =
        settings.AttributionEnvironment == ::Qez::Data::Attribution::AttributionEnvironment::Production
            ? Config::Environment::Production
            : Config::Environment::Sandbox;
    config.allowSuppressLogLevel = false;
    config.launchDeferredDeeplink = true;
    config.eventBuffering = false;
    config.sendInBackground = false;
    // Only our own Debug level makes the attribution SDK verbose; every other level leaves it
    // reporting errors. The level is read once here, so a later change of the log level does not
    // reach the SDK.
    config.logLevel =
        Log::Instance().GetLogLevel() == LogLevel::Debug ? Config::LogLevel::Debug : Config::LogLevel::Error;
    // Makes one callback for each prefix, holding its own copy of the text. A null result is
    // logged as such instead of being read.
    auto logger = [](std::string prefix) {
        return [prefix](const Platform::AttributionResult* result) {
            Log::Instance().Debug(prefix + (result ? result->message : std::string("NULL RESPONSE")),
                                  "InitAttribution");
        };
    };
    config.eventSuccess = logger("Event Successfully Tracked - ");
    config.eventFailure = logger("Event Track Failed - ");
    config.sessionSuccess = logger("Session Successfully Tracked - ");
    config.sessionFailure = logger("Session Track Failed - ");
    config.attributionChanged = [](const Platform::AttributionData& data) {
        Log::Instance().Debug("Attribution changed", "AttributionChanged");
        ::Qez::Ads::AdsAnalytics::StoreAttribution(data);
    };
    // Started last, with every callback already in the configuration it is given.
    Platform::AttributionSdk::Instance().Start(config);
    Log::Instance().Info("Attribution SDK started", "InitAttribution");
}

// ---- waterfall choice and ads

int Qez::ChooseStepbackConfigId() {
    // Picks the waterfall configuration id in this order: a remote override, the sampling id for a
    // user sampled earlier, the sampling id for a first-session user whose roll succeeds, and last
    // the ordinary id from the game configuration. A negative result tells OnGDPRFlowComplete to
    // skip the waterfall.
    auto& config = QezGameConfig::Instance();
    std::optional<int> overrideId;
    std::string text;
    // Whatever the remote lookup throws is treated as having no value, so it cannot break the
    // start of the ads.
    try {
        text = Engine::RemoteConfig::Instance()->GetValue(OverrideKeys::StepbackConfigId).StringValue();
    } catch (...) {
        text.clear();
    }
    if (auto parsed = ::Qez::Components::ParseInt32(text)) {
        // -1 is a valid number that means no override. The text "5" returns 5 and "-1" falls back
        // to the game configuration, while "-2" does count as an override and, being negative,
        // skips the waterfall.
        if (*parsed != -1) overrideId = *parsed;
    } else {
        Log::Instance().Debug("No Remote Config sb value found.", "OnGDPRFlowComplete");
    }
    int id = overrideId ? *overrideId : config.GetIntValue(Keys::StepbackConfigId);
    // An override ends the choice here, so such a user is neither rolled for sampling nor marked
    // as sampled.
    if (overrideId) return id;

    auto& storage = PrefsStorage::Instance();
    auto* analytics = QezAnalytics::Instance();
    // The key's presence decides, not its value. A user sampled once keeps getting the sampling id
    // in later sessions, whatever the percentage is by then.
    if (storage.HasKey(Constants::WasStepbackSamplingUser)) {
        id = config.GetIntValue(Keys::StepbackSamplingConfigId);
        Log::Instance().Debug(
            Engine::Format("Setting stepback config (because user was stepback sampling user before and "
                           "session num is {0})) ID from QezGameConfig to ",
                           analytics->UserData ? analytics->UserData->AmountSession : 0) +
                std::to_string(id),
            "OnGDPRFlowComplete");
    } else if (analytics->IsFirstSession) {
        // Users are sampled in their first session or not at all. With a percentage of 10, a roll
        // of 9 is selected and a roll of 10 is not; a user who is not selected keeps the ordinary
        // id.
        int percentage = config.GetIntValue(Keys::StepbackSamplingPercentage);
        int roll = AnalyticsClock::Roll();
        Log::Instance().Debug(Engine::Format("Stepback Sampling Percentage {0} You rolled: {1}", percentage, roll),
                              "OnGDPRFlowComplete");
        if (roll < percentage) {
            // The flag marks the user for this session, and the stored key marks them for the
            // sessions to come.
            analytics->StepbackSamplingUser = true;
            storage.SetInt(Constants::WasStepbackSamplingUser, 1);
            Log::Instance().Debug("CONGRATS! You have been selected as a Stepback sampling user",
                                  "OnGDPRFlowComplete");
            id = config.GetIntValue(Keys::StepbackSamplingConfigId);
            Log::Instance().Debug("Setting stepback config ID from QezGameConfig to " + std::to_string(id),
                                  "OnGDPRFlowComplete");
        }
    }
    return id;
}

void Qez::OnGDPRFlowComplete(::Qez::Internal::GDPR::Data::SessionConsentResult result) {
    Log::Instance().Info(Engine::Format("GDPR Completed. Needs Consent: {0} Ads Consent: {1}",
                                        TrueFalse(result.NeedsConsent), TrueFalse(result.AdsConsent)),
                         "OnGDPRFlowComplete");
    // Each outcome from here on leads to InitAds once: a negative id, no address, a failed fetch
    // or a fetched configuration. A new branch must do the same, or the session gets no ads.
    int id = ChooseStepbackConfigId();
    // 0 is an ordinary id and is fetched; only negative ids take the path without a waterfall.
    if (id < 0) {
        Log::Instance().Debug("Skipping stepback path", "OnGDPRFlowComplete");
        InitAds(MediationMode::MediationSdk);
        return;
    }
    if (RequestRunner::SkipWithoutAddress(::Qez::Data::HTTP::RequestType::Stepback, "Waterfall configuration",
                                          "OnGDPRFlowComplete")) {
        InitAds(MediationMode::MediationSdk);
        return;
    }
    Engine::Ref<Qez> self(this);
    QezGameConfig::Instance().GetStepbackConfig(
        UserAdvertisingId(_advertisingId), id,
        [self](const ::Qez::Data::Responses::Stepback::StepbackConfig& config) {
            if (Qez* orchestrator = self.Get()) orchestrator->OnGetStepbackComplete(config);
        },
        [self](const ::Qez::Data::HTTP::RequestError&) {
            Log::Instance().Warn("Error fetching stepback", "OnGetStepbackError");
            if (Qez* orchestrator = self.Get()) orchestrator->InitAds(MediationMode::MediationSdk);
        });
}

void Qez::OnGetStepbackComplete(const ::Qez::Data::Responses::Stepback::StepbackConfig& config) {
    // The parsed configuration is turned back into JSON because the waterfall library takes it as
    // text; the same text goes to the log.
    std::string json = ::Qez::Json::Serialize(config);
    Log::Instance().Debug("Using stepback", "OnGetStepbackComplete");
    Log::Instance().Debug(json, "OnGetStepbackComplete");
    // An error code in the answer leaves the waterfall library uninitialised, but the ads below
    // are still started.
    if (config.ErrorCode != 0) {
        Log::Instance().Debug(Engine::Format("SS Error Code: {0}", config.ErrorCode), "OnGetStepbackComplete");
    } else {
        // Comes before InitAds, so the library has its configuration by the time the ads start.
        Platform::WaterfallLibrary::Instance().Init(json,
                                                    QezGameConfig::Instance().GetBoolValue(Keys::ForceLogLevel));
    }
    InitAds(MediationMode::MediationSdk);
}

void Qez::InitAds(MediationMode mode) {
    // Checked at the very end of the chain, so a user who becomes VIP while the chain is still
    // running gets no ads in this session either.
    if (IsVIPUser()) {
        Log::Instance().Warn("Not initializing Ads because user is set VIP", "InitAds");
        return;
    }
    QezAds::Instance().Init(mode);
}

// ---- VIP and ad units

bool Qez::IsVIPUser() const {
    // A missing key reads as 0, so a user is not VIP until exactly 1 has been stored.
    return PrefsStorage::Instance().GetInt(Constants::VIPUserKey, 0) == 1;
}

void Qez::SetVIPUser() {
    if (IsVIPUser()) {
        Log::Instance().Warn("User is already VIP!", "SetVIPUser");
        return;
    }
    // Stored and saved at once: a VIP purchase must survive a crash right after it.
    PrefsStorage::Instance().SetInt(Constants::VIPUserKey, 1);
    // Takes down what InitAds may already have brought up in this session; later sessions stop at
    // the check in InitAds. Rewarded ads are not touched here.
    auto& ads = QezAds::Instance();
    ads.DestroyIntersitital();
    ads.DestroyBanner();
}

std::string Qez::GetAdUnitId(MediationMode mode, AdUnitType unit) {
    // There is no default case, so a number cast to AdUnitType that matches none of the three
    // units ends in the exception below.
    switch (unit) {
        case AdUnitType::Banner:
        case AdUnitType::Interstitial:
        case AdUnitType::Rewarded:
            return QezAds::GetAdUnitId(mode, unit);
    }
    throw std::invalid_argument("Invalid Ad Unit");
}

// ---- store review

Engine::Routine Qez::GetReviewInfoAndroid() {
    // Fetches the review info ahead of time, so that StartReview can launch without waiting for
    // it. It runs at creation and again after each launch that ends without an error.
    _reviewManager = Platform::StoreReview::Shared();
    auto request = _reviewManager->RequestReviewFlow();
    Engine::WaitUntil done([request] { return request->isDone; });
    co_await done;
    if (request->error == Platform::ReviewErrorCode::StoreUnavailable) {
        // A platform without a store (the desktop): nothing to pre-fetch, nothing wrong.
        Log::Instance().Info("No store review on this platform; nothing to pre-fetch.", "GetReviewInfoAndroid");
        co_return;
    }
    // On an error _reviewInfo is not filled, and a StartReview that finds it empty only logs a
    // warning.
    if (request->error != Platform::ReviewErrorCode::NoError) {
        Log::Instance().Error(Platform::ToString(request->error), "GetReviewInfoAndroid");
        co_return;
    }
    _reviewInfo = request->info;
}

Engine::Routine Qez::StartReview() {
    // The info may be absent because the pre-fetch is still running, has failed, or found no store
    // on this platform.
    if (!_reviewInfo) {
        Log::Instance().Warn("StartReview - No Review Info", "StartReview");
        co_return;
    }
    if (!_reviewManager) _reviewManager = Platform::StoreReview::Shared();
    auto launch = _reviewManager->LaunchReviewFlow(_reviewInfo);
    Engine::WaitUntil done([launch] { return launch->isDone; });
    co_await done;
    // The info serves for one launch and is dropped whatever the outcome, so a second StartReview
    // cannot reuse it.
    _reviewInfo.reset();
    if (launch->error != Platform::ReviewErrorCode::NoError) {
        Log::Instance().Info("StartReview - " + Platform::ToString(launch->error), "StartReview");
        co_return;
    }
    // Gets fresh info for the next review. After a failed launch this is not reached, and further
    // calls to StartReview end at the check above.
    StartRoutine(GetReviewInfoAndroid());
}

// ---- native messages

void Qez::RegisterNativeHooks() {
    using Handler = void (Qez::*)(const std::string&);
    // Pairs each message name with the method that handles it. The names are the keys under which
    // the bridge finds the handlers, so renaming a method must not change its text here.
    const std::pair<const char*, Handler> hooks[] = {
        {"TriggerOnPause", &Qez::TriggerOnPause},
        {"ApplicationWillEnterForeground", &Qez::ApplicationWillEnterForeground},
        {"ApplicationWillTerminate", &Qez::ApplicationWillTerminate},
        {"OnLineItemFilled", &Qez::OnLineItemFilled},
        {"OnLineItemFailed", &Qez::OnLineItemFailed},
        {"OnLineItemExpired", &Qez::OnLineItemExpired},
        {"OnAdLoad", &Qez::OnAdLoad},
    };
    Engine::Ref<Qez> self(this);
    for (auto& [name, method] : hooks) {
        // The object is passed as the owner so that OnDestroy can unregister all the handlers with
        // one call, while the handler itself goes through the reference and does nothing once the
        // object is gone.
        Platform::NativeBridge::Register(kObjectName, name, this, [self, method](const std::string& argument) {
            if (Qez* orchestrator = self.Get()) (orchestrator->*method)(argument);
        });
    }
}

void Qez::TriggerOnPause(const std::string&) {
    Log::Instance().Debug("--> applicationWillResignActive", "TriggerOnPause");
    ::Qez::Scripts::Internal::LTVPrediction::LTVPrediction::Instance().TriggerOnPause();
    auto* analytics = QezAnalytics::Instance();
    // A pause can arrive before the chain has reached InitAnalytics; until then only the LTV
    // prediction is told about it.
    if (analytics->DidInit()) analytics->HandleApplicationOnBackground(true);
}

void Qez::ApplicationWillEnterForeground(const std::string&) {
    Log::Instance().Debug("--> applicationWillEnterForeground", "ApplicationWillEnterForeground");
    QezAnalytics::Instance()->HandleApplicationOnBackground(false);
}

void Qez::ApplicationWillTerminate(const std::string&) {
    Log::Instance().Debug("--> applicationWillTerminate", "ApplicationWillTerminate");
}

void Qez::LineItem(const std::string& json, bool filled) {
    auto* analytics = QezAnalytics::Instance();
    // Reports from users outside the sample are dropped before the text is parsed. SamplingUser is
    // a separate flag from the StepbackSamplingUser set in ChooseStepbackConfigId.
    if (!analytics->SamplingUser) return;
    // Keeps the log naming the message that failed, since both line item handlers share this
    // method.
    const char* tag = filled ? "OnLineItemFilled" : "OnLineItemFailed";
    try {
        auto fill = ::Qez::Json::Deserialize<::Qez::Data::Responses::Stepback::StepbackFillEvent>(json);
        analytics->LogLineItemEvent(fill, filled);
    } catch (const std::exception& e) {
        // The text comes from outside: a bad one is reported and dropped.
        Log::Instance().Exception(e, tag);
    }
}

void Qez::OnLineItemFilled(const std::string& json) {
    LineItem(json, true);
}

void Qez::OnLineItemFailed(const std::string& json) {
    LineItem(json, false);
}

void Qez::OnLineItemExpired(const std::string& json) {
    // Parsing and logging are both inside the try, so malformed text from the native side ends in
    // the log and not in an exception thrown back through the bridge. Unlike LineItem, there is no
    // sampling check here.
    try {
        QezAnalytics::Instance()->LogAdExpiredEvent(::Qez::Analytics::Events::AdExpiredEvent::FromJson(json));
    } catch (const std::exception& e) {
        Log::Instance().Exception(e, "OnLineItemExpired");
    }
}

void Qez::OnAdLoad(const std::string& json) {
    try {
        // Parsed in full before anything is logged to analytics, so a text that fails to parse
        // leaves no partial record.
        auto load = ::Qez::Json::Deserialize<::Qez::Data::Responses::Stepback::StepbackAdLoad>(json);
        QezAnalytics::Instance()->LogAdStatistics(load);
    } catch (const std::exception& e) {
        Log::Instance().Exception(e, "OnAdLoad");
    }
}

}  // namespace Qez::Core
