/*
 * Fetches a list of promoted games, picks one and keeps its video on disk until the cache time
 * runs out. OnSingletonCreate restores the game saved by an earlier run. Init either announces the
 * cached video at once or posts a request, whose answer goes through OnGetCrossPromotionResponse
 * to a download and on to OnVideoDownloadComplete. _promoGame, _lastCacheTime and _videoInCache go
 * with the two stored values and the file; a failed request or download ends in DeleteLocalData.
 * OnCrossPromotionReady must be set before Init, which may call it directly.
 */
#include "publisher_sdk/cross_promo/qez_cross_promo.h"

#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/core/format.h"
#include "engine/platform/application.h"
#include "publisher_sdk/analytics/analytics_clock.h"
#include "publisher_sdk/components/log.h"
#include "publisher_sdk/components/request_runner.h"
#include "publisher_sdk/data/version.h"
#include "publisher_sdk/internal/analytics/device_data_util.h"
#include "publisher_sdk/internal/storage/prefs_storage.h"
#include "publisher_sdk/internal/utils/constants.h"
#include "publisher_sdk/internal/utils/utils.h"

namespace Qez::Core {

namespace fs = std::filesystem;
using Components::Log;
using Internal::Analytics::DeviceDataUtil;
using Internal::Storage::PrefsStorage;
using Internal::Utils::Constants;

namespace {
// The function object is allocated once and never freed, so it stays usable while other statics
// are destroyed at exit. The reset hook, registered once, empties it, and Now then reads
// AnalyticsClock again.
std::function<std::int64_t()>& Clock() {
    static auto* clock = new std::function<std::int64_t()>();
    static const bool hooked = [] {
        Engine::AddResetHook([] { *clock = nullptr; });
        return true;
    }();
    (void)hooked;
    return *clock;
}

// The extension of the URL's path: its last segment's last dot and what follows; empty without one.
std::optional<std::string> PathExtension(const std::string& url) {
    // For example, host/v/clip.mp4?x=1 is cut at the question mark, its path is /v/clip.mp4, the
    // last segment clip.mp4 and the result .mp4.
    std::string rest = url;
    auto scheme = rest.find("://");
    if (scheme != std::string::npos) rest = rest.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("?#"));
    auto slash = rest.find('/');
    // Without a slash there is only a host, whose dots must not be taken for an extension.
    std::string path = slash == std::string::npos ? "" : rest.substr(slash);
    std::string segment = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    auto dot = segment.rfind('.');
    if (dot == std::string::npos) return std::string();
    std::string extension = segment.substr(dot);
    static const std::regex kExtension("\\.[A-Za-z0-9]{1,5}");
    // No value means refused, unlike the empty string for a name without a dot: "clip." and
    // "clip.tar-gz" both fail here.
    if (!std::regex_match(extension, kExtension)) return std::nullopt;
    return extension;
}
}  // namespace

void QezCrossPromo::SetClock(std::function<std::int64_t()> now) {
    Clock() = std::move(now);
}

std::int64_t QezCrossPromo::Now() {
    auto& clock = Clock();
    return clock ? clock() : Analytics::AnalyticsClock::NowMs();
}

// The scheme must stand at the very start in lower case; it is 8 characters long, so at least one
// more must follow. A space, tab or line break anywhere refuses the address.
bool QezCrossPromo::IsHttps(const std::string& url) {
    return url.rfind("https://", 0) == 0 && url.size() > 8 && url.find_first_of(" \r\n\t") == std::string::npos;
}

// At least one dot is needed and each part must begin with a letter: com.game2 passes, game and
// com.2game fail. Testing the length first keeps the regex off names over 255 characters.
bool QezCrossPromo::IsPackageName(const std::string& name) {
    static const std::regex kPackage("[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)+");
    return name.size() <= 255 && std::regex_match(name, kPackage);
}

// Gives the cache file for a game, or nothing when the id or address cannot form a name directly
// inside basePath. Game id abc with an .mp4 address yields abc.mp4 in that folder.
std::optional<std::string> QezCrossPromo::VideoPathFor(const PromoGame& game, const std::string& basePath) {
    static const std::regex kGameId("[A-Za-z0-9_-]{1,64}");
    if (basePath.empty() || !std::regex_match(game.GameId, kGameId)) return std::nullopt;
    auto extension = PathExtension(game.Url);
    if (!extension) return std::nullopt;
    std::error_code ec;
    fs::path base = fs::weakly_canonical(fs::path(basePath), ec);
    if (ec) return std::nullopt;
    // weakly_canonical accepts a file that does not exist yet and resolves links and dots, so
    // comparing the parent with the equally resolved base catches a name that leads out of the
    // folder.
    fs::path file = fs::weakly_canonical(base / (game.GameId + *extension), ec);
    if (ec || file.parent_path() != base) return std::nullopt;
    return file.string();
}

