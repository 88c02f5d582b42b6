// Juicing's records: what the shipped levels promise a player, and how the records are looked up.
#include <gmock/gmock.h>

#include <set>

#include "juicing_fixture.h"
#include "minigames/common/mode_registry.h"

using namespace JuicingTesting;
using Tablewise::Juicing::JuicingGameModeConfig;
using Tablewise::Juicing::TemplateType;

namespace {

class JuicingRecords : public JuicingFixture {
protected:
    std::shared_ptr<JuicingGameModeConfig> Config() {
        return Tablewise::Minigames::ModeConfig<JuicingGameModeConfig>(Tablewise::GameModes::Juicer);
    }
};

// At least three levels, one with a single vegetable; every vegetable has its look, appears once per
// level, and asks for a share the knife can reach before the vegetable's end.
TEST_F(JuicingRecords, EveryShippedLevelCanBeWon) {
    auto config = Config();
    ASSERT_TRUE(config);
    ASSERT_GE(config->OptionsCount(), 3);
    bool single = false;
    for (int i = 0; i < config->OptionsCount(); ++i) {
        const auto& option = config->Options()[static_cast<std::size_t>(i)];
        ASSERT_GE(option.Data().size(), 1u);
        ASSERT_LE(option.Data().size(), 2u) << "only two buttons choose";
        single |= option.Data().size() == 1;
        std::set<JuiceItemType> types;
        for (const auto& model : option.Data()) {
            auto type = TemplateType(model.JuiceItem);
            ASSERT_TRUE(type) << model.JuiceItem;
            EXPECT_TRUE(types.insert(*type).second);
            const auto& ui = config->GetUiData(*type);
            EXPECT_TRUE(ui.Icon && ui.IconProgressBar);
            EXPECT_GT(model.GrindingTime, 0);
            EXPECT_GT(model.PercentageGlass, 0);
        }
        // The progress starts once the vegetable has sunk by the knife's lift: that much can never count.
        ASSERT_TRUE(Load(i));
        for (const auto& [type, item] : Machine()->JuiceItems()) {
            float reach = 1 - item->DistanceKnife / (item->MaxFillPointY - item->MinFillPointY);
            EXPECT_LT(item->PercentageGlass(), reach - 0.05f) << Tablewise::Juicing::ToString(type);
        }
        session.Unload();
    }
    EXPECT_TRUE(single);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(JuicingRecords, LookUpsTakeTheFirstRecordOfAType) {
    auto shipped = Engine::Resources::LoadJson("LevelsConfig/Modes/Juicer");
    ASSERT_TRUE(shipped);
    (*shipped)["_uiData"].push_back({{"JuiceItemType", 0},
                                     {"BackgroundColor", "#000000"},
                                     {"Icon", ""},
                                     {"ColorProgressBar", "#00000080"}});
    Engine::Resources::SetJson("LevelsConfig/Modes/Juicer", *shipped);
    UseOptions(
        {Option({{"Juicing/Beet", 5, 0.3f}, {"Juicing/Carrot", 7, 0.4f}, {"Juicing/Carrot", 9, 0.5f}})});
    auto config = Config();
    ASSERT_TRUE(config);
    const auto& carrot = config->GetUiData(JuiceItemType::Carrot);
    EXPECT_NEAR(carrot.BackgroundColor.r, 0xFF / 255.0f, 1e-6f);
    EXPECT_NEAR(carrot.ColorProgressBar.g, 0x80 / 255.0f, 1e-6f);
    const auto& option = config->Options()[0];
    EXPECT_FLOAT_EQ(option.GetGrindingTime(JuiceItemType::Carrot), 7);
    EXPECT_FLOAT_EQ(option.GetGrindingTime(JuiceItemType::Corn), 0);
    EXPECT_FALSE(option.GetJuiceItemData(JuiceItemType::Corn).has_value());
    EXPECT_EQ(option.GetJuiceItems().size(), 3u);

    // A type with no look stops the screen's set-up with an error, and the level is not playable.
    (*shipped)["_uiData"] = nlohmann::json::array();
    Engine::Resources::SetJson("LevelsConfig/Modes/Juicer", *shipped);
    UseOptions({Option({{"Juicing/Beet", 5, 0.3f}})});
    EXPECT_THROW(Config()->GetUiData(JuiceItemType::Beet), std::out_of_range);
    ASSERT_TRUE(Load(0));
    EXPECT_THAT(Errors(), testing::Contains(testing::HasSubstr("[Juicing] The screen could not be set up")));
}

}  // namespace
