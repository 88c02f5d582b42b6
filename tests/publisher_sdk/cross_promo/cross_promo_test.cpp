// Cross-promotion: choosing the promoted game, the video download and its 60-day cache, the checks on
// everything the server sends, and the panel that plays the video.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/application.h"
#include "publisher_sdk/analytics_world.h"
#include "publisher_sdk/cross_promo/cross_promotion_panel.h"
#include "publisher_sdk/cross_promo/qez_cross_promo.h"
#include "publisher_sdk/internal/storage/prefs_storage.h"
#include "publisher_sdk/platform/url_opener.h"
#include "publisher_sdk/platform/video_player.h"

using namespace Qez;
using Core::QezCrossPromo;
using TestSupport::EncryptedReply;
using TestSupport::Reply;
namespace fs = std::filesystem;

namespace {

// One day in milliseconds: 24 * 60 * 60 * 1000.
constexpr std::int64_t kDay = 86400000;

// Asks for the instance at each call and keeps no reference, so a new world is never served
// through an old one.
Internal::Storage::PrefsStorage& Storage() {
    return Internal::Storage::PrefsStorage::Instance();
}

// The analytics world over HTTPS, with the cross-promotion clock on the analytics clock.
struct PromoWorld : SdkTest::SdkWorld {
    PromoWorld() : SdkWorld(true, nlohmann::json{{"UseCrossPromotion", true}, {"LogLevel", 3}}) {
        // Both clocks read the member `now`, so time stands still during a test and a cache age is
        // exact to the millisecond.
        Analytics::AnalyticsClock::SetNow([this] { return now; });
        QezCrossPromo::SetClock([this] { return now; });
        Engine::PlatformAnalytics::SetInstance(std::make_shared<Engine::RecordingPlatformAnalytics>());
        // Registered before QezAnalytics is started below. `sent` is null until this factory runs,
        // and then points to the log of the server made last, which is where the tests look for
        // events.
        Qez::Analytics::AnalyticsServers::Register(Qez::Analytics::AnalyticsServerKind::Http, [this] {
            sent = std::make_shared<SdkTest::RecordingServer::Log>();
            return std::make_unique<SdkTest::RecordingServer>(sent);
        });
        Internal::GameConfig::QezGameConfig::Instance().Init();
        Core::QezAnalytics::Instance()->Init();
        server.Script("cdn", Reply(200, "VIDEO-BYTES"));
    }
    // The factory captures `this`, so it is replaced by an empty one before the object goes away;
    // a later world must not call into it.
    ~PromoWorld() { Qez::Analytics::AnalyticsServers::Register(Qez::Analytics::AnalyticsServerKind::Http, {}); }

    // One game as the promotion service sends it. With no url given, the video address is built
    // from the id on the test server's own HTTPS address, so a test changes only the field it is
    // about.
    nlohmann::json Game(const std::string& id, const std::string& bundle, std::string url = "") const {
        if (url.empty()) url = server.ServiceUrl("cdn") + "/" + id + ".mp4";
        return {{"android_bundle_id", bundle},
                {"app_store_id", "1"},
                {"button_text", "Play now"},
                {"format", 1},
                {"text", "Try " + id},
                {"url", url},
                {"impression_url", server.ServiceUrl("track") + "/imp"},
                {"click_url", server.ServiceUrl("track") + "/click"},
                {"game_id", id},
                {"game_name", "Game " + id},
                {"creative", "c1"}};
    }
    // Creates the promotion (as a start does) and asks for games with this answer.
    QezCrossPromo& InitWith(const nlohmann::json& games) {
        // The answer has to be scripted before Init, which sends the request.
        server.Script("promo", EncryptedReply(games.dump()));
        auto* promo = QezCrossPromo::Instance();
        // Set before Init as well: with a valid cached video the promotion becomes ready without
        // any request, and a later assignment could miss that.
        promo->OnCrossPromotionReady = [this] { ++ready; };
        promo->Init("idfa-1");
        return *promo;
    }
    // The condition is never true, so this pumps for the full 300 ms. Use it before checking that
    // something did not happen, where there is no event to wait for.
    void Settle() {
        PumpUntil([] { return false; }, std::chrono::milliseconds(300));
        world.RunFrames(2);
    }
    // Counts the requests whose path begins with the prefix, so "/cdn" includes "/cdn/two.mp4".
    // The list is held in a local so that begin and end belong to the same container.
    std::size_t Hits(const std::string& prefix) const {
        auto requests = server.Requests();
        return std::count_if(requests.begin(), requests.end(), [&](auto& r) { return r.path.rfind(prefix, 0) == 0; });
    }
    std::string Base() const { return world.DataPath() + "/QezCrossVideos"; }
    // Every file under the data folder but the preferences and the device's own files.
    std::vector<std::string> FilesOutsideCache() const {
        std::vector<std::string> out;
        for (auto& entry : fs::recursive_directory_iterator(world.DataPath())) {
            if (!entry.is_regular_file()) continue;
            auto path = entry.path().string();
            // The slash after the base matters: without it, a sibling folder whose name merely
            // starts with QezCrossVideos would be skipped as if it were the cache.
            if (path.rfind(Base() + "/", 0) == 0) continue;
            auto name = entry.path().filename().string();
            if (name.rfind("prefs.json", 0) == 0 || name == ".prefs.json.tmp" || name == "device_id") continue;
            out.push_back(path);
        }
        return out;
    }

