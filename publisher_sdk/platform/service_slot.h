#pragma once
// The one instance of a platform service: the desktop one unless a test set another; an engine reset
// puts the desktop one back.
#include <memory>

#include "engine/runtime/engine_reset.h"

namespace Qez::Platform::detail {

template <class Service, class Desktop>
class ServiceSlot {
public:
    static std::shared_ptr<Service> Shared() {
        Hook();
        auto& slot = Slot();
        if (!slot) slot = std::make_shared<Desktop>();
        return slot;
    }
    static void Set(std::shared_ptr<Service> service) {
        Hook();
        Slot() = std::move(service);
    }

private:
    static std::shared_ptr<Service>& Slot() {
        static auto* slot = new std::shared_ptr<Service>();
        return *slot;
    }
    static void Hook() {
        static const bool hooked = [] {
            Engine::AddResetHook([] { Slot().reset(); });
            return true;
        }();
        (void)hooked;
    }
};

}  // namespace Qez::Platform::detail
