/*
 * Runs RemoteConfigController against a scripted client, and once against the desktop client with
 * a file, to check what reaches the level list and the game settings. A test sets shipped values,
 * installs a client, calls Init, waits for the worker threads and then runs a frame. Answers
 * arrive on workers, but their values are applied only when the main thread runs that frame. The
 * controller, the settings and the client are reached through static calls, so each test or table
 * case begins with a new TestWorld and must install its client before Init.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/remote_config_desktop.h"
#include "engine/platform/remote_config_scripted.h"
#include "engine/runtime/thread_pool.h"
#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "engine/scene/scene_manager.h"
#include "shell/config/game_config.h"
#include "shell/config/game_mode_configs.h"
#include "shell/config/remote_config_controller.h"
#include "shell/config/scene_loader.h"

namespace {

using Engine::LogLevel;
using Engine::RemoteFetchFailureReason;
using Engine::RemoteFetchStatus;
using Engine::RemoteRequestOutcome;
using Engine::ScriptedRemoteConfig;
using Tablewise::GameConfig;
using Tablewise::SceneLoader;

// Shipped values the remote ones replace: two levels, an interval of 30 s, rate-us at level 3. The
// modes the remote lists name (13 and 31, five options each) are in the build, so those lists can be played.
void UseShippedValues() {
    nlohmann::json rows = nlohmann::json::array();
    for (int mode : {13, 31}) {
        const std::string name = "Remote" + std::to_string(mode);
        // The five options carry no data. Only their number matters: it makes the option indices 0
        // to 4 valid and 5 the first one out of range.
        Engine::Resources::SetJson("Test/Modes/" + name,
                                   {{"_gameMode", mode},
                                    {"_scene", {{"_sceneName", name}, {"_assetPath", "Scenes/" + name}}},
                                    {"_options", nlohmann::json::array({{}, {}, {}, {}, {}})}});
        rows.push_back({{"GameMode", mode}, {"Config", "Test/Modes/" + name}});
        // Without a registered type the mode would be read as the base record, which counts no
        // options, and no index in a remote list would be within range.
        Tablewise::GameModeConfigs::RegisterConfigType<Tablewise::DefaultGameModeConfig>(
            static_cast<Tablewise::GameModes>(mode));
        Engine::SceneManager::AddToBuild(name, "Scenes/" + name, [](Engine::Scene) {});
    }
    Engine::Resources::SetJson("LevelsConfig/GameModeConfigs", {{"_list", rows}});
    Engine::Resources::SetJson(
        "LevelsConfig/SceneLoader",
        {{"_modesSequence", {{{"Mode", 0}, {"OptionIndex", 0}}, {{"Mode", 1}, {"OptionIndex", 0}}}}});
    // The interval of 30 differs on purpose from the 15 that the controller registers as its
    // default, so a test can tell a kept shipped value from a default that was applied.
    Engine::Resources::SetJson(
        "Config/GameConfig",
        {{"_gameData", {{"RateUsLevel", 3}, {"CustomerData", {{"MinValue", 3}, {"MaxValue", 10}}}}},
         {"_interstitialIntervalSeconds", 30}});
}

// Call it before Init, which talks to the installed client. The returned pointer shares that
// client, so a test can ask it afterwards about fetches, defaults and answering threads.
std::shared_ptr<ScriptedRemoteConfig> UseScriptedClient(ScriptedRemoteConfig::FetchAnswer answer) {
    auto client = std::make_shared<ScriptedRemoteConfig>();
    client->SetFetchAnswer(std::move(answer));
    Engine::RemoteConfig::SetInstance(client);
    return client;
}

// Describes a fetch that went well at both levels: the request completed and the fetch status is a
// success. The failure cases below vary the two separately.
ScriptedRemoteConfig::FetchAnswer Success(Engine::RemoteValues values) {
    return {RemoteRequestOutcome::Completed, RemoteFetchStatus::Success, RemoteFetchFailureReason::None,
            std::move(values)};
}

// Lets the workers answer, then the main thread run what they queued.
bool FinishFetch(Engine::Testing::TestWorld& world) {
    // The order matters: the workers have to finish first, so that their results are queued when
    // the frame runs. The other way round, the frame could pass before there is anything to apply.
    Engine::ThreadPool::WaitIdle();
    world.RunFrame();
    // False means that Init has not ended after one frame, so callers assert on the result before
    // they look at any values.
    return !RemoteConfigController::IsInitInProgress();
}

// Index of the first message holding `fragment`, or -1.
int LineOf(Engine::LogCapture& log, const std::string& fragment) {
    // Positions count all messages in the log, whatever their level, so two results that differ by
    // 1 belong to messages with nothing between them.
    auto messages = log.Messages();
    for (size_t i = 0; i < messages.size(); ++i)
        if (messages[i].find(fragment) != std::string::npos) return static_cast<int>(i);
    return -1;
}

TEST(RemoteConfigControllerTest, AnswersFromWorkersAreAppliedOnTheMainThreadInOrder) {
    Engine::Testing::TestWorld world;
    UseShippedValues();
    auto client = UseScriptedClient(Success({
        {"levels_config", R"([{"Mode": 13, "OptionIndex": 1}])"},
        {"game_config", R"({"RateUsLevel": 5})"},
        {"qez_interstitial_interval_seconds", "20"},
        {"social_config", R"({"ShareCustomersReward": 7})"},
        {"ab_test_config", R"({"SushiTowerUpgrades": []})"},
    }));

    // Holding the workers freezes the moment after Init returns, so the state before any answer
    // can be examined without a race.
    Engine::ThreadPool::SetHeld(true);
    RemoteConfigController::Init();
    EXPECT_TRUE(RemoteConfigController::IsInitInProgress());
    // The defaults are already registered while the workers are held, so Init sets them itself and
    // does not wait for an answer. Four of them are the current texts of the level list and the
    // settings records.
    const auto defaults = client->Defaults();
    EXPECT_EQ(defaults.at("levels_config"), SceneLoader::Instance().GetCurrentLevelsData());
    EXPECT_EQ(defaults.at("game_config"), GameConfig::Instance().GetCurrentData());
    // The one default not taken from the current state: the asset holds 30 here, yet 15 is
    // registered.
    EXPECT_EQ(defaults.at("qez_interstitial_interval_seconds"), "15");
    EXPECT_EQ(defaults.at("social_config"), GameConfig::Instance().GetCurrentSocialData());
    EXPECT_EQ(defaults.at("ab_test_config"), GameConfig::Instance().GetCurrentABTestData());
    // Init begins with the dependency check alone. The fetch has not started, because it waits for
    // the answer to that check.
    EXPECT_EQ(client->DependencyChecks(), 1);
    EXPECT_EQ(client->Fetches(), 0);

    // Both answers arrive on workers; nothing the main thread reads has changed yet.
    Engine::ThreadPool::SetHeld(false);
    // Waits for the whole chain: the answer to the dependency check and the fetch that it sets
    // off.
    Engine::ThreadPool::WaitIdle();
    // One answer for the check and one for the fetch. Both must come from a thread other than this
    // one, or the test would not show the hand-over to the main thread.
    ASSERT_EQ(client->AnswerThreads().size(), 2u);
    for (auto thread : client->AnswerThreads()) EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(client->LastCacheAge(), std::chrono::hours(12));
    EXPECT_TRUE(world.Log().Contains("Fetching data..."));
    EXPECT_TRUE(world.Log().Contains("Fetch completed successfully!"));
    // The fetch has succeeded, but its values are still waiting. Code on the main thread sees two
    // levels, rate-us level 3 and 30 seconds until the next frame.
    EXPECT_TRUE(RemoteConfigController::IsInitInProgress());
    EXPECT_EQ(SceneLoader::Count(), 2);
    EXPECT_EQ(GameConfig::Instance().GameData()->RateUsLevel, 3);
    EXPECT_FLOAT_EQ(GameConfig::Instance().InterstitialIntervalSeconds(), 30.0f);

    // This one frame applies all five values and ends Init; they change together from the point of
    // view of code that runs between frames.
    world.RunFrame();
    EXPECT_FALSE(RemoteConfigController::IsInitInProgress());
    ASSERT_EQ(SceneLoader::Count(), 1);
    EXPECT_EQ(SceneLoader::Instance().GameModes()[0], (SceneLoader::Model{Tablewise::GameModes::Chef, 1}));
    EXPECT_EQ(GameConfig::Instance().GameData()->RateUsLevel, 5);
    EXPECT_FLOAT_EQ(GameConfig::Instance().InterstitialIntervalSeconds(), 20.0f);
    EXPECT_EQ(GameConfig::SocialConfigData()->ShareCustomersReward, 7);
    EXPECT_TRUE(GameConfig::AbTestConfig()->SushiTowerUpgrades.empty());

    // The search text stops before the time, which differs from run to run.
    const int ready = LineOf(world.Log(), "Remote data loaded and ready (last fetch time ");
    const std::vector<int> lines{ready,
                                 LineOf(world.Log(), "JSON: [{\"Mode\": 13"),
                                 LineOf(world.Log(), "Game config: {\"RateUsLevel\": 5}"),
                                 LineOf(world.Log(), "Interstitial interval: 20"),
                                 LineOf(world.Log(), "Social data: {\"ShareCustomersReward\": 7}"),
                                 LineOf(world.Log(), "AB Test data: {\"SushiTowerUpgrades\": []}")};
    EXPECT_GE(ready, 0);
    // Each message must directly follow the one before it, which fixes the order: levels, game
    // data, interval, social, A/B. A missing message gives -1 and fails, since the first index is
    // known to be 0 or more.
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i], lines[i - 1] + 1) << i;
}

TEST(RemoteConfigControllerTest, ValuesAreAppliedInTheirOrderAndBadOnesKeepTheShippedRecords) {
    Engine::Testing::TestWorld world;
    UseShippedValues();
    // Four bad values around one good one: a refused value must not keep the others from being
    // applied, so the interval still becomes 25.
    UseScriptedClient(Success({
        {"levels_config", "null"},
        {"game_config", "null"},
        {"qez_interstitial_interval_seconds", "25"},
        {"social_config", "null"},
        {"ab_test_config", "null"},
    }));
    // Saved before Init, so they hold the shipped state that the refused texts must leave as it
    // was.
    const std::string shippedLevels = SceneLoader::Instance().GetCurrentLevelsData();
    const std::string shippedData = GameConfig::Instance().GetCurrentData();
    RemoteConfigController::Init();
    ASSERT_TRUE(FinishFetch(world));

    const std::vector<int> lines{LineOf(world.Log(), "[SceneLoader] Could not parse levels json"),
                                 LineOf(world.Log(), "Game data is null!!!"),
                                 LineOf(world.Log(), "Social Data is null!!!"),
                                 LineOf(world.Log(), "AB Test data is null!!!")};
    EXPECT_GE(lines[0], 0);
    // The four errors must stand next to each other in this order, with no other message between
    // them.
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i], lines[i - 1] + 1) << i;
    EXPECT_EQ(SceneLoader::Instance().GetCurrentLevelsData(), shippedLevels);
    EXPECT_EQ(GameConfig::Instance().GetCurrentData(), shippedData);
    EXPECT_FLOAT_EQ(GameConfig::Instance().InterstitialIntervalSeconds(), 25.0f);
}

TEST(RemoteConfigControllerTest, OnlyAFiniteIntervalFromZeroUpIsTaken) {
    struct Case {
        std::string text;
        // 30 also marks a refused text in the log check below, so a case with a valid text of "30"
        // would wrongly expect a message.
        float interval;  // the shipped 30 when the text is refused
    };
    // Zero is the lowest value taken, and spaces around a number are allowed. "1e300" is finite as
    // a double but too large for a float, so it is refused like "inf". Refused texts leave 30 and
    // do not fall back to the registered 15.
    for (const Case& c : std::vector<Case>{{"-5", 30},
                                           {"1e300", 30},
                                           {"inf", 30},
                                           {"nan", 30},
                                           {"soon", 30},
                                           {"", 30},
                                           {"0", 0},
                                           {" 12.5 ", 12.5f}}) {
        SCOPED_TRACE("\"" + c.text + "\"");
        Engine::Testing::TestWorld world;
        UseShippedValues();
        UseScriptedClient(Success({{"qez_interstitial_interval_seconds", c.text}}));
        RemoteConfigController::Init();
        ASSERT_TRUE(FinishFetch(world));
        // An exact comparison is fine here, since 0, 12.5 and 30 have exact float values.
        EXPECT_EQ(GameConfig::Instance().InterstitialIntervalSeconds(), c.interval);
        EXPECT_EQ(world.Log().Count("is not a number of seconds from 0 up"), c.interval == 30 ? 1u : 0u);
    }
}

TEST(RemoteConfigControllerTest, MalformedRemoteJsonKeepsThePreviousValues) {
    Engine::Testing::TestWorld world;
    UseShippedValues();
    // Each text is bad in its own way: JSON that is cut off, a text for a number, a list for an
    // object, and a number for a list. One error for each shows that all four were tried.
    UseScriptedClient(Success({
        {"levels_config", "[{\"Mode\": 13, "},
        {"game_config", R"({"RateUsLevel": "high"})"},
        {"social_config", "[1]"},
        {"ab_test_config", R"({"SushiTowerUpgrades": 3})"},
    }));
    RemoteConfigController::Init();
    ASSERT_TRUE(FinishFetch(world));
    EXPECT_EQ(SceneLoader::Count(), 2);
    EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "parse error"));
    EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "Error while parsing GameData"));
    EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "Error while parsing SocialConfigData"));
    EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "Error while parsing ABTestConfig"));
    EXPECT_EQ(GameConfig::Instance().GameData()->RateUsLevel, 3);
    // The five upgrades come from the record's constructor, as the asset set above has no A/B
    // data.
    EXPECT_EQ(GameConfig::AbTestConfig()->SushiTowerUpgrades.size(), 5u);
}

TEST(RemoteConfigControllerTest, KeysTheServiceDoesNotServeBringBackTheShippedValues) {
    Engine::Testing::TestWorld world;
    UseShippedValues();
    // The fetch succeeds but brings no values, so the controller gets the defaults it registered
    // in Init. As those were made from the current texts, applying them changes nothing except the
    // interval.
    UseScriptedClient(Success({}));
    const std::string levels = SceneLoader::Instance().GetCurrentLevelsData();
    const std::string data = GameConfig::Instance().GetCurrentData();
    RemoteConfigController::Init();
    ASSERT_TRUE(FinishFetch(world));
    EXPECT_EQ(SceneLoader::Instance().GetCurrentLevelsData(), levels);
    EXPECT_EQ(GameConfig::Instance().GetCurrentData(), data);
    // Except the interval, whose registered default is 15 whatever the asset holds.
    EXPECT_FLOAT_EQ(GameConfig::Instance().InterstitialIntervalSeconds(), 15.0f);
    EXPECT_EQ(world.Log().CountAtLeast(LogLevel::Warning), 0u);
}

TEST(RemoteConfigControllerTest, FetchOutcomes) {
    struct Case {
        std::string name;
        ScriptedRemoteConfig::FetchAnswer answer;
        std::vector<std::string> logged;
        // Only the pending case stays in progress: the request itself completed, but its status
        // says that the result is still to come. The faulted and canceled requests end Init.
        bool inProgressAfter;
    };
    // Seconds counted from the clock's epoch; the throttled case expects this moment written out
    // in UTC in the log.
    const auto throttleEnd = Engine::RemoteClock::time_point(std::chrono::seconds(1700000000));
    const std::vector<Case> cases{
        {"throttled",
         {RemoteRequestOutcome::Faulted,
          RemoteFetchStatus::Failure,
          RemoteFetchFailureReason::Throttled,
          {},
          {},
          throttleEnd},
         {"Fetch encountered an error.", "Fetch throttled until 2023-11-14 22:13:20 UTC"},
         false},
        {"failed",
         {RemoteRequestOutcome::Faulted, RemoteFetchStatus::Failure, RemoteFetchFailureReason::Error, {}},
         {"Fetch encountered an error.", "Fetch failed for unknown reason"},
         false},
        {"canceled",
         {RemoteRequestOutcome::Canceled, RemoteFetchStatus::Failure, RemoteFetchFailureReason::Error, {}},
         {"Fetch canceled.", "Fetch failed for unknown reason"},
         false},
        {"pending",
         {RemoteRequestOutcome::Completed, RemoteFetchStatus::Pending, RemoteFetchFailureReason::None, {}},
         {"Fetch completed successfully!", "Latest Fetch call still pending."},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Testing::TestWorld world;
        UseShippedValues();
        // The case is const, so the values are added to a copy of its answer.
        auto answer = c.answer;
        answer.Values = {{"levels_config", "[]"}};  // never activated on these outcomes
        auto client = UseScriptedClient(answer);
        RemoteConfigController::Init();
        Engine::ThreadPool::WaitIdle();
        // Three frames and not one, so that a late change or a second fetch would have time to
        // show.
        world.RunFrames(3);
        for (const std::string& line : c.logged) EXPECT_TRUE(world.Log().Contains(line)) << line;
        EXPECT_EQ(RemoteConfigController::IsInitInProgress(), c.inProgressAfter);
        EXPECT_EQ(SceneLoader::Count(), 2);
        EXPECT_FLOAT_EQ(GameConfig::Instance().InterstitialIntervalSeconds(), 30.0f);
        EXPECT_EQ(client->Fetches(), 1);  // nothing is fetched again
        EXPECT_FALSE(world.Log().Contains("Remote data loaded"));
    }
}

TEST(RemoteConfigControllerTest, UnavailableClientStopsBeforeTheFetch) {
    Engine::Testing::TestWorld world;
    UseShippedValues();
    auto client = UseScriptedClient(Success({{"levels_config", "[]"}}));
    // Has to be set before Init, which is when the client is asked for its status.
    client->SetDependencyStatus(Engine::RemoteConfigDependencyStatus::UpdateRequired);
    RemoteConfigController::Init();
    Engine::ThreadPool::WaitIdle();
    world.RunFrames(3);
    EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "remote configuration client"));
    EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "UpdateRequired"));
    EXPECT_EQ(client->Fetches(), 0);
    // Unlike a failed fetch, an unavailable client leaves Init in progress, even after three
    // frames. Code that waits for this flag to turn false must allow for that; the status below
    // tells the reason.
    EXPECT_TRUE(RemoteConfigController::IsInitInProgress());
    EXPECT_EQ(RemoteConfigController::DependencyStatus(),
              Engine::RemoteConfigDependencyStatus::UpdateRequired);
    EXPECT_EQ(SceneLoader::Count(), 2);
}

TEST(RemoteConfigControllerTest, DesktopClientWithAFileSource) {
    Engine::Testing::TestWorld world;
    UseShippedValues();
    const std::string source = world.DataPath() + "/remote.json";
    {
        // The block closes the file before the client reads it. The values are plain JSON, a list
        // and a number, where the scripted client is given texts; the controller must end up with
        // the same kinds of results.
        std::ofstream out(source);
        out << R"({"levels_config": [{"Mode": 31, "OptionIndex": 4}, null], "qez_interstitial_interval_seconds": 45})";
    }
    Engine::DesktopRemoteConfig::Options options;
    options.Source = source;
    Engine::RemoteConfig::SetInstance(std::make_shared<Engine::DesktopRemoteConfig>(options));
    RemoteConfigController::Init();
    ASSERT_TRUE(FinishFetch(world));
    ASSERT_EQ(SceneLoader::Count(), 2);
    EXPECT_EQ(SceneLoader::Instance().GameModes()[0],
              (SceneLoader::Model{Tablewise::GameModes::SushiTowers, 4}));
    // An empty entry in a remote list keeps its place, so the count is 2. The list is taken
    // because its first entry is playable: mode 31 with option 4, the last of its five.
    EXPECT_FALSE(SceneLoader::Instance().GameModes()[1].has_value());
    EXPECT_FLOAT_EQ(GameConfig::Instance().InterstitialIntervalSeconds(), 45.0f);
}

}  // namespace

namespace {

// SetLevelsData accepts "[]" when it is called directly, as the tests of the loader show. The
// stricter rule checked here belongs to the controller's path: a remote list needs at least one
// entry that can be played.
TEST(RemoteConfigControllerTest, AListWithNothingPlayableKeepsThePreviousOne) {
    struct Case {
        const char* name;
        const char* levels;
        // One playable entry is enough. In the last row mode 2 has no config, but mode 31 has five
        // options, so index 4 is valid and the list is applied.
        bool applied;
    };
    const Case cases[] = {
        {"an empty list", "[]", false},
        {"only empty entries", "[null, null]", false},
        {"an option past the mode's five", R"([{"Mode": 13, "OptionIndex": 5}])", false},
        {"a mode without a row", R"([{"Mode": 2, "OptionIndex": 0}])", false},
        {"one playable entry among others", R"([{"Mode": 2, "OptionIndex": 0}, {"Mode": 31, "OptionIndex": 4}])",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Testing::TestWorld world;
        UseShippedValues();
        // Read before Init, as the text to compare with afterwards; it equals the current text
        // only if the remote list was refused.
        const std::string shipped = SceneLoader::Instance().GetCurrentLevelsData();
        UseScriptedClient(Success({{"levels_config", c.levels}}));
        RemoteConfigController::Init();
        ASSERT_TRUE(FinishFetch(world));
        const bool kept = SceneLoader::Instance().GetCurrentLevelsData() == shipped;
        EXPECT_EQ(kept, !c.applied);
        // A refused list is reported exactly once, and an accepted one that contains an unplayable
        // entry does not cause this message.
        EXPECT_EQ(world.Log().Count("has no playable entry; the previous list is kept"), c.applied ? 0u : 1u);
    }
}

}  // namespace