    // In milliseconds, like kDay, so tests subtract an age from it directly.
    std::int64_t now = 1772366400000;
    int ready = 0;
    std::shared_ptr<SdkTest::RecordingServer::Log> sent;
};

}  // namespace

TEST(SdkCrossPromo, AllGamesInstalledGivesTheWarningAndDeletesTheStoredGame) {
    PromoWorld sdk;
    sdk.device->installedApps = {"com.example.one", "com.example.two"};
    // Something must be stored beforehand, or the HasKey check below would pass without any
    // deletion.
    Storage().SetString("Qez.CrossPromo", "{}");
    auto& promo = sdk.InitWith(nlohmann::json::array({sdk.Game("one", "com.example.one"), sdk.Game("two", "com.example.two")}));
    // Waits for the outcome in the log first and then settles, which gives a wrongly started
    // download time to show up in the request count.
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.world.Log().Contains("this device has all of them installed"); }));
    sdk.Settle();
    EXPECT_TRUE(sdk.world.Log().Contains("Skipping installed app Game one (one)"));
    EXPECT_EQ(sdk.Hits("/cdn"), 0u);
    EXPECT_FALSE(Storage().HasKey("Qez.CrossPromo"));
    EXPECT_FALSE(promo.IsReady());
    auto request = sdk.server.Requests().front();
    EXPECT_EQ(request.path, "/promo");
    EXPECT_EQ(nlohmann::json::parse(*request.plaintext)["version"], "v1");
}

TEST(SdkCrossPromo, TheFirstGameNotInstalledIsDownloadedAndCached) {
    PromoWorld sdk;
    sdk.device->installedApps = {"com.example.one"};
    // The list is taken in order: one is installed and skipped, two is chosen, and three would be
    // acceptable too but comes later.
    auto& promo = sdk.InitWith(nlohmann::json::array(
        {sdk.Game("one", "com.example.one"), sdk.Game("two", "com.example.two"), sdk.Game("three", "com.example.three")}));
    ASSERT_TRUE(sdk.PumpUntil([&] { return promo.IsReady(); }));
    EXPECT_EQ(sdk.ready, 1);
    EXPECT_EQ(promo.Game()->GameId, "two");
    std::string path = sdk.Base() + "/two.mp4";
    EXPECT_EQ(promo.VideoPath(), path);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, "VIDEO-BYTES");
    // The finished video stands under its final name with no partial file beside it.
    EXPECT_FALSE(fs::exists(path + ".part"));
    // The time and the game record are stored together; the cache test that follows writes the
    // same two keys by hand to imitate an earlier run.
    EXPECT_EQ(Storage().GetString("Qez.CrossPromoCacheTime"), std::to_string(sdk.now));
    EXPECT_EQ(nlohmann::json::parse(Storage().GetString("Qez.CrossPromo"))["game_id"], "two");
    EXPECT_TRUE(sdk.world.Log().Contains("[INFO]Qez/OnVideoDownloadComplete: Download success!"));
}

