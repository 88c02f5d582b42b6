#pragma once
// Keyed object pools: per key of an enumeration, a template and a first-in-first-out queue of idle
// objects that wait switched off under a persistent root far from the play area.
//
// A concrete pool is four small types:
//   struct CustomersItem : PoolItem<CustomerType> {};
//   class CustomersComponent : public PoolableComponent<CustomerType> {};
//   class Customers : public Pool<Customers, CustomersItem, CustomersComponent, CustomerType> {};
// and a start-up hook after the first scene load that calls Customers::Instance()->InitPool().
// Its asset is "ObjectPool/Customers": {"Items": [{"Key": ..., "Count": 3, "Template": "..."}]}, the
// key written by name or by number.
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/extensions/type_name.h"
#include "core/pools/pool_interfaces.h"
#include "core/pools/pool_item.h"
#include "core/pools/poolable_component.h"
#include "core/pools/singleton_asset.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/runtime/awaitables.h"
#include "engine/runtime/routine.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_manager.h"

namespace Vorlane::ObjectPool {

// Misuse of a pool: giving back something that is not a pooled object, or using it before InitPool.
class PoolException : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A key's name for log lines: its JSON text form.
template <class TKey>
std::string KeyName(TKey key) {
    nlohmann::json text = key;
    return text.is_string() ? text.template get<std::string>() : text.dump();
}

template <class TPool, class TItem, class TPoolComponent, class TKey>
class Pool : public SingletonAsset<TPool>, public IPool<TKey> {
    static_assert(std::is_enum_v<TKey>, "a pool is keyed by an enumeration");
    static_assert(std::is_base_of_v<PoolItem<TKey>, TItem>);
    static_assert(std::is_base_of_v<PoolableComponent<TKey>, TPoolComponent>);

public:
    using Key = TKey;
    using Component = PoolableComponent<TKey>;

    Pool() : _name(ShortTypeName<TPool>()) {}

    using SingletonAsset<TPool>::Instance;

    // The static forms take the object with Take, then place it. Each returns the object's component
    // of type T; when it has none, the object goes straight back to the pool and the result is null.
    template <class T>
    static T* Get(TKey key) {
        return Instance()->template TakeAs<T>(key).second;
    }
    // Sets the parent, keeping the world pose.
    template <class T>
    static T* Get(TKey key, Engine::Transform* parent) {
        auto [taken, result] = Instance()->template TakeAs<T>(key);
        if (result) taken->GetTransform()->SetParent(parent, true);
        return result;
    }
    template <class T>
    static T* Get(TKey key, Engine::Vector3 position) {
        auto [taken, result] = Instance()->template TakeAs<T>(key);
        if (result) taken->GetTransform()->SetPosition(position);
        return result;
    }
    template <class T>
    static T* Get(TKey key, Engine::Vector3 position, Engine::Transform* parent) {
        auto [taken, result] = Instance()->template TakeAs<T>(key);
        if (result) {
            taken->GetTransform()->SetParent(parent, true);
            taken->GetTransform()->SetPosition(position);
        }
        return result;
    }
    template <class T>
    static T* Get(TKey key, Engine::Vector3 position, Engine::Quaternion rotation) {
        auto [taken, result] = Instance()->template TakeAs<T>(key);
        if (result) {
            taken->GetTransform()->SetPosition(position);
            taken->GetTransform()->SetRotation(rotation);
        }
        return result;
    }
    template <class T>
    static T* Get(TKey key, Engine::Vector3 position, Engine::Quaternion rotation,
                  Engine::Transform* parent) {
        auto [taken, result] = Instance()->template TakeAs<T>(key);
        if (result) {
            taken->GetTransform()->SetParent(parent, true);
            taken->GetTransform()->SetPosition(position);
            taken->GetTransform()->SetRotation(rotation);
        }
        return result;
    }
    // The object lives in the pool's own scene instead of the active one.
    template <class T>
    static T* GetShared(TKey key) {
        TPool* pool = Instance();
        auto [taken, result] = pool->template TakeAs<T>(key);
        if (result) Engine::SceneManager::MoveGameObjectToScene(taken->GetGameObject(), pool->_sharedObjects);
        return result;
    }

    // Any component of the pooled object. An object already torn down (its scene is being unloaded)
    // is not pooled again.
    static void Release(Engine::Component* component) {
        if (component && !component->IsAlive()) return;
        Instance()->GiveBack(component);
    }
    static void Release(Engine::GameObject* object) {
        if (object && !object->IsAlive()) return;
        Instance()->GiveBack(object ? object->GetTransform() : nullptr);
    }

    // Runs the instance's pre-pooling as a nested routine.
    static Engine::Routine PrePool() {
        TPool* pool = Instance();
        if (!pool->HasSomethingToPrePool()) co_return;
        Engine::RoutineHandle nested = pool->_runner->StartRoutine(pool->PrePoolItems());
        co_await nested;
    }

