#pragma once
// A mode's config record and its level variants ("options"), as authored in the mode's JSON asset:
//   {"_gameMode": 13, "_scene": {"_sceneName", "_buildIndex", "_assetPath"}, "_completeMessage": "...",
//    "_introLabelInfo": {"Text": "...", "WaitingHide": false}, "_options": [{"_name", "_wallTexture", ...}]}
// A mode with its own option type derives its option from BaseGameModeOption (reading its own keys in
// ReadJson after the base's) and its config from BaseGameModeConfigOptions<ItsOption>.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/scenes/scene_reference.h"
#include "shell/modes/game_modes.h"

namespace Engine {
class Texture;
}

namespace Tablewise {

struct IntroLabelInfo {
    // Empty: the mode has no intro label.
    std::string Text;
    // The gameplay page waits until the label has played out before the level starts.
    bool WaitingHide = false;
};

class BaseGameModeOption {
public:
    virtual ~BaseGameModeOption() = default;

    // Loaded from the authored image path on first use; none when there is no such image.
    std::shared_ptr<Engine::Texture> WallTexture() const;

    virtual void ReadJson(const nlohmann::json& json);

protected:
    std::string _name;  // for the authors only
    std::string _wallTexture;

private:
    mutable std::shared_ptr<Engine::Texture> _loadedWallTexture;
    mutable bool _wallTextureLoaded = false;
};

class BaseGameModeConfig {
public:
    virtual ~BaseGameModeConfig() = default;

    Tablewise::GameModes GameMode() const { return _gameMode; }
    const Vorlane::SceneManagement::SceneReference& Scene() const { return _scene; }
    const std::string& CompleteMessage() const { return _completeMessage; }
    const std::string& IntroLabel() const { return _introLabelInfo.Text; }
    bool WaitingHideIntroLabel() const { return _introLabelInfo.WaitingHide; }
    // A record of this base type has no options, so no level is ever played with it.
    virtual std::int32_t OptionsCount() const { return 0; }

    // Throws on a malformed record.
    virtual void ReadJson(const nlohmann::json& json);

protected:
    Tablewise::GameModes _gameMode = Tablewise::GameModes::Fridge;
    Vorlane::SceneManagement::SceneReference _scene;
    std::string _completeMessage = "Level completed";
    IntroLabelInfo _introLabelInfo;
};

template <class T>
class BaseGameModeConfigOptions : public BaseGameModeConfig {
    static_assert(std::is_base_of_v<BaseGameModeOption, T>,
                  "an option record derives from BaseGameModeOption");

public:
    const std::vector<T>& Options() const { return _options; }
    std::int32_t OptionsCount() const override { return static_cast<std::int32_t>(_options.size()); }

    void ReadJson(const nlohmann::json& json) override {
        BaseGameModeConfig::ReadJson(json);
        _options.clear();
        auto list = json.find("_options");
        if (list == json.end() || list->is_null()) return;
        if (!list->is_array()) throw std::runtime_error("\"_options\" is not a list");
        for (const auto& item : *list) {
            T option;
            // An empty entry is a variant with nothing set.
            if (!item.is_null()) option.ReadJson(item);
            _options.push_back(std::move(option));
        }
    }

protected:
    std::vector<T> _options;
};

class DefaultGameModeOption : public BaseGameModeOption {
public:
    // The resource path of the level's template object.
    const std::string& OptionPrefab() const { return _optionPrefab; }
    void SetOptionPrefab(std::string path) { _optionPrefab = std::move(path); }

    void ReadJson(const nlohmann::json& json) override;

private:
    std::string _optionPrefab;
};

// The config of the modes whose level variant is one template object.
class DefaultGameModeConfig : public BaseGameModeConfigOptions<DefaultGameModeOption> {};

}  // namespace Tablewise