TEST(SdkCrossPromo, TheCacheHoldsForSixtyDaysInclusive) {
    // Exactly 60 days is 5184000000 ms and is still valid; one millisecond more is expired.
    for (std::int64_t age : {60 * kDay, 60 * kDay + 1}) {
        SCOPED_TRACE(age);
        PromoWorld sdk;
        // Lays out the cache as an earlier run would leave it: the video file, the game record and
        // the time. This must come before InitWith, which creates the promotion.
        fs::create_directories(sdk.Base());
        std::ofstream(sdk.Base() + "/two.mp4") << "old video";
        Storage().SetString("Qez.CrossPromo", sdk.Game("two", "com.example.two").dump());
        Storage().SetString("Qez.CrossPromoCacheTime", std::to_string(sdk.now - age));
        // The server offers a different game from the cached one, so the id tells which way was
        // taken: two means the cache, three means a new download.
        auto& promo = sdk.InitWith(nlohmann::json::array({sdk.Game("three", "com.example.three")}));
        bool fresh = age == 60 * kDay;
        if (fresh) {
            sdk.Settle();
            EXPECT_TRUE(sdk.world.Log().Contains("No requests will be made: cached Cross Promo video is ready to be played."));
            // Not even the list of games is requested while the cache is valid.
            EXPECT_EQ(sdk.server.RequestCount(), 0u);
            EXPECT_EQ(sdk.ready, 1);
            EXPECT_EQ(promo.Game()->GameId, "two");
        } else {
            // Nothing has been pumped since Init, so noticing the expiry and deleting the old
            // video must both happen within that call.
            EXPECT_TRUE(sdk.world.Log().Contains("Cache expired for cross promo"));
            EXPECT_FALSE(fs::exists(sdk.Base() + "/two.mp4"));
            ASSERT_TRUE(sdk.PumpUntil([&] { return promo.IsReady(); }));
            EXPECT_EQ(promo.Game()->GameId, "three");
        }
    }
}

TEST(SdkCrossPromo, HostileIdsAddressesAndExtensionsAreNoGame) {
    struct Row {
        const char* name;
        std::string id;
        std::string url;  // empty: the server's own https address
    };
    // Each row has one fault, either in the id, which becomes the file name, or in the video
    // address. The text {cdn} stands for the test server's address, which is known only once a
    // world has been built.
    std::vector<Row> rows = {
        {"parent folder", "..", ""},
        {"path in the id", "../../escape", ""},
        {"slash", "a/b", ""},
        {"empty id", "", ""},
        {"too long", std::string(65, 'a'), ""},
        {"space", "a b", ""},
        {"plain http", "ok", "http://127.0.0.1:1/cdn/ok.mp4"},
        {"not a web address", "ok", "file:///etc/passwd"},
        {"long extension", "ok", "{cdn}/ok.mpeg4x"},
        {"extension with a slash trick", "ok", "{cdn}/ok.m%2F..%2Fx"},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        PromoWorld sdk;
        std::string url = row.url;
        // Drops the 5 characters of "{cdn}" and puts the real address in front, so
        // "{cdn}/ok.mpeg4x" keeps its "/ok.mpeg4x" ending.
        if (url.rfind("{cdn}", 0) == 0) url = sdk.server.ServiceUrl("cdn") + url.substr(5);
        auto& promo = sdk.InitWith(nlohmann::json::array({sdk.Game(row.id, "com.example.two", url)}));
        // A refused game is passed over like an installed one, so a list with nothing usable ends
        // in the same message. The bundle id is one that other tests download in a default world,
        // which leaves the row's fault as the reason.
        ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.world.Log().Contains("this device has all of them installed"); }));
        sdk.Settle();
        EXPECT_EQ(sdk.Hits("/cdn"), 0u);
        EXPECT_FALSE(promo.IsReady());
        EXPECT_FALSE(Storage().HasKey("Qez.CrossPromo"));
        // Also looks at the disk: a harmful id must not have produced a file anywhere else under
        // the data folder.
        EXPECT_TRUE(sdk.FilesOutsideCache().empty()) << testing::PrintToString(sdk.FilesOutsideCache());
    }
}

