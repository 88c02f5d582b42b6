#pragma once
// The component the pool adds to every object it makes. It tells the object's own ICreatable,
// IReceivable and IReleasable components, then its own overridable hooks.
#include <utility>

#include "core/pools/pool_interfaces.h"
#include "engine/core/game_object.h"

namespace Vorlane::ObjectPool {

template <class TKey>
class PoolableComponent : public Engine::Component {
public:
    TKey Key() const { return _key; }
    // Idle in the pool.
    bool InPool() const { return _inPool; }

    // The pool's hooks. (The engine's OnCreate is the created callback, so the pool's creation hook
    // has a name of its own.)
    virtual void OnPoolCreate() {}
    virtual void OnReceived() {}
    virtual void OnReleased() {}

    // Used by the pool.
    // Each hook may destroy the object; what follows it then does not run.
    void Create(TKey key, bool inPool) {
        Engine::Ref<PoolableComponent> self(this);
        _inPool = inPool;
        _key = key;
        GetGameObject()->SetActive(!inPool);
        if (!self) return;
        auto creatable = First<ICreatable>();
        if (creatable.first) creatable.second->OnCreated();
        if (!self) return;
        _receivable = First<IReceivable>();
        _releasable = First<IReleasable>();
        OnPoolCreate();
    }
    void Received() {
        Engine::Ref<PoolableComponent> self(this);
        _inPool = false;
        GetGameObject()->SetActive(true);
        if (!self) return;
        if (_receivable.first) _receivable.second->OnReceived();
        if (!self) return;
        OnReceived();
    }
    void Released() {
        Engine::Ref<PoolableComponent> self(this);
        _inPool = true;
        if (_releasable.first) _releasable.second->OnReleased();
        if (!self) return;
        GetGameObject()->SetActive(false);
        if (!self) return;
        OnReleased();
    }

private:
    // The first component of the object itself (not its children) that implements I.
    template <class I>
    std::pair<Engine::Ref<Engine::Component>, I*> First() const {
        for (auto& c : GetGameObject()->Components())
            if (I* found = dynamic_cast<I*>(c.get())) return {Engine::Ref<Engine::Component>(c.get()), found};
        return {};
    }

    TKey _key{};
    bool _inPool = false;
    std::pair<Engine::Ref<Engine::Component>, IReceivable*> _receivable;
    std::pair<Engine::Ref<Engine::Component>, IReleasable*> _releasable;
};

// The empty behaviour on a pool's root that hosts its pre-pooling routines.
class CoroutineRunner : public Engine::Behaviour {};

}  // namespace Vorlane::ObjectPool
