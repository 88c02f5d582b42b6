/*
 * Fills the config and option records from a mode's JSON and loads an option's wall texture when
 * it is first asked for. Derived ReadJson() methods run the base's first, then read their own
 * keys.
 */
#include "shell/modes/base_game_mode_config.h"

#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "shell/config/json_fields.h"

namespace Tablewise {

std::shared_ptr<Engine::Texture> BaseGameModeOption::WallTexture() const {
    if (!_wallTextureLoaded) {
        // Set before the outcome is known, so a missing image is looked up and warned about once,
        // not on every call.
        _wallTextureLoaded = true;
        if (!_wallTexture.empty()) {
            _loadedWallTexture = Engine::Texture2D::Load(_wallTexture);
            if (!_loadedWallTexture)
                Engine::Log::Warning("[BaseGameModeOption] Wall texture " + _wallTexture + " not found.");
        }
    }
    return _loadedWallTexture;
}

void BaseGameModeOption::ReadJson(const nlohmann::json& json) {
    Json::Read(json, "_name", _name);
    Json::Read(json, "_wallTexture", _wallTexture);
    // A second read may name another image, so the cached texture and its flag are dropped
    // together.
    _wallTextureLoaded = false;
    _loadedWallTexture.reset();
}

void BaseGameModeConfig::ReadJson(const nlohmann::json& json) {
    Json::Read(json, "_gameMode", _gameMode);
    if (const auto* scene = Json::Find(json, "_scene"); scene && !scene->is_null()) {
        if (!scene->is_object()) throw Json::FieldError("\"_scene\" is not an object");
        _scene = scene->get<Vorlane::SceneManagement::SceneReference>();
    }
    Json::Read(json, "_completeMessage", _completeMessage);
    if (const auto* label = Json::Find(json, "_introLabelInfo"); label && !label->is_null()) {
        // Built fresh and assigned whole, so no label text or wait flag from an earlier read
        // survives.
        IntroLabelInfo info;
        Json::Read(*label, "Text", info.Text);
        Json::Read(*label, "WaitingHide", info.WaitingHide);
        _introLabelInfo = info;
    }
}

void DefaultGameModeOption::ReadJson(const nlohmann::json& json) {
    BaseGameModeOption::ReadJson(json);
    Json::Read(json, "_optionPrefab", _optionPrefab);
}

}  // namespace Tablewise