std::string QezCrossPromo::VideoPath() const {
    if (!_promoGame) return "";
    return VideoPathFor(*_promoGame, _basePath).value_or("");
}

bool QezCrossPromo::IsUsable(const PromoGame& game, bool log) const {
    bool usable = VideoPathFor(game, _basePath).has_value() && IsHttps(game.Url);
    if (!usable && log)
        Log::Instance().Warn("Skipping cross promo game with an unusable id, extension or video address: " +
                                 game.GameName,
                             "OnGetCrossPromotionResponse");
    return usable;
}

// ---- creation

void QezCrossPromo::OnSingletonCreate() {
    KeepAcrossLoads();
    auto& storage = PrefsStorage::Instance();
    try {
        _basePath = (fs::path(Engine::Application::PersistentDataPath()) / kFolderName).string();
        fs::create_directories(_basePath);
        if (storage.HasKey(Constants::CrossPromotionData)) {
            auto game = Json::Deserialize<PromoGame>(storage.GetString(Constants::CrossPromotionData));
            std::string cacheText = storage.GetString(Constants::CrossPromotionCacheTime);
            std::size_t used = 0;
            std::int64_t cacheTime = std::stoll(cacheText, &used);
            // stoll stops at the first non-digit, so 12ab would pass as 12; used is then 2 against
            // a length of 4, and the text is refused. The catch below logs this and _promoGame
            // stays unset.
            if (used != cacheText.size()) throw std::invalid_argument("cache time is not a number: " + cacheText);
            if (!IsUsable(game, false)) {
                // Stored by an older build without the checks: its id or address cannot be used.
                Log::Instance().Warn("Stored cross promo game is not usable; it is deleted", "OnSingletonCreate");
                // Set just for the next call, because DeleteLocalData derives the file's path from
                // _promoGame. If the id or extension is the problem, that path is empty and only
                // the stored values go.
                _promoGame = game;
                DeleteLocalData();
                _promoGame.reset();
                return;
            }
            _promoGame = game;
            _lastCacheTime = cacheTime;
            std::error_code ec;
            // With the error code, a missing or unreadable file gives false instead of an
            // exception, and Init then requests a new game.
            _videoInCache = fs::is_regular_file(VideoPath(), ec);
            Log::Instance().Debug(Engine::Format("Found cached cross promo video: {0} at {1}", game.GameId, cacheTime),
                                  "OnSingletonCreate");
            if (Now() - _lastCacheTime < kCacheMilliseconds) {
                Log::Instance().Debug("No requests will be made: cached Cross Promo video is ready to be played.",
                                      "OnSingletonCreate");
            } else {
                // Cleared so that Init sends a request instead of announcing the old video. The
                // game is reset only after DeleteLocalData has used it for the path.
                _videoInCache = false;
                Log::Instance().Debug("Cache expired for cross promo, will be requesting a new one if necessary",
                                      "OnSingletonCreate");
                DeleteLocalData();
                _promoGame.reset();
            }
        }
    } catch (const std::exception& e) {
        Log::Instance().Exception(e, "OnSingletonCreate");
    }
}

// Removes the current game's file and both stored values. The fields keep their contents, so a
// caller that wants them empty clears them after this call: without _promoGame the file would stay
// on disk.
void QezCrossPromo::DeleteLocalData() {
    try {
        if (_promoGame) {
            std::string path = VideoPath();
            std::error_code ec;
            if (!path.empty()) fs::remove(path, ec);
        }
        auto& storage = PrefsStorage::Instance();
        storage.Delete(Constants::CrossPromotionData);
        storage.Delete(Constants::CrossPromotionCacheTime);
    } catch (const std::exception& e) {
        Log::Instance().Exception(e, "DeleteLocalData");
    }
}

// ---- request and download

void QezCrossPromo::Init(const std::string& userAdvertisingId) {
    Log::Instance().Debug("Initializing Cross Promotion..", "Init");
    if (_videoInCache) {
        if (OnCrossPromotionReady) OnCrossPromotionReady();
        return;
    }
    Data::Requests::CrossPromotion::GetCrossPromotionRequest request;
    request.UserAdvertisingId = userAdvertisingId;
    request.BundleId = DeviceDataUtil::BundleId();
    request.Locale = Internal::Utils::DeviceUtils::GetLocale();
    request.OperatingSystem = DeviceDataUtil::Platform();
    request.AppVersion = DeviceDataUtil::AppVersion();
    request.SdkVersion = Data::Version::Number;
    request.DeviceId = DeviceDataUtil::DeviceId();
    request.ZovId = DeviceDataUtil::GameId();
    Engine::Ref<QezCrossPromo> self(this);
    Components::RequestRunner::Post<Json::Value>(
        Data::HTTP::RequestType::CrossPromo, request, false,
        [self](std::optional<Json::Value> answer) {
            auto* promo = self.Get();
            if (!promo) return;
            std::vector<PromoGame> games;
            try {
                // One item that throws drops the whole list, so OnGetCrossPromotionResponse gets
                // the full list or is not called.
                if (!answer || !answer->is_array()) throw std::runtime_error("the answer is not a list of games");
                for (auto& item : *answer) {
                    PromoGame game;
                    Json::FromJson(item, game);
                    games.push_back(std::move(game));
                }
            } catch (const std::exception& e) {
                Log::Instance().Exception(e, "OnGetCrossPromotionResponse");
                return;
            }
            promo->OnGetCrossPromotionResponse(games);
        },
        [self](const Data::HTTP::RequestError&) {
            if (auto* promo = self.Get()) promo->OnGetCrossPromotionError();
        });
}

