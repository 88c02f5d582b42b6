#pragma once
// Assets that exist once per type, loaded from "ObjectPool/" + the type's short name.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/extensions/type_name.h"
#include "engine/core/log.h"
#include "engine/runtime/engine_reset.h"
#include "engine/scene/resources.h"

namespace Vorlane::ObjectPool {

template <class T = void>
class SingletonAsset;

template <>
class SingletonAsset<void> {
public:
    static std::string PathOf(const std::string& shortName) { return "ObjectPool/" + shortName; }

    // Loads the asset; when there is none, an empty instance is made and an error logged.
    template <class TInstance>
    static std::unique_ptr<TInstance> Get() {
        auto instance = std::make_unique<TInstance>();
        std::string path = PathOf(ShortTypeName<TInstance>());
        if (auto asset = Engine::Resources::LoadJson(path)) {
            instance->LoadAsset(*asset);
        } else {
            Engine::Log::Error("[SingletonAsset] No asset at \"" + path + "\"; a new instance of " +
                               FullTypeName<TInstance>() + " was created.");
        }
        return instance;
    }
};

template <class T>
class SingletonAsset {
public:
    virtual ~SingletonAsset() = default;

    // Loaded on first use; lives until the end of the process (or an engine reset).
    static T* Instance() {
        auto& slot = Slot();
        if (!slot) slot = SingletonAsset<>::Get<T>();
        return slot.get();
    }

    // Reads the authored fields.
    virtual void LoadAsset(const nlohmann::json& asset) {}

private:
    static std::unique_ptr<T>& Slot() {
        static std::unique_ptr<T> slot;
        static const bool registered = [] {
            Engine::AddResetHook([] { slot.reset(); });
            return true;
        }();
        (void)registered;
        return slot;
    }
};

}  // namespace Vorlane::ObjectPool
