#pragma once
// Juicing's level records as authored in "LevelsConfig/Modes/Juicer":
//   {"_uiData": [{"JuiceItemType": 0, "BackgroundColor": "#FFB46B", "Icon": "Juicing/Icons/Carrot",
//                 "IconProgressBar": "Juicing/Icons/Carrot", "ColorProgressBar": "#F27A1A"}, ...],
//    "_options": [{"_name", "_wallTexture",
//                  "_model": [{"JuiceItem": "Juicing/Carrot", "GrindingTime": 6, "PercentageGlass": 0.4}]}]}
// A vegetable's template is the resource path of a template carrying a JuiceItem; sprites are paths
// of sprites painted in code (Minigames::SpriteLibrary); colours are "#RRGGBB" or "#RRGGBBAA".
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "minigames/kitchen/juicing/juicing_types.h"
#include "shell/modes/base_game_mode_config.h"

namespace Engine {
class Sprite;
}

namespace Tablewise::Juicing {

class JuicingOption : public BaseGameModeOption {
public:
    struct Model {
        std::string JuiceItem;
        float GrindingTime = 0;
        float PercentageGlass = 0;
    };

    const std::vector<Model>& Data() const { return _model; }
    // The templates in list order.
    std::vector<std::string> GetJuiceItems() const;
    // The first record whose template makes a vegetable of the type: its grinding time (0 when none),
    // or the record itself.
    float GetGrindingTime(JuiceItemType type) const;
    std::optional<Model> GetJuiceItemData(JuiceItemType type) const;

    void ReadJson(const nlohmann::json& json) override;

    std::vector<Model> _model;
};

class JuicingGameModeConfig : public BaseGameModeConfigOptions<JuicingOption> {
public:
    struct UIData {
        Tablewise::Juicing::JuiceItemType JuiceItemType = JuiceItemType::Carrot;
        Engine::Color BackgroundColor{1, 1, 1, 1};
        std::shared_ptr<Engine::Sprite> Icon;
        std::shared_ptr<Engine::Sprite> IconProgressBar;
        // The sprites' paths; the sprites are looked up when the record is first used (the mode's
        // painters are filed after its records are read).
        std::string IconPath, IconProgressBarPath;
        Engine::Color ColorProgressBar{1, 1, 1, 1};
    };

    // The record of the type; the first of each type counts. Throws std::out_of_range for a type
    // with no record.
    const UIData& GetUiData(JuiceItemType type);

    void ReadJson(const nlohmann::json& json) override;

    std::vector<UIData> _uiData;

private:
    std::map<JuiceItemType, UIData> _uiDataDictionary;
    bool _dictionaryBuilt = false;
};

using UIData = JuicingGameModeConfig::UIData;

// The vegetable type a template makes, found by building it once under a switched-off holder (none
// when the path has no template or the template carries no JuiceItem).
std::optional<JuiceItemType> TemplateType(const std::string& path);

// Logged as "[Juicing] Authoring error: <what>".
void AuthoringError(const std::string& what);

}  // namespace Tablewise::Juicing