void QezCrossPromo::OnGetCrossPromotionResponse(const std::vector<PromoGame>& games) {
    const char* tag = "OnGetCrossPromotionResponse";
    try {
        Log::Instance().Info(Engine::Format("Got {0} Cross Promotion ads:", games.size()), tag);
        // The pointers lead into games and are good only during this call; the chosen game is
        // therefore copied into _promoGame, which the download's callback reads later.
        std::vector<const PromoGame*> candidates;
        for (auto& game : games) {
            if (Internal::Utils::DeviceUtils::IsZovAppInstalled(game.AndroidBundleId)) {
                Log::Instance().Debug("Skipping installed app " + game.GameName + " (" + game.GameId + ")", tag);
                continue;
            }
            if (IsUsable(game, true)) candidates.push_back(&game);
        }
        if (candidates.empty()) {
            Log::Instance().Warn(
                "Tried to show cross promo, but either there are no adverts or this device has all of them installed.",
                tag);
            DeleteLocalData();
            return;
        }
        // The list's order decides: with the first game installed and the second unusable, the
        // third is taken.
        const PromoGame& chosen = *candidates.front();
        Log::Instance().Debug("Setting current cross promo game to " + chosen.GameName + " (" + chosen.GameId, tag);
        _promoGame = chosen;
        PrefsStorage::Instance().SetString(Constants::CrossPromotionData, Json::Serialize(chosen));
        Engine::Ref<QezCrossPromo> self(this);
        Components::RequestRunner::Download(
            chosen.Url,
            [self](std::vector<std::uint8_t> bytes) {
                if (auto* promo = self.Get()) promo->OnVideoDownloadComplete(bytes);
            },
            [self] {
                if (auto* promo = self.Get()) promo->OnError();
            });
    } catch (const std::exception& e) {
        Log::Instance().Exception(e, tag);
    }
}

void QezCrossPromo::OnGetCrossPromotionError() {
    Log::Instance().Debug("Cross Promotion returned error!", "OnGetCrossPromotionError");
    DeleteLocalData();
}

void QezCrossPromo::OnVideoDownloadComplete(const std::vector<std::uint8_t>& bytes) {
    try {
        std::string path = VideoPath();
        if (bytes.empty() || !_promoGame || path.empty()) {
            OnError();
            return;
        }
        Log::Instance().Info("Download success!", "OnVideoDownloadComplete");
        // A kill during the write must not leave a half video that later counts as cached.
        std::string temporary = path + ".part";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // Closing flushes the last buffered bytes, so the check after it also sees a write
            // that failed at the very end, as on a full disk.
            out.close();
            if (!out) throw std::runtime_error("could not write " + temporary);
        }
        // Only a completely written file gets the final name. The flag and the time follow the
        // rename, so a failed write or rename never marks the video as cached.
        fs::rename(temporary, path);
        _videoInCache = true;
        _lastCacheTime = Now();
        PrefsStorage::Instance().SetString(Constants::CrossPromotionCacheTime, std::to_string(_lastCacheTime));
        if (OnCrossPromotionReady) OnCrossPromotionReady();
    } catch (const std::exception& e) {
        Log::Instance().Exception(e, "OnVideoDownloadComplete");
        std::error_code ec;
        // Must come before OnError, which resets _promoGame and with it the path this name is
        // built from. The error code keeps a missing partial file from throwing.
        fs::remove(VideoPath() + ".part", ec);
        OnError();
    }
}

// The file and stored values go first, as DeleteLocalData needs _promoGame for the path. With the
// flag cleared, a later Init requests again instead of announcing a video.
void QezCrossPromo::OnError() {
    Log::Instance().Warn("Error downloading cross promo video", "OnError");
    DeleteLocalData();
    _lastCacheTime = 0;
    _promoGame.reset();
    _videoInCache = false;
}

}  // namespace Qez::Core
