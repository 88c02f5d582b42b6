/*
 * Puts banners, interstitials and rewarded videos behind a single object, from choosing ad unit
 * ids to reporting revenue. Init reads the ids and, in MediationSdk mode, starts the shared SDK,
 * whose Initialized event passes consent on, creates the wrappers and replays a banner asked for
 * too early. The show methods then check their gates, hand over to a wrapper and answer through a
 * callback. Impressions arrive separately from the SDK and go on to attribution, analytics and LTV
 * prediction. The remembered rewarded place links a show to its later impression.
 */
#include "publisher_sdk/ads/qez_ads.h"

#include <chrono>

#include "engine/platform/remote_config.h"
#include "engine/runtime/time.h"

#include "publisher_sdk/ads/ads_analytics.h"
#include "publisher_sdk/ads/banner_background.h"
#include "publisher_sdk/ads/mediation/mediation_ads.h"
#include "publisher_sdk/analytics/qez_analytics.h"
#include "publisher_sdk/components/log.h"
#include "publisher_sdk/consent/gdpr.h"
#include "publisher_sdk/data/settings.h"
#include "publisher_sdk/data/version.h"
#include "publisher_sdk/internal/game_config/qez_game_config.h"
#include "publisher_sdk/ltv/ltv_prediction.h"
#include "publisher_sdk/platform/attribution_sdk.h"
#include "publisher_sdk/rate_us/qez_review.h"

