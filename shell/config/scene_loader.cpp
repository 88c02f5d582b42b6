/*
 * Turns JSON into the ordered level list and back. The text form and the asset form both go
 * through ParseLevels, which builds a complete new list before the stored one is replaced, so a
 * read that fails midway leaves the old list in place. Writing goes entry by entry through
 * to_json, with null standing for an empty entry.
 */
#include "shell/config/scene_loader.h"

#include "engine/core/log.h"
#include "shell/config/config_asset.h"
#include "shell/config/json_fields.h"

namespace Tablewise {

SceneLoader& SceneLoader::Instance() {
    return ConfigAsset<SceneLoader>::Instance();
}

std::int32_t SceneLoader::Count() {
    return static_cast<std::int32_t>(Instance()._modesSequence.size());
}

void to_json(nlohmann::json& json, const SceneLoader::Model& model) {
    json = {{"Mode", static_cast<std::int32_t>(model.Mode)}, {"OptionIndex", model.OptionIndex}};
}

void from_json(const nlohmann::json& json, SceneLoader::Model& model) {
    // Fields go into a fresh Model first, so a throw between the two reads leaves the caller's
    // model as it was.
    SceneLoader::Model read;
    Json::Read(json, "Mode", read.Mode);
    Json::Read(json, "OptionIndex", read.OptionIndex);
    model = read;
}

std::optional<std::vector<SceneLoader::Entry>> SceneLoader::ParseLevels(const nlohmann::json& json) {
    if (json.is_null()) return std::nullopt;
    if (!json.is_array()) throw Json::FieldError("the level list is not an array");
    std::vector<Entry> entries;
    entries.reserve(json.size());
    for (const auto& item : json) {
        if (item.is_null()) {
            // A null keeps its place, because levels are picked by position: in [a, null, b] the
            // entry b stays at index 2.
            entries.emplace_back();
            continue;
        }
        Model model;
        Json::ReadValue(item, "level", model);
        entries.emplace_back(model);
    }
    return entries;
}

void SceneLoader::SetLevelsData(const std::string& json) {
    try {
        auto levels = ParseLevels(nlohmann::json::parse(json));
        if (!levels) {
            Engine::Log::Error("[SceneLoader] Could not parse levels json");
            return;
        }
        _modesSequence = std::move(*levels);
    } catch (const std::exception&) {
        Engine::Log::Exception(std::current_exception());
    }
}

std::string SceneLoader::GetCurrentLevelsData() const {
    nlohmann::json list = nlohmann::json::array();
    for (const Entry& entry : _modesSequence)
        list.push_back(entry ? nlohmann::json(*entry) : nlohmann::json(nullptr));
    return list.dump();
}

void SceneLoader::LoadAsset(const nlohmann::json& json) {
    if (const auto* list = Json::Find(json, "_modesSequence")) {
        // Nothing is caught here, unlike in SetLevelsData: a malformed list throws to the caller,
        // while a null one keeps the present entries.
        if (auto levels = ParseLevels(*list)) _modesSequence = std::move(*levels);
    }
}

}  // namespace Tablewise
