/*
 * Checks how the level list, the game's settings records and the table of mode configs are read
 * from JSON assets, replaced by text at run time and written back as text. The tests share
 * singletons, so nearly all of them start with a TestWorld of their own and read its log in their
 * assertions. Assets are replaced with SetJson, or hidden with ScopedAssetsRoot, before the first
 * call that should read them. Bad input is checked from two sides: the old value must stay, and
 * the expected errors must be in the log.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/resources.h"
#include "engine/testing/test_world.h"
#include "shell/assets_root.h"
#include "shell/config/game_config.h"
#include "shell/config/game_mode_configs.h"
#include "shell/config/scene_loader.h"

namespace {

using Engine::LogLevel;
using Tablewise::GameConfig;
using Tablewise::GameData;
using Tablewise::GameModeConfigs;
using Tablewise::GameModes;
using Tablewise::SceneLoader;

using Levels = std::vector<SceneLoader::Entry>;

// Wraps the pair in the list's entry type, which can also be empty, so that expected lists can be
// written next to std::nullopt and compared with == as a whole.
SceneLoader::Entry Level(GameModes mode, int option) {
    return SceneLoader::Model{mode, option};
}

// The shipped list walks each mode it names through all of that mode's options, easy to hard, and
// the options never fall along the list: a player meets rising levels.
TEST(SceneLoaderTest, ShippedListWalksEachModesOptionsEasyToHardAndRoundTrips) {
    Engine::Testing::TestWorld world;
    const Levels& shipped = SceneLoader::Instance().GameModes();
    // Has to be an ASSERT: calling front() on an empty list, as the next check does, is undefined.
    ASSERT_GT(SceneLoader::Count(), 0);
    EXPECT_EQ(shipped.front(), Level(GameModes::Chef, 0));
    std::map<GameModes, std::vector<int>> optionsOf;
    // Carried across modes and not reset for each one, so the check covers the whole list. Chef 0,
    // Fridge 0, Chef 1 would pass; Chef 1, Fridge 0 would fail at the second entry.
    int last = 0;
    for (const auto& entry : shipped) {
        ASSERT_TRUE(entry.has_value());
        optionsOf[entry->Mode].push_back(entry->OptionIndex);
        EXPECT_GE(entry->OptionIndex, last) << Tablewise::ToString(entry->Mode);
        last = entry->OptionIndex;
    }
    for (const auto& [mode, options] : optionsOf) {
        auto record = Engine::Resources::LoadJson("LevelsConfig/Modes/" + Tablewise::ToString(mode));
        ASSERT_TRUE(record.has_value()) << Tablewise::ToString(mode);
        // Builds the index list the mode should have from the number of options in its own record.
        // With three options it is {0, 1, 2}, so a skipped option {0, 2} and a repeated one {0, 1,
        // 1, 2} both fail, as does a wrong order.
        std::vector<int> all((*record)["_options"].size());
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(options, all) << Tablewise::ToString(mode);
    }

    // A copy is needed, since the reference may name the loader's own list, which the next call
    // replaces. Comparing through the reference could then compare the new list with itself.
    const Levels before = shipped;
    SceneLoader::Instance().SetLevelsData(SceneLoader::Instance().GetCurrentLevelsData());
    EXPECT_EQ(SceneLoader::Instance().GameModes(), before);
    EXPECT_EQ(world.Log().CountAtLeast(LogLevel::Warning), 0u);
}

// Every mode tells the player what to do when its level starts.
TEST(GameModeConfigsTest, EveryShippedModeHasAnIntroLabel) {
    Engine::Testing::TestWorld world;
    // Counts through the enumeration by casting, which relies on the modes being numbered from 0
    // without gaps. A new mode is therefore covered as soon as kGameModeCount includes it.
    for (int mode = 0; mode < Tablewise::kGameModeCount; ++mode) {
        std::string name = Tablewise::ToString(static_cast<GameModes>(mode));
        auto record = Engine::Resources::LoadJson("LevelsConfig/Modes/" + name);
        ASSERT_TRUE(record.has_value()) << name;
        // get<std::string>() throws when the label is missing or is not a string, so those cases
        // fail the test as well, not only an empty text.
        EXPECT_FALSE((*record)["_introLabelInfo"]["Text"].get<std::string>().empty()) << name;
    }
}

// Each row feeds one text to SetLevelsData on top of a known list. A text is taken whole or not at
// all: one bad entry leaves the complete old list in place.
TEST(SceneLoaderTest, LevelsConfigTexts) {
    struct Case {
        std::string name;
        std::string text;
        // Keep three kinds of empty apart: std::nullopt here means the text is refused, Levels{}
        // is an accepted list without entries, and a nullopt inside Levels is an accepted empty
        // entry.
        std::optional<Levels> expected;  // none: the old list stays
        std::string logged;
    };
    // Must match the asset text set in the loop below, where Fridge is written as mode 0 and Sand
    // as mode 20.
    const Levels old{Level(GameModes::Fridge, 1), Level(GameModes::Sand, 2)};
    const std::vector<Case> cases{
        {"an empty array empties the list", "[]", Levels{}, ""},
        {"entries in play order, empty ones kept",
         R"([{"Mode": 13, "OptionIndex": 2}, null, {"Mode": 36, "OptionIndex": 0}])",
         Levels{Level(GameModes::Chef, 2), std::nullopt, Level(GameModes::ServingIceCream, 0)}, ""},
        {"missing keys take the entry's initial values", R"([{"Mode": 4}, {}])",
         Levels{Level(GameModes::Juicer, 0), Level(GameModes::Fridge, 0)}, ""},
        {"a mode outside the enumeration is kept for the page to skip", R"([{"Mode": 99, "OptionIndex": 0}])",
         Levels{Level(static_cast<GameModes>(99), 0)}, ""},
        {"null", "null", std::nullopt, "[SceneLoader] Could not parse levels json"},
        {"not JSON", "levels!", std::nullopt, "parse error"},
        {"an object", R"({"Mode": 1, "OptionIndex": 0})", std::nullopt, "not an array"},
        {"a text mode", R"([{"Mode": "Chef", "OptionIndex": 0}])", std::nullopt,
         "\"Mode\" is not a 32-bit integer"},
        {"a fractional index", R"([{"Mode": 1, "OptionIndex": 0.5}])", std::nullopt, "\"OptionIndex\""},
        {"an index past 32 bits", R"([{"Mode": 1, "OptionIndex": 4294967296}])", std::nullopt,
         "\"OptionIndex\""},
        {"an entry that is a number", "[1, 2]", std::nullopt, "\"level\" is not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so that the error counts below include this case's messages
        // only and the list starts from the asset again.
        Engine::Testing::TestWorld world;
        Engine::Resources::SetJson(
            "LevelsConfig/SceneLoader",
            {{"_modesSequence",
              nlohmann::json::parse(R"([{"Mode": 0, "OptionIndex": 1}, {"Mode": 20, "OptionIndex": 2}])")}});
        // Proves the starting point. If the old list were not loaded, a refused text could not be
        // told from one that was applied.
        ASSERT_EQ(SceneLoader::Instance().GameModes(), old);
        SceneLoader::Instance().SetLevelsData(c.text);
        // value_or falls back to the old list only for std::nullopt. The "[]" case holds an
        // engaged but empty Levels, so it really expects an empty list.
        EXPECT_EQ(SceneLoader::Instance().GameModes(), c.expected.value_or(old));
        if (c.logged.empty()) {
            EXPECT_EQ(world.Log().CountAtLeast(LogLevel::Error), 0u);
        } else {
            // Exactly one error for a refused text, however many entries are bad: "[1, 2]" has two
            // entries of the wrong kind and still logs once.
            EXPECT_EQ(world.Log().CountAtLeast(LogLevel::Error), 1u);
            EXPECT_TRUE(world.Log().Contains(LogLevel::Error, c.logged));
        }
    }
}

TEST(SceneLoaderTest, ListTextForm) {
    Engine::Testing::TestWorld world;
    // An asset without a "_modesSequence" key, so the shipped list plays no part in the text
    // compared below.
    Engine::Resources::SetJson("LevelsConfig/SceneLoader", nlohmann::json::object());
    SceneLoader::Instance().SetLevelsData(R"([{"Mode":13,"OptionIndex":2},null])");
    // Compared character by character: the text has no spaces, Mode comes before OptionIndex, and
    // an empty entry is written as null. Dropping the null would shift the entries after it.
    EXPECT_EQ(SceneLoader::Instance().GetCurrentLevelsData(), R"([{"Mode":13,"OptionIndex":2},null])");
}

TEST(SceneLoaderTest, MissingAssetGivesAnEmptyList) {
    Engine::Testing::TestWorld world;
    // Declared after the world so that it is destroyed first; the old assets root is back before
    // the world goes away.
    TestSupport::ScopedAssetsRoot noAssets(world.DataPath());
    EXPECT_EQ(SceneLoader::Count(), 0);
    // The repeated call is deliberate. Together with the log count of 1 below it shows that a
    // missing asset is reported once and not at each access.
    EXPECT_EQ(SceneLoader::Count(), 0);
    EXPECT_EQ(world.Log().Count("SceneLoader not found."), 1u);
}

TEST(GameConfigTest, ShippedAssetHoldsTheDefaults) {
    Engine::Testing::TestWorld world;
    GameConfig& config = GameConfig::Instance();
    // The desktop program has no ad services, so nothing needs the connection there.
    GameData expected = GameData::Defaults();
    expected.ShowInternetConnection = false;
    EXPECT_EQ(*config.GameData(), expected);
    EXPECT_FLOAT_EQ(config.InterstitialIntervalSeconds(), 15.0f);
    // The shipped social and A/B records must equal default-constructed ones. If a constructor's
    // value changes while the asset still holds the old one, this fails.
    EXPECT_EQ(*GameConfig::SocialConfigData(), Tablewise::SocialConfigData{});
    EXPECT_EQ(*GameConfig::AbTestConfig(), Tablewise::ABTestConfig{});
    EXPECT_EQ(world.Log().CountAtLeast(LogLevel::Warning), 0u);
}

TEST(GameConfigTest, MissingAssetLogsOnceAndGoesOnEmpty) {
    Engine::Testing::TestWorld world;
    TestSupport::ScopedAssetsRoot noAssets(world.DataPath());
    GameConfig& first = GameConfig::Instance();
    GameConfig& second = GameConfig::Instance();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(world.Log().Count("GameConfig not found."), 1u);
    // An empty GameData{} is not the same as GameData::Defaults(). Without the asset nothing fills
    // in the defaults, so the interval is 0 here, while ResetDefaultValues gives 15 in a later
    // test.
    EXPECT_EQ(*first.GameData(), GameData{});
    EXPECT_FLOAT_EQ(first.InterstitialIntervalSeconds(), 0.0f);
    // The constructors' records.
    EXPECT_EQ(GameConfig::AbTestConfig()->SushiTowerUpgrades.size(), 5u);
    // The first number is OptionIndex and the second UpgradeIndex, so the third of the five
    // built-in upgrades is option 2 with upgrade 0.
    EXPECT_EQ(GameConfig::AbTestConfig()->SushiTowerUpgrades[2],
              (Tablewise::ABTestConfig::UpgradeData{2, 0}));
    EXPECT_EQ(GameConfig::SocialConfigData()->ShareCustomersReward, 50);
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test;
    // the text after the greeting is left free.
    EXPECT_EQ(GameConfig::SocialConfigData()->AndroidShareText.rfind("Let's cook together! ", 0), 0u);
}

TEST(GameConfigTest, RemoteGameDataReplacesTheRecordWhole) {
    Engine::Testing::TestWorld world;
    GameConfig& config = GameConfig::Instance();
    // Holds on to the record from before the update. SetData has to put a new record in its place
    // and not edit this one, or readers holding it would see it change under them.
    auto kept = config.GameData();
    // Only one key is sent. The keys left out are not merged from the old record: CustomerData was
    // {3, 10} and is absent afterwards.
    config.SetData(R"({"RateUsLevel": 5})");
    auto data = config.GameData();
    EXPECT_EQ(data->RateUsLevel, 5);
    EXPECT_FALSE(data->CustomerData.has_value());
    EXPECT_FALSE(data->AdsData.has_value());
    EXPECT_FALSE(data->DifficultyWindowData.has_value());
    EXPECT_FALSE(data->IntroLabelDisplay);
    // A reader that kept the old record goes on with it.
    EXPECT_EQ(kept->CustomerData, (Tablewise::CustomerData{3, 10}));

    // This getter also writes: when the notice is absent it supplies a default one and stores it
    // in the current game data. The check above that the field is absent therefore has to run
    // before this call.
    const auto notice = config.DifficultyWindowData();
    EXPECT_TRUE(notice.Display);
    EXPECT_EQ(notice.Message, "You are good at this, now it gets harder!");
    EXPECT_TRUE(config.GameData()->DifficultyWindowData.has_value());  // stored in the game data
}

TEST(GameConfigTest, BadRemoteTextsKeepTheOldRecords) {
    struct Case {
        std::string name;
        // A pointer to the setter under test, so that one loop can serve all three records; it
        // works because the setters share the same signature.
        void (GameConfig::*set)(const std::string&);
        std::string text;
        // One fragment for each error expected. A null text logs a single message, while a text
        // that fails to parse logs two: which record failed, and the cause.
        std::vector<std::string> logged;
    };
    const std::vector<Case> cases{
        {"game data null", &GameConfig::SetData, "null", {"Game data is null!!!"}},
        {"game data not JSON", &GameConfig::SetData, "{", {"Error while parsing GameData", "parse error"}},
        {"game data of the wrong kind",
         &GameConfig::SetData,
         R"({"RateUsLevel": "five"})",
         {"Error while parsing GameData", "\"RateUsLevel\" is not a 32-bit integer"}},
        {"game data sub-record of the wrong kind",
         &GameConfig::SetData,
         R"({"CustomerData": 3})",
         {"Error while parsing GameData", "\"CustomerData\" is not an object"}},
        {"game data as a list",
         &GameConfig::SetData,
         "[]",
         {"Error while parsing GameData", "expected an object"}},
        {"social null", &GameConfig::SetSocialData, "null", {"Social Data is null!!!"}},
        {"social bad",
         &GameConfig::SetSocialData,
         R"({"IosShareText": 4})",
         {"Error while parsing SocialConfigData", "\"IosShareText\" is not a text"}},
        {"A/B null", &GameConfig::SetABTestData, "null", {"AB Test data is null!!!"}},
        {"A/B bad",
         &GameConfig::SetABTestData,
         R"({"SushiTowerUpgrades": [{"OptionIndex": true}]})",
         {"Error while parsing ABTestConfig", "\"OptionIndex\" is not a 32-bit integer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Testing::TestWorld world;
        GameConfig& config = GameConfig::Instance();
        // All three texts are saved, not just the one for the setter in use, because a bad text
        // for one record must leave the other two alone as well.
        const std::string data = config.GetCurrentData();
        const std::string social = config.GetCurrentSocialData();
        const std::string ab = config.GetCurrentABTestData();
        (config.*c.set)(c.text);
        EXPECT_EQ(config.GetCurrentData(), data);
        EXPECT_EQ(config.GetCurrentSocialData(), social);
        EXPECT_EQ(config.GetCurrentABTestData(), ab);
        // The number of errors must equal the number of fragments, so an extra message fails the
        // case even when each fragment is found.
        EXPECT_EQ(world.Log().CountAtLeast(LogLevel::Error), c.logged.size());
        for (const std::string& line : c.logged)
            EXPECT_TRUE(world.Log().Contains(LogLevel::Error, line)) << line;
    }
}

TEST(GameConfigTest, RecordsRoundTripThroughTheirText) {
    Engine::Testing::TestWorld world;
    GameConfig& config = GameConfig::Instance();
    // Mixes a nested record, an enumeration sent as a number and an explicit null, so the round
    // trip below covers present, converted and absent values.
    config.SetData(R"({"CustomerData": {"MinValue": 1, "MaxValue": 2}, "AdsPlace": 1, "AdsData": null})");
    config.SetSocialData(R"({"ShareCustomersReward": 7})");
    config.SetABTestData(R"({"SushiTowerUpgrades": [{"OptionIndex": 9, "UpgradeIndex": 8}]})");
    // Copies the records themselves and not the pointers to them, so the comparison at the end has
    // values the later setters cannot reach.
    const GameData data = *config.GameData();
    const auto social = *GameConfig::SocialConfigData();
    const auto ab = *GameConfig::AbTestConfig();
    EXPECT_EQ(data.AdsPlace, Tablewise::AdsPlace::BetweenLevels);
    EXPECT_EQ(social.ShareCustomersReward, 7);
    EXPECT_EQ(social.InstagramCustomersReward, 10);  // the constructor's value for a missing key
    EXPECT_EQ(ab.SushiTowerUpgrades, (std::vector<Tablewise::ABTestConfig::UpgradeData>{{9, 8}}));

    // Feeds each record's own text back to its setter. Comparing records and not texts afterwards
    // shows that writing and reading lose no field that == looks at.
    config.SetData(config.GetCurrentData());
    config.SetSocialData(config.GetCurrentSocialData());
    config.SetABTestData(config.GetCurrentABTestData());
    EXPECT_EQ(*config.GameData(), data);
    EXPECT_EQ(*GameConfig::SocialConfigData(), social);
    EXPECT_EQ(*GameConfig::AbTestConfig(), ab);
}

TEST(GameConfigTest, ResetAndTheTextAssetForm) {
    Engine::Testing::TestWorld world;
    TestSupport::ScopedAssetsRoot noAssets(world.DataPath());
    GameConfig& config = GameConfig::Instance();
    // The defaults come from the code and need no asset: the root is an empty test folder here,
    // and the interval still becomes 15.
    config.ResetDefaultValues();
    EXPECT_EQ(*config.GameData(), GameData::Defaults());
    EXPECT_FLOAT_EQ(config.InterstitialIntervalSeconds(), 15.0f);

    config.SetDataFromJson();  // no "GameConfig" text asset in this folder
    EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "[GameConfig] Data is null"));
    EXPECT_EQ(*config.GameData(), GameData::Defaults());
    {
        // Written into the folder that is the assets root at this moment. The inner block closes
        // the stream, which puts the text on disk before the next read.
        std::ofstream out(world.DataPath() + "/GameConfig.json");
        out << R"({"RateUsLevel": 8})";
    }
    // The same call failed a moment ago and now succeeds, so an earlier miss must not be
    // remembered.
    config.SetDataFromJson();
    EXPECT_EQ(config.GameData()->RateUsLevel, 8);
}

// A mode with a config type of its own.
struct TestOption : Tablewise::BaseGameModeOption {
    int Speed = 0;
    // The base call reads the fields common to options; leaving it out would lose them. A missing
    // "Speed" gives 0, and value() throws if the JSON is not an object.
    void ReadJson(const nlohmann::json& json) override {
        BaseGameModeOption::ReadJson(json);
        Speed = json.value("Speed", 0);
    }
};
// A type of its own, so that a dynamic_pointer_cast can tell whether the table built the
// registered type or the base record.
struct TestConfig : Tablewise::BaseGameModeConfigOptions<TestOption> {};

// Replaces the whole table asset, so no shipped row or wall material remains. Rows refer to their
// mode records by path, and those have to be set before the table is read.
void UseModeTable(nlohmann::json list) {
    Engine::Resources::SetJson("LevelsConfig/GameModeConfigs", {{"_list", std::move(list)}});
}

// The scene path is derived from the name, so "Chef" gives "Scenes/Modes/Chef", while the build
// index is always 3. The tests below rely on both values.
nlohmann::json ModeRecord(int mode, const std::string& scene,
                          nlohmann::json options = nlohmann::json::array()) {
    return {{"_gameMode", mode},
            {"_scene", {{"_sceneName", scene}, {"_buildIndex", 3}, {"_assetPath", "Scenes/Modes/" + scene}}},
            {"_introLabelInfo", {{"Text", "Serve them all!"}, {"WaitingHide", true}}},
            {"_options", std::move(options)}};
}

TEST(GameModeConfigsTest, ShippedTableHasARowForEveryMode) {
    Engine::Testing::TestWorld world;
    for (int mode = 0; mode < Tablewise::kGameModeCount; ++mode) {
        auto config = GameModeConfigs::GetModeConfig(static_cast<GameModes>(mode));
        // The config is dereferenced on the next lines, so a null one has to end the test here.
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->GameMode(), static_cast<GameModes>(mode));
        EXPECT_EQ(config->Scene().SceneName(), Tablewise::ToString(static_cast<GameModes>(mode)));
        EXPECT_EQ(config->CompleteMessage(), "Level completed");
        EXPECT_EQ(config->OptionsCount(), 0);  // read as the base record until the mode registers its type
    }
    EXPECT_NE(GameModeConfigs::Instance().GlobalWallMaterial(), nullptr);
    EXPECT_EQ(world.Log().CountAtLeast(LogLevel::Warning), 0u);
}

TEST(GameModeConfigsTest, RegisteredTypesReadTheirOptions) {
    Engine::Testing::TestWorld world;
    Engine::Resources::SetJson(
        "Modes/Chef",
        ModeRecord(13, "Chef",
                   {{{"_name", "easy"}, {"Speed", 2}}, nullptr, {{"_name", "hard"}, {"Speed", 5}}}));
    // The outermost braces make an array that holds one object. With one pair fewer, the options
    // would be an object and not a list.
    Engine::Resources::SetJson("Modes/Fridge",
                               ModeRecord(0, "Fridge", {{{"_optionPrefab", "Levels/Fridge/1"}}}));
    UseModeTable(
        {{{"GameMode", 13}, {"Config", "Modes/Chef"}}, {{"GameMode", 0}, {"Config", "Modes/Fridge"}}});
    // Read as the base record first; registering the type reads the table again.
    EXPECT_EQ(GameModeConfigs::GetModeConfig(GameModes::Chef)->OptionsCount(), 0);
    GameModeConfigs::RegisterConfigType<TestConfig>(GameModes::Chef);
    GameModeConfigs::RegisterConfigType<Tablewise::DefaultGameModeConfig>(GameModes::Fridge);

    // Yields null if the record is still of the base type, so the ASSERT after it is the real
    // check that registering took effect.
    auto chef = std::dynamic_pointer_cast<TestConfig>(GameModeConfigs::GetModeConfig(GameModes::Chef));
    ASSERT_NE(chef, nullptr);
    // The null in the middle counts as an option with initial values, giving speeds 2, 0 and 5.
    // Dropping it would move "hard" from index 2 to 1 and break the option indices in level lists.
    EXPECT_EQ(chef->OptionsCount(), 3);
    EXPECT_EQ(chef->Options()[0].Speed, 2);
    EXPECT_EQ(chef->Options()[1].Speed, 0);
    EXPECT_EQ(chef->Options()[2].Speed, 5);
    EXPECT_EQ(chef->Scene().AssetPath(), "Scenes/Modes/Chef");
    EXPECT_EQ(chef->Scene().BuildIndex(), 3);
    EXPECT_EQ(chef->IntroLabel(), "Serve them all!");
    EXPECT_TRUE(chef->WaitingHideIntroLabel());
    EXPECT_EQ(chef->Options()[0].WallTexture(), nullptr);  // none authored

    auto fridge = std::dynamic_pointer_cast<Tablewise::DefaultGameModeConfig>(
        GameModeConfigs::GetModeConfig(GameModes::Fridge));
    ASSERT_NE(fridge, nullptr);
    EXPECT_EQ(fridge->Options()[0].OptionPrefab(), "Levels/Fridge/1");
}

TEST(GameModeConfigsTest, RegisteringATypeLaterKeepsWhatIsInUse) {
    Engine::Testing::TestWorld world;
    Engine::Resources::SetJson("Modes/Chef", ModeRecord(13, "Chef", {{{"Speed", 4}}}));
    Engine::Resources::SetJson("Modes/Fridge", ModeRecord(0, "Fridge"));
    Engine::Resources::SetJson(
        "LevelsConfig/GameModeConfigs",
        {{"_globalWallMaterial", {{"shader", "Engine/UnlitTexture"}}},
         {"_list",
          {{{"GameMode", 13}, {"Config", "Modes/Chef"}}, {{"GameMode", 0}, {"Config", "Modes/Fridge"}}}}});
    // What a mode holds while it plays: the shared wall with the texture it set, and its record.
    const auto& wall = GameModeConfigs::Instance().GlobalWallMaterial();
    ASSERT_NE(wall, nullptr);
    auto tiles = Engine::Texture2D::Create(2, 2);
    wall->SetMainTexture(tiles);
    // Keeps the pointer from before the registration. The comparison below is by address, so a
    // Fridge record that was read again with equal contents would still fail.
    auto fridge = GameModeConfigs::GetModeConfig(GameModes::Fridge);

    GameModeConfigs::RegisterConfigType<TestConfig>(GameModes::Chef);
    // Compares addresses: wall refers to the material pointer inside the table, and would be left
    // dangling if registering a type replaced the table object.
    EXPECT_EQ(&GameModeConfigs::Instance().GlobalWallMaterial(), &wall) << "the table itself stays";
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->MainTexture(), tiles) << "the texture stays until the next mode sets one";
    EXPECT_EQ(GameModeConfigs::GetModeConfig(GameModes::Fridge), fridge);
    // Only the record of the mode being registered is read again with its new type; Speed 4 shows
    // that its options now come from the asset.
    auto chef = std::dynamic_pointer_cast<TestConfig>(GameModeConfigs::GetModeConfig(GameModes::Chef));
    ASSERT_NE(chef, nullptr);
    EXPECT_EQ(chef->Options()[0].Speed, 4);
}

TEST(GameModeConfigsTest, MissingRowsThrowAndDuplicateRowsKeepTheFirst) {
    Engine::Testing::TestWorld world;
    Engine::Resources::SetJson("Modes/ChefA", ModeRecord(13, "ChefA"));
    Engine::Resources::SetJson("Modes/ChefB", ModeRecord(13, "ChefB"));
    UseModeTable({{{"GameMode", 13}, {"Config", "Modes/ChefA"}},
                  {{"GameMode", 13}, {"Config", "Modes/ChefB"}},
                  {{"GameMode", 4}, {"Config", "Modes/Missing"}},
                  {{"GameMode", 5}, {"Config", nullptr}}});
    EXPECT_EQ(GameModeConfigs::GetModeConfig(GameModes::Chef)->Scene().SceneName(), "ChefA");
    EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "The mode Chef has more than one row"));
    EXPECT_TRUE(world.Log().Contains(LogLevel::Error, "The config of Juicer (Modes/Missing) not found."));
    // The list keeps all four rows as written, while the look-up holds only the one mode whose
    // config could be loaded and was not a repeat.
    EXPECT_EQ(GameModeConfigs::Instance().List().size(), 4u);
    EXPECT_EQ(GameModeConfigs::Instance().GameModes().size(), 1u);
    // Three ways to be without a config end in the same exception: a row that names a missing
    // asset, a row whose Config is null, and no row at all, as for Fridge.
    for (GameModes mode : {GameModes::Juicer, GameModes::SandwichCooking, GameModes::Fridge})
        EXPECT_THROW(GameModeConfigs::GetModeConfig(mode), Tablewise::KeyNotFoundException) << ToString(mode);
}

TEST(GameModeConfigsTest, MissingTableFailsEveryLookUp) {
    Engine::Testing::TestWorld world;
    TestSupport::ScopedAssetsRoot noAssets(world.DataPath());
    // EXPECT_THROW also accepts types derived from the one named. The look-up is made twice so
    // that the count below can show the missing table is logged only once.
    EXPECT_THROW(GameModeConfigs::GetModeConfig(GameModes::Chef), std::out_of_range);
    EXPECT_THROW(GameModeConfigs::GetModeConfig(GameModes::Chef), std::out_of_range);
    EXPECT_EQ(world.Log().Count("GameModeConfigs not found."), 1u);
    // Only looking up a mode throws; Instance() itself still returns a usable empty table whose
    // wall material is null.
    EXPECT_EQ(GameModeConfigs::Instance().GlobalWallMaterial(), nullptr);
}

TEST(GameModeConfigsTest, ABaseRecordHasNoOptions) {
    // Built directly and not through the table, so this test needs neither a world nor assets.
    Tablewise::BaseGameModeConfig record;
    EXPECT_EQ(record.OptionsCount(), 0);
    EXPECT_EQ(record.CompleteMessage(), "Level completed");
    EXPECT_TRUE(record.IntroLabel().empty());
}

}  // namespace
