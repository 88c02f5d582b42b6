/*
 * Loads the layers once and keeps the instance until an engine reset drops it, so the next query
 * reads the asset again.
 */
#include "ui/layer_manager.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/runtime/engine_reset.h"
#include "engine/scene/resources.h"

namespace Vorlane::UI {

namespace {
std::unique_ptr<LayerManager>& Loaded() {
    // The holder itself is never deleted, so it outlives other statics.
    static auto* instance = new std::unique_ptr<LayerManager>();
    return *instance;
}

const bool registered = [] {
    Engine::AddResetHook([] { Loaded().reset(); });
    return true;
}();

bool ReadLayer(const nlohmann::json& json, const char* key, int& out) {
    auto it = json.find(key);
    if (it == json.end()) return true;
    if (!it->is_number_integer()) return false;
    out = it->get<int>();
    return true;
}
}  // namespace

const LayerManager& LayerManager::Instance() {
    auto& loaded = Loaded();
    if (loaded) return *loaded;
    auto made = std::make_unique<LayerManager>();
    auto json = Engine::Resources::LoadJson(ResourcePath);
    // A missing key passes and leaves its layer at 0; a value of another kind fails the whole
    // load.
    bool ok = json && json->is_object() && ReadLayer(*json, "_page", made->_page) &&
              ReadLayer(*json, "_popup", made->_popup) && ReadLayer(*json, "_messageBox", made->_messageBox);
    if (!ok) {
        // Starts afresh, since _page may already be filled when _popup fails.
        made = std::make_unique<LayerManager>();
        Engine::Log::Error("Created new LayerManager");
    }
    loaded = std::move(made);
    return *loaded;
}

}  // namespace Vorlane::UI
