/*
 * Loads the settings once through Instance, which the static getters call, and hands out the same
 * object until an engine reset drops it. The next read after a reset loads the asset again.
 */
#include "ui/config.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/runtime/engine_reset.h"
#include "engine/scene/resources.h"
#include "ui/internal/json_fields.h"

namespace Vorlane::UI {

namespace {
std::unique_ptr<Config>& Loaded() {
    // Never freed, so the holder stays usable while other static objects are destroyed at exit.
    static auto* instance = new std::unique_ptr<Config>();
    return *instance;
}

const bool registered = [] {
    Engine::AddResetHook([] { Loaded().reset(); });
    return true;
}();

using Internal::ReadField;
}  // namespace

const Config& Config::Instance() {
    auto& loaded = Loaded();
    if (loaded) return *loaded;
    auto config = std::make_unique<Config>();
    auto json = Engine::Resources::LoadJson(AssetPath());
    bool ok = json && json->is_object();
    if (ok) {
        ok =
            ReadField(*json, "_disableCameraWhenAllPopupsClosed", config->_disableCameraWhenAllPopupsClosed) &&
            ReadField(*json, "_disableCameraWhenAllMessageBoxClosed",
                     config->_disableCameraWhenAllMessageBoxClosed) &&
            ReadField(*json, "_allowOneFrameClick", config->_allowOneFrameClick);
    }
    // One failed read discards the fields already filled, so the result is either fully loaded or
    // all false.
    if (!ok) {
        config = std::make_unique<Config>();
        Engine::Log::Error("Created new Config");
    }
    loaded = std::move(config);
    return *loaded;
}

}  // namespace Vorlane::UI