TEST(SdkCrossPromo, TheExtensionComesFromTheUrlsPathOnly) {
    PromoWorld sdk;
    fs::create_directories(sdk.Base());
    const std::string cdn = "https://cdn.example.com";
    // The query and the fragment are cut off before the extension is looked for, so neither ".sh"
    // nor ".exe" is used. A dot in a folder name does not count, nor does the one in the host when
    // the address has no path.
    for (auto [url, file] : {std::pair{cdn + "/v.mp4?sig=a.sh", "ok.mp4"}, std::pair{cdn + "/dir.v/video", "ok"},
                             std::pair{cdn + "/v.webm#x.exe", "ok.webm"}, std::pair{cdn, "ok"}}) {
        SCOPED_TRACE(url);
        QezCrossPromo::PromoGame game;
        game.GameId = "ok";
        game.Url = url;
        EXPECT_EQ(QezCrossPromo::VideoPathFor(game, sdk.Base()), sdk.Base() + "/" + file);
    }
    // A package name needs at least two parts separated by single dots, and may not begin with a
    // digit or a dot. Characters such as & and / are refused because the name is placed in the
    // store link, where "&id=y" would add a second parameter.
    for (auto name : {"com.example.two", "a.b", "com.Ex_1.x9"}) EXPECT_TRUE(QezCrossPromo::IsPackageName(name)) << name;
    for (auto name : {"", "single", "com..x", "1com.x", "com.x&id=y", "com.x/..", ".com.x"})
        EXPECT_FALSE(QezCrossPromo::IsPackageName(name)) << name;
}

TEST(SdkCrossPromo, ThePanelPlaysOnlyAReadyVideoAndTracksOverHttpsOnly) {
    PromoWorld sdk;
    auto decoder = std::make_shared<Platform::ScriptedVideoDecoder>();
    Platform::VideoDecoder::SetInstance(decoder);
    auto opener = std::make_shared<Platform::RecordingUrlOpener>();
    Platform::UrlOpener::SetInstance(opener);
    sdk.server.Script("track", Reply(200, "ok"));
    auto* panel = UI::CrossPromotion::CrossPromotionPanel::Create();
    ASSERT_EQ(UI::CrossPromotion::CrossPromotionPanel::Current(), panel);
    panel->Show();
    EXPECT_FALSE(panel->CrossPromoGO->ActiveSelf());

    // A stored game whose video is not in the cache is not shown.
    auto game = sdk.Game("two", "com.example.two");
    Storage().SetString("Qez.CrossPromo", game.dump());
    // Called for its effect alone: it creates the promotion after the game record has been stored.
    // The record without its video must not be enough to show the panel.
    QezCrossPromo::Instance();
    panel->Show();
    EXPECT_FALSE(panel->CrossPromoGO->ActiveSelf());
    EXPECT_TRUE(sdk.world.Log().Contains("[WARN]Qez/Show: Cross promotion video is not ready"));
    EXPECT_TRUE(decoder->prepared.empty());

    // The same game again, this time downloaded, so the only thing that changes for the panel is
    // that the video is present.
    auto& promo = sdk.InitWith(nlohmann::json::array({game}));
    ASSERT_TRUE(sdk.PumpUntil([&] { return promo.IsReady(); }));
    panel->Show();
    EXPECT_TRUE(panel->CrossPromoGO->ActiveSelf());
    EXPECT_EQ(panel->HeadlineText->Text(), "Try two");
    EXPECT_EQ(panel->ButtonText->Text(), "Play now");
    // Preparing and starting the video takes a few frames after Show.
    sdk.world.RunFrames(3);
    ASSERT_EQ(decoder->prepared.size(), 1u);
    // The player is given the cached file, never the address the server sent.
    EXPECT_EQ(decoder->prepared[0], "file://" + sdk.Base() + "/two.mp4");
    EXPECT_TRUE(panel->Player->IsPlaying());
    EXPECT_EQ(panel->Image->GetTexture(), panel->Player->Texture());
    // Showing the panel has two effects, a call to the game's impression address and an analytics
    // event. The call goes over the network, so it is waited for before the event is read.
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.Hits("/track/imp") == 1; }));
    ASSERT_EQ(sdk.sent->events.back()->EventType(), "cross_promo_impression");

    panel->OnPlayClick();
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.Hits("/track/click") == 1; }));
    EXPECT_EQ(sdk.sent->events.back()->EventType(), "cross_promo_click");
    // The link is built from the bundle id of the game, not from its click address, which is only
    // called for tracking.
    EXPECT_EQ(opener->opened, (std::vector<std::string>{"market://details?id=com.example.two"}));

    // The decoder is shared with the player, so the next preparation fails. The panel must then
    // hide itself again and not stay open without a picture.
    decoder->error = "decode failed";
    panel->Show();
    sdk.world.RunFrames(3);
    EXPECT_TRUE(sdk.world.Log().Contains("VideoPlayer: error: decode failed"));
    EXPECT_FALSE(panel->CrossPromoGO->ActiveSelf());
}

