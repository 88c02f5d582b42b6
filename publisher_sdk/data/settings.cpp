/*
 * Builds the one Settings object the SDK reads and keeps it until an engine reset. Instance fills
 * it on first use, from the asset and then from one file, both through Apply, so the later source
 * wins field by field. A wrongly typed field leaves the earlier value in place. One mutex covers
 * loading and dropping, but not the use of the returned reference.
 */
#include "publisher_sdk/data/settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/runtime/engine_reset.h"
#include "engine/scene/resources.h"
#include "publisher_sdk/components/json_record.h"

namespace Qez::Data {

namespace {

struct Loaded {
    std::mutex mutex;
    std::unique_ptr<Settings> settings;
};
// Allocated once and never freed, so the mutex is still there for callers that run during static
// destruction.
Loaded& L() {
    static auto* l = new Loaded();
    return *l;
}
// Registers the hook during static initialisation. A reset destroys the object, so a reference
// from Instance must not be kept across one; the next call loads afresh.
const bool registered = [] {
    Engine::AddResetHook([] {
        std::lock_guard lock(L().mutex);
        L().settings.reset();
    });
    return true;
}();

// Missing and null keys leave the field alone, as does a value that cannot be converted. Enums are
// read as integers, so 1 for AttributionEnvironment means Production. The library converts between
// number types: 3.7 in an int field becomes 3 without a warning.
template <class V>
void Take(const nlohmann::json& source, const char* key, V& field) {
    auto it = source.find(key);
    if (it == source.end() || it->is_null()) return;
    try {
        if constexpr (std::is_enum_v<V>) {
            field = static_cast<V>(it->get<int>());
        } else {
            field = it->get<V>();
        }
    } catch (const nlohmann::json::exception&) {
        Engine::Log::Warning(std::string("SDK settings: \"") + key + "\" has the wrong type and is ignored.");
    }
}

// A file that cannot be opened gives nothing silently; a parse error or a root that is not an
// object falls through to the warning.
std::optional<nlohmann::json> ReadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    try {
        auto json = nlohmann::json(Json::Parse(text.str()));
        if (json.is_object()) return json;
    } catch (const std::exception&) {
    }
    Engine::Log::Warning("SDK settings file " + path + " is not a JSON object and is ignored.");
    return std::nullopt;
}

}  // namespace

// The member's name is also its JSON key, so renaming a member changes the settings format.
#define TAKE(name) Take(source, #name, name)

void Settings::Apply(const nlohmann::json& source) {
    if (!source.is_object()) return;
    TAKE(ZovGameId);
    TAKE(ZovGameIdChina);
    TAKE(GameName);
    TAKE(HTTPRequestTimeout);
    TAKE(MaxAnswerBytes);
    TAKE(DisableAutoInit);
    TAKE(DebugMode);
    TAKE(DevelopmentMode);
    TAKE(UsePushNotifications);
    TAKE(GDPRTestMode);
    TAKE(UseCrossPromotion);
    TAKE(UseCloudBuild);
    TAKE(UseChinaBuild);
    TAKE(AndroidKeystorePath);
    TAKE(iosProvisionProfile);
    TAKE(iOSTeamId);
    TAKE(CloudBuildEngineVersion);
    TAKE(LogLevel);
    // Takes an array of exactly four, in r, g, b, a order; another shape is passed over without a
    // warning. The colour is assigned after all four convert, so a bad element leaves the old
    // colour whole.
    if (auto it = source.find("BannerBackgroundColor");
        it != source.end() && it->is_array() && it->size() == 4) {
        try {
            BannerBackgroundColor = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
                                     (*it)[3].get<float>()};
        } catch (const nlohmann::json::exception&) {
            Engine::Log::Warning(
                "SDK settings: \"BannerBackgroundColor\" has the wrong type and is ignored.");
        }
    }
    TAKE(AndroidBannerAdUnitId);
    TAKE(AndroidInterstitialAdUnitId);
    TAKE(AndroidRewardedVideoAdUnitId);
    TAKE(iOSBannerAdUnitId);
    TAKE(iOSInterstitialAdUnitId);
    TAKE(iOSRewardedVideoAdUnitId);
    TAKE(iOSAdMobBannerAdUnitId);
    TAKE(iOSAdMobInterstitialAdUnitId);
    TAKE(iOSAdMobRewardedVideoAdUnitId);
    TAKE(AndroidAdMobBannerAdUnitId);
    TAKE(AndroidAdMobInterstitialAdUnitId);
    TAKE(AndroidAdMobRewardedVideoAdUnitId);
    TAKE(SocialAppId);
    TAKE(AttributionAppToken);
    TAKE(AttributionEnvironment);
    TAKE(AttributionInterstitialClickEvent);
    TAKE(AttributionInterstitialImpressionEvent);
    TAKE(AttributionRewardedImpressionEvent);
    TAKE(AttributionBannerImpressionEvent);
    TAKE(AdMobAndroidAppId);
    TAKE(AdMobIosAppId);
    TAKE(ApplovinSDKKey);
    TAKE(TikTokIosAppId);
    TAKE(TikTokAndroidAppId);
    TAKE(IronIosKey);
    TAKE(IronAndroidKey);
    TAKE(VungleIosAppId);
    TAKE(VungleAndroidAppId);
    TAKE(FyberAndroidAppId);
    TAKE(FyberIosAppId);
    TAKE(VideoNetworkAndroidGameId);
    TAKE(VideoNetworkIosGameId);
    TAKE(SmaatoPublisherId);
    TAKE(CipherKey);
    // Merged address by address: a file that names only Analytics keeps the other addresses from
    // the asset.
    if (auto it = source.find("Services"); it != source.end() && it->is_object()) {
        const nlohmann::json& services = *it;
        auto take = [&](const char* key, std::string& field) { Take(services, key, field); };
        take("Consent", Services.Consent);
        take("AbConfiguration", Services.AbConfiguration);
        take("Analytics", Services.Analytics);
        take("IdentityGeoLocation", Services.IdentityGeoLocation);
        take("CrossPromotion", Services.CrossPromotion);
        take("Prediction", Services.Prediction);
        take("StartupReport", Services.StartupReport);
        take("PrivacySite", Services.PrivacySite);
    }
}

#undef TAKE

// The lock is held through loading and is not recursive, so nothing that runs during loading may
// call Instance.
const Settings& Settings::Instance() {
    auto& l = L();
    std::lock_guard lock(l.mutex);
    if (!l.settings) {
        // Filled privately and stored at the end: if loading throws, nothing half-filled is kept
        // and the next call tries again.
        auto settings = std::make_unique<Settings>();
        if (auto asset = Engine::Resources::LoadJson(kResourcePath)) settings->Apply(*asset);
        std::string file;
        // An empty variable counts as unset. If the named file does not exist, the one in the data
        // folder is not tried instead.
        if (const char* named = std::getenv(kFileSetting); named && *named)
            file = named;
        else
            file = Engine::Application::PersistentDataPath() + "/" + kDataFileName;
        if (std::filesystem::exists(file)) {
            if (auto json = ReadFile(file)) settings->Apply(*json);
        }
        l.settings = std::move(settings);
    }
    return *l.settings;
}

}  // namespace Qez::Data