    // Builds the maps, the root "[Name]" at (1000, 1000, 0) that survives scene loads, and the
    // pool's own empty scene of the same name.
    void InitPool() {
        // Once only: a second root and scene would orphan the idle objects under the first.
        if (_initialised) return;
        PooledObjects.clear();
        PrefabsToPool.clear();
        for (const TItem& item : Items) {
            if (item.Template().empty()) continue;
            if (PrefabsToPool.count(item.Key())) {
                Engine::Log::Error(
                    Engine::Format("[{0}] Key {1} is listed more than once; the first row is kept.", _name,
                                   KeyName(item.Key())));
                continue;
            }
            PrefabsToPool.emplace(item.Key(), item);
            PooledObjects[item.Key()];
        }
        Engine::GameObject* root = Engine::GameObject::Create("[" + _name + "]");
        root->GetTransform()->SetPosition(Engine::Vector3(1000, 1000, 0));
        _runner = Engine::Ref<CoroutineRunner>(root->AddComponent<CoroutineRunner>());
        Engine::SceneManager::KeepAcrossLoads(root);
        _rootTransform = Engine::Ref<Engine::Transform>(root->GetTransform());
        _sharedObjects = Engine::SceneManager::CreateScene("[" + _name + "]");
        _initialised = true;
    }
    bool IsInitialised() const { return _initialised; }

    Component* Take(TKey key) override {
        RequireInitialised();
        auto row = PrefabsToPool.find(key);
        if (row == PrefabsToPool.end()) {
            Engine::Log::Error(Engine::Format("[{0}] Key {1} not found.", _name, KeyName(key)));
            return nullptr;
        }
        Component* taken = nullptr;
        auto& queue = PooledObjects[key];
        while (!taken && !queue.empty()) {
            // An idle object someone destroyed reads as empty: skip it.
            taken = queue.front().Get();
            queue.pop_front();
        }
        if (!taken) taken = CreateObject(row->second, key);
        if (!taken) return nullptr;
        taken->GetTransform()->SetParent(nullptr, true);
        Engine::SceneManager::MoveGameObjectToScene(taken->GetGameObject(),
                                                    Engine::SceneManager::GetActiveScene());
        Engine::Ref<Component> keep(taken);
        taken->Received();
        if (!keep) return nullptr;  // a receive hook destroyed it
        return taken;
    }

    void GiveBack(Engine::Component* component) override {
        if (!component) throw PoolException("[" + _name + "] Release was given no object.");
        if (!component->IsAlive()) return;
        RequireInitialised();
        Engine::GameObject* object = component->GetGameObject();
        auto* pooled = object->template GetComponent<Component>();
        if (!pooled) {
            throw PoolException(Engine::Format("[{0}] {1} is not a pooled object.", _name, object->Name()));
        }
        if (pooled->InPool()) {
            Engine::Log::Warning(
                Engine::Format("[{0}] Object with key {1}, already released.", _name, KeyName(pooled->Key())),
                object);
            return;
        }
        Engine::Ref<Component> keep(pooled);
        pooled->Released();
        if (!keep) return;  // a release hook destroyed it
        Engine::Transform* root = _rootTransform.Get();
        if (!root) throw PoolException("[" + _name + "] The pool's root is gone.");
        pooled->GetTransform()->SetParent(root, true);
        pooled->GetTransform()->SetLocalPosition(Engine::Vector3(0, 0, 0));
        PooledObjects[pooled->Key()].push_back(keep);
    }

    Engine::Routine PrePoolItems() override {
        if (!HasSomethingToPrePool()) co_return;
        std::vector<Engine::RoutineHandle> routines;
        for (auto& [key, item] : PrefabsToPool)
            routines.push_back(_runner->StartRoutine(PrePoolKey(key, item.Count())));
        for (auto& routine : routines) co_await routine;
    }

    void LoadAsset(const nlohmann::json& asset) override {
        Items.clear();
        auto rows = asset.find("Items");
        if (rows == asset.end() || !rows->is_array()) {
            Engine::Log::Error("[" + _name + "] The asset has no \"Items\" list.");
            return;
        }
        for (size_t i = 0; i < rows->size(); ++i) {
            const nlohmann::json& row = (*rows)[i];
            try {
                TItem item;
                item.SetCount(ReadCount(row.value("Count", nlohmann::json(0))));
                item.SetTemplate(row.value("Template", std::string()));
                item.SetKey(ReadKey(row.at("Key")));
                Items.push_back(std::move(item));
            } catch (const std::exception& e) {
                Engine::Log::Error(
                    Engine::Format("[{0}] Row {1} of the asset is skipped: {2}", _name, i, e.what()));
            }
        }
    }

