#pragma once
// The level list ("LevelsConfig/SceneLoader"): level number n plays entry n modulo the list's length.
// Entries may repeat a mode and may be empty.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/modes/game_modes.h"

namespace Tablewise {

class SceneLoader {
public:
    struct Model {
        Tablewise::GameModes Mode = Tablewise::GameModes::Fridge;
        std::int32_t OptionIndex = 0;
        bool operator==(const Model&) const = default;
    };
    using Entry = std::optional<Model>;

    // Level-list holders kept for the authored data; nothing reads them.
    struct ModelWrapper {
        std::vector<Model> Models;
    };

    static constexpr const char* kResourcePath = "LevelsConfig/SceneLoader";
    static constexpr const char* kTypeName = "SceneLoader";

    static SceneLoader& Instance();
    static std::int32_t Count();
    const std::vector<Entry>& GameModes() const { return _modesSequence; }

    // The "levels_config" text: an array of {"Mode": number, "OptionIndex": number} in play order. A text
    // that gives no list, or cannot be read, keeps the old list with an error logged.
    void SetLevelsData(const std::string& json);
    std::string GetCurrentLevelsData() const;

    // The asset form: {"_modesSequence": [...]} with the entries of the text form.
    void LoadAsset(const nlohmann::json& json);

    // Parses the text form; throws on text that is not a list of entries, none for "null".
    static std::optional<std::vector<Entry>> ParseLevels(const nlohmann::json& json);

private:
    std::vector<Entry> _modesSequence;
};

struct LevelSequence {
    std::vector<SceneLoader::Model> GameModeSequence;
};

void to_json(nlohmann::json& json, const SceneLoader::Model& model);
void from_json(const nlohmann::json& json, SceneLoader::Model& model);

}  // namespace Tablewise
