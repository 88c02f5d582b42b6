/*
 * Loads the table of game modes, turns each row's resource path into a config record and answers
 * look-ups by mode. LoadAsset fills the row list and a parallel list of paths, and BuildMap
 * derives the look-up map from the rows. The type of a record comes from a registry of factories
 * kept apart from the table, so a mode can register before or after loading. A late registration
 * reads just that mode's rows again and rebuilds the map. A record that cannot be loaded is logged
 * and left out without stopping the rest.
 */
#include "shell/config/game_mode_configs.h"

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "engine/runtime/engine_reset.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_manager.h"
#include "shell/config/config_asset.h"
#include "shell/config/json_fields.h"

namespace Tablewise {

namespace {
// Created on first use, so registration works even during static initialization. An engine reset
// empties the map but keeps the object, so references to it remain valid.
std::map<GameModes, GameModeConfigs::ConfigFactory>& Factories() {
    static auto* factories = [] {
        Engine::AddResetHook([] { Factories().clear(); });
        return new std::map<GameModes, GameModeConfigs::ConfigFactory>();
    }();
    return *factories;
}

// Missing keys fall back to the unlit texture shader and to no texture. An image that fails to
// load is only logged, and the material is still returned without it.
std::shared_ptr<Engine::Material> ReadMaterial(const nlohmann::json& json) {
    std::string shader = Engine::ShaderName::UnlitTexture;
    std::string texture;
    Json::Read(json, "shader", shader);
    Json::Read(json, "mainTexture", texture);
    auto material = Engine::Material::Create(shader);
    material->SetName("GlobalWallMaterial");
    if (!texture.empty()) {
        if (auto image = Engine::Texture2D::Load(texture))
            material->SetMainTexture(image);
        else
            Engine::Log::Warning("[GameModeConfigs] Wall texture " + texture + " not found.");
    }
    return material;
}

// The row's resource path of its mode's record; empty when the row names none.
std::string ConfigPath(const nlohmann::json& row) {
    const auto* config = Json::Find(row, "Config");
    if (!config || config->is_null()) return {};
    if (!config->is_string()) throw Json::FieldError("\"Config\" is not a resource path");
    return config->get<std::string>();
}

// Gives null in three cases: an empty path, silently; a resource that is not found; and a record
// whose reading throws. The last two are logged, and the exception stops here so that one bad
// record does not abort the whole table.
std::shared_ptr<BaseGameModeConfig> ReadConfig(GameModes mode, const std::string& path) {
    if (path.empty()) return nullptr;
    auto json = Engine::Resources::LoadJson(path);
    if (!json) {
        Engine::Log::Error("[GameModeConfigs] The config of " + ToString(mode) + " (" + path +
                           ") not found.");
        return nullptr;
    }
    auto factory = Factories().find(mode);
    // Without a registered factory the record is a plain BaseGameModeConfig, so fields known only
    // to a derived type are not read.
    auto record = factory != Factories().end() ? factory->second() : std::make_shared<BaseGameModeConfig>();
    try {
        record->ReadJson(*json);
    } catch (const std::exception& e) {
        Engine::Log::Error("[GameModeConfigs] The config of " + ToString(mode) + " (" + path +
                           ") could not be read: " + e.what());
        return nullptr;
    }
    return record;
}
}  // namespace

GameModeConfigs& GameModeConfigs::Instance() {
    return ConfigAsset<GameModeConfigs>::Instance();
}

void GameModeConfigs::RegisterConfigFactory(Tablewise::GameModes mode, ConfigFactory factory) {
    // Stored before the check below, because ReadRowsAgain looks the factory up through
    // ReadConfig. If the table is not loaded yet, LoadAsset finds the factory later. A second
    // registration replaces the first.
    Factories()[mode] = std::move(factory);
    // A table already in use stays: the shared wall material and whatever was handed out live on.
    // Only the mode's own rows are read again, now as its type.
    if (ConfigAsset<GameModeConfigs>::IsLoaded()) Instance().ReadRowsAgain(mode);
}

void GameModeConfigs::ReadRowsAgain(Tablewise::GameModes mode) {
    // Row i of _list and entry i of _configPaths belong together, so the two must always change in
    // step.
    for (std::size_t i = 0; i < _list.size(); ++i)
        if (_list[i].GameMode == mode) _list[i].Config = ReadConfig(mode, _configPaths[i]);
    // The map holds its own pointers to the records and would otherwise go on returning the old
    // ones. Callers that already hold an old record keep it alive unchanged.
    BuildMap();
}

// Rows without a record never enter the map, so a mode whose config failed to load throws here
// just like an unknown one.
std::shared_ptr<BaseGameModeConfig> GameModeConfigs::GetModeConfig(Tablewise::GameModes mode) {
    const auto& table = Instance()._gameModes;
    auto it = table.find(mode);
    if (it == table.end())
        throw KeyNotFoundException("[GameModeConfigs] No config for the mode " + ToString(mode));
    return it->second;
}

std::shared_ptr<BaseGameModeConfig> GameModeConfigs::PlayableConfig(Tablewise::GameModes mode,
                                                                    std::int32_t optionIndex) {
    const auto& table = Instance()._gameModes;
    auto it = table.find(mode);
    if (it == table.end() || !it->second) return nullptr;
    const std::shared_ptr<BaseGameModeConfig>& config = it->second;
    if (!Engine::SceneManager::IsInBuild(config->Scene().AssetPath())) return nullptr;
    // Options count from 0: with an OptionsCount of 3, indexes 0 to 2 pass while -1 and 3 give
    // null.
    if (optionIndex < 0 || optionIndex >= config->OptionsCount()) return nullptr;
    return config;
}

void GameModeConfigs::LoadAsset(const nlohmann::json& json) {
    // An absent or null entry leaves the current wall material in place, whereas the rows below
    // are replaced in any case.
    if (const auto* material = Json::Find(json, "_globalWallMaterial"); material && !material->is_null())
        _globalWallMaterial = ReadMaterial(*material);
    _list.clear();
    _configPaths.clear();
    if (const auto* list = Json::Find(json, "_list"); list && !list->is_null()) {
        if (!list->is_array()) throw Json::FieldError("\"_list\" is not a list");
        for (const auto& row : *list) {
            Model model;
            // A row without this key keeps the Model's initial mode, Fridge.
            Json::Read(row, "GameMode", model.GameMode);
            std::string path = ConfigPath(row);
            model.Config = ReadConfig(model.GameMode, path);
            _list.push_back(std::move(model));
            // The path is moved only now, after ReadConfig has used it, and is kept even if the
            // record failed, so that a later registration can try it again.
            _configPaths.push_back(std::move(path));
        }
    }
    BuildMap();
}

void GameModeConfigs::BuildMap() {
    _gameModes.clear();
    for (const Model& row : _list) {
        // A row whose record could not be loaded gives no entry, so its look-up fails like a missing row.
        if (!row.Config) continue;
        // emplace does not overwrite, so of two loaded rows for mode 13 the first stays. If the
        // first had no record it was skipped above, and the second takes the place without an
        // error.
        if (!_gameModes.emplace(row.GameMode, row.Config).second)
            Engine::Log::Error("[GameModeConfigs] The mode " + ToString(row.GameMode) +
                               " has more than one row; the first is kept.");
    }
}

}  // namespace Tablewise
