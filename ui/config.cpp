#include "ui/config.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/runtime/engine_reset.h"
#include "engine/scene/resources.h"

namespace Vorlane::UI {

namespace {
std::unique_ptr<Config>& Loaded() {
    static auto* instance = new std::unique_ptr<Config>();
    return *instance;
}

const bool registered = [] {
    Engine::AddResetHook([] { Loaded().reset(); });
    return true;
}();

bool ReadFlag(const nlohmann::json& json, const char* key, bool& out) {
    auto it = json.find(key);
    if (it == json.end()) return true;
    if (!it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}
}  // namespace

const Config& Config::Instance() {
    auto& loaded = Loaded();
    if (loaded) return *loaded;
    auto config = std::make_unique<Config>();
    auto json = Engine::Resources::LoadJson(AssetPath());
    bool ok = json && json->is_object();
    if (ok) {
        ok =
            ReadFlag(*json, "_disableCameraWhenAllPopupsClosed", config->_disableCameraWhenAllPopupsClosed) &&
            ReadFlag(*json, "_disableCameraWhenAllMessageBoxClosed",
                     config->_disableCameraWhenAllMessageBoxClosed) &&
            ReadFlag(*json, "_allowOneFrameClick", config->_allowOneFrameClick);
    }
    if (!ok) {
        config = std::make_unique<Config>();
        Engine::Log::Error("Created new Config");
    }
    loaded = std::move(config);
    return *loaded;
}

}  // namespace Vorlane::UI