TEST(SdkCrossPromo, TheStoreLinkTakesOnlyAPackageNameAndTrackingOnlyHttps) {
    PromoWorld sdk;
    auto opener = std::make_shared<Platform::RecordingUrlOpener>();
    Platform::UrlOpener::SetInstance(opener);
    auto* panel = UI::CrossPromotion::CrossPromotionPanel::Create();
    // The bad bundle id does not keep the game from being chosen and downloaded; it is checked
    // only when the store is to be opened.
    auto game = sdk.Game("two", "com.x&id=evil");
    // Only the click address is plain HTTP. The video address stays HTTPS, otherwise the game
    // would be refused before any click.
    game["click_url"] = "http://127.0.0.1:1/click";
    auto& promo = sdk.InitWith(nlohmann::json::array({game}));
    ASSERT_TRUE(sdk.PumpUntil([&] { return promo.IsReady(); }));
    panel->OnPlayClick();
    sdk.Settle();
    EXPECT_TRUE(opener->opened.empty());
    EXPECT_TRUE(sdk.world.Log().Contains("Click address is not https; not called"));
    EXPECT_TRUE(sdk.world.Log().Contains("Not a package name, store not opened: com.x&id=evil"));
    // The click is still recorded as an event although both the store link and the tracking call
    // were refused.
    EXPECT_EQ(sdk.sent->events.back()->EventType(), "cross_promo_click");
}

TEST(SdkCrossPromo, TheDesktopDecoderFailsForAMissingFile) {
    PromoWorld sdk;
    auto* go = Engine::GameObject::Create("Player");
    auto* player = go->AddComponent<Platform::VideoPlayer>();
    std::string error;
    // Subscribed before Prepare, since the error is delivered through this event during the
    // following frames.
    player->ErrorReceived.Subscribe([&](const std::string& message) { error = message; });
    player->SetUrl("file://" + sdk.world.DataPath() + "/missing.mp4");
    player->Prepare();
    sdk.world.RunFrames(2);
    EXPECT_NE(error.find("File not found"), std::string::npos);
    // A single byte that is no real video: being prepared here needs only that the file exists.
    std::ofstream(sdk.world.DataPath() + "/here.mp4") << "x";
    player->SetUrl("file://" + sdk.world.DataPath() + "/here.mp4");
    player->Prepare();
    sdk.world.RunFrames(2);
    EXPECT_TRUE(player->IsPrepared());
}

TEST(SdkCrossPromo, TheRemoteConfigurationStartsItWhenAPanelExists) {
    PromoWorld sdk;
    UI::CrossPromotion::CrossPromotionPanel::Create();
    // Both answers are scripted before Fetch, because the configuration reply itself sets off the
    // promotion request.
    sdk.server.Script("promo", EncryptedReply(nlohmann::json::array({sdk.Game("two", "com.example.two")}).dump()));
    sdk.server.Script("ab/v1", EncryptedReply(R"({"data":{"use_cross_promotion":"1"}})"));
    Internal::GameConfig::QezGameConfig::Instance().Fetch("idfa-1");
    // Current() is null until the configuration has started the promotion, so it is tested first
    // in the condition.
    ASSERT_TRUE(sdk.PumpUntil([&] { return QezCrossPromo::Current() && QezCrossPromo::Current()->IsReady(); }));
    EXPECT_EQ(sdk.Hits("/promo"), 1u);
}