namespace Qez::Core {

using Components::Log;
using Internal::GameConfig::QezGameConfig;

namespace {
// The return after the switch covers a value outside the three enumerators, which a cast could
// produce.
const char* TypeName(AdUnitType type) {
    switch (type) {
        case AdUnitType::Banner:
            return "Banner";
        case AdUnitType::Interstitial:
            return "Interstitial";
        case AdUnitType::Rewarded:
            return "Rewarded";
    }
    return "Unknown";
}
const char* ModeName(QezAds::MediationMode mode) {
    return mode == QezAds::MediationMode::Admob ? "Admob" : "MediationSdk";
}

// What analytics asks about loaded ads, answered by the facade of the moment.
struct FacadeAvailability : AdAvailability {
    bool IsInterstitialLoaded() const override { return QezAds::Instance().IsInterstitialAvailable(); }
    // The flag is passed through, so a query with log set to true can itself record a missed
    // opportunity.
    bool IsRewardedLoaded(bool log) const override { return QezAds::Instance().IsRewardedLoaded(log); }
};
}  // namespace

QezAds::QezAds()
    : _unscaledNow([] { return Engine::Time::UnscaledTime(); }), _utcNow([] {
          return std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
              .count();
      }) {
    // The lambdas read the clock members at call time instead of copying them, so clocks set later
    // through SetClocks also reach these already built conditions.
    _adConditions =
        std::make_unique<Ads::AdConditions>([this] { return _unscaledNow(); }, [this] { return _utcNow(); });
}

QezAds::~QezAds() {
    // Wrappers first: a pending show completes while the facade is still whole.
    _interstitialAd.reset();
    RewardedAd.reset();
    _bannerAd.reset();
    // _sdk stays null unless InitializeMediation has run. Both handlers capture this, so they must
    // be gone before the object is.
    if (_sdk) {
        _sdk->Initialized.Unsubscribe(_initializedToken);
        _sdk->ImpressionTracked.Unsubscribe(_impressionToken);
    }
}

// Both functions must be callable, because they are invoked without a check for an empty
// std::function. The time of the last rewarded call is kept, so a new UTC clock is measured
// against it.
void QezAds::SetClocks(std::function<double()> unscaledNow,
                       std::function<std::int64_t()> utcNowMilliseconds) {
    _unscaledNow = std::move(unscaledNow);
    _utcNow = std::move(utcNowMilliseconds);
}

// Picks by type first and by mode second: Rewarded gives AndroidAdMobRewardedVideoAdUnitId in
// Admob mode and AndroidRewardedVideoAdUnitId otherwise. Being static and reading just the
// settings, it works before Init.
std::string QezAds::GetAdUnitId(MediationMode mode, AdUnitType type) {
    const auto& s = Data::Settings::Instance();
    bool admob = mode == MediationMode::Admob;
    switch (type) {
        case AdUnitType::Banner:
            return admob ? s.AndroidAdMobBannerAdUnitId : s.AndroidBannerAdUnitId;
        case AdUnitType::Interstitial:
            return admob ? s.AndroidAdMobInterstitialAdUnitId : s.AndroidInterstitialAdUnitId;
        case AdUnitType::Rewarded:
            return admob ? s.AndroidAdMobRewardedVideoAdUnitId : s.AndroidRewardedVideoAdUnitId;
    }
    return {};
}

// ---- initialisation

void QezAds::Init(MediationMode mode) {
    // The ids have to be stored before InitializeMediation, which picks its start-up unit from
    // them. A repeated Init overwrites ids set through SetAdUnit.
    _bannerAdUnit = GetAdUnitId(mode, AdUnitType::Banner);
    _interstitialAdUnit = GetAdUnitId(mode, AdUnitType::Interstitial);
    _rewardedAdUnit = GetAdUnitId(mode, AdUnitType::Rewarded);
    GetAdConditions();
    _mediationMode = mode;
    Log::Instance().Info(std::string("Initializing Ads... Mediation Mode: ") + ModeName(mode) +
                             " BannerUnit: " + _bannerAdUnit + " InterstitialUnit: " + _interstitialAdUnit +
                             " RewardedUnit: " + _rewardedAdUnit,
                         "Init");
    UI::BannerBackground::Create();
    QezAnalytics::Instance()->SetAdAvailability(std::make_shared<FacadeAvailability>());
    // In Admob mode Init ends here: it fetches no SDK, creates no wrapper and leaves InitComplete
    // as it was.
    if (mode == MediationMode::MediationSdk) InitializeMediation();
}

void QezAds::InitializeMediation() {
    _sdk = Platform::MediationSdk::Shared();
    // Subscribed before Initialize is called, so that an event raised while that call is still
    // running is not missed.
    _initializedToken = _sdk->Initialized.Subscribe([this] { OnMediationSdkInitialized(); });
    _impressionToken = _sdk->ImpressionTracked.Subscribe(
        [this](const std::string& unit, const Platform::ImpressionData& impression) {
            OnImpressionTracked(unit, impression);
        });

    // Takes the first id that is set, in the order banner, interstitial, rewarded. With no banner
    // id and an interstitial id "abc", the SDK is started with "abc".
    std::string initUnit = !_bannerAdUnit.empty()         ? _bannerAdUnit
                           : !_interstitialAdUnit.empty() ? _interstitialAdUnit
                                                          : _rewardedAdUnit;
    // Without an id Initialize is not called, so InitComplete stays false and banner requests are
    // just remembered.
    if (initUnit.empty()) {
        Log::Instance().Warn("No ad units are set: the mediation SDK is not initialised.",
                             "InitializeMediation");
        return;
    }

    const auto& s = Data::Settings::Instance();
    const auto& consent = Internal::GDPR::GDPR::Instance().SessionConsentResult;
    std::vector<Platform::MediatedNetwork> networks;
    // A network whose key is empty in the settings is left out of the list, so a game configures
    // just the networks it uses.
    auto add = [&](const std::string& name, const std::string& key, const std::string& value) {
        if (!value.empty()) networks.push_back({name, {{key, value}}, {}});
    };
    if (!s.AdMobAndroidAppId.empty()) {
        Platform::MediatedNetwork admob{"AdMob", {{"appid", s.AdMobAndroidAppId}}, {}};
        // The npa setting needs a session result that both requires consent and refuses ads. With
        // no result yet, or where consent is not needed, AdMob is added without it.
        if (consent && consent->NeedsConsent && !consent->AdsConsent) admob.mediationSettings["npa"] = "1";
        networks.push_back(std::move(admob));
    }
    add("AppLovin", "sdk_key", s.ApplovinSDKKey);
    networks.push_back({"SocialAudienceNetwork", {}, {}});
    add("ironSource", "applicationKey", s.IronAndroidKey);
    add("VideoNetwork", "gameId", s.VideoNetworkAndroidGameId);
    add("Vungle", "appId", s.VungleAndroidAppId);
    add("Fyber", "appID", s.FyberAndroidAppId);
    add("Pangle", "app_id", s.TikTokAndroidAppId);
    networks.push_back({"Smaato", {{"publisherId", s.SmaatoPublisherId}}, {}});

    Platform::MediationInitOptions options;
    options.initializationAdUnitId = initUnit;
    options.networks = std::move(networks);
    options.legitimateInterestAllowed = true;
    options.debugLogging = Log::Instance().GetLogLevel() == Components::LogLevel::Debug;
    _sdk->Initialize(options);
}

// A session without a consent result counts as a refusal here, so RevokeConsent is called until a
// decision grants ads consent. _sdk must be set, which both callers ensure.
void QezAds::PassConsent() {
    const auto& consent = Internal::GDPR::GDPR::Instance().SessionConsentResult;
    if (consent && consent->AdsConsent) {
        Log::Instance().Info("Granted ads consent", "PassConsent");
        _sdk->GrantConsent();
    } else {
        Log::Instance().Info("Revoked ads consent", "PassConsent");
        _sdk->RevokeConsent();
    }
}

void QezAds::OnMediationSdkInitialized() {
    Log::Instance().Info("Ads initialized", "OnMediationSdkInitialized");
    // The handler has done its work after one event; if it stayed subscribed, another raise would
    // destroy and recreate all the wrappers.
    _sdk->Initialized.Unsubscribe(_initializedToken);
    // Consent goes to the SDK before RequestAds creates the first wrapper, so no unit starts ahead
    // of the user's decision.
    PassConsent();
    // The flag keeps this object from adding the handler twice. The handler captures nothing and
    // looks the facade up when it runs, because it is not unsubscribed in the destructor.
    if (!_consentSubscribed) {
        _consentSubscribed = true;
        // A decision made later (from the settings panel) reaches the mediation SDK too.
        Internal::GDPR::GDPR::Instance().ConsentChanged += [](const Internal::GDPR::SessionConsentResult&) {
            auto& ads = Instance();
            if (ads.InitComplete && ads._sdk) ads.PassConsent();
        };
    }
    // Must be set before RequestAds: a remembered banner is replayed through ShowBanner, which
    // would merely store the request again while this is false.
    InitComplete = true;
    Ads::AdsAnalytics::StoreAttribution(Platform::AttributionSdk::Instance().Attribution());
    RequestAds();
}

void QezAds::RequestAds() {
    CreateUnit(AdUnitType::Banner);
    CreateUnit(AdUnitType::Interstitial);
    CreateUnit(AdUnitType::Rewarded);
    if (_bannerShouldShow) {
        Log::Instance().Info("Showing banner before initialization ...", "RequestAds");
        // The pending request is taken out and cleared before the replay, so it is used once. The
        // explicit null matters because a moved-from std::function is left in an unspecified
        // state.
        auto callback = std::move(_bannerCallback);
        _bannerShouldShow = false;
        _bannerCallback = nullptr;
        ShowBanner(std::move(callback));
    }
    // Raised last, so that listeners find the new wrappers in place.
    AdsRequested.Raise();
}

// Replaces the wrapper of one format. The old one is destroyed first, even when the new id is
// empty; in that case the pointer stays null, and the show methods read that as no registered
// unit.
void QezAds::CreateUnit(AdUnitType type) {
    auto& log = Log::Instance();
    switch (type) {
        case AdUnitType::Banner:
            if (_bannerAd) _bannerAd->Destroy();
            _bannerAd.reset();
            if (_bannerAdUnit.empty()) {
                log.Info("Banner Ad Unit is empty!", "CreateUnit");
                return;
            }
            _bannerAd = std::make_unique<Ads::Mediation::MediationBannerAd>(_bannerAdUnit, true);
            break;
        case AdUnitType::Interstitial:
            if (_interstitialAd) _interstitialAd->Destroy();
            _interstitialAd.reset();
            if (_interstitialAdUnit.empty()) {
                log.Info("Interstitial Ad Unit is empty!", "CreateUnit");
                return;
            }
            _interstitialAd =
                std::make_unique<Ads::Mediation::MediationInterstitialAd>(_interstitialAdUnit, true);
            break;
        case AdUnitType::Rewarded:
            if (RewardedAd) RewardedAd->Destroy();
            RewardedAd.reset();
            if (_rewardedAdUnit.empty()) {
                log.Info("Rewarded Ad Unit is empty!", "CreateUnit");
                return;
            }
            RewardedAd = std::make_unique<Ads::Mediation::MediationRewardedAd>(_rewardedAdUnit, true);
            // The subscription belongs to the wrapper and is lost with it, so each new wrapper has
            // to be linked to the facade's event again.
            RewardedAd->VideoCompleted += [this](bool reward) { RewardedVideoCompleted.Raise(reward); };
            break;
    }
}

// Takes effect at once by rebuilding the wrapper of that type. An empty id removes the format
// until another id is set.
void QezAds::SetAdUnit(AdUnitType type, const std::string& adUnit) {
    switch (type) {
        case AdUnitType::Banner:
            _bannerAdUnit = adUnit;
            break;
        case AdUnitType::Interstitial:
            _interstitialAdUnit = adUnit;
            break;
        case AdUnitType::Rewarded:
            _rewardedAdUnit = adUnit;
            break;
    }
    CreateUnit(type);
}

// An override counts when the whole remote value is an integer other than -1. "30" gives true,
// "-1" gives false, and "30s" gives false because stoi uses 2 of its 3 characters. Text without a
// leading number, or a number too large for int, makes stoi throw and ends in false as well.
bool QezAds::HasRemoteAdConditionsOverride(const std::string& key) {
    std::string value = Engine::RemoteConfig::Instance()->GetValue(key).StringValue();
    try {
        std::size_t used = 0;
        int parsed = std::stoi(value, &used);
        if (used == value.size()) return parsed != -1;
    } catch (const std::exception&) {
    }
    Log::Instance().Debug("No Ad Conditions override for key: " + key, "HasRemoteAdConditionsOverride");
    return false;
}

// ---- banner

void QezAds::ShowBanner(std::function<void(float)> onBannerDisplayed) {
    auto& log = Log::Instance();
    if (!InitComplete) {
        _bannerShouldShow = true;
        _bannerCallback = std::move(onBannerDisplayed);
        return;
    }
    if (!_bannerAd) {
        log.Info("No registered banner unit!", "ShowBanner");
        return;
    }
    if (_bannerShown) {
        log.Info("Banner is already showing!", "ShowBanner");
        return;
    }
    _bannerShown = true;
    // Attached before Show, so that a display reported during that call still reaches the
    // callback. When the banner is missing or already showing, the callback is dropped without
    // being called.
    if (onBannerDisplayed) _bannerAd->OnAdShown += std::move(onBannerDisplayed);
    _bannerAd->Show();
}

void QezAds::HideBanner() {
    auto& log = Log::Instance();
    // Before initialisation, hiding cancels the remembered ShowBanner, and its callback is
    // discarded without being called.
    if (!InitComplete) {
        _bannerShouldShow = false;
        _bannerCallback = nullptr;
        return;
    }
    if (!_bannerAd) {
        log.Info("No registered banner unit!", "HideBanner");
        return;
    }
    if (!_bannerShown) {
        log.Info("Banner is not showing!", "HideBanner");
        return;
    }
    _bannerShown = false;
    log.Info("Hiding banner...", "HideBanner");
    _bannerAd->Hide();
}

// ---- interstitial

void QezAds::ShowInterstitial(std::function<void()> onComplete, bool ignoreConditions) {
    auto& log = Log::Instance();
    // Whatever happens, the caller hears back once.
    auto done = std::make_shared<std::function<void()>>(std::move(onComplete));
    // Copies of this lambda share one function through the shared pointer. It is swapped for null
    // before it runs, so a second call, even one made from inside the callback, does nothing; an
    // empty onComplete is accepted too.
    auto complete = [done] {
        if (auto action = std::exchange(*done, nullptr)) action();
    };
    log.Debug("Trying to show interstitial...", "ShowInterstitial");
    if (!_interstitialAd) {
        log.Info("No registered Insterstitial Unit!", "ShowInterstitial");
        complete();
        return;
    }
    if (!ignoreConditions && !GetAdConditions().AreConditionsMet()) {
        log.Info("Interstitial conditions are not ready yet!", "ShowInterstitial");
        complete();
        return;
    }
    // The review prompt uses up this opportunity: the caller is answered without waiting for the
    // prompt to close, and no ad request is counted.
    if (auto* review = QezReview::Current(); review && review->ShouldShowThisLevel()) {
        review->Show();
        complete();
        return;
    }
    // Counted after the gates, so a call held back by pacing or a review is not a request. From
    // here it ends in a show or in a missed opportunity.
    Ads::AdsAnalytics::OnImpressionRequested(AdUnitType::Interstitial);
    if (_interstitialAd->IsLoaded()) {
        log.Info("Showing interstitial...", "ShowInterstitial");
        _interstitialAd->OnComplete += [this, complete](bool displayed) {
            // An interstitial that failed to display does not touch the pacing, so it does not
            // delay the next one.
            if (displayed) GetAdConditions().InterstitialDisplayed();
            complete();
        };
        _interstitialAd->Show();
    } else {
        Ads::AdsAnalytics::LogMissedOpportunity(AdUnitType::Interstitial);
        log.Warn("Interstitial is not ready to be displayed", "ShowInterstitial");
        complete();
    }
}

// Looks at loading alone. ShowInterstitial can still show nothing after a true answer, because
// pacing or a review prompt may hold it back.
bool QezAds::IsInterstitialAvailable() {
    return _interstitialAd && _interstitialAd->IsLoaded();
}

// ---- rewarded

void QezAds::ShowRewardedVideo(std::function<void(bool)> onComplete, const std::string& rewardedPlace) {
    auto& log = Log::Instance();
    auto done = std::make_shared<std::function<void(bool)>>(std::move(onComplete));
    auto complete = [done](bool result) {
        if (auto action = std::exchange(*done, nullptr)) action(result);
    };
    if (!RewardedAd) {
        log.Warn("No rewarded video ad registered!", "ShowRewardedVideo");
        complete(false);
        return;
    }
    std::int64_t now = _utcNow();
    // The last call time starts at 0, so with the real UTC clock the first call passes. A call
    // 1200 ms after an accepted one is refused, and the message says 5 - 1 = 4 seconds, since the
    // division drops the fraction.
    std::int64_t elapsed = now - _lastRewardedCalledFromClient;
    if (elapsed < kRewardedCooldownMilliseconds) {
        log.Warn("Please cool down! " + std::to_string(5 - elapsed / 1000) + " seconds Remaining",
                 "ShowRewardedVideo");
        complete(false);
        return;
    }
    // Starts the cool-down even if no video turns out to be loaded. Refused calls return earlier
    // and so do not extend it.
    _lastRewardedCalledFromClient = now;
    Ads::AdsAnalytics::OnImpressionRequested(AdUnitType::Rewarded);
    if (RewardedAd->IsLoaded()) {
        log.Info("Displaying rewarded video...", "ShowRewardedVideo");
        RewardedAd->OnComplete += [this, complete](bool result) {
            Log::Instance().Debug(std::string("Received reward: ") + (result ? "True" : "False"),
                                  "ShowRewardedVideo");
            GetAdConditions().RewardedVideoDisplayed(result);
            complete(result);
        };
        // Stored before Show, because OnImpressionTracked reads it when the impression of this
        // video arrives. It keeps its value until the next video is shown.
        _lastRewardedPlace = rewardedPlace;
        RewardedAd->Show();
    } else {
        Ads::AdsAnalytics::LogMissedOpportunity(AdUnitType::Rewarded);
        log.Info("Rewarded Video is not loaded yet!", "ShowRewardedVideo");
        complete(false);
    }
}

// Does not consult the cool-down, so ShowRewardedVideo can still refuse after a true answer. Pass
// true just where the player could really have watched a video, or the missed opportunities are
// overstated.
bool QezAds::IsRewardedLoaded(bool logMissedOpportunity) {
    if (RewardedAd && RewardedAd->IsLoaded()) return true;
    if (logMissedOpportunity) {
        Ads::AdsAnalytics::LogMissedOpportunity(AdUnitType::Rewarded);
        Log::Instance().Info("Rewarded Video is not loaded yet!", "IsRewardedLoaded");
    }
    return false;
}

// ---- destruction and pacing

void QezAds::DestroyIntersitital() {
    if (_interstitialAd) _interstitialAd->Destroy();
    _interstitialAd.reset();
}

void QezAds::DestroyRewarded() {
    if (RewardedAd) RewardedAd->Destroy();
    RewardedAd.reset();
}

void QezAds::DestroyBanner() {
    if (_bannerAd) _bannerAd->Destroy();
    _bannerAd.reset();
}

// The constructor creates the conditions and nothing here replaces them, so the reference is valid
// for the life of the facade.
Ads::AdConditions& QezAds::GetAdConditions() {
    return *_adConditions;
}

// ---- impressions

void QezAds::OnImpressionTracked(const std::string& adUnitId, const Platform::ImpressionData& impression) {
    auto& log = Log::Instance();
    if (impression.jsonRepresentation.empty()) {
        log.Error("Impression JSON Representation is null or empty!", "OnImpressionTracked");
        return;
    }
    auto& attribution = Platform::AttributionSdk::Instance();
    // Sent before the format is worked out, so the revenue of an unknown format still reaches
    // attribution.
    attribution.TrackAdRevenue("mediation_sdk", impression.jsonRepresentation);

    const auto& s = Data::Settings::Instance();
    std::optional<AdUnitType> type;
    const std::string& format = impression.adFormat;
    // The reported format decides first, with both spellings of the rewarded one accepted. Another
    // format falls back to the unit id, compared with the settings' ids for MediationSdk mode and
    // not with ids given to SetAdUnit.
    if (format == "Fullscreen")
        type = AdUnitType::Interstitial;
    else if (format == "Rewarded video" || format == "Rewarded Video")
        type = AdUnitType::Rewarded;
    else if (format == "Banner")
        type = AdUnitType::Banner;
    else if (adUnitId == s.AndroidBannerAdUnitId)
        type = AdUnitType::Banner;
    else if (adUnitId == s.AndroidInterstitialAdUnitId)
        type = AdUnitType::Interstitial;
    else if (adUnitId == s.AndroidRewardedVideoAdUnitId)
        type = AdUnitType::Rewarded;
    // An unknown impression ends here, so LTV prediction and the per-type counting do not see it.
    if (!type) {
        Ads::AdsAnalytics::LogGenericEvent("unknown_impression");
        log.Info("Unknown impression: " + impression.jsonRepresentation, "OnImpressionTracked");
        return;
    }
    log.Debug(std::string(TypeName(*type)) + "---------------------IMPRESSION DATA------------------",
              "OnImpressionTracked");

    const std::string& token = *type == AdUnitType::Interstitial ? s.AttributionInterstitialImpressionEvent
                               : *type == AdUnitType::Rewarded   ? s.AttributionRewardedImpressionEvent
                                                                 : s.AttributionBannerImpressionEvent;
    // A missing revenue counts as 0.0, so the impression is still reported, just without value.
    double revenue = impression.publisherRevenue.value_or(0.0);
    // An empty token skips the analytics impression as well, as the service has always had it.
    if (!token.empty()) {
        // Attribution gets the text "NULL" for a missing network or placement, while analytics
        // below gets an empty string.
        std::string network = impression.networkName.value_or("NULL");
        std::string placement = impression.networkPlacementId.value_or("NULL");
        attribution.TrackEvent(
            {token,
             {{"network", network}, {"placement_id", placement}, {"version", Data::Version::Number}},
             revenue,
             "USD"});
        Ads::AdsAnalytics::LogImpression(*type, impression.networkName.value_or(""),
                                         impression.networkPlacementId.value_or(""), revenue,
                                         *type == AdUnitType::Rewarded ? _lastRewardedPlace : std::string());
    }
    auto& ltv = Scripts::Internal::LTVPrediction::LTVPrediction::Instance();
    // Runs whether or not a token is set. The revenue is handed over before the trigger check, so
    // a conversion routine started by this interstitial comes after its own impression has been
    // counted.
    ltv.OnImpression(revenue);
    Ads::AdsAnalytics::OnImpression(*type);
    if (*type == AdUnitType::Interstitial &&
        ltv.GetTriggerConfig() == Scripts::Internal::LTVPrediction::LTVPrediction::TriggerConfig::InterstitialImpression)
        ltv.StartConversionRoutine();
    log.Debug(std::string("Tracked ") + TypeName(*type) + " impression event.", "OnImpressionTracked");
}

}  // namespace Qez::Core
