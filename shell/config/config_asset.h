#pragma once
// Process-wide configuration records loaded from their JSON asset on first use. A missing asset logs
// "<Type> not found." once and the record goes on as a new empty instance.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/runtime/engine_reset.h"
#include "engine/scene/resources.h"

namespace Tablewise {

// T provides kResourcePath, kTypeName, a default constructor (the empty instance) and
// `void LoadAsset(const nlohmann::json&)`, which may throw on a malformed asset.
template <class T>
class ConfigAsset {
public:
    static T& Instance() {
        auto& slot = Slot();
        if (!slot) {
            slot = std::make_unique<T>();
            if (auto json = Engine::Resources::LoadJson(T::kResourcePath)) {
                try {
                    slot->LoadAsset(*json);
                } catch (const std::exception& e) {
                    Engine::Log::Error(std::string(T::kTypeName) + " could not be read: " + e.what());
                    slot = std::make_unique<T>();
                }
            } else {
                Engine::Log::Error(std::string(T::kTypeName) + " not found.");
            }
        }
        return *slot;
    }

    static bool IsLoaded() { return Slot() != nullptr; }
    // The next access loads the asset again; holders of records from before keep them.
    static void Unload() { Slot().reset(); }

private:
    static std::unique_ptr<T>& Slot() {
        static auto* slot = [] {
            Engine::AddResetHook([] { Slot().reset(); });
            return new std::unique_ptr<T>();
        }();
        return *slot;
    }
};

}  // namespace Tablewise