    const std::string& Name() const { return _name; }
    Engine::Transform* Root() const { return _rootTransform.Get(); }
    Engine::Scene SharedScene() const { return _sharedObjects; }
    // Idle objects of a key that are still alive.
    std::size_t IdleCount(TKey key) const {
        auto it = PooledObjects.find(key);
        if (it == PooledObjects.end()) return 0;
        std::size_t n = 0;
        for (auto& ref : it->second)
            if (ref) ++n;
        return n;
    }

protected:
    // Authored rows.
    std::vector<TItem> Items;
    // Idle objects, oldest first.
    std::map<TKey, std::deque<Engine::Ref<Component>>> PooledObjects;
    std::map<TKey, TItem> PrefabsToPool;

    // Takes with Take; an object without a T goes back at once.
    template <class T>
    std::pair<Component*, T*> TakeAs(TKey key) {
        Component* taken = Take(key);
        if (!taken) return {nullptr, nullptr};
        T* result = taken->GetGameObject()->template GetComponent<T>();
        if (!result) {
            Engine::Log::Warning(
                Engine::Format("[{0}] Object with key {1} has no {2}; it goes back to the pool.", _name,
                               KeyName(key), FullTypeName<T>()),
                taken->GetGameObject());
            GiveBack(taken);
            return {nullptr, nullptr};
        }
        return {taken, result};
    }

private:
    // An integer of the JSON text inside [low, high].
    static bool IntegerWithin(const nlohmann::json& number, std::int64_t low, std::uint64_t high) {
        if (number.is_number_unsigned()) return number.get<std::uint64_t>() <= high;
        if (!number.is_number_integer()) return false;
        const std::int64_t value = number.get<std::int64_t>();
        return value >= low && (value < 0 || static_cast<std::uint64_t>(value) <= high);
    }

    static std::uint32_t ReadCount(const nlohmann::json& count) {
        if (!IntegerWithin(count, 0, std::numeric_limits<std::uint32_t>::max()))
            throw std::invalid_argument("Count " + count.dump() + " is not a count from 0 to 4294967295");
        return static_cast<std::uint32_t>(count.get<std::uint64_t>());
    }

    // A key by name or by number (the shell's other records store enumerations as numbers). A name
    // or a number the enumeration does not have must not turn into its first value.
    static TKey ReadKey(const nlohmann::json& text) {
        using Underlying = std::underlying_type_t<TKey>;
        if (text.is_number_integer()) {
            if (!IntegerWithin(text, static_cast<std::int64_t>(std::numeric_limits<Underlying>::min()),
                               static_cast<std::uint64_t>(std::numeric_limits<Underlying>::max())))
                throw std::invalid_argument("unknown key " + text.dump());
            const TKey key = static_cast<TKey>(text.get<Underlying>());
            // An enumeration written by name knows its values; a plain one takes any number.
            const nlohmann::json named = key;
            if (!named.is_number() && named.get<TKey>() != key)
                throw std::invalid_argument("unknown key " + text.dump());
            return key;
        }
        if (text.is_string()) {
            const TKey key = text.get<TKey>();
            if (nlohmann::json(key) != text) throw std::invalid_argument("unknown key " + text.dump());
            return key;
        }
        throw std::invalid_argument("Key " + text.dump() + " is neither a name nor a number");
    }

    void RequireInitialised() const {
        if (!_initialised) throw PoolException("[" + _name + "] The pool is used before InitPool.");
    }

    bool HasSomethingToPrePool() const {
        if (!_initialised || PrefabsToPool.empty() || !_runner) {
            Engine::Log::Warning("[" + _name + "] Nothing to pre pool.");
            return false;
        }
        return true;
    }

    // Makes one idle object under the root at local zero.
    Component* CreateObject(const TItem& item, TKey key) {
        Engine::Transform* root = _rootTransform.Get();
        if (!root) throw PoolException("[" + _name + "] The pool's root is gone.");
        Engine::GameObject* object = Engine::Resources::Instantiate(item.Template(), root);
        if (!object) {
            Engine::Log::Error(Engine::Format("[{0}] Template {1} of key {2} could not be made.", _name,
                                              item.Template(), KeyName(key)));
            return nullptr;
        }
        object->GetTransform()->SetLocalPosition(Engine::Vector3(0, 0, 0));
        auto* pooled = object->template AddComponent<TPoolComponent>();
        Engine::Ref<Component> keep(pooled);
        pooled->Create(key, true);
        if (!keep) return nullptr;  // a creation hook destroyed it
        return pooled;
    }

    Engine::Routine PrePoolKey(TKey key, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            auto row = PrefabsToPool.find(key);
            if (row == PrefabsToPool.end()) co_return;
            if (Component* made = CreateObject(row->second, key))
                PooledObjects[key].push_back(Engine::Ref<Component>(made));
            co_await Engine::NextFrame();
        }
    }

    std::string _name;
    bool _initialised = false;
    Engine::Ref<Engine::Transform> _rootTransform;
    Engine::Ref<CoroutineRunner> _runner;
    Engine::Scene _sharedObjects;
};

}  // namespace Vorlane::ObjectPool
