#pragma once
// Cross-promotion of the publisher's other games: asks the service for promoted games, keeps the
// first one that is not installed, downloads its video into "QezCrossVideos" in the data folder and
// keeps it for 60 days. Everything built from the server's answer is checked first: a game id of
// [A-Za-z0-9_-]{1,64}, an extension taken from the URL's path only ([.][A-Za-z0-9]{1,5}, or none), a
// video path that stays inside the cache folder and an https video address; any other game is no game.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "publisher_sdk/components/auto_singleton.h"
#include "publisher_sdk/cross_promo/cross_promo_records.h"

namespace Qez::Core {

class QezCrossPromo : public Components::AutoSingletonBehaviour<QezCrossPromo> {
public:
    using PromoGame = Data::Responses::CrossPromotion::GetCrossPromotionResponse;
    static constexpr const char* kFolderName = "QezCrossVideos";
    // 60 days, the end inclusive.
    static constexpr std::int64_t kCacheMilliseconds = 5184000001;

    std::function<void()> OnCrossPromotionReady;

    void Init(const std::string& userAdvertisingId);
    bool IsReady() const { return _videoInCache; }
    const std::optional<PromoGame>& Game() const { return _promoGame; }
    const std::string& BasePath() const { return _basePath; }
    // The video file of the promoted game; empty when there is none.
    std::string VideoPath() const;

    // The video file of a game inside `basePath`; none when the game id, the extension or the path
    // does not pass the checks above (the video address's scheme is checked on its own).
    static std::optional<std::string> VideoPathFor(const PromoGame& game, const std::string& basePath);
    static bool IsHttps(const std::string& url);
    // A store package name: dot-separated parts of letters, digits and underscores, each starting
    // with a letter, at least two parts.
    static bool IsPackageName(const std::string& name);

    // Tests set the clock (Unix milliseconds); none: the analytics clock.
    static void SetClock(std::function<std::int64_t()> now);

protected:
    void OnSingletonCreate() override;

private:
    void OnGetCrossPromotionResponse(const std::vector<PromoGame>& games);
    void OnGetCrossPromotionError();
    void OnVideoDownloadComplete(const std::vector<std::uint8_t>& bytes);
    void OnError();
    void DeleteLocalData();
    bool IsUsable(const PromoGame& game, bool log) const;
    static std::int64_t Now();

    bool _videoInCache = false;
    std::int64_t _lastCacheTime = 0;
    std::optional<PromoGame> _promoGame;
    std::string _basePath;
};

}  // namespace Qez::Core
