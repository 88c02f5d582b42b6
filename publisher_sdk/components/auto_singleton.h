#pragma once
// The SDK's two singleton bases: a plain object made on first use, and a scene behaviour that makes
// its own object on first use and registers the first instance created.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/runtime/engine_reset.h"
#include "engine/scene/scene_manager.h"

namespace Qez::Components {

namespace detail {
// "Qez::Components::RequestRunner" -> "RequestRunner".
template <class T>
std::string ShortTypeName() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> full(
        abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && full ? full.get() : typeid(T).name();
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}
}  // namespace detail

// A plain service: Instance() makes the one T on first use (thread-safe) with T's non-public
// constructor (T befriends AutoSingleton<T>). An engine reset drops it, so each test world starts fresh.
template <class T>
class AutoSingleton {
public:
    static T& Instance() {
        std::lock_guard lock(Mutex());
        auto& slot = Slot();
        if (!slot) {
            static const bool hooked = [] {
                Engine::AddResetHook([] {
                    std::lock_guard inner(Mutex());
                    Slot().reset();
                });
                return true;
            }();
            (void)hooked;
            slot.reset(new T());
        }
        return *slot;
    }

protected:
    AutoSingleton() = default;

private:
    static std::mutex& Mutex() {
        static auto* m = new std::mutex();
        return *m;
    }
    static std::unique_ptr<T>& Slot() {
        static auto* s = new std::unique_ptr<T>();
        return *s;
    }
};

// Base of the SDK's scene components.
class QezBehaviour : public Engine::Behaviour {};

// A behaviour service. Instance() makes an object "_Qez_" + the type's name with a T on it when there
// is none. The first T created registers itself; a later one stays alive but unregistered, and only
// the registered one runs OnSingletonCreate. Quitting the application clears the registration.
template <class T>
class AutoSingletonBehaviour : public QezBehaviour {
public:
    static T* Instance() {
        if (T* current = _instance.Get()) return current;
        Engine::GameObject* go = Engine::GameObject::Create("_Qez_" + detail::ShortTypeName<T>());
        T* made = go->AddComponent<T>();
        // Inside a build scope the creation step runs later; the new component is the answer anyway.
        return _instance ? _instance.Get() : made;
    }
    // The registered instance, without making one.
    static T* Current() { return _instance.Get(); }

    void OnCreate() final {
        if (_instance) return;  // first wins
        _instance = static_cast<T*>(this);
        OnSingletonCreate();
    }
    void OnApplicationQuit() final {
        if (_instance.Get() != this) return;
        OnSingletonQuit();
        _instance.Reset();
    }

protected:
    // The creation work of a subclass; runs only for the registered instance.
    virtual void OnSingletonCreate() {}
    // The quit work of a subclass; runs only for the registered instance, before it unregisters.
    virtual void OnSingletonQuit() {}
    // Moves this object to the persistent scene (it must be a root object).
    void KeepAcrossLoads() { Engine::SceneManager::KeepAcrossLoads(GetGameObject()); }

private:
    static inline Engine::Ref<T> _instance;
};

}  // namespace Qez::Components
